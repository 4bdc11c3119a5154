#include "title.h"

#include <cmath>

#include "trace.h"

namespace {

// -0 shows as 0: the sign of a zero means nothing to the person reading.
std::string c_text(double re, double im) {
    return trace_double(re + 0.0) + (im < 0 ? " - " : " + ") + trace_double(std::fabs(im)) + "i";
}

} // namespace

// ASCII only: the program runs in the C locale, where SDL's X11 backend
// cannot pass other characters into a title it changes.
std::string window_title(const char* name, const TitleState& state) {
    std::string title = std::string(name) + ": c = " + c_text(state.c_re, state.c_im) + ", " +
                        (state.automatic ? "automatic" : "manual") + ", " +
                        (state.lines ? "lines" : "points") + ", ";
    if (state.rate == 0) title += "full speed";
    else title += std::to_string(state.rate) + (state.rate == 1 ? " step/s" : " steps/s");
    if (state.waiting == Waiting::pause) title += ", paused";
    if (state.waiting == Waiting::escape) title += ", waiting after the escape";
    return title;
}
