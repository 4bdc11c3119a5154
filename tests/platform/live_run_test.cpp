// The live mode's logic (the frame clock, the pace, the wheel, the end of the
// display, the title, the inspector's view) through the core's doors, with a
// scripted display and a clock the test turns: no X server, no waiting.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend.h"
#include "clock.h"
#include "inspector_view.h"
#include "orbit_tap.h"
#include "platform.h"

namespace {

constexpr uint64_t ms = 1000000;      // ns
constexpr uint64_t step_cost = 10000; // ns: what a step of the program takes here

struct Scripted {
    int call; // delivered by this call of poll (or of wait), the first 0
    Input input;
};

// What the display was asked to do, and what it is to deliver.
struct FakeDisplay {
    uint64_t now = 1000 * ms;
    uint64_t show_cost = 0;
    Failure refusal;             // open fails with it when its text is not empty
    std::vector<uint64_t> shows; // when each began
    int polls = 0;
    std::vector<Scripted> at_poll;
    std::vector<Scripted> at_wait; // a wait that delivers returns at once
    std::vector<int> waits;        // each wait's timeout
    bool in_poll = false, in_wait = false;
    struct Title {
        std::string text;
        bool from_poll_or_wait;
    };
    std::vector<Title> titles;
    bool view_stays_open = true;
    int views_shown = 0;
    int closes = 0;
};

FakeDisplay fake;

uint64_t fake_now(void) { return fake.now; }

bool fake_open(const BackendOptions&, Failure* error) {
    if (fake.refusal.text.empty()) return true;
    *error = fake.refusal;
    return false;
}

void fake_show(const Framebuffer&) {
    fake.shows.push_back(fake.now);
    fake.now += fake.show_cost;
}

void fake_poll(void) {
    fake.in_poll = true;
    for (const Scripted& s : fake.at_poll)
        if (s.call == fake.polls) backend_deliver(s.input);
    ++fake.polls;
    fake.in_poll = false;
}

bool fake_wait(int timeout_ms) {
    const int call = static_cast<int>(fake.waits.size());
    fake.waits.push_back(timeout_ms);
    bool delivered = false;
    fake.in_wait = true;
    for (const Scripted& s : fake.at_wait) {
        if (s.call != call) continue;
        backend_deliver(s.input);
        delivered = true;
    }
    fake.in_wait = false;
    if (!delivered) fake.now += static_cast<uint64_t>(timeout_ms) * ms;
    return delivered;
}

void fake_bell(int) {}

void fake_set_title(const char* title) {
    fake.titles.push_back({title, fake.in_poll || fake.in_wait});
}

void fake_close(void) { ++fake.closes; }

bool fake_show_view(const RgbImage&, const RgbClip*, int) {
    ++fake.views_shown;
    return fake.view_stays_open;
}

constexpr Backend fake_backend = [] {
    Backend backend;
    backend.name = "fake";
    backend.live = true;
    backend.open = fake_open;
    backend.show = fake_show;
    backend.poll = fake_poll;
    backend.wait = fake_wait;
    backend.bell = fake_bell;
    backend.set_title = fake_set_title;
    backend.close = fake_close;
    backend.show_view = fake_show_view;
    return backend;
}();

const int16_t trail_colours[16] = {0, 8, 1, 6, 4, 5, 9, 2, 3, 7, 12, 13, 11, 10, 14, 15};
const ProgramInfo on_fake{"velmiran", false, &fake_backend, nullptr, trail_colours};

Input input(InputKind kind, int steps = 0) {
    Input in;
    in.kind = kind;
    in.steps = steps;
    return in;
}

class LiveRun : public testing::Test {
protected:
    void SetUp() override {
        fake = FakeDisplay{};
        clock_use(fake_now);
    }
    void TearDown() override { clock_use(nullptr); }

    // platform_start's status, its messages in *err.
    int start(std::vector<std::string> args, std::string* err = nullptr) {
        args.insert(args.begin(), "velmiran");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(&arg[0]);
        testing::internal::CaptureStderr();
        int status = platform_start(static_cast<int>(args.size()), argv.data(), on_fake);
        std::string said = testing::internal::GetCapturedStderr();
        if (err) *err = said;
        return status;
    }

