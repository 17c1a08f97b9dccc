/*
 * Text given at construction and text set later both pass through convertLineBreaks before the
 * base text field receives them.
 */
#include "ExtendTextField.h"

ExtendTextField::ExtendTextField(int width, int height, const std::string& text, const std::string& fontName,
                                 double fontSize, uint32_t color, bool bold)
    : platform::TextField(static_cast<float>(width), static_cast<float>(height), convertLineBreaks(text), fontName,
                          static_cast<float>(fontSize), color, bold) {}

std::string ExtendTextField::convertLineBreaks(const std::string& t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // The test on i + 1 keeps a lone backslash at the end as it is. The four characters a, \,
        // n, b come out as three.
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(t[i]);
        }
    }
    return out;
}

void ExtendTextField::setText(const std::string& t) { platform::TextField::setText(convertLineBreaks(t)); }
