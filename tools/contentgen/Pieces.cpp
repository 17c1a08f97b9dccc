#include "Pieces.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// One leaf from its stalk end (x, y), pointing along `ang` radians.
void leaf(Image& img, float x, float y, float len, float width, float ang, Color c) {
    float cs = std::cos(ang), sn = std::sin(ang);
    std::vector<float> poly;
    for (int k = 0; k <= 12; ++k) {
        float t = k / 12.0f, hw = width * std::pow(std::sin(3.1416f * t), 0.8f) * (1 - 0.25f * t);
        poly.insert(poly.end(), {x + cs * len * t - sn * hw, y + sn * len * t + cs * hw});
    }
    for (int k = 11; k >= 1; --k) {
        float t = k / 12.0f, hw = width * std::pow(std::sin(3.1416f * t), 0.8f) * (1 - 0.25f * t);
        poly.insert(poly.end(), {x + cs * len * t + sn * hw, y + sn * len * t - cs * hw});
    }
    img.fillPolygonWith(poly, [&](float px, float py) {
        float u = ((px - x) * cs + (py - y) * sn) / len, v = (-(px - x) * sn + (py - y) * cs) / width;
        // The half toward the light is brighter; both darken toward the stalk.
        return shade(c, (v < 0 ? 1.12f : 0.82f) * (0.85f + 0.2f * u));
    });
    img.line(x, y, x + cs * len * 0.9f, y + sn * len * 0.9f, std::max(0.8f, width * 0.12f), shade(c, 0.65f));
}

void blade(Image& img, float x, float y, float h, float lean, float w, Color base, Color tip) {
    img.fillPolygonWith({x - w, y, x + w, y, x + lean, y - h}, [&](float, float py) {
        return mix(base, tip, clamp01((y - py) / h));
    });
}

void stone(Image& img, float cx, float cy, float rx, float ry, Color c, uint32_t s) {
    std::vector<float> poly;
    Rng r(s);
    for (int k = 0; k < 9; ++k) {
        float t = k / 9.0f * 6.283f, f = r.range(0.85f, 1.05f);
        poly.insert(poly.end(), {cx + std::cos(t) * rx * f, cy + std::sin(t) * ry * f});
    }
    img.fillPolygonWith(poly, [&](float px, float py) {
        float u = (px - cx) / rx, v = (py - cy) / ry;
        float g = (fbm(px * 0.18f, py * 0.18f, s, 3) - 0.5f) * 0.35f;
        return shade(c, 1.0f + 0.4f * (0.55f * -u + 0.83f * -v) + g);
    });
}
}  // namespace

