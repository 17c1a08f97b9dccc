/*
 * Turns a string into placed lines and then into pixels, with SDL_ttf supplying the widths,
 * heights and glyphs. Text goes through breakLines, then place, then draw; ellipsize can run
 * between the first two when the lines do not fit the box. Breaking and placing overwrite the
 * caller's old entries, count them in `used` and cut off the rest at the end. The outline counts
 * in the measures: its width is taken off the room for wrapping and added to the size of lines and
 * blocks.
 */
#include "platform/display/TextRasterizer.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/core/Utf8.h"
#include "platform/display/TextField.h"

namespace platform {

namespace {

// Lets the early returns in blit release whatever surfaces exist by then.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Multiplies the red, green and blue channels, rounding to nearest; the top byte of the result is
// 0. White changes nothing: (255 * 200 + 127) / 255 is 200.
uint32_t multiply(uint32_t a, uint32_t b) {
    auto ch = [&](int shift) { return (((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) + 127) / 255; };
    return (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// An empty string counts as blank too.
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::size_t trimmedLength(const std::string& s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
    return n;
}

// `s` without its trailing blanks as a C string: `s` itself when it has none, else a copy kept
// in `scratch`.
const char* trimmedCString(const std::string& s, std::string& scratch) {
    // The pointer returned is good only until `s` or `scratch` next changes.
    const std::size_t n = trimmedLength(s);
    if (n == s.size()) return s.c_str();
    scratch.assign(s, 0, n);
    return scratch.c_str();
}

// The next line of `out`, from `used` on, into the string already there.
void putLine(std::vector<std::string>& out, std::size_t& used, std::string_view text) {
    // `used` counts the lines written in this pass; entries past it are left from an earlier one.
    if (used == out.size()) out.emplace_back();
    out[used++].assign(text);
}

// Draws one string in `rgb` at (x, y) of `target`.
void blit(TTF_Font* font, const char* text, uint32_t rgb, BitmapData& target, int x, int y) {
    SDL_Color c{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
    SurfacePtr rendered(TTF_RenderUTF8_Blended(font, text, c));
    if (!rendered) return;
    // Blended text usually comes as ARGB already: convert only when it does not.
    SurfacePtr converted;
    if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted.reset(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) return;
    }
    SDL_Surface* argb = converted ? converted.get() : rendered.get();
    if (SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) != 0) return;
    const int tw = target.width(), th = target.height();
    auto& dst = target.pixels();
    for (int sy = 0; sy < argb->h; ++sy) {
        // Each row and column is checked against the target, so x and y may be negative: at y = -3
        // the first three rows are skipped.
        int ty = y + sy;
        if (ty < 0 || ty >= th) continue;
        // The pitch is in bytes and may be more than four times the width, so the row is found in
        // bytes before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + sy * argb->pitch);
        for (int sx = 0; sx < argb->w; ++sx) {
            int tx = x + sx;
            if (tx < 0 || tx >= tw) continue;
            uint32_t src = row[sx];
            if ((src >> 24) == 0) continue;
            uint32_t& d = dst[static_cast<std::size_t>(ty) * tw + tx];
            d = TextRasterizer::blendOver(d, src);
        }
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
}

}  // namespace

uint32_t TextRasterizer::blendOver(uint32_t dst, uint32_t src) {
    uint32_t sa = src >> 24;
    // An opaque source hides what is below, and an empty destination adds nothing, so both cases
    // skip the weighting.
    if (sa == 255) return src;
    uint32_t da = dst >> 24;
    if (da == 0) return src;
    // Straight alpha: out = src + dst * (1 - srcA), colours weighted by their alphas.
    uint32_t outA255 = sa * 255 + da * (255 - sa);  // alpha scaled by 255
    if (outA255 == 0) return 0;
    auto ch = [&](int shift) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return (s * sa * 255 + d * da * (255 - sa) + outA255 / 2) / outA255;
    };
    uint32_t outA = (outA255 + 127) / 255;
    return (outA << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// A failed measurement gives 0, which the callers here take as text that fits.
int TextRasterizer::measure(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

int TextRasterizer::measureTrimmed(TTF_Font* font, const std::string& s) {
    thread_local std::string scratch;
    const char* text = trimmedCString(s, scratch);
    int w = 0, h = 0;
    if (!*text || TTF_SizeUTF8(font, text, &w, &h) != 0) return 0;
    return w;
}

// Greedy wrapping: words join the line while it still fits. If "aa bb" fits and "aa bb cc" does
// not, the lines are "aa bb" and "cc". Only spaces separate words, as breakLines has already
// replaced the tabs.
void TextRasterizer::wrapParagraph(TTF_Font* font, const std::string& para, int maxWidth,
                                   std::vector<std::string>& out, std::size_t& used) {
    // An empty paragraph measures 0 and is put out as an empty line, which keeps blank lines in
    // the text.
    if (maxWidth <= 0 || measure(font, para) <= maxWidth) {
        putLine(out, used, para);
        return;
    }
    // Words keep the blanks in front of them; a break drops the blanks where it falls. A word
    // wider than the box is never split: the text field shrinks or cuts it instead.
    std::string line;
    // The first word is accepted at any width; otherwise a too wide one would put an empty line
    // before it. It stays true afterwards because each later line starts with a word.
    bool lineHasWord = false;
    std::size_t pos = 0;
    while (pos < para.size()) {
        std::size_t wordStart = para.find_first_not_of(' ', pos);
        if (wordStart == std::string::npos) {
            line += para.substr(pos);
            break;
        }
        std::size_t wordEnd = para.find(' ', wordStart);
        if (wordEnd == std::string::npos) wordEnd = para.size();
        std::string candidate = line + para.substr(pos, wordEnd - pos);
        pos = wordEnd;
        if (!lineHasWord || measure(font, candidate) <= maxWidth) {
            line = std::move(candidate);
            lineHasWord = true;
            continue;
        }
        putLine(out, used, std::string_view(line).substr(0, trimmedLength(line)));
        // Starts at the word itself, not at the blanks before it, so the new line has no indent.
        line = para.substr(wordStart, wordEnd - wordStart);
    }
    putLine(out, used, line);
}

void TextRasterizer::breakLines(const FontFace& face, const std::string& text, int wrapWidth,
                                std::vector<std::string>& out) {
    std::size_t used = 0;
    if (face.font && !text.empty()) {
        thread_local std::string para;
        std::size_t start = 0;
        // "a\r\nb\n" gives "a", "b" and an empty last line: a break at the very end still opens a
        // line.
        while (true) {
            std::size_t nl = text.find('\n', start);
            para.assign(text, start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!para.empty() && para.back() == '\r') para.pop_back();
            std::replace(para.begin(), para.end(), '\t', ' ');
            // A limit of 0 means no wrapping, so a box used up by its outline is held at 1: a
            // width of 4 with an outline of 2 leaves 0 and becomes 1.
            wrapParagraph(face.font, para, wrapWidth > 0 ? std::max(1, wrapWidth - 2 * face.outlineWidth) : 0, out, used);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    // Drops lines left from a longer text, and empties `out` when there is no font or text.
    out.resize(used);
}

int TextRasterizer::blockHeight(const FontFace& face, int lines) {
    if (!face.font || lines <= 0) return 0;
    const int lineSkip = std::max(1, TTF_FontLineSkip(face.font));
    // Only the steps between lines use the line skip. Three lines with skip 15, height 14 and
    // outline 1 take 2 * 15 + 14 + 2 = 46.
    return (lines - 1) * lineSkip + TTF_FontHeight(face.font) + 2 * face.outlineWidth;
}

std::vector<std::string> TextRasterizer::ellipsize(const FontFace& face, std::vector<std::string> lines, int boxWidth,
                                                   int boxHeight) {
    if (!face.font || lines.empty()) return lines;
    // At least one line is kept, even when the box is too low for it.
    std::size_t keep = lines.size();
    while (keep > 1 && blockHeight(face, static_cast<int>(keep)) > boxHeight) --keep;
    const bool dropped = keep < lines.size();
    lines.resize(keep);
    // The font's own ellipsis when it has one.
    const std::string dots = TTF_GlyphIsProvided32(face.font, 0x2026) ? "\u2026" : "...";
    const int room = std::max(0, boxWidth - 2 * face.outlineWidth);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        // The last kept line gets the ellipsis even if it is narrow, because text below it was
        // dropped.
        const bool cutHere = dropped && i + 1 == lines.size();
        if (!cutHere && measure(face.font, trimRight(line)) <= room) continue;
        // Shortened from the end until it fits together with the ellipsis, with no blank left
        // before the dots. In a box narrower than the ellipsis, the ellipsis alone remains.
        std::string base = trimRight(line);
        while (!base.empty() && measure(face.font, trimRight(base) + dots) > room) utf8::popBack(base);
        line = trimRight(base) + dots;
    }
    return lines;
}

void TextRasterizer::place(const FontFace& face, const std::vector<std::string>& lines, int boxWidth, int boxHeight,
                           HAlign hAlign, VAlign vAlign, TextLayout& out) {
    out.x = out.y = out.width = out.height = 0;
    std::size_t used = 0;
    if (face.font && !lines.empty()) {
        const int ow = face.outlineWidth;
        const int lineSkip = std::max(1, TTF_FontLineSkip(face.font));
        const int lineHeight = TTF_FontHeight(face.font) + 2 * ow;
        const int height = blockHeight(face, static_cast<int>(lines.size()));
        int top = 0;
        // A block taller than the box gets a negative top and sticks out evenly: height 46 in a
        // box of 40 starts at -3.
        if (vAlign == VAlign::CENTER) top = (boxHeight - height) / 2;
        else if (vAlign == VAlign::BOTTOM) top = boxHeight - height;

        int minX = 0, maxX = 0;
        bool any = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (used == out.lines.size()) out.lines.emplace_back();
            TextLine& line = out.lines[used++];
            line.text.assign(lines[i]);
            // The outline adds to both sides, but a blank line keeps width 0.
            line.width = measureTrimmed(face.font, lines[i]) + (blank(lines[i]) ? 0 : 2 * ow);
            line.height = lineHeight;
            line.y = top + static_cast<int>(i) * lineSkip;
            line.x = 0;
            if (hAlign == HAlign::CENTER) line.x = (boxWidth - line.width) / 2;
            else if (hAlign == HAlign::RIGHT) line.x = boxWidth - line.width;
            // Blank lines take up height but must not stretch the covered area sideways.
            if (line.width > 0) {
                minX = any ? std::min(minX, line.x) : line.x;
                maxX = any ? std::max(maxX, line.x + line.width) : line.x + line.width;
                any = true;
            }
        }
        // With only blank lines the area stays empty although the lines are listed, so the text
        // field makes no texture.
        if (any) {
            out.x = minX;
            out.width = maxX - minX;
            out.y = top;
            out.height = height;
        }
    }
    out.lines.resize(used);
}

TextLayout TextRasterizer::layout(const FontFace& face, const std::string& text, int boxWidth, int boxHeight,
                                  HAlign hAlign, VAlign vAlign, bool wrap) {
    TextLayout out;
    if (!face.font || text.empty()) return out;
    std::vector<std::string> lines;
    // A box width of 0 still wraps, at 1, since 0 would turn wrapping off. Nothing is shrunk or
    // cut here.
    breakLines(face, text, wrap ? std::max(1, boxWidth) : 0, lines);
    place(face, lines, boxWidth, boxHeight, hAlign, vAlign, out);
    return out;
}

void TextRasterizer::draw(const FontFace& face, const TextLayout& layout, BitmapData& target, int originX,
                          int originY, uint32_t tint) {
    if (!face.font) return;
    // The text field leaves the tint white and colours its image instead, so a new colour needs no
    // new drawing.
    const uint32_t glyph = multiply(face.glyphColor, tint);
    const uint32_t outline = multiply(face.outlineColor, tint);
    thread_local std::string scratch;
    for (const TextLine& line : layout.lines) {
        if (blank(line.text)) continue;
        const char* shown = trimmedCString(line.text, scratch);
        int x = originX + line.x, y = originY + line.y;
        // The outline goes first so that the glyphs cover its inside. They are moved in by the
        // outline width on both axes to sit centred in it.
        if (face.outline) blit(face.outline, shown, outline, target, x, y);
        blit(face.font, shown, glyph, target, x + face.outlineWidth, y + face.outlineWidth);
    }
}

}  // namespace platform
