#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input_queue.h"
#include "keyscript.h"
#include "platform.h"

namespace {

struct Place {
    int x, y;
    bool operator==(const Place& other) const { return x == other.x && y == other.y; }
};

// Google Test uses this to print a place in a failure message.
std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << "(" << place.x << ", " << place.y << ")";
}

InputQueue queue;

Input pointer(InputKind kind, int x, int y) {
    Input input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    return input;
}
void press(int x, int y) { input_queue_push(queue, pointer(InputKind::pointer_down, x, y)); }
void move(int x, int y) { input_queue_push(queue, pointer(InputKind::pointer_move, x, y)); }

Input key_input(uint16_t code) {
    Input input;
    input.kind = InputKind::key;
    input.code = code;
    return input;
}

// Drops the action's kind, so presses and moves compare by place alone. With no action waiting it
// returns false and leaves *place as it was.
bool take_place(Place* place) {
    Input action;
    if (!input_queue_take_pointer(queue, &action)) return false;
    *place = {action.x, action.y};
    return true;
}

// Every pointer action the queue holds, oldest first; none is left afterwards.
std::vector<Place> drained(void) {
    std::vector<Place> places;
    Place place{};
    while (take_place(&place)) places.push_back(place);
    // The queue carries its own count, which must reach zero together with the contents.
    EXPECT_EQ(queue.pointer_actions, 0);
    return places;
}

// Takes keys only; pointer actions stay queued, so the two kinds can be drained in either order.
std::vector<uint16_t> drained_keys(void) {
    std::vector<uint16_t> codes;
    uint16_t code;
    while (input_queue_take_key(queue, &code)) codes.push_back(code);
    EXPECT_EQ(queue.keys, 0);
    return codes;
}

KeyScript script_of(const std::string& text) {
    KeyScript script;
    std::string error;
    // A bad script is reported with the parser's own message, but the test goes on with whatever
    // script holds.
    EXPECT_TRUE(parse_key_script(text, &script, &error)) << error;
    return script;
}

class PointerQueue : public ::testing::Test {
protected:
    // The queue is global, so inputs left by one test would otherwise reach the next.
    void SetUp() override { queue = InputQueue{}; }
};

TEST_F(PointerQueue, PressesWaitInOrderAndTheCountSaysSo) {
    EXPECT_EQ(queue.pointer_actions, 0);
    press(1, 2);
    EXPECT_EQ(queue.pointer_actions, 1);
    // The queue takes places below zero and beyond 16 bits; the limit of 32767 belongs to the
    // script's text.
    press(-3, 40000);
    Place place{};
    ASSERT_TRUE(take_place(&place));
    EXPECT_EQ(place, Place({1, 2}));
    EXPECT_EQ(queue.pointer_actions, 1);
    EXPECT_EQ(drained(), std::vector<Place>({{-3, 40000}}));
    EXPECT_FALSE(take_place(&place));
}

// A drag faster than the program leaves its latest place only, but never
// merges into a press, or a press into a move.
TEST_F(PointerQueue, AMoveReplacesTheMoveWaitingLast) {
    move(1, 1);
    move(2, 2);
    press(3, 3);
    move(4, 4);
    input_queue_push(queue, key_input(0x1F73)); // a key between two moves does not part them
    move(5, 5);
    press(6, 6);
    press(7, 7);
    // Seven pointer inputs leave five: (1, 1) gave way to (2, 2), and (4, 4) to (5, 5) across the
    // key. Presses are all kept.
    EXPECT_EQ(drained(), std::vector<Place>({{2, 2}, {3, 3}, {5, 5}, {6, 6}, {7, 7}}));
    EXPECT_EQ(drained_keys(), std::vector<uint16_t>({0x1F73}));
}

