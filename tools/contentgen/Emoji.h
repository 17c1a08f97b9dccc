#pragma once
#include <string>

#include "Raster.h"

namespace contentgen {

// Colour glyphs of the emoji font. Not thread-safe: render everything up front on one thread.
class Emoji {
public:
    explicit Emoji(const std::string& fontPath);
    ~Emoji();
    Emoji(const Emoji&) = delete;
    Emoji& operator=(const Emoji&) = delete;
    bool ok() const { return font_ != nullptr; }
    // Codepoints in hex, blank-separated. Returns the glyph cropped to its visible area, or an
    // empty picture when the font has no glyph for it.
    Image render(const std::string& codepoints);

private:
    void* font_ = nullptr;
};

std::string utf8FromHex(const std::string& codepoints);

}  // namespace contentgen
