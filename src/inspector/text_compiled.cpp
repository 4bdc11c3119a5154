// The font of a build without FreeType (the browser's): FreeType rasterised
// it when the program was built, at the one size the inspector writes at.
#include "text.h"

#include <cstring>

bool text_load(TextFont& font, const char* path, int pixel_size, std::string* error) {
    if (std::strcmp(path, compiled_font.path) != 0 || pixel_size != compiled_font.pixel_size) {
        *error = std::string("cannot read the font ") + path + ": this build has only " +
                 compiled_font.path + " at " + std::to_string(compiled_font.pixel_size) +
                 " pixels in it";
        return false;
    }
    text_from_table(font, compiled_font);
    return true;
}
