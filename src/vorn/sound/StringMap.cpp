/*
 * Gives StringMap its key order by decoding both keys to UTF-16 and comparing them unit by unit.
 */
#include "vorn/sound/StringMap.h"

#include "platform/core/Utf8.h"

namespace vorn {

namespace {
std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    for (char32_t c : platform::utf8::decode(s)) {
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00. Such characters
            // therefore sort before U+FF01, unlike in code point order.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}
}  // namespace

int compareStringKeys(const std::string& a, const std::string& b) {
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    std::size_t n = ua.size() < ub.size() ? ua.size() : ub.size();
    for (std::size_t i = 0; i < n; ++i)
        if (ua[i] != ub[i]) return static_cast<int>(ua[i]) - static_cast<int>(ub[i]);
    // "AB" against "ABC" gives 2 - 3 = -1, so the shorter key comes first.
    return static_cast<int>(ua.size()) - static_cast<int>(ub.size());
}

}  // namespace vorn
