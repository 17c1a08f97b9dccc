/*
 * Paints antialiased shapes, lays pictures over one another, resizes, turns and blurs them, and
 * moves them to and from PNG files. Stored pixels are premultiplied while a Color passed in is
 * straight, so colour is multiplied by alpha on the way in and divided by it again in savePng. The
 * shapes work out a coverage for each pixel and hand it to blend, which clips and composites.
 * Pictures drawn onto pictures composite for themselves, as their source is premultiplied already.
 * The noise at the end depends on nothing but its coordinates and seed.
 */
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}

// Bits above the low 24 are ignored, and alpha comes from the second argument alone: 0xFF8000
// gives about 1, 0.502, 0.
Color rgb(uint32_t hex, float a) {
    return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f, a};
}
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Channels saturate one by one, so a factor above 1 can shift the hue: 0.8, 0.4, 0.2 doubled
// becomes 1, 0.8, 0.4.
Color shade(Color c, float f) { return {clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a}; }

void Image::sample(float x, float y, float out[4]) const {
    // Pixel centres lie at half coordinates. After the shift, x = 2.75 becomes 2.25, which takes
    // 0.75 of pixel 2 and 0.25 of pixel 3.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    for (int k = 0; k < 4; ++k) out[k] = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            int sx = x0 + i, sy = y0 + j;
            // The weights are not made up for neighbours outside the picture, so it fades out
            // across its border: at x = 0 a sample gets only half of pixel 0.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            float wgt = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            const float* s = at(sx, sy);
            for (int k = 0; k < 4; ++k) out[k] += s[k] * wgt;
        }
}

void Image::clear(Color c) {
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = c.r * c.a;
        p[i + 1] = c.g * c.a;
        p[i + 2] = c.b * c.a;
        p[i + 3] = c.a;
    }
}

void Image::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
    // Coverage acts as extra transparency: opaque white at coverage 0.25 over opaque black gives
    // 0.25 grey, with alpha still 1. The products with a below also premultiply the straight
    // colour.
    float a = clamp01(c.a * coverage);
    float* d = at(x, y);
    d[0] = c.r * a + d[0] * (1 - a);
    d[1] = c.g * a + d[1] * (1 - a);
    d[2] = c.b * a + d[2] * (1 - a);
    d[3] = a + d[3] * (1 - a);
}

void Image::cut(int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            float* p = at(x, y);
            p[0] = p[1] = p[2] = p[3] = 0;
        }
}

void Image::fillRect(float x0, float y0, float x1, float y1, Color c) {
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(w, int(std::ceil(x1))), iy1 = std::min(h, int(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y) {
        // Coverage is the pixel's overlap with the rectangle, height times width. From x0 = 1.25
        // to x1 = 3.5, pixels 1, 2 and 3 get 0.75, 1 and 0.5 across.
        float cy = std::min(float(y + 1), y1) - std::max(float(y), y0);
        for (int x = ix0; x < ix1; ++x) {
            float cx = std::min(float(x + 1), x1) - std::max(float(x), x0);
            blend(x, y, c, clamp01(cx) * clamp01(cy));
        }
    }
}

void Image::fillEllipse(float cx, float cy, float rx, float ry, Color c) {
    fillEllipseWith(cx, cy, rx, ry, [c](float, float) { return c; });
}

void Image::fillPolygon(const std::vector<float>& xy, Color c) {
    fillPolygonWith(xy, [c](float, float) { return c; });
}

void Image::fillRoundRect(float x0, float y0, float x1, float y1, float r, Color c) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // A radius beyond half the shorter side would make hx - r or hy - r negative below and spoil
    // the distance.
    r = std::min(r, std::min(hx, hy));
    int ix0 = std::max(0, int(x0) - 1), ix1 = std::min(w - 1, int(x1) + 1);
    int iy0 = std::max(0, int(y0) - 1), iy1 = std::min(h - 1, int(y1) + 1);
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            // Distances are taken from the inner box that joins the corner centres; fabs folds the
            // four corners into one.
            float qx = std::fabs(x + 0.5f - cx) - (hx - r), qy = std::fabs(y + 0.5f - cy) - (hy - r);
            float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            // Signed distance to the outline, negative inside. The square root counts only beyond
            // the inner box, the min term only within it, and taking off r moves the zero out to
            // the rounded edge.
            float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            // A ramp one pixel wide centred on the outline: full at d = -0.5, half at 0, none at
            // 0.5. The line and the ring use the same ramp.
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Image::line(float ax, float ay, float bx, float by, float width, Color c) {
    float hw = width / 2;
    int x0 = std::max(0, int(std::min(ax, bx) - hw - 1)), x1 = std::min(w - 1, int(std::max(ax, bx) + hw + 1));
    int y0 = std::max(0, int(std::min(ay, by) - hw - 1)), y1 = std::min(h - 1, int(std::max(ay, by) + hw + 1));
    float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f - ax, py = y + 0.5f - ay;
            // The nearest point on the segment, as a share of its length. Clamping it gives round
            // ends, and a segment of no length becomes a dot as wide as the line.
            float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
            float ex = px - t * dx, ey = py - t * dy;
            float d = std::sqrt(ex * ex + ey * ey) - hw;
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Image::ring(float cx, float cy, float r, float width, Color c) {
    int x0 = std::max(0, int(cx - r - width)), x1 = std::min(w - 1, int(cx + r + width));
    int y0 = std::max(0, int(cy - r - width)), y1 = std::min(h - 1, int(cy + r + width));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // The radius runs along the middle of the band: r = 10 with width 4 covers distances 8
            // to 12.
            float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r) - width / 2;
            blend(x, y, c, clamp01(0.5f - d));
        }
}

