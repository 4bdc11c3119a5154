/*
 * Turns a script of tokens separated by white space into steps, then plays them out as the program
 * asks for input. Parsing tries the prefixed forms first and treats the rest as keys; each parser
 * returns null on success or the reason for the error. In play, at names the current step and left
 * the key presses still due from it. Keys are returned to the caller, clicks and typed c go into
 * the input queue, and pace, zoom and centre are delivered to the backend. Waits are skipped by
 * the functions here that fetch input.
 */
#include "keyscript.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "pckeys.h"
#include "trace.h"

namespace {

// The prefix must be lower or upper case ASCII of any mix; a text shorter than the prefix does not
// match.
bool starts_with_nocase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A count of decimal digits; 0 when it is 0 or above the limit.
uint32_t parse_count(const std::string& digits) {
    // The caller has checked that there are only digits. Testing the limit after each one stops a
    // long number before it can overflow, and callers treat the 0 returned as an error where 0 is
    // not allowed.
    uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > script_count_limit) return 0;
    }
    return static_cast<uint32_t>(value);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char* parse_hex_code(const std::string& text, uint16_t* key) {
    static const char why[] = "a key code is 0x and four hexadecimal digits";
    // Six characters are 0x and exactly four digits, so the value fits 16 bits; the caller has
    // checked the prefix.
    if (text.size() != 6) return why;
    unsigned value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        int digit = hex_digit(text[i]);
        if (digit < 0) return why;
        // Each digit moves the earlier ones up four bits: 0x1E61 grows as 1, 1E, 1E6, 1E61.
        value = value << 4 | static_cast<unsigned>(digit);
    }
    *key = static_cast<uint16_t>(value);
    return nullptr;
}

// The X of Ctrl+X or Alt+X.
const char* parse_modified(const std::string& letter, bool ctrl, uint16_t* key) {
    *key = 0;
    if (letter.size() == 1) *key = ctrl ? pckey_ctrl(letter[0]) : pckey_alt(letter[0]);
    return *key ? nullptr : "Ctrl+ and Alt+ go with a letter";
}

const char* parse_key(const std::string& text, uint16_t* key) {
    // One character stands for itself, so the digit 0 is a key and not the start of a code.
    if (text.size() == 1) {
        unsigned char c = static_cast<unsigned char>(text[0]);
        *key = std::isprint(c) ? pckey_for_char(c) : 0;
        return *key ? nullptr : "no key types this character";
    }
    // A token beginning with 0x is settled here: a malformed code is an error and is not looked up
    // as a key name.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return parse_hex_code(text, key);
    if (starts_with_nocase(text, "ctrl+")) return parse_modified(text.substr(5), true, key);
    if (starts_with_nocase(text, "alt+")) return parse_modified(text.substr(4), false, key);
    // a NUL from a key file would cut the name short
    *key = text.find('\0') == std::string::npos ? pckey_for_name(text.c_str()) : 0;
    return *key ? nullptr : "unknown key name";
}

const char* parse_wait(const std::string& digits, ScriptStep* step) {
    step->wait = true;
    step->key = 0;
    // Zero covers a missing number, a character that is not a digit, a count of 0 and one above
    // the limit.
    step->count = all_digits(digits) ? parse_count(digits) : 0;
    return step->count ? nullptr : "a wait is wait: and a count from 1 to 1000000000";
}

// A token quoted in an error is cut to this many bytes: a binary key file can
// hold a token of megabytes.
constexpr size_t quoted_token_limit = 40;

// The token as the error shows it, escaped, its first bytes only when it is
// long. trace_quote stops at a NUL, which a key file may hold, and the rest of
// the token would silently vanish.
std::string quote_token(const std::string& token) {
    const std::string shown = token.substr(0, quoted_token_limit);
    std::string quoted = "\"";
    // Each pass quotes the piece up to the next NUL, drops the quotes trace_quote put round it and
    // writes the NUL as \000. A token of a, NUL, b is shown as "a\000b".
    for (size_t start = 0;;) {
        size_t nul = shown.find('\0', start);
        std::string piece = trace_quote(shown.substr(start, nul - start).c_str());
        quoted += piece.substr(1, piece.size() - 2);
        if (nul == std::string::npos) break;
        quoted += "\\000";
        start = nul + 1;
    }
    // escaping leaves no byte above 0x7E, so the ellipsis cannot be the token's own
    return quoted + (shown.size() < token.size() ? "\u2026\"" : "\"");
}

// A coordinate of click:X,Y: an optional minus and digits, within 16 bits.
bool parse_coordinate(const std::string& text, int16_t* value) {
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = text.substr(negative ? 1 : 0);
    // Five digits at most keep stol from overflowing; 40000 gets past this and is refused by the
    // range test below.
    if (!all_digits(digits) || digits.size() > 5) return false;
    long v = std::stol(digits);
    if (negative) v = -v;
    // The test comes after the sign is applied, so -32768 is accepted and 32768 is not.
    if (v < INT16_MIN || v > INT16_MAX) return false;
    *value = static_cast<int16_t>(v);
    return true;
}

