#pragma once
// The pictures placed on a scene: item pictures cut from the catalogue glyphs, and the foreground
// pieces drawn over or beside them.
#include "Painter.h"

namespace contentgen {

// A piece that half hides the items behind it; w x h is its own size.
Image makeCover(Cover kind, float w, float h, Color a, Color b, Rng& r);
// A piece that stands in the way and catches taps.
Image makeBlocker(Block kind, float w, float h, Color a, Color b, Rng& r);

// The glyph at `size` pixels across its longer side, turned by `turn` degrees, cropped.
Image itemPicture(const Image& glyph, float size, float turn);

// How an item takes on where it lies: the light that falls there as it fell on the background,
// the colours around it, and its own form's light and shade.
struct ItemLook {
    const Painter* scene = nullptr;  // whose light it takes
    float x = 0, y = 0;              // where the picture's top-left lies on the stage
    Color local{0.5f, 0.5f, 0.5f, 1};
    float tone = 0;   // share of the local colour mixed in
    float muted = 0;  // share of its own colours' strength given up to the painted scene's
};
void lookInPlace(Image& img, const ItemLook& look);
// The painted finish the background has: colours softened along brush strokes and a grain over
// flat areas, continuing the background's own at stage position (x, y).
void paintedFinish(Image& img, float x, float y, uint32_t seed);

// A soft shadow where a thing rests, or cast on the wall behind a thing that hangs, falling away
// from the light. The picture grows to hold it; (dx, dy) is where the old top-left now lies.
enum class Shadow { Resting, Hung };
Image withShadow(const Image& img, Shadow kind, float strength, Color shadow, float lightX, int& dx, int& dy);
// Sinks the bottom `depth` share of a picture below a waterline, with a ripple round it;
// `waterline` is the row of the new picture that lies on the water.
Image afloat(const Image& img, float depth, Color ripple, int& waterline);

// The game hit-tests at half resolution against full opacity: an item needs a solid 2 x 2 block.
bool hasSolidBlock(const Image& img);
// Whether each half of the picture (top, bottom, left, right) still shows a recognisable piece
// of it: none of them a near-empty corner or a thin sliver.
bool halvesRecognisable(const Image& img);

}  // namespace contentgen
