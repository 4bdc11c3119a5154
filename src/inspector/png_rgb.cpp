/*
 * Unpacks 0xRRGGBB words into byte triples and hands them to libpng through a table of row
 * pointers. A libpng error travels by longjmp: the error callback stores the message in the
 * caller's string, then control lands in the setjmp branch, which frees libpng's structures and
 * returns false.
 */
#include "png_rgb.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace {

void on_png_error(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // libpng requires that its error callback never return.
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

} // namespace

bool rgb_png_write(FILE* file, const RgbImage& image, std::string* error) {
    std::vector<png_byte> bytes(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t n = 0; n < image.pixels.size(); ++n) {
        bytes[3 * n] = static_cast<png_byte>(image.pixels[n] >> 16);
        bytes[3 * n + 1] = static_cast<png_byte>(image.pixels[n] >> 8);
        bytes[3 * n + 2] = static_cast<png_byte>(image.pixels[n]);
    }
    // Both vectors are built before setjmp, since a longjmp must not skip the destructor of an
    // object constructed after it.
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = &bytes[static_cast<size_t>(y) * image.width * 3];

    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, error, on_png_error, on_png_warning);
    if (!png) {
        *error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        *error = "out of memory";
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Cleared so that the branch below does not report a reason left over from an earlier call.
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        // libpng says "Write Error" when the file failed; the system says why
        if (errno) *error = std::strerror(errno);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Bytes still buffered may reach the disk only now, so a full disk can show up after libpng
    // has succeeded.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        *error = std::strerror(errno);
        return false;
    }
    return true;
}