const char* parse_pointer(const std::string& place, ScriptStep* step) {
    step->wait = false;
    step->key = 0;
    step->count = 1;
    // This flag sends the step through script_take_pointer rather than returning it as a key.
    // Click and drag give the same step.
    step->pointer = true;
    size_t comma = place.find(',');
    bool ok = comma != std::string::npos && parse_coordinate(place.substr(0, comma), &step->x) &&
              parse_coordinate(place.substr(comma + 1), &step->y);
    return ok ? nullptr : "a click or drag is click:X,Y or drag:X,Y, from -32768 to 32767";
}

// Digits, then an optional point and digits, at least one digit in all.
size_t decimal_digits(const std::string& text, size_t at) {
    // The result is the length read, point included, not the number of digits: 4 for "0.75", 2 for
    // "5." and 0 for a point alone.
    size_t start = at, digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            ++digits;
    return digits ? at - start : 0;
}

// The grammar is checked here, so that strtod never sees its other forms (hex,
// inf, nan); strtod rounds to the nearest double.
bool parse_decimal(const std::string& text, double* value) {
    size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    size_t mantissa = decimal_digits(text, at);
    if (mantissa == 0) return false;
    at += mantissa;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        // An exponent needs a digit after its sign: "1e" stops at its start and "1e+" ends on the
        // sign, so both fail, while "1e-3" passes.
        if (at == exponent || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) return false;
    }
    // Trailing characters refuse the number, which also rules out a second comma in a typed c.
    if (at != text.size()) return false;
    double v = std::strtod(text.c_str(), nullptr);
    // A number too large for a double, such as 1e999, comes back infinite and is refused.
    if (!std::isfinite(v)) return false;
    *value = v + 0.0; // -0 would show on the status line as "-0.00000000"
    return true;
}

const char* parse_set_c(const std::string& text, ScriptStep* step) {
    step->wait = false;
    step->key = 0;
    step->count = 1;
    step->pointer = true;
    step->set_c = true;
    return parse_typed_c(text, &step->re, &step->im)
               ? nullptr
               : "c is c:RE,IM, two decimal numbers such as c:-0.75,0.1";
}

const char* parse_rate(const std::string& digits, ScriptStep* step) {
    step->wait = false;
    step->key = 0;
    step->count = 1;
    step->pointer = true;
    // The cap on digits counts leading zeros too, so 00000001 is refused. A valid pace is at least
    // 1, which lets a nonzero rate mark this kind of step.
    step->rate = all_digits(digits) && digits.size() <= 7 ? parse_count(digits) : 0;
    return step->rate >= 1 && step->rate <= 1000000
               ? nullptr
               : "a pace is rate: and a count from 1 to 1000000";
}

// A step that takes a poll and hands its input to the core.
void core_step(ScriptStep* step) {
    step->wait = false;
    step->key = 0;
    step->count = 1;
    step->pointer = true;
}

const char* parse_zoom(const std::string& text, ScriptStep* step) {
    core_step(step);
    step->zoom = true;
    const bool negative = !text.empty() && text[0] == '-';
    // The comparison yields 0 or 1, the length of the sign to skip.
    const std::string digits = text.substr(negative || (!text.empty() && text[0] == '+'));
    // Zero is a valid zoom here, unlike the other counts, so validity is judged by digits and
    // range and not by the value: -200 and +12 pass, 201 and 1000 fail.
    const bool fits = all_digits(digits) && digits.size() <= 3 &&
                      parse_count(digits) <= static_cast<uint32_t>(script_zoom_limit);
    step->zoom_to = fits ? (negative ? -1 : 1) * static_cast<int>(parse_count(digits)) : 0;
    return fits ? nullptr : "a zoom is zoom: and a count of steps from -200 to 200";
}

const char* parse_token(const std::string& token, ScriptStep* step) {
    // A repeat is split off at the last '*' when only digits follow it and a
    // key comes before it, so "*" alone and "KP*" stay keys.
    std::string key_text = token;
    uint32_t count = 1;
    size_t star = token.rfind('*');
    // "a*3" becomes key a with count 3, and "**5" the star key with count 5.
    if (star != std::string::npos && star > 0 && all_digits(token.substr(star + 1))) {
        key_text = token.substr(0, star);
        count = parse_count(token.substr(star + 1));
        if (count == 0) return "a repeat count is from 1 to 1000000000";
    }
    if (starts_with_nocase(key_text, "wait:")) {
        // The two texts differ only when a repeat was split off above.
        if (key_text != token) return "a wait takes no repeat count";
        return parse_wait(key_text.substr(5), step);
    }
    if (starts_with_nocase(key_text, "click:") || starts_with_nocase(key_text, "drag:")) {
        if (key_text != token) return "a click or drag takes no repeat count";
        return parse_pointer(key_text.substr(key_text.find(':') + 1), step);
    }
    if (starts_with_nocase(key_text, "rate:")) {
        if (key_text != token) return "rate: takes no repeat count";
        return parse_rate(key_text.substr(5), step);
    }
    if (starts_with_nocase(key_text, "zoom:")) {
        if (key_text != token) return "zoom: takes no repeat count";
        return parse_zoom(key_text.substr(5), step);
    }
    // The length test makes this match the whole word; a longer token goes on to be tried as a
    // key.
    if (starts_with_nocase(key_text, "centre") && key_text.size() == 6) {
        if (key_text != token) return "centre takes no repeat count";
        core_step(step);
        step->centre = true;
        return nullptr;
    }
    if (starts_with_nocase(key_text, "c:")) {
        if (key_text != token) return "c: takes no repeat count";
        return parse_set_c(key_text.substr(2), step);
    }
    step->wait = false;
    step->count = count;
    return parse_key(key_text, &step->key);
}

} // namespace

