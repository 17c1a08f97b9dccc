#include "Scenes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <utility>

namespace contentgen {

namespace {

const int W = 1024, H = 600;
// Items keep clear of the panel and of the clock column that juts out of it.
const int PLAY_X0 = 232, PLAY_X1 = 1016, PLAY_Y0 = 6, PLAY_Y1 = 594;

struct Surface {
    float x0, x1, y;
};
struct Ground {
    float x0, x1, y0, y1;
};
enum class Cover { Leaves, Grass, Plank, Cloth, Rock, Paper };

struct Painter {
    Image img{W, H};
    Rng rng;
    uint32_t seed;
    std::vector<Surface> surfaces;
    std::vector<Ground> grounds;
    Cover cover = Cover::Leaves;
    Color coverA, coverB;   // the two tones of foreground pieces
    std::string coverName = "leaves", blockName = "rock";
    float light = 1.0f;     // overall brightness the items take on

    explicit Painter(uint32_t s) : rng(s), seed(s) {}

    // What the foreground pieces are made of, their two tones, and the names they go by.
    void foreground(Cover c, Color a, Color b, std::string coverPiece, std::string blockPiece) {
        cover = c;
        coverA = a;
        coverB = b;
        coverName = std::move(coverPiece);
        blockName = std::move(blockPiece);
    }

