#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

// Decodes UTF-8. Malformed bytes (stray continuation bytes, overlong forms, surrogates, values
// past U+10FFFF, truncated sequences) are skipped, so text from outside can never break a caller.
std::u32string decode(std::string_view text);

// Decodes the code point starting at `pos`; advances `pos` past it (or past one bad byte).
// Returns false for a malformed sequence.
bool next(std::string_view text, std::size_t& pos, char32_t& out);

// Appends one code point as UTF-8; invalid code points are dropped.
void append(std::string& out, char32_t c);
std::string encode(std::u32string_view text);

// Number of code points (malformed bytes not counted).
std::size_t length(std::string_view text);

// Removes the last code point; false when the text was empty.
bool popBack(std::string& text);

}  // namespace platform::utf8