void Image::draw(const Image& src, float dx, float dy, float alpha) {
    // Whole-pixel placement keeps the source unfiltered; drawTransformed is the one that handles
    // fractions.
    int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    for (int y = 0; y < src.h; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= h) continue;
        for (int x = 0; x < src.w; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= w) continue;
            const float* s = src.at(x, y);
            float sa = s[3] * alpha;
            if (sa <= 0) continue;
            float* d = at(tx, ty);
            // The source already holds colour times alpha, so it is scaled by the extra alpha
            // only. Passing it through blend would multiply by its own alpha twice and darken soft
            // edges.
            for (int k = 0; k < 3; ++k) d[k] = s[k] * alpha + d[k] * (1 - sa);
            d[3] = sa + d[3] * (1 - sa);
        }
    }
}

void Image::drawTransformed(const Image& src, float cx, float cy, float scale, float degrees, float alpha) {
    float rad = degrees * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
    float hw = src.w * scale / 2, hh = src.h * scale / 2;
    // Half the size of the box around the turned picture: 100 x 40 at 90 degrees gives 20 and 50.
    float ex = std::fabs(hw * cs) + std::fabs(hh * sn), ey = std::fabs(hw * sn) + std::fabs(hh * cs);
    int x0 = std::max(0, int(cx - ex - 1)), x1 = std::min(w - 1, int(cx + ex + 1));
    int y0 = std::max(0, int(cy - ey - 1)), y1 = std::min(h - 1, int(cy + ey + 1));
    // Shrinking takes more samples per pixel so that source detail is not skipped: scale 0.3 gives
    // a 4 x 4 grid. The cap bounds the cost, but below a scale of 1/6 the samples lie more than
    // one source pixel apart.
    int n = std::clamp(int(std::ceil(1.0f / scale)), 1, 6);
    float inv = 1.0f / float(n * n);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    float px = x + (i + 0.5f) / n - cx, py = y + (j + 0.5f) / n - cy;
                    // Works backwards from target to source, undoing the turn and then the scale,
                    // so no target pixel is left as a hole. With y pointing down, positive degrees
                    // turn clockwise.
                    float ux = (px * cs + py * sn) / scale + src.w / 2.0f;
                    float uy = (-px * sn + py * cs) / scale + src.h / 2.0f;
                    float s[4];
                    src.sample(ux, uy, s);
                    for (int k = 0; k < 4; ++k) acc[k] += s[k];
                }
            float sa = acc[3] * inv * alpha;
            if (sa <= 0) continue;
            float* d = at(x, y);
            for (int k = 0; k < 3; ++k) d[k] = acc[k] * inv * alpha + d[k] * (1 - sa);
            d[3] = sa + d[3] * (1 - sa);
        }
}

