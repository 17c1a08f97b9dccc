#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/FontRegistry.h"
#include "platform/display/Texture.h"

namespace platform {

enum class HAlign;
enum class VAlign;

// One laid-out line, in pixels of the box it was laid out in.
struct TextLine {
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    int x = 0, y = 0, width = 0, height = 0;  // the area all lines cover (may pass the box)
};

// Lays text out in a box (line breaks, word wrap, alignment) and draws it into a bitmap. Shared
// by the text field and the native text input; all measures are in pixels.
class TextRasterizer {
public:
    // `wrap` false keeps each paragraph on one line.
    static TextLayout layout(const FontFace& face, const std::string& text, int boxWidth, int boxHeight,
                             HAlign hAlign, VAlign vAlign, bool wrap);
    // Draws the lines with their top-left at (originX, originY) of `target`, glyph and outline
    // colours multiplied by `tint`, composited over what is there, clipped to the bitmap.
    static void draw(const FontFace& face, const TextLayout& layout, BitmapData& target, int originX, int originY,
                     uint32_t tint = 0xFFFFFF);
    // Straight-alpha "over" of one ARGB pixel onto another.
    static uint32_t blendOver(uint32_t dst, uint32_t src);

private:
    static int measure(TTF_Font* font, const std::string& s);
    static void wrapParagraph(TTF_Font* font, const std::string& para, int maxWidth, std::vector<std::string>& out);
};

}  // namespace platform