    void vgrad(float y0, float y1, Color a, Color b, float x0 = 0, float x1 = W) {
        for (int y = int(y0); y < int(y1); ++y) {
            float t = (y - y0) / std::max(1.0f, y1 - y0);
            img.fillRect(x0, float(y), x1, float(y + 1), mix(a, b, t));
        }
    }
    void mottle(float x0, float y0, float x1, float y1, float scale, float amount, uint32_t s) {
        for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(W, int(x1)); ++x) {
                float f = 1 + (fbm(x * scale, y * scale, seed + s) - 0.5f) * amount;
                float* p = img.at(x, y);
                for (int k = 0; k < 3; ++k) p[k] = std::min(p[3], p[k] * f);
            }
    }
    void planks(float x0, float y0, float x1, float y1, Color base, float pw, bool vertical) {
        int n = int(std::ceil((vertical ? x1 - x0 : y1 - y0) / pw));
        for (int i = 0; i < n; ++i) {
            Color c = shade(base, rng.range(0.82f, 1.12f));
            if (vertical)
                img.fillRect(x0 + i * pw, y0, std::min(x1, x0 + (i + 1) * pw), y1, c);
            else
                img.fillRect(x0, y0 + i * pw, x1, std::min(y1, y0 + (i + 1) * pw), c);
            Color gap = shade(base, 0.45f);
            if (vertical)
                img.fillRect(x0 + i * pw, y0, x0 + i * pw + 2, y1, gap);
            else
                img.fillRect(x0, y0 + i * pw, x1, y0 + i * pw + 2, gap);
        }
        // wood grain
        for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(W, int(x1)); ++x) {
                float g = vertical ? fbm(x * 0.35f, y * 0.02f, seed + 7) : fbm(x * 0.02f, y * 0.35f, seed + 7);
                float f = 0.85f + g * 0.3f;
                float* p = img.at(x, y);
                for (int k = 0; k < 3; ++k) p[k] = std::min(p[3], p[k] * f);
            }
    }
    void bricks(float x0, float y0, float x1, float y1, Color base, float bw, float bh) {
        img.fillRect(x0, y0, x1, y1, shade(base, 0.55f));
        int row = 0;
        for (float y = y0; y < y1; y += bh, ++row) {
            float off = (row % 2) ? bw / 2 : 0;
            for (float x = x0 - off; x < x1; x += bw) {
                Color c = shade(base, rng.range(0.8f, 1.15f));
                img.fillRoundRect(std::max(x0, x + 2), y + 2, std::min(x1, x + bw - 2), std::min(y1, y + bh - 2), 3, c);
            }
        }
        mottle(x0, y0, x1, y1, 0.05f, 0.35f, 11);
    }
    void shelf(float x0, float x1, float y, Color c, float thick = 12) {
        img.fillRect(x0, y + thick, x1, y + thick + 10, Color{0, 0, 0, 0.25f});
        img.fillRect(x0, y, x1, y + thick, c);
        img.fillRect(x0, y, x1, y + 3, shade(c, 1.25f));
        img.fillRect(x0 + 10, y + thick, x0 + 18, y + thick + 22, shade(c, 0.7f));
        img.fillRect(x1 - 18, y + thick, x1 - 10, y + thick + 22, shade(c, 0.7f));
        surfaces.push_back({x0 + 4, x1 - 4, y + 2});
    }
    void table(float x0, float x1, float y, float floorY, Color c) {
        img.fillRect(x0 + 12, y + 14, x0 + 24, floorY, shade(c, 0.65f));
        img.fillRect(x1 - 24, y + 14, x1 - 12, floorY, shade(c, 0.65f));
        img.fillRect(x0 + 4, y + 12, x1 - 4, y + 26, shade(c, 0.8f));
        img.fillRoundRect(x0, y, x1, y + 14, 4, c);
        img.fillRect(x0, y, x1, y + 3, shade(c, 1.2f));
        surfaces.push_back({x0 + 6, x1 - 6, y + 3});
    }
    void tree(float x, float base, float trunkW, float height, Color trunk, Color leaf) {
        img.fillPolygon({x - trunkW * 0.7f, base, x + trunkW * 0.7f, base, x + trunkW * 0.4f, base - height,
                         x - trunkW * 0.4f, base - height},
                        trunk);
        for (int i = 0; i < 14; ++i) {
            float a = rng.range(0, 6.283f), r = rng.range(0, height * 0.35f);
            float cx = x + std::cos(a) * r * 1.1f, cy = base - height - height * 0.05f + std::sin(a) * r * 0.7f;
            float s = rng.range(height * 0.18f, height * 0.3f);
            img.fillEllipse(cx, cy, s, s * 0.8f, shade(leaf, rng.range(0.75f, 1.15f)));
        }
    }
    void deadTree(float x, float base, float height, Color c) {
        img.fillPolygon({x - 16, base, x + 16, base, x + 5, base - height, x - 5, base - height}, c);
        for (int i = 0; i < 7; ++i) {
            float y = base - height * rng.range(0.4f, 0.95f), dir = (i % 2) ? 1.0f : -1.0f;
            float len = rng.range(40, 110);
            float ex = x + dir * len, ey = y - rng.range(20, 60);
            img.line(x, y, ex, ey, rng.range(4, 8), c);
            img.line(ex, ey, ex + dir * 25, ey - rng.range(-10, 25), 3, c);
        }
    }
    void rock(float cx, float cy, float rx, float ry, Color c, bool surface = true) {
        img.fillEllipse(cx, cy + ry * 0.15f, rx * 1.05f, ry * 0.6f, Color{0, 0, 0, 0.25f});
        img.fillPolygon({cx - rx, cy + ry * 0.4f, cx - rx * 0.8f, cy - ry * 0.5f, cx - rx * 0.2f, cy - ry,
                         cx + rx * 0.6f, cy - ry * 0.8f, cx + rx, cy - ry * 0.1f, cx + rx * 0.9f, cy + ry * 0.4f},
                        c);
        img.fillPolygon({cx - rx * 0.6f, cy - ry * 0.55f, cx - rx * 0.15f, cy - ry * 0.9f, cx + rx * 0.45f,
                         cy - ry * 0.72f, cx + rx * 0.1f, cy - ry * 0.45f},
                        shade(c, 1.25f));
        if (surface && rx > 40) surfaces.push_back({cx - rx * 0.55f, cx + rx * 0.5f, cy - ry * 0.78f});
    }
    // A near-level limb reaching out from a trunk at x; things can sit along its upper side.
    void branch(float x, float y, float reach, float thick, Color c, Color leaf = Color{0, 0, 0, 0}) {
        float tip = x + reach, lo = std::min(x, tip), hi = std::max(x, tip);
        img.fillPolygon({x, y - thick * 0.5f, tip, y - thick * 0.15f, tip, y + thick * 0.15f, x, y + thick * 0.6f}, c);
        img.fillPolygon({x, y - thick * 0.5f, tip, y - thick * 0.15f, tip, y - thick * 0.05f, x, y - thick * 0.25f},
                        shade(c, 1.3f));
        img.line(tip, y, tip + reach * 0.18f, y - thick * 1.6f, std::max(2.0f, thick * 0.25f), c);
        if (leaf.a > 0)
            for (int i = 0; i < 4; ++i)
                img.fillEllipse(tip + rng.range(-18, 18), y - thick - rng.range(0, 14), rng.range(12, 20), rng.range(8, 12),
                                shade(leaf, rng.range(0.8f, 1.15f)));
        surfaces.push_back({lo + std::fabs(reach) * 0.12f, hi - std::fabs(reach) * 0.12f, y - thick * 0.35f});
    }
    // A flat shelf of rock jutting from a wall.
    void ledge(float x0, float x1, float y, Color c) {
        img.fillPolygon({x0, y, x1, y, x1 - 20, y + 30, x0 + 30, y + 36}, c);
        img.fillRect(x0, y, x1, y + 4, shade(c, 1.3f));
        surfaces.push_back({x0 + 6, x1 - 6, y + 2});
    }
    // A picture frame on a nail: a backing board with a lip along the bottom that an item leans on.
    void frame(float x0, float y0, float x1, float y1, Color wood, Color back) {
        img.line((x0 + x1) / 2, y0 - 18, x0 + 8, y0, 2, shade(wood, 0.5f));
        img.line((x0 + x1) / 2, y0 - 18, x1 - 8, y0, 2, shade(wood, 0.5f));
        img.fillEllipse((x0 + x1) / 2, y0 - 18, 3, 3, rgb(0x8A8A8A));
        img.fillRect(x0 + 4, y1 + 2, x1 + 4, y1 + 8, Color{0, 0, 0, 0.25f});
        img.fillRect(x0, y0, x1, y1, wood);
        img.fillRect(x0 + 8, y0 + 8, x1 - 8, y1 - 8, back);
        img.fillRect(x0 + 8, y1 - 14, x1 - 8, y1 - 8, shade(wood, 1.2f));
        surfaces.push_back({x0 + 8, x1 - 8, y1 - 13});
    }
    void grass(float x0, float x1, float y0, float y1, int count, Color c) {
        for (int i = 0; i < count; ++i) {
            float x = rng.range(x0, x1), y = rng.range(y0, y1), h = rng.range(8, 22);
            img.line(x, y, x + rng.range(-6, 6), y - h, 2, shade(c, rng.range(0.7f, 1.2f)));
        }
    }
    void fence(float x0, float x1, float top, float bottom, Color c) {
        for (float x = x0; x < x1; x += 34) {
            img.fillPolygon({x, bottom, x + 22, bottom, x + 22, top + 10, x + 11, top, x, top + 10}, shade(c, rng.range(0.85f, 1.1f)));
        }
        img.fillRect(x0 - 6, top + 24, x1, top + 36, shade(c, 0.8f));
        img.fillRect(x0 - 6, bottom - 40, x1, bottom - 28, shade(c, 0.8f));
    }
    void tombstone(float cx, float base, float w, float h, Color c) {
        img.fillEllipse(cx, base, w * 0.7f, 8, Color{0, 0, 0, 0.3f});
        img.fillRoundRect(cx - w / 2, base - h, cx + w / 2, base, w * 0.45f, c);
        img.fillRect(cx - w / 2, base - h * 0.5f, cx + w / 2, base, c);
        img.line(cx - w * 0.2f, base - h * 0.6f, cx + w * 0.2f, base - h * 0.6f, 3, shade(c, 0.6f));
        img.line(cx, base - h * 0.75f, cx, base - h * 0.35f, 3, shade(c, 0.6f));
        mottle(cx - w / 2, base - h, cx + w / 2, base, 0.15f, 0.5f, 23);
    }
    void window(float x0, float y0, float x1, float y1, Color frame, Color skyTop, Color skyBottom) {
        img.fillRect(x0 - 10, y0 - 10, x1 + 10, y1 + 10, frame);
        vgrad(y0, y1, skyTop, skyBottom, x0, x1);
        img.fillRect((x0 + x1) / 2 - 4, y0, (x0 + x1) / 2 + 4, y1, frame);
        img.fillRect(x0, (y0 + y1) / 2 - 4, x1, (y0 + y1) / 2 + 4, frame);
        img.fillRect(x0 - 16, y1 + 8, x1 + 16, y1 + 20, shade(frame, 1.15f));
        surfaces.push_back({x0 - 10, x1 + 10, y1 + 9});
    }
    void door(float x0, float y0, float x1, float y1, Color c) {
        img.fillRect(x0 - 8, y0 - 8, x1 + 8, y1, shade(c, 0.6f));
        img.fillRect(x0, y0, x1, y1, c);
        img.fillRect(x0 + 12, y0 + 14, x1 - 12, (y0 + y1) / 2 - 8, shade(c, 0.85f));
        img.fillRect(x0 + 12, (y0 + y1) / 2 + 8, x1 - 12, y1 - 14, shade(c, 0.85f));
        img.fillEllipse(x1 - 16, (y0 + y1) / 2, 5, 5, rgb(0xD9B34A));
    }
    void glow(float cx, float cy, float r, Color c, float amount) {
        for (int y = std::max(0, int(cy - r)); y < std::min(H, int(cy + r)); ++y)
            for (int x = std::max(0, int(cx - r)); x < std::min(W, int(cx + r)); ++x) {
                float d = std::hypot(x - cx, y - cy) / r;
                if (d >= 1) continue;
                float t = (1 - d) * (1 - d) * amount;
                float* p = img.at(x, y);
                p[0] = std::min(1.0f, p[0] + c.r * t);
                p[1] = std::min(1.0f, p[1] + c.g * t);
                p[2] = std::min(1.0f, p[2] + c.b * t);
            }
    }
    // Low drifting fog: stacked soft ellipses, densest in the middle.
    void fog(int banks) {
        for (int i = 0; i < banks; ++i) {
            float cx = rng.range(250, 1000), cy = rng.range(380, 570), rx = rng.range(140, 260);
            for (int k = 0; k < 8; ++k)
                img.fillEllipse(cx, cy, rx * (1 - k * 0.1f), 26 * (1 - k * 0.1f), Color{0.85f, 0.85f, 0.95f, 0.03f});
        }
    }
    void vignette(float amount) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float dx = (x - 612.0f) / 520.0f, dy = (y - 300.0f) / 380.0f;
                float f = 1 - amount * std::min(1.0f, dx * dx + dy * dy) * 0.9f;
                float* p = img.at(x, y);
                for (int k = 0; k < 3; ++k) p[k] *= f;
            }
    }
    // Soft painterly finish: a blurred copy laid over the sharp one, with brush-stroke texture.
    void painterly() {
        Image soft = img;
        boxBlur(soft, 2, 2);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float stroke = fbm(x * 0.09f + y * 0.03f, y * 0.012f - x * 0.01f, seed + 99, 3);
                float t = 0.35f + 0.4f * stroke;
                float f = 0.96f + 0.08f * fbm(x * 0.07f, y * 0.05f, seed + 131, 2);
                float* p = img.at(x, y);
                const float* s = soft.at(x, y);
                for (int k = 0; k < 3; ++k) p[k] = std::min(1.0f, (p[k] * (1 - t) + s[k] * t) * f);
                p[3] = 1.0f;
            }
    }
    Color localColor(int x0, int y0, int x1, int y1) const {
        float acc[3] = {0, 0, 0};
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(H, y1); y += 2)
            for (int x = std::max(0, x0); x < std::min(W, x1); x += 2) {
                const float* p = img.at(x, y);
                for (int k = 0; k < 3; ++k) acc[k] += p[k];
                ++n;
            }
        if (n == 0) return {0.5f, 0.5f, 0.5f, 1};
        return {acc[0] / n, acc[1] / n, acc[2] / n, 1};
    }
};

// ---- the fifteen scenes -------------------------------------------------------------------------

void paintOutdoorBase(Painter& p, Color skyTop, Color skyBottom, float horizon, Color groundTop, Color groundBottom) {
    p.vgrad(0, horizon, skyTop, skyBottom);
    p.vgrad(horizon, H, groundTop, groundBottom);
    p.mottle(0, horizon, W, H, 0.03f, 0.4f, 3);
    p.mottle(0, 0, W, horizon, 0.006f, 0.15f, 5);
}

void hills(Painter& p, float base, float amp, Color c, uint32_t s) {
    std::vector<float> poly;
    for (int x = 0; x <= W; x += 16) {
        poly.push_back(float(x));
        poly.push_back(base - amp * fbm(x * 0.004f, 0.5f, p.seed + s, 3) * 2);
    }
    poly.push_back(W);
    poly.push_back(H);
    poly.push_back(0);
    poly.push_back(H);
    p.img.fillPolygon(poly, c);
}

