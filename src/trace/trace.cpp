/*
 * Writes trace lines to a FILE it does not own, and turns strings and doubles into text for them.
 * trace_line uses trace_file untested, so trace_start must come first; trace_stop only forgets the
 * pointer.
 */
#include "trace.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

FILE* trace_file = nullptr;

void trace_start(FILE* file) { trace_file = file; }

void trace_stop(void) { trace_file = nullptr; }

void trace_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(trace_file, format, args);
    va_end(args);
    std::fputc('\n', trace_file);
}

std::string trace_quote(const char* text) {
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        // Unsigned, since a byte above 0x7F held in a signed char would reach %03o as a negative
        // int and print eleven octal digits.
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\a': out += "\\a"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                char buf[8];
                // Three digits at all times, so a digit that follows is not read as part of the
                // escape: byte 1 and then '7' give \0017.
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string shown_name(const std::string& name) {
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return trace_quote(name.c_str());
    }
    return name;
}

#if !defined(__EMSCRIPTEN__)
std::string trace_double(double v) {
    char buf[32];
    // to_chars writes no terminator, so the string is built from the two pointers; the longest
    // result takes 24 characters.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
#else
// The browser build's C++ library has no std::to_chars for double. The same
// text, made with printf: the fewest digits that read back as v, written in
// fixed or in scientific notation, whichever is shorter (fixed on a tie).
std::string trace_double(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    char scientific[40];
    // Seventeen significant digits identify any finite double, so the loop ends with a text that
    // reads back.
    for (int digits = 1; digits <= 17; digits++) {
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, v);
        if (std::strtod(scientific, nullptr) == v) break;
    }
    const char* e = std::strchr(scientific, 'e');
    const int exponent = std::atoi(e + 1);
    std::string sign = v < 0 ? "-" : "", mantissa;
    for (const char* c = scientific + sign.size(); c < e; c++)
        if (*c != '.') mantissa += *c;
    const int count = static_cast<int>(mantissa.size());
    // For 0.1015625 the mantissa is 1015625 and the exponent -1, so no zeros go between the point
    // and the digits.
    std::string fixed;
    if (exponent < 0)
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    else if (exponent + 1 >= count) // a whole number: all its digits, as %f writes them
        fixed = std::to_string(std::fabs(v)).substr(0, static_cast<size_t>(exponent + 1));
    else
        fixed = mantissa.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                mantissa.substr(static_cast<size_t>(exponent + 1));
    // Lengths compare without the sign. 100000 becomes 1e+05, five characters against six; 2^70
    // ties at 22 and stays fixed with its exact digits, 1180591620717411303424.
    return sign + (fixed.size() <= std::strlen(scientific) - sign.size()
                       ? fixed
                       : scientific + sign.size());
}
#endif
