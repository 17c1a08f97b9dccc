#pragma once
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
    void fillEllipse(float cx, float cy, float rx, float ry, Color c);
    void fillPolygon(const std::vector<float>& xy, Color c);  // x0 y0 x1 y1 ...
    void fillRoundRect(float x0, float y0, float x1, float y1, float r, Color c);
    void line(float x0, float y0, float x1, float y1, float width, Color c);
    void ring(float cx, float cy, float r, float width, Color c);
    // Draws src with its top-left at (dx, dy), multiplied by alpha.
    void draw(const Image& src, float dx, float dy, float alpha = 1.0f);
    // Draws src centred at (cx, cy), scaled and rotated (degrees), with supersampling.
    void drawTransformed(const Image& src, float cx, float cy, float scale, float degrees, float alpha = 1.0f);
};

Image resized(const Image& src, int w, int h);         // smooth (area) resampling
Image scaled(const Image& src, float factor);          // size rounded to nearest
Image rotatedScaled(const Image& src, float scale, float degrees);  // fits the turned picture
Image cropVisible(const Image& src, int* offX = nullptr, int* offY = nullptr);
void boxBlur(Image& img, int radius, int passes = 2);
void multiplyColor(Image& img, Color tint, float amount);  // tint toward a colour, alpha kept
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