void paint(Painter& p, int scene) {
    auto& r = p.rng;
    switch (scene) {
    case 1: {  // Balcony: dusk over the roofs, a railing, planters and a little table
        p.vgrad(0, 330, rgb(0x3B4C7A), rgb(0xE8A26A));
        hills(p, 300, 60, rgb(0x4A4060), 1);
        for (int i = 0; i < 12; ++i) {
            float x = 200 + i * 75 + r.range(-10, 10), h = r.range(60, 140);
            p.img.fillRect(x, 330 - h, x + r.range(40, 70), 340, shade(rgb(0x5A4A5E), r.range(0.8f, 1.1f)));
        }
        p.bricks(0, 0, 300, 600, rgb(0xB0705A), 64, 28);
        p.planks(0, 470, W, H, rgb(0x8C6B4A), 26, false);
        p.surfaces.push_back({300, 1010, 470});
        p.grounds.push_back({320, 1010, 520, 592});
        // railing
        p.img.fillRect(300, 330, W, 344, rgb(0x3C3530));
        for (float x = 310; x < W; x += 38) p.img.fillRoundRect(x, 344, x + 12, 470, 5, rgb(0x4A403A));
        p.img.fillRect(300, 452, W, 462, rgb(0x3C3530));
        p.surfaces.push_back({320, 1010, 331});
        p.table(560, 800, 395, 520, rgb(0x9A6A3C));
        p.shelf(232, 298, 170, rgb(0x7A5636));
        p.shelf(232, 298, 300, rgb(0x7A5636));
        for (float x : {360.0f, 880.0f}) {
            p.img.fillPolygon({x - 40, 470, x + 40, 470, x + 30, 540, x - 30, 540}, rgb(0xA8542E));
            p.tree(x, 470, 6, 40, rgb(0x3E5A2A), rgb(0x4F8A3A));
        }
        // pergola overhead, a hanging flower box and a plant stand
        p.img.fillRect(300, 96, W, 110, rgb(0x5A4030));
        for (float x : {330.0f, 990.0f}) p.img.fillRect(x, 110, x + 14, 331, rgb(0x4A3428));
        p.surfaces.push_back({350, 980, 97});
        p.img.fillRect(640, 110, 644, 200, rgb(0x3A3028));
        p.img.fillRect(820, 110, 824, 200, rgb(0x3A3028));
        p.shelf(600, 860, 200, rgb(0x7A5636));
        p.shelf(420, 540, 250, rgb(0x7A5636));
        p.glow(900, 200, 220, rgb(0xFFB070), 0.35f);
        p.foreground(Cover::Leaves, rgb(0x3F7A34), rgb(0x6DAA48), "ivy leaves", "flower pot");
        break;
    }
    case 2: {  // Hospital Room
        p.vgrad(0, 430, rgb(0xBFD8C8), rgb(0x9CBFAE));
        p.mottle(0, 0, W, 430, 0.01f, 0.15f, 3);
        p.img.fillRect(0, 380, W, 430, rgb(0x86A898));
        p.vgrad(430, H, rgb(0xC8C8BE), rgb(0x8E8E84));
        for (float x = 0; x < W; x += 64) p.img.fillRect(x, 430, x + 2, H, rgb(0x7A7A72));
        p.grounds.push_back({240, 1010, 470, 592});
        p.window(640, 60, 900, 240, rgb(0xE8E8E0), rgb(0x8EC3E8), rgb(0xD8ECF4));
        // bed
        p.img.fillRect(300, 300, 320, 470, rgb(0x8A9AA8));
        p.img.fillRect(580, 330, 596, 470, rgb(0x8A9AA8));
        p.img.fillRoundRect(300, 330, 596, 380, 10, rgb(0xF2F2EE));
        p.img.fillRoundRect(306, 318, 400, 342, 10, rgb(0xFFFFFF));
        p.img.fillRect(300, 378, 596, 400, rgb(0x6C8CA8));
        p.surfaces.push_back({330, 580, 332});
        // bedside cabinet and shelves
        p.img.fillRect(640, 360, 760, 470, rgb(0xD8D0C0));
        p.img.fillRect(648, 380, 752, 384, rgb(0xA8A090));
        p.surfaces.push_back({642, 758, 360});
        p.shelf(250, 520, 160, rgb(0xC8C0B0));
        p.shelf(780, 1010, 300, rgb(0xC8C0B0));
        p.shelf(920, 1010, 150, rgb(0xC8C0B0));
        p.shelf(330, 560, 250, rgb(0xC8C0B0));
        p.frame(560, 40, 680, 150, rgb(0x9A8A70), rgb(0xE8E4D8));
        p.foreground(Cover::Cloth, rgb(0xE8ECEE), rgb(0xB8C8D8), "towel", "medicine box");
        break;
    }
    case 3: case 5: {  // Woods Entrance / Haunted Woods
        bool haunted = scene == 5;
        paintOutdoorBase(p, haunted ? rgb(0x1E1B3A) : rgb(0x8FC4E8), haunted ? rgb(0x5A4A78) : rgb(0xE8F0D8), 360,
                         haunted ? rgb(0x3A3A38) : rgb(0x6E8A3A), haunted ? rgb(0x22261E) : rgb(0x4A5E2A));
        if (haunted) p.img.fillEllipse(820, 110, 48, 48, rgb(0xF0E8C8));
        hills(p, 340, 40, haunted ? rgb(0x2A2840) : rgb(0x5E8A58), 2);
        for (int i = 0; i < 9; ++i) {
            float x = 220 + i * 100 + r.range(-30, 30);
            if (haunted)
                p.deadTree(x, 370 + r.range(0, 20), r.range(200, 300), rgb(0x1A1614));
            else
                p.tree(x, 372, 18, r.range(160, 240), rgb(0x5A4028), rgb(0x3E7A34));
        }
        // low limbs on a few of the nearer trunks
        for (auto [bx, by, reach] : {std::tuple{400.0f, 250.0f, 130.0f}, {800.0f, 230.0f, -140.0f}, {940.0f, 290.0f, 70.0f}})
            p.branch(bx, by, reach, 16, haunted ? rgb(0x1A1614) : rgb(0x5A4028), haunted ? Color{0, 0, 0, 0} : rgb(0x3E7A34));
        for (auto [bx, by, reach] : {std::tuple{560.0f, 150.0f, 150.0f}, {700.0f, 300.0f, -130.0f}})
            p.branch(bx, by, reach, 14, haunted ? rgb(0x1A1614) : rgb(0x5A4028), haunted ? Color{0, 0, 0, 0} : rgb(0x3E7A34));
        // path
        p.img.fillPolygon({560, 360, 660, 360, 860, 600, 420, 600}, haunted ? rgb(0x4A4038) : rgb(0xA88A5A));
        p.mottle(420, 360, 860, 600, 0.05f, 0.4f, 9);
        p.grounds.push_back({240, 1010, 400, 592});
        p.rock(330, 470, 70, 45, haunted ? rgb(0x55525A) : rgb(0x8A8478));
        p.rock(930, 430, 60, 40, haunted ? rgb(0x55525A) : rgb(0x8A8478));
        // a fallen log and a stump
        p.img.fillRoundRect(640, 500, 900, 540, 20, haunted ? rgb(0x3A2C22) : rgb(0x6A4A2E));
        p.img.fillEllipse(900, 520, 14, 20, haunted ? rgb(0x5A4A3A) : rgb(0xB08A5A));
        p.surfaces.push_back({660, 890, 502});
        p.img.fillRect(250, 330, 320, 392, haunted ? rgb(0x2E2620) : rgb(0x5E4028));
        p.img.fillEllipse(285, 330, 35, 10, haunted ? rgb(0x5A4A3A) : rgb(0xC09A66));
        p.surfaces.push_back({256, 314, 330});
        if (!haunted) {  // the entrance gate
            p.img.fillRect(540, 200, 556, 380, rgb(0x5A4028));
            p.img.fillRect(680, 200, 696, 380, rgb(0x5A4028));
            p.img.fillRect(530, 196, 706, 216, rgb(0x6A4A2E));
            p.surfaces.push_back({540, 696, 197});
        }
        p.grass(240, 1010, 380, 598, 700, haunted ? rgb(0x3A4030) : rgb(0x5A8A30));
        if (haunted) {
            p.fog(6);
            p.light = 0.82f;
        }
        if (haunted)
            p.foreground(Cover::Leaves, rgb(0x2E3426), rgb(0x4A4A3A), "dead leaves", "bramble");
        else
            p.foreground(Cover::Grass, rgb(0x4E7A2A), rgb(0x7AA648), "grass", "bush");
        break;
    }
    case 4: case 12: {  // Antique Shop / Hallway
        bool shop = scene == 4;
        if (shop) {
            p.planks(0, 0, W, 520, rgb(0x7A5230), 48, true);
        } else {
            p.vgrad(0, 360, rgb(0x7A3E3E), rgb(0x6A3434));
            for (float x = 0; x < W; x += 40)
                for (float y = 20; y < 360; y += 60) p.img.fillEllipse(x + ((int(y) / 60) % 2) * 20, y, 6, 10, rgb(0x9A5A48, 0.7f));
            p.planks(0, 360, W, 520, rgb(0x5A3A24), 40, true);
            p.img.fillRect(0, 352, W, 366, rgb(0x3E2818));
        }
        p.planks(0, 520, W, H, rgb(0x6A4426), 20, false);
        p.grounds.push_back({240, 1010, 532, 592});
        if (shop) {
            for (float y : {110.0f, 230.0f, 350.0f}) p.shelf(240, 600, y, rgb(0x9A6A3C));
            p.shelf(700, 1010, 140, rgb(0x9A6A3C));
            p.shelf(700, 1010, 280, rgb(0x9A6A3C));
            p.frame(620, 40, 690, 130, rgb(0xC8A050), rgb(0x4A3A2A));
            p.shelf(620, 700, 300, rgb(0x9A6A3C));
            p.table(620, 1000, 410, 545, rgb(0x8A5A30));  // the counter
            p.img.fillRect(622, 424, 998, 545, rgb(0x74482A));
            p.glow(500, 60, 260, rgb(0xFFD08A), 0.3f);
            p.foreground(Cover::Cloth, rgb(0x7A2A2A), rgb(0xA8463A), "velvet cloth", "vase");
        } else {
            p.door(300, 170, 420, 520, rgb(0x6A4226));
            p.door(860, 170, 980, 520, rgb(0x6A4226));
            p.img.fillRect(520, 90, 720, 230, rgb(0xC8A050));
            p.img.fillRect(532, 102, 708, 218, rgb(0x4A6A5A));
            p.table(480, 780, 400, 545, rgb(0x7A4A2A));
            p.shelf(440, 820, 290, rgb(0x6A4226));
            p.shelf(440, 560, 160, rgb(0x6A4226));
            p.shelf(730, 850, 160, rgb(0x6A4226));
            p.table(250, 300, 470, 545, rgb(0x7A4A2A));
            p.shelf(280, 440, 140, rgb(0x6A4226));
            p.shelf(860, 1010, 140, rgb(0x6A4226));
            p.frame(600, 20, 700, 80, rgb(0xC8A050), rgb(0x5A3A3A));
            p.img.fillRect(240, 560, 1010, 580, rgb(0x8A2A2A, 0.8f));
            p.glow(640, 40, 200, rgb(0xFFE0A0), 0.3f);
            p.foreground(Cover::Cloth, rgb(0x3A4A6A), rgb(0x5A6A8A), "scarf", "umbrella stand");
        }
        p.vignette(0.35f);
        break;
    }
    case 6: {  // Well: a stone well in a village yard
        paintOutdoorBase(p, rgb(0x9CC8E0), rgb(0xF0E8D0), 300, rgb(0xA89A80), rgb(0x7A6E5A));
        p.bricks(0, 180, W, 300, rgb(0x9A8E7A), 70, 30);
        p.surfaces.push_back({240, 1010, 181});
        p.img.fillRect(0, 176, W, 186, rgb(0x8A7E6A));
        for (float x = 0; x < W; x += 50)
            for (float y = 320; y < H; y += 36) p.img.fillRoundRect(x + ((int(y) / 36) % 2) * 25, y, x + 46 + ((int(y) / 36) % 2) * 25, y + 32, 6, shade(rgb(0x9A8E76), r.range(0.85f, 1.1f)));
        p.grounds.push_back({240, 1010, 330, 592});
        // the well
        p.img.fillEllipse(600, 470, 150, 40, rgb(0x5A5248));
        p.bricks(450, 380, 750, 470, rgb(0x8A8272), 50, 24);
        p.img.fillEllipse(600, 380, 150, 34, rgb(0x9A9282));
        p.img.fillEllipse(600, 380, 126, 24, rgb(0x1A1812));
        p.img.fillRect(462, 200, 478, 380, rgb(0x5A3E26));
        p.img.fillRect(722, 200, 738, 380, rgb(0x5A3E26));
        p.img.fillPolygon({430, 210, 600, 130, 770, 210, 750, 222, 600, 150, 450, 222}, rgb(0x7A4A2E));
        p.surfaces.push_back({470, 730, 362});
        p.img.fillRect(478, 250, 722, 262, rgb(0x5A3E26));  // the winch bar
        p.surfaces.push_back({490, 710, 251});
        p.shelf(260, 420, 240, rgb(0x7A5A3A));
        p.shelf(790, 990, 240, rgb(0x7A5A3A));
        p.shelf(820, 980, 90, rgb(0x7A5A3A));
        // a barrel
        p.img.fillRoundRect(820, 400, 920, 520, 24, rgb(0x7A5230));
        for (float y : {420.0f, 500.0f}) p.img.fillRect(820, y, 920, y + 6, rgb(0x3A3A3A));
        p.img.fillEllipse(870, 402, 48, 10, rgb(0x9A7048));
        p.surfaces.push_back({830, 910, 400});
        p.foreground(Cover::Rock, rgb(0x8A8272), rgb(0xA89E8A), "stone", "water pail");
        break;
    }
    case 7: {  // Ruined House
        p.vgrad(0, 520, rgb(0xA89A84), rgb(0x7A6E5E));
        p.mottle(0, 0, W, 520, 0.02f, 0.5f, 3);
        p.img.fillPolygon({600, 0, 900, 0, 860, 120, 760, 180, 640, 110}, rgb(0x8EB4D0));
        p.img.fillPolygon({620, 20, 700, 20, 690, 60, 640, 70}, rgb(0xB8D4E4));
        for (int i = 0; i < 14; ++i) {
            float x = r.range(240, 1000), y = r.range(20, 480);
            p.img.line(x, y, x + r.range(-60, 60), y + r.range(20, 80), 2, rgb(0x4A4034));
        }
        p.planks(0, 520, W, H, rgb(0x5E4A36), 22, false);
        p.grounds.push_back({240, 1010, 540, 592});
        p.img.line(300, 120, 620, 380, 26, rgb(0x4A3624));  // fallen beam
        p.shelf(260, 520, 200, rgb(0x6A5038));
        p.shelf(720, 1000, 260, rgb(0x6A5038));
        p.table(560, 860, 420, 540, rgb(0x6A4A30));
        p.shelf(300, 480, 90, rgb(0x6A5038));
        p.shelf(880, 1010, 130, rgb(0x6A5038));
        p.shelf(480, 620, 310, rgb(0x6A5038));
        for (int i = 0; i < 10; ++i) p.rock(r.range(260, 1000), r.range(560, 596), r.range(10, 22), r.range(6, 12), rgb(0x8A7E6E), false);
        p.window(260, 300, 420, 430, rgb(0x4A3A2A), rgb(0x6A8AA0), rgb(0xA8B8C0));
        p.vignette(0.3f);
        p.foreground(Cover::Plank, rgb(0x5A4230), rgb(0x7A5A3E), "broken board", "rubble");
        p.light = 0.92f;
        break;
    }
    case 8: case 11: {  // Swamp / Riverbank
        bool swamp = scene == 8;
        paintOutdoorBase(p, swamp ? rgb(0x6A7A5A) : rgb(0x7AB8E8), swamp ? rgb(0xB8B890) : rgb(0xE8F4F0), 260,
                         swamp ? rgb(0x3A4A2E) : rgb(0x4A7AA0), swamp ? rgb(0x2A3422) : rgb(0x2E5A7A));
        hills(p, 250, 30, swamp ? rgb(0x4A5A3A) : rgb(0x5A8A4A), 3);
        for (int i = 0; i < 10; ++i) {
            float x = 220 + i * 90 + r.range(-20, 20);
            if (swamp)
                p.deadTree(x, 268, r.range(120, 190), rgb(0x2E2A22));
            else
                p.tree(x, 262, 10, r.range(80, 130), rgb(0x5A4028), rgb(0x3E7A34));
        }
        // water with ripples
        for (int i = 0; i < 60; ++i) {
            float x = r.range(200, W), y = r.range(280, 420);
            p.img.line(x, y, x + r.range(20, 60), y, 2, Color{1, 1, 1, 0.15f});
        }
        // near bank
        std::vector<float> bank;
        for (int x = 0; x <= W; x += 16) {
            bank.push_back(float(x));
            bank.push_back(430 + 40 * fbm(x * 0.006f, 2.5f, p.seed + 4, 3) - 20);
        }
        bank.insert(bank.end(), {float(W), float(H), 0, float(H)});
        p.img.fillPolygon(bank, swamp ? rgb(0x4A4A2E) : rgb(0xC8B080));
        p.mottle(0, 400, W, H, 0.04f, 0.5f, 13);
        p.grounds.push_back({240, 1010, 470, 592});
        if (swamp) {
            for (int i = 0; i < 8; ++i) p.img.fillEllipse(r.range(260, 1000), r.range(300, 410), r.range(16, 26), 7, rgb(0x4E7A34));
            p.img.fillRoundRect(420, 376, 760, 404, 14, rgb(0x4A3826));
            p.surfaces.push_back({440, 740, 378});
            for (int i = 0; i < 40; ++i) {
                float x = r.range(230, 1010), y = r.range(430, 480);
                p.img.line(x, y, x + r.range(-8, 8), y - r.range(40, 90), 3, rgb(0x5A6A30));
            }
            p.light = 0.88f;
        } else {
            p.img.fillRect(700, 330, 1010, 346, rgb(0x7A5A3A));  // a little jetty
            for (float x = 710; x < 1010; x += 60) p.img.fillRect(x, 346, x + 10, 430, rgb(0x5A4028));
            p.surfaces.push_back({705, 1005, 331});
            p.rock(320, 470, 60, 36, rgb(0x8A8478));
            p.rock(560, 500, 70, 40, rgb(0x9A9488));
        }
        p.branch(1024, 150, -300, 22, swamp ? rgb(0x2E2A22) : rgb(0x5A4028), swamp ? Color{0, 0, 0, 0} : rgb(0x3E7A34));
        p.branch(300, 190, 200, 16, swamp ? rgb(0x2E2A22) : rgb(0x5A4028), swamp ? Color{0, 0, 0, 0} : rgb(0x3E7A34));
        p.branch(620, 200, 160, 14, swamp ? rgb(0x2E2A22) : rgb(0x5A4028), swamp ? Color{0, 0, 0, 0} : rgb(0x3E7A34));
        p.branch(880, 220, -130, 14, swamp ? rgb(0x2E2A22) : rgb(0x5A4028), swamp ? Color{0, 0, 0, 0} : rgb(0x3E7A34));
        for (float x : {300.0f, 880.0f}) p.rock(x, 400, 46, 22, swamp ? rgb(0x5A5A48) : rgb(0x8A8478));
        if (swamp) {  // a drifting log
            p.img.fillRoundRect(780, 318, 980, 338, 10, rgb(0x4A3826));
            p.surfaces.push_back({795, 965, 320});
        }
        p.grass(230, 1010, 440, 598, 500, swamp ? rgb(0x5A6A30) : rgb(0x6A9A3A));
        if (swamp)
            p.foreground(Cover::Grass, rgb(0x4A5A2A), rgb(0x6A7A3A), "reeds", "mud mound");
        else
            p.foreground(Cover::Rock, rgb(0x8A8478), rgb(0xA8A294), "pebbles", "boulder");
        break;
    }
    case 9: {  // Bridge
        paintOutdoorBase(p, rgb(0x8AB8E0), rgb(0xF0E8D8), 300, rgb(0x3A6A8A), rgb(0x2A4A6A));
        hills(p, 290, 50, rgb(0x5A8A5A), 5);
        for (int i = 0; i < 50; ++i) {
            float x = r.range(200, W), y = r.range(310, 420);
            p.img.line(x, y, x + r.range(20, 50), y, 2, Color{1, 1, 1, 0.18f});
        }
        // deck in perspective
        p.img.fillPolygon({200, 420, W, 420, W, H, 200, H}, rgb(0x8A6440));
        for (float y = 420; y < H; y += 18) p.img.fillRect(200, y, W, y + 2, rgb(0x4A3420));
        p.mottle(200, 420, W, H, 0.03f, 0.3f, 17);
        p.grounds.push_back({240, 1010, 450, 592});
        // railing posts and rails
        for (float x = 240; x < W; x += 130) {
            p.img.fillRect(x, 300, x + 22, 440, rgb(0x5A3E26));
            p.img.fillRect(x - 4, 294, x + 26, 304, rgb(0x6A4A2E));
        }
        p.img.fillRect(220, 320, W, 334, rgb(0x6A4A2E));
        p.img.fillRect(220, 380, W, 392, rgb(0x6A4A2E));
        p.surfaces.push_back({240, 1010, 321});
        p.surfaces.push_back({240, 1010, 381});
        // an overhead beam on tall posts, and the lantern's arm
        for (float x : {240.0f, 890.0f}) p.img.fillRect(x, 180, x + 22, 300, rgb(0x5A3E26));
        p.img.fillRect(230, 170, 922, 186, rgb(0x6A4A2E));
        p.surfaces.push_back({250, 600, 171});
        p.surfaces.push_back({660, 910, 171});
        p.img.fillRect(940, 220, 1010, 232, rgb(0x6A4A2E));
        p.surfaces.push_back({944, 1006, 221});
        // lantern post
        p.img.fillRect(620, 120, 632, 300, rgb(0x2A2A2A));
        p.img.fillRoundRect(606, 96, 646, 136, 6, rgb(0xE8C870));
        p.glow(626, 116, 120, rgb(0xFFE0A0), 0.35f);
        p.foreground(Cover::Plank, rgb(0x6A4A2E), rgb(0x8A6440), "loose plank", "crate");
        break;
    }
    case 10: {  // Barn
        p.planks(0, 0, W, 500, rgb(0x8A4A30), 52, true);
        p.img.fillRect(0, 150, W, 172, rgb(0x5A3420));  // loft beam
        p.surfaces.push_back({240, 1010, 151});
        p.vgrad(500, H, rgb(0xC8A860), rgb(0x9A7E40));
        p.grass(200, W, 500, 600, 1200, rgb(0xE0C070));
        p.grounds.push_back({240, 1010, 530, 592});
        // hay bales
        for (float x : {260.0f, 420.0f, 820.0f}) {
            p.img.fillRoundRect(x, 420, x + 150, 520, 12, rgb(0xD8B860));
            p.grass(x + 4, x + 146, 430, 520, 120, rgb(0xB89840));
            p.surfaces.push_back({x + 8, x + 142, 421});
        }
        p.img.fillRoundRect(320, 330, 470, 420, 12, rgb(0xD0B058));
        p.grass(324, 466, 340, 420, 100, rgb(0xB89840));
        p.surfaces.push_back({328, 462, 331});
        p.shelf(600, 780, 260, rgb(0x6A4026));
        p.shelf(860, 1010, 300, rgb(0x6A4026));
        p.shelf(620, 780, 60, rgb(0x6A4026));
        p.frame(880, 170, 990, 270, rgb(0x5A3420), rgb(0xC8B890));
        p.shelf(250, 400, 240, rgb(0x6A4026));
        p.img.fillRect(620, 0, 660, 40, rgb(0xE8E0C0, 0.4f));
        p.glow(640, 60, 260, rgb(0xFFE8B0), 0.25f);
        p.vignette(0.3f);
        p.foreground(Cover::Grass, rgb(0xC8A850), rgb(0xE8C870), "straw", "sack");
        break;
    }
    case 13: {  // Crossroads
        paintOutdoorBase(p, rgb(0xE8A070), rgb(0xF8E0B0), 280, rgb(0x8AA04A), rgb(0x5A7A30));
        hills(p, 270, 40, rgb(0x7A9A5A), 6);
        p.img.fillPolygon({560, 280, 640, 280, 900, 600, 380, 600}, rgb(0xB89A68));
        p.img.fillPolygon({200, 430, 1024, 380, 1024, 470, 200, 540}, rgb(0xB89A68));
        p.mottle(200, 280, W, H, 0.05f, 0.4f, 19);
        p.grounds.push_back({240, 1010, 330, 592});
        p.fence(240, 520, 300, 400, rgb(0x8A6A44));
        p.surfaces.push_back({240, 520, 325});
        p.img.fillRect(760, 150, 776, 420, rgb(0x5A3E26));  // signpost
        p.img.fillPolygon({690, 170, 850, 170, 870, 190, 850, 210, 690, 210}, rgb(0x8A6440));
        p.img.fillPolygon({700, 240, 860, 240, 860, 278, 700, 278, 680, 259}, rgb(0x7A5A38));
        p.surfaces.push_back({700, 845, 171});
        p.surfaces.push_back({705, 855, 241});
        p.branch(972, 200, -120, 14, rgb(0x5A4028), rgb(0x4A7A34));
        p.rock(600, 300, 50, 24, rgb(0x9A9488));
        p.rock(900, 470, 60, 36, rgb(0x9A9488));
        p.tree(980, 300, 16, 180, rgb(0x5A4028), rgb(0x4A7A34));
        p.grass(230, 1010, 300, 598, 600, rgb(0x5A8A30));
        p.foreground(Cover::Grass, rgb(0x5A8A30), rgb(0x8AB048), "tall grass", "milestone");
        break;
    }
    case 14: {  // Cemetery
        paintOutdoorBase(p, rgb(0x2A2A4A), rgb(0x8A6A7A), 320, rgb(0x3A4A34), rgb(0x222C20));
        p.img.fillEllipse(300, 90, 40, 40, rgb(0xE8E4D0));
        hills(p, 310, 30, rgb(0x2A3030), 7);
        p.deadTree(920, 340, 260, rgb(0x18161A));
        // iron fence at the back
        for (float x = 200; x < W; x += 22) p.img.line(x, 260, x, 330, 3, rgb(0x181818));
        p.img.fillRect(200, 280, W, 284, rgb(0x181818));
        // crypt
        p.img.fillRect(620, 170, 820, 340, rgb(0x6A6A70));
        p.img.fillPolygon({600, 180, 720, 120, 840, 180}, rgb(0x5A5A60));
        p.img.fillRect(690, 240, 750, 340, rgb(0x2A2A2E));
        p.surfaces.push_back({600, 840, 180});
        p.grounds.push_back({240, 1010, 380, 592});
        p.branch(920, 170, -200, 16, rgb(0x18161A));
        p.branch(926, 230, 90, 12, rgb(0x18161A));
        p.ledge(300, 460, 200, rgb(0x4A4A50));
        for (int i = 0; i < 7; ++i) {
            float x = 270 + i * 115 + r.range(-10, 10), base = r.range(400, 470);
            float tw = r.range(60, 80), th = r.range(80, 110);
            p.tombstone(x, base, tw, th, shade(rgb(0x8A8A8E), r.range(0.8f, 1.1f)));
            p.surfaces.push_back({x - tw * 0.3f, x + tw * 0.3f, base - th + 4});
        }
        p.grass(230, 1010, 340, 598, 500, rgb(0x3A4A30));
        p.fog(6);
        p.light = 0.85f;
        p.foreground(Cover::Leaves, rgb(0x3A3A2A), rgb(0x5A4A2E), "dry leaves", "broken stone");
        break;
    }
    case 15: {  // Cave
        p.img.clear(rgb(0x2A2420));
        p.mottle(0, 0, W, H, 0.01f, 0.9f, 3);
        p.mottle(0, 0, W, H, 0.05f, 0.4f, 5);
        // rock walls and ledges
        for (int i = 0; i < 12; ++i) {
            float x = r.range(200, W), w = r.range(30, 60);
            p.img.fillPolygon({x - w, 0, x + w, 0, x, r.range(60, 140)}, rgb(0x3A322A));
        }
        p.img.fillPolygon({200, 460, 1024, 430, 1024, 600, 200, 600}, rgb(0x4A4036));
        p.mottle(200, 430, W, H, 0.04f, 0.6f, 21);
        p.grounds.push_back({240, 1010, 480, 592});
        for (auto [x0, x1, y] : {std::tuple{260.0f, 520.0f, 230.0f}, {640.0f, 980.0f, 180.0f}, {520.0f, 800.0f, 340.0f}}) {
            p.img.fillPolygon({x0, y, x1, y, x1 - 20, y + 30, x0 + 30, y + 36}, rgb(0x5A4E40));
            p.img.fillRect(x0, y, x1, y + 4, rgb(0x7A6A58));
            p.surfaces.push_back({x0 + 6, x1 - 6, y + 2});
        }
        p.ledge(280, 440, 100, rgb(0x5A4E40));
        p.ledge(820, 1000, 300, rgb(0x5A4E40));
        p.ledge(560, 700, 60, rgb(0x5A4E40));
        for (int i = 0; i < 6; ++i) {
            float x = r.range(260, 1000), y = r.range(470, 560);
            p.img.fillPolygon({x - 10, y, x, y - r.range(20, 40), x + 10, y}, rgb(0x8A7AC8, 0.8f));
        }
        p.img.fillRect(300, 380, 310, 440, rgb(0x4A3020));
        p.glow(305, 370, 300, rgb(0xFFA050), 0.6f);
        p.glow(800, 300, 260, rgb(0xFF9040), 0.35f);
        p.vignette(0.45f);
        p.light = 0.85f;
        p.foreground(Cover::Rock, rgb(0x4A4036), rgb(0x6A5A4A), "rock", "stalagmite");
        break;
    }
    default:
        break;
    }
    p.painterly();
}

