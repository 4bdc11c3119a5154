#include "title.h"

// ASCII only: the program runs in the C locale, where SDL's X11 backend
// cannot pass other characters into a title it changes.
std::string window_title(const char* name, const TitleState& state) {
    if (!state.automatic && state.lines && state.waiting == Waiting::no && state.rate == 0)
        return name;
    std::string title = std::string(name) + ": " + (state.automatic ? "automatic" : "manual") +
                        ", " + (state.lines ? "lines" : "points") + ", ";
    if (state.rate == 0) title += "full speed";
    else title += std::to_string(state.rate) + (state.rate == 1 ? " step/s" : " steps/s");
    if (state.waiting == Waiting::pause) title += ", paused";
    if (state.waiting == Waiting::escape) title += ", waiting after the escape";
    return title;
}