Image makeCover(Cover kind, float w, float h, Color a, Color b, Rng& r) {
    Image img(int(w) + 4, int(h) + 4);
    switch (kind) {
    case Cover::Leaves: {
        int n = 8 + int(w / 14);
        for (int i = 0; i < n; ++i) {
            float x = r.range(w * 0.2f, w * 0.8f), y = r.range(h * 0.55f, h * 0.95f);
            float len = r.range(h * 0.45f, h * 0.8f), ang = r.range(-2.6f, -0.5f);
            leaf(img, x, y, len, len * r.range(0.28f, 0.4f), ang, mix(a, b, r.uniform()));
        }
        break;
    }
    case Cover::Grass:
    case Cover::Straw:
    case Cover::Reeds: {
        int n = int(w * (kind == Cover::Reeds ? 0.5f : 0.9f));
        for (int i = 0; i < n; ++i) {
            float x = r.range(2, w), top = r.range(0, h * 0.5f);
            Color c = mix(a, b, r.uniform());
            blade(img, x, h + 2, h + 2 - top, r.range(-w * 0.12f, w * 0.12f), r.range(1.2f, 2.6f), shade(c, 0.6f),
                  shade(c, 1.2f));
        }
        if (kind == Cover::Straw)
            for (int i = 0; i < int(w / 6); ++i) {
                float x = r.range(0, w), y = r.range(h * 0.3f, h);
                img.line(x, y, x + r.range(-w * 0.3f, w * 0.3f), y + r.range(-4, 4), 1.4f, shade(b, r.range(0.9f, 1.2f)));
            }
        if (kind == Cover::Reeds)
            for (int i = 0; i < 2; ++i) {
                float x = r.range(w * 0.2f, w * 0.8f), y = r.range(h * 0.05f, h * 0.3f);
                img.line(x, y, x + r.range(-3, 3), h + 2, 1.6f, shade(a, 0.8f));
                img.fillRoundRect(x - 3, y, x + 3, y + h * 0.22f, 3, rgb(0x6A4424));
            }
        break;
    }
    case Cover::Plank: {
        float y0 = h * 0.2f, y1 = h * 0.75f;
        std::vector<float> poly{0, y0 + h * 0.1f, w * 0.85f, y0, w, y0 + h * 0.08f, w * 0.9f, y0 + h * 0.2f,
                                w * 0.97f, y1 - h * 0.1f, w * 0.8f, y1, 0, y1 + h * 0.15f};
        img.fillPolygonWith(poly, [&](float px, float py) {
            float t = (py - y0) / (y1 - y0);
            return shade(a, 1.15f - 0.35f * t + (fbm(px * 0.03f, py * 0.5f, 71, 3) - 0.5f) * 0.4f);
        });
        img.line(0, y0 + h * 0.1f, w * 0.85f, y0, 1.5f, shade(b, 1.3f));
        img.fillEllipse(w * 0.2f, (y0 + y1) / 2 + 3, 2.5f, 2.5f, rgb(0x4A4A4A));
        img.fillEllipse(w * 0.2f - 0.8f, (y0 + y1) / 2 + 2.2f, 1, 1, rgb(0xB0B0B0));
        break;
    }
    case Cover::Cloth: {
        // A draped cloth: a soft top edge, folds hanging from it, a banded hem.
        std::vector<float> poly{w * 0.03f, h * 0.2f};
        for (int k = 1; k <= 7; ++k) poly.insert(poly.end(), {w * k / 8.0f, h * 0.1f + std::sin(k * 1.3f) * h * 0.06f});
        poly.insert(poly.end(), {w * 0.97f, h * 0.2f, w, h * 0.92f});
        for (int k = 7; k >= 1; --k) poly.insert(poly.end(), {w * k / 8.0f, h - std::sin(k * 2.1f + 1) * h * 0.05f});
        poly.insert(poly.end(), {0, h * 0.92f});
        float phase = r.range(0, 6), folds = r.range(1.5f, 3.0f);
        img.fillPolygonWith(poly, [&](float px, float py) {
            float fold = std::sin(px / w * folds * 6.283f + phase + py * 0.03f);
            Color c = shade(a, 0.93f + 0.12f * fold);
            if (py > h * 0.66f && py < h * 0.78f) c = shade(b, 0.93f + 0.1f * fold);
            return shade(c, 1.05f - 0.15f * py / h);
        });
        break;
    }
    case Cover::Rock: {
        int n = r.irange(2, 4);
        for (int i = 0; i < n; ++i) {
            float rx = r.range(w * 0.18f, w * 0.32f), ry = rx * r.range(0.55f, 0.8f);
            float cx = r.range(rx, w - rx), cy = h - ry * r.range(0.9f, 1.2f) - (n - 1 - i) * 2;
            stone(img, cx, std::max(ry, cy), rx, ry, shade(mix(a, b, r.uniform()), r.range(0.85f, 1.1f)),
                  uint32_t(r.next() & 0xFFFF));
        }
        break;
    }
    case Cover::Books: {
        float y = h;
        while (y > h * 0.25f) {
            float bh = r.range(h * 0.16f, h * 0.26f), inset = r.range(0, w * 0.15f);
            float bx0 = inset, bx1 = w - r.range(0, w * 0.15f);
            Color c = shade(mix(a, b, r.uniform()), r.range(0.8f, 1.15f));
            img.fillPolygonWith({bx0, y - bh, bx1, y - bh, bx1, y, bx0, y}, [&](float, float py) {
                return shade(c, 1.15f - 0.4f * (py - (y - bh)) / bh);
            });
            img.fillRect(bx1 - 6, y - bh + 2, bx1 - 1, y - 2, rgb(0xEDE4CC));  // the page edges
            img.fillRect(bx0 + 6, y - bh * 0.6f, bx0 + 9, y - bh * 0.4f, shade(c, 1.6f));
            y -= bh;
        }
        break;
    }
    }
    return img;
}

