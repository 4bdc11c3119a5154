// How the inspector writes numbers: c as the window's title writes it, the
// shortest decimal that reads back to the same double, and the labels of a
// panel to as many digits as its scale tells apart.
#pragma once

#include <string>

// The shortest decimal that reads back as v; any zero is "0".
std::string words_exact(double v);
// re + im i as the title writes c: "-0.12256 + 0.74486i", "0 + 0i".
std::string words_complex(double re, double im);
// v rounded to a hundredth of span, the extent of what it labels, in as few
// digits as that leaves: "-0.7500012", "5.6e-13", "0".
std::string words_rounded(double v, double span);
// v to two digits, an exponent without its padding: "1.1e-16", "3.2e-5", "0.5".
std::string words_brief(double v);
// re + im i, each part so rounded.
std::string words_complex_rounded(double re, double im, double span);
