/*
 * Software drawing into a bitmap of 32-bit pixels with alpha in the top byte and colour not
 * premultiplied. Textured and plain quads both end in one fill loop, which maps each target pixel
 * back into the quad, asks a shade callback for its colour and blends that into the bitmap. The
 * current matrix places quads and clip rectangles alike. Clips are kept as a stack of boxes in
 * target pixels, each already cut to the one below, so the fill consults only the top one.
 */
#include "platform/display/CpuRenderSupport.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Works on channels scaled to 0..1; index i picks red, green, blue through shifts 16, 8, 0. By
// default source lies over destination: 0x80FF0000 on 0xFF0000FF gives 0xFF80007F.
uint32_t blendPixel(uint32_t dst, uint32_t src, BlendMode mode) {
    float sa = (src >> 24) / 255.0f, da = (dst >> 24) / 255.0f;
    auto ch = [](uint32_t c, int shift) { return ((c >> shift) & 0xFF) / 255.0f; };
    float out[3], oa;
    switch (mode) {
        case BlendMode::ERASE:
            // Erasing uses only the source's alpha; the colour underneath stays and just grows
            // more transparent.
            oa = da * (1 - sa);
            for (int i = 0; i < 3; ++i) out[i] = ch(dst, 16 - 8 * i);
            break;
        case BlendMode::NONE:
            oa = sa;
            for (int i = 0; i < 3; ++i) out[i] = ch(src, 16 - 8 * i);
            break;
        case BlendMode::ADD:
            oa = std::min(1.0f, da + sa);
            for (int i = 0; i < 3; ++i) out[i] = std::min(1.0f, ch(dst, 16 - 8 * i) + ch(src, 16 - 8 * i) * sa);
            break;
        default:
            oa = sa + da * (1 - sa);
            for (int i = 0; i < 3; ++i)
                out[i] = oa > 0 ? (ch(src, 16 - 8 * i) * sa + ch(dst, 16 - 8 * i) * da * (1 - sa)) / oa : 0;
    }
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return (q(oa) << 24) | (q(out[0]) << 16) | (q(out[1]) << 8) | q(out[2]);
}

// Multiplies colour by the tint and alpha by `alpha`; the tint's own top byte is ignored. Adding
// 127 rounds to nearest, so a channel of 255 returns the other factor exactly.
uint32_t modulate(uint32_t texel, uint32_t tint, float alpha) {
    auto mul = [](uint32_t a, uint32_t b) { return (a * b + 127) / 255; };
    uint32_t r = mul((texel >> 16) & 0xFF, (tint >> 16) & 0xFF), g = mul((texel >> 8) & 0xFF, (tint >> 8) & 0xFF),
             b = mul(texel & 0xFF, tint & 0xFF);
    uint32_t a = static_cast<uint32_t>(std::lround((texel >> 24) * std::clamp(alpha, 0.0f, 1.0f)));
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

CpuRenderSupport::CpuRenderSupport(BitmapData& target) : dst_(target) {}

// Draws the quad (0,0)-(w,h) under the current matrix; shade receives the position within it as
// fractions from 0 up to 1.
template <class Shade>
void CpuRenderSupport::fill(float w, float h, BlendMode blend, Shade shade) {
    if (w <= 0 || h <= 0) return;
    const Matrix& m = matrix();
    // Must come before inverting: a singular matrix would yield the identity and paint the quad in
    // the wrong place.
    if (m.a * m.d - m.b * m.c == 0) return;
    Matrix inv = m.inverted();
    Point c[4] = {m.transform({0, 0}), m.transform({w, 0}), m.transform({0, h}), m.transform({w, h})};
    float fx0 = c[0].x, fx1 = c[0].x, fy0 = c[0].y, fy1 = c[0].y;
    for (auto& p : c) {
        fx0 = std::min(fx0, p.x); fx1 = std::max(fx1, p.x);
        fy0 = std::min(fy0, p.y); fy1 = std::max(fy1, p.y);
    }
    // Rounded outwards so no touched pixel is missed, and held within the bitmap, which keeps the
    // index below in range. Clips can only shrink it; an empty overlap leaves the loops nothing to
    // do.
    Box b{std::max(0, static_cast<int>(std::floor(fx0))), std::max(0, static_cast<int>(std::floor(fy0))),
          std::min(dst_.width(), static_cast<int>(std::ceil(fx1))), std::min(dst_.height(), static_cast<int>(std::ceil(fy1)))};
    if (!clips_.empty()) {
        const Box& k = clips_.back();
        b = {std::max(b.x0, k.x0), std::max(b.y0, k.y0), std::min(b.x1, k.x1), std::min(b.y1, k.y1)};
    }
    auto& px = dst_.pixels();
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            // Tests the pixel's centre: a quad 2 wide starting at x 0.5 visits columns 0 to 2,
            // whose centres map to 0, 1 and 2, and the last is rejected.
            Point l = inv.transform({x + 0.5f, y + 0.5f});
            if (l.x < 0 || l.y < 0 || l.x >= w || l.y >= h) continue;
            uint32_t& d = px[static_cast<std::size_t>(y) * dst_.width() + x];
            d = blendPixel(d, shade(l.x / w, l.y / h), blend);
        }
}

