/*
 * Draws scenery pieces from simple shapes and random numbers, and turns item pictures into things
 * that seem to belong at one spot of a painted scene. The piece makers draw from the caller's
 * random generator, so an added or dropped draw changes what that generator gives afterwards. An
 * item is scaled, turned and cropped first; lighting and finish then rewrite its colours in place,
 * while shadow and ripple return a larger picture with offsets the caller must apply. Pixels hold
 * colour already multiplied by alpha, so colour work divides by alpha and multiplies it back.
 * Lighting or finishing a picture after its shadow is added would recolour the shadow too.
 */
#include "Pieces.h"

#include <algorithm>
#include <cmath>

#include "Shapes.h"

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
        // Turns the pixel back into the leaf's own axes: u runs from 0 at the stalk to 1 at the
        // tip, and v is signed across the midrib. The bright half goes from about 0.95 to 1.18,
        // the dark one from 0.70 to 0.86.
        float u = ((px - x) * cs + (py - y) * sn) / len, v = (-(px - x) * sn + (py - y) * cs) / width;
        // The half toward the light is brighter; both darken toward the stalk.
        return shade(c, (v < 0 ? 1.12f : 0.82f) * (0.85f + 0.2f * u));
    });
    // The midrib stops at 90% of the length, and the lower limit keeps it visible on narrow
    // leaves: a width of 5 would give 0.6 and gets 0.8.
    img.line(x, y, x + cs * len * 0.9f, y + sn * len * 0.9f, std::max(0.8f, width * 0.12f), shade(c, 0.65f));
}

// A triangle 2w wide at the foot, its tip shifted sideways by lean. y grows downward, so (y - py)
// / h is 0 at the foot and 1 at the tip; the clamp stops pixels sampled just past either end from
// overshooting the two colours.
void blade(Image& img, float x, float y, float h, float lean, float w, Color base, Color tip) {
    img.fillPolygonWith({x - w, y, x + w, y, x + lean, y - h}, [&](float, float py) {
        return mix(base, tip, clamp01((y - py) / h));
    });
}

// A nine-cornered blob whose outline and texture both come from s alone, so the same s gives the
// same stone whatever the caller's generator has done.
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
        // The light is fixed at the upper left, matching the Painter's default direction but not
        // following a changed one. The edge facing it gets about 1.4 before noise, the opposite
        // edge about 0.6.
        return shade(c, 1.0f + 0.4f * (0.55f * -u + 0.83f * -v) + g);
    });
}
}  // namespace

