/*
 * Turns a paletted screen or a true-colour image into a PNG through libpng. Both writers build a
 * table of row pointers and hand it with a layout to one shared routine, which encodes, flushes
 * and reports failure. The stream stays open and belongs to the caller.
 */
#include "png_file.h"

#include <cassert>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace {

// libpng requires that an error handler does not return, so this one keeps the message and jumps
// to the setjmp in write_png. It sets the text alone: the failure's kind stays as the caller had
// it.
void on_png_error(png_structp png, png_const_charp message) {
    static_cast<Failure*>(png_get_error_ptr(png))->text = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Bits needed for one colour number: 16 colours take 4, 4 take 2, and 2 take 1.
int bit_depth_for(int colours) {
    assert(colours == 16 || colours == 4 || colours == 2);
    return colours == 16 ? 4 : colours == 4 ? 2 : 1;
}

// What a picture is written as: its size and rows, and for an indexed one
// its palette (rows of one colour number a byte, packed by libpng).
struct PngLayout {
    int width, height, bit_depth, colour_type;
    const png_color* palette; // colours entries, or none
    int colours;
    png_bytep* rows;
};

bool write_png(FILE* file, const PngLayout& layout, Failure* error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, error, on_png_error, on_png_warning);
    if (!png) {
        error->text = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        error->text = "out of memory";
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Cleared so that an errno left by an earlier call is not taken for the cause of a libpng
    // error.
    errno = 0;
    // Errors in the libpng calls below come back here. The pixel and row vectors live in the
    // callers' frames, so the jump skips none of their destructors.
    if (setjmp(png_jmpbuf(png))) {
        // libpng says "Write Error" when the file failed; the system says why
        if (errno) *error = errno_failure(errno, FailureKind::output);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
                 static_cast<png_uint_32>(layout.height), layout.bit_depth, layout.colour_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.palette) png_set_PLTE(png, info, layout.palette, layout.colours);
    png_write_info(png, info);
    // Rows hold a byte for each pixel; at 4 bits libpng packs two of them into one byte of the
    // file.
    if (layout.palette) png_set_packing(png);
    png_write_image(png, layout.rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Bytes may still wait in the stdio buffer, so a full disk can show only at this flush.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        *error = errno_failure(errno, FailureKind::output);
        return false;
    }
    return true;
}

} // namespace

bool png_write(FILE* file, const Framebuffer& screen, Failure* error) {
    assert(screen.pixels.size() == static_cast<size_t>(screen.width) * screen.height);
    png_color palette[16];
    for (int n = 0; n < screen.colours; ++n) {
        // The casts keep the low byte: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
        palette[n].red = static_cast<png_byte>(screen.palette[n] >> 16);
        palette[n].green = static_cast<png_byte>(screen.palette[n] >> 8);
        palette[n].blue = static_cast<png_byte>(screen.palette[n]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(screen.height));
    for (int y = 0; y < screen.height; ++y)
        rows[y] = const_cast<png_bytep>(&screen.pixels[static_cast<size_t>(y) * screen.width]);
    return write_png(file,
                     {screen.width, screen.height, bit_depth_for(screen.colours),
                      PNG_COLOR_TYPE_PALETTE, palette, screen.colours, rows.data()},
                     error);
}

bool rgb_png_write(FILE* file, const RgbImage& image, Failure* error) {
    std::vector<png_byte> bytes(static_cast<size_t>(image.width) * image.height * 3);
    // Pixel n fills bytes 3n to 3n + 2, so pixel 2 takes bytes 6, 7 and 8.
    for (size_t n = 0; n < image.pixels.size(); ++n) {
        bytes[3 * n] = static_cast<png_byte>(image.pixels[n] >> 16);
        bytes[3 * n + 1] = static_cast<png_byte>(image.pixels[n] >> 8);
        bytes[3 * n + 2] = static_cast<png_byte>(image.pixels[n]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[y] = &bytes[static_cast<size_t>(y) * image.width * 3];
    return write_png(
        file, {image.width, image.height, 8, PNG_COLOR_TYPE_RGB, nullptr, 0, rows.data()}, error);
}

bool png_write(FILE* file, const Framebuffer& screen, std::string* reason) {
    Failure failure;
    if (png_write(file, screen, &failure)) return true;
    *reason = failure.text;
    return false;
}

bool rgb_png_write(FILE* file, const RgbImage& image, std::string* reason) {
    Failure failure;
    if (rgb_png_write(file, image, &failure)) return true;
    *reason = failure.text;
    return false;
}
