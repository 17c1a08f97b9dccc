#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace contentgen {

// A straight float picture in premultiplied RGBA, 0..1. Everything the generator paints goes
// through this so that the output is the same on every machine.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
Color rgb(uint32_t hex, float a = 1.0f);
Color mix(Color a, Color b, float t);
Color shade(Color c, float f);  // multiplies the colour, keeps alpha

struct Image {
    int w = 0, h = 0;
    std::vector<float> p;  // premultiplied r, g, b, a

    Image() = default;
    Image(int width, int height) : w(width), h(height), p(size_t(width) * height * 4, 0.0f) {}
    float* at(int x, int y) { return &p[(size_t(y) * w + x) * 4]; }
    const float* at(int x, int y) const { return &p[(size_t(y) * w + x) * 4]; }
    float alpha(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : at(x, y)[3]; }
    // Premultiplied bilinear sample; outside is transparent.
    void sample(float x, float y, float out[4]) const;

    void clear(Color c);
    void blend(int x, int y, Color c, float coverage);  // "over" with straight colour c
    void fillRect(float x0, float y0, float x1, float y1, Color c);
    // Makes the pixels x0 <= x < x1, y0 <= y < y1 fully transparent: a window cut into a frame.
    void cut(int x0, int y0, int x1, int y1);
    void fillEllipse(float cx, float cy, float rx, float ry, Color c);
    void fillPolygon(const std::vector<float>& xy, Color c);  // x0 y0 x1 y1 ...
    // The same shapes with a colour per pixel, colorAt(x, y) at the pixel's centre: shading,
    // gradients and texture follow the outline exactly.
    template <class F>
    void fillPolygonWith(const std::vector<float>& xy, F colorAt);
    template <class F>
    void fillEllipseWith(float cx, float cy, float rx, float ry, F colorAt);
    void fillRoundRect(float x0, float y0, float x1, float y1, float r, Color c);
    void line(float x0, float y0, float x1, float y1, float width, Color c);
    void ring(float cx, float cy, float r, float width, Color c);
    // Draws src with its top-left at (dx, dy), multiplied by alpha.
    void draw(const Image& src, float dx, float dy, float alpha = 1.0f);
    // Draws src centred at (cx, cy), scaled and rotated (degrees), with supersampling.
    void drawTransformed(const Image& src, float cx, float cy, float scale, float degrees, float alpha = 1.0f);
};

template <class F>
void Image::fillPolygonWith(const std::vector<float>& xy, F colorAt) {
    size_t n = xy.size() / 2;
    if (n < 3) return;
    float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        minx = std::min(minx, xy[2 * i]);
        maxx = std::max(maxx, xy[2 * i]);
        miny = std::min(miny, xy[2 * i + 1]);
        maxy = std::max(maxy, xy[2 * i + 1]);
    }
    int x0 = std::max(0, int(minx)), x1 = std::min(w - 1, int(maxx) + 1);
    int y0 = std::max(0, int(miny)), y1 = std::min(h - 1, int(maxy) + 1);
    if (x1 < x0) return;
    std::vector<float> xs, cover(size_t(x1 - x0 + 2));
    for (int y = y0; y <= y1; ++y) {
        // Coverage from four sub-rows: crossings of each sub-scanline.
        std::fill(cover.begin(), cover.end(), 0.0f);
        bool any = false;
        for (int s = 0; s < 4; ++s) {
            float sy = y + 0.125f + 0.25f * s;
            xs.clear();
            for (size_t i = 0; i < n; ++i) {
                float ax = xy[2 * i], ay = xy[2 * i + 1];
                float bx = xy[2 * ((i + 1) % n)], by = xy[2 * ((i + 1) % n) + 1];
                if ((ay <= sy && by > sy) || (by <= sy && ay > sy)) xs.push_back(ax + (sy - ay) / (by - ay) * (bx - ax));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) {
                float a = xs[k], b = xs[k + 1];
                for (int x = std::max(x0, int(a)); x <= std::min(x1, int(b)); ++x) {
                    float l = std::max(a, float(x)), r = std::min(b, float(x + 1));
                    if (r > l) {
                        cover[size_t(x - x0)] += (r - l) * 0.25f;
                        any = true;
                    }
                }
            }
        }
        if (!any) continue;
        for (int x = x0; x <= x1; ++x) {
            float c = cover[size_t(x - x0)];
            if (c > 0) blend(x, y, colorAt(x + 0.5f, y + 0.5f), std::min(1.0f, c));
        }
    }
}

template <class F>
void Image::fillEllipseWith(float cx, float cy, float rx, float ry, F colorAt) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = std::max(0, int(cx - rx - 1)), x1 = std::min(w - 1, int(cx + rx + 1));
    int y0 = std::max(0, int(cy - ry - 1)), y1 = std::min(h - 1, int(cy + ry + 1));
    float m = std::min(rx, ry);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            float cov = (1 - std::sqrt(dx * dx + dy * dy)) * m + 0.5f;
            if (cov > 0) blend(x, y, colorAt(x + 0.5f, y + 0.5f), std::min(1.0f, cov));
        }
}

Image resized(const Image& src, int w, int h);         // smooth (area) resampling
Image scaled(const Image& src, float factor);          // size rounded to nearest
Image rotatedScaled(const Image& src, float scale, float degrees);  // fits the turned picture
Image cropVisible(const Image& src, int* offX = nullptr, int* offY = nullptr);
void boxBlur(Image& img, int radius, int passes = 2);
void silhouetteOf(Image& img, Color c);                     // every pixel to c, alpha kept

// PNG files through SDL2_image.
bool savePng(const Image& img, const std::string& path);
bool loadPng(const std::string& path, Image& out);
// Takes an SDL surface (null allowed) and frees it; false when there was no picture to take.
bool takeSurface(SDL_Surface* raw, Image& out);

// Smooth value noise in 0..1, deterministic for a seed.
float valueNoise(float x, float y, uint32_t seed);
float fbm(float x, float y, uint32_t seed, int octaves = 4);

}  // namespace contentgen
