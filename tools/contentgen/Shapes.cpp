/*
 * Measures the solid pixels of a picture, those with alpha of at least one half by default, to
 * describe its outline and how well it survives shrinking. Moments gathers sums over the pixels,
 * and its centre, spread and angle give normalisedSilhouette and plainShapeOf a frame that turns
 * with the shape. silhouetteLikeness then compares two such normalised masks cell by cell.
 * legibleSize takes a separate path: it shrinks the picture step by step and tests what is left.
 * Nothing is kept between calls.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

// Only raw sums are stored, so pixels may come in any order and the spread is worked out on
// demand.
void Moments::add(double x, double y) {
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
}

namespace {
struct Spread {
    double cxx, cyy, cxy, tr, d;
};
// Needs at least one pixel, since it divides by n; the callers return early below two. The
// variances along the main axis and across it are tr / 2 + d and tr / 2 - d. Pixels (0,0) and
// (2,0) give cxx = 1, tr = 1 and d = 0.5, hence 1 and 0. Clamping at zero keeps rounding from
// feeding the root a negative number.
Spread spreadOf(const Moments& m) {
    double mx = m.sx / m.n, my = m.sy / m.n;
    Spread s{m.sxx / m.n - mx * mx, m.syy / m.n - my * my, m.sxy / m.n - mx * my, 0, 0};
    s.tr = s.cxx + s.cyy;
    s.d = std::sqrt(std::max(0.0, s.tr * s.tr / 4 - (s.cxx * s.cyy - s.cxy * s.cxy)));
    return s;
}
}  // namespace

double Moments::major() const {
    if (n < 2) return 0;
    Spread s = spreadOf(*this);
    return s.tr / 2 + s.d;
}
double Moments::minor() const {
    if (n < 2) return 0;
    Spread s = spreadOf(*this);
    return std::max(0.0, s.tr / 2 - s.d);
}
// A one-pixel line has no width, so the floor of 1e-6 prevents a division by zero. Fewer than two
// pixels give 1e9, which reads as extremely long; check n where that matters.
double Moments::elongation() const {
    if (n < 2) return 1e9;
    return std::sqrt(major() / std::max(minor(), 1e-6));
}
// The axis has no direction, so the result stays within a quarter turn either side of x. Pixels
// (0,0) and (1,1) give atan2(0.5, 0) / 2, an eighth of a turn. Shapes with no main axis give 0.
double Moments::angle() const {
    if (n < 2) return 0;
    Spread s = spreadOf(*this);
    return 0.5 * std::atan2(2 * s.cxy, s.cxx - s.cyy);
}

Moments momentsOf(const Image& img, float threshold) {
    Moments m;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y)[3] >= threshold) m.add(x, y);
    return m;
}

// Projects the edge onto 36 directions, 5 degrees apart; half a turn is enough because opposite
// directions span the same. Adding 1 counts pixels rather than steps: columns 0 to 9 make 10. A
// picture with no solid pixel gives 0.
float bodyLength(const Image& img) {
    // The longest span runs between edge pixels, so only those are projected.
    std::vector<std::pair<float, float>> edge;
    // Neighbours one step outside the picture are asked for too, so this goes through alpha rather
    // than at.
    auto solid = [&](int x, int y) { return img.alpha(x, y) >= 0.5f; };
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (solid(x, y) && !(solid(x - 1, y) && solid(x + 1, y) && solid(x, y - 1) && solid(x, y + 1)))
                edge.push_back({float(x), float(y)});
    float longest = 0;
    for (int step = 0; step < 36; ++step) {
        float a = step * 3.14159265f / 36, cs = std::cos(a), sn = std::sin(a), lo = 1e9f, hi = -1e9f;
        for (auto [x, y] : edge) {
            lo = std::min(lo, x * cs + y * sn);
            hi = std::max(hi, x * cs + y * sn);
        }
        if (hi >= lo) longest = std::max(longest, hi - lo + 1);
    }
    return longest;
}

// The first pass finds the extent in the turned frame, the second samples each cell back from the
// picture. Below four solid pixels the mask stays empty.
Silhouette normalisedSilhouette(const Image& img) {
    Silhouette out;
    Moments m = momentsOf(img);
    if (m.n < 4) return out;
    double a = m.angle(), cs = std::cos(a), sn = std::sin(a), cx = m.cx(), cy = m.cy();
    double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (img.at(x, y)[3] < 0.5f) continue;
            double u = (x - cx) * cs + (y - cy) * sn, v = -(x - cx) * sn + (y - cy) * cs;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    const int N = Silhouette::N;
    // One step serves both axes, so proportions survive: a level 64x16 bar gives step 2 and fills
    // 32 by 8 cells. Centring on the extent, not the centre of mass, keeps lopsided shapes inside
    // the square.
    double step = (std::max(umax - umin, vmax - vmin) + 1) / N, uc = (umin + umax) / 2, vc = (vmin + vmax) / 2;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            double u = uc + (i + 0.5 - N / 2.0) * step, v = vc + (j + 0.5 - N / 2.0) * step;
            float s[4];
            img.sample(float(cx + u * cs - v * sn + 0.5), float(cy + u * sn + v * cs + 0.5), s);
            out.cell[size_t(j * N + i)] = s[3] >= 0.5f;
        }
    return out;
}

double silhouetteLikeness(const Silhouette& a, const Silhouette& b) {
    const int N = Silhouette::N;
    double best = 0;
    // Bit 0 mirrors across, bit 1 down, and both together make a half turn. This is needed because
    // the main axis does not tell one end from the other. Two empty masks score 0, not 1.
    for (int flip = 0; flip < 4; ++flip) {
        int both = 0, either = 0;
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                int bi = (flip & 1) ? N - 1 - i : i, bj = (flip & 2) ? N - 1 - j : j;
                bool p = a.cell[size_t(j * N + i)], q = b.cell[size_t(bj * N + bi)];
                both += p && q;
                either += p || q;
            }
        if (either > 0) best = std::max(best, double(both) / either);
    }
    return best;
}

PlainShape plainShapeOf(const Image& img) {
    PlainShape out;
    Moments m = momentsOf(img);
    if (m.n < 4) return out;
    // The floor on l2 keeps the ellipse test from dividing by zero for a one-pixel line. For a
    // filled side of 20 the variance is about 33.3, so rw comes to 10, half the side.
    double a = m.angle(), cs = std::cos(a), sn = std::sin(a), l1 = m.major(), l2 = std::max(m.minor(), 1e-6);
    // A filled rectangle of sides w, h has variances w^2/12 and h^2/12; an ellipse of radii a, b
    // has a^2/4 and b^2/4.
    double rw = std::sqrt(3 * l1), rh = std::sqrt(3 * l2), ea = 4 * l1, eb = 4 * l2;
    int shape = 0, rect = 0, rectBoth = 0, ell = 0, ellBoth = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            double dx = x - m.cx(), dy = y - m.cy(), u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            bool in = img.at(x, y)[3] >= 0.5f, inRect = std::fabs(u) <= rw && std::fabs(v) <= rh;
            bool inEll = u * u / ea + v * v / eb <= 1;
            shape += in;
            rect += inRect;
            rectBoth += in && inRect;
            ell += inEll;
            ellBoth += in && inEll;
        }
    // Shared pixels over the pixels in either shape; the divisor is at least the four solid pixels
    // required above. Parts of the fitted shapes beyond the picture's border are not counted.
    out.rectangle = double(rectBoth) / (shape + rect - rectBoth);
    out.ellipse = double(ellBoth) / (shape + ell - ellBoth);
    return out;
}

namespace {
// Half the alpha is added so that black ink still differs from empty ground: 0.5 against 0.
float luma(const float* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2] + 0.5f * p[3]; }

// Share of the picture's light and dark that is still there when it is drawn `size` across.
double detailKept(const Image& glyph, float size) {
    float f = size / float(std::max(glyph.w, glyph.h));
    Image small = resized(glyph, std::max(2, int(std::lround(glyph.w * f))), std::max(2, int(std::lround(glyph.h * f))));
    Image back = resized(small, glyph.w, glyph.h);
    double mean = 0;
    for (int y = 0; y < glyph.h; ++y)
        for (int x = 0; x < glyph.w; ++x) mean += luma(glyph.at(x, y));
    mean /= double(glyph.w) * glyph.h;
    double spread = 0, lost = 0;
    for (int y = 0; y < glyph.h; ++y)
        for (int x = 0; x < glyph.w; ++x) {
            double a = luma(glyph.at(x, y)), b = luma(back.at(x, y));
            spread += (a - mean) * (a - mean);
            lost += (a - b) * (a - b);
        }
    // 1 means nothing was lost; spread 50 with lost 5 gives 0.9. The value can fall below zero,
    // and a flat picture gives 0.
    return spread > 0 ? 1 - lost / spread : 0;
}

// Share of the solid pixels at `size` that are more than one pixel from the edge: lines and
// spokes leave almost none.
double bodyKept(const Image& glyph, float size) {
    float f = size / float(std::max(glyph.w, glyph.h));
    Image small = resized(glyph, std::max(2, int(std::lround(glyph.w * f))), std::max(2, int(std::lround(glyph.h * f))));
    auto solid = [&](int x, int y) { return small.alpha(x, y) >= 0.5f; };
    int all = 0, inner = 0;
    for (int y = 0; y < small.h; ++y)
        for (int x = 0; x < small.w; ++x) {
            if (!solid(x, y)) continue;
            ++all;
            // A pixel is inner when its four direct neighbours are solid. A free-standing 10x10
            // block keeps 64 of 100, a 3x3 block only 1 of 9.
            inner += solid(x - 1, y) && solid(x + 1, y) && solid(x, y - 1) && solid(x, y + 1);
        }
    return all > 0 ? double(inner) / all : 0;
}
}  // namespace

// Sizes are tried in rising order, so the first that passes both tests is the smallest listed.
// Sizes between the steps are not tried: with most = 50 the last is 48, and below 28 the answer is
// 0.
float legibleSize(const Image& glyph, float most) {
    for (float s : {28.0f, 32.0f, 36.0f, 40.0f, 44.0f, 48.0f, 54.0f, 60.0f, 66.0f, 72.0f, 80.0f}) {
        if (s > most) break;
        if (detailKept(glyph, s) >= 0.86 && bodyKept(glyph, s) >= 0.55) return s;
    }
    return 0;
}

}  // namespace contentgen
