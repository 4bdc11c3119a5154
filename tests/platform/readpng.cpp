/*
 * Reads an indexed PNG into a ReadBack: the header and palette first, then the rows as one byte a
 * pixel. The stream must stand at the PNG's start, and the caller closes it.
 */
#include "readpng.h"

#include <png.h>

bool read_png(FILE* file, ReadBack* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failed read below frees its structures and
    // returns false; *out may be partly filled by then.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->colour_type = png_get_color_type(png, info);
    out->bit_depth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    for (int n = 0; n < entries; ++n)
        out->palette.push_back(
            static_cast<uint32_t>(palette[n].red << 16 | palette[n].green << 8 | palette[n].blue));
    // Spreads pixels of 1, 2 or 4 bits to a byte each, so a row fills exactly width bytes. It must
    // come before png_read_update_info.
    png_set_packing(png);
    png_read_update_info(png, info);
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    for (int y = 0; y < out->height; ++y) png_read_row(png, &out->pixels[y * out->width], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