// ---- foreground pieces -----------------------------------------------------------------------------

Image makeCover(Cover kind, float w, float h, Color a, Color b, Rng& r) {
    Image img(int(w) + 4, int(h) + 4);
    switch (kind) {
    case Cover::Leaves:
        for (int i = 0; i < 9; ++i) {
            float cx = r.range(w * 0.15f, w * 0.85f), cy = r.range(h * 0.3f, h * 0.8f);
            float rx = r.range(w * 0.12f, w * 0.22f), ry = rx * 0.55f;
            float ang = r.range(-0.8f, 0.8f);
            std::vector<float> poly;
            for (int k = 0; k < 16; ++k) {
                float t = k / 16.0f * 6.283f;
                float px = std::cos(t) * rx, py = std::sin(t) * ry * (1 - 0.3f * std::cos(t));
                poly.push_back(cx + px * std::cos(ang) - py * std::sin(ang));
                poly.push_back(cy + px * std::sin(ang) + py * std::cos(ang));
            }
            img.fillPolygon(poly, mix(a, b, r.uniform()));
        }
        break;
    case Cover::Grass:
        for (int i = 0; i < int(w * 1.2f); ++i) {
            float x = r.range(2, w), top = r.range(0, h * 0.5f);
            img.line(x, h, x + r.range(-w * 0.1f, w * 0.1f), top, r.range(2, 3.5f), mix(a, b, r.uniform()));
        }
        break;
    case Cover::Plank:
        img.fillPolygon({0, h * 0.3f, w, 0, w, h * 0.65f, 0, h}, a);
        img.fillPolygon({0, h * 0.3f, w, 0, w, h * 0.15f, 0, h * 0.45f}, b);
        img.line(w * 0.2f, h * 0.6f, w * 0.24f, h * 0.6f, 4, shade(a, 0.5f));
        break;
    case Cover::Cloth: {
        std::vector<float> poly{0, h * 0.25f};
        for (int k = 0; k <= 8; ++k) {
            poly.push_back(w * k / 8.0f);
            poly.push_back(h * 0.2f + std::sin(k * 1.3f) * h * 0.08f);
        }
        poly.insert(poly.end(), {w, h, w * 0.7f, h * 0.9f, w * 0.4f, h, 0, h * 0.92f});
        img.fillPolygon(poly, a);
        for (int k = 1; k < 4; ++k) img.line(w * k / 4.0f, h * 0.3f, w * k / 4.0f + 4, h * 0.95f, 3, shade(b, 0.9f));
        break;
    }
    case Cover::Rock:
    case Cover::Paper:
        img.fillPolygon({0, h, w * 0.1f, h * 0.4f, w * 0.4f, h * 0.05f, w * 0.8f, h * 0.2f, w, h * 0.7f, w * 0.9f, h}, a);
        img.fillPolygon({w * 0.2f, h * 0.45f, w * 0.42f, h * 0.15f, w * 0.7f, h * 0.3f, w * 0.45f, h * 0.5f}, b);
        break;
    }
    Image noiseLayer = img;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float f = 0.85f + 0.3f * fbm(x * 0.15f, y * 0.15f, uint32_t(r.next() & 0xFF) + 5, 2);
            float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = std::min(p[3], p[k] * f);
        }
    return img;
}

