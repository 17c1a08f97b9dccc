/*
 * Turns hex codepoints into UTF-8 and draws them with SDL_ttf as one cropped picture. The
 * constructor opens the font that every render uses, and a failure at any stage gives an empty
 * picture, so callers test its size.
 */
#include "Emoji.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <sstream>

namespace contentgen {

// Several codepoints are joined without a gap, so a sequence reaches the font as one string.
// "1F319" becomes the bytes F0 9F 8C 99. A word that does not start as a hex number makes stoul
// throw.
std::string utf8FromHex(const std::string& codepoints) {
    std::istringstream in(codepoints);
    std::string hex, out;
    while (in >> hex) {
        unsigned long cp = std::stoul(hex, nullptr, 16);
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

Emoji::Emoji(const std::string& fontPath) {
    // An early return leaves font_ null, which ok() reports.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return;
    font_ = TTF_OpenFont(fontPath.c_str(), 109);
}

Emoji::~Emoji() {
    if (font_) TTF_CloseFont(static_cast<TTF_Font*>(font_));
}

Image Emoji::render(const std::string& codepoints) {
    if (!font_) return Image();
    std::string text = utf8FromHex(codepoints);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* raw = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font_), text.c_str(), white);
    Image img;
    if (!takeSurface(raw, img)) return Image();
    Image cropped = cropVisible(img);
    // A missing glyph comes back as an empty box or a tiny mark.
    if (cropped.w < 12 || cropped.h < 12) return Image();
    size_t solid = 0;
    for (size_t i = 3; i < cropped.p.size(); i += 4) solid += cropped.p[i] > 0.5f;
    if (solid * 6 < size_t(cropped.w) * cropped.h) return Image();
    return cropped;
}

}  // namespace contentgen