// The canvas has 4 spare pixels each way, all on the right and bottom because the shapes are laid
// out from (0, 0). That is the room the grass feet at h + 2 need.
Image makeCover(Cover kind, float w, float h, Color a, Color b, Rng& r) {
    Image img(int(w) + 4, int(h) + 4);
    switch (kind) {
    case Cover::Leaves: {
        int n = 8 + int(w / 14);
        for (int i = 0; i < n; ++i) {
            float x = r.range(w * 0.2f, w * 0.8f), y = r.range(h * 0.55f, h * 0.95f);
            // Negative angles point upward here, so the leaves fan out from about 149 degrees on
            // the left to 29 degrees on the right.
            float len = r.range(h * 0.45f, h * 0.8f), ang = r.range(-2.6f, -0.5f);
            leaf(img, x, y, len, len * r.range(0.28f, 0.4f), ang, mix(a, b, r.uniform()));
        }
        break;
    }
    case Cover::Grass:
    case Cover::Straw:
    case Cover::Reeds: {
        // Reeds stand thinner than grass or straw: a width of 51 gives 25 reeds but 45 blades.
        int n = int(w * (kind == Cover::Reeds ? 0.5f : 0.9f));
        for (int i = 0; i < n; ++i) {
            float x = r.range(2, w), top = r.range(0, h * 0.5f);
            Color c = mix(a, b, r.uniform());
            // The height is worked back from the tip, so each tip lands exactly at y = top,
            // somewhere in the upper half, while all feet share one line below the piece's nominal
            // bottom.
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
        // The left end is straight and the right end zigzags between 0.8 and 1.0 of the width, as
        // if snapped off.
        std::vector<float> poly{0, y0 + h * 0.1f, w * 0.85f, y0, w, y0 + h * 0.08f, w * 0.9f, y0 + h * 0.2f,
                                w * 0.97f, y1 - h * 0.1f, w * 0.8f, y1, 0, y1 + h * 0.15f};
        img.fillPolygonWith(poly, [&](float px, float py) {
            float t = (py - y0) / (y1 - y0);
            // The noise runs about 17 times faster down the board than along it, which makes long
            // grain. Its seed is fixed and nothing is drawn from r, so planks of one size and
            // colour are identical.
            return shade(a, 1.15f - 0.35f * t + (fbm(px * 0.03f, py * 0.5f, 71, 3) - 0.5f) * 0.4f);
        });
        img.line(0, y0 + h * 0.1f, w * 0.85f, y0, 1.5f, shade(b, 1.3f));
        img.fillEllipse(w * 0.2f, (y0 + y1) / 2 + 3, 2.5f, 2.5f, rgb(0x4A4A4A));
        img.fillEllipse(w * 0.2f - 0.8f, (y0 + y1) / 2 + 2.2f, 1, 1, rgb(0xB0B0B0));
        break;
    }
    case Cover::Cloth: {
        // A cloth dropped in a heap: a lumpy top, sloping sides, folds running down into it and a
        // banded hem along the bottom.
        float phase = r.range(0, 6.283f), bumps = float(r.irange(2, 3)), folds = r.range(2.0f, 3.5f);
        // Gives the height of the cloth's upper edge, for the outline and the shading alike, so
        // folds follow the lumps. The cosine keeps it between 0.1h and 0.32h, and the cubic term
        // lowers both ends by a further 0.35h. The clamp matters because the bottom corners reach
        // past the span of the curve.
        auto topAt = [&](float x) {
            float t = std::clamp((x - w * 0.06f) / (w * 0.88f), 0.0f, 1.0f);
            return h * (0.1f + 0.22f * (0.5f + 0.5f * std::cos(phase + t * bumps * 6.283f))) +
                   h * 0.35f * std::pow(std::fabs(t - 0.5f) * 2, 3.0f);
        };
        std::vector<float> poly{0, h};
        for (int k = 0; k <= 18; ++k) {
            float x = w * 0.06f + w * 0.88f * k / 18.0f;
            poly.insert(poly.end(), {x, topAt(x)});
        }
        poly.insert(poly.end(), {w, h});
        img.fillPolygonWith(poly, [&](float px, float py) {
            // The last term shifts the wave with the distance below the edge, so the folds slant
            // instead of hanging straight.
            float fold = std::sin(px / w * folds * 6.283f + phase + (py - topAt(px)) * 0.08f);
            float depth = (py - topAt(px)) / std::max(1.0f, h - topAt(px));
            Color c = shade(a, 1.08f + 0.14f * fold - 0.3f * depth);
            // The hem replaces the cloth's colour but keeps the fold's light and shade; at h = 50
            // it fills the rows between 40 and 44.
            if (py > h * 0.8f && py < h * 0.88f) c = shade(b, 0.95f + 0.1f * fold);
            return c;
        });
        break;
    }
    case Cover::Rock: {
        int n = r.irange(2, 4);
        for (int i = 0; i < n; ++i) {
            float rx = r.range(w * 0.18f, w * 0.32f), ry = rx * r.range(0.55f, 0.8f);
            // rx is at most 0.32w, so the range for cx is never empty. Earlier rocks are raised by
            // 2 pixels for each one still to come (4, 2, 0 for three), so later ones overlap them
            // from the front.
            float cx = r.range(rx, w - rx), cy = h - ry * r.range(0.9f, 1.2f) - (n - 1 - i) * 2;
            stone(img, cx, std::max(ry, cy), rx, ry, shade(mix(a, b, r.uniform()), r.range(0.85f, 1.1f)),
                  uint32_t(r.next() & 0xFFFF));
        }
        break;
    }
    case Cover::Books: {
        float y = h;
        // Stacks from the bottom up. A book takes 0.16h to 0.26h and the pile stops once it has
        // passed 0.25h from the top, which gives three to five books.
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

// Same canvas and slack as makeCover. Box and Sack take nothing from r, and Pot does so only when
// it holds a plant, so changing the kind also changes the random numbers left for later pieces.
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
        // The second colour decides whether the pot is planted: green must be strictly the largest
        // part, so (0.3, 0.6, 0.2) grows leaves and a grey or a brown leaves the pot empty.
        bool plant = b.g > b.r && b.g > b.b;
        if (plant)
            for (int i = 0; i < 6; ++i)
                leaf(img, w / 2 + r.range(-w * 0.15f, w * 0.15f), rim, h * r.range(0.4f, 0.6f), h * 0.12f,
                     r.range(-2.8f, -0.4f), mix(b, shade(b, 1.3f), r.uniform()));
        break;
    }
    case Block::Box: {
        float top = h * 0.22f;
        // Top at 1.25, front near 1.0 and right side at 0.7 of one colour are what make the flat
        // shapes read as a solid box lit from the upper left.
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
        // The neck goes over the top of the body and the tie over the neck, so this order has to
        // stay.
        img.fillPolygon({w * 0.35f, h * 0.3f, w * 0.65f, h * 0.3f, w * 0.6f, h * 0.08f, w * 0.4f, h * 0.08f}, a);
        img.fillRect(w * 0.36f, h * 0.24f, w * 0.64f, h * 0.3f, b);
        img.line(w * 0.35f, h * 0.55f, w * 0.45f, h * 0.85f, 1.2f, shade(a, 0.7f));
        break;
    }
    case Block::Stone:
        stone(img, w / 2, h * 0.55f, w * 0.46f, h * 0.42f, a, uint32_t(r.next() & 0xFFFF));
        // The small stone comes second so that it lies in front of the big one at its lower right.
        stone(img, w * 0.72f, h * 0.75f, w * 0.2f, h * 0.2f, b, uint32_t(r.next() & 0xFFFF));
        break;
    case Block::Bush:
        for (int i = 0; i < 7; ++i) {
            float cx = r.range(w * 0.25f, w * 0.75f), cy = r.range(h * 0.4f, h * 0.7f), rr = r.range(h * 0.25f, h * 0.35f);
            Color c = mix(a, b, r.uniform());
            img.fillEllipseWith(cx, cy, rr, rr * 0.85f, [&](float px, float py) {
                // Each clump has its own bright upper left and dark lower right, so the seven
                // overlapping ones stay distinct.
                return shade(c, 1.0f + 0.3f * (-(px - cx) * 0.55f - (py - cy) * 0.83f) / rr);
            });
        }
        break;
    }
    return img;
}

Image itemPicture(const Image& glyph, float size, float turn) {
    // Scales the longer side to `size`: a 200 x 50 glyph at 80 becomes 80 x 20. The glyph must not
    // be empty, or this divides by zero.
    float s = size / float(std::max(glyph.w, glyph.h));
    // Neither side goes below 4 pixels, so a very thin glyph comes out a little thicker than its
    // true proportions.
    Image small = resized(glyph, std::max(4, int(std::lround(glyph.w * s))), std::max(4, int(std::lround(glyph.h * s))));
    // Cropping follows the turn, so the final sides can differ from `size`.
    return cropVisible(rotatedScaled(small, 1.0f, turn));
}

void lookInPlace(Image& img, const ItemLook& look) {
    const float loc[3] = {look.local.r, look.local.g, look.local.b};
    // Darker surroundings dim it a little more, as the painted scene is darker than its light.
    float around = 0.3f * loc[0] + 0.59f * loc[1] + 0.11f * loc[2];
    // Surroundings at 0.125 or darker give the floor of 0.74, and those at 0.5 or brighter the
    // ceiling of 1.04; 0.3 gives 0.88.
    float adapt = std::clamp(0.64f + 0.8f * around, 0.74f, 1.04f);
    Moments m = momentsOf(img);
    // A picture without any counted pixels has no centre of mass, so its middle is used.
    float cx = m.n > 0 ? float(m.cx()) : img.w / 2.0f, cy = m.n > 0 ? float(m.cy()) : img.h / 2.0f;
    float rx = std::max(1.0f, img.w / 2.0f), ry = std::max(1.0f, img.h / 2.0f);
    float lx = look.scene ? look.scene->lightX : 0, ly = look.scene ? look.scene->lightY : -1;
    // The light changes slowly over a picture this small: sample it on a coarse grid.
    const int G = 4;
    Color grid[G + 1][G + 1];
    for (int j = 0; j <= G; ++j)
        for (int i = 0; i <= G; ++i) {
            Color l = look.scene ? look.scene->lightAt(look.x + img.w * i / float(G), look.y + img.h * j / float(G))
                                 : Color{1, 1, 1, 1};
            // The background's own colours were laid in lighter than what they stand for, so the
            // light is eased a little for the bright pictures, keeping its hue.
            grid[j][i] = {std::pow(l.r, 0.75f), std::pow(l.g, 0.75f), std::pow(l.b, 0.75f), 1};
        }
    for (int y = 0; y < img.h; ++y) {
        float v = img.h > 1 ? float(y) / float(img.h - 1) : 0.5f;
        for (int x = 0; x < img.w; ++x) {
            float* p = img.at(x, y);
            float a = p[3];
            if (a <= 0) continue;
            float u = img.w > 1 ? float(x) / float(img.w - 1) : 0.5f;
            float gi = u * G, gj = v * G;
            // In the last column gi is 4, and cell 4 would read a fifth, absent neighbour. Holding
            // the index at 3 makes fu equal 1, which lands exactly on the last sample.
            int i0 = std::min(G - 1, int(gi)), j0 = std::min(G - 1, int(gj));
            float fu = gi - i0, fv = gj - j0;
            Color l = mix(mix(grid[j0][i0], grid[j0][i0 + 1], fu), mix(grid[j0 + 1][i0], grid[j0 + 1][i0 + 1], fu), fv);
            // Its own roundness: lit toward the light, shaded away from it and toward its foot.
            float facing = -((x - cx) / rx * lx + (y - cy) / ry * ly);
            float form = (1.0f + 0.13f * std::clamp(facing, -1.0f, 1.0f) + 0.05f - 0.2f * v * v) * adapt;
            float c[3] = {p[0] / a, p[1] / a, p[2] / a};
            float grey = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
            const float lit[3] = {l.r, l.g, l.b};
            for (int k = 0; k < 3; ++k) {
                float own = c[k] + (grey - c[k]) * look.muted;
                float shaded = own * lit[k] * form;
                // The local colour is mixed in after the lighting, so it is not lit a second time:
                // 0.48 with a local 0.2 at tone 0.25 gives 0.41. Clamping before the
                // multiplication by alpha keeps the stored colour from exceeding alpha.
                p[k] = std::clamp(shaded + (loc[k] - shaded) * look.tone, 0.0f, 1.0f) * a;
            }
        }
    }
}

void paintedFinish(Image& img, float x, float y, uint32_t seed) {
    // The blur needs its own copy, because the loop overwrites img while still reading blurred
    // neighbours.
    Image soft = img;
    boxBlur(soft, 1, 1);
    for (int v = 0; v < img.h; ++v)
        for (int u = 0; u < img.w; ++u) {
            float* p = img.at(u, v);
            float a = p[3];
            if (a <= 0) continue;
            // Noise is sampled at stage positions, so strokes run on across pictures lying side by
            // side, and a picture that moves must be finished again from its unfinished state.
            float sx = x + u, sy = y + v;
            float stroke = fbm(sx * 0.09f + sy * 0.03f, sy * 0.012f - sx * 0.01f, seed + 99, 3);
            // t is the blurred share: a stroke value of 0.5 gives 0.23.
            float t = 0.12f + 0.22f * stroke, grain = 0.95f + 0.1f * fbm(sx * 0.07f, sy * 0.05f, seed + 131, 2);
            const float* q = soft.at(u, v);
            // Blend only colour into colour: where the soft copy is thinner the picture keeps its own.
            float qa = std::max(q[3], 1e-4f);
            for (int k = 0; k < 3; ++k) {
                float own = p[k] / a, blurred = q[k] / qa;
                // Alpha stays as it was, so the finish cannot change the outcome of hasSolidBlock.
                p[k] = std::clamp((own * (1 - t) + blurred * t) * grain, 0.0f, 1.0f) * a;
            }
        }
}

Image withShadow(const Image& img, Shadow kind, float strength, Color shadow, float lightX, int& dx, int& dy) {
    // This local image hides the colour function shade() for the rest of the method.
    Image shade(img.w, img.h);
    if (kind == Shadow::Resting) {
        // Under the foot: the opaque span of its lowest rows.
        int bottom = -1;
        for (int y = img.h - 1; y >= 0 && bottom < 0; --y)
            for (int x = 0; x < img.w; ++x)
                if (img.at(x, y)[3] >= 0.5f) {
                    bottom = y;
                    break;
                }
        // With no pixel at least half opaque there is no foot to shade, so the picture goes back
        // unchanged with zero offsets.
        if (bottom < 0) {
            dx = dy = 0;
            return img;
        }
        int x0 = img.w, x1 = -1;
        // Looks at the lowest seventh of the height, at least 2 rows above the bottom one, so that
        // spread feet all count but a wide upper part does not.
        for (int y = std::max(0, bottom - std::max(2, img.h / 7)); y <= bottom; ++y)
            for (int x = 0; x < img.w; ++x)
                if (img.at(x, y)[3] >= 0.5f) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
        float rx = (x1 - x0 + 1) * 0.55f + 2, ry = std::clamp(img.h * 0.08f, 2.5f, 6.0f);
        // The ellipse slides away from the light: with lightX = -0.55 and rx = 24 it moves about 4
        // pixels right.
        float ex = (x0 + x1 + 1) * 0.5f - lightX * rx * 0.3f, ey = bottom + 1 - ry * 0.3f;
        // The canvas grows only where the ellipse would stick out. With ex = 20 and rx = 24 it
        // reaches 4 pixels past the left side, and 5 columns are added.
        int left = std::max(0, int(std::ceil(rx - ex)) + 1), right = std::max(0, int(std::ceil(ex + rx)) - img.w + 1);
        int below = std::max(0, int(std::ceil(ey + ry)) - img.h + 1);
        shade = Image(img.w + left + right, img.h + below);
        for (int y = 0; y < shade.h; ++y)
            for (int x = 0; x < shade.w; ++x) {
                float u = (x + 0.5f - left - ex) / rx, v = (y + 0.5f - ey) / ry, d = u * u + v * v;
                // The squared falloff reaches zero smoothly at the rim, so the shadow has no
                // visible edge.
                if (d < 1) shade.blend(x, y, shadow, strength * (1 - d) * (1 - d));
            }
        dx = left;
        dy = 0;
    } else {
        // The pad holds the 4 pixel offset plus 3 for the blur to spread into.
        int off = 4, pad = off + 3;
        shade = Image(img.w + pad * 2, img.h + pad * 2);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                float a = img.at(x, y)[3];
                if (a > 0) shade.blend(x + pad + int(std::lround(-lightX * off)), y + pad + off, shadow, a);
            }
        boxBlur(shade, 2, 2);
        // All four channels are scaled together, which fades the shadow without changing its hue.
        for (size_t i = 0; i < shade.p.size(); ++i) shade.p[i] *= strength;
        dx = dy = pad;
    }
    shade.draw(img, float(dx), float(dy));
    // Keep the picture's own corner where the caller can find it.
    int ox = 0, oy = 0;
    Image out = cropVisible(shade, &ox, &oy);
    // Cropping can remove part of the added margin, or empty border the picture already had; in
    // the second case an offset can turn negative.
    dx -= ox;
    dy -= oy;
    return out;
}

