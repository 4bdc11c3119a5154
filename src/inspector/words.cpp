/*
 * Writes doubles as text in full, rounded to what a span can show, or to two significant digits;
 * the complex forms build on the real ones and turn the imaginary part's sign into the operator.
 */
#include "words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "trace.h"

// Adding 0.0 turns -0 into 0.
std::string words_exact(double v) { return trace_double(v + 0.0); }

std::string words_complex(double re, double im) {
    return words_exact(re) + (im < 0 ? " - " : " + ") + words_exact(std::fabs(im)) + "i";
}

std::string words_rounded(double v, double span) {
    if (!std::isfinite(v) || !(span > 0) || !std::isfinite(span)) return words_exact(v);
    const double resolution = std::floor(std::log10(span)) - 2;
    // the digits from v's first down to the resolution's, at least one
    const double first = v == 0 ? resolution : std::floor(std::log10(std::fabs(v)));
    if (first < resolution) return "0";
    // For v = -0.75 and span 3, first is -1 and resolution -2, so two digits: "-0.75".
    const int digits = static_cast<int>(std::fmin(first - resolution + 1, 17));
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    // a rounded -0 is 0
    return std::strtod(text, nullptr) == 0 ? "0" : text;
}

std::string words_complex_rounded(double re, double im, double span) {
    // Rounded before the sign is chosen, so a tiny negative part gives "+ 0i".
    const std::string imag = words_rounded(std::fabs(im), span);
    return words_rounded(re, span) + (im < 0 && imag != "0" ? " - " : " + ") + imag + "i";
}

std::string words_brief(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", v + 0.0);
    std::string brief = text;
    const size_t e = brief.find('e');
    if (e == std::string::npos) return brief;
    size_t digits = e + 1;
    // "3.2e-05" becomes "3.2e-5"; the last digit always stays.
    if (brief[digits] == '+') brief.erase(digits, 1);
    else if (brief[digits] == '-') ++digits;
    while (digits + 1 < brief.size() && brief[digits] == '0') brief.erase(digits, 1);
    return brief;
}