// Keys and pointer actions share the queue, but each keeps its own order and
// its own sixteen places: a burst of one crowds out none of the other.
TEST_F(PointerQueue, KeysAndPointerActionsWaitSideBySide) {
    // Two more of each kind than the queue holds, pushed in turn, so the last two keys and the
    // last two presses must be dropped.
    for (int i = 0; i < InputQueue::keys_held + 2; i++) {
        input_queue_push(queue, key_input(static_cast<uint16_t>(0x100 + i)));
        press(i, -i);
    }
    Input up = pointer(InputKind::pointer_up, 9, 9), wheel;
    wheel.kind = InputKind::wheel;
    input_queue_push(queue, up); // not the program's to read
    input_queue_push(queue, wheel);
    // Both shares full make up the whole capacity; the dropped inputs, the release and the wheel
    // add nothing.
    EXPECT_EQ(queue.count, InputQueue::capacity);
    std::vector<uint16_t> keys;
    std::vector<Place> places;
    for (int i = 0; i < InputQueue::keys_held; i++) {
        keys.push_back(static_cast<uint16_t>(0x100 + i));
        places.push_back({i, -i});
    }
    uint16_t first = 0;
    ASSERT_TRUE(input_queue_take_key(queue, &first)); // a key behind none
    EXPECT_EQ(first, 0x100);
    // These are taken from between keys that still wait, which must not disturb the order of the
    // keys.
    EXPECT_EQ(drained(), places);
    // The first key was taken above.
    keys.erase(keys.begin());
    EXPECT_EQ(drained_keys(), keys);
    EXPECT_EQ(queue.count, 0);
}

TEST_F(PointerQueue, AFullQueueDropsTheNewest) {
    const int held = InputQueue::pointer_actions_held;
    for (int i = 0; i < held + 3; i++) press(i, 0);
    std::vector<Place> places = drained();
    ASSERT_EQ(places.size(), static_cast<size_t>(held));
    // The places run from 0 to held - 1; the three presses pushed after that are lost, not the
    // oldest ones.
    EXPECT_EQ(places.back(), Place({held - 1, 0}));
    // and it wraps round without losing its order
    press(100, 0);
    press(101, 0);
    EXPECT_EQ(drained(), std::vector<Place>({{100, 0}, {101, 0}}));
}

// The words match in either case, leading zeros are plain decimal, so 00007 is 7, and the extremes
// are those of a signed 16-bit number.
TEST(PointerScriptParse, ReadsClicksAndDrags) {
    const struct {
        const char* text;
        int x, y;
    } cases[] = {
        {"click:412,201", 412, 201},          {"CLICK:0,0", 0, 0},           {"drag:-5,17", -5, 17},
        {"Drag:32767,-32768", 32767, -32768}, {"click:00007,-00009", 7, -9},
    };
    for (const auto& c : cases) {
        KeyScript script = script_of(c.text);
        ASSERT_EQ(script.steps.size(), 1u) << c.text;
        const ScriptStep& step = script.steps[0];
        EXPECT_TRUE(step.pointer) << c.text;
        EXPECT_FALSE(step.wait) << c.text;
        EXPECT_EQ(step.count, 1u) << c.text;
        EXPECT_EQ(Place({step.x, step.y}), Place({c.x, c.y})) << c.text;
    }
    // a key's step is no pointer step
    EXPECT_FALSE(script_of("c").steps[0].pointer);
}

TEST(PointerScriptParse, NamesABadClickOrDrag) {
    const char* const why = "a click or drag is click:X,Y or drag:X,Y, from -32768 to 32767";
    const char* const bad[] = {"click:",      "click:1",     "click:1,",      "click:,1",
                               "drag:a,b",    "click:1,2,3", "click:32768,0", "drag:0,-32769",
                               "click:+1,2",  "click:-,2",   "click:1.5,2",   "click:123456,0",
                               "click:0x10,0"};
    for (const char* text : bad) {
        // The good "s" in front makes the bad text token 2, so the number in the message is tested
        // as well.
        KeyScript script;
        std::string error;
        EXPECT_FALSE(parse_key_script(std::string("s ") + text, &script, &error)) << text;
        EXPECT_EQ(error, std::string("token 2 \"") + text + "\": " + why);
    }
    KeyScript script;
    std::string error;
    // The place itself is good here, so the message is about the repeat and not the general one.
    EXPECT_FALSE(parse_key_script("click:1,2*3", &script, &error));
    EXPECT_EQ(error, "token 1 \"click:1,2*3\": a click or drag takes no repeat count");
}

