#include <gtest/gtest.h>

#include <vector>

#include "keyscript.h"
#include "pointer_queue.h"

namespace {

struct Place {
    int x, y;
    bool operator==(const Place& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << "(" << place.x << ", " << place.y << ")";
}

// Everything the queue holds, oldest first; it is empty afterwards.
std::vector<Place> drained(void) {
    std::vector<Place> places;
    PointerAction action;
    while (pointer_take(&action)) places.push_back({action.x, action.y});
    EXPECT_FALSE(pointer_waiting);
    return places;
}

KeyScript script_of(const std::string& text) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(parse_key_script(text, &script, &error)) << error;
    return script;
}

class PointerQueue : public ::testing::Test {
protected:
    void SetUp() override { pointer_queue_clear(); }
    void TearDown() override { pointer_queue_clear(); }
};

TEST_F(PointerQueue, PressesWaitInOrderAndTheFlagSaysSo) {
    EXPECT_FALSE(pointer_waiting);
    pointer_queue_press(1, 2);
    EXPECT_TRUE(pointer_waiting);
    pointer_queue_press(-3, 40000);
    PointerAction action;
    ASSERT_TRUE(pointer_take(&action));
    EXPECT_EQ(Place({action.x, action.y}), Place({1, 2}));
    EXPECT_TRUE(pointer_waiting);
    EXPECT_EQ(drained(), std::vector<Place>({{-3, 40000}}));
    EXPECT_FALSE(pointer_take(&action));
}

// A drag faster than the program leaves its latest place only, but never
// merges into a press, or a press into a move.
TEST_F(PointerQueue, AMoveReplacesTheMoveWaitingLast) {
    pointer_queue_move(1, 1);
    pointer_queue_move(2, 2);
    pointer_queue_press(3, 3);
    pointer_queue_move(4, 4);
    pointer_queue_move(5, 5);
    pointer_queue_press(6, 6);
    pointer_queue_press(7, 7);
    EXPECT_EQ(drained(), std::vector<Place>({{2, 2}, {3, 3}, {5, 5}, {6, 6}, {7, 7}}));
}

TEST_F(PointerQueue, AFullQueueDropsTheNewest) {
    for (int i = 0; i < static_cast<int>(pointer_queue_size) + 3; i++) pointer_queue_press(i, 0);
    std::vector<Place> places = drained();
    ASSERT_EQ(places.size(), pointer_queue_size);
    EXPECT_EQ(places.back(), Place({static_cast<int>(pointer_queue_size) - 1, 0}));
    // and it wraps round without losing its order
    pointer_queue_press(100, 0);
    pointer_queue_press(101, 0);
    EXPECT_EQ(drained(), std::vector<Place>({{100, 0}, {101, 0}}));
}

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
        KeyScript script;
        std::string error;
        EXPECT_FALSE(parse_key_script(std::string("s ") + text, &script, &error)) << text;
        EXPECT_EQ(error, std::string("token 2 \"") + text + "\": " + why);
    }
    KeyScript script;
    std::string error;
    EXPECT_FALSE(parse_key_script("click:1,2*3", &script, &error));
    EXPECT_EQ(error, "token 1 \"click:1,2*3\": a click or drag takes no repeat count");
}

// A pointer step takes a poll that finds no key, as in a window a click
// comes between two polls; a read for a key hands over the pointer steps it
// passes; the wait for input stops at one.
TEST_F(PointerQueue, TheScriptHandsItsPointerStepsOver) {
    KeyScript script = script_of("click:1,2 s drag:3,4 wait:2 drag:5,6 click:7,8 x");
    EXPECT_EQ(script_poll(&script), ScriptPoll::no_key);
    EXPECT_EQ(drained(), std::vector<Place>({{1, 2}}));
    EXPECT_EQ(script_poll(&script), ScriptPoll::key);
    uint16_t key = 0;
    ASSERT_TRUE(script_take_key(&script, &key));
    EXPECT_EQ(key, 0x1F73);

    EXPECT_TRUE(script_next_input(&script));
    EXPECT_EQ(drained(), std::vector<Place>({{3, 4}}));
    EXPECT_TRUE(script_next_input(&script)); // past the wait
    EXPECT_EQ(drained(), std::vector<Place>({{5, 6}}));

    ASSERT_TRUE(script_take_key(&script, &key));
    EXPECT_EQ(key, 0x2D78);
    EXPECT_EQ(drained(), std::vector<Place>({{7, 8}}));
    EXPECT_FALSE(script_next_input(&script));
    EXPECT_EQ(script_poll(&script), ScriptPoll::ended);
}

TEST_F(PointerQueue, TheWaitForInputLeavesAKeyInTheScript) {
    KeyScript script = script_of("wait:3 Esc");
    EXPECT_TRUE(script_next_input(&script));
    EXPECT_FALSE(pointer_waiting);
    EXPECT_EQ(script_poll(&script), ScriptPoll::key);
    uint16_t key = 0;
    ASSERT_TRUE(script_take_key(&script, &key));
    EXPECT_EQ(key, 0x011B);
    EXPECT_FALSE(script_next_input(&script));
}

} // namespace
