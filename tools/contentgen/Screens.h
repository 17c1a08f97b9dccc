#pragma once
#include <functional>
#include <string>

#include "Common.h"

namespace contentgen {

// Main-thread services the screen pictures need (fonts are not thread-safe).
struct Glyphs {
    std::function<Image(const std::string& codepoints)> emoji;
    std::function<Image(const std::string& fontPath, int size, const std::string& text, Color c)> text;
};

Image makeLogo(const Glyphs& g, int width);
bool makeScreens(const Output& out, const Glyphs& g);

}  // namespace contentgen
