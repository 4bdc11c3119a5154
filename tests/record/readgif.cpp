/*
 * Loads a whole GIF into memory, then draws its images in file order onto one pixel buffer kept
 * across the loop, saving a snapshot after each. A failed read sets *error and leaves *movie
 * untouched; a successful one replaces *movie and leaves *error alone.
 */
#include "readgif.h"

#include <gif_lib.h>

#include <cstring>

namespace {

uint32_t rgb(const GifColorType& c) {
    return static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
}

// The name and its data are separate, consecutive blocks, so pairs are compared; fewer than two
// blocks give false. Data bytes 1, 5, 0 mean a count of five, low byte first, and do not match.
bool is_loop_block(const SavedImage& image) {
    for (int i = 0; i + 1 < image.ExtensionBlockCount; i++) {
        const ExtensionBlock& name = image.ExtensionBlocks[i];
        const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 &&
            data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
            return true;
    }
    return false;
}

} // namespace

bool read_gif(const std::string& path, GifMovie* movie, std::string* error) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) {
        *error = GifErrorString(code);
        return false;
    }
    // The error text is fetched before the close, which frees gif.
    if (DGifSlurp(gif) != GIF_OK) {
        *error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return false;
    }
    *movie = GifMovie{};
    movie->width = gif->SWidth;
    movie->height = gif->SHeight;
    movie->global_colours = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    std::vector<uint32_t> screen(static_cast<size_t>(gif->SWidth) * gif->SHeight, 0);
    for (int i = 0; i < gif->ImageCount; i++) {
        const SavedImage& image = gif->SavedImages[i];
        if (is_loop_block(image)) movie->loops_forever = true;
        // These defaults stand when the image has no control block; no pixel index equals
        // NO_TRANSPARENT_COLOR, which is -1.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GifImage frame;
        frame.left = d.Left;
        frame.top = d.Top;
        frame.width = d.Width;
        frame.height = d.Height;
        frame.delay_cs = control.DelayTime;
        frame.disposal = control.DisposalMode;
        frame.transparent = control.TransparentColor;
        frame.colour_count = map ? map->ColorCount : 0;
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++) {
                int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                int sx = d.Left + x, sy = d.Top + y;
                // Skipped pixels keep what earlier frames drew; the bounds test also stops a write
                // past the row or buffer.
                if (index == control.TransparentColor || sx >= gif->SWidth || sy >= gif->SHeight)
                    continue;
                // An index outside the table, such as 20 of 16 colours, shows as magenta.
                screen[static_cast<size_t>(sy) * gif->SWidth + sx] =
                    map && index < map->ColorCount ? rgb(map->Colors[index]) : 0xFF00FFu;
            }
        // Copied, not moved: the next image draws over the same buffer.
        frame.screen = screen;
        movie->frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &code);
    return true;
}