Image makeBlocker(Block kind, float w, float h, Color a, Color b, Rng& r) {
    Image img(int(w) + 4, int(h) + 4);
    switch (kind) {
    case Block::Pot: {
        float rim = h * 0.16f;
        img.fillPolygonWith({w * 0.1f, rim, w * 0.9f, rim, w * 0.75f, h, w * 0.25f, h}, [&](float px, float) {
            float u = (px - w / 2) / (w / 2);
            return shade(a, 1.1f - 0.35f * u);
        });
        img.fillRoundRect(0, 0, w, rim + 2, 3, shade(a, 1.15f));
        bool plant = b.g > b.r && b.g > b.b;
        if (plant)
            for (int i = 0; i < 6; ++i)
                leaf(img, w / 2 + r.range(-w * 0.15f, w * 0.15f), rim, h * r.range(0.4f, 0.6f), h * 0.12f,
                     r.range(-2.8f, -0.4f), mix(b, shade(b, 1.3f), r.uniform()));
        break;
    }
    case Block::Box: {
        float top = h * 0.22f;
        img.fillPolygon({w * 0.08f, top, w * 0.22f, 0, w, 0, w * 0.92f, top}, shade(a, 1.25f));
        img.fillPolygonWith({w * 0.08f, top, w * 0.92f, top, w * 0.92f, h, w * 0.08f, h}, [&](float px, float py) {
            return shade(a, 1.0f - 0.2f * (py - top) / (h - top) + (fbm(px * 0.2f, py * 0.05f, 91, 2) - 0.5f) * 0.2f);
        });
        img.fillPolygon({w * 0.92f, top, w, 0, w, h * 0.8f, w * 0.92f, h}, shade(a, 0.7f));
        img.fillRect(w * 0.08f, top + (h - top) * 0.45f, w * 0.92f, top + (h - top) * 0.55f, b);
        break;
    }
    case Block::Sack: {
        img.fillEllipseWith(w / 2, h * 0.62f, w * 0.48f, h * 0.38f, [&](float px, float py) {
            return shade(a, 1.05f - 0.3f * (px - w / 2) / (w / 2) - 0.2f * (py - h * 0.6f) / h +
                                (fbm(px * 0.3f, py * 0.3f, 93, 2) - 0.5f) * 0.25f);
        });
        img.fillPolygon({w * 0.35f, h * 0.3f, w * 0.65f, h * 0.3f, w * 0.6f, h * 0.08f, w * 0.4f, h * 0.08f}, a);
        img.fillRect(w * 0.36f, h * 0.24f, w * 0.64f, h * 0.3f, b);
        img.line(w * 0.35f, h * 0.55f, w * 0.45f, h * 0.85f, 1.2f, shade(a, 0.7f));
        break;
    }
    case Block::Stone:
        stone(img, w / 2, h * 0.55f, w * 0.46f, h * 0.42f, a, uint32_t(r.next() & 0xFFFF));
        stone(img, w * 0.72f, h * 0.75f, w * 0.2f, h * 0.2f, b, uint32_t(r.next() & 0xFFFF));
        break;
    case Block::Bush:
        for (int i = 0; i < 7; ++i) {
            float cx = r.range(w * 0.25f, w * 0.75f), cy = r.range(h * 0.4f, h * 0.7f), rr = r.range(h * 0.25f, h * 0.35f);
            Color c = mix(a, b, r.uniform());
            img.fillEllipseWith(cx, cy, rr, rr * 0.85f, [&](float px, float py) {
                return shade(c, 1.0f + 0.3f * (-(px - cx) * 0.55f - (py - cy) * 0.83f) / rr);
            });
        }
        break;
    }
    return img;
}

