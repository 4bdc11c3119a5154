// The PNG writers of a build without libpng (the browser's, where the page
// saves the screen from its canvas): --png and --inspector-png fail, as a
// full disk would, and leave no file behind.
#include "png_file.h"

namespace {
const char* const no_png = "this build of the program writes no PNG files";
} // namespace

bool png_write(FILE*, const Framebuffer&, Failure* error) {
    *error = {FailureKind::output, no_png};
    return false;
}

bool rgb_png_write(FILE*, const RgbImage&, Failure* error) {
    *error = {FailureKind::output, no_png};
    return false;
}