// ---- placement -----------------------------------------------------------------------------------

struct Piece {
    std::string name;
    std::string plural;
    Image img;
    int x = 0, y = 0;
    int kind = 0;  // 1 normal, 5 logo, 6 multiple, 7 overlay, 2 blocking
};

struct Occupancy {
    std::vector<int16_t> id = std::vector<int16_t>(size_t(W) * H, -1);
    // Counts covered opaque pixels, stopping once more than stopAfter are found.
    int overlap(const Image& img, int ox, int oy, int ignore = -2, int stopAfter = 1 << 30) const {
        int n = 0;
        for (int y = 0; y < img.h && n <= stopAfter; ++y)
            for (int x = 0; x < img.w; ++x) {
                int sx = ox + x, sy = oy + y;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                int16_t v = id[size_t(sy) * W + sx];
                if (img.at(x, y)[3] > 0.1f && v >= 0 && v != ignore && ++n > stopAfter) return n;
            }
        return n;
    }
    void mark(const Image& img, int ox, int oy, int16_t v) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                int sx = ox + x, sy = oy + y;
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                if (img.at(x, y)[3] > 0.1f) id[size_t(sy) * W + sx] = v;
            }
    }
};

int opaqueCount(const Image& img) {
    int n = 0;
    for (size_t i = 3; i < img.p.size(); i += 4) n += img.p[i] > 0.1f;
    return n;
}

