#include "title.h"

std::string window_title(const char* name, const TitleState& state) {
    if (!state.automatic && state.lines && state.waiting == Waiting::no && state.rate == 0)
        return name;
    std::string title = std::string(name) + " — " + (state.automatic ? "automatic" : "manual") +
                        " · " + (state.lines ? "lines" : "points") + " · ";
    if (state.rate == 0)
        title += "full speed";
    else
        title += std::to_string(state.rate) + (state.rate == 1 ? " step/s" : " steps/s");
    if (state.waiting == Waiting::pause) title += " · paused";
    if (state.waiting == Waiting::escape) title += " · orbit out, waiting for a key";
    return title;
}
