// The screen as an animated GIF, written frame by frame as the frames come:
// memory holds two screens, never the recording.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framebuffer.h"
#include "gif_lzw.h"

struct GifFileType;

// Where frames differ: columns left..right, rows top..bottom, inclusive.
struct ChangedRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

struct GifRecording {
    FILE* file = nullptr;
    std::string path; // names the file in messages
    GifFileType* gif = nullptr;
    bool started = false; // the screen descriptor and the first frame are out
    // What a viewer shows after the frames written so far, in the GIF's
    // screen size (the first frame's) and the palette of the last frame.
    Framebuffer shown;
    // The latest frame, written once the next one tells how long it stood.
    Framebuffer pending;
    Framebuffer fit;                   // a frame of another size, cut or padded to the GIF's
    std::vector<uint8_t> image;        // the rows of the rectangle being written
    std::vector<uint8_t> changed_rows; // of the rectangle, those where a pixel changed
    std::vector<GifLzwPiece> pieces;   // the rectangle's rows as the coder takes them
    GifLzw lzw;                        // and their code
    bool have_pending = false;
    bool pending_whole = false; // pending differs from shown in size or palette
    ChangedRect dirty;          // where pending may differ from shown
    int dirty_frames = 0;       // the frames whose changes dirty holds
    int64_t origin_us = 0;      // the first frame's time
    int global_colours = 0;     // the first frame's palette, the GIF's global one
    uint32_t global_palette[16] = {};
    int64_t written_cs = 0; // the delays written so far, in centiseconds
    uint64_t frames = 0;    // frames written
    int write_errno = 0;    // the first failed write's reason
    std::string error;      // why the last call failed
};

// Starts a recording into file, already open for writing; path is for
// messages. Nothing is written until the first frame. giflib keeps rec's
// address until gif_close.
bool gif_open(GifRecording* rec, FILE* file, const std::string& path);

// Adds screen as the frame that appears at time_us (microseconds on any clock
// that does not go back). Each frame's delay is the time until the next one,
// rounded so that the delays always add up to the elapsed time: no drift. A
// frame equal to the one before extends it. A frame that would stand less
// than 2 centiseconds (viewers show those for a tenth of a second) gives its
// place to the next one, except the first. False with rec->error when writing
// failed; every later call then fails too.
bool gif_frame(GifRecording* rec, const Framebuffer& screen, int64_t time_us);

// Writes the last frame, standing until time_us (at least 2 centiseconds),
// and the trailer, then flushes the file, which stays open. False with
// rec->error when any write failed or no frame came at all. Frees giflib's
// state either way.
bool gif_close(GifRecording* rec, int64_t time_us);

// Ends a recording whose file is being abandoned: frees giflib's state and
// writes no frame more, so that it neither allocates nor waits on the file.
void gif_discard(GifRecording* rec);

// The smallest rectangle holding every pixel of area where b differs from a,
// two screens of the same size.
ChangedRect changed_rect(const Framebuffer& a, const Framebuffer& b, const ChangedRect& area);