struct SetRules {
    float minSize, maxSize, maxTurn, tone;
    int normals, covers, blockers;
    std::vector<int> groups;  // member counts
    bool logo;
};

// Finds a resting place for a picture: its bottom on a surface or on the ground.
bool findSpot(Painter& p, Occupancy& occ, const Image& img, Rng& r, int& outX, int& outY, int selfId) {
    float surfLen = 0, groundArea = 0;
    for (auto& s : p.surfaces) surfLen += std::max(0.0f, s.x1 - s.x0);
    for (auto& g : p.grounds) groundArea += (g.x1 - g.x0) * (g.y1 - g.y0) / 60.0f;
    // The floor takes a third of the tries at most, so the shelves, sills and branches higher up get
    // their share; once those are full the floor still catches what is left.
    if (surfLen > 0) groundArea = std::min(groundArea, surfLen * 0.5f);
    for (int attempt = 0; attempt < 400; ++attempt) {
        float x, bottom;
        float pick = r.range(0, surfLen + groundArea);
        if (pick < surfLen) {
            const Surface* s = &p.surfaces[0];
            for (auto& c : p.surfaces) {
                float len = std::max(0.0f, c.x1 - c.x0);
                if (pick < len) {
                    s = &c;
                    break;
                }
                pick -= len;
            }
            if (s->x1 - s->x0 < img.w * 0.7f) continue;
            x = r.range(s->x0 - img.w * 0.15f, s->x1 - img.w * 0.85f);
            bottom = s->y + r.range(1, 4);
        } else {
            const Ground& g = p.grounds[size_t(r.irange(0, int(p.grounds.size()) - 1))];
            x = r.range(g.x0, g.x1 - img.w);
            bottom = r.range(g.y0, g.y1);
        }
        int ix = int(std::lround(x)), iy = int(std::lround(bottom - img.h));
        if (ix < PLAY_X0 || ix + img.w > PLAY_X1 || iy < PLAY_Y0 || iy + img.h > PLAY_Y1) continue;
        if (occ.overlap(img, ix, iy, selfId, 0) > 0) continue;  // items never hide each other
        outX = ix;
        outY = iy;
        return true;
    }
    return false;
}

