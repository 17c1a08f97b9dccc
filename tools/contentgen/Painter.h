#pragma once
// The scene painter: a 1024 x 600 background built up far to near, with the places where items
// can rest and the light they take on.
#include <string>
#include <vector>

#include "Common.h"

namespace contentgen {

const int SCENE_W = 1024, SCENE_H = 600;

// An item rests its bottom on y somewhere between x0 and x1. Birds perch on the high ones:
// branches, rails, beams and roofs.
struct Surface {
    float x0, x1, y;
    bool high = false;
};
// An item stands anywhere with its bottom between y0 (far) and y1 (near); further off it is
// drawn smaller. On grass its foot can sink into the blades. Food and dishes belong on a table or
// a shelf, never on the floor or the ground, except on a cloth spread for a picnic.
struct Ground {
    float x0, x1, y0, y1;
    bool grass = false, cloth = false;
};
// A nail, hook or twig that something hangs from, its tip at (x, y).
struct Peg {
    float x, y;
};
// Open water: what floats there has its waterline between y0 (far) and y1 (near).
struct Water {
    float x0, x1, y0, y1;
};
// Open air where flying things hover.
struct Air {
    float x0, y0, x1, y1;
};
// A light within the scene: it brightens and colours what lies near it.
struct Lamp {
    float x, y, r;
    Color c;
    float amount;
};
// An item may hang or lie anywhere inside: foliage, ivy, a cluttered wall. The harder sets tuck
// more of their things there, as the genre hides things where nothing holds them.
struct Nook {
    float x0, y0, x1, y1;
};

enum class Cover { Leaves, Grass, Plank, Cloth, Rock, Books, Straw, Reeds };
enum class Block { Pot, Box, Sack, Stone, Bush };

// What foreground pieces of one kind look like and what they are called.
struct CoverStyle {
    Cover kind = Cover::Leaves;
    Color a, b;
    std::string name;
};

struct Painter {
    Image img{SCENE_W, SCENE_H};
    Rng rng;
    uint32_t seed;
    std::vector<Surface> surfaces;
    std::vector<Ground> grounds;
    std::vector<Nook> nooks;
    std::vector<Peg> pegs;
    std::vector<Water> waters;
    std::vector<Air> airs;
    std::vector<Lamp> lamps;
    // Labels of catalogue things that would look like the scene's own pieces.
    std::vector<std::string> lookalikes;
    CoverStyle groundCover, raisedCover;  // pieces in front of items on the ground, and higher up
    Block block = Block::Stone;
    Color blockA, blockB;
    std::string blockName = "rock";
    // The light items take on: a tint and a brightness, fully in the hardest set.
    Color lightTint{1, 1, 1, 1};
    float light = 1.0f;
    // Where the key light comes from (a direction on screen, pointing at the light).
    float lightX = -0.55f, lightY = -0.83f;
    // The finish laid over the background, kept so the items can take the same.
    Color gradeNear{1, 1, 1, 1}, gradeFar{1, 1, 1, 1};
    float gradeX = 0, gradeY = 0, gradeRadius = 1, vignetteAmount = 0;

    explicit Painter(uint32_t s) : rng(s), seed(s) {}

    void covers(CoverStyle ground, CoverStyle raised) {
        groundCover = std::move(ground);
        raisedCover = std::move(raised);
    }
    void blocker(Block b, Color a, Color c, std::string name) {
        block = b;
        blockA = a;
        blockB = c;
        blockName = std::move(name);
    }
    void sceneLight(Color tint, float brightness) {
        lightTint = tint;
        light = brightness;
    }

    // ---- washes and texture
    void vgrad(float y0, float y1, Color a, Color b, float x0 = 0, float x1 = SCENE_W);
    // Multiplies the colours by 1 +- amount/2 of smooth noise; sx and sy stretch it.
    void mottle(float x0, float y0, float x1, float y1, float scale, float amount, uint32_t s, float stretch = 1.0f);
    // Darkens toward one edge of a box: dir 0 left, 1 right, 2 top, 3 bottom.
    void shadeEdge(float x0, float y0, float x1, float y1, int dir, float amount);
    void glow(float cx, float cy, float r, Color c, float amount);
    // A glow that also lights the items near it.
    void lamp(float cx, float cy, float r, Color c, float amount);
    // A nail or hook on a wall or beam, with its tip at (x, y).
    void peg(float x, float y, Color c);
    // A board on the wall with `count` wooden pegs along it, for coats and tools.
    void pegRail(float x0, float x1, float y, int count, Color wood);
    // Low drifting mist, thickest along the middle of the band.
    void fog(float y0, float y1, Color c, float amount);
    void shadowEllipse(float cx, float cy, float rx, float ry, float amount);
    void vignette(float amount);
    // The painted finish: a blurred copy laid into the sharp one along brush strokes.
    void painterly();
    // Multiplies everything by the scene's light: a tint that fades from the light's side.
    void grade(Color nearLight, Color farSide, float cx, float cy, float radius);

    // ---- outdoors, far to near
    void clouds(float y0, float y1, Color c, float amount);
    // A ridge from its wavy top line down to bottom, shaded and textured, hazed toward haze.
    void ridge(float base, float amp, float freq, Color top, Color bottom, float lower, uint32_t s, Color haze,
               float hazeAmount);
    // A far row of tree crowns.
    void forestLine(float base, float height, Color c, uint32_t s);
    // Water inside a polygon: deeper toward the viewer, the sky's glow streaked across it.
    void water(const std::vector<float>& poly, Color farC, Color nearC, Color sky, uint32_t s);
    void grassField(float x0, float y0, float x1, float y1, Color a, Color b, int strokes);
    void grass(float x0, float x1, float y0, float y1, int count, Color c);
    void pebbles(float x0, float y0, float x1, float y1, int count, Color c);
    void litter(float x0, float y0, float x1, float y1, int count, Color a, Color b);  // fallen leaves
    void flowers(float x0, float y0, float x1, float y1, int count);
    void tree(float x, float base, float trunkW, float height, Color trunk, Color leaf, bool nook = true);
    void deadTree(float x, float base, float height, Color c);
    void rock(float cx, float cy, float rx, float ry, Color c, bool surface = true);
    void branch(float x, float y, float reach, float thick, Color c, Color leaf = Color{0, 0, 0, 0});
    void ledge(float x0, float x1, float y, Color c);
    void fence(float x0, float x1, float top, float bottom, Color c);
    void tombstone(float cx, float base, float w, float h, Color c);

    // ---- built things
    void planks(float x0, float y0, float x1, float y1, Color base, float pw, bool vertical);
    void bricks(float x0, float y0, float x1, float y1, Color base, float bw, float bh);
    void shelf(float x0, float x1, float y, Color c, float thick = 12);
    void table(float x0, float x1, float y, float floorY, Color c);
    // Books, jars and bottles standing at the back of a surface, so items share it with clutter.
    void clutter(float x0, float x1, float y, float maxH, int count);
    void frame(float x0, float y0, float x1, float y1, Color wood, Color back);
    void window(float x0, float y0, float x1, float y1, Color frameC, Color skyTop, Color skyBottom);
    void door(float x0, float y0, float x1, float y1, Color c);

    Color localColor(int x0, int y0, int x1, int y1) const;
    // The light falling at (x, y) as the background took it: the scene's light, its grade and
    // vignette, and the lamps near by. Above 1 where a lamp is bright.
    Color lightAt(float x, float y) const;
};

// Paints the background of scene n (1..15) and records where items can go.
void paintScene(Painter& p, int scene);

}  // namespace contentgen