Image afloat(const Image& img, float depth, Color ripple, int& waterline) {
    // A picture 100 rows high with depth 0.3 has its waterline at row 70.
    int line = int(std::lround(img.h * (1 - depth)));
    float rx = img.w * 0.62f + 3, ry = std::max(2.5f, img.w * 0.06f);
    // The ripple is wider than the picture: a width of 60 gives rx = 40.2 and 12 added columns on
    // each side. The picture stays centred, which is how its old left edge can be found again.
    int pad = int(std::ceil(rx - img.w / 2.0f)) + 1;
    Image out(img.w + 2 * pad, line + int(std::ceil(ry)) + 2);
    float ex = out.w / 2.0f, ey = float(line);
    // Rings on the water round it, then the part above the line.
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            float u = (x + 0.5f - ex) / rx, v = (y + 0.5f - ey) / ry, d = std::sqrt(u * u + v * v);
            float ring = std::max(0.0f, 1 - std::fabs(d - 0.85f) * 6) +
                         0.6f * std::max(0.0f, 1 - std::fabs(d - 0.55f) * 7);
            // Rings start one row above the waterline, leaving out their far arcs. They peak at
            // 0.85 and, more weakly, at 0.55 of the ellipse, and never exceed 0.4 opacity.
            if (ring > 0 && y >= line - 1) out.blend(x, y, ripple, 0.4f * std::min(1.0f, ring));
        }
    for (int y = 0; y < std::min(img.h, line + 2); ++y) {
        // Softens the cut: row line - 1 is kept whole, row line at half strength and row line + 1
        // not at all.
        float keep = std::clamp(float(line + 1 - y) / 2.0f, 0.0f, 1.0f);
        for (int x = 0; x < img.w; ++x) {
            const float* s = img.at(x, y);
            float a = s[3] * keep;
            if (a <= 0) continue;
            float* d = out.at(x + pad, y);
            for (int k = 0; k < 3; ++k) d[k] = s[k] * keep + d[k] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    }
    // No rows were added on top, so the row number is the same in the old picture and the new one.
    waterline = line;
    return out;
}

