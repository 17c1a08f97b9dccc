#pragma once
// What a picture's outline tells a player: how long and which way it lies, whether its silhouette
// is a plain shape, whether it still reads when drawn small, and how alike two silhouettes are.
#include <array>
#include <cstdint>
#include <vector>

#include "Raster.h"

namespace contentgen {

// Moments of a set of pixels: their centre, spread and main axis.
struct Moments {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    void add(double x, double y);
    double cx() const { return sx / n; }
    double cy() const { return sy / n; }
    // Variance along the main axis and across it.
    double major() const;
    double minor() const;
    double elongation() const;  // ratio of the long axis to the short one
    double angle() const;       // of the main axis, radians, 0 along x
};

Moments momentsOf(const Image& img, float threshold = 0.5f);

// The longest span of the picture's solid pixels, however it is turned: how long it looks.
float bodyLength(const Image& img);

// A silhouette turned so its main axis runs along x and scaled into a fixed square: two pictures
// of one shape give the same mask whatever their size and turn.
struct Silhouette {
    static constexpr int N = 32;
    std::array<uint8_t, N * N> cell{};
};
Silhouette normalisedSilhouette(const Image& img);
// Overlap of two silhouettes (intersection over union), the best over their mirror images.
double silhouetteLikeness(const Silhouette& a, const Silhouette& b);

// How closely the silhouette fills the rectangle and the ellipse of its own moments (1 = exactly).
struct PlainShape {
    double rectangle = 0, ellipse = 0;
};
PlainShape plainShapeOf(const Image& img);

// The smallest size (longer side, pixels) at which the picture still reads: its detail survives
// being drawn that small and no part of it thins to hairlines. 0 when it reads at none up to `most`.
float legibleSize(const Image& glyph, float most);

}  // namespace contentgen
