// Where the inspector's parts go in a picture of a given size. The Julia set
// and the parameter plane sit side by side or one above the other, and the
// magnified orbit beside the numbers or above them: of these forms the one
// that leaves the two panels largest. The text keeps its size; the panels
// shrink, down to a picture of inspector_min_width x inspector_min_height.
#pragma once

#include "rgb_image.h"

constexpr int inspector_min_width = 360; // a phone's
// The least a window beside the program's takes where the display is short
// of room: the numbers' table still in its wider columns.
constexpr int inspector_shared_width = 480;
constexpr int inspector_min_height = 720;
constexpr int inspector_max_side = 4096;

// True for a picture size the layout holds.
bool inspector_size_fits(int width, int height);

// The numbers' table: every column; without its last (|z_n|); and that with
// the columns packed, for a phone's width.
enum class InspectorTable { full, narrow, tight };
constexpr int inspector_tables = 3;

// What the layout needs of the text, in pixels.
struct InspectorTextSizes {
    int line_height;
    int table_width[inspector_tables]; // the widest row of each table
    int caption_width;                 // the longest caption under a panel, on one line
};

struct InspectorLayout {
    int width = 0, height = 0;
    RgbClip julia{}, plane{}; // the two square panels, sides a multiple of 8
    // Each panel with its caption and the margins about them: what drawing
    // that panel afresh repaints. The two and lower cover the picture.
    RgbClip julia_band{}, plane_band{};
    int julia_caption_y = 0, plane_caption_y = 0;
    int julia_caption_width = 0, plane_caption_width = 0; // wider captions wrap
    int caption_lines = 1;                                // the lines the bands hold
    // Below the panels, drawn afresh every frame: the magnified orbit, with
    // label_lines lines of its edges' coordinates under it, and the numbers.
    RgbClip lower{};
    RgbClip magnified{};
    int label_lines = 1;
    int numbers_x = 0, numbers_y = 0, numbers_width = 0;
    InspectorTable table = InspectorTable::full;
};

// The layout of a picture of width x height (inspector_size_fits).
InspectorLayout inspector_layout(int width, int height, const InspectorTextSizes& text);
