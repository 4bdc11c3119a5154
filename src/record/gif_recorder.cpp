/*
 * Records a changing screen as an endlessly looping GIF, always holding the newest screen back in
 * pending, because an image's delay goes ahead of its pixels and is known only once the next
 * change or the close arrives. gif_frame compares each screen with pending, writes pending out if
 * it has stood long enough, then takes the new screen in; gif_close writes the last one. shown
 * tracks what a viewer has on display after the images written so far, and dirty bounds where
 * pending may differ from it. The order is gif_open, gif_frame at least once, then gif_close or
 * gif_discard. The first failure is kept in error, and from then on no more frames are taken.
 */
#include "gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Browsers stretch shorter delays to a tenth of a second.
constexpr int64_t min_delay_cs = 2;
// The delay field is 16 bits; a frame standing longer is continued by
// one-pixel frames that change nothing.
constexpr int64_t max_delay_cs = 65535;

// giflib's output callback, given the recording through UserData. A count short of length is how
// giflib learns that the write failed.
int write_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* rec = static_cast<GifRecording*>(gif->UserData);
    // Cleared first so that a stale value is not taken for this write's reason; if fwrite sets
    // none, EIO stands in. Only the first failure is kept.
    errno = 0;
    size_t written = std::fwrite(bytes, 1, static_cast<size_t>(length), rec->file);
    if (written != static_cast<size_t>(length) && rec->write_errno == 0)
        rec->write_errno = errno ? errno : EIO;
    return static_cast<int>(written);
}

// Keeps the first reason only, since later failures tend to follow from it. Returns false so that
// callers can return its result directly.
bool fail(GifRecording* rec, const std::string& reason) {
    if (rec->error.empty()) rec->error = "cannot write " + rec->path + ": " + reason;
    return false;
}

// The file's own reason when a write failed underneath giflib.
bool fail_gif(GifRecording* rec, int gif_error) {
    return fail(rec,
                rec->write_errno ? std::strerror(rec->write_errno) : GifErrorString(gif_error));
}

// Only the entries in use count: two 4-colour palettes that differ from entry 4 on are the same.
bool same_palette(const Framebuffer& a, const Framebuffer& b) {
    return a.colours == b.colours && std::equal(a.palette, a.palette + a.colours, b.palette);
}

