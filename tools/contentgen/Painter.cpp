/*
 * Paints a scene backdrop procedurally into one image, `img`, with later calls drawn over or
 * tinting what earlier calls left there. Drawing order is therefore depth order: a ground shadow
 * goes down before the thing that casts it, and whole-image passes act on whatever has been
 * painted so far. While painting, many of the scenery methods also record where objects can be
 * placed, as standing surfaces, hanging points and boxes. The lamp, vignette and colour-grade
 * settings are kept too, so the light at a point can be worked out again later from numbers
 * instead of pixels. Texture comes from noise offset by `seed`; scattered details draw either from
 * a local generator or from the shared `rng`, where an extra draw changes everything drawn after
 * it.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {
// Loops that write through img.at clip to these bounds first, so callers may pass rectangles that
// hang off the scene.
const int W = SCENE_W, H = SCENE_H;

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Eases from 0 at e0 to 1 at e1 with a flat start and finish: smooth(0, 1, 0.25) gives 0.0625 *
// 2.5, about 0.16. The two edges must differ, since their distance is the divisor.
float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Even-odd test on a flat x, y list: a ray from the point flips the answer at each edge it
// crosses, so an odd number of crossings means inside. With an empty list n - 1 wraps around, but
// the loop body never runs and the result is false.
bool inside(const std::vector<float>& poly, float x, float y) {
    bool in = false;
    size_t n = poly.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = poly[2 * i], yi = poly[2 * i + 1], xj = poly[2 * j], yj = poly[2 * j + 1];
        // The first half demands that the edge's ends lie on different sides of y, which also
        // guarantees that yj - yi is not zero when the second half divides by it.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Round-shape shading: lit on the light's side, darker away from it, with the paint's grain.
Color rounded(Color base, float u, float v, float lx, float ly, float amount, float grain) {
    // u and v are offsets from the shape's centre divided by its radii, so facing is zero at the
    // centre and only the grain changes the colour there. Towards the rim, amount sets how far the
    // brightness may swing.
    float facing = -(u * lx + v * ly);
    return shade(base, 1.0f + amount * facing + grain);
}
}  // namespace

// ---- washes and texture --------------------------------------------------------------------------

void Painter::vgrad(float y0, float y1, Color a, Color b, float x0, float x1) {
    // Each row gets one flat colour. The divisor is held at 1 or more so that a band of no height
    // cannot divide by zero. The far colour is approached but not reached: over 100 rows the last
    // one has t = 0.99.
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y) {
        float t = (y - y0) / std::max(1.0f, y1 - y0);
        img.fillRect(x0, float(y), x1, float(y + 1), mix(a, b, t));
    }
}

// Multiplies the existing paint by noise centred on 1, so hue is kept and only brightness wanders.
// A stretch below 1 lowers the vertical frequency and draws the blotches out downwards. The value
// s selects a separate pattern, so that two passes over one area do not coincide.
void Painter::mottle(float x0, float y0, float x1, float y1, float scale, float amount, uint32_t s, float stretch) {
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(W, int(x1)); ++x) {
            float f = 1 + (fbm(x * scale, y * scale * stretch, seed + s) - 0.5f) * amount;
            float* p = img.at(x, y);
            // A channel may not rise above the pixel's own alpha in p[3], the upper limit for
            // premultiplied colour.
            for (int k = 0; k < 3; ++k) p[k] = std::min(p[3], p[k] * f);
        }
}

// Darkens towards one side: dir 0 is left, 1 right, 2 top and anything else bottom. The loss is
// squared, so it gathers near the edge: with amount 0.4 the edge is multiplied by 0.6, but the
// middle (t = 0.5) still by 0.9.
void Painter::shadeEdge(float x0, float y0, float x1, float y1, int dir, float amount) {
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(W, int(x1)); ++x) {
            float t = dir == 0 ? (x - x0) / (x1 - x0) : dir == 1 ? (x1 - x) / (x1 - x0)
                    : dir == 2 ? (y - y0) / (y1 - y0) : (y1 - y) / (y1 - y0);
            float f = 1 - amount * (1 - t) * (1 - t);
            float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] *= f;
        }
}

// Adds light instead of blending paint, so dark areas lift and bright ones stop at 1. The falloff
// is squared: at half the radius with amount 0.8, a quarter of that, 0.2 of the colour, is added.
// Alpha is left as it was.
void Painter::glow(float cx, float cy, float r, Color c, float amount) {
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

// Unlike a bare glow, a lamp is also remembered, so lightAt can repeat the same falloff for things
// placed near it.
void Painter::lamp(float cx, float cy, float r, Color c, float amount) {
    glow(cx, cy, r, c, amount);
    lamps.push_back({cx, cy, r, c, amount});
}

// Shadow, body and highlight are layered in that order, each offset a little to give the knob
// depth. The recorded hanging point lies one pixel below the centre.
void Painter::peg(float x, float y, Color c) {
    img.fillEllipse(x + 1.5f, y + 2, 3, 2, Color{0, 0, 0, 0.3f});
    img.fillEllipse(x, y, 2.6f, 2.6f, shade(c, 0.7f));
    img.fillEllipse(x - 0.6f, y - 0.8f, 1.2f, 1.1f, shade(c, 1.5f));
    pegs.push_back({x, y + 1});
}

void Painter::pegRail(float x0, float x1, float y, int count, Color wood) {
    // Six one-pixel rows of falling opacity, from 0.22 down to about 0.04, make a soft shadow
    // beneath the rail. It is painted first so that the wood stays clear of it.
    for (int k = 0; k < 6; ++k) img.fillRect(x0 + 3, y + 12 + k, x1 + 3, y + 13 + k, Color{0, 0, 0, 0.22f * (1 - k / 6.0f)});
    img.fillRect(x0, y, x1, y + 12, wood);
    img.fillRect(x0, y, x1, y + 2, shade(wood, 1.3f));
    img.fillRect(x0, y + 10, x1, y + 12, shade(wood, 0.6f));
    for (int k = 0; k < count; ++k) {
        // Pegs sit in the middle of equal shares of the rail, leaving half a gap at either end:
        // four pegs on a rail from 0 to 400 land at 50, 150, 250 and 350. A count of zero skips
        // the loop and its division, leaving a plain rail.
        float x = x0 + (x1 - x0) * (k + 0.5f) / count;
        img.fillEllipse(x + 2, y + 9, 4, 3, Color{0, 0, 0, 0.3f});
        img.fillEllipse(x, y + 6, 3.5f, 3.5f, shade(wood, 0.8f));
        img.fillEllipse(x - 1, y + 5, 1.5f, 1.5f, shade(wood, 1.4f));
        pegs.push_back({x, y + 8});
    }
}

void Painter::fog(float y0, float y1, Color c, float amount) {
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y) {
        // Half a sine wave makes the fog vanish at both limits and peak midway, so the band shows
        // no hard border.
        float band = std::sin(3.1416f * (y - y0) / (y1 - y0));
        for (int x = 0; x < W; ++x) {
            // The vertical frequency is five times the horizontal one, which flattens the noise
            // into long drifts. Values under 0.35 leave the scene untouched, so the fog has holes
            // in it.
            float n = fbm(x * 0.004f, y * 0.02f, seed + 401, 4);
            img.blend(x, y, c, amount * band * smooth(0.35f, 0.75f, n));
        }
    }
}

// Darkens the pixels already present, so it has to run before the object standing on it is drawn.
// It is strongest in the centre and reaches no change at the rim. Distances are measured from
// pixel centres, and the extra 1 in the upper bounds keeps the last partly covered row and column.
void Painter::shadowEllipse(float cx, float cy, float rx, float ry, float amount) {
    for (int y = std::max(0, int(cy - ry)); y < std::min(H, int(cy + ry) + 1); ++y)
        for (int x = std::max(0, int(cx - rx)); x < std::min(W, int(cx + rx) + 1); ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry, d = dx * dx + dy * dy;
            if (d >= 1) continue;
            float f = 1 - amount * (1 - d) * (1 - d);
            float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] *= f;
        }
}

// The amount is stored because lightAt repeats this formula. The centre and spans are written out
// in both places, so a change here needs the same change there. At full distance the factor is 1 -
// 0.9 * amount, so 0.5 leaves 0.55 of the brightness.
void Painter::vignette(float amount) {
    vignetteAmount = amount;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float dx = (x - 612.0f) / 520.0f, dy = (y - 300.0f) / 380.0f;
            float f = 1 - amount * std::min(1.0f, dx * dx + dy * dy) * 0.9f;
            float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] *= f;
        }
}

void Painter::painterly() {
    // The blurred version is made from a full copy before any pixel changes; otherwise the mix
    // would read neighbours that had already been repainted.
    Image soft = img;
    boxBlur(soft, 2, 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Mixing x and y into both noise coordinates tilts the pattern, and the much higher x
            // frequency makes it long and narrow, like steep slanting brush marks. The marks
            // decide how much blur each pixel takes, 0.3 plus 0.4 times the noise.
            float stroke = fbm(x * 0.09f + y * 0.03f, y * 0.012f - x * 0.01f, seed + 99, 3);
            float t = 0.3f + 0.4f * stroke;
            float f = 0.95f + 0.1f * fbm(x * 0.07f, y * 0.05f, seed + 131, 2);
            float* p = img.at(x, y);
            const float* s = soft.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = std::min(1.0f, (p[k] * (1 - t) + s[k] * t) * f);
            // The picture becomes fully opaque here, whatever alpha the layers had left.
            p[3] = 1.0f;
        }
}

// Multiplies the picture by a tint that moves from nearLight at the centre to farSide at the
// radius and beyond. The settings are kept for lightAt, which divides by the same radius, so it
// must not be zero. Calling this again tints the pixels twice but leaves only the last settings on
// record.
void Painter::grade(Color nearLight, Color farSide, float cx, float cy, float radius) {
    gradeNear = nearLight;
    gradeFar = farSide;
    gradeX = cx;
    gradeY = cy;
    gradeRadius = radius;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float t = smooth(0.0f, 1.0f, std::hypot(x - cx, y - cy) / radius);
            Color c = mix(nearLight, farSide, t);
            float* p = img.at(x, y);
            p[0] = std::min(1.0f, p[0] * c.r);
            p[1] = std::min(1.0f, p[1] * c.g);
            p[2] = std::min(1.0f, p[2] * c.b);
        }
}

// ---- outdoors --------------------------------------------------------------------------------------

void Painter::clouds(float y0, float y1, Color c, float amount) {
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y) {
        // The layer fades in over the first 30 rows and out over the last 40. For a band from 0 to
        // 200 it has full strength between 30 and 160; one shorter than 70 rows never reaches it.
        float band = smooth(y0, y0 + 30, float(y)) * (1 - smooth(y1 - 40, y1, float(y)));
        for (int x = 0; x < W; ++x) {
            float n = fbm(x * 0.0035f, y * 0.011f, seed + 211, 5);
            float cloud = smooth(0.5f, 0.72f, n) * band * amount;
            // Clear sky leaves early, which also saves the second noise lookup.
            if (cloud <= 0) continue;
            // Lit from above: the undersides fall into shade.
            float under = fbm(x * 0.0035f, (y - 8) * 0.011f, seed + 211, 5) - n;
            Color cc = shade(c, 0.92f + 0.5f * under + 0.08f * (1 - (y - y0) / (y1 - y0)));
            img.blend(x, y, cc, cloud);
        }
    }
}

// Builds a skyline from noise and fills down to lower, which should lie beneath base. Using
// another s gives another profile and texture, so several ridges can be stacked, farthest first.
void Painter::ridge(float base, float amp, float freq, Color top, Color bottom, float lower, uint32_t s, Color haze,
                    float hazeAmount) {
    std::vector<float> poly;
    // Points start and end 16 pixels outside the scene, which keeps the polygon's upright sides
    // out of view.
    for (int x = -16; x <= W + 16; x += 8) {
        poly.push_back(float(x));
        poly.push_back(base - amp * (fbm(x * freq, 0.5f, seed + s, 4) * 2 - 0.3f));
    }
    poly.insert(poly.end(), {float(W + 16), lower, -16.0f, lower});
    // The highest crest the formula gives when the noise is 1: with base 300 and amp 100 the
    // outline lies between 330 and 130. The colour gradient is measured from this fixed height,
    // not from the local crest, so low and high parts of the ridge match.
    float topY = base - amp * 1.7f;
    uint32_t sd = seed + s;
    img.fillPolygonWith(poly, [&](float x, float y) {
        float t = clamp01((y - topY) / std::max(1.0f, lower - topY));
        Color c = mix(top, bottom, t);
        float g = (fbm(x * 0.02f, y * 0.06f, sd + 3, 3) - 0.5f) * 0.22f;
        float lit = (fbm(x * 0.006f, y * 0.01f, sd + 5, 2) - 0.5f) * 0.3f;
        c = shade(c, 1 + g + lit);
        // Haze has full strength at the top of the gradient and half at the bottom, which sets the
        // skyline back from nearer ground.
        return mix(c, haze, hazeAmount * (1 - t * 0.5f));
    });
}

void Painter::forestLine(float base, float height, Color c, uint32_t s) {
    img.fillRect(0, base - height * 0.35f, W, base, shade(c, 0.8f));
    // A local generator lets the tree line be altered without shifting the shared random sequence
    // used by later scenery.
    Rng r(seed + s);
    // The step is at most 0.4 of height while the narrowest crown is 0.5 of it across, so
    // neighbours overlap: at height 100, crowns at least 50 wide stand at most 40 apart. The
    // height must be positive or x would not advance.
    for (float x = -20; x < W + 20; x += r.range(height * 0.22f, height * 0.4f)) {
        float rad = r.range(height * 0.25f, height * 0.5f);
        float cy = base - height * 0.35f - rad * 0.2f - r.range(0, height * 0.35f);
        Color cc = shade(c, r.range(0.9f, 1.08f));
        img.fillEllipseWith(x, cy, rad, rad * 1.1f, [&](float px, float py) {
            return rounded(cc, (px - x) / rad, (py - cy) / rad, lightX, lightY, 0.18f,
                           (fbm(px * 0.12f, py * 0.12f, seed + s + 1, 2) - 0.5f) * 0.18f);
        });
    }
}

// Takes a flat x, y outline with at least one point, because the bounds start inverted at plus and
// minus 1e9 and later set the ripple count. The top of the bounds is treated as the far shore and
// the bottom as the near one.
void Painter::water(const std::vector<float>& poly, Color farC, Color nearC, Color sky, uint32_t s) {
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (size_t i = 0; i + 1 < poly.size(); i += 2) {
        minX = std::min(minX, poly[i]);
        maxX = std::max(maxX, poly[i]);
        minY = std::min(minY, poly[i + 1]);
        maxY = std::max(maxY, poly[i + 1]);
    }
    uint32_t sd = seed + s;
    img.fillPolygonWith(poly, [&](float x, float y) {
        float t = clamp01((y - minY) / std::max(1.0f, maxY - minY));
        // The square root brings in the near colour early: a quarter of the way down the mix is
        // already half.
        Color c = mix(farC, nearC, std::sqrt(t));
        // Long horizontal streaks where the sky shows in the surface.
        float streak = fbm(x * 0.0025f, y * 0.09f, sd, 4);
        // Sky colour enters in two ways: a general sheen that fades towards the viewer, and
        // streaks wherever the stretched noise passes 0.56. The total is capped so the water's own
        // colour stays visible.
        float sheen = 0.28f * (1 - t) + 0.45f * smooth(0.56f, 0.78f, streak);
        c = mix(c, sky, std::min(0.75f, sheen));
        return shade(c, 0.92f + 0.16f * fbm(x * 0.02f, y * 0.25f, sd + 1, 2));
    });
    Rng r(sd);
    // One ripple is tried for every 900 square pixels of the bounding box, so 900 by 200 gives 200
    // tries. Those starting outside the outline are dropped, which keeps the density even in
    // irregular shapes.
    int count = int((maxX - minX) * (maxY - minY) / 900);
    for (int i = 0; i < count; ++i) {
        float x = r.range(minX, maxX), y = r.range(minY, maxY);
        if (!inside(poly, x, y)) continue;
        float t = (y - minY) / std::max(1.0f, maxY - minY);
        float len = 8 + 40 * t * r.uniform();
        img.line(x, y, x + len, y, 1.2f + 1.5f * t, Color{1, 1, 1, 0.12f + 0.12f * r.uniform()});
        // A faint dark line just below the light one gives the ripple a shaded underside. Length,
        // width and spacing grow with t, so near ripples look larger.
        img.line(x + 3, y + 2 + 2 * t, x + len - 3, y + 2 + 2 * t, 1.0f + t, Color{0, 0, 0.05f, 0.10f});
    }
}

void Painter::grassField(float x0, float y0, float x1, float y1, Color a, Color b, int strokes) {
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y) {
        float t = (y - y0) / std::max(1.0f, y1 - y0);
        for (int x = std::max(0, int(x0)); x < std::min(W, int(x1)); ++x) {
            float n = fbm(x * 0.012f, y * 0.03f, seed + 301, 4);
            Color c = shade(mix(a, b, t), 0.82f + 0.36f * n);
            // Full opacity lays a base coat over whatever was in the rectangle; the separate
            // strokes then go on top.
            img.blend(x, y, c, 1.0f);
        }
    }
    Rng r(seed + 302);
    for (int i = 0; i < strokes; ++i) {
        // The square root crowds strokes towards y1: a draw of 0.25 already lands halfway down.
        // Together with blades that grow with t, from 4 to at most 20 pixels, this gives the field
        // its depth.
        float y = y0 + (y1 - y0) * std::sqrt(r.uniform());
        float t = (y - y0) / std::max(1.0f, y1 - y0);
        float x = r.range(x0, x1), h = 4 + 16 * t * r.range(0.5f, 1.0f);
        Color c = shade(mix(a, b, t), r.range(0.7f, 1.3f));
        float lean = r.range(-0.4f, 0.4f) * h;
        // A blade is two segments, a darker, thicker root and a lighter, thinner tip, so it stands
        // out against its neighbours.
        img.line(x, y, x + lean * 0.5f, y - h * 0.5f, 1.0f + t, shade(c, 0.8f));
        img.line(x + lean * 0.5f, y - h * 0.5f, x + lean, y - h, 0.8f + 0.6f * t, shade(c, 1.2f));
    }
}

// Scatters loose blades without any scaling by depth, so it suits a narrow strip. It draws from
// the shared rng, and changing count alters all later scenery that uses it.
void Painter::grass(float x0, float x1, float y0, float y1, int count, Color c) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(x0, x1), y = rng.range(y0, y1), h = rng.range(8, 22);
        float lean = rng.range(-6, 6);
        Color cc = shade(c, rng.range(0.7f, 1.2f));
        img.line(x, y, x + lean * 0.5f, y - h * 0.55f, 2.2f, shade(cc, 0.75f));
        img.line(x + lean * 0.5f, y - h * 0.55f, x + lean, y - h, 1.5f, shade(cc, 1.25f));
    }
}

void Painter::pebbles(float x0, float y0, float x1, float y1, int count, Color c) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(x0, x1), y = rng.range(y0, y1);
        float t = clamp01((y - y0) / std::max(1.0f, y1 - y0));
        // Stones grow from 0.6 of their drawn size at y0 to 1.6 at y1, so the lower edge reads as
        // nearer. The flattened ry makes them look as if seen from above at a slant.
        float rx = rng.range(3, 7) * (0.6f + t), ry = rx * rng.range(0.5f, 0.75f);
        Color cc = shade(c, rng.range(0.75f, 1.2f));
        shadowEllipse(x + 2, y + ry * 0.6f, rx * 1.2f, ry * 0.8f, 0.35f);
        img.fillEllipseWith(x, y, rx, ry, [&](float px, float py) {
            return rounded(cc, (px - x) / rx, (py - y) / ry, lightX, lightY, 0.35f, 0);
        });
    }
}

void Painter::litter(float x0, float y0, float x1, float y1, int count, Color a, Color b) {
    for (int i = 0; i < count; ++i) {
        float x = rng.range(x0, x1), y = rng.range(y0, y1);
        float rx = rng.range(4, 9), ry = rx * 0.45f, ang = rng.range(0, 3.1416f);
        Color c = shade(mix(a, b, rng.uniform()), rng.range(0.8f, 1.15f));
        std::vector<float> poly;
        for (int k = 0; k < 10; ++k) {
            // Walks ten points round an ellipse. The cosine factor narrows one end to 0.6 and
            // widens the other to 1.4 of the plain thickness, giving a leaf shape instead of an
            // oval, and the next two lines turn it by ang.
            float t = k / 10.0f * 6.283f, px = std::cos(t) * rx, py = std::sin(t) * ry * (1 - 0.4f * std::cos(t));
            poly.push_back(x + px * std::cos(ang) - py * std::sin(ang));
            poly.push_back(y + px * std::sin(ang) + py * std::cos(ang));
        }
        img.fillPolygon(poly, c);
        // The central vein runs the whole long axis, using the same angle as the outline.
        img.line(x - std::cos(ang) * rx, y - std::sin(ang) * rx, x + std::cos(ang) * rx, y + std::sin(ang) * rx, 0.8f,
                 shade(c, 0.7f));
    }
}

void Painter::flowers(float x0, float y0, float x1, float y1, int count) {
    const Color petals[] = {rgb(0xF4F0E8), rgb(0xF2D24A), rgb(0xE890B0), rgb(0x9AB0E8), rgb(0xE86A4A)};
    for (int i = 0; i < count; ++i) {
        float x = rng.range(x0, x1), y = rng.range(y0, y1), s = rng.range(1.5f, 3.0f);
        // The index range has to match the five entries in petals; adding a colour means widening
        // it.
        Color c = petals[size_t(rng.irange(0, 4))];
        img.line(x, y, x + rng.range(-2, 2), y + 6, 1.0f, rgb(0x3E6A2A));
        for (int k = 0; k < 5; ++k) {
            // Each step is a fifth of a full turn, which spaces the five petals evenly. The stalk
            // was drawn before them and the centre comes after, so both joins are covered.
            float a = k * 1.2566f;
            img.fillEllipse(x + std::cos(a) * s, y + std::sin(a) * s, s, s, c);
        }
        img.fillEllipse(x, y, s * 0.6f, s * 0.6f, rgb(0xE8B830));
    }
}

// Paints shadow, trunk, crown and loose leaves, in that order. The height is that of the trunk;
// the crown is centred slightly above it and scales with it, so the whole tree stands taller than
// height.
void Painter::tree(float x, float base, float trunkW, float height, Color trunk, Color leaf, bool nook) {
    shadowEllipse(x + 10, base + 2, trunkW * 2.4f, 7, 0.4f);
    float tw = trunkW;
    uint32_t sd = seed + uint32_t(x);
    // The outline flares at the foot: 1.1 trunk widths either side at the ground, 0.75 at 12
    // pixels up, then a long taper to 0.4 at the top.
    img.fillPolygonWith({x - tw * 1.1f, base, x + tw * 1.1f, base, x + tw * 0.75f, base - 12, x + tw * 0.4f,
                         base - height, x - tw * 0.4f, base - height, x - tw * 0.75f, base - 12},
                        [&](float px, float py) {
                            float u = (px - x) / tw;
                            float bark = (fbm(px * 0.35f, py * 0.03f, sd, 3) - 0.5f) * 0.35f;
                            return shade(trunk, 1.0f - 0.3f * u * (lightX < 0 ? 1 : -1) + bark);
                        });
    struct Cluster {
        float cx, cy, r;
        float tone;
    };
    std::vector<Cluster> cl;
    float crownY = base - height - height * 0.05f;
    for (int i = 0; i < 18; ++i) {
        float a = rng.range(0, 6.283f), rr = rng.range(0, height * 0.36f);
        float s = rng.range(height * 0.16f, height * 0.28f);
        // Offsets are widened by 1.15 across and squeezed to 0.7 down, so the crown spreads
        // broader than it is tall.
        cl.push_back({x + std::cos(a) * rr * 1.15f, crownY + std::sin(a) * rr * 0.7f, s, rng.range(0.85f, 1.1f)});
    }
    // Back and low clusters first; they sit in the crown's shade.
    std::sort(cl.begin(), cl.end(), [](const Cluster& a, const Cluster& b) { return a.cy > b.cy; });
    for (size_t i = 0; i < cl.size(); ++i) {
        const Cluster& c = cl[i];
        // Brightness follows the sorted order, from 0.78 for the first and lowest cluster to about
        // 0.99 for the last of the 18, so upper foliage both overlaps and outshines what lies
        // below.
        float depth = 0.78f + 0.22f * float(i) / float(cl.size());
        Color lc = shade(leaf, c.tone * depth);
        img.fillEllipseWith(c.cx, c.cy, c.r, c.r * 0.82f, [&](float px, float py) {
            float g = (fbm(px * 0.16f, py * 0.16f, sd + 7, 2) - 0.5f) * 0.35f;
            return rounded(lc, (px - c.cx) / c.r, (py - c.cy) / (c.r * 0.82f), lightX, lightY, 0.3f, g);
        });
    }
    // Loose leaves at the crown's edge break its outline.
    for (int i = 0; i < 40; ++i) {
        float a = rng.range(0, 6.283f), rr = height * rng.range(0.38f, 0.55f);
        float lx = x + std::cos(a) * rr * 1.15f, ly = crownY + std::sin(a) * rr * 0.72f;
        img.fillEllipse(lx, ly, rng.range(3, 6), rng.range(2, 4), shade(leaf, rng.range(0.75f, 1.2f)));
    }
    // The box covers the inner crown, not its ragged edge: at height 200 it reaches 64 pixels to
    // each side and 40 up and down. Trees that are only background pass false and record nothing.
    if (nook) nooks.push_back({x - height * 0.32f, crownY - height * 0.2f, x + height * 0.32f, crownY + height * 0.2f});
}

void Painter::deadTree(float x, float base, float height, Color c) {
    uint32_t sd = seed + uint32_t(x) * 3;
    img.fillPolygonWith({x - 22, base, x + 22, base, x + 12, base - 14, x + 5, base - height, x - 5, base - height, x - 12,
                         base - 14},
                        [&](float px, float py) {
                            float u = (px - x) / 16;
                            return shade(c, 1.0f + 0.35f * u * (lightX < 0 ? -1 : 1) +
                                                (fbm(px * 0.3f, py * 0.04f, sd, 3) - 0.5f) * 0.5f);
                        });
    for (int i = 0; i < 8; ++i) {
        // Odd and even limbs take opposite sides, so four grow each way however the random heights
        // fall.
        float y = base - height * rng.range(0.4f, 0.95f), dir = (i % 2) ? 1.0f : -1.0f;
        float len = rng.range(40, 110);
        float ex = x + dir * len, ey = y - rng.range(20, 60);
        img.line(x, y, ex, ey, rng.range(4, 8), c);
        img.line(ex, ey, ex + dir * 25, ey - rng.range(-10, 25), 3, c);
        // This twig leaves the limb 60 percent of the way out, found by stepping back 0.4 of its
        // run and rise from the end, so its foot lies on the limb whatever the slope.
        img.line(ex - dir * len * 0.4f, ey + (y - ey) * 0.4f, ex - dir * len * 0.2f, ey - rng.range(15, 35), 2, c);
    }
    // Things get caught up among the bare limbs.
    nooks.push_back({x - 70, base - height * 0.95f, x + 70, base - height * 0.6f});
}

// A six-cornered outline filled with noise-shaded stone, then three short cracks on top. The
// texture seed comes from the position, so rocks in different places normally do not share a
// pattern.
void Painter::rock(float cx, float cy, float rx, float ry, Color c, bool surface) {
    shadowEllipse(cx + rx * 0.15f, cy + ry * 0.3f, rx * 1.15f, ry * 0.55f, 0.5f);
    uint32_t sd = seed + uint32_t(cx * 7 + cy);
    std::vector<float> poly{cx - rx, cy + ry * 0.4f, cx - rx * 0.8f, cy - ry * 0.5f, cx - rx * 0.2f, cy - ry,
                            cx + rx * 0.6f, cy - ry * 0.8f, cx + rx, cy - ry * 0.1f, cx + rx * 0.9f, cy + ry * 0.4f};
    img.fillPolygonWith(poly, [&](float px, float py) {
        float g = (fbm(px * 0.08f, py * 0.08f, sd, 4) - 0.5f) * 0.45f;
        // Shading is centred 0.3 ry above cy because the outline reaches from cy - ry to cy + 0.4
        // ry, and that is its middle.
        return rounded(c, (px - cx) / rx, (py - cy + ry * 0.3f) / ry, lightX, lightY, 0.45f, g);
    });
    for (int i = 0; i < 3; ++i) {
        float x = cx + rng.range(-rx * 0.5f, rx * 0.5f), y = cy + rng.range(-ry * 0.5f, ry * 0.2f);
        img.line(x, y, x + rng.range(-12, 12), y + rng.range(4, 12), 1.2f, shade(c, 0.6f));
    }
    // Only a rock wider than 80 pixels can offer a standing place, and only if the caller asks.
    // For centre 300, 400 with rx 60 and ry 40 it runs from 267 to 330 at y = 368.8, a little
    // below the peak so that objects overlap the stone.
    if (surface && rx > 40) surfaces.push_back({cx - rx * 0.55f, cx + rx * 0.5f, cy - ry * 0.78f});
}

// A negative reach grows the limb to the left, so lo and hi put its ends in order for the recorded
// surface. Reach must not be zero, because the shading divides by it.
void Painter::branch(float x, float y, float reach, float thick, Color c, Color leaf) {
    float tip = x + reach, lo = std::min(x, tip), hi = std::max(x, tip);
    uint32_t sd = seed + uint32_t(x + y);
    img.fillPolygonWith({x, y - thick * 0.5f, tip, y - thick * 0.15f, tip, y + thick * 0.15f, x, y + thick * 0.6f},
                        [&](float px, float py) {
                            // Dividing by the signed reach makes this run from 0 at the root to 1
                            // at the tip in both directions. The half thickness then shrinks from
                            // 0.55 to 0.15 of thick, following the outline's taper, so the shading
                            // keeps to the limb.
                            float along = (px - x) / reach;
                            float half = thick * (0.55f - 0.4f * along);
                            float v = (py - y) / std::max(1.0f, half);
                            return shade(c, 1.05f - 0.35f * v + (fbm(px * 0.08f, py * 0.4f, sd, 3) - 0.5f) * 0.3f);
                        });
    img.line(tip, y, tip + reach * 0.18f, y - thick * 1.6f, std::max(2.0f, thick * 0.25f), c);
    // A leaf colour with zero alpha means a bare branch. Skipping the loop also skips its random
    // draws, so switching leaves on or off changes what later calls draw from rng.
    if (leaf.a > 0)
        for (int i = 0; i < 7; ++i) {
            float lx = tip + rng.range(-22, 22), ly = y - thick - rng.range(0, 16), rx = rng.range(10, 18);
            Color lc = shade(leaf, rng.range(0.8f, 1.15f));
            img.fillEllipseWith(lx, ly, rx, rx * 0.62f, [&](float px, float py) {
                return rounded(lc, (px - lx) / rx, (py - ly) / (rx * 0.62f), lightX, lightY, 0.3f, 0);
            });
        }
    // The usable part stops 12 percent short of both ends: x = 800 with reach = -200 spans 600 to
    // 800 and records 624 to 776.
    surfaces.push_back({lo + std::fabs(reach) * 0.12f, hi - std::fabs(reach) * 0.12f, y - thick * 0.35f, true});
    // Something can hang from the limb's underside.
    pegs.push_back({x + reach * 0.55f, y + thick * 0.3f});
}

// The underside is shorter than the top edge, 30 pixels in on the left and 20 on the right, so the
// slab looks undercut. Its shadow falls 40 pixels lower on whatever lies behind.
void Painter::ledge(float x0, float x1, float y, Color c) {
    shadowEllipse((x0 + x1) / 2, y + 40, (x1 - x0) * 0.55f, 16, 0.35f);
    uint32_t sd = seed + uint32_t(x0);
    img.fillPolygonWith({x0, y, x1, y, x1 - 20, y + 30, x0 + 30, y + 36}, [&](float px, float py) {
        float t = (py - y) / 36;
        return shade(c, 1.05f - 0.45f * t + (fbm(px * 0.07f, py * 0.12f, sd, 3) - 0.5f) * 0.4f);
    });
    img.fillRect(x0, y, x1, y + 4, shade(c, 1.35f));
    // The standing line lies inside the four-pixel lit edge painted just before, and is inset so
    // that objects do not balance on the corners.
    surfaces.push_back({x0 + 6, x1 - 6, y + 2});
}

void Painter::fence(float x0, float x1, float top, float bottom, Color c) {
    // Both rails come first, so the pickets cover them and they show only in the gaps.
    img.fillRect(x0 - 6, top + 24, x1, top + 36, shade(c, 0.8f));
    img.fillRect(x0 - 6, bottom - 40, x1, bottom - 28, shade(c, 0.8f));
    // Pickets are 22 wide and 34 apart, leaving gaps of 12. One is placed wherever its left edge
    // falls short of x1: from 0 to 100 they start at 0, 34 and 68, the last ending at 90.
    for (float x = x0; x < x1; x += 34) {
        Color pc = shade(c, rng.range(0.85f, 1.1f));
        uint32_t sd = seed + uint32_t(x);
        img.fillPolygonWith({x, bottom, x + 22, bottom, x + 22, top + 10, x + 11, top, x, top + 10},
                            [&](float px, float py) {
                                float u = (px - x) / 22;
                                return shade(pc, 1.12f - 0.3f * u + (fbm(px * 0.4f, py * 0.03f, sd, 3) - 0.5f) * 0.3f);
                            });
        // The shadow spans x to x + 32, darkening this picket's foot and the gap beside it but
        // stopping before the next picket.
        shadowEllipse(x + 16, bottom, 16, 4, 0.4f);
    }
}

void Painter::tombstone(float cx, float base, float w, float h, Color c) {
    shadowEllipse(cx + 8, base, w * 0.8f, 9, 0.5f);
    uint32_t sd = seed + uint32_t(cx);
    // One shading function fills both the rounded top and the straight body. It works from scene
    // coordinates, so no seam shows where they meet.
    auto stone = [&](float px, float py) {
        float u = (px - cx) / (w / 2);
        // Moss is limited to the lowest 30 percent and thickens towards the ground: for h = 100
        // and base = 500 it starts below 470. Subtracting 0.15 later removes thin traces, which
        // leaves patches instead of an even tint.
        float moss = smooth(base - h * 0.3f, base, py) * fbm(px * 0.1f, py * 0.1f, sd + 1, 3);
        Color s = shade(c, 1.08f - 0.22f * u * (lightX < 0 ? 1 : -1) + (fbm(px * 0.15f, py * 0.15f, sd, 3) - 0.5f) * 0.4f);
        return mix(s, rgb(0x4A5A34), clamp01(moss * 0.9f - 0.15f));
    };
    // The ellipse is centred so that its top touches base - h exactly; the body painted next hides
    // its lower half.
    img.fillEllipseWith(cx, base - h + w * 0.45f, w / 2, w * 0.45f, stone);
    img.fillPolygonWith({cx - w / 2, base - h + w * 0.45f, cx + w / 2, base - h + w * 0.45f, cx + w / 2, base, cx - w / 2,
                         base},
                        stone);
    img.line(cx - w * 0.2f, base - h * 0.6f, cx + w * 0.2f, base - h * 0.6f, 3, shade(c, 0.55f));
    img.line(cx, base - h * 0.75f, cx, base - h * 0.35f, 3, shade(c, 0.55f));
    // A thin light line just below and right of the dark crossbar gives the groove a lit lip, so
    // the cross looks carved.
    img.line(cx - w * 0.2f + 1, base - h * 0.6f + 2, cx + w * 0.2f + 1, base - h * 0.6f + 2, 1, shade(c, 1.3f));
}

// ---- built things ------------------------------------------------------------------------------------

void Painter::planks(float x0, float y0, float x1, float y1, Color base, float pw, bool vertical) {
    // Rounding up covers the whole span, and the last board is cut to fit: 100 pixels with boards
    // of 30 give four, the last only 10 wide.
    int n = int(std::ceil((vertical ? x1 - x0 : y1 - y0) / pw));
    for (int i = 0; i < n; ++i) {
        Color c = shade(base, rng.range(0.82f, 1.12f));
        float a = (vertical ? x0 : y0) + i * pw, b = std::min(vertical ? x1 : y1, a + pw);
        if (vertical)
            img.fillRect(a, y0, b, y1, c);
        else
            img.fillRect(x0, a, x1, b, c);
        Color gap = shade(base, 0.35f);
        if (vertical) {
            img.fillRect(a, y0, a + 2, y1, gap);
            img.fillRect(a + 2, y0, a + 4, y1, shade(c, 1.15f));
        } else {
            img.fillRect(x0, a, x1, a + 2, gap);
            img.fillRect(x0, a + 2, x1, a + 3, shade(c, 1.2f));
        }
        // a knot or two
        for (int k = 0; k < 2; ++k) {
            // Each of two tries succeeds about half the time, so a board has none, one or two
            // knots and averages one.
            if (rng.uniform() < 0.5f) continue;
            float kx = vertical ? rng.range(a + 6, b - 6) : rng.range(x0, x1);
            float ky = vertical ? rng.range(y0, y1) : rng.range(a + 5, b - 5);
            img.fillEllipse(kx, ky, vertical ? 3.5f : 6, vertical ? 6 : 3.5f, shade(c, 0.6f));
            img.ring(kx, ky, 6.5f, 1.0f, shade(c, 0.8f));
        }
    }
    for (int y = std::max(0, int(y0)); y < std::min(H, int(y1)); ++y)
        for (int x = std::max(0, int(x0)); x < std::min(W, int(x1)); ++x) {
            // Grain goes over the finished boards in one pass, fine across them and long along
            // them. It uses scene coordinates, so it also tints gaps and knots and ties the boards
            // together.
            float g = vertical ? fbm(x * 0.35f, y * 0.015f, seed + 7) : fbm(x * 0.015f, y * 0.35f, seed + 7);
            float f = 0.8f + g * 0.4f;
            float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = std::min(p[3], p[k] * f);
        }
}

void Painter::bricks(float x0, float y0, float x1, float y1, Color base, float bw, float bh) {
    // The whole area starts as mortar; bricks are then set in by two pixels on each side, leaving
    // joints of four.
    img.fillRect(x0, y0, x1, y1, shade(base, 0.5f));
    int row = 0;
    for (float y = y0; y < y1; y += bh, ++row) {
        // Odd rows begin half a brick to the left and are clipped at the wall's edge: with x0 = 0
        // and bw = 60 the first brick there covers 0 to 28, giving the usual staggered bond.
        float off = (row % 2) ? bw / 2 : 0;
        for (float x = x0 - off; x < x1; x += bw) {
            Color c = shade(base, rng.range(0.78f, 1.15f));
            float bx0 = std::max(x0, x + 2), bx1 = std::min(x1, x + bw - 2), by0 = y + 2, by1 = std::min(y1, y + bh - 2);
            img.fillRoundRect(bx0, by0, bx1, by1, 3, c);
            img.fillRect(bx0 + 2, by0, bx1 - 2, by0 + 2, shade(c, 1.2f));
            img.fillRect(bx0 + 2, by1 - 2, bx1 - 2, by1, shade(c, 0.75f));
        }
    }
    // Two passes at different scales and with different seeds, small blotches and then broad
    // patches, stop the wall from looking like a repeated tile.
    mottle(x0, y0, x1, y1, 0.05f, 0.4f, 11);
    mottle(x0, y0, x1, y1, 0.012f, 0.3f, 12);
}

void Painter::shelf(float x0, float x1, float y, Color c, float thick) {
    // Shadow cast on the wall below, falling away from the light.
    for (int k = 0; k < 14; ++k)
        img.fillRect(x0 + 4, y + thick + k, x1 + 4, y + thick + k + 1, Color{0, 0, 0, 0.28f * (1 - k / 14.0f)});
    // The offsets differ because bx is a bracket's left side and it is 12 wide: both brackets end
    // up 10 pixels from their end of the shelf.
    for (float bx : {x0 + 10, x1 - 22}) {
        img.fillPolygon({bx, y + thick, bx + 12, y + thick, bx + 12, y + thick + 24}, shade(c, 0.62f));
        img.fillPolygon({bx, y + thick, bx + 3, y + thick, bx + 12, y + thick + 21, bx + 12, y + thick + 24},
                        shade(c, 0.85f));
    }
    uint32_t sd = seed + uint32_t(x0 + y);
    img.fillPolygonWith({x0, y, x1, y, x1, y + thick, x0, y + thick}, [&](float px, float py) {
        float t = (py - y) / thick;
        return shade(c, 1.12f - 0.35f * t + (fbm(px * 0.02f, py * 0.6f, sd, 3) - 0.5f) * 0.3f);
    });
    // The bright top edge and dark lower edge go over the grained board, so the grain cannot break
    // them up. The surface recorded after them lies within the bright edge.
    img.fillRect(x0, y, x1, y + 3, shade(c, 1.35f));
    img.fillRect(x0, y + thick - 1, x1, y + thick, shade(c, 0.55f));
    surfaces.push_back({x0 + 4, x1 - 4, y + 2});
}

void Painter::table(float x0, float x1, float y, float floorY, Color c) {
    // The ground shadow, legs, apron and top are painted from back to front: the apron hides where
    // the legs begin, and the top covers the apron's first two rows.
    shadowEllipse((x0 + x1) / 2 + 12, floorY - 2, (x1 - x0) * 0.55f, 12, 0.45f);
    for (float lx : {x0 + 12, x1 - 24}) {
        img.fillPolygonWith({lx, y + 14, lx + 12, y + 14, lx + 11, floorY, lx + 1, floorY}, [&](float px, float) {
            // The legs get darker from left to right and narrow by one pixel on each side towards
            // the floor.
            return shade(c, 0.78f - 0.2f * (px - lx) / 12);
        });
    }
    img.fillRect(x0 + 4, y + 12, x1 - 4, y + 26, shade(c, 0.72f));
    img.fillRect(x0 + 4, y + 24, x1 - 4, y + 26, shade(c, 0.5f));
    uint32_t sd = seed + uint32_t(x1 + y);
    img.fillPolygonWith({x0, y, x1, y, x1, y + 14, x0, y + 14}, [&](float px, float py) {
        float t = (py - y) / 14;
        return shade(c, 1.15f - 0.3f * t + (fbm(px * 0.015f, py * 0.5f, sd, 3) - 0.5f) * 0.3f);
    });
    img.fillRect(x0, y, x1, y + 3, shade(c, 1.35f));
    surfaces.push_back({x0 + 6, x1 - 6, y + 3});
}

// Fills a stretch with painted props standing on y. A cursor x moves right past each one, so they
// do not overlap, and filling stops near x1 or after count groups. A run of books counts as one
// group. Nothing is recorded for later placement.
void Painter::clutter(float x0, float x1, float y, float maxH, int count) {
    const Color spines[] = {rgb(0x7A2A22), rgb(0x2A4A6A), rgb(0x3A5A30), rgb(0x8A6A2A), rgb(0x5A3A5A), rgb(0x9A8A6A)};
    float x = x0 + rng.range(0, 20);
    for (int i = 0; i < count && x < x1 - 10; ++i) {
        int kind = rng.irange(0, 9);
        // Of the ten kinds, 0 to 4 give books, 5 and 6 a jar, 7 and 8 a bottle and 9 an empty
        // space, so books turn up most.
        if (kind < 5) {  // a run of books
            int books = rng.irange(2, 6);
            for (int b = 0; b < books && x < x1 - 8; ++b) {
                float bw = rng.range(6, 12), bh = rng.range(maxH * 0.55f, maxH);
                Color bc = shade(spines[size_t(rng.irange(0, 5))], rng.range(0.8f, 1.1f));
                img.fillPolygonWith({x, y - bh, x + bw, y - bh, x + bw, y, x, y}, [&](float px, float) {
                    return shade(bc, 1.1f - 0.35f * (px - x) / bw);
                });
                // A band placed in proportion to the book's height suggests a title, so it sits at
                // the same relative level on short and tall spines.
                img.fillRect(x + 1, y - bh * 0.8f, x + bw - 1, y - bh * 0.75f, shade(bc, 1.5f));
                x += bw + 1;
            }
        } else if (kind < 7) {  // a jar
            float jw = rng.range(14, 22), jh = rng.range(maxH * 0.45f, maxH * 0.8f);
            Color jc = mix(rgb(0x8AA8A0), spines[size_t(rng.irange(0, 5))], 0.3f);
            img.fillRoundRect(x, y - jh, x + jw, y, 4, shade(jc, 0.85f));
            img.fillRect(x + 3, y - jh + 4, x + 6, y - 4, Color{1, 1, 1, 0.3f});
            img.fillRect(x - 1, y - jh - 4, x + jw + 1, y - jh + 1, rgb(0x6A5A4A));
            x += jw + 3;
        } else if (kind < 9) {  // a bottle
            float bw = rng.range(10, 15), bh = rng.range(maxH * 0.6f, maxH);
            Color bc = shade(rgb(rng.uniform() < 0.5f ? 0x3A6A4A : 0x6A4A2A), rng.range(0.8f, 1.1f));
            img.fillRoundRect(x, y - bh * 0.65f, x + bw, y, 3, bc);
            img.fillRect(x + bw * 0.32f, y - bh, x + bw * 0.68f, y - bh * 0.6f, bc);
            img.fillRect(x + 2, y - bh * 0.6f, x + 4, y - 4, Color{1, 1, 1, 0.25f});
            x += bw + 3;
        } else {
            x += rng.range(16, 40);  // a gap
        }
        x += rng.range(2, 14);
    }
}

void Painter::frame(float x0, float y0, float x1, float y1, Color wood, Color back) {
    // The cords and nail are drawn before the wood, so the frame covers the ends of the cords.
    img.line((x0 + x1) / 2, y0 - 18, x0 + 8, y0, 2, shade(wood, 0.5f));
    img.line((x0 + x1) / 2, y0 - 18, x1 - 8, y0, 2, shade(wood, 0.5f));
    img.fillEllipse((x0 + x1) / 2, y0 - 18, 3, 3, rgb(0x8A8A8A));
    for (int k = 0; k < 8; ++k)
        img.fillRect(x0 + 4 + k, y1 + k, x1 + 4 + k, y1 + k + 1, Color{0, 0, 0, 0.25f * (1 - k / 8.0f)});
    img.fillRect(x0, y0, x1, y1, wood);
    img.fillRect(x0, y0, x1, y0 + 3, shade(wood, 1.35f));
    img.fillRect(x0, y0, x0 + 3, y1, shade(wood, 1.2f));
    img.fillRect(x1 - 3, y0, x1, y1, shade(wood, 0.7f));
    // A little landscape in the frame.
    float ix0 = x0 + 8, iy0 = y0 + 8, ix1 = x1 - 8, iy1 = y1 - 8;
    vgrad(iy0, iy1, mix(back, rgb(0x9AB8D0), 0.5f), back, ix0, ix1);
    std::vector<float> hill{ix0, iy1};
    // The hill's crest waves between 0.43 and 0.67 of the way down the picture. The phase depends
    // on x in the scene, so equal frames in different places show different hills. The bottom
    // corners added before and after it close the shape.
    for (float x = ix0; x <= ix1; x += 4) hill.insert(hill.end(), {x, iy0 + (iy1 - iy0) * (0.55f + 0.12f * std::sin(x * 0.07f))});
    hill.insert(hill.end(), {ix1, iy1});
    img.fillPolygon(hill, mix(back, rgb(0x4A6A3A), 0.6f));
    img.fillRect(x0 + 8, y1 - 14, x1 - 8, y1 - 8, shade(wood, 1.2f));
    // The strip painted along the picture's lower edge doubles as a small standing place, one
    // pixel below its top.
    surfaces.push_back({x0 + 8, x1 - 8, y1 - 13});
}

void Painter::window(float x0, float y0, float x1, float y1, Color frameC, Color skyTop, Color skyBottom) {
    // Works from back to front: casing, sky, ridge, sheen, then the crossbars, which must come
    // last over the glass to look nearer than the view.
    img.fillRect(x0 - 10, y0 - 10, x1 + 10, y1 + 10, frameC);
    img.fillRect(x0 - 10, y0 - 10, x1 + 10, y0 - 7, shade(frameC, 1.25f));
    img.fillRect(x0 - 3, y0 - 3, x1 + 3, y0, shade(frameC, 0.6f));
    vgrad(y0, y1, skyTop, skyBottom, x0, x1);
    // Clouds and a far ridge through the glass, then the glass's own sheen.
    std::vector<float> far{x0, y1};
    // The far ridge rises from a quarter of the pane's height upwards, by a further tenth times
    // the noise, so the greater part of the pane stays sky.
    for (float x = x0; x <= x1; x += 6) far.insert(far.end(), {x, y1 - (y1 - y0) * (0.25f + 0.1f * fbm(x * 0.02f, 1, seed + 5))});
    far.insert(far.end(), {x1, y1});
    img.fillPolygon(far, mix(skyBottom, rgb(0x5A7A5A), 0.55f));
    for (int k = 0; k < 3; ++k) {
        float sx = x0 + (x1 - x0) * (0.15f + 0.3f * k);
        img.fillPolygon({sx, y0, sx + 22, y0, sx - 18, y1, sx - 40, y1}, Color{1, 1, 1, 0.08f});
    }
    img.fillRect((x0 + x1) / 2 - 4, y0, (x0 + x1) / 2 + 4, y1, frameC);
    img.fillRect(x0, (y0 + y1) / 2 - 4, x1, (y0 + y1) / 2 + 4, frameC);
    img.fillRect(x0 - 16, y1 + 8, x1 + 16, y1 + 20, shade(frameC, 1.15f));
    img.fillRect(x0 - 16, y1 + 8, x1 + 16, y1 + 10, shade(frameC, 1.4f));
    for (int k = 0; k < 10; ++k)
        img.fillRect(x0 - 12, y1 + 20 + k, x1 + 20, y1 + 21 + k, Color{0, 0, 0, 0.25f * (1 - k / 10.0f)});
    // Objects stand on the sill, which juts out 16 pixels on each side; the usable span stops 6
    // short of its ends.
    surfaces.push_back({x0 - 10, x1 + 10, y1 + 9});
}

void Painter::door(float x0, float y0, float x1, float y1, Color c) {
    img.fillRect(x0 - 8, y0 - 8, x1 + 8, y1, shade(c, 0.6f));
    img.fillRect(x0 - 8, y0 - 8, x1 + 8, y0 - 5, shade(c, 0.85f));
    img.fillRect(x0, y0, x1, y1, c);
    // Two panels with 14 pixels above and below and 16 between them: a door from 100 to 300 gets
    // 114 to 192 and 208 to 286. Dark top and left edges with light bottom and right ones make
    // them look sunken.
    for (auto [py0, py1] : {std::pair{y0 + 14, (y0 + y1) / 2 - 8}, std::pair{(y0 + y1) / 2 + 8, y1 - 14}}) {
        float px0 = x0 + 12, px1 = x1 - 12;
        img.fillRect(px0, py0, px1, py1, shade(c, 0.85f));
        img.fillRect(px0, py0, px1, py0 + 3, shade(c, 0.6f));
        img.fillRect(px0, py0, px0 + 3, py1, shade(c, 0.65f));
        img.fillRect(px0, py1 - 3, px1, py1, shade(c, 1.2f));
        img.fillRect(px1 - 3, py0, px1, py1, shade(c, 1.1f));
    }
    // The stretch of 0.1 draws the noise into vertical grain. This comes before the knob so that
    // the metal is not streaked.
    mottle(x0, y0, x1, y1, 0.02f, 0.25f, 41, 0.1f);
    img.fillEllipse(x1 - 16, (y0 + y1) / 2, 5, 5, rgb(0xB8903A));
    img.fillEllipse(x1 - 17.5f, (y0 + y1) / 2 - 1.5f, 2, 2, rgb(0xF8E8A0));
}

// Gives the light colour at a point by repeating the sums of grade and vignette, scaled by the
// scene's own light and tint. It reads stored settings, not pixels, so dark paint at that spot
// does not matter. A change to either falloff has to be made here as well.
Color Painter::lightAt(float x, float y) const {
    Color g = mix(gradeNear, gradeFar, smooth(0.0f, 1.0f, std::hypot(x - gradeX, y - gradeY) / gradeRadius));
    float dx = (x - 612.0f) / 520.0f, dy = (y - 300.0f) / 380.0f;
    float v = (1 - vignetteAmount * std::min(1.0f, dx * dx + dy * dy) * 0.9f) * light;
    Color c{lightTint.r * g.r * v, lightTint.g * g.g * v, lightTint.b * g.b * v, 1};
    // Lamps are added after the grade and vignette, so a lamp in a dim corner counts in full, and
    // overlapping lamps add up. The sum is not capped, so a channel can exceed 1.
    for (const Lamp& l : lamps) {
        float d = std::hypot(x - l.x, y - l.y) / l.r;
        if (d >= 1) continue;
        float t = (1 - d) * (1 - d) * l.amount;
        c.r += l.c.r * t;
        c.g += l.c.g * t;
        c.b += l.c.b * t;
    }
    return c;
}

// Averages every second pixel both ways, a quarter of the area: 10 by 10 pixels give 25 samples.
// It reads the picture as it stands, so the answer depends on which layers and passes have already
// run.
Color Painter::localColor(int x0, int y0, int x1, int y1) const {
    float acc[3] = {0, 0, 0};
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(H, y1); y += 2)
        for (int x = std::max(0, x0); x < std::min(W, x1); x += 2) {
            const float* p = img.at(x, y);
            for (int k = 0; k < 3; ++k) acc[k] += p[k];
            ++n;
        }
    // A rectangle that is empty or wholly outside the scene yields middle grey instead of dividing
    // by zero.
    if (n == 0) return {0.5f, 0.5f, 0.5f, 1};
    return {acc[0] / n, acc[1] / n, acc[2] / n, 1};
}

}  // namespace contentgen
