// Key scripts: the keys a run presses by itself, written as white-space
// separated tokens ("A wait:1000 Home*21 Esc"). Repeats and waits are kept as
// counts, so a long wait costs no memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t script_count_limit = 1000000000;

struct ScriptStep {
    bool wait;      // wait: count polls find no key; else key, count times
    uint16_t key;
    uint32_t count; // 1 to script_count_limit
};

struct KeyScript {
    std::vector<ScriptStep> steps;
    size_t at = 0;     // the step being played; steps.size() when all are played
    uint32_t left = 0; // what is left of steps[at]'s count, never 0 while playing
};

// On a bad token: false, with *error naming it: token 3 "Foo": unknown key name
bool parse_key_script(const std::string& text, KeyScript* script, std::string* error);

void script_advance(KeyScript* script);

enum class ScriptPoll { key, no_key, ended };

// A poll uses up one call of a wait; a key stays for script_take_key.
// Inline: automatic mode polls on every pass of the main loop.
inline ScriptPoll script_poll(KeyScript* script) {
    if (script->at == script->steps.size()) return ScriptPoll::ended;
    if (!script->steps[script->at].wait) return ScriptPoll::key;
    if (--script->left == 0) script_advance(script);
    return ScriptPoll::no_key;
}

// Drops what is left of the script: it has ended.
inline void script_end(KeyScript* script) { script->at = script->steps.size(); }

// Skips the waits before the next key and takes it; false when none is left.
bool script_take_key(KeyScript* script, uint16_t* key);
