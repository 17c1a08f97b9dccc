/*
 * Converts between UTF-8 bytes and code points. Decoding and counting both loop over one strict
 * step that moves forward at least one byte per call, so they end on any input and agree on what
 * counts as a code point. Encoding appends code points one by one, while removing the last one
 * works backwards on the bytes alone, without decoding.
 */
#include "platform/core/Utf8.h"

namespace platform::utf8 {

// The caller must ensure pos < text.size(), as the first byte is read unchecked. On failure `out`
// stays unset and pos moves by one byte only, so a valid character right after a broken lead byte
// is still found.
bool next(std::string_view text, std::size_t& pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    int extra;
    char32_t cp;
    // Smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    char32_t minimum;
    if (b0 < 0x80) {
        out = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1; cp = b0 & 0x1F; minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2; cp = b0 & 0x0F; minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3; cp = b0 & 0x07; minimum = 0x10000;
    } else {
        ++pos;
        return false;
    }
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {  // sequence cut short
        ++pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += extra + 1;
    out = cp;
    return true;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    // The byte count is an upper bound, since a code point takes at least one byte.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c;
        if (next(text, pos, c)) out.push_back(c);
    }
    return out;
}

void append(std::string& out, char32_t c) {
    // Refuses the same surrogates and too large values as next, so what is written here can be
    // decoded again.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append(out, c);
    return out;
}

std::size_t length(std::string_view text) {
    std::size_t n = 0, pos = 0;
    while (pos < text.size()) {
        char32_t c;
        if (next(text, pos, c)) ++n;
    }
    return n;
}

bool popBack(std::string& text) {
    if (text.empty()) return false;
    std::size_t i = text.size() - 1;
    // Step back over continuation bytes, at most three, to the lead byte.
    std::size_t steps = 0;
    // The limit of three keeps a run of stray continuation bytes from being erased whole; at most
    // four bytes go per call.
    while (i > 0 && steps < 3 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
        --i;
        ++steps;
    }
    text.erase(i);
    return true;
}

}  // namespace platform::utf8
