#pragma once
#include <charconv>
#include <cstring>
#include <limits>

namespace platform {

// A number as a content file writes it: the whole text (blanks around it and a leading '+'
// allowed) must be one decimal number, else NaN. Unlike atof, "12abc" and "ten" are no numbers,
// and the result never depends on the locale.
inline double strictNumber(const char* text) {
    const char* b = text;
    const char* e = text + std::strlen(text);
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    if (b < e && *b == '+') ++b;
    double v = 0;
    auto [at, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || at != e) return std::numeric_limits<double>::quiet_NaN();
    return v;
}

}  // namespace platform
