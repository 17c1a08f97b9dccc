#include "Icon.h"

#include <algorithm>
#include <filesystem>

namespace contentgen {

namespace {

// The title emblem's gold ring round a dusky disc, a crescent moon rising behind the hunter's
// magnifier. Painted once at the largest size; the smaller ones are scaled from it.
Image emblem(const Glyphs& g, int size) {
    Image img(size, size);
    const float c = size / 2.0f, r = size * 0.47f;
    img.fillEllipse(c, c + size * 0.015f, r, r, Color{0, 0, 0, 0.35f});
    img.fillEllipse(c, c, r, r, rgb(0x3A2A4A));
    img.ring(c, c, r * 0.93f, r * 0.08f, rgb(0xD8B71E));
    img.fillEllipse(c, c, r * 0.86f, r * 0.86f, rgb(0x2E5A4A));
    img.fillEllipse(c, c + r * 0.25f, r * 0.7f, r * 0.45f, Color{0.1f, 0.22f, 0.2f, 0.5f});
    auto put = [&](const std::string& codepoints, float cx, float cy, float height, float degrees) {
        Image glyph = g.emoji(codepoints);
        if (glyph.w == 0) return;
        img.drawTransformed(glyph, cx, cy, height / float(std::max(glyph.w, glyph.h)), degrees);
    };
    put("1F319", c + r * 0.32f, c - r * 0.36f, r * 0.62f, 0);
    put("1F50D", c - r * 0.08f, c + r * 0.1f, r * 1.05f, -8);
    return img;
}

}  // namespace

bool makeIcons(const Output& out, const Glyphs& g) {
    const Image big = emblem(g, 256);
    bool ok = big.w > 0;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string dir = out.root + "/icons/hicolor/" + side + "x" + side + "/apps";
        std::filesystem::create_directories(dir);
        ok = savePng(size == big.w ? big : resized(big, size, size), dir + "/gloamstead.png") && ok;
    }
    return ok;
}

}  // namespace contentgen