// A pointer step takes a poll that finds no key, as in a window a click
// comes between two polls; a read for a key hands over the pointer steps it
// passes; the wait for input stops at one.
TEST_F(PointerQueue, TheScriptHandsItsPointerStepsOver) {
    KeyScript script = script_of("click:1,2 s drag:3,4 wait:2 drag:5,6 click:7,8 x");
    // This poll uses up click:1,2: the place goes to the queue and the answer is that there is no
    // key.
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(drained(), std::vector<Place>({{1, 2}}));
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    uint16_t key = 0;
    // The poll only announced the key; taking it is what moves the script on.
    ASSERT_TRUE(script_take_key(&script, queue, &key));
    EXPECT_EQ(key, 0x1F73);

    // Stops once drag:3,4 is handed over, with wait:2 and the rest still to come.
    EXPECT_TRUE(script_next_input(&script, queue));
    EXPECT_EQ(drained(), std::vector<Place>({{3, 4}}));
    EXPECT_TRUE(script_next_input(&script, queue)); // past the wait
    EXPECT_EQ(drained(), std::vector<Place>({{5, 6}}));

    // The read for x passes click:7,8 on its way and queues it, so the click is found below after
    // the key was returned.
    ASSERT_TRUE(script_take_key(&script, queue, &key));
    EXPECT_EQ(key, 0x2D78);
    EXPECT_EQ(drained(), std::vector<Place>({{7, 8}}));
    EXPECT_FALSE(script_next_input(&script, queue));
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::ended);
}

TEST_F(PointerQueue, TheWaitForInputLeavesAKeyInTheScript) {
    KeyScript script = script_of("wait:3 Esc");
    // True means that input is there: the wait is skipped and Esc stays in the script for the poll
    // and the read below.
    EXPECT_TRUE(script_next_input(&script, queue));
    EXPECT_EQ(queue.pointer_actions, 0);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    uint16_t key = 0;
    ASSERT_TRUE(script_take_key(&script, queue, &key));
    EXPECT_EQ(key, 0x011B);
    EXPECT_FALSE(script_next_input(&script, queue));
}

// c:RE,IM reads each part as the nearest double, as the trace prints it back.
TEST(TypedCParse, ReadsTheNearestDoubles) {
    const struct {
        const char* text;
        double re, im;
    } cases[] = {
        {"c:-0.75,0.1", -0.75, 0.1},
        {"C:1e-3,-2.5E+2", 0.001, -250.0},
        {"c:.5,5.", 0.5, 5.0},
        {"c:+0.25,-0", 0.25, 0.0},
        {"c:0.30000000000000004,0.1000000000000000055511151231257827", 0.30000000000000004, 0.1},
        {"c:-1.3671875,0.017578125", -1.3671875, 0.017578125},
        {"c:123456789e-20,4.9e-324", 123456789e-20, 4.9e-324},
    };
    for (const auto& c : cases) {
        KeyScript script = script_of(c.text);
        ASSERT_EQ(script.steps.size(), 1u) << c.text;
        const ScriptStep& step = script.steps[0];
        // A typed c is a pointer step as well, which lets it queue among the clicks.
        EXPECT_TRUE(step.pointer && step.set_c) << c.text;
        // Compared exactly, since the nearest double is required and not merely a close one.
        EXPECT_EQ(step.re, c.re) << c.text;
        EXPECT_EQ(step.im, c.im) << c.text;
        EXPECT_FALSE(c.im == 0 && std::signbit(step.im)) << c.text; // -0 would show as "-0.0"
    }
}