namespace {
// One-dimensional area resampling of n source cells into m target cells.
struct Tap {
    int i;
    float w;
};
// Lists, for each target cell, the source cells it draws on and their weights, which add up to 1.
// Shrinking 3 to 2, the first target takes 2/3 of cell 0 and 1/3 of cell 1.
std::vector<std::vector<Tap>> taps(int n, int m) {
    std::vector<std::vector<Tap>> out{size_t(m)};
    double ratio = double(n) / m;
    for (int j = 0; j < m; ++j) {
        double a = j * ratio, b = (j + 1) * ratio;
        if (ratio < 1) {  // enlarging: linear interpolation
            double c = (j + 0.5) * ratio - 0.5;
            int i0 = int(std::floor(c));
            double f = c - i0;
            // Clamping repeats the border cell, so enlarging does not fade the edges. For 2 to 4,
            // target 0 lands at -0.25 and both its taps fall on cell 0, with 0.25 and 0.75.
            out[size_t(j)].push_back({std::clamp(i0, 0, n - 1), float(1 - f)});
            out[size_t(j)].push_back({std::clamp(i0 + 1, 0, n - 1), float(f)});
            continue;
        }
        for (int i = int(std::floor(a)); i < int(std::ceil(b)) && i < n; ++i) {
            double l = std::max(a, double(i)), r = std::min(b, double(i + 1));
            if (r > l) out[size_t(j)].push_back({i, float((r - l) / ratio)});
        }
    }
    return out;
}
}  // namespace

Image resized(const Image& src, int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    auto tx = taps(src.w, w), ty = taps(src.h, h);
    // Columns are resampled into mid first, then rows into out; both passes add onto pixels that
    // start at zero. Averaging premultiplied values keeps the colour of transparent pixels from
    // bleeding in.
    Image mid(w, src.h), out(w, h);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < w; ++x) {
            float* d = mid.at(x, y);
            for (const Tap& t : tx[size_t(x)]) {
                const float* s = src.at(t.i, y);
                for (int k = 0; k < 4; ++k) d[k] += s[k] * t.w;
            }
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* d = out.at(x, y);
            for (const Tap& t : ty[size_t(y)]) {
                const float* s = mid.at(x, t.i);
                for (int k = 0; k < 4; ++k) d[k] += s[k] * t.w;
            }
            // Keep fully opaque areas exactly opaque; rounding noise would break alpha tests.
            if (d[3] > 0.9995f) d[3] = 1.0f;
            for (int k = 0; k < 4; ++k) d[k] = clamp01(d[k]);
        }
    return out;
}

Image scaled(const Image& src, float factor) {
    return resized(src, int(std::lround(src.w * factor)), int(std::lround(src.h * factor)));
}

Image rotatedScaled(const Image& src, float scale, float degrees) {
    float rad = degrees * 3.14159265f / 180.0f;
    float hw = src.w * scale / 2, hh = src.h * scale / 2;
    float ex = std::fabs(hw * std::cos(rad)) + std::fabs(hh * std::sin(rad));
    float ey = std::fabs(hw * std::sin(rad)) + std::fabs(hh * std::cos(rad));
    // The two spare pixels each way leave room for the soft edge around the turned picture.
    Image out(int(std::ceil(ex * 2)) + 2, int(std::ceil(ey * 2)) + 2);
    out.drawTransformed(src, out.w / 2.0f, out.h / 2.0f, scale, degrees);
    for (size_t i = 0; i < out.p.size(); i += 4)
        if (out.p[i + 3] > 0.9995f) out.p[i + 3] = 1.0f;
    return out;
}

Image cropVisible(const Image& src, int* offX, int* offY) {
    int x0 = src.w, y0 = src.h, x1 = -1, y1 = -1;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            if (src.at(x, y)[3] > 0.004f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // With nothing visible the offsets are left unwritten, so check the returned size before using
    // them.
    if (x1 < 0) return Image();
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) std::copy_n(src.at(x + x0, y + y0), 4, out.at(x, y));
    if (offX) *offX = x0;
    if (offY) *offY = y0;
    return out;
}

