// The PNG writer of a build without libpng (the browser's, where the page
// saves the screen from its canvas): --png fails, as a full disk would, and
// leaves no file behind.
#include "png_file.h"

bool png_write(FILE*, const Framebuffer&, std::string* error) {
    *error = "this build of the program writes no PNG files";
    return false;
}