    // The program in automatic mode: a step, then a look for a key, until
    // the clock reaches until.
    static void step_until(uint64_t until, void (*each_step)(void) = nullptr) {
        while (fake.now < until) {
            fake.now += step_cost;
            if (each_step) each_step();
            platform_key_waiting();
        }
    }
};

// A frame waits 19 times what showing took, at least 1/60 s and at most
// 1/10 s: past about 5 ms a show takes more than a twentieth of the time.
// The clock is read every 48 looks for a key, so a frame may come that much late.
TEST_F(LiveRun, FramesComeOnTheClockSpacedByWhatShowingTook) {
    const struct {
        uint64_t show_cost, spacing; // from the start of one show to the next
    } cases[] = {
        {0, 16666666},       {1 * ms, 20 * ms},    {5 * ms, 100 * ms},
        {10 * ms, 110 * ms}, {300 * ms, 400 * ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show_cost);
        fake = FakeDisplay{};
        fake.show_cost = c.show_cost;
        ASSERT_EQ(start({}), -1);
        platform_set_state(true, true, Waiting::no);
        const uint64_t began = fake.now;
        step_until(began + 2000 * ms);
        ASSERT_GE(fake.shows.size(), 5u);
        for (size_t i = 1; i < fake.shows.size(); ++i) {
            EXPECT_GE(fake.shows[i] - fake.shows[i - 1], c.spacing) << "frame " << i;
            EXPECT_LE(fake.shows[i] - fake.shows[i - 1], c.spacing + 48 * step_cost)
                << "frame " << i;
        }
        // one poll a frame, none for the black screen the window opens with
        EXPECT_EQ(fake.polls, static_cast<int>(fake.shows.size()) - 1);
        EXPECT_TRUE(fake.waits.empty()) << "full speed never sleeps";
        EXPECT_EQ(platform_finish(0), 0);
        EXPECT_EQ(fake.closes, 1);
    }
}

// --rate 10: each step is held until its tenth of a second, in the
// display's wait (never longer than 200 ms, so that a signal is seen); a
// notch of the wheel during a wait goes a rung faster at once.
TEST_F(LiveRun, ThePaceHoldsEachStepInTheDisplaysWait) {
    ASSERT_EQ(start({"--rate", "10"}), -1);
    fake.at_wait = {{5, input(InputKind::wheel, 1)}};
    platform_set_state(true, true, Waiting::no);
    std::vector<uint64_t> steps;
    for (int i = 0; i < 12; ++i) {
        fake.now += step_cost;
        platform_key_waiting();
        steps.push_back(fake.now);
    }
    // the first five steps 100 ms apart, each due within a millisecond
    for (int i = 1; i < 5; ++i) {
        EXPECT_GE(steps[i] - steps[0], i * 100 * ms - ms) << "step " << i;
        EXPECT_LE(steps[i] - steps[0], i * 100 * ms + ms) << "step " << i;
    }
    for (int timeout : fake.waits) EXPECT_LE(timeout, 200);
    EXPECT_EQ(platform_pace(), 20u);
    for (int i = 8; i < 12; ++i) {
        EXPECT_GE(steps[i] - steps[i - 1], 50 * ms - ms) << "step " << i;
        EXPECT_LE(steps[i] - steps[i - 1], 50 * ms + ms) << "step " << i;
    }
    ASSERT_FALSE(fake.titles.empty());
    EXPECT_EQ(fake.titles.back().text, "velmiran: c = 0 + 0i, automatic, lines, 20 steps/s");
    EXPECT_TRUE(fake.titles.back().from_poll_or_wait);
    platform_finish(0);
}

// The wheel walks the 1-2-5 ladder, each notch delivered from inside a poll,
// where the new title is set at once.
TEST_F(LiveRun, TheWheelWalksTheLadderAndRetitlesFromInsidePoll) {
    ASSERT_EQ(start({}), -1);
    fake.at_poll = {
        {0, input(InputKind::wheel, -4)}, // full speed, 10000, 5000, 2000, 1000
        {1, input(InputKind::wheel, 1)},
        {2, input(InputKind::wheel, 5)}, // 5000, 10000, full speed, and no further
    };
    platform_set_state(true, true, Waiting::no);
    const std::string before = fake.titles.back().text;
    const struct {
        uint32_t pace;
        const char* title_end;
    } after_poll[] = {{1000, "1000 steps/s"}, {2000, "2000 steps/s"}, {0, "full speed"}};
    for (const auto& expected : after_poll) {
        const int polls = fake.polls;
        while (fake.polls == polls) {
            fake.now += step_cost;
            platform_key_waiting();
        }
        EXPECT_EQ(platform_pace(), expected.pace);
        const std::string& title = fake.titles.back().text;
        EXPECT_EQ(title.substr(title.size() - std::string(expected.title_end).size()),
                  expected.title_end);
        EXPECT_TRUE(fake.titles.back().from_poll_or_wait);
    }
    EXPECT_EQ(before, "velmiran: c = 0 + 0i, automatic, lines, full speed");
    platform_finish(0);
}

// The window closed ends the run with status 0 and no word; the display
// gone, with status 1 and one line. Either way the display is asked for no
// more input, and closed once.
TEST_F(LiveRun, AClosedOrLostDisplayEndsTheRunAtTheNextFrame) {
    const struct {
        InputKind kind;
        int status;
        const char* err;
    } cases[] = {
        {InputKind::closed, 0, ""},
        {InputKind::lost_display, 1, "velmiran: the display went away\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        fake = FakeDisplay{};
        fake.at_poll = {{0, input(c.kind)}};
        ASSERT_EQ(start({}), -1);
        testing::internal::CaptureStderr();
        int ended = -1;
        try {
            step_until(fake.now + 1000 * ms);
        } catch (const RunEnded& end) {
            ended = end.status;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        // a look for a key after the end ends the run again, asking nothing
        testing::internal::CaptureStderr();
        for (int i = 0; i < 1000; ++i) {
            fake.now += ms;
            try {
                platform_key_waiting();
            } catch (const RunEnded& end) {
                EXPECT_EQ(end.status, c.status);
            }
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ended, c.status);
        EXPECT_EQ(fake.polls, 1);
        EXPECT_EQ(platform_finish(ended), c.status);
        EXPECT_EQ(fake.closes, 1);
    }
}

// What the display says when it cannot open is told by its kind, never by
// its words: an option it blames is a usage error, reported alone.
TEST_F(LiveRun, ADisplayThatCannotOpenSaysWhetherItBlamesAnOption) {
    const struct {
        Failure refusal;
        int status;
        const char* err;
    } cases[] = {
        {{FailureKind::usage, "--scale 9 makes a window larger than the display"},
         2,
         "velmiran: --scale 9 makes a window larger than the display\n"},
        {{FailureKind::display, "no display found"},
         1,
         "velmiran: cannot open a window: no display found; use --headless to run without a "
         "display\n"},
        {{FailureKind::display, "--x is what the driver said"},
         1,
         "velmiran: cannot open a window: --x is what the driver said; use --headless to run "
         "without a display\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        fake = FakeDisplay{};
        fake.refusal = c.refusal;
        std::string err;
        EXPECT_EQ(start({}, &err), c.status);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(fake.closes, 0);
        EXPECT_TRUE(fake.shows.empty());
    }
}

void orbit_step(void) {
    static uint64_t n = 0;
    if (orbit_tap_on) orbit_tap({0, n++ % 50, -1, 0.1, 0.5, 0.25, 100, 100, false});
}

// The inspector's window gets a picture at the frames it has changed in, and
// none once its user has closed it: the run goes on without it.
TEST_F(LiveRun, TheInspectorsViewIsShownUntilItsUserClosesIt) {
    for (bool stays_open : {true, false}) {
        SCOPED_TRACE(stays_open);
        fake = FakeDisplay{};
        fake.view_stays_open = stays_open;
        std::string err;
        ASSERT_EQ(start({"--inspector"}, &err), -1) << err;
        platform_set_state(true, true, Waiting::no);
        step_until(fake.now + 2000 * ms, orbit_step);
        if (stays_open) {
            EXPECT_GE(fake.views_shown, 8) << "at least four a second";
            EXPECT_FALSE(inspector_view_cycle_text().empty());
        } else {
            EXPECT_EQ(fake.views_shown, 1);
            EXPECT_EQ(inspector_view_cycle_text(), "");
            EXPECT_GE(fake.shows.size(), 100u) << "the screen's frames go on";
        }
        EXPECT_EQ(platform_finish(0), 0);
    }
}

} // namespace
