// Key scripts: the keys a run presses by itself, written as white-space
// separated tokens ("A wait:1000 Home*21 click:412,201 Esc"). Repeats and
// waits are kept as counts, so a long wait costs no memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input_queue.h"

constexpr uint32_t script_count_limit = 1000000000;

struct ScriptStep {
    bool wait; // wait: count polls find no key; else key, count times
    uint16_t key;
    uint32_t count; // 1 to script_count_limit
    // A click or a drag: the pointer at screen pixel (x, y) with the button
    // down, once; it takes a poll that finds no key.
    bool pointer = false;
    int16_t x = 0, y = 0;
    // c:RE,IM, a pointer step too: c set to re + im i, off the grid if so written.
    bool set_c = false;
    double re = 0, im = 0;
    // rate:N, a pointer step too in that it takes a poll: the pace set to N.
    uint32_t rate = 0;
    // zoom:N and centre, pointer steps as well, for the inspector: its
    // parameter plane zoomed to N steps of the square root of 2 from where it
    // started (InputKind::view_zoom_to), and c to the centre of its component
    // (view_centre).
    bool zoom = false;
    int zoom_to = 0;
    bool centre = false;
};

struct KeyScript {
    std::vector<ScriptStep> steps;
    size_t at = 0;     // the step being played; steps.size() when all are played
    uint32_t left = 0; // what is left of steps[at]'s count, never 0 while playing
};

// On a bad token: false, with *error naming it: token 3 "Foo": unknown key name
bool parse_key_script(const std::string& text, KeyScript* script, std::string* error);

// RE,IM as c:RE,IM and --c write it: two decimal numbers, each an optional
// sign, digits with an optional point, an optional exponent ("-0.75,1e-3"),
// read as the nearest doubles. False for anything else, or beyond a double.
bool parse_typed_c(const std::string& text, double* re, double* im);

// A script that sets c first, as --c does.
void script_set_c_first(KeyScript* script, double re, double im);
// A script that zooms the inspector's plane first, as --inspector-zoom does.
void script_zoom_first(KeyScript* script, int zoom);
// Zooms as zoom:N and --inspector-zoom take them, in and out.
constexpr int script_zoom_limit = 200;

void script_advance(KeyScript* script);

enum class ScriptPoll { key, no_key, ended };

// Hands a pointer step to the input queue, or a rate:N, zoom:N or centre step
// to the core as the input of a pace control or of the inspector
// (backend_deliver), and moves past it.
void script_take_pointer(KeyScript* script, InputQueue& queue);

// A poll uses up one call of a wait or hands a pointer step over; a key stays
// for script_take_key. Inline: automatic mode polls on every pass of the main loop.
inline ScriptPoll script_poll(KeyScript* script, InputQueue& queue) {
    if (script->at == script->steps.size()) return ScriptPoll::ended;
    const ScriptStep& step = script->steps[script->at];
    if (!step.wait) {
        if (!step.pointer) return ScriptPoll::key;
        script_take_pointer(script, queue);
        return ScriptPoll::no_key;
    }
    if (--script->left == 0) script_advance(script);
    return ScriptPoll::no_key;
}

// Drops what is left of the script: it has ended.
inline void script_end(KeyScript* script) { script->at = script->steps.size(); }

// Skips the waits before the next key and takes it, handing the pointer steps
// met on the way to the input queue; false when no key is left.
bool script_take_key(KeyScript* script, InputQueue& queue, uint16_t* key);

// Skips the waits before the next key or pointer step, and hands a pointer step
// over; false when the script is over.
bool script_next_input(KeyScript* script, InputQueue& queue);