// The game hit-tests at half resolution against full opacity: an item needs a solid 2 x 2 block.
bool hasSolidBlock(const Image& img) {
    for (int y = 0; y + 1 < img.h; y += 2)
        for (int x = 0; x + 1 < img.w; x += 2)
            if (img.at(x, y)[3] >= 0.999f && img.at(x + 1, y)[3] >= 0.999f && img.at(x, y + 1)[3] >= 0.999f &&
                img.at(x + 1, y + 1)[3] >= 0.999f)
                return true;
    return false;
}

Image prepareItem(const Image& glyph, float size, float turn, Color local, float tone, float light) {
    float s = size / float(std::max(glyph.w, glyph.h));
    Image small = resized(glyph, std::max(4, int(std::lround(glyph.w * s))), std::max(4, int(std::lround(glyph.h * s))));
    Image turned = rotatedScaled(small, 1.0f, turn);
    Image img = cropVisible(turned);
    multiplyColor(img, local, tone);
    for (size_t i = 0; i < img.p.size(); i += 4)
        for (int k = 0; k < 3; ++k) img.p[i + k] *= light;
    return img;
}

std::string itemFileXml(const std::vector<Piece>& pieces) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto root = doc.append_child("psd2xml");
    root.append_attribute("xmlns") = "http://ns.gloamstead.invalid/psd2xml";
    for (const Piece& pc : pieces) {
        auto it = root.append_child("item");
        it.append_attribute("name") = pc.name.c_str();
        it.append_attribute("locX") = pc.x;
        it.append_attribute("locY") = pc.y;
        if (!pc.plural.empty()) it.append_attribute("plural") = pc.plural.c_str();
    }
    std::ostringstream s;
    doc.save(s, "  ", pugi::format_default | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    return s.str();
}