// Tests only blocks that start on even coordinates, as halving the resolution pairs pixels that
// way. A lone solid 2 x 2 at an odd position fails, while a solid 3 x 3 anywhere passes.
bool hasSolidBlock(const Image& img) {
    for (int y = 0; y + 1 < img.h; y += 2)
        for (int x = 0; x + 1 < img.w; x += 2)
            if (img.at(x, y)[3] >= 0.999f && img.at(x + 1, y)[3] >= 0.999f && img.at(x, y + 1)[3] >= 0.999f &&
                img.at(x + 1, y + 1)[3] >= 0.999f)
                return true;
    return false;
}

bool halvesRecognisable(const Image& img) {
    Moments whole, half[4];
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (img.at(x, y)[3] < 0.5f) continue;
            whole.add(x, y);
            // Each pixel counts in one of top or bottom and in one of left or right. The cuts go
            // through the middle of the frame, not of the shape, so empty margins skew the result;
            // with 5 rows, the top half takes 3.
            half[y * 2 < img.h ? 0 : 1].add(x, y);
            half[x * 2 < img.w ? 2 : 3].add(x, y);
        }
    // An empty picture leaves here, before its shape is measured.
    if (whole.n == 0) return false;
    // A long thin thing (a pen, a brush) halves into slivers whichever way it is cut.
    if (whole.elongation() > 3.0 || whole.n < 0.22 * img.w * img.h) return false;
    for (const Moments& m : half)
        if (m.n < 0.3 * whole.n || m.elongation() > 5.0) return false;
    return true;
}

}  // namespace contentgen