void boxBlur(Image& img, int radius, int passes) {
    if (radius <= 0) return;
    std::vector<float> line;
    // Each pass blurs along rows, then along columns; repeated box passes come close to a
    // Gaussian.
    for (int pass = 0; pass < passes; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            int len = dir == 0 ? img.w : img.h, count = dir == 0 ? img.h : img.w;
            line.assign(size_t(len) * 4, 0.0f);
            for (int c = 0; c < count; ++c) {
                auto px = [&](int i) -> float* { return dir == 0 ? img.at(i, c) : img.at(c, i); };
                // The running sum needs the old values after their pixels are overwritten, hence
                // the copy.
                for (int i = 0; i < len; ++i) std::copy_n(px(i), 4, &line[size_t(i) * 4]);
                float acc[4] = {0, 0, 0, 0};
                int win = 2 * radius + 1;
                for (int i = -radius; i <= radius; ++i) {
                    int s = std::clamp(i, 0, len - 1);
                    for (int k = 0; k < 4; ++k) acc[k] += line[size_t(s) * 4 + k];
                }
                for (int i = 0; i < len; ++i) {
                    float* d = px(i);
                    for (int k = 0; k < 4; ++k) d[k] = acc[k] / win;
                    int out = std::clamp(i - radius, 0, len - 1), in = std::clamp(i + radius + 1, 0, len - 1);
                    // Sliding the window adds one pixel and drops one, so the cost does not grow
                    // with the radius. With radius 1, the values 0 0 3 0 0 become 0 1 1 1 0.
                    // Clamped indices repeat the border pixels.
                    for (int k = 0; k < 4; ++k) acc[k] += line[size_t(in) * 4 + k] - line[size_t(out) * 4 + k];
                }
            }
        }
    }
}

// The alpha of c is ignored; its colour is premultiplied again by each pixel's own alpha.
void silhouetteOf(Image& img, Color c) {
    for (size_t i = 0; i < img.p.size(); i += 4) {
        float a = img.p[i + 3];
        img.p[i] = c.r * a;
        img.p[i + 1] = c.g * a;
        img.p[i + 2] = c.b * a;
    }
}

bool savePng(const Image& img, const std::string& path) {
    std::vector<uint8_t> bytes(size_t(img.w) * img.h * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        float a = img.p[i + 3];
        for (int k = 0; k < 3; ++k) {
            // PNG stores straight colour, so the alpha is divided out: 0.25 at alpha 0.5 is
            // written as 128. Fully transparent pixels become black.
            float v = a > 0 ? img.p[i + k] / a : 0.0f;
            bytes[i + k] = uint8_t(std::lround(clamp01(v) * 255.0f));
        }
        bytes[i + 3] = uint8_t(std::lround(clamp01(a) * 255.0f));
    }
    // The surface borrows this buffer without copying it, so bytes must outlive the surface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), img.w, img.h, 32, img.w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

bool loadPng(const std::string& path, Image& out) { return takeSurface(IMG_Load(path.c_str()), out); }

// The surface passed in is freed even when conversion fails, so the caller must not use it again.
// The target image changes only once conversion has succeeded.
bool takeSurface(SDL_Surface* raw, Image& out) {
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    out = Image(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, as SDL may pad them beyond four bytes per pixel.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            float a = row[x * 4 + 3] / 255.0f;
            float* d = out.at(x, y);
            for (int k = 0; k < 3; ++k) d[k] = row[x * 4 + k] / 255.0f * a;
            d[3] = a;
        }
    }
    SDL_FreeSurface(s);
    return true;
}

namespace {
float hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates hash the same way
    // everywhere.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits are kept because a float holds integers of that size exactly.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}
}  // namespace

float valueNoise(float x, float y, uint32_t seed) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Smoothstep has zero slope at both ends, so neighbouring cells join without creases; 0.25
    // becomes about 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash2(x0, y0, seed), b = hash2(x0 + 1, y0, seed);
    float c = hash2(x0, y0 + 1, seed), d = hash2(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y, seed + uint32_t(o) * 101u) * amp;
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the summed amplitudes, 0.9375 for four octaves, brings the result back to 0..1
    // whatever the count.
    return sum / norm;
}

}  // namespace contentgen