bool makeSet(const Output& out, int n, char set, Painter& p, const std::vector<CatalogueItem>& cat,
             const std::string& category, const Image& logo, SceneResult& result) {
    Rng r(uint64_t(n) * 1000 + uint64_t(set));
    SetRules rules;
    if (set == 'A')
        rules = {46, 84, 10, 0.10f, 38, 6, 2, {3, 2}, true};
    else if (set == 'B')
        rules = {32, 60, 18, 0.24f, 38, 8, 2, {3, 3}, true};
    else
        rules = {42, 76, 12, 0.12f, 27, 6, 2, {}, false};

    // Choose the objects: the category first in set C, then the rest of the catalogue.
    std::vector<size_t> pool, categoryPool;
    for (size_t i = 0; i < cat.size(); ++i) {
        if (cat[i].glyph.w == 0) continue;
        (cat[i].category == category ? categoryPool : pool).push_back(i);
    }
    r.shuffle(pool);
    r.shuffle(categoryPool);
    std::vector<size_t> chosen;
    std::vector<size_t> groupSources;
    if (set == 'C') {
        if (categoryPool.size() < 20) {
            logLine("scene " + std::to_string(n) + ": category " + category + " has fewer than 20 pictures");
            return false;
        }
        chosen = categoryPool;
        for (size_t k = 0; k < pool.size(); ++k) chosen.push_back(pool[k]);
    } else {
        std::vector<size_t> all = pool;
        all.insert(all.end(), categoryPool.begin(), categoryPool.end());
        r.shuffle(all);
        for (size_t idx : all) {
            if (groupSources.size() < rules.groups.size() && !cat[idx].plural.empty() &&
                cat[idx].label.find("_QUOTE_") == std::string::npos &&
                hasSolidBlock(prepareItem(cat[idx].glyph, rules.minSize * 0.7f, 0, Color{}, 0, 1))) {
                groupSources.push_back(idx);
                continue;
            }
            chosen.push_back(idx);
        }
    }

    Occupancy occ;
    std::vector<Piece> pieces;
    auto place = [&](Piece& pc) -> bool {
        int x, y;
        if (!findSpot(p, occ, pc.img, r, x, y, -2)) return false;
        pc.x = x;
        pc.y = y;
        return true;
    };
    // Blocking pieces go first so that everything else is drawn above them.
    for (int b = 0; b < rules.blockers; ++b) {
        Piece pc;
        pc.kind = 2;
        pc.name = p.blockName + " " + std::to_string(b + 1) + ",bg";
        pc.img = makeCover(p.cover == Cover::Cloth || p.cover == Cover::Plank ? Cover::Rock : p.cover, r.range(60, 90),
                           r.range(40, 60), shade(p.coverA, 0.9f), p.coverB, r);
        if (!place(pc)) continue;
        occ.mark(pc.img, pc.x, pc.y, int16_t(pieces.size()));
        pieces.push_back(std::move(pc));
    }

    auto addItem = [&](const CatalogueItem& ci, const std::string& name, const std::string& plural, int kind, float sizeScale) {
        for (int tries = 0; tries < 4; ++tries) {
            float size = r.range(rules.minSize, rules.maxSize) * sizeScale * (1 - 0.12f * tries);
            float turn = r.range(-rules.maxTurn, rules.maxTurn);
            Piece pc;
            pc.kind = kind;
            pc.name = name;
            pc.plural = plural;
            // Tone toward the colours where it will rest: first find the place with a neutral picture.
            pc.img = prepareItem(ci.glyph, size, turn, Color{0.5f, 0.5f, 0.5f, 1}, 0, 1);
            if (!hasSolidBlock(pc.img)) continue;
            if (!place(pc)) continue;
            Color local = p.localColor(pc.x - 10, pc.y - 10, pc.x + pc.img.w + 10, pc.y + pc.img.h + 10);
            Image toned = prepareItem(ci.glyph, size, turn, local, rules.tone, p.light);
            if (toned.w != pc.img.w || toned.h != pc.img.h) toned = pc.img;
            pc.img = std::move(toned);
            occ.mark(pc.img, pc.x, pc.y, int16_t(pieces.size()));
            pieces.push_back(std::move(pc));
            return true;
        }
        return false;
    };

    // Groups go down before the single items: every member needs a place, while a single item
    // that finds none has a spare to stand in for it.
    for (size_t g = 0; g < groupSources.size(); ++g) {
        const CatalogueItem& ci = cat[groupSources[g]];
        for (int k = 1; k <= rules.groups[g]; ++k)
            addItem(ci, ci.label + "_" + std::to_string(k) + ",nm,mul", ci.plural, 6, 0.85f);
    }
    std::set<std::string> labels;
    std::vector<size_t> normalIdx;
    size_t categoryPlaced = 0;
    // Spare candidates stand in for any that find no room; the category twenty of set C come first.
    for (size_t k = 0; k < chosen.size() && int(normalIdx.size()) < rules.normals; ++k) {
        const CatalogueItem& ci = cat[chosen[k]];
        if (set == 'C' && k >= categoryPool.size() && normalIdx.size() < 20) {
            logLine("scene " + std::to_string(n) + "C: no room for the category items");
            return false;
        }
        if (addItem(ci, ci.label + ",nm", "", 1, 1.0f)) {
            if (k < categoryPool.size()) ++categoryPlaced;
            labels.insert(ci.label);
            normalIdx.push_back(pieces.size() - 1);
        }
    }
    if (rules.logo) {
        CatalogueItem logoItem;
        logoItem.glyph = logo;
        addItem(logoItem, "quillmoorlogo,nm,logo", "", 5, 0.75f);
    }

    // Overlay pieces half cover some normal items; each follows the item it covers.
    std::vector<Piece> ordered;
    std::vector<int> coverFor(pieces.size(), -1);
    std::vector<Piece> covers;
    std::vector<size_t> candidates = normalIdx;
    r.shuffle(candidates);
    int made = 0;
    for (size_t ci : candidates) {
        if (made >= rules.covers) break;
        const Piece& item = pieces[ci];
        int solid = opaqueCount(item.img);
        for (int attempt = 0; attempt < 40; ++attempt) {
            float cw = item.img.w * r.range(0.7f, 1.2f), ch = item.img.h * r.range(0.35f, 0.6f);
            Image cov = makeCover(p.cover, cw, ch, p.coverA, p.coverB, r);
            int cx = item.x + int(r.range(-0.25f, 0.25f) * item.img.w) + (item.img.w - cov.w) / 2;
            int cy = item.y + item.img.h - int(cov.h * r.range(0.55f, 0.95f));
            if (cx < PLAY_X0 - 20 || cx + cov.w > W || cy < 0 || cy + cov.h > H) continue;
            // Must not touch any other piece.
            if (occ.overlap(cov, cx, cy, int(ci), 0) > 0) continue;
            int covered = 0;
            for (int y = 0; y < item.img.h; ++y)
                for (int x = 0; x < item.img.w; ++x) {
                    if (item.img.at(x, y)[3] <= 0.1f) continue;
                    int u = item.x + x - cx, v = item.y + y - cy;
                    if (u >= 0 && v >= 0 && u < cov.w && v < cov.h && cov.at(u, v)[3] > 0.02f) ++covered;
                }
            if (covered * 100 < solid * 15 || covered * 100 > solid * 40) continue;
            // Taps must still reach the item: keep some of its solid 2 x 2 blocks clear of the piece.
            auto under = [&](int x, int y) {
                int u = item.x + x - cx, v = item.y + y - cy;
                return u >= 0 && v >= 0 && u < cov.w && v < cov.h && cov.at(u, v)[3] > 0.0f;
            };
            int clearBlocks = 0;
            for (int y = 0; y + 1 < item.img.h && clearBlocks < 6; ++y)
                for (int x = 0; x + 1 < item.img.w && clearBlocks < 6; ++x)
                    if (((item.x + x) % 2) == 0 && ((item.y + y) % 2) == 0 && item.img.at(x, y)[3] >= 0.999f &&
                        item.img.at(x + 1, y)[3] >= 0.999f && item.img.at(x, y + 1)[3] >= 0.999f &&
                        item.img.at(x + 1, y + 1)[3] >= 0.999f && !under(x, y) && !under(x + 1, y) &&
                        !under(x, y + 1) && !under(x + 1, y + 1))
                        ++clearBlocks;
            if (clearBlocks < 6) continue;
            Piece pc;
            pc.kind = 7;
            pc.name = p.coverName + " " + std::to_string(made + 1) + ",bg2";
            pc.img = std::move(cov);
            pc.x = cx;
            pc.y = cy;
            occ.mark(pc.img, pc.x, pc.y, int16_t(ci));
            coverFor[ci] = int(covers.size());
            covers.push_back(std::move(pc));
            ++made;
            break;
        }
    }

    // File order: blocking pieces, then the normal items (category first in set C, then shuffled),
    // multiples, logo; every overlay right after its item.
    std::vector<size_t> order;
    std::vector<size_t> rest;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind == 2)
            order.push_back(i);
        else
            rest.push_back(i);
    }
    if (set != 'C') r.shuffle(rest);
    // Single items take taps by their box, so a later piece's box can shut an earlier item out.
    // An item left with no solid spot outside the later boxes moves behind them (within its run:
    // set C keeps its category items first).
    auto reachable = [&](const std::vector<size_t>& seq, size_t pos) {
        const Piece& it = pieces[seq[pos]];
        for (int y = 0; y + 1 < it.img.h; ++y)
            for (int x = 0; x + 1 < it.img.w; ++x) {
                if (((it.x + x) % 2) || ((it.y + y) % 2) || it.img.at(x, y)[3] < 0.999f ||
                    it.img.at(x + 1, y + 1)[3] < 0.999f)
                    continue;
                int sx = it.x + x, sy = it.y + y;
                bool hidden = false;
                for (size_t q = pos + 1; q < seq.size() && !hidden; ++q) {
                    const Piece& o = pieces[seq[q]];
                    hidden = sx >= o.x - 6 && sx <= o.x + o.img.w + 6 && sy >= o.y - 6 && sy <= o.y + o.img.h + 6;
                }
                if (!hidden) return true;
            }
        return false;
    };
    size_t runEnd = set == 'C' ? std::min(categoryPlaced, rest.size()) : rest.size();
    for (auto [from, to] : {std::pair{size_t(0), runEnd}, std::pair{runEnd, rest.size()}}) {
        for (int pass = 0; pass < 6; ++pass) {
            bool moved = false;
            for (size_t pos = from; pos < to; ++pos) {
                if (pieces[rest[pos]].kind != 1 || reachable(rest, pos)) continue;
                size_t v = rest[pos];
                rest.erase(rest.begin() + long(pos));
                rest.insert(rest.begin() + long(to) - 1, v);
                moved = true;
            }
            if (!moved) break;
        }
    }
    for (size_t i : rest) order.push_back(i);
    for (size_t i : order) {
        ordered.push_back(pieces[i]);
        if (coverFor[i] >= 0) ordered.push_back(covers[size_t(coverFor[i])]);
    }

    int normals = 0;
    for (auto& pc : ordered) normals += pc.kind == 1;
    if (ordered.size() < 35 || ordered.size() > 55 || normals < (set == 'C' ? 20 : 35)) {
        logLine("scene " + std::to_string(n) + set + ": only " + std::to_string(normals) + " normal items of " +
                std::to_string(ordered.size()));
        return false;
    }

    std::string stem = "HO" + std::to_string(n) + "_" + set;
    std::vector<AtlasEntry> entries;
    for (auto& pc : ordered) entries.push_back({pc.name, pc.img});
    bool ok = writeAtlas(out, stem, entries, true);
    std::string xml = itemFileXml(ordered);
    std::string file = "HO" + std::to_string(n) + "_data_" + set + ".xml";
    ok = ok && writeText(out.hd() + file, xml) && writeText(out.sd() + file, xml);
    if (set == 'A') {
        result.setA.clear();
        for (auto& pc : ordered) result.setA.push_back({pc.name, pc.img, pc.x, pc.y});
    }
    return ok;
}

}  // namespace

void makeScene(const Output& out, int n, const std::vector<CatalogueItem>& catalogue, const std::string& category,
               const Image& logo, SceneResult& result) {
    Painter p(uint32_t(n) * 7919u + 17u);
    paint(p, n);
    result.background = p.img;
    bool ok = writePicture(out, "HO" + std::to_string(n) + "_BG", p.img);
    for (char set : {'A', 'B', 'C'}) ok = makeSet(out, n, set, p, catalogue, category, logo, result) && ok;
    result.ok = ok;
}

}  // namespace contentgen