// Refused here are forms that strtod would accept, such as inf, nan and hexadecimal, as well as
// values too large for a double, half-written exponents and digits outside ASCII.
TEST(TypedCParse, NamesABadC) {
    const char* const why = "c is c:RE,IM, two decimal numbers such as c:-0.75,0.1";
    const char* const bad[] = {"c:",      "c:1",     "c:1,",      "c:,1",      "c:1,2,3",
                               "c:inf,0", "c:0,nan", "c:0x1p3,0", "c:1e999,0", "c:0,-1e400",
                               "c:1e,0",  "c:1e+,0", "c:.,0",     "c:1..2,0",  "c:+-1,0",
                               "c:1;2",   "c:1,2i",  "c:١,٢"};
    for (const char* text : bad) {
        KeyScript script;
        std::string error;
        EXPECT_FALSE(parse_key_script(std::string("s ") + text, &script, &error)) << text;
        // Only the start and the explanation are fixed; the wording between them is left open.
        EXPECT_EQ(error.rfind(std::string("token 2 \""), 0), 0u) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    KeyScript script;
    std::string error;
    EXPECT_FALSE(parse_key_script("c:1,2*3", &script, &error));
    EXPECT_EQ(error, "token 1 \"c:1,2*3\": c: takes no repeat count");
}

TEST(RateParse, ReadsAPaceAndNamesABadOne) {
    for (const auto& good : {std::make_pair("rate:1", 1u), std::make_pair("RATE:1000000", 1000000u),
                             std::make_pair("rate:0004", 4u)}) {
        KeyScript script = script_of(good.first);
        ASSERT_EQ(script.steps.size(), 1u);
        EXPECT_TRUE(script.steps[0].pointer) << good.first;
        // Leading zeros do not count, so 0004 is 4, and both ends of the range, 1 and 1000000, are
        // allowed.
        EXPECT_EQ(script.steps[0].rate, good.second) << good.first;
    }
    // 99999999999 does not fit in 32 bits; it must be refused, not wrapped round to a smaller
    // count.
    for (const char* bad :
         {"rate:", "rate:0", "rate:1000001", "rate:-5", "rate:1.5", "rate:x", "rate:99999999999"}) {
        KeyScript script;
        std::string error;
        EXPECT_FALSE(parse_key_script(bad, &script, &error)) << bad;
        EXPECT_EQ(error, std::string("token 1 \"") + bad +
                             "\": a pace is rate: and a count from 1 to 1000000");
    }
    KeyScript script;
    std::string error;
    EXPECT_FALSE(parse_key_script("rate:5*2", &script, &error));
    EXPECT_EQ(error, "token 1 \"rate:5*2\": rate: takes no repeat count");
}

// A rate step takes a poll, as a click does, and hands its pace to the core
// as the page's pace control does; it queues nothing.
TEST_F(PointerQueue, ARateStepSetsThePace) {
    KeyScript script = script_of("rate:25 s rate:3");
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(platform_pace(), 25u);
    EXPECT_EQ(queue.count, 0);
    uint16_t key = 0;
    ASSERT_TRUE(script_take_key(&script, queue, &key));
    EXPECT_EQ(key, 0x1F73);
    // Reading s leaves the pace alone, as rate:3 comes after it.
    EXPECT_EQ(platform_pace(), 25u);
    // The rate step alone makes this true; there is no key left behind it.
    EXPECT_TRUE(script_next_input(&script, queue));
    EXPECT_EQ(platform_pace(), 3u);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::ended);
}

// A typed c waits among the clicks in its turn, and --c goes before the script.
TEST_F(PointerQueue, ATypedCKeepsItsTurnAmongTheClicks) {
    KeyScript script = script_of("click:1,2 c:-0.75,0.1 drag:3,4 s");
    // Set after parsing, yet it comes before click:1,2, the script's own first step.
    script_set_c_first(&script, 0.5, -0.25);
    // Four steps come before s, the added c, the click, the typed c and the drag, and each takes
    // one poll.
    for (int i = 0; i < 4; i++) EXPECT_EQ(script_poll(&script, queue), ScriptPoll::no_key);
    EXPECT_EQ(script_poll(&script, queue), ScriptPoll::key);
    const struct {
        bool typed;
        int x, y;
        double re, im;
    } expected[] = {{true, 0, 0, 0.5, -0.25},
                    {false, 1, 2, 0, 0},
                    {true, 0, 0, -0.75, 0.1},
                    {false, 3, 4, 0, 0}};
    for (const auto& e : expected) {
        Input action;
        ASSERT_TRUE(input_queue_take_pointer(queue, &action));
        EXPECT_EQ(action.kind == InputKind::set_c, e.typed);
        // Every field is checked for both kinds: a typed c has the place (0, 0), and a click or
        // drag has zero for re and im.
        EXPECT_EQ(Place({action.x, action.y}), Place({e.x, e.y}));
        EXPECT_EQ(action.re, e.re);
        EXPECT_EQ(action.im, e.im);
    }
    EXPECT_EQ(queue.pointer_actions, 0);
}

// A drag over the inspector's plane types c at every move: a drag faster
// than the program leaves the latest c only, as a move does, but a c typed
// otherwise (the page's field, a press on the plane) keeps its turn.
TEST_F(PointerQueue, ACTypedByADragReplacesTheOneWaitingLast) {
    auto typed = [](double re, bool dragged) {
        Input input;
        input.kind = InputKind::set_c;
        input.re = re;
        input.steps = dragged;
        input_queue_push(queue, input);
    };
    typed(1, false);
    typed(2, true);
    typed(3, true);
    typed(4, false);
    typed(5, true);
    move(6, 6); // a move of the screen's pointer between them parts them
    typed(7, true);
    typed(8, true);
    std::vector<double> taken;
    Input action;
    while (input_queue_take_pointer(queue, &action))
        taken.push_back(action.kind == InputKind::set_c ? action.re : -action.x);
    EXPECT_EQ(taken, std::vector<double>({1, 3, 4, 5, -6, 8}));
}

} // namespace
