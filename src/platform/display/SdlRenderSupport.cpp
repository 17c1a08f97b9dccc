#include "platform/display/SdlRenderSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/display/TextureData.h"

namespace platform {
namespace {

SdlRenderSupport* overlaySupport = nullptr;
const int QUAD_INDICES[6] = {0, 1, 2, 1, 3, 2};

Uint8 byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Straight-alpha colour for a draw; erase falls back to darkening, which over the opaque stage
// looks the same as taking the colour away.
SDL_Color drawColor(uint32_t rgb, float alpha, BlendMode blend) {
    float r = ((rgb >> 16) & 0xFF) / 255.0f, g = ((rgb >> 8) & 0xFF) / 255.0f, b = (rgb & 0xFF) / 255.0f;
    if (blend == BlendMode::ERASE) r = g = b = 0;
    if (blend == BlendMode::NONE) return {byte(r * alpha), byte(g * alpha), byte(b * alpha), 255};
    return {byte(r), byte(g), byte(b), byte(alpha)};
}

SDL_BlendMode sdlBlend(BlendMode b) {
    switch (b) {
        case BlendMode::NONE: return SDL_BLENDMODE_NONE;
        case BlendMode::ADD: return SDL_BLENDMODE_ADD;
        default: return SDL_BLENDMODE_BLEND;
    }
}

}  // namespace

SdlRenderSupport* SdlRenderSupport::overlay() { return overlaySupport; }
void SdlRenderSupport::setOverlay(SdlRenderSupport* s) { overlaySupport = s; }

void SdlRenderSupport::begin(const Matrix& base, int targetWidth, int targetHeight) {
    resetMatrix(base);
    invertDepth_ = 0;
    tw_ = targetWidth;
    th_ = targetHeight;
    clips_.clear();
    clipEmpty_ = false;
    SDL_RenderSetClipRect(r_, nullptr);
}

void SdlRenderSupport::end() {
    clips_.clear();
    clipEmpty_ = false;
    SDL_RenderSetClipRect(r_, nullptr);
}

void SdlRenderSupport::quadCorners(float w, float h, SDL_Vertex* v) const {
    const Matrix& m = matrix();
    Point p[4] = {m.transform({0, 0}), m.transform({w, 0}), m.transform({0, h}), m.transform({w, h})};
    for (int i = 0; i < 4; ++i) v[i].position = {p[i].x, p[i].y};
}

void SdlRenderSupport::drawTexture(const Texture& texture, float w, float h, const std::array<Point, 4>& uv,
                                   uint32_t tint, float alpha, BlendMode blend) {
    if (inverted()) {
        TexturePtr inv = const_cast<Texture&>(texture).invertedCopy();
        if (inv.get() != &texture) return drawResolved(*inv, w, h, uv, tint, alpha, blend);
    }
    drawResolved(texture, w, h, uv, tint, alpha, blend);
}

void SdlRenderSupport::drawResolved(const Texture& texture, float w, float h, const std::array<Point, 4>& uv, uint32_t tint,
                                   float alpha, BlendMode blend) {
    if (clipEmpty_ || w <= 0 || h <= 0 || alpha <= 0) return;
    TextureData* data = texture.data();
    SDL_Texture* tex = data ? data->sdlTexture(r_) : nullptr;
    if (!tex) return;
    const Rect& reg = texture.region();
    SDL_Color c = drawColor(tint, alpha, blend);
    SDL_SetTextureBlendMode(tex, sdlBlend(blend));
    const Matrix& m = matrix();
    bool rectUv = uv[0].x == uv[2].x && uv[1].x == uv[3].x && uv[0].y == uv[1].y && uv[2].y == uv[3].y;
    if (m.b == 0 && m.c == 0 && rectUv && m.a > 0 && m.d > 0 && uv[1].x > uv[0].x && uv[2].y > uv[0].y) {
        SDL_Rect src{static_cast<int>(std::lround(reg.x + uv[0].x * reg.width)),
                     static_cast<int>(std::lround(reg.y + uv[0].y * reg.height)), 0, 0};
        src.w = static_cast<int>(std::lround(reg.x + uv[1].x * reg.width)) - src.x;
        src.h = static_cast<int>(std::lround(reg.y + uv[2].y * reg.height)) - src.y;
        if (src.w <= 0 || src.h <= 0) return;
        SDL_FRect dst{m.tx, m.ty, w * m.a, h * m.d};
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(r_, tex, &src, &dst);
        return;
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_Vertex v[4];
    quadCorners(w, h, v);
    float iw = 1.0f / data->width(), ih = 1.0f / data->height();
    for (int i = 0; i < 4; ++i) {
        v[i].color = c;
        v[i].tex_coord = {(reg.x + uv[i].x * reg.width) * iw, (reg.y + uv[i].y * reg.height) * ih};
    }
    SDL_RenderGeometry(r_, tex, v, 4, QUAD_INDICES, 6);
}

void SdlRenderSupport::drawQuad(float w, float h, uint32_t rgb, float alpha, BlendMode blend) {
    if (inverted()) rgb = ~rgb & 0xFFFFFF;
    if (clipEmpty_ || w <= 0 || h <= 0 || (alpha <= 0 && blend != BlendMode::NONE)) return;
    SDL_Color c = drawColor(rgb, alpha, blend);
    SDL_SetRenderDrawBlendMode(r_, sdlBlend(blend));
    const Matrix& m = matrix();
    if (m.b == 0 && m.c == 0) {
        float x0 = m.tx, x1 = m.tx + w * m.a, y0 = m.ty, y1 = m.ty + h * m.d;
        SDL_FRect rect{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(r_, &rect);
        return;
    }
    SDL_Vertex v[4];
    quadCorners(w, h, v);
    for (auto& vx : v) {
        vx.color = c;
        vx.tex_coord = {0, 0};
    }
    SDL_RenderGeometry(r_, nullptr, v, 4, QUAD_INDICES, 6);
}

void SdlRenderSupport::pushClipRect(const Rect& local) {
    const Matrix& m = matrix();
    Point p[4] = {m.transform({local.x, local.y}), m.transform({local.right(), local.y}),
                  m.transform({local.x, local.bottom()}), m.transform({local.right(), local.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
    int ix1 = static_cast<int>(std::lround(x1)), iy1 = static_cast<int>(std::lround(y1));
    SDL_Rect outer = clips_.empty() ? SDL_Rect{0, 0, tw_, th_} : clips_.back();
    ix0 = std::max(ix0, outer.x);
    iy0 = std::max(iy0, outer.y);
    ix1 = std::min(ix1, outer.x + outer.w);
    iy1 = std::min(iy1, outer.y + outer.h);
    clips_.push_back({ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)});
    applyClip();
}

void SdlRenderSupport::popClipRect() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlRenderSupport::applyClip() {
    if (clips_.empty()) {
        clipEmpty_ = false;
        SDL_RenderSetClipRect(r_, nullptr);
        return;
    }
    const SDL_Rect& c = clips_.back();
    clipEmpty_ = c.w <= 0 || c.h <= 0;
    if (!clipEmpty_) SDL_RenderSetClipRect(r_, &c);
}

namespace detail {
void drawNativeTexture(const TexturePtr& texture, const Rect& nativeDst, float alpha) {
    SdlRenderSupport* s = SdlRenderSupport::overlay();
    if (!s || !texture) return;
    Matrix place;
    place.tx = nativeDst.x;
    place.ty = nativeDst.y;
    s->pushMatrix(place);
    s->drawTexture(*texture, nativeDst.width, nativeDst.height, {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}},
                   0xFFFFFF, alpha, BlendMode::NORMAL);
    s->popMatrix();
}
}  // namespace detail

}  // namespace platform