ColorMapObject* colour_map(const Framebuffer& screen) {
    // GifMakeMapObject returns null unless the count is a power of two.
    assert(screen.colours == 2 || screen.colours == 4 || screen.colours == 16);
    GifColorType colours[16];
    for (int i = 0; i < screen.colours; i++) {
        // A palette entry is 0xRRGGBB and each cast keeps the low 8 bits: 0x55FFAA gives 0x55,
        // 0xFF and 0xAA.
        colours[i].Red = static_cast<GifByteType>(screen.palette[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(screen.palette[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(screen.palette[i]);
    }
    // The map is a copy that the caller must free; null means that memory ran out.
    return GifMakeMapObject(screen.colours, colours);
}

// Hundredths of a second since the first frame, rounded to the nearest: 14999 us gives 1, 15000 us
// gives 2. A time before the first frame counts as 0.
int64_t elapsed_cs(const GifRecording* rec, int64_t time_us) {
    return (std::max(time_us - rec->origin_us, int64_t{0}) + 5000) / 10000;
}

ChangedRect whole(const Framebuffer& screen) {
    // Both corners are inclusive: 640 by 480 gives 0, 0, 639, 479.
    return ChangedRect{0, 0, screen.width - 1, screen.height - 1};
}

// The smallest rectangle around both. An empty one adds nothing, so merging can start from a
// cleared dirty.
ChangedRect merged(const ChangedRect& a, const ChangedRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return ChangedRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
}

// The screen cut or padded with colour 0 to the recording's size, which the
// first frame fixed: a screen reopened in another mode still fits.
const Framebuffer& fitted(GifRecording* rec, const Framebuffer& screen) {
    if (screen.width == rec->shown.width && screen.height == rec->shown.height) return screen;
    // The result lives in rec->fit and is overwritten by the next call, so gif_frame copies what
    // it needs into pending.
    Framebuffer& fit = rec->fit;
    fit.width = rec->shown.width;
    fit.height = rec->shown.height;
    fit.colours = screen.colours;
    std::copy(screen.palette, screen.palette + 16, fit.palette);
    fit.pixels.assign(static_cast<size_t>(fit.width) * fit.height, 0);
    const int rows = std::min(fit.height, screen.height),
              columns = std::min(fit.width, screen.width);
    for (int y = 0; y < rows; y++)
        std::memcpy(&fit.pixels[static_cast<size_t>(y) * fit.width],
                    &screen.pixels[static_cast<size_t>(y) * screen.width],
                    static_cast<size_t>(columns));
    return fit;
}

bool put_screen(GifRecording* rec) {
    static const GifByteType loop_forever[] = {1, 0, 0}; // sub-block 1, repeat count 0
    ColorMapObject* map = colour_map(rec->pending);
    if (!map) return fail(rec, "out of memory");
    GifFileType* gif = rec->gif;
    // The application extension comes before the first image and makes the animation repeat; a
    // count of 0 means for ever.
    bool ok =
        EGifPutScreenDesc(gif, rec->pending.width, rec->pending.height, 8, 0, map) == GIF_OK &&
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
        EGifPutExtensionBlock(gif, 3, loop_forever) == GIF_OK &&
        EGifPutExtensionTrailer(gif) == GIF_OK;
    // giflib keeps its own copy of the map, so this one is freed whether or not the calls
    // succeeded.
    GifFreeMapObject(map);
    if (!ok) return fail_gif(rec, gif->Error);
    // Remembered so that put_image_header can leave the colour table out of images that use these
    // same colours.
    rec->global_colours = rec->pending.colours;
    std::copy(rec->pending.palette, rec->pending.palette + 16, rec->global_palette);
    return true;
}

// The control block and descriptor of one image in the palette of shown;
// its rows follow.
bool put_image_header(GifRecording* rec, const ChangedRect& r, int64_t delay_cs, int transparent) {
    // DISPOSE_DO_NOT leaves each image standing for the next to draw over, which is what lets
    // later images hold only a changed rectangle.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(delay_cs), transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const Framebuffer& shown = rec->shown;
    // The palette is read from shown, so put_whole must update shown before it calls this. An
    // image gets its own colour table only when its palette is not the file's global one.
    bool global = shown.colours == rec->global_colours &&
                  std::equal(shown.palette, shown.palette + shown.colours, rec->global_palette);
    ColorMapObject* local = global ? nullptr : colour_map(shown);
    if (!global && !local) return fail(rec, "out of memory");
    bool ok = EGifPutExtension(rec->gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(rec->gif, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
                               false, local) == GIF_OK;
    GifFreeMapObject(local);
    if (!ok) return fail_gif(rec, rec->gif->Error);
    rec->frames++;
    return true;
}

// The pixels of the image whose descriptor went last, coded here and handed
// to giflib as the code blocks it would have written itself.
bool put_pieces(GifRecording* rec, const GifLzwPiece* pieces, size_t count) {
    // the code size giflib wrote after the descriptor, from the image's colours
    const int code_size = rec->shown.colours == 16 ? 4 : 2;
    gif_lzw_encode(&rec->lzw, pieces, count, code_size);
    const std::vector<uint8_t>& packed = rec->lzw.packed;
    GifByteType block[256];
    // Image data goes out in blocks of at most 255 bytes, each led by its length: 600 bytes become
    // blocks of 255, 255 and 90.
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t length = std::min<size_t>(255, packed.size() - at);
        block[0] = static_cast<GifByteType>(length);
        std::memcpy(block + 1, &packed[at], length);
        int put =
            at == 0 ? EGifPutCode(rec->gif, code_size, block) : EGifPutCodeNext(rec->gif, block);
        if (put != GIF_OK) return fail_gif(rec, rec->gif->Error);
    }
    // The null block writes the zero-length terminator and tells giflib that the image is
    // complete; without it giflib would refuse the next descriptor.
    if (EGifPutCodeNext(rec->gif, nullptr) != GIF_OK) return fail_gif(rec, rec->gif->Error);
    return true;
}

bool put_pixels(GifRecording* rec, const uint8_t* pixels, size_t count) {
    const GifLzwPiece all{pixels, count, 0};
    return put_pieces(rec, &all, 1);
}

// The whole of pending, which shown takes on: the first frame, and any
// frame whose palette differs from the one before.
bool put_whole(GifRecording* rec, int64_t delay_cs) {
    Framebuffer& shown = rec->shown;
    shown.colours = rec->pending.colours;
    std::copy(rec->pending.palette, rec->pending.palette + 16, shown.palette);
    shown.pixels = rec->pending.pixels;
    if (!put_image_header(rec, whole(shown), delay_cs, NO_TRANSPARENT_COLOR)) return false;
    return put_pixels(rec, shown.pixels.data(), shown.pixels.size());
}

// The rectangle r of pending. Pixels that stay as shown are written in a
// colour that no changed pixel takes, made transparent: runs of it are what
// LZW packs best. Rows that did not change, most of a chaotic orbit's
// rectangle, are only compared, and coded as runs without being written out.
bool put_changes(GifRecording* rec, const ChangedRect& r, int64_t delay_cs) {
    // Reached only while pending and shown have the same palette, so equal pixel values mean equal
    // colours. Both ways out below bring shown up to pending within r.
    const Framebuffer& pending = rec->pending;
    Framebuffer& shown = rec->shown;
    const size_t width = static_cast<size_t>(shown.width);
    const size_t span = static_cast<size_t>(r.right - r.left + 1);
    auto now_row = [&](int y) { return &pending.pixels[y * width + r.left]; };
    auto was_row = [&](int y) { return &shown.pixels[y * width + r.left]; };
    bool used[16] = {};
    std::vector<uint8_t>& changed = rec->changed_rows;
    changed.assign(static_cast<size_t>(r.bottom - r.top + 1), 0);
    for (int y = r.top; y <= r.bottom; y++) {
        const uint8_t *now = now_row(y), *was = was_row(y);
        if (std::memcmp(now, was, span) == 0) continue;
        // Noted now because the second pass overwrites shown and could not tell afterwards.
        changed[y - r.top] = 1;
        for (size_t i = 0; i < span; i++)
            if (now[i] != was[i]) used[now[i] & 15] = true;
    }
    // The lowest colour that no changed pixel takes: if they take 0, 1 and 3, it is 2. Unchanged
    // pixels may have that colour, since they are written as transparent anyway.
    int transparent = 0;
    while (transparent < shown.colours && used[transparent]) transparent++;
    std::vector<GifPixelType>& image = rec->image;
    // Sized once, before any piece is made: the pieces point into image, and growing it later
    // would leave them dangling.
    image.resize(span * static_cast<size_t>(r.bottom - r.top + 1));
    if (transparent == shown.colours) {
        // Every colour changed somewhere: no colour is free to stand for "as before".
        transparent = NO_TRANSPARENT_COLOR;
        for (int y = r.top; y <= r.bottom; y++) {
            std::memcpy(was_row(y), now_row(y), span);
            std::memcpy(&image[(y - r.top) * span], now_row(y), span);
        }
    } else {
        const GifPixelType t = static_cast<GifPixelType>(transparent);
        std::vector<GifLzwPiece>& pieces = rec->pieces;
        pieces.clear();
        for (int y = r.top; y <= r.bottom; y++) {
            if (!changed[y - r.top]) {
                // A null pixels marks a run, and neighbouring unchanged rows join into one: three
                // rows of 100 pixels become a single run of 300.
                if (!pieces.empty() && !pieces.back().pixels) pieces.back().count += span;
                else pieces.push_back({nullptr, span, t});
                continue;
            }
            const uint8_t* now = now_row(y);
            uint8_t* was = was_row(y);
            GifPixelType* line = &image[(y - r.top) * span];
            // Must come before the copy into shown below, after which every pixel would look
            // unchanged.
            for (size_t i = 0; i < span; i++) line[i] = now[i] != was[i] ? now[i] : t;
            std::memcpy(was, now, span);
            pieces.push_back({line, span, 0});
        }
        if (!put_image_header(rec, r, delay_cs, transparent)) return false;
        return put_pieces(rec, pieces.data(), pieces.size());
    }
    if (!put_image_header(rec, r, delay_cs, transparent)) return false;
    return put_pixels(rec, image.data(), image.size());
}

// One pixel as it is: a frame that only carries a delay.
bool put_nothing(GifRecording* rec, int64_t delay_cs) {
    if (!put_image_header(rec, ChangedRect{0, 0, 0, 0}, delay_cs, NO_TRANSPARENT_COLOR))
        return false;
    return put_pixels(rec, rec->shown.pixels.data(), 1);
}

bool write_pending(GifRecording* rec, int64_t delay_cs) {
    if (!rec->started && !put_screen(rec)) return false;
    rec->started = true;
    // A delay of 70000 is written as 65535 here and 4465 on a one-pixel frame in the loop below.
    int64_t first = std::min(delay_cs, max_delay_cs);
    bool ok;
    if (rec->pending_whole) {
        ok = put_whole(rec, first);
    } else {
        // one frame's rectangle is already the smallest: shown is the frame it came from
        ChangedRect r = rec->dirty.empty() || rec->dirty_frames == 1
                            ? rec->dirty
                            : changed_rect(rec->shown, rec->pending, rec->dirty);
        // Several merged changes can cancel out, leaving pending equal to shown; the time must
        // still pass, so a one-pixel frame carries it.
        ok = r.empty() ? put_nothing(rec, first) : put_changes(rec, r, first);
    }
    for (int64_t left = delay_cs - first; ok && left > 0; left -= max_delay_cs)
        ok = put_nothing(rec, std::min(left, max_delay_cs));
    // The total of the delays written, not the time of the last frame: each new delay is measured
    // against it, so rounding errors do not add up.
    rec->written_cs += delay_cs;
    rec->pending_whole = false;
    rec->dirty = ChangedRect{};
    rec->dirty_frames = 0;
    return ok;
}

} // namespace

// The smallest rectangle within area that holds every differing pixel, or an empty one if there is
// none. area must not be empty, and its corners are inclusive.
ChangedRect changed_rect(const Framebuffer& a, const Framebuffer& b, const ChangedRect& area) {
    assert(a.width == b.width && a.height == b.height);
    const size_t width = static_cast<size_t>(a.width);
    const uint8_t* pa = a.pixels.data();
    const uint8_t* pb = b.pixels.data();
    const size_t span = static_cast<size_t>(area.right - area.left + 1);
    auto row_differs = [&](int y) {
        size_t at = y * width + area.left;
        return std::memcmp(pa + at, pb + at, span) != 0;
    };
    ChangedRect r;
    int top = area.top;
    while (top <= area.bottom && !row_differs(top)) top++;
    if (top > area.bottom) return r;
    // Needs no bound: row top is known to differ, so the search stops there at the latest.
    int bottom = area.bottom;
    while (!row_differs(bottom)) bottom--;
    // Each row widens the rectangle only with what lies outside it so far;
    // memcmp passes over the equal stretches.
    int left = area.right + 1, right = area.left - 1;
    // With columns 0 to 9, a first row differing at 3 and 5 sets left 3 and right 5. The next row
    // is compared only at 0 to 2 and 6 to 9, and a difference at 7 moves right to 7.
    for (int y = top; y <= bottom; y++) {
        const uint8_t* ra = pa + y * width;
        const uint8_t* rb = pb + y * width;
        if (std::memcmp(ra + area.left, rb + area.left, static_cast<size_t>(left - area.left)) !=
            0) {
            // The scans here and below need no bound, as memcmp has just found a difference in the
            // stretch they cross.
            int x = area.left;
            while (ra[x] == rb[x]) x++;
            left = x;
        }
        size_t after = static_cast<size_t>(area.right - right);
        if (std::memcmp(ra + right + 1, rb + right + 1, after) != 0) {
            int x = area.right;
            while (ra[x] == rb[x]) x--;
            right = x;
        }
    }
    return ChangedRect{left, top, right, bottom};
}

bool gif_open(GifRecording* rec, FILE* file, const std::string& path) {
    *rec = GifRecording{};
    // The file stays the caller's: gif_close flushes it but does not close it.
    rec->file = file;
    rec->path = path;
    int error = 0;
    // giflib keeps the pointer rec for write_bytes, so the recording must not move until it is
    // closed.
    rec->gif = EGifOpen(rec, write_bytes, &error);
    if (!rec->gif) return fail(rec, GifErrorString(error));
    // Selects GIF89a, the version that has the delay, transparency and looping extensions.
    EGifSetGifVersion(rec->gif, true);
    return true;
}

bool gif_frame(GifRecording* rec, const Framebuffer& screen, int64_t time_us) {
    if (!rec->error.empty()) return false;
    // The first screen fixes the recording's size and the zero of its clock. Nothing is written
    // yet, because its delay is still unknown.
    if (!rec->have_pending) {
        rec->pending = screen;
        rec->shown.width = screen.width;
        rec->shown.height = screen.height;
        rec->have_pending = true;
        rec->pending_whole = true;
        rec->origin_us = time_us;
        return true;
    }
    const Framebuffer& frame = fitted(rec, screen);
    const bool same = same_palette(frame, rec->pending);
    // A changed palette can alter the look of pixels whose values are equal, so the whole screen
    // then counts as changed.
    const ChangedRect r = same ? changed_rect(rec->pending, frame, whole(frame)) : whole(frame);
    if (r.empty()) return true;
    const int64_t delay_cs = elapsed_cs(rec, time_us) - rec->written_cs;
    // A pending screen that stood too briefly is not written but overwritten below, and its change
    // merges into dirty. The opening screen is the exception: it is written even if replaced at
    // once. Stretching it to 2 can put written_cs ahead of the clock; delay_cs is then small or
    // negative, and changes merge until time catches up.
    if (delay_cs >= min_delay_cs || rec->frames == 0) {
        if (!write_pending(rec, std::max(delay_cs, min_delay_cs))) return false;
    }
    // Must follow write_pending, which still needs the old pending. With the palette unchanged,
    // copying the rectangle is enough.
    if (same) {
        for (int y = r.top; y <= r.bottom; y++) {
            size_t at = static_cast<size_t>(y) * frame.width + r.left;
            std::memcpy(&rec->pending.pixels[at], &frame.pixels[at],
                        static_cast<size_t>(r.right - r.left + 1));
        }
    } else {
        rec->pending = frame;
    }
    rec->dirty = merged(rec->dirty, r);
    rec->dirty_frames++;
    // Once set it stays set until the next write, even if the palette changes back in between.
    rec->pending_whole = rec->pending_whole || !same_palette(rec->pending, rec->shown);
    return true;
}

// Setting an error first makes gif_close skip the pending screen, so the time passed does not
// matter. giflib's handle is still closed and the file flushed.
void gif_discard(GifRecording* rec) {
    if (rec->error.empty()) rec->error = "abandoned";
    gif_close(rec, 0);
}

bool gif_close(GifRecording* rec, int64_t time_us) {
    bool ok = rec->error.empty();
    if (ok && !rec->have_pending) ok = fail(rec, "no screen was shown");
    // The last screen stands until time_us, but at least the shortest delay.
    if (ok)
        ok = write_pending(rec, std::max(elapsed_cs(rec, time_us) - rec->written_cs, min_delay_cs));
    int gif_error = 0;
    // Runs after a failure too, since it also frees giflib's handle. The reason comes through
    // gif_error because the handle is gone by then.
    if (rec->gif && EGifCloseFile(rec->gif, &gif_error) != GIF_OK && ok)
        ok = fail_gif(rec, gif_error);
    rec->gif = nullptr;
    errno = 0;
    // stdio buffers its output, so a full disk may show up only at this flush. An earlier error is
    // kept in preference to this one.
    if ((std::fflush(rec->file) != 0 || std::ferror(rec->file)) && ok) {
        rec->write_errno = errno;
        ok = fail(rec, errno ? std::strerror(errno) : "write error");
    }
    rec->shown.pixels = {};
    rec->pending.pixels = {};
    rec->fit.pixels = {};
    return ok;
}