void CpuRenderSupport::drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv,
                                   uint32_t tint, float alpha, BlendMode blend) {
    TexturePtr inv;
    drawResolved(drawnTexture(texture, inv), w, h, uv, tint, alpha, blend);
}

void CpuRenderSupport::drawResolved(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                                   float alpha, BlendMode blend) {
    BitmapDataPtr src = texture.rootBitmap();
    if (!src || texture.isDisposed()) return;
    const Rect r = texture.region();
    const BitmapData& bmp = *src;
    fill(w, h, blend, [&](float s, float t) {
        // Blends the corner coordinates, ordered top left, top right, bottom left, bottom right:
        // first along the width, then down the height.
        float u = (uv[0].x + (uv[1].x - uv[0].x) * s) * (1 - t) + (uv[2].x + (uv[3].x - uv[2].x) * s) * t;
        float v = (uv[0].y + (uv[1].y - uv[0].y) * s) * (1 - t) + (uv[2].y + (uv[3].y - uv[2].y) * s) * t;
        // Takes the nearest texel and keeps it inside the texture's region, so neighbours in a
        // shared bitmap do not bleed in: a region at x 10, width 4, with u = 1 gives 14, held to
        // 13.
        int tx = std::clamp(static_cast<int>(std::floor(r.x + u * r.width)), static_cast<int>(r.x),
                            static_cast<int>(r.right()) - 1);
        int ty = std::clamp(static_cast<int>(std::floor(r.y + v * r.height)), static_cast<int>(r.y),
                            static_cast<int>(r.bottom()) - 1);
        return modulate(bmp.getPixel32(tx, ty), tint, alpha);
    });
}

void CpuRenderSupport::drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) {
    if (inverted()) rgb = ~rgb & 0xFFFFFF;
    // Tinting opaque white leaves rgb unchanged and turns alpha into the top byte, giving one
    // colour for the whole quad.
    uint32_t c = modulate(0xFFFFFFFFu, rgb, alpha);
    fill(w, h, blend, [c](float, float) { return c; });
}

// The matrix counts at the time of the push; later changes do not move the clip. Under rotation
// the clip is the upright box around the turned rectangle.
void CpuRenderSupport::pushClipRect(const Rect& local) {
    const Matrix& m = matrix();
    Point p[4] = {m.transform({local.x, local.y}), m.transform({local.right(), local.y}),
                  m.transform({local.x, local.bottom()}), m.transform({local.right(), local.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    // Edges go to the nearest whole pixel, unlike the outward rounding in fill: 10.4 to 20.6 clips
    // to columns 10 up to, but not including, 21.
    Box b{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), static_cast<int>(std::lround(x1)),
          static_cast<int>(std::lround(y1))};
    if (!clips_.empty()) {
        const Box& k = clips_.back();
        b = {std::max(b.x0, k.x0), std::max(b.y0, k.y0), std::min(b.x1, k.x1), std::min(b.y1, k.y1)};
    }
    clips_.push_back(b);
}

void CpuRenderSupport::popClipRect() {
    if (!clips_.empty()) clips_.pop_back();
}

}  // namespace platform
