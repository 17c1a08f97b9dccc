/*
 * Draws the pictures behind the game's screens from plain shapes, noise and glyphs, and writes
 * them out as backgrounds, atlases and loose files. makeScreens works through the screens one
 * block at a time: each block builds its images in memory with the helpers of the unnamed
 * namespace, then hands them to writePicture, writeAtlas or savePng. Later shapes paint over
 * earlier ones, so the order of the drawing calls is part of each picture. Emoji and lettering
 * come through the Glyphs callbacks, which ties this work to the main thread. A failed write does
 * not stop the later screens; it only turns the final result false.
 */
#include "Screens.h"

#include <cmath>
#include <sstream>

namespace contentgen {

namespace {

// Absolute Linux paths handed to Glyphs::text as they are. No fallback is chosen here, so both
// fonts must be installed where the tool runs.
const char* const FONT_TITLE = "/usr/share/fonts/opentype/lobstertwo/LobsterTwo-Bold.otf";
const char* const FONT_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Scales by the tighter of the two ratios, so the proportions hold and the result may be smaller
// than the box on one side: 200x100 into 80x80 gives 80x40. Small sources are enlarged too. An
// empty source yields a blank image of the full box, which also avoids dividing by zero, and a
// very thin one keeps at least one pixel.
Image fit(const Image& src, int maxW, int maxH) {
    if (src.w == 0) return Image(maxW, maxH);
    float s = std::min(float(maxW) / src.w, float(maxH) / src.h);
    return resized(src, std::max(1, int(std::lround(src.w * s))), std::max(1, int(std::lround(src.h * s))));
}

// Takes the centre rather than the corner. Odd sizes land on half pixels: a source 61 wide centred
// at 100 starts at 69.5.
void stamp(Image& dst, const Image& src, float cx, float cy) { dst.draw(src, cx - src.w / 2.0f, cy - src.h / 2.0f); }

// A framed panel: dark wood border, parchment-like inside, soft shadow.
Image panel(int w, int h, uint32_t seed) {
    Image img(w, h);
    // The shadow runs to the image's right and bottom edges, while the wood stops 4 and 6 pixels
    // short of them. That margin is what lets the shadow show without needing a larger image.
    img.fillRoundRect(4, 6, float(w), float(h), 26, Color{0, 0, 0, 0.35f});
    img.fillRoundRect(0, 0, float(w - 4), float(h - 6), 26, rgb(0x5A3A22));
    img.fillRoundRect(6, 6, float(w - 10), float(h - 12), 22, rgb(0x8A5A32));
    img.fillRoundRect(16, 16, float(w - 20), float(h - 22), 16, rgb(0x2E2436));
    for (int y = 16; y < h - 22; ++y)
        for (int x = 16; x < w - 20; ++x) {
            float* p = img.at(x, y);
            // Low-frequency noise varies the brightness in broad blotches. The seed picks the
            // pattern, so panels with different seeds do not look alike.
            float f = 0.85f + 0.3f * fbm(x * 0.02f, y * 0.02f, seed, 3);
            // Brightening is capped at the pixel's own alpha, not at 1, so a colour value never
            // exceeds its coverage.
            for (int k = 0; k < 3; ++k) p[k] = std::min(p[3], p[k] * f);
        }
    img.fillRoundRect(22, 22, float(w - 26), float(h - 28), 12, Color{1, 0.85f, 0.5f, 0.06f});
    // Studs sit 20 pixels in from each edge of the wood, not of the image: the wood ends at w - 4
    // and h - 6, hence w - 24 and h - 26.
    for (auto [x, y] : {std::pair{20.0f, 20.0f}, {float(w - 24), 20.0f}, {20.0f, float(h - 26)}, {float(w - 24), float(h - 26)}})
        img.fillEllipse(x, y, 8, 8, rgb(0xD8B71E));
    return img;
}

// Built in layers inside the given size: shadow, darker rim, face, then a faint gloss over the
// upper part. Radii follow the height, so wide and narrow buttons have equally round ends.
// Lettering or symbols are left to the caller.
Image button(int w, int h, Color base) {
    Image img(w, h);
    img.fillRoundRect(2, 4, float(w), float(h), h * 0.45f, Color{0, 0, 0, 0.35f});
    img.fillRoundRect(0, 0, float(w - 2), float(h - 4), h * 0.45f, shade(base, 0.55f));
    img.fillRoundRect(3, 3, float(w - 5), float(h - 7), h * 0.42f, base);
    img.fillRoundRect(8, 6, float(w - 10), h * 0.45f, h * 0.3f, Color{1, 1, 1, 0.18f});
    return img;
}

// The symbol is fitted to 58 percent of the icon, cut down to whole pixels: 41 in an icon of 72,
// 26 in one of 46. Its own size therefore affects only sharpness. An empty symbol leaves the bare
// disc.
Image roundIcon(int size, const Image& symbol) {
    Image img(size, size);
    float c = size / 2.0f;
    img.fillEllipse(c + 1, c + 2, c - 1, c - 1, Color{0, 0, 0, 0.35f});
    img.fillEllipse(c, c, c - 2, c - 2, rgb(0xB8901A));
    img.fillEllipse(c, c, c - 6, c - 6, rgb(0x3A2A4A));
    img.fillEllipse(c, c - size * 0.12f, c - 12, c * 0.45f, Color{1, 1, 1, 0.08f});
    if (symbol.w) stamp(img, fit(symbol, int(size * 0.58f), int(size * 0.58f)), c, c);
    return img;
}

// Coordinates are laid out on a grid of 40 units and multiplied by s, so any size gives the same
// drawing. The horn is common to both states; only the right side changes, to a cross or to sound
// waves.
Image speaker(int size, bool muted) {
    Image img(size, size);
    float s = size / 40.0f;
    Color c = rgb(0xF4E8C8);
    img.fillPolygon({6 * s, 15 * s, 13 * s, 15 * s, 22 * s, 7 * s, 22 * s, 33 * s, 13 * s, 25 * s, 6 * s, 25 * s}, c);
    if (muted) {
        img.line(26 * s, 14 * s, 36 * s, 26 * s, 3.5f * s, rgb(0xE04030));
        img.line(36 * s, 14 * s, 26 * s, 26 * s, 3.5f * s, rgb(0xE04030));
    } else {
        // Each wave is an arc around (22, 20), from -0.8 to 0.8 radians, drawn as ten short lines.
        // The first point, k = 0, only sets the start, because there is no previous point to join
        // it to.
        for (float r : {6.0f, 11.0f}) {
            float prevX = 0, prevY = 0;
            for (int k = 0; k <= 10; ++k) {
                float a = -0.8f + 1.6f * k / 10;
                float x = (22 + r * std::cos(a)) * s, y = (20 + r * std::sin(a)) * s;
                if (k) img.line(prevX, prevY, x, y, 2.8f * s, c);
                prevX = x;
                prevY = y;
            }
        }
    }
    return img;
}

Image pauseSymbol(int size) {
    Image img(size, size);
    float s = size / 40.0f;
    img.fillRoundRect(10 * s, 8 * s, 17 * s, 32 * s, 2 * s, rgb(0xF4E8C8));
    img.fillRoundRect(23 * s, 8 * s, 30 * s, 32 * s, 2 * s, rgb(0xF4E8C8));
    return img;
}

// Works on a copy and leaves alpha alone, so the outline stays the same. The weights add up to 1,
// which makes dim the brightness of a white pixel: 0.55 turns 1.0 into 0.55.
Image grey(const Image& src, float dim) {
    Image img = src;
    for (size_t i = 0; i < img.p.size(); i += 4) {
        float l = (img.p[i] * 0.3f + img.p[i + 1] * 0.59f + img.p[i + 2] * 0.11f) * dim;
        img.p[i] = img.p[i + 1] = img.p[i + 2] = l;
    }
    return img;
}

// Lays the gradient one row at a time, then multiplies noise into it. The two colours should be
// opaque, because the noise step caps at 1 and not at the pixel's alpha.
Image painted(int w, int h, Color top, Color bottom, uint32_t seed) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) img.fillRect(0, float(y), float(w), float(y + 1), mix(top, bottom, float(y) / h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = img.at(x, y);
            // Adding a little of y to the x coordinate shears the noise, so the blotches lean
            // instead of lining up with the picture's edges.
            float f = 0.85f + 0.3f * fbm(x * 0.01f + y * 0.004f, y * 0.01f, seed, 4);
            for (int k = 0; k < 3; ++k) p[k] = std::min(1.0f, p[k] * f);
        }
    return img;
}

// Writes the particle dot, its settings and the spotlight. The writes are chained, so the first
// failure skips the ones after it, unlike the screens in makeScreens.
bool writeFireParticle(const Output& out) {
    Image dot(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Distance is measured from the pixel's centre and scaled so the rim of the dot is 1.
            // Squaring the falloff concentrates the glow: halfway out the alpha is 0.25, not 0.5.
            float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16) / 16;
            if (d < 1) dot.blend(x, y, Color{1, 1, 1, 1}, (1 - d) * (1 - d));
        }
    std::ostringstream c;
    // One text serves both the .xml and the .pex file, so the two cannot drift apart. The end
    // colour has alpha 0 with no variance, so particles fade out fully instead of vanishing while
    // still visible.
    c << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<particleEmitterConfig>\n"
         "  <maxParticles value=\"120\"/>\n  <lifespan value=\"0.9\" variance=\"0.3\"/>\n"
         "  <startSize value=\"26\" variance=\"8\"/>\n  <endSize value=\"6\" variance=\"3\"/>\n"
         "  <emitAngle value=\"270\" variance=\"25\"/>\n  <speed value=\"60\" variance=\"20\"/>\n"
         "  <radialAcceleration value=\"0\" variance=\"0\"/>\n  <tangentialAcceleration value=\"0\" variance=\"0\"/>\n"
         "  <rotationStart value=\"0\" variance=\"0\"/>\n  <rotationEnd value=\"0\" variance=\"0\"/>\n"
         "  <gravity x=\"0\" y=\"-40\"/>\n  <sourceVariance x=\"6\" y=\"6\"/>\n"
         "  <startColor r=\"1\" g=\"0.72\" b=\"0.25\" a=\"0.9\"/>\n  <startColorVariance r=\"0.05\" g=\"0.1\" b=\"0.1\" a=\"0.1\"/>\n"
         "  <endColor r=\"1\" g=\"0.25\" b=\"0.05\" a=\"0\"/>\n  <endColorVariance r=\"0\" g=\"0\" b=\"0\" a=\"0\"/>\n"
         "  <blend additive=\"1\"/>\n</particleEmitterConfig>\n";
    bool ok = savePng(dot, out.root + "/FireParticle.png") && writeText(out.root + "/FireConfig.xml", c.str());
    ok = ok && writeText(out.root + "/FireConfig.pex", c.str());
    // The Night mode's light: a soft oval whose alpha shapes the rim.
    Image oval(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Fully opaque out to 0.7 of the radius, then eased to nothing at the edge. At d =
            // 0.85 the linear ramp gives 0.5 and the smoothing keeps 0.5, but it flattens both
            // ends so no ring shows where the fade starts or stops.
            float d = std::hypot((x + 0.5f - 128) / 128, (y + 0.5f - 128) / 128);
            float a = d < 0.7f ? 1.0f : (d < 1 ? 1 - (d - 0.7f) / 0.3f : 0.0f);
            oval.blend(x, y, Color{1, 1, 1, 1}, a * a * (3 - 2 * a));
        }
    return ok && savePng(oval, out.root + "/spotlight_oval.png");
}

}  // namespace