Image itemPicture(const Image& glyph, float size, float turn) {
    float s = size / float(std::max(glyph.w, glyph.h));
    Image small = resized(glyph, std::max(4, int(std::lround(glyph.w * s))), std::max(4, int(std::lround(glyph.h * s))));
    return cropVisible(rotatedScaled(small, 1.0f, turn));
}

void lookInPlace(Image& img, const ItemLook& look) {
    float k = look.amount;
    // Darker surroundings dim it a little, as the same light falls on both.
    float around = 0.3f * look.local.r + 0.59f * look.local.g + 0.11f * look.local.b;
    float adapt = 1 + 0.7f * k * (std::clamp(0.6f + 0.9f * around, 0.72f, 1.05f) - 1);
    Color t = mix(Color{1, 1, 1, 1}, shade(look.tint, look.brightness), k);
    t = Color{t.r * adapt, t.g * adapt, t.b * adapt, 1};
    for (int y = 0; y < img.h; ++y) {
        // Lit from above, shaded toward where it rests.
        float v = img.h > 1 ? float(y) / float(img.h - 1) : 0.5f;
        float f = 1.0f + k * (0.06f - 0.24f * v * v);
        for (int x = 0; x < img.w; ++x) {
            float* p = img.at(x, y);
            float a = p[3];
            if (a <= 0) continue;
            float c[3] = {p[0] * t.r * f, p[1] * t.g * f, p[2] * t.b * f};
            const float loc[3] = {look.local.r, look.local.g, look.local.b};
            for (int i = 0; i < 3; ++i) p[i] = std::min(a, c[i] + (loc[i] * a - c[i]) * look.tone);
        }
    }
}

bool hasSolidBlock(const Image& img) {
    for (int y = 0; y + 1 < img.h; y += 2)
        for (int x = 0; x + 1 < img.w; x += 2)
            if (img.at(x, y)[3] >= 0.999f && img.at(x + 1, y)[3] >= 0.999f && img.at(x, y + 1)[3] >= 0.999f &&
                img.at(x + 1, y + 1)[3] >= 0.999f)
                return true;
    return false;
}

namespace {
// Spread of a set of pixels: the ratio of its long axis to its short one.
struct Moments {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    void add(double x, double y) {
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
    }
    double elongation() const {
        if (n < 2) return 1e9;
        double mx = sx / n, my = sy / n, cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
        double tr = cxx + cyy, d = std::sqrt(std::max(0.0, tr * tr / 4 - (cxx * cyy - cxy * cxy)));
        return std::sqrt((tr / 2 + d) / std::max(tr / 2 - d, 1e-6));
    }
};
}  // namespace

bool halvesRecognisable(const Image& img) {
    Moments whole, half[4];
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (img.at(x, y)[3] < 0.5f) continue;
            whole.add(x, y);
            half[y * 2 < img.h ? 0 : 1].add(x, y);
            half[x * 2 < img.w ? 2 : 3].add(x, y);
        }
    if (whole.n == 0) return false;
    // A long thin thing (a pen, a brush) halves into slivers whichever way it is cut.
    if (whole.elongation() > 3.0 || whole.n < 0.22 * img.w * img.h) return false;
    for (const Moments& m : half)
        if (m.n < 0.3 * whole.n || m.elongation() > 5.0) return false;
    return true;
}

}  // namespace contentgen
