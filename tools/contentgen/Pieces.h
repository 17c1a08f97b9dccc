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

// How an item takes on where it lies: the scene's light, the colours around it, and shade toward
// its bottom. `amount` 0 leaves it as drawn, 1 is the full effect.
struct ItemLook {
    Color tint{1, 1, 1, 1};
    float brightness = 1;
    Color local{0.5f, 0.5f, 0.5f, 1};
    float tone = 0;    // share of the local colour mixed in
    float amount = 0;  // strength of tint, brightness and shade
};
void lookInPlace(Image& img, const ItemLook& look);

// The game hit-tests at half resolution against full opacity: an item needs a solid 2 x 2 block.
bool hasSolidBlock(const Image& img);
// Whether each half of the picture (top, bottom, left, right) still shows a recognisable piece
// of it: none of them a near-empty corner or a thin sliver.
bool halvesRecognisable(const Image& img);

}  // namespace contentgen