// The height is three fifths of the width in whole pixels: 220 gives 132. A badge with a feather
// fills the middle, and the word goes on last, across the bottom.
Image makeLogo(const Glyphs& g, int width) {
    int h = width * 3 / 5;
    Image img(width, h);
    float cx = width / 2.0f, cy = h / 2.0f;
    img.fillEllipse(cx, cy, cx - 2, cy - 2, rgb(0x3A2A4A));
    img.fillEllipse(cx, cy, cx - 2, cy - 2, Color{0, 0, 0, 0});
    img.ring(cx, cy, std::min(cx, cy) - 4, 4, rgb(0xD8B71E));
    img.fillEllipse(cx, cy, std::min(cx, cy) - 7, std::min(cx, cy) - 7, rgb(0x2E5A4A));
    Image quill = fit(g.emoji("1FAB6"), int(h * 0.62f), int(h * 0.62f));
    stamp(img, quill, cx, cy - h * 0.08f);
    Image word = g.text(FONT_TITLE, 64, "Quillmoor", rgb(0xF4D86A));
    // The box, not the font size, decides how large the word ends up; at width 220 it is 211 by
    // 52. The fit must come before the shadow is copied, or the two would differ in size.
    word = fit(word, int(width * 0.96f), int(h * 0.4f));
    Image shadow = word;
    silhouetteOf(shadow, Color{0, 0, 0, 1});
    // The shadow lies 2 pixels right of the word and 2 below it. The word ends 3 pixels above the
    // bottom edge, which leaves room for the shadow inside the image.
    stamp(img, shadow, cx + 2, h - word.h / 2.0f - 1);
    stamp(img, word, cx, h - word.h / 2.0f - 3);
    return img;
}