// Both numbers must fill their side of the first comma. If only the second is bad, re has already
// been written, so the outputs count only on true.
bool parse_typed_c(const std::string& text, double* re, double* im) {
    size_t comma = text.find(',');
    return comma != std::string::npos && parse_decimal(text.substr(0, comma), re) &&
           parse_decimal(text.substr(comma + 1), im);
}

void script_set_c_first(KeyScript* script, double re, double im) {
    ScriptStep step{false, 0, 1};
    step.pointer = step.set_c = true;
    step.re = re;
    step.im = im;
    // The step goes ahead of the parsed ones and the script is rewound to it, so this belongs
    // before play begins. When both this and script_zoom_first are called, the later call's step
    // is played first.
    script->steps.insert(script->steps.begin(), step);
    script->at = 0;
    script->left = 1;
}

void script_zoom_first(KeyScript* script, int zoom) {
    ScriptStep step;
    core_step(&step);
    step.zoom = true;
    step.zoom_to = zoom;
    script->steps.insert(script->steps.begin(), step);
    script->at = 0;
    script->left = 1;
}

bool parse_key_script(const std::string& text, KeyScript* script, std::string* error) {
    *script = KeyScript{};
    size_t number = 0;
    size_t end = 0;
    for (;;) {
        size_t begin = end;
        while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
            ++begin;
        if (begin == text.size()) break;
        end = begin;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        std::string token = text.substr(begin, end - begin);
        ++number;
        ScriptStep step;
        // The first bad token ends the parse, with the steps before it still in script. Tokens are
        // numbered from 1.
        if (const char* why = parse_token(token, &step)) {
            *error = "token " + std::to_string(number) + " " + quote_token(token) + ": " + why;
            return false;
        }
        script->steps.push_back(step);
    }
    // script_advance sets left on each later step; the first has to be set here.
    if (!script->steps.empty()) script->left = script->steps[0].count;
    return true;
}

void script_advance(KeyScript* script) {
    ++script->at;
    // Past the last step left is not updated, so the end is known by at having reached the number
    // of steps.
    if (script->at < script->steps.size()) script->left = script->steps[script->at].count;
}

void script_take_pointer(KeyScript* script, InputQueue& queue) {
    // The current step must exist and be a pointer step. The reference stays good after
    // script_advance, which changes only at and left.
    const ScriptStep& step = script->steps[script->at];
    if (step.zoom || step.centre) {
        Input asked;
        asked.kind = step.zoom ? InputKind::view_zoom_to : InputKind::view_centre;
        asked.steps = step.zoom_to;
        // The script moves on before the delivery, so anything the backend does with the input
        // finds it at the next step.
        script_advance(script);
        backend_deliver(asked);
        return;
    }
    if (step.rate) {
        // here, off the path of the polls in between, which pay nothing for it
        Input pace;
        pace.kind = InputKind::pace;
        pace.steps = static_cast<int>(step.rate);
        script_advance(script);
        backend_deliver(pace);
        return;
    }
    Input press;
    // A scripted drag is queued as a press too, so successive drags each keep a place in the queue
    // instead of replacing one another.
    press.kind = step.set_c ? InputKind::set_c : InputKind::pointer_down;
    press.x = step.x;
    press.y = step.y;
    press.re = step.re;
    press.im = step.im;
    input_queue_push(queue, press);
    script_advance(script);
}

// False when nothing but waits was left.
static bool skip_waits(KeyScript* script) {
    while (script->at < script->steps.size() && script->steps[script->at].wait)
        script_advance(script);
    return script->at < script->steps.size();
}

// At most one pointer step is handed over per call. A key step is left in place for
// script_take_key, and true means only that some step other than a wait was found.
bool script_next_input(KeyScript* script, InputQueue& queue) {
    if (!skip_waits(script)) return false;
    if (script->steps[script->at].pointer) script_take_pointer(script, queue);
    return true;
}

bool script_take_key(KeyScript* script, InputQueue& queue, uint16_t* key) {
    // The pointer steps ahead of the next key are handed over on the way to it, in script order.
    // They stay handed over even if the script then ends and the result is false.
    for (;;) {
        if (!skip_waits(script)) return false;
        if (!script->steps[script->at].pointer) break;
        script_take_pointer(script, queue);
    }
    *key = script->steps[script->at].key;
    // A key with a repeat stays current until its count runs out: "a*3" answers three calls before
    // the script moves on.
    if (--script->left == 0) script_advance(script);
    return true;
}
