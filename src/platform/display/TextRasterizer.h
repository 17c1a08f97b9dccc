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
    // `wrap` false keeps each paragraph on one line. Wrapping breaks between words only: a word
    // wider than the box stays whole on a line of its own.
    static TextLayout layout(const FontFace& face, const std::string& text, int boxWidth, int boxHeight,
                             HAlign hAlign, VAlign vAlign, bool wrap);
    // The lines of `text`: its own breaks, and word wrap at `wrapWidth` when that is above 0.
    // Into `out`, whose strings and room are used again: a text laid out anew as it changes (a
    // score counting up) allocates nothing.
    static void breakLines(const FontFace& face, const std::string& text, int wrapWidth, std::vector<std::string>& out);
    // Places lines in the box by the alignment, into `out` (used again like breakLines' lines).
    static void place(const FontFace& face, const std::vector<std::string>& lines, int boxWidth, int boxHeight,
                      HAlign hAlign, VAlign vAlign, TextLayout& out);
    // Fits lines into the box by cutting them short: as many lines as the height holds, each no
    // wider than the box, an ellipsis where text was cut.
    static std::vector<std::string> ellipsize(const FontFace& face, std::vector<std::string> lines, int boxWidth,
                                              int boxHeight);
    // Height of a block of `lines` lines.
    static int blockHeight(const FontFace& face, int lines);
    // Draws the lines with their top-left at (originX, originY) of `target`, glyph and outline
    // colours multiplied by `tint`, composited over what is there, clipped to the bitmap.
    static void draw(const FontFace& face, const TextLayout& layout, BitmapData& target, int originX, int originY,
                     uint32_t tint = 0xFFFFFF);
    // Straight-alpha "over" of one ARGB pixel onto another.
    static uint32_t blendOver(uint32_t dst, uint32_t src);

private:
    static int measure(TTF_Font* font, const std::string& s);
    // The width of `s` without its trailing blanks.
    static int measureTrimmed(TTF_Font* font, const std::string& s);
    static void wrapParagraph(TTF_Font* font, const std::string& para, int maxWidth, std::vector<std::string>& out,
                              std::size_t& used);
};

}  // namespace platform