// Each result is joined as "write && ok", with the write on the left, so it still runs after an
// earlier failure. Turning the operands round would silently skip every later file once one had
// failed.
bool makeScreens(const Output& out, const Glyphs& g) {
    bool ok = true;
    Image apple = fit(g.emoji("1F34E"), 80, 80);
    // The silhouette is made from the already fitted apple, so both entries have the same size and
    // outline and can lie exactly over each other.
    Image appleShadow = apple;
    silhouetteOf(appleShadow, Color{0.05f, 0.05f, 0.08f, 1});
    Image logo = makeLogo(g, 220);

    // Dialogs
    {
        Image arrow(64, 84);
        arrow.fillPolygon({6, 8, 60, 42, 6, 76, 18, 42}, rgb(0x5A3A22));
        arrow.fillPolygon({10, 16, 52, 42, 10, 68, 20, 42}, rgb(0xD8B71E));
        Image close(56, 56);
        close.fillEllipse(28, 29, 26, 26, Color{0, 0, 0, 0.3f});
        close.fillEllipse(28, 28, 25, 25, rgb(0x8A2A22));
        close.fillEllipse(28, 28, 21, 21, rgb(0xC0402E));
        close.line(19, 19, 37, 37, 6, rgb(0xF8EED8));
        close.line(37, 19, 19, 37, 6, rgb(0xF8EED8));
        Image star(96, 96);
        std::vector<float> pts;
        // Ten points alternate between radius 46 for the tips and 19 for the notches. The start
        // angle is a quarter turn back, which is straight up because y grows downwards: the first
        // point is (48, 4).
        for (int k = 0; k < 10; ++k) {
            float a = -1.5708f + k * 3.14159f / 5, r = k % 2 ? 19.0f : 46.0f;
            pts.push_back(48 + r * std::cos(a));
            pts.push_back(50 + r * std::sin(a));
        }
        star.fillPolygon(pts, rgb(0xB88A10));
        // The same points are drawn in towards the centre (48, 50) for the bright face, which
        // leaves the darker star showing as a rim. The top tip moves from y = 4 to about 12.3.
        for (size_t i = 0; i < pts.size(); i += 2) {
            pts[i] = 48 + (pts[i] - 48) * 0.82f;
            pts[i + 1] = 50 + (pts[i + 1] - 50) * 0.82f;
        }
        star.fillPolygon(pts, rgb(0xF8D040));
        std::vector<AtlasEntry> e{{"widget_BG", panel(700, 460, 3)},
                                  {"small_widget_bg", panel(520, 320, 4)},
                                  {"button", button(200, 64, rgb(0x8A4A9A))},
                                  {"close_button", close},
                                  {"arrow", arrow},
                                  {"star", star},
                                  {"apple", apple},
                                  {"silhouette", appleShadow}};
        ok = writeAtlas(out, "window", e) && ok;
    }
    // Title screen
    {
        Image bg = painted(1024, 600, rgb(0x2A2450), rgb(0xC07A5A), 41);
        // a manor on a hill at dusk
        bg.fillEllipse(512, 720, 700, 260, rgb(0x2A2A34));
        // The wall reaches down to 470 while the hill's top is near 465 at its corners, so no sky
        // shows beneath the house.
        bg.fillRect(380, 300, 640, 470, rgb(0x3A3040));
        bg.fillPolygon({360, 300, 510, 200, 660, 300}, rgb(0x2A2230));
        bg.fillRect(600, 220, 630, 300, rgb(0x2A2230));
        for (int i = 0; i < 4; ++i) bg.fillRect(410 + i * 60, 340, 440 + i * 60, 380, rgb(0xF8C060, 0.9f));
        bg.fillEllipse(840, 110, 50, 50, rgb(0xF4ECD0));
        Image name = g.text(FONT_TITLE, 120, "Gloamstead", rgb(0xF8D86A));
        // The title is not fitted to a box: its width follows from the font size alone. Its shadow
        // is a recoloured copy, 4 pixels right and down, and has to be stamped first.
        Image shade2 = name;
        silhouetteOf(shade2, Color{0.1f, 0.05f, 0.1f, 1});
        stamp(bg, shade2, 516, 134);
        stamp(bg, name, 512, 130);
        ok = writePicture(out, "title_BG", bg) && ok;
        // The sound and mute icons share one size and one horn position, so one can replace the
        // other without a jump.
        std::vector<AtlasEntry> e{{"play_button", button(260, 96, rgb(0x3A8A4A))},
                                  {"game_button", button(200, 70, rgb(0x8A4A9A))},
                                  {"sound", roundIcon(72, speaker(40, false))},
                                  {"mute", roundIcon(72, speaker(40, true))},
                                  {"help", roundIcon(72, g.text(FONT_SANS, 60, "?", rgb(0xF4E8C8)))},
                                  {"achievement", roundIcon(72, g.emoji("1F3C6"))},
                                  {"credits", roundIcon(72, g.emoji("1F4DC"))},
                                  {"quillmoorlogo", logo}};
        ok = writeAtlas(out, "title", e) && ok;
    }
    // Achievements: trophies on shelves
    {
        Image bg = painted(1024, 600, rgb(0x4A2E22), rgb(0x2A1A14), 51);
        for (float y : {290.0f, 490.0f}) {
            bg.fillRect(140, y, 884, y + 16, rgb(0x8A5A32));
            bg.fillRect(140, y + 16, 884, y + 26, Color{0, 0, 0, 0.3f});
        }
        bg.fillRoundRect(440, 215, 620, 240, 6, rgb(0x8A5A32));
        bg.fillRect(0, 520, 1024, 600, Color{0, 0, 0, 0.35f});
        ok = writePicture(out, "achievement_BG", bg) && ok;
        // Names and glyphs are paired by index, so both lists must change together. The names go
        // into the atlas as written; a changed spelling changes the entry.
        const char* names[9] = {"faboulus_fan", "bragging_right", "item_hunter", "get_smarter", "survivor",
                                "hardcore", "puzzle_lover", "mission_accomplished", "grand_cup"};
        const char* glyphs[9] = {"1F31F", "1F4E3", "1F50D", "1F9E0", "23F3", "1F525", "1F9E9", "1F3AF", "1F3C6"};
        std::vector<AtlasEntry> e;
        for (int i = 0; i < 9; ++i) {
            // The last trophy is larger than the rest. The extra 10 pixels of height make room for
            // the plinth, which is drawn first so that the disc covers its upper edge.
            int size = i == 8 ? 130 : 110;
            Image t(size, size + 10);
            float c = size / 2.0f;
            t.fillPolygon({c - size * 0.3f, float(size + 8), c + size * 0.3f, float(size + 8), c + size * 0.2f,
                           size * 0.82f, c - size * 0.2f, size * 0.82f},
                          rgb(0x6A4A2A));
            t.fillEllipse(c, c * 0.9f, c - 4, c - 4, rgb(0xB8901A));
            t.fillEllipse(c, c * 0.9f, c - 10, c - 10, rgb(0x3A2A4A));
            stamp(t, fit(g.emoji(glyphs[i]), int(size * 0.55f), int(size * 0.55f)), c, c * 0.9f);
            e.push_back({names[i], t});
            // Each trophy goes in twice, in colour and as a greyed copy under the same name with
            // "not_" in front. Nine trophies give 18 entries, and the back button makes 19.
            Image locked = grey(t, 0.55f);
            e.push_back({std::string("not_") + names[i], locked});
        }
        Image back = button(150, 60, rgb(0x8A4A9A));
        back.fillPolygon({30, 30, 56, 14, 56, 46}, rgb(0xF4E8C8));
        // At most 70 wide around x = 98, the word stays between 63 and 133, clear of the arrow
        // that ends at 56.
        Image word = fit(g.text(FONT_SANS, 40, "BACK", rgb(0xF4E8C8)), 70, 28);
        stamp(back, word, 98, 29);
        e.push_back({"back_button", back});
        ok = writeAtlas(out, "achievement", e) && ok;
    }
    // Play screen HUD
    {
        Image ui(200, 600);
        ui.fillRect(0, 0, 200, 600, rgb(0x3A2A22));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 200; ++x) {
                float* p = ui.at(x, y);
                // The noise changes twenty times faster across than down, which stretches it into
                // upright wood grain. The edge strips are painted afterwards so they stay free of
                // it.
                float f = 0.8f + 0.35f * fbm(x * 0.3f, y * 0.015f, 61, 3);
                for (int k = 0; k < 3; ++k) p[k] = std::min(1.0f, p[k] * f);
            }
        ui.fillRect(192, 0, 200, 600, rgb(0x8A5A32));
        ui.fillRect(194, 0, 196, 600, rgb(0xD8B71E));
        ui.fillRoundRect(10, 40, 160, 500, 12, Color{0, 0, 0, 0.28f});  // the find list area
        Image hintFill(169, 22);
        // One column at a time, blue to green from left to right. Its 169 pixels match the width
        // of the window cut in the hint glass.
        for (int x = 0; x < 169; ++x) hintFill.fillRect(float(x), 0, float(x + 1), 22, mix(rgb(0x40C0F0), rgb(0x80F0A0), x / 169.0f));
        hintFill.fillRect(0, 2, 169, 8, Color{1, 1, 1, 0.3f});
        Image hintGlass(173, 48);
        hintGlass.fillRoundRect(0, 0, 173, 48, 14, rgb(0x5A3A22));
        hintGlass.fillRoundRect(4, 4, 169, 44, 11, rgb(0xB8901A));
        // the window the fill shows through
        hintGlass.cut(2, 12, 171, 36);
        // The glare must follow the cut, which would otherwise erase it: it lies inside the
        // opening.
        hintGlass.fillRoundRect(4, 12, 169, 18, 3, Color{1, 1, 1, 0.25f});
        Image timerFill(16, 360);
        for (int y = 0; y < 360; ++y) timerFill.fillRect(0, float(y), 16, float(y + 1), mix(rgb(0xF0D040), rgb(0xE04020), y / 360.0f));
        Image timerGlass(32, 366);
        timerGlass.fillRoundRect(0, 0, 32, 366, 12, rgb(0x5A3A22));
        timerGlass.fillRoundRect(3, 2, 29, 364, 10, rgb(0xB8901A));
        // The opening is 16 by 360, exactly the size of the timer fill. Change one and the other
        // has to follow.
        timerGlass.cut(8, 3, 24, 363);
        timerGlass.fillRect(9, 6, 12, 360, Color{1, 1, 1, 0.3f});
        Image skull = fit(g.emoji("1F480"), 48, 62);
        Image lighting(52, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 52; ++x) {
                // Each axis is divided by its own half size, so the glow is an ellipse that
                // reaches the edges of the 52x40 image. Corners beyond distance 1 stay
                // transparent.
                float d = std::hypot((x + 0.5f - 26) / 26, (y + 0.5f - 20) / 20);
                if (d < 1) lighting.blend(x, y, rgb(0xFF6A20), (1 - d) * 0.85f);
            }
        Image lens(240, 240);
        lens.fillRoundRect(0, 0, 240, 240, 24, rgb(0x5A3A22));
        lens.fillRoundRect(5, 5, 235, 235, 20, rgb(0xB8901A));
        lens.fillRoundRect(12, 12, 228, 228, 14, rgb(0x6A4A2A));
        // Leaves an opening 200 pixels square inside a frame 20 wide.
        lens.cut(20, 20, 220, 220);
        // A light well behind a find-list slot, so a black silhouette stands out on the dark panel.
        Image well(132, 108);
        well.fillRoundRect(0, 0, 132, 108, 16, rgb(0x8A6A40));
        well.fillRoundRect(3, 3, 129, 105, 13, rgb(0xEADFC4));
        // Only the inner face is shaded; pixels not fully covered are skipped. The top rim's
        // shadow multiplies by 0.78 at y = 3, by 0.89 at y = 10 and is gone from y = 17.
        for (int y = 3; y < 105; ++y)
            for (int x = 3; x < 129; ++x) {
                float* p = well.at(x, y);
                if (p[3] < 0.999f) continue;
                // Sunk into the panel: shaded under its top rim, with a little paper grain.
                float f = (0.92f + 0.1f * fbm(x * 0.2f, y * 0.2f, 63, 2)) * (1 - 0.22f * std::max(0.0f, 1 - (y - 3) / 14.0f));
                for (int k = 0; k < 3; ++k) p[k] *= f;
            }
        std::vector<AtlasEntry> e{{"ui_bg", ui},
                                  {"list_well", well},
                                  {"hint_fill", hintFill},
                                  {"hint_glass", hintGlass},
                                  {"timer_fill", timerFill},
                                  {"timer_glass", timerGlass},
                                  {"skull_bg", skull},
                                  {"skull_lighting", lighting},
                                  {"pause", roundIcon(46, pauseSymbol(40))},
                                  {"sound", roundIcon(46, speaker(40, false))},
                                  {"mute", roundIcon(46, speaker(40, true))},
                                  {"bingkaiSenter", lens}};
        ok = writeAtlas(out, "game", e) && ok;
    }
    // Match-3
    {
        Image bg = painted(1024, 600, rgb(0x3A2A4A), rgb(0x2A1E2E), 71);
        bg.fillRoundRect(352, 14, 918, 586, 18, rgb(0x5A3A22));
        bg.fillRoundRect(358, 20, 912, 580, 14, rgb(0x1E1822));
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 8; ++r) {
                // Cells are 64 square on a pitch of 68.5 by 69.2, leaving gaps of about 5. The
                // last centre, (874.5, 541.4), keeps the grid inside the dark board, which ends at
                // 912 and 580. The parity of c + r makes the checkerboard.
                float cx = 395 + 68.5f * c, cy = 57 + 69.2f * r;
                bg.fillRoundRect(cx - 32, cy - 32, cx + 32, cy + 32, 8, (c + r) % 2 ? rgb(0x3A3046) : rgb(0x463A54));
            }
        ok = writePicture(out, "match3_BG", bg) && ok;
        Image matches(60, 60);
        // The box comes first and the sticks start at y = 32, just below its top edge at 30, so
        // they overlap it and no gap shows.
        matches.fillRoundRect(6, 30, 54, 56, 4, rgb(0xC03A2A));
        matches.fillRect(6, 38, 54, 46, rgb(0xF0E0B0));
        for (int k = 0; k < 3; ++k) {
            float x = 16 + k * 12;
            matches.line(x, 32, x + 4, 6, 4, rgb(0xE8C890));
            matches.fillEllipse(x + 4, 7, 5, 6, rgb(0x8A2A1A));
        }
        std::vector<std::pair<const char*, const char*>> tiles{{"apple", "1F34E"},  {"bag", "1F45C"},   {"bottle", "1F37E"},
                                                               {"bucket", "1FAA3"}, {"candle", "1F56F"}, {"flower", "1F33B"},
                                                               {"feather", "1FAB6"}, {"dice", "1F3B2"}, {"treasure", "1F4B0"}};
        std::vector<AtlasEntry> e;
        // Fitting keeps the proportions, so a slim glyph gives an entry narrower than 60. The
        // matches are drawn by hand at 60x60 and added last.
        for (auto& [name, cp] : tiles) e.push_back({name, fit(g.emoji(cp), 60, 60)});
        e.push_back({"matches", matches});
        ok = writeAtlas(out, "match3", e) && ok;
    }
    // The consent window's picture lies outside the hd and sd folders.
    {
        Image gdpr = panel(620, 420, 81);
        ok = savePng(gdpr, out.root + "/graphic/Tessaloop GDPR BG.png") && ok;
    }
    ok = writeFireParticle(out) && ok;
    return ok;
}

}  // namespace contentgen
