#include "layout.h"

#include <algorithm>

#include "julia.h"

namespace {

constexpr int margin = 8;
constexpr int gap = 16;          // between the panels, and the magnified orbit and the numbers
constexpr int caption_band = 28; // under a panel, for its one-line caption
constexpr int label_band = 40;   // the magnified orbit's one line of labels and the room about it
constexpr int least_magnified_width = 260; // its labels side by side, the step's numbers
constexpr int least_magnified_height = 100;
constexpr int labels_on_one_line = 512; // narrower: the edges' labels above what the panel holds

struct Form {
    bool column;  // the panels one above the other
    bool stacked; // the magnified orbit above the numbers
    InspectorTable table;
};

// Every form, best first where the panels come out the same size.
constexpr InspectorTable full = InspectorTable::full, narrow = InspectorTable::narrow,
                         tight = InspectorTable::tight;
constexpr Form forms[] = {
    {false, false, full}, {false, false, narrow}, {false, true, full}, {false, true, narrow},
    {true, false, full},  {true, false, narrow},  {true, true, full},  {true, true, narrow},
    {false, true, tight}, {true, true, tight},
};

// c and the step, the table's head and sixteen rows, the escape, the cycle,
// its multiplier, its component's centre, the double orbit, and a few pixels
// under them; a narrow column wraps the long lines once each.
int numbers_height(const InspectorTextSizes& text, bool wrapping) {
    return (23 + (wrapping ? 2 : 0)) * text.line_height + 4;
}

int labels_height(const InspectorTextSizes& text, int lines) {
    return label_band + (lines - 1) * text.line_height;
}

// The form laid out in width x height; false when the magnified orbit or the
// numbers' table find too little room.
bool lay_out(const Form& form, int width, int height, const InspectorTextSizes& text,
             InspectorLayout* out) {
    InspectorLayout l;
    l.width = width;
    l.height = height;
    l.table = form.table;
    const int table = text.table_width[static_cast<int>(form.table)];
    if (table > width - 2 * margin) return false;
    // A caption wraps to the lines its panel's room needs: the narrower of
    // the Julia set's (to the plane) and the plane's (to the picture's edge).
    auto caption_lines = [&](int size) {
        const int room = form.column ? width - 2 * margin
                                     : std::min(size + gap, width - 2 * margin - size - gap);
        return std::max(1, (text.caption_width + room - 1) / std::max(room, 1));
    };
    auto band = [&](int size) {
        return caption_band + (caption_lines(size) - 1) * text.line_height;
    };

    // The room the numbers and the magnified orbit need below the panels, for
    // panels of side size; the magnified orbit's width follows from it.
    auto magnified_width = [&](int size) {
        if (form.stacked) return width - 2 * margin;
        const int beside_x = form.column ? width : margin + size + gap;
        return std::min(beside_x, width - margin - table) - gap - margin;
    };
    auto lower_least = [&](int size) {
        const int w = magnified_width(size);
        const int labels = labels_height(text, w >= labels_on_one_line ? 1 : 2);
        const int numbers_w = form.stacked ? width - 2 * margin : width - margin - w - gap - margin;
        const int numbers = numbers_height(text, numbers_w < text.table_width[0]);
        return form.stacked ? least_magnified_height + labels + numbers
                            : std::max(numbers, least_magnified_height + labels);
    };
    const int across = form.column ? width - 2 * margin : (width - 2 * margin - gap) / 2;
    // The lower part's need shrinks with the panels beside it: try the sides
    // from the largest the width allows down.
    int size = std::min(across, julia_max_size) / 8 * 8;
    for (; size >= 8; size -= 8) {
        const int panels =
            form.column ? 2 * (margin + size + band(size)) : margin + size + band(size);
        if (panels + lower_least(size) <= height) break;
    }
    if (size < 8 || magnified_width(size) < least_magnified_width) return false;
    l.caption_lines = caption_lines(size);

    l.julia = RgbClip{margin, margin, size, size};
    l.julia_caption_y = margin + size + 6;
    if (form.column) {
        const int band_height = margin + size + band(size);
        l.julia_band = RgbClip{0, 0, width, band_height};
        l.plane_band = RgbClip{0, band_height, width, band_height};
        l.plane = RgbClip{margin, band_height + margin, size, size};
    } else {
        l.plane = RgbClip{margin + size + gap, margin, size, size};
        l.julia_band = RgbClip{0, 0, l.plane.x, margin + size + band(size)};
        l.plane_band = RgbClip{l.plane.x, 0, width - l.plane.x, margin + size + band(size)};
    }
    l.plane_caption_y = l.plane.y + size + 6;
    l.julia_caption_width = form.column ? width - 2 * margin : l.plane.x - l.julia.x;
    l.plane_caption_width = width - l.plane.x - margin;
    const int lower_y = l.plane_band.y + l.plane_band.height;
    l.lower = RgbClip{0, lower_y, width, height - lower_y};

    const int w = magnified_width(size);
    l.label_lines = w >= labels_on_one_line ? 1 : 2;
    const int labels = labels_height(text, l.label_lines);
    if (form.stacked) {
        l.numbers_x = margin;
        l.numbers_width = width - 2 * margin;
        const int numbers = numbers_height(text, l.numbers_width < text.table_width[0]);
        l.magnified = RgbClip{margin, lower_y, w, l.lower.height - numbers - labels};
        l.numbers_y = lower_y + l.magnified.height + labels;
    } else {
        l.numbers_x = margin + w + gap;
        l.numbers_width = width - l.numbers_x - margin;
        l.magnified = RgbClip{margin, lower_y, w, l.lower.height - labels};
        l.numbers_y = lower_y;
    }
    *out = l;
    return true;
}

} // namespace

bool inspector_size_fits(int width, int height) {
    return width >= inspector_min_width && width <= inspector_max_side &&
           height >= inspector_min_height && height <= inspector_max_side;
}

InspectorLayout inspector_layout(int width, int height, const InspectorTextSizes& text) {
    InspectorLayout best;
    for (const Form& form : forms) {
        InspectorLayout l;
        if (lay_out(form, width, height, text, &l) && l.julia.width > best.julia.width) best = l;
    }
    return best;
}
