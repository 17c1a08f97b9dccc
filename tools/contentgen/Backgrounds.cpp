// The fifteen painted scenes, each built far to near: sky or wall, the middle distance, the
// ground and the props items rest on, then the scene's light over all of it.
#include <cmath>
#include <tuple>

#include "Painter.h"

namespace contentgen {

namespace {

// Many things below are placed by literal pixel numbers, and some outlines write the right and
// bottom edges as 1024 and 600, so a new SCENE_W or SCENE_H would not move or stretch them.
const int W = SCENE_W, H = SCENE_H;

// Fills the top of the picture, so a scene calls it before its ridge and ground. The gradient runs
// 40 past the horizon, which leaves no bare strip where the land's edge is uneven: horizon 330 is
// filled to 370. The clouds get the top four fifths, here down to 264, and an amount of zero skips
// them.
void sky(Painter& p, float horizon, Color top, Color bottom, Color cloud, float cloudAmount) {
    p.vgrad(0, horizon + 40, top, bottom);
    p.mottle(0, 0, W, horizon, 0.004f, 0.08f, 5);
    if (cloudAmount > 0) p.clouds(0, horizon * 0.8f, cloud, cloudAmount);
}

// Offsets and sizes follow r, so the craters stay on the disc at any size: r 44 gives a halo of
// 220 and a first crater 13.2 left of and 8.8 above the centre. The halo comes before the disc, so
// the disc keeps its own colour.
void moon(Painter& p, float x, float y, float r) {
    p.lamp(x, y, r * 5, rgb(0xB8C0E8), 0.35f);
    p.img.fillEllipse(x, y, r, r, rgb(0xF0ECD8));
    p.img.fillEllipse(x - r * 0.3f, y - r * 0.2f, r * 0.25f, r * 0.2f, rgb(0xD8D2BC));
    p.img.fillEllipse(x + r * 0.25f, y + r * 0.3f, r * 0.18f, r * 0.15f, rgb(0xDCD6C0));
}

// Light and finish shared by every scene: the grade toward the light, the painted strokes, and a
// darkening of the corners.
void finish(Painter& p, Color nearLight, Color farSide, float cx, float cy, float radius, float vignette) {
    // A scene calls this last, because the passes work on the whole picture and a prop painted
    // afterwards would miss them. The corners are darkened after the strokes, and a vignette of
    // zero leaves them as they are.
    p.grade(nearLight, farSide, cx, cy, radius);
    p.painterly();
    if (vignette > 0) p.vignette(vignette);
}

// A floor of boards seen from above: planks running across, darker toward the wall.
void floorBoards(Painter& p, float y0, Color c, float pw) {
    p.planks(0, y0, W, H, c, pw, false);
    // The dark strip is 40 deep wherever the floor starts, and it lies on top of the planks, so it
    // has to follow them.
    p.shadeEdge(0, y0, W, y0 + 40, 2, 0.45f);
}

// The dark seam where a wall meets the floor.
void skirting(Painter& p, float y, Color c) {
    // The board takes the 14 rows above y. Callers pass a y two rows below the floor line and
    // paint the floor afterwards, which covers the overlap and leaves no gap: in the ruined house
    // the board ends at 522 and the floor starts at 520.
    p.img.fillRect(0, y - 14, W, y, c);
    p.img.fillRect(0, y - 14, W, y - 12, shade(c, 1.35f));
    p.shadeEdge(0, y - 70, W, y - 14, 3, 0.3f);
}

// Shows the pattern of the other scenes too: a prop is painted, and the place it offers is often
// pushed to one of the painter's lists with its own literal numbers. Move a painted prop and its
// list entry together, or the entry will point at empty picture.
void balcony(Painter& p) {
    // A reference, so draws here advance the painter's own generator. Adding or removing one draw
    // shifts the numbers that later draws receive and changes details further down the scene.
    auto& r = p.rng;
    sky(p, 330, rgb(0x34426E), rgb(0xF0A868), rgb(0xF8C8A0), 0.8f);
    p.lamp(900, 250, 260, rgb(0xFFB070), 0.45f);
    p.ridge(300, 30, 0.004f, rgb(0x6A5878), rgb(0x5A4A66), 340, 1, rgb(0xE8A27A), 0.35f);
    // Roofs of the town below, hazier further off.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 14; ++i) {
            // Row 0 is the far row, painted first and taller. Row 1 goes over it with 30 taken off
            // each height, so the far roofs still show above the near ones.
            float x = 280 + i * 58 + r.range(-14, 14), w = r.range(40, 64), h = r.range(40, 110) - row * 30;
            float base = 338 - row * 6;
            // The far row is mixed 0.3 toward the warm haze colour and the near row 0.15, which
            // keeps the two apart where they overlap.
            Color c = mix(shade(rgb(0x5A4A5E), r.range(0.8f, 1.1f)), rgb(0xD8987A), 0.3f - row * 0.15f);
            p.img.fillRect(x, base - h, x + w, base, c);
            p.img.fillPolygon({x - 4, base - h, x + w / 2, base - h - r.range(14, 26), x + w + 4, base - h}, shade(c, 0.8f));
            // Three window places, each used about half the time. The last one ends at x + 40, and
            // the narrowest house is 40 wide, so no window sticks out at the side.
            for (int k = 0; k < 3; ++k)
                if (r.uniform() < 0.5f)
                    p.img.fillRect(x + 6 + k * 14, base - h + 12, x + 12 + k * 14, base - h + 20, rgb(0xFFD890, 0.85f));
        }
    // Walls and lit windows of the town below, seen between the railing's bars.
    p.vgrad(330, 470, rgb(0x5A4658), rgb(0x3A2E40));
    // The lowest window starts at 462 and is 7 high, so it ends at 469, just above the floor line
    // at 470.
    for (int i = 0; i < 60; ++i) {
        float x = r.range(300, W), y = r.range(350, 462);
        p.img.fillRect(x, y, x + 5, y + 7, rgb(r.uniform() < 0.6f ? 0xFFD890 : 0x8A7A9A, 0.8f));
    }
    p.glow(900, 420, 200, rgb(0xFFA060), 0.25f);
    // Painted after the town on purpose: the first roofs can reach left to about x 262, and the
    // wall covers whatever falls short of 300. Its own foot is then covered by the floor from 470
    // down.
    p.bricks(0, 0, 300, 600, rgb(0xB0705A), 64, 28);
    p.shadeEdge(200, 0, 300, 600, 1, 0.35f);
    floorBoards(p, 470, rgb(0x8C6B4A), 26);
    // A surface is given as left x, right x and the height of its line.
    p.surfaces.push_back({300, 1010, 470});
    // A ground is given as left x, right x, top y, bottom y, and waters use the same order. Nooks
    // and airs differ: they take left x, top y, right x, bottom y. Mixing the two orders still
    // compiles and puts the area somewhere else.
    p.grounds.push_back({320, 1010, 486, 592});
    // The railing, shaded from the sunset behind it.
    for (float x = 310; x < W; x += 38) {
        // The bars start at 344, where the hand rail ends, and stop at the floor line, 470.
        p.img.fillRoundRect(x, 344, x + 12, 470, 5, rgb(0x3E3530));
        p.img.fillRect(x + 2, 344, x + 4, 470, rgb(0x6A5A50));
    }
    p.img.fillRect(300, 330, W, 344, rgb(0x3C3530));
    p.img.fillRect(300, 330, W, 333, rgb(0x8A6A58));
    p.img.fillRect(300, 452, W, 462, rgb(0x3C3530));
    // One row inside the rail, whose top is at 330, so what stands there touches the wood instead
    // of floating above it.
    p.surfaces.push_back({320, 1010, 331});
    p.table(560, 800, 395, 520, rgb(0x9A6A3C));
    p.shelf(232, 298, 170, rgb(0x7A5636));
    p.shelf(232, 298, 300, rgb(0x7A5636));
    p.clutter(236, 296, 170, 30, 3);
    for (float x : {360.0f, 880.0f}) {
        // The callback gets the pixel's position and returns its colour. Across the pot the factor
        // falls from 1.45 at the left edge to 1.1 in the middle and 0.75 at the right, which makes
        // a flat outline look round.
        p.img.fillPolygonWith({x - 40, 470, x + 40, 470, x + 30, 540, x - 30, 540}, [&](float px, float) {
            return shade(rgb(0xA8542E), 1.1f - 0.35f * (px - x) / 40);
        });
        // The rim spans 466 to 476 and so hides the pot's straight top edge at 470. The plant
        // follows, so its stem is not cut off by the rim.
        p.img.fillRect(x - 42, 466, x + 42, 476, rgb(0xB86A3E));
        p.tree(x, 470, 6, 40, rgb(0x3E5A2A), rgb(0x4F8A3A), false);
    }
    // Pergola overhead with ivy hanging from it, a flower box and a plant stand.
    p.img.fillRect(300, 96, W, 110, rgb(0x5A4030));
    p.img.fillRect(300, 96, W, 99, rgb(0x8A6A50));
    // The posts fill exactly the gap between the pergola beam, which ends at 110, and the railing,
    // to which they run down at 331.
    for (float x : {330.0f, 990.0f}) p.img.fillRect(x, 110, x + 14, 331, rgb(0x4A3428));
    p.surfaces.push_back({350, 980, 97, true});
    // One strand every 22 pixels. Leaves start at 108, still on the beam, so no strand hangs
    // loose, and follow every 7 pixels: a length of 20 gives three leaves, at 108, 115 and 122.
    for (float x = 310; x < W; x += 22) {
        float len = r.range(20, 60);
        for (float y = 108; y < 108 + len; y += 7)
            p.img.fillEllipse(x + r.range(-5, 5), y, r.range(5, 8), r.range(4, 6), shade(rgb(0x3F7A34), r.range(0.7f, 1.2f)));
    }
    p.nooks.push_back({350, 104, 980, 150});
    // Two straps run from the beam's underside to the shelf at 200. The shelf is painted after
    // them and covers their ends.
    p.img.fillRect(640, 110, 644, 200, rgb(0x3A3028));
    p.img.fillRect(820, 110, 824, 200, rgb(0x3A3028));
    p.shelf(600, 860, 200, rgb(0x7A5636));
    p.shelf(420, 540, 250, rgb(0x7A5636));
    // The flowers stop at 198, just above the shelf board at 200, and stay inside its ends at 600
    // and 860.
    p.flowers(606, 186, 854, 198, 20);
    // Ivy climbing the brick wall.
    for (int i = 0; i < 160; ++i) {
        float x = r.range(206, 296), y = r.range(330, 470);
        p.img.fillEllipse(x, y, r.range(4, 8), r.range(3, 6), shade(rgb(0x3F7A34), r.range(0.65f, 1.2f)));
    }
    p.nooks.push_back({232, 340, 298, 460});
    // Hooks on the brick wall and on the pergola's posts, and open air over the town.
    p.peg(262, 220, rgb(0x4A4A4A));
    // A call to peg takes a colour and paints a hook. Pushing to pegs directly only records a
    // point, for places where something already painted serves as the hook.
    p.peg(246, 250, rgb(0x4A4A4A));
    p.peg(337, 150, rgb(0x4A4A4A));
    p.peg(997, 160, rgb(0x4A4A4A));
    // Points for things to hang from the pergola, one pixel below its underside at 110.
    for (float x : {400.0f, 560.0f, 900.0f}) p.pegs.push_back({x, 111});
    // Open sky between the pergola at 110 and the railing at 330, kept clear of both.
    p.airs.push_back({350, 130, 980, 320});
    p.lookalikes = {"potted plant"};
    // The first colour of both covers is the ivy's green, and the pot below has the brown of the
    // painted pots. Change them with the scene's colours, or they will stand out against it.
    p.covers({Cover::Leaves, rgb(0x3F7A34), rgb(0x7AB04E), "fern leaves"},
             {Cover::Leaves, rgb(0x3F7A34), rgb(0x6DAA48), "ivy leaves"});
    p.blocker(Block::Pot, rgb(0xA8542E), rgb(0x4F8A3A), "flower pot");
    p.sceneLight(rgb(0xFFDCB8), 0.95f);
    // The grade is centred on the sunset lamp at (900, 250), so the picture brightens toward the
    // light that is seen in it. Several scenes repeat their lamp's or moon's position here; move
    // both together.
    finish(p, rgb(0xFFE8D0), rgb(0xB8A8C8), 900, 250, 900, 0.3f);
}

void hospital(Painter& p) {
    p.vgrad(0, 430, rgb(0xC4DCCC), rgb(0xA0C2B0));
    p.mottle(0, 0, W, 430, 0.008f, 0.12f, 3);
    p.mottle(0, 0, W, 430, 0.05f, 0.06f, 4);
    p.img.fillRect(0, 380, W, 430, rgb(0x86A898));
    p.img.fillRect(0, 378, W, 382, rgb(0xB0CCBC));
    // Floor tiles, smaller toward the wall.
    p.vgrad(430, H, rgb(0xCFCFC4), rgb(0x9A9A90));
    // Each row of tiles is 1.18 times as deep as the one before, which gives the perspective:
    // lines fall at 430, 446, about 464.9 and about 487.2. The step is added before it grows, so
    // the first row is the full 16.
    for (float y = 430, s = 16; y < H; y += s, s *= 1.18f) p.img.fillRect(0, y, W, y + 1.5f, rgb(0x84847A));
    // Joints spread from the wall toward the viewer. The top end keeps 0.55 of the distance from x
    // 512, so the line that ends at x -400 starts at 10.4. Starting 400 outside the picture is
    // what fills the tile corners at the sides.
    for (float x = -400; x < W + 400; x += 64) p.img.line(512 + (x - 512) * 0.55f, 430, x, H, 1.5f, rgb(0x84847A));
    p.shadeEdge(0, 430, W, 470, 2, 0.35f);
    p.grounds.push_back({240, 1010, 470, 592});
    p.window(640, 60, 900, 240, rgb(0xE8E8E0), rgb(0x8EC3E8), rgb(0xD8ECF4));
    // Centred on the window: halfway between 640 and 900, and halfway between 60 and 240. The
    // final grade uses the same point.
    p.lamp(770, 150, 300, rgb(0xFFFFF0), 0.15f);
    // Curtain beside the window.
    p.img.fillPolygonWith({905, 40, 1000, 40, 1010, 380, 930, 380}, [](float x, float) {
        // The sine makes the folds, one about every 25 pixels, with the factor swinging between
        // 0.75 and 1.05.
        return shade(rgb(0x9CC0D8), 0.9f + 0.15f * std::sin(x * 0.25f));
    });
    // The bed: frame, mattress, pillow and a folded blanket.
    p.img.fillRect(300, 300, 320, 470, rgb(0x8A9AA8));
    p.img.fillRect(580, 330, 596, 470, rgb(0x8A9AA8));
    p.img.fillRect(304, 300, 308, 470, rgb(0xB8C8D8));
    p.shadowEllipse(450, 470, 170, 12, 0.4f);
    p.img.fillPolygonWith({300, 330, 596, 330, 596, 380, 300, 380}, [](float, float y) {
        // The sheet darkens from 1.05 at its top, y 330, to 0.85 at 380.
        return shade(rgb(0xF2F2EE), 1.05f - 0.2f * (y - 330) / 50);
    });
    p.img.fillRoundRect(306, 318, 400, 342, 10, rgb(0xFFFFFF));
    // The blanket starts at 372, inside the mattress that ends at 380, so the bed frame does not
    // show between them. It is painted later for the same reason.
    p.img.fillPolygonWith({300, 372, 596, 372, 596, 402, 300, 402}, [](float x, float y) {
        return shade(rgb(0x6C8CA8), 1.0f - 0.25f * (y - 372) / 30 + 0.06f * std::sin(x * 0.08f));
    });
    // Two rows below the mattress top at 330, so things sink into the bedding a little.
    p.surfaces.push_back({330, 580, 332});
    // The free part of the sheet: right of the pillow, which ends at 400, and above the blanket at
    // 372.
    p.nooks.push_back({410, 336, 590, 372});
    // Bedside cabinet, shelves and a drip stand.
    p.img.fillPolygonWith({640, 360, 760, 360, 760, 470, 640, 470}, [](float x, float) {
        // Shaded from left to right, 1.05 down to 0.85, so the cabinet's front turns away from the
        // light.
        return shade(rgb(0xD8D0C0), 1.05f - 0.2f * (x - 640) / 120);
    });
    p.img.fillRect(648, 380, 752, 384, rgb(0xA8A090));
    p.img.fillEllipse(700, 420, 6, 3, rgb(0x8A8478));
    p.surfaces.push_back({642, 758, 360});
    p.img.fillRect(262, 60, 266, 300, rgb(0x9AA4AC));
    p.img.fillRoundRect(250, 64, 278, 104, 6, rgb(0xD8E8F0, 0.8f));
    p.shelf(250, 520, 160, rgb(0xC8C0B0));
    // Clutter takes the same height as its shelf and a slightly narrower span, here 262 to 510 on
    // a board from 250 to 520. If the shelf moves, this line has to move with it.
    p.clutter(262, 510, 160, 34, 8);
    p.shelf(780, 1010, 300, rgb(0xC8C0B0));
    p.clutter(790, 1000, 300, 32, 6);
    p.shelf(920, 1010, 150, rgb(0xC8C0B0));
    p.shelf(330, 560, 250, rgb(0xC8C0B0));
    p.frame(560, 40, 680, 150, rgb(0x9A8A70), rgb(0xE8E4D8));
    // Hooks for coats and towels by the door side, one on the bed's head, and the air under the
    // ceiling where a visitor's balloon drifts.
    p.pegRail(300, 440, 196, 3, rgb(0xC8C0B0));
    p.pegRail(580, 630, 280, 1, rgb(0xC8C0B0));
    // In the middle of the bed's head post, which spans 300 to 320, and 12 below its top.
    p.peg(310, 312, rgb(0x5A646C));
    p.airs.push_back({330, 14, 550, 126});
    // The strip of wall under the window, whose lower edge is at 240.
    p.airs.push_back({640, 262, 900, 330});
    p.lookalikes = {"package"};
    p.covers({Cover::Cloth, rgb(0x7A9CC0), rgb(0xE8ECF0), "blanket"},
             {Cover::Cloth, rgb(0x9CC0D8), rgb(0xF4F4F0), "towel"});
    p.blocker(Block::Box, rgb(0xF0F0EC), rgb(0xC83A3A), "medicine box");
    p.sceneLight(rgb(0xF4FAFF), 1.0f);
    finish(p, rgb(0xFFFFFA), rgb(0xC8D0D8), 770, 150, 1000, 0.25f);
}

// One layout serves two scenes. The flag swaps colours, sky, trees and finish, while the path,
// rocks, log and stump keep their places, so moving one of these changes both scenes.
void woods(Painter& p, bool haunted) {
    auto& r = p.rng;
    Color bark = haunted ? rgb(0x1A1614) : rgb(0x5A4028);
    if (haunted) {
        sky(p, 360, rgb(0x141230), rgb(0x4A3E6A), rgb(0x5A5478), 0.6f);
        moon(p, 820, 110, 44);
        p.ridge(330, 40, 0.004f, rgb(0x2A2844), rgb(0x24223A), 380, 2, rgb(0x4A3E6A), 0.4f);
    } else {
        sky(p, 360, rgb(0x7AB4E0), rgb(0xE8F0D8), rgb(0xFFFFFF), 0.9f);
        p.ridge(320, 45, 0.0035f, rgb(0x7A9AA8), rgb(0x6A8A88), 380, 2, rgb(0xC8DCE0), 0.5f);
        p.forestLine(362, 70, rgb(0x4A7A4A), 9);
    }
    // The grass starts at 360 while the sky was filled down to 400, so the join has no hole.
    p.grassField(0, 360, W, H, haunted ? rgb(0x2E3028) : rgb(0x6E8A3A), haunted ? rgb(0x1E221A) : rgb(0x4A5E2A), 2500);
    for (int i = 0; i < 9; ++i) {
        // Trunks stand 100 apart with up to 30 of play either way, so two neighbours never come
        // closer than 40.
        float x = 220 + i * 100 + r.range(-30, 30);
        if (haunted)
            p.deadTree(x, 370 + r.range(0, 20), r.range(200, 300), rgb(0x1A1614));
        else
            p.tree(x, 372, 18, r.range(160, 240), bark, rgb(0x3E7A34));
    }
    // Low limbs on a few of the nearer trunks.
    Color leaf = haunted ? Color{0, 0, 0, 0} : rgb(0x3E7A34);
    // Naming std::tuple in the first entry fixes the element type for the plain braces after it.
    // Negative reaches send a limb the other way, and the haunted leaf colour has zero alpha, so
    // its limbs look bare. Just the limb at height 150 gets the thinner 14.
    for (auto [bx, by, reach] : {std::tuple{400.0f, 250.0f, 130.0f}, {800.0f, 230.0f, -140.0f}, {940.0f, 290.0f, 70.0f},
                                 {560.0f, 150.0f, 150.0f}, {700.0f, 300.0f, -130.0f}})
        p.branch(bx, by, reach, by < 200 ? 14.0f : 16.0f, bark, leaf);
    // The path, worn and edged with stones.
    p.img.fillPolygonWith({560, 360, 660, 360, 860, 600, 420, 600}, [&](float x, float y) {
        Color c = haunted ? rgb(0x4A4038) : rgb(0xA88A5A);
        // Noise breaks up the worn earth, and the last term lifts the factor by 0 at y 360 up to
        // 0.15 at 600, so the path gets lighter as it comes nearer.
        return shade(c, 0.85f + 0.3f * fbm(x * 0.03f, y * 0.06f, p.seed + 9, 4) + 0.15f * (y - 360) / 240);
    });
    p.pebbles(430, 380, 850, 596, 90, haunted ? rgb(0x5A5450) : rgb(0x9A8E7A));
    p.grounds.push_back({240, 1010, 400, 592, true});
    // Among the trunks, above the grass, things fly.
    p.airs.push_back({240, 240, 1010, 350});
    // Ends at 760, left of the moon's disc, which begins at 776.
    if (haunted) p.airs.push_back({240, 20, 760, 200});
    p.rock(330, 470, 70, 45, haunted ? rgb(0x55525A) : rgb(0x8A8478));
    p.rock(930, 430, 60, 40, haunted ? rgb(0x55525A) : rgb(0x8A8478));
    // A fallen log and a stump.
    p.shadowEllipse(780, 542, 150, 10, 0.45f);
    p.img.fillPolygonWith({640, 500, 900, 500, 900, 540, 640, 540}, [&](float x, float y) {
        Color c = haunted ? rgb(0x3A2C22) : rgb(0x6A4A2E);
        // The noise changes slowly along x and twenty times faster along y, which draws it out
        // into bark running the length of the log. The base factor falls from 1.15 on top to 0.65
        // underneath.
        return shade(c, 1.15f - 0.5f * (y - 500) / 40 + (fbm(x * 0.02f, y * 0.4f, p.seed + 13, 3) - 0.5f) * 0.4f);
    });
    // The sawn end is centred on the log's right edge and is as tall as the log, 500 to 540, so it
    // hides the square corners.
    p.img.fillEllipse(900, 520, 14, 20, haunted ? rgb(0x5A4A3A) : rgb(0xB08A5A));
    p.img.ring(900, 520, 8, 1.5f, haunted ? rgb(0x3A2C22) : rgb(0x7A5A3A));
    p.surfaces.push_back({660, 890, 502});
    p.img.fillPolygonWith({250, 330, 320, 330, 324, 392, 246, 392}, [&](float x, float) {
        return shade(haunted ? rgb(0x2E2620) : rgb(0x5E4028), 1.1f - 0.4f * (x - 250) / 70);
    });
    p.img.fillEllipse(285, 330, 35, 10, haunted ? rgb(0x5A4A3A) : rgb(0xC09A66));
    p.img.ring(285, 330, 20, 1.2f, haunted ? rgb(0x3A2C22) : rgb(0x9A7A4A));
    // At the centre of the cut top rather than at its back rim, 320, so things stand in the middle
    // of the stump.
    p.surfaces.push_back({256, 314, 330});
    if (!haunted) {  // the entrance gate
        for (float gx : {540.0f, 680.0f})
            p.img.fillPolygonWith({gx, 200, gx + 16, 200, gx + 16, 380, gx, 380}, [&](float x, float) {
                // From 1.15 at the post's left edge to 0.75 at its right, 16 pixels on. Dividing
                // by the real width keeps that range; a wider post needs a new divisor.
                return shade(rgb(0x5A4028), 1.15f - 0.4f * (x - gx) / 16);
            });
        // The crossbeam covers 196 to 216 and so hides the post tops at 200.
        p.img.fillRect(530, 196, 706, 216, rgb(0x6A4A2E));
        p.img.fillRect(530, 196, 706, 199, rgb(0x9A7A5A));
        p.surfaces.push_back({540, 696, 197, true});
        // One pixel under the beam, whose lower edge is at 216.
        for (float x : {580.0f, 650.0f}) p.pegs.push_back({x, 217});
    }
    p.litter(240, 400, 1010, 596, 160, haunted ? rgb(0x4A3A2A) : rgb(0xA87A3A), haunted ? rgb(0x3A3A2A) : rgb(0x7A8A3A));
    if (!haunted) p.flowers(240, 420, 1010, 590, 60);
    // Blades come after the litter and flowers, so these look half sunk in the grass.
    p.grass(240, 1010, 380, 598, 900, haunted ? rgb(0x3A4030) : rgb(0x5A8A30));
    if (haunted) {
        // The fog is laid over the props and before the finish, so it veils them and still gets
        // the grade and strokes.
        p.fog(360, 600, rgb(0xB8B8D8), 0.35f);
        p.covers({Cover::Leaves, rgb(0x3A3020), rgb(0x5A4A30), "dead leaves"},
                 {Cover::Leaves, rgb(0x2E3426), rgb(0x4A4A3A), "dry leaves"});
        p.blocker(Block::Bush, rgb(0x2A2A20), rgb(0x3E3A2A), "bramble");
        p.sceneLight(rgb(0x9CACE8), 0.7f);
        finish(p, rgb(0xE0E4FF), rgb(0x6A6A90), 820, 110, 800, 0.45f);
    } else {
        p.covers({Cover::Grass, rgb(0x4E7A2A), rgb(0x8AB650), "grass"},
                 {Cover::Leaves, rgb(0x3E7A34), rgb(0x6AA848), "leaves"});
        p.blocker(Block::Bush, rgb(0x3E6A2E), rgb(0x5A8A3A), "bush");
        p.sceneLight(rgb(0xFFF8E8), 1.0f);
        finish(p, rgb(0xFFF8E8), rgb(0xB8C8B8), 300, 0, 1100, 0.3f);
    }
}

// Two rooms share this function but little more than the floor code. Heights written with floor
// follow it when it changes; the literal ones do not.
void shopOrHallway(Painter& p, bool shop) {
    // The hall's floor runs deeper into the picture than the shop's.
    const float floor = shop ? 520 : 486;
    if (shop) {
        p.planks(0, 0, W, 520, rgb(0x7A5230), 48, true);
        p.shadeEdge(0, 0, W, 120, 2, 0.35f);
    } else {
        p.vgrad(0, 360, rgb(0x7A3E3E), rgb(0x6A3434));
        // Damask wallpaper: rows of little shaded motifs.
        for (float y = 20; y < 360; y += 60)
            for (float x = 0; x < W; x += 40) {
                // Every second row is moved by half the 40-pixel spacing: rows at y 20 and 140
                // have no shift, and rows at 80 and 200 start 20 further right.
                float cx = x + ((int(y) / 60) % 2) * 20;
                p.img.fillEllipse(cx, y, 6, 10, rgb(0x9A5A48, 0.7f));
                p.img.fillEllipse(cx - 1, y - 2, 3, 5, rgb(0xB87A60, 0.5f));
                p.img.fillEllipse(cx, y + 16, 2, 3, rgb(0x9A5A48, 0.5f));
            }
        p.mottle(0, 0, W, 360, 0.01f, 0.2f, 31);
        p.planks(0, 360, W, floor, rgb(0x5A3A24), 40, true);
        // The dado rail spans 352 to 366, over the line at 360 where wallpaper meets panelling, so
        // it has to follow both.
        p.img.fillRect(0, 352, W, 366, rgb(0x3E2818));
        p.img.fillRect(0, 352, W, 355, rgb(0x7A5A3A));
    }
    // Must come before floorBoards, which paints over the board's lowest two rows.
    skirting(p, floor + 2, rgb(0x4A2E1A));
    floorBoards(p, floor, rgb(0x6A4426), 20);
    p.grounds.push_back({240, 1010, floor + 6, 592});
    if (shop) {
        for (float y : {110.0f, 230.0f, 350.0f}) {
            p.shelf(240, 600, y, rgb(0x9A6A3C));
            // Ranges from 246 to 594 on boards from 240 to 600, so nothing hangs past the ends.
            p.clutter(246, 594, y, 40, 12);
        }
        p.shelf(700, 1010, 140, rgb(0x9A6A3C));
        p.clutter(706, 1004, 140, 40, 10);
        p.shelf(700, 1010, 280, rgb(0x9A6A3C));
        p.clutter(706, 1004, 280, 40, 10);
        p.frame(620, 40, 690, 130, rgb(0xC8A050), rgb(0x4A3A2A));
        p.shelf(620, 700, 300, rgb(0x9A6A3C));
        p.table(620, 1000, 410, 545, rgb(0x8A5A30));  // the counter
        // A front panel laid over the table's legs turns it into a closed counter. It starts at
        // 424, so the table top from 410 stays visible.
        p.img.fillPolygonWith({622, 424, 998, 424, 998, 545, 622, 545}, [](float x, float y) {
            return shade(rgb(0x74482A), 1.0f - 0.25f * (y - 424) / 121 + 0.05f * std::sin(x * 0.1f));
        });
        // Four raised panels, at 660, 750, 840 and 930. The last ends at 990, inside the counter's
        // edge at 998.
        for (float x = 660; x < 1000; x += 90) p.img.fillRect(x, 440, x + 60, 530, rgb(0x6A4024));
        // A hanging lamp.
        p.img.line(500, 0, 500, 40, 2, rgb(0x2A2A2A));
        p.img.fillPolygon({470, 60, 530, 60, 515, 40, 485, 40}, rgb(0x3A5A4A));
        // The lamp sits 10 below the shade's lower edge, so the light seems to come from under it.
        // The finish is centred on this point.
        p.lamp(500, 70, 320, rgb(0xFFD08A), 0.35f);
        // Pegs between the shelves for what is sold hanging, and nails by the counter.
        p.pegRail(250, 590, 410, 5, rgb(0x8A5A30));
        // These come out at x 640 and 690, below the picture frame that ends at 130 and above the
        // small shelf at 300.
        for (float x : {120.0f, 170.0f}) p.peg(x + 520, 175, rgb(0x8A8A8A));
        p.peg(660, 350, rgb(0x8A8A8A));
        p.lookalikes = {"vase", "books"};
        p.covers({Cover::Cloth, rgb(0x7A2A2A), rgb(0xA8463A), "velvet cloth"},
                 {Cover::Books, rgb(0x6A3A2A), rgb(0x3A4A6A), "old books"});
        p.blocker(Block::Pot, rgb(0x4A6A8A), rgb(0x8AA0B8), "vase");
        p.sceneLight(rgb(0xFFE4C0), 0.95f);
        finish(p, rgb(0xFFF0D8), rgb(0x9A8070), 500, 70, 900, 0.35f);
    } else {
        p.door(300, 150, 420, floor, rgb(0x6A4226));
        // An open dresser at the end of the hall, its shelves full of odds and ends.
        p.shadowEllipse(936, floor + 2, 96, 8, 0.45f);
        p.img.fillRect(852, 176, 1016, floor + 2, rgb(0x5A3820));
        p.img.fillRect(852, 176, 1016, 180, rgb(0x8A5A34));
        // The last two arguments limit the gradient to the dresser's inside. The calls without
        // them, as for the wall above, fill a band across the picture.
        p.vgrad(186, floor - 4, rgb(0x2E1C12), rgb(0x3E2818), 862, 1006);
        p.shadeEdge(862, 186, 1006, floor - 4, 0, 0.3f);
        for (float y : {270.0f, 350.0f, 418.0f}) p.shelf(862, 1006, y, rgb(0x6A4226), 8);
        // Just the top shelf gets clutter; the two below are left bare.
        p.clutter(866, 1000, 270, 30, 4);
        p.surfaces.push_back({858, 1010, 178});
        p.img.fillRect(862, 428, 1006, floor - 4, rgb(0x4A2E1A));
        p.img.fillRect(862, 454, 1006, 457, rgb(0x2E1C12));
        // One knob for each drawer: the dark line at 454 to 457 splits the front, and 442 and 470
        // lie close to the middle of each half.
        for (float y : {442.0f, 470.0f}) p.img.fillEllipse(934, y, 5, 3, rgb(0xC8A050));
        // A mirror in a gilt frame.
        p.img.fillRect(520, 90, 720, 230, rgb(0xC8A050));
        p.img.fillRect(520, 90, 720, 94, rgb(0xF0D890));
        // The glass is inset 12 on each side of the gilt frame, which was filled as a solid block
        // first. The pale streak that follows has its corners on the glass edges, so it stays
        // within the frame.
        p.vgrad(102, 218, rgb(0x5A7A6A), rgb(0x3A5A4A), 532, 708);
        p.img.fillPolygon({560, 102, 600, 102, 560, 218, 532, 218}, Color{1, 1, 1, 0.12f});
        p.table(480, 780, 380, floor + 24, rgb(0x7A4A2A));
        p.shelf(440, 820, 290, rgb(0x6A4226));
        p.clutter(450, 810, 290, 36, 10);
        p.shelf(440, 560, 160, rgb(0x6A4226));
        p.shelf(730, 850, 160, rgb(0x6A4226));
        p.table(240, 296, 420, floor + 20, rgb(0x7A4A2A));
        p.shelf(280, 440, 140, rgb(0x6A4226));
        p.frame(600, 20, 700, 80, rgb(0xC8A050), rgb(0x5A3A3A));
        // The runner down the hall.
        p.img.fillPolygonWith({240, 540, 1010, 540, 1010, 570, 240, 570}, [](float x, float y) {
            // Stripes are 24 wide, chosen by whether the stripe number is odd: x 240 gives 10, the
            // darker red, and x 264 gives 11, the lighter.
            Color c = (int(x / 24) % 2) ? rgb(0x8A2A2A) : rgb(0x7A2424);
            return shade(c, 1.0f - 0.2f * (y - 540) / 30);
        });
        p.img.fillRect(240, 540, 1010, 542, rgb(0xC8A050));
        p.img.fillRect(240, 568, 1010, 570, rgb(0xC8A050));
        // The two lights stand at 470 and 790. Their midpoint, 630, is the centre of the hall's
        // grade, so the brightest part lies between them.
        for (float x : {470.0f, 790.0f}) {  // sconces
            p.img.fillRoundRect(x - 6, 100, x + 6, 130, 3, rgb(0xC8A050));
            p.lamp(x, 96, 160, rgb(0xFFE0A0), 0.4f);
        }
        // Coat hooks on the door, a peg rail by the dresser and hooks by the mirror.
        p.peg(360, 232, rgb(0xC8A050));
        p.pegRail(730, 846, 204, 3, rgb(0x6A4226));
        p.peg(500, 250, rgb(0xC8A050));
        // This hook and the one before it sit 20 outside the mirror's frame, which spans 520 to
        // 720.
        p.peg(740, 250, rgb(0xC8A050));
        p.lookalikes = {"umbrella"};
        p.covers({Cover::Cloth, rgb(0x6A2424), rgb(0x9A3A34), "rug corner"},
                 {Cover::Cloth, rgb(0x8A5A9A), rgb(0xD8B870), "scarf"});
        p.blocker(Block::Pot, rgb(0x3A3A3A), rgb(0x6A6A6A), "umbrella stand");
        p.sceneLight(rgb(0xFFE0C0), 0.93f);
        finish(p, rgb(0xFFEAD0), rgb(0x8A6A60), 630, 100, 800, 0.35f);
    }
}

void well(Painter& p) {
    auto& r = p.rng;
    sky(p, 300, rgb(0x8CC0E0), rgb(0xF0E8D0), rgb(0xFFFFFF), 0.9f);
    p.ridge(200, 30, 0.004f, rgb(0x8AA0B0), rgb(0x7A90A0), 260, 4, rgb(0xD8E4EC), 0.5f);
    // Cottage roofs behind the wall.
    for (float x : {260.0f, 560.0f, 820.0f}) {
        p.img.fillRect(x, 120, x + 150, 190, rgb(0xD8C8A8));
        // The roof reaches 14 past the 150-wide wall on both sides, and its ridge is over the
        // middle, x + 75. The cottages are painted before the garden wall, which hides their feet.
        p.img.fillPolygonWith({x - 14, 126, x + 75, 70, x + 164, 126}, [&](float px, float) {
            return shade(rgb(0x9A4A34), 1.05f - 0.25f * (px - x) / 150);
        });
        p.img.fillRect(x + 20, 140, x + 44, 170, rgb(0x5A6A7A));
    }
    p.bricks(0, 180, W, 300, rgb(0x9A8E7A), 70, 30);
    p.surfaces.push_back({240, 1010, 181});
    // The coping spans 176 to 186 and covers the raw top of the bricks at 180. The surface at 181
    // lies inside it.
    p.img.fillRect(0, 176, W, 186, rgb(0x8A7E6A));
    p.img.fillRect(0, 176, W, 178, rgb(0xB8AE98));
    for (int i = 0; i < 120; ++i) {  // ivy on the wall
        float x = r.range(240, 460), y = r.range(190, 290);
        p.img.fillEllipse(x, y, r.range(4, 8), r.range(3, 6), shade(rgb(0x3F7A34), r.range(0.65f, 1.2f)));
    }
    p.nooks.push_back({250, 196, 450, 286});
    // Cobbles, shaded like the round stones they are.
    p.img.fillRect(0, 300, W, H, rgb(0x6A6050));
    // Rows grow by 6 percent toward the viewer: 18 deep at y 300, then 19.08 at 318. The stones
    // are spaced by the row's depth, so they widen too, and each row starts up to 30 off the left
    // edge, which keeps the joints from lining up.
    for (float y = 300, h = 18; y < H; y += h, h *= 1.06f)
        for (float x = -r.range(0, 30); x < W; x += h * 1.6f) {
            float cx = x + h * 0.8f, cy = y + h * 0.5f, rx = h * 0.75f, ry = h * 0.42f;
            Color c = shade(rgb(0xA0947C), r.range(0.8f, 1.1f));
            p.img.fillEllipseWith(cx, cy, rx, ry, [&](float px, float py) {
                // Light from the upper left: the offset from the centre, in radii, is weighted
                // 0.55 across and 0.83 down. The top of a stone gets about 1.25, the left edge
                // 1.17, the right 0.84 and the bottom 0.75.
                return shade(c, 1.0f + 0.3f * (-(px - cx) / rx * 0.55f - (py - cy) / ry * 0.83f));
            });
        }
    p.shadeEdge(0, 300, W, 340, 2, 0.4f);
    p.grounds.push_back({240, 1010, 330, 592});
    p.lookalikes = {"bucket"};
    // The well: a round stone wall, dark water within, a roof on posts.
    p.shadowEllipse(620, 472, 170, 30, 0.5f);
    p.bricks(450, 380, 750, 470, rgb(0x8A8272), 50, 24);
    // Darkening both sides makes the flat brick rectangle read as a round wall.
    p.shadeEdge(450, 380, 520, 470, 0, 0.3f);
    p.shadeEdge(680, 380, 750, 470, 1, 0.45f);
    p.img.fillEllipse(600, 380, 150, 34, rgb(0x9A9282));
    // Three nested ellipses, each painted over the last: stone rim, dark shaft, then water, set
    // lower and smaller so it seems to lie deep inside. The rim is 150 to each side of 600,
    // exactly the brickwork's width.
    p.img.fillEllipse(600, 382, 126, 24, rgb(0x1A1812));
    p.img.fillEllipse(600, 390, 100, 12, rgb(0x2A3A3A));
    for (float x : {462.0f, 722.0f})
        p.img.fillPolygonWith({x, 200, x + 16, 200, x + 16, 380, x, 380}, [&](float px, float) {
            return shade(rgb(0x5A3E26), 1.15f - 0.4f * (px - x) / 16);
        });
    // The outline goes up and over the ridge, then back along a lower line, so it encloses just
    // the roof's thickness, 20 at the peak, and the space beneath stays open.
    p.img.fillPolygonWith({430, 210, 600, 130, 770, 210, 750, 222, 600, 150, 450, 222}, [](float x, float) {
        return shade(rgb(0x7A4A2E), 1.1f - 0.3f * (x - 430) / 340);
    });
    p.surfaces.push_back({470, 730, 362});
    // Fits between the posts' inner edges: the left post ends at 478 and the right one starts at
    // 722.
    p.img.fillRect(478, 250, 722, 262, rgb(0x5A3E26));  // the winch bar
    p.img.fillRect(478, 250, 722, 252, rgb(0x8A6A4A));
    p.img.line(600, 262, 600, 330, 2, rgb(0x8A7A5A));
    p.surfaces.push_back({490, 710, 251});
    // Hooks under the winch bar and nails in the posts; the sky above the wall.
    for (float x : {520.0f, 680.0f}) p.pegs.push_back({x, 263});
    // The posts are 16 wide and start at 462 and 722, so these are their centres.
    for (float x : {470.0f, 730.0f}) p.peg(x, 300, rgb(0x6A6A6A));
    p.pegRail(280, 400, 268, 3, rgb(0x7A5A3A));
    p.airs.push_back({240, 10, 1010, 110});
    p.shelf(260, 420, 240, rgb(0x7A5A3A));
    p.shelf(790, 990, 240, rgb(0x7A5A3A));
    p.clutter(800, 980, 240, 30, 6);
    p.shelf(820, 980, 90, rgb(0x7A5A3A));
    // A barrel.
    p.shadowEllipse(880, 520, 60, 10, 0.45f);
    p.img.fillRoundRect(820, 400, 920, 520, 24, rgb(0x7A5230));
    // A narrow dark strip on the left and a wider, stronger one on the right give the flat shape a
    // barrel's curve.
    p.shadeEdge(820, 400, 850, 520, 0, 0.2f);
    p.shadeEdge(880, 400, 920, 520, 1, 0.45f);
    for (float y : {420.0f, 500.0f}) p.img.fillRect(820, y, 920, y + 6, rgb(0x3A3A3A));
    // The lid hides the rounded top of the body, and things stand on it at 400.
    p.img.fillEllipse(870, 402, 48, 10, rgb(0x9A7048));
    p.surfaces.push_back({830, 910, 400});
    p.litter(240, 330, 1010, 592, 40, rgb(0x9A7A3A), rgb(0x6A7A3A));
    p.covers({Cover::Rock, rgb(0x8A8272), rgb(0xA89E8A), "stones"},
             {Cover::Leaves, rgb(0x3F7A34), rgb(0x6DAA48), "ivy"});
    p.blocker(Block::Pot, rgb(0x7A8088), rgb(0x5A6068), "water pail");
    p.sceneLight(rgb(0xFFF6E4), 1.0f);
    finish(p, rgb(0xFFF8E8), rgb(0xB0B0A8), 250, 0, 1100, 0.3f);
}

void ruinedHouse(Painter& p) {
    auto& r = p.rng;
    p.vgrad(0, 520, rgb(0xA89A84), rgb(0x7A6E5E));
    p.mottle(0, 0, W, 520, 0.02f, 0.5f, 3);
    p.mottle(0, 0, W, 520, 0.006f, 0.35f, 6);
    // Water stains running down the plaster.
    for (int i = 0; i < 12; ++i) {
        float x = r.range(240, 1000), w = r.range(20, 60);
        // A stain narrows from its full width at the ceiling to 0.3 of it below: 40 wide becomes
        // 12. The two lower corners draw their own depths, which gives the end an uneven slant.
        p.img.fillPolygon({x, 0, x + w, 0, x + w * 0.6f, r.range(150, 420), x + w * 0.3f, r.range(150, 420)},
                          Color{0.25f, 0.2f, 0.12f, 0.08f});
    }
    // The hole in the wall, with sky and a far ridge through it.
    std::vector<float> hole{600, 0, 900, 0, 860, 120, 760, 180, 640, 110};
    p.img.fillPolygon(hole, rgb(0x8EB4D0));
    p.img.fillPolygon({620, 20, 700, 20, 690, 60, 640, 70}, rgb(0xB8D4E4));
    // The far ridge reuses three corners of the hole, (860, 120), (760, 180) and (640, 110), so
    // its lower edge cannot spill onto the plaster. If the hole changes, change these too.
    p.img.fillPolygon({640, 110, 700, 80, 780, 100, 860, 70, 860, 120, 760, 180}, rgb(0x7A9A8A));
    // Points are stored as x, y, x, y, so k moves by two and one line needs four values. The test
    // on k + 3 stops before the loop would read past the end.
    for (size_t k = 0; k + 3 < hole.size(); k += 2)
        p.img.line(hole[k], hole[k + 1], hole[k + 2], hole[k + 3], 6, rgb(0x5A4E40));
    for (int i = 0; i < 16; ++i) {
        float x = r.range(240, 1000), y = r.range(20, 480);
        float ex = x + r.range(-60, 60), ey = y + r.range(20, 80);
        p.img.line(x, y, ex, ey, 2, rgb(0x4A4034));
        // A thin light line one pixel right of and below the dark one makes the crack look cut
        // into the plaster.
        p.img.line(x + 1, y + 1, ex + 1, ey + 1, 1, rgb(0xC8BCA8, 0.5f));
    }
    skirting(p, 522, rgb(0x4A3A2A));
    floorBoards(p, 520, rgb(0x5E4A36), 22);
    p.grounds.push_back({240, 1010, 528, 592});
    p.shadowEllipse(480, 392, 150, 12, 0.35f);
    p.img.line(300, 120, 620, 380, 26, rgb(0x4A3624));  // fallen beam
    // A narrow lighter line along the beam's upper side, shifted 4 left and 8 up, well within the
    // beam's thickness of 26.
    p.img.line(296, 112, 616, 372, 4, rgb(0x7A5A3E));
    p.shelf(260, 520, 200, rgb(0x6A5038));
    p.clutter(270, 510, 200, 34, 7);
    p.shelf(720, 1000, 260, rgb(0x6A5038));
    p.clutter(730, 990, 260, 34, 7);
    p.table(560, 860, 420, 540, rgb(0x6A4A30));
    p.shelf(300, 480, 90, rgb(0x6A5038));
    p.shelf(880, 1010, 130, rgb(0x6A5038));
    p.shelf(480, 620, 310, rgb(0x6A5038));
    p.pebbles(250, 540, 1010, 596, 60, rgb(0x8A7E6E));
    p.window(260, 300, 420, 430, rgb(0x4A3A2A), rgb(0x6A8AA0), rgb(0xA8B8C0));
    // An old wardrobe standing open, its rail and shelf still holding things.
    p.shadowEllipse(950, 524, 80, 8, 0.45f);
    p.img.fillRect(890, 290, 1014, 524, rgb(0x4A3424));
    p.img.fillRect(890, 290, 1014, 295, rgb(0x6A4E36));
    p.vgrad(300, 516, rgb(0x241810), rgb(0x32241A), 900, 1006);
    p.img.fillRect(900, 318, 1006, 322, rgb(0x7A7064));
    // Directly on the lower edge of the wardrobe rail, which ends at 322.
    for (float x : {918.0f, 952.0f, 986.0f}) p.pegs.push_back({x, 322});
    p.shelf(900, 1006, 448, rgb(0x5A4430), 8);
    p.surfaces.push_back({894, 1012, 292});
    // Applied once the wardrobe is complete and over its exact bounds, so frame, inside and shelf
    // get the same stains.
    p.mottle(890, 290, 1014, 524, 0.03f, 0.3f, 61);
    // Old nails and a coat rail still on the walls; the air under the broken roof.
    p.pegRail(700, 880, 330, 4, rgb(0x5A4430));
    for (auto [x, y] : {std::pair{560.0f, 120.0f}, {930.0f, 200.0f}, {470.0f, 250.0f}, {880.0f, 420.0f}, {240.0f, 250.0f}})
        p.peg(x, y, rgb(0x6A6460));
    // Between the lowest point of the hole, 180, and the shelf at 260.
    p.airs.push_back({640, 190, 880, 250});
    p.covers({Cover::Plank, rgb(0x5A4230), rgb(0x7A5A3E), "broken board"},
             {Cover::Cloth, rgb(0x8A8070), rgb(0xA89A84), "old sheet"});
    p.blocker(Block::Stone, rgb(0x8A7E6E), rgb(0x6A6050), "rubble");
    p.sceneLight(rgb(0xF4E8D4), 0.92f);
    finish(p, rgb(0xFFF4E4), rgb(0x8A8070), 760, 60, 900, 0.35f);
}

// Swamp and Riverbank share a layout: far shore, water across the middle, a near bank.
void waterside(Painter& p, bool swamp) {
    auto& r = p.rng;
    if (swamp) {
        sky(p, 270, rgb(0x5A6A50), rgb(0xB8B890), rgb(0xC8C8A8), 0.5f);
        p.ridge(250, 26, 0.004f, rgb(0x5A6A4A), rgb(0x4A5A3A), 276, 3, rgb(0xA8AA88), 0.5f);
    } else {
        sky(p, 270, rgb(0x6AB0E8), rgb(0xE8F4F0), rgb(0xFFFFFF), 1.0f);
        p.ridge(230, 34, 0.0035f, rgb(0x8AA8B8), rgb(0x7A98A8), 262, 3, rgb(0xD0E4EC), 0.55f);
        p.forestLine(262, 46, rgb(0x4A7A44), 8);
    }
    // The far bank: a strip of grass meeting the water.
    p.grassField(0, 256, W, 276, swamp ? rgb(0x4A5A34) : rgb(0x6A9A44), swamp ? rgb(0x3E4A2A) : rgb(0x5A8A3A), 500);
    for (int i = 0; i < 10; ++i) {
        float x = 220 + i * 90 + r.range(-20, 20);
        if (swamp)
            p.deadTree(x, 272, r.range(120, 190), rgb(0x2E2A22));
        else
            p.tree(x, 266, 10, r.range(80, 130), rgb(0x5A4028), rgb(0x3E7A34), false);
    }
    // The water, from under the far bank to the near one.
    std::vector<float> bank;
    // The bank's edge as x, y pairs, one every 16 pixels. Noise moves it around 440, which is the
    // height when the noise is 0.5.
    for (int x = 0; x <= W; x += 16) bank.insert(bank.end(), {float(x), 440 + 36 * fbm(x * 0.006f, 2.5f, p.seed + 4, 3) - 18});
    std::vector<float> waterPoly{0, 274, float(W), 274};
    // The top edge runs left to right, so the bank is added from right to left; in its stored
    // order the outline would cross itself. Being 4 lower puts the water under the sand, with no
    // gap. Counting down to 2 keeps the unsigned index from passing below zero.
    for (size_t k = bank.size(); k >= 2; k -= 2) waterPoly.insert(waterPoly.end(), {bank[k - 2], bank[k - 1] + 4});
    if (swamp)
        p.water(waterPoly, rgb(0x6A7A58), rgb(0x2A3420), rgb(0xB8B890), 41);
    else
        p.water(waterPoly, rgb(0x8AC0DC), rgb(0x2E6A8E), rgb(0xE8F4F8), 41);
    // Reflections of the far trees, broken by the ripples.
    for (int y = 276; y < 330; ++y)
        for (int x = 0; x < W; ++x) {
            float wob = 4 * std::sin(y * 0.9f + x * 0.01f);
            // Mirrors around row 276: row 276 reads 275, and row 300 reads 251. The source rows
            // lie above the band being written, so the reflection never copies itself. The sine
            // moves the source up to 4 sideways, and the clamp keeps it inside the picture.
            int sy = 276 - (y - 276) - 1, sx = std::clamp(int(x + wob), 0, W - 1);
            if (sy < 0) continue;
            const float* s = p.img.at(sx, sy);
            // Strongest at the shore and gone at the band's end: 0.45 at row 276, 0.225 at 303,
            // under 0.01 at 329.
            float t = 0.45f * (1 - (y - 276) / 54.0f);
            float* d = p.img.at(x, y);
            // Blends the first three values of the pixel and leaves the rest alone. The source is
            // scaled to 0.8, so a reflection is darker than what it shows.
            for (int k = 0; k < 3; ++k) d[k] = d[k] * (1 - t) + s[k] * 0.8f * t;
        }
    if (swamp) {
        for (int i = 0; i < 14; ++i) {
            float x = r.range(260, 1000), y = r.range(300, 420), rx = r.range(16, 28);
            p.img.fillEllipse(x, y, rx, rx * 0.32f, rgb(0x3E6A2C));
            p.img.fillEllipse(x - rx * 0.2f, y - 1, rx * 0.6f, rx * 0.18f, rgb(0x5A8A3A));
            // The notch in the lily pad is a wedge in the water's own deep colour, so it looks cut
            // out.
            p.img.fillPolygon({x, y, x + rx, y - 3, x + rx, y + 3}, rgb(0x2A3420));
        }
    }
    // Near bank: sand or mud, then grass.
    std::vector<float> near = bank;
    // Closes the sand along the bottom of the picture, right corner first because the bank ends on
    // the right.
    near.insert(near.end(), {float(W), float(H), 0, float(H)});
    Color sand = swamp ? rgb(0x4A4A2E) : rgb(0xC8B080);
    p.img.fillPolygonWith(near, [&](float x, float y) {
        return shade(sand, 0.85f + 0.3f * fbm(x * 0.02f, y * 0.05f, p.seed + 13, 4) + 0.1f * (y - 430) / 170);
    });
    // The line sits 2 below the bank's edge and hides the join of water and sand. It is faint in
    // the swamp, at 0.08, against 0.35 by the river.
    for (size_t k = 0; k + 3 < bank.size(); k += 2)  // foam along the edge
        p.img.line(bank[k], bank[k + 1] + 2, bank[k + 2], bank[k + 3] + 2, 2.5f, Color{1, 1, 1, swamp ? 0.08f : 0.35f});
    p.pebbles(240, 450, 1010, 596, 70, swamp ? rgb(0x5A5A48) : rgb(0x9A9488));
    p.grounds.push_back({240, 1010, 470, 592, true});
    p.waters.push_back({240, 1010, 300, 428});
    p.airs.push_back({240, 150, 1010, 262});
    if (swamp) {
        p.img.fillRoundRect(420, 376, 760, 404, 14, rgb(0x4A3826));
        p.img.fillRect(430, 378, 750, 382, rgb(0x6A5A40));
        // On the floating log, whose light upper edge starts at 378.
        p.surfaces.push_back({440, 740, 378});
        for (int i = 0; i < 40; ++i) {
            float x = r.range(230, 1010), y = r.range(430, 480);
            p.img.line(x, y, x + r.range(-8, 8), y - r.range(40, 90), 3, rgb(0x5A6A30));
        }
    } else {
        // A little jetty, its posts standing in the water.
        for (float x = 710; x < 1010; x += 60) {
            p.img.fillRect(x, 346, x + 10, 430, rgb(0x5A4028));
            p.img.fillRect(x, 346, x + 3, 430, rgb(0x7A5A3A));
            p.img.fillEllipse(x + 5, 430, 10, 3, Color{1, 1, 1, 0.3f});
        }
        // The deck ends at 346, where the posts begin, and covers their tops.
        p.img.fillRect(700, 330, 1010, 346, rgb(0x7A5A3A));
        p.img.fillRect(700, 330, 1010, 333, rgb(0xA88A6A));
        p.surfaces.push_back({705, 1005, 331});
        p.rock(320, 470, 60, 36, rgb(0x8A8478));
        // Reeds at the water's edge and a rowing boat pulled up on the sand.
        for (size_t k = 0; k + 1 < bank.size(); k += 2) {
            // Leaves out the part left of 220, then skips about 55 in 100 of the remaining points,
            // so the reeds stand in separate clumps of five.
            if (bank[k] < 220 || r.uniform() < 0.55f) continue;
            for (int b = 0; b < 5; ++b) {
                float x = bank[k] + r.range(-8, 8), y = bank[k + 1] + r.range(0, 8), h = r.range(24, 56);
                p.img.line(x, y, x + r.range(-6, 6), y - h, 2, shade(rgb(0x5A7A2A), r.range(0.75f, 1.2f)));
            }
        }
        p.shadowEllipse(900, 566, 110, 12, 0.5f);
        p.img.fillPolygonWith({790, 520, 1010, 514, 985, 560, 815, 562}, [](float x, float y) {
            return shade(rgb(0x7A4A2A), 1.1f - 0.4f * (y - 514) / 48 + 0.06f * std::sin(y * 0.9f) + 0.0f * x);
        });
        // The boat's dark inside goes over the hull, and the light edge after it covers the top of
        // both.
        p.img.fillPolygon({800, 520, 1000, 515, 990, 526, 810, 530}, rgb(0x3A2414));
        p.img.fillRect(790, 514, 1010, 518, rgb(0xA87A4A));
        p.surfaces.push_back({810, 990, 516});
    }
    Color bark = swamp ? rgb(0x2E2A22) : rgb(0x5A4028), leaf = swamp ? Color{0, 0, 0, 0} : rgb(0x3E7A34);
    // Starts at x 1024 and reaches 300 back into the picture, so its root stays out of sight.
    p.branch(1024, 150, -300, 22, bark, leaf);
    p.branch(300, 190, 200, 16, bark, leaf);
    p.branch(620, 200, 160, 14, bark, leaf);
    p.branch(880, 220, -130, 14, bark, leaf);
    for (float x : {300.0f, 880.0f}) p.rock(x, 400, 46, 22, swamp ? rgb(0x5A5A48) : rgb(0x8A8478));
    if (swamp) {  // a drifting log
        p.img.fillPolygonWith({780, 318, 980, 318, 980, 338, 780, 338}, [](float, float y) {
            return shade(rgb(0x4A3826), 1.15f - 0.5f * (y - 318) / 20);
        });
        p.surfaces.push_back({795, 965, 320});
    }
    p.grass(230, 1010, 440, 598, 700, swamp ? rgb(0x5A6A30) : rgb(0x6A9A3A));
    // The cloth comes after the grass, so no blades show through it. Its shadow goes first.
    if (!swamp) {  // a picnic cloth spread on the sand
        p.shadowEllipse(556, 566, 200, 20, 0.3f);
        p.img.fillPolygonWith({392, 508, 712, 500, 768, 590, 344, 596}, [](float x, float y) {
            // The sum of column and row numbers decides the colour. Adding 0.3 of the depth slants
            // the columns to match the cloth's side. At (480, 500) column 20 and row 0 give an
            // even sum, cream; at (480, 515) column 20 and row 1 give 21, red.
            bool check = (int((x + (y - 500) * 0.3f) / 24) + int((y - 500) / 15)) % 2;
            Color c = check ? rgb(0xC84A3A) : rgb(0xF0E8D8);
            return shade(c, 0.9f + 0.12f * (y - 500) / 96 + 0.04f * std::sin(x * 0.07f + y * 0.11f));
        });
        p.img.line(392, 508, 712, 500, 1.5f, rgb(0xFFF4E8, 0.7f));
        // A second ground, lying within the cloth, besides the bank recorded earlier.
        p.grounds.push_back({380, 740, 518, 590, false, true});
    }
    if (swamp) {
        p.fog(300, 520, rgb(0xD8DCC8), 0.3f);
        p.covers({Cover::Reeds, rgb(0x4A5A2A), rgb(0x7A8A3A), "reeds"},
                 {Cover::Leaves, rgb(0x3A4A2A), rgb(0x5A6A3A), "moss"});
        p.blocker(Block::Stone, rgb(0x4A4030), rgb(0x3A3424), "mud mound");
        p.sceneLight(rgb(0xDCEAC4), 0.88f);
        finish(p, rgb(0xF0F4E0), rgb(0x8A9070), 500, 200, 900, 0.4f);
    } else {
        p.covers({Cover::Reeds, rgb(0x5A7A2A), rgb(0x8AAA48), "reeds"},
                 {Cover::Leaves, rgb(0x3E7A34), rgb(0x6AA848), "leaves"});
        p.blocker(Block::Stone, rgb(0x8A8478), rgb(0xA8A294), "boulder");
        p.sceneLight(rgb(0xFFFAEC), 1.0f);
        finish(p, rgb(0xFFFCF0), rgb(0xC0CCC8), 200, 0, 1100, 0.25f);
    }
}

void bridge(Painter& p) {
    sky(p, 300, rgb(0x7AACD8), rgb(0xF4E4CC), rgb(0xFFF4E8), 0.9f);
    p.ridge(270, 40, 0.004f, rgb(0x8A9CB0), rgb(0x7A8CA0), 306, 5, rgb(0xE0D8D0), 0.5f);
    p.forestLine(306, 50, rgb(0x5A7A50), 11);
    // The water goes on to 440 although the deck starts at 420, so the deck's edge overlaps it.
    p.water({0, 304, float(W), 304, float(W), 440, 0, 440}, rgb(0x8AB8D0), rgb(0x2A5A7A), rgb(0xF4E8D8), 43);
    // The deck in perspective: boards narrower toward the far edge.
    p.img.fillRect(0, 420, W, H, rgb(0x8A6440));
    // Board depths grow by a tenth: seams fall at 420, 432, 445.2 and so on. The light line under
    // each dark seam gives the boards an edge.
    for (float y = 420, s = 12; y < H; y += s, s *= 1.1f) {
        p.img.fillRect(0, y, W, y + 2, rgb(0x4A3420));
        p.img.fillRect(0, y + 2, W, y + 3, rgb(0xA8825A));
        for (float x = p.rng.range(0, 60); x < W; x += p.rng.range(60, 160)) p.img.fillEllipse(x, y + s * 0.5f, 1.5f, 1.5f, rgb(0x3A2A1A));
    }
    p.mottle(0, 420, W, H, 0.03f, 0.3f, 17);
    p.mottle(0, 420, W, H, 0.01f, 0.3f, 18, 6);
    p.shadeEdge(0, 420, W, 450, 2, 0.4f);
    // A coil of rope and a bucket left on the boards.
    for (int k = 0; k < 5; ++k) p.img.ring(420, 560, 10.0f + k * 3.5f, 3, shade(rgb(0xB89A68), 0.8f + 0.05f * k));
    p.shadowEllipse(960, 590, 30, 6, 0.4f);
    p.grounds.push_back({240, 1010, 450, 592});
    // Railing posts and rails.
    for (float x = 240; x < W; x += 130) {
        p.img.fillPolygonWith({x, 300, x + 22, 300, x + 22, 440, x, 440}, [&](float px, float) {
            return shade(rgb(0x5A3E26), 1.15f - 0.4f * (px - x) / 22);
        });
        // The cap is 4 wider than the post on each side and covers its top at 300.
        p.img.fillRect(x - 4, 294, x + 26, 304, rgb(0x6A4A2E));
        p.shadowEllipse(x + 18, 440, 20, 5, 0.4f);
    }
    // The rails follow the posts and run across them. Both surfaces recorded below sit one row
    // into a rail.
    for (float y : {320.0f, 380.0f}) {
        p.img.fillRect(220, y, W, y + (y < 350 ? 14 : 12), rgb(0x6A4A2E));
        p.img.fillRect(220, y, W, y + 3, rgb(0x9A7A5A));
    }
    p.surfaces.push_back({240, 1010, 321});
    p.surfaces.push_back({240, 1010, 381});
    // An overhead beam on tall posts, and the lantern's arm.
    for (float x : {240.0f, 890.0f}) p.img.fillRect(x, 180, x + 22, 300, rgb(0x5A3E26));
    p.img.fillRect(230, 170, 922, 186, rgb(0x6A4A2E));
    p.img.fillRect(230, 170, 922, 173, rgb(0x9A7A5A));
    // The beam is recorded in two parts, with 600 to 660 left out, because the lantern takes up
    // 606 to 646 there.
    p.surfaces.push_back({250, 600, 171, true});
    p.surfaces.push_back({660, 910, 171, true});
    // Vines along the beam.
    for (float x = 250; x < 910; x += 14) {
        // The first leaf sits on the beam's lower edge and the next ones 6 apart, so a length of 6
        // gives one leaf and 40 gives seven. The nook below ends at 226, the longest strand's
        // reach.
        float len = p.rng.range(6, 40);
        for (float y = 186; y < 186 + len; y += 6)
            p.img.fillEllipse(x + p.rng.range(-4, 4), y, p.rng.range(4, 7), p.rng.range(3, 5),
                              shade(rgb(0x4A7A34), p.rng.range(0.7f, 1.2f)));
    }
    p.nooks.push_back({250, 186, 600, 226});
    p.img.fillRect(940, 220, 1010, 232, rgb(0x6A4A2E));
    p.surfaces.push_back({944, 1006, 221});
    // The lantern post.
    p.img.fillRect(620, 120, 632, 300, rgb(0x2A2A2A));
    p.img.fillRoundRect(606, 96, 646, 136, 6, rgb(0xE8C870));
    p.img.fillRect(604, 92, 648, 98, rgb(0x2A2A2A));
    // The middle of the lantern's glass, which spans 606 to 646 and 96 to 136. The finish uses it
    // as its centre.
    p.lamp(626, 116, 160, rgb(0xFFE0A0), 0.45f);
    // Hooks along the overhead beam and on the posts; the sky over the water.
    for (float x : {300.0f, 420.0f, 540.0f, 720.0f, 820.0f}) p.pegs.push_back({x, 187});
    // Steps of 260 are every second post, and 11 is half a post's width. Height 350 lies between
    // the two rails.
    for (float x = 240; x < W; x += 260) p.peg(x + 11, 350, rgb(0x6A6A6A));
    p.airs.push_back({240, 10, 1010, 160});
    p.lookalikes = {"package"};
    p.covers({Cover::Plank, rgb(0x6A4A2E), rgb(0x8A6440), "loose plank"},
             {Cover::Leaves, rgb(0x4A7A34), rgb(0x7AAA48), "vine leaves"});
    p.blocker(Block::Box, rgb(0x8A6440), rgb(0x5A3E26), "crate");
    p.sceneLight(rgb(0xFFF0DC), 0.98f);
    finish(p, rgb(0xFFF4E4), rgb(0xB0A8A8), 626, 116, 1000, 0.3f);
}

void barn(Painter& p) {
    auto& r = p.rng;
    p.planks(0, 0, W, 500, rgb(0x8A4A30), 52, true);
    p.shadeEdge(0, 0, W, 150, 2, 0.45f);
    p.img.fillRect(0, 150, W, 172, rgb(0x5A3420));  // loft beam
    p.img.fillRect(0, 150, W, 153, rgb(0x8A5A3A));
    // Ten single rows of black fading from 0.3 in steps of 0.03, a soft shadow under the loft
    // beam.
    for (int k = 0; k < 10; ++k) p.img.fillRect(0, 172 + k, W, 173 + k, Color{0, 0, 0, 0.3f * (1 - k / 10.0f)});
    p.surfaces.push_back({240, 1010, 151, true});
    // Sunlight through a gap in the roof, falling across the wall.
    p.img.fillPolygon({620, 0, 660, 0, 760, 500, 680, 500}, Color{1.0f, 0.92f, 0.7f, 0.12f});
    skirting(p, 502, rgb(0x4A2A1A));
    p.grassField(0, 500, W, H, rgb(0xC8A860), rgb(0x9A7E40), 2200);
    p.grass(200, W, 500, 600, 900, rgb(0xE0C070));
    p.grounds.push_back({240, 1010, 530, 592, true});
    // Hay bales.
    auto bale = [&](float x0, float y0, float x1, float y1) {
        // The shadow is wider than the bale and shifted 10 right: for a bale 150 wide it reaches
        // 90 to each side of its centre.
        p.shadowEllipse((x0 + x1) / 2 + 10, y1, (x1 - x0) * 0.6f, 10, 0.45f);
        p.img.fillRoundRect(x0, y0, x1, y1, 12, rgb(0xD8B860));
        p.shadeEdge(x0, y0, x1, y1, 3, 0.3f);
        p.shadeEdge(x0, y0, x0 + 30, y1, 0, 0.25f);
        p.grass(x0 + 4, x1 - 4, y0 + 10, y1, 160, rgb(0xB89840));
        // The twine crosses at 35 percent of the height, y 455 on a bale from 420 to 520.
        p.img.fillRect(x0, y0 + (y1 - y0) * 0.35f, x1, y0 + (y1 - y0) * 0.35f + 3, rgb(0x8A6A30));
        p.surfaces.push_back({x0 + 8, x1 - 8, y0 + 1});
    };
    for (float x : {260.0f, 420.0f, 820.0f}) bale(x, 420, x + 150, 520);
    // Stacked on the first two bales: its foot at 420 is their top, and it spans the join between
    // them. It is painted after them so its shadow falls on both.
    bale(320, 330, 470, 420);
    p.shelf(600, 780, 260, rgb(0x6A4026));
    p.clutter(610, 770, 260, 34, 6);
    p.shelf(860, 1010, 300, rgb(0x6A4026));
    p.shelf(620, 780, 60, rgb(0x6A4026));
    p.frame(880, 170, 990, 270, rgb(0x5A3420), rgb(0xC8B890));
    p.shelf(250, 400, 240, rgb(0x6A4026));
    // Tools hanging on pegs, painted in.
    for (float x : {460.0f, 520.0f}) {
        p.img.fillEllipse(x, 190, 3, 3, rgb(0x3A2A1A));
        // The lower end sways up to 6 either way, while the blade keeps its place and reaches 14
        // to each side, so the two always meet.
        p.img.line(x, 190, x + r.range(-6, 6), 300, 4, rgb(0x7A5A3A));
        p.img.fillPolygon({x - 14, 300, x + 14, 300, x + 10, 316, x - 10, 316}, rgb(0x6A6A6A));
    }
    p.lamp(640, 60, 300, rgb(0xFFE8B0), 0.3f);
    p.lamp(710, 330, 200, rgb(0xFFE0A0), 0.12f);
    // Pegs for tools and harness along the wall, and the air under the loft.
    p.pegRail(560, 840, 340, 5, rgb(0x6A4026));
    p.pegRail(250, 400, 176, 3, rgb(0x6A4026));
    p.airs.push_back({240, 180, 1010, 240});
    p.lookalikes = {"money bag"};
    p.covers({Cover::Straw, rgb(0xC8A850), rgb(0xE8C870), "straw"},
             {Cover::Straw, rgb(0xB89840), rgb(0xD8B860), "hay"});
    p.blocker(Block::Sack, rgb(0xB8A078), rgb(0x7A6A4A), "sack");
    p.sceneLight(rgb(0xFFE4BC), 0.95f);
    finish(p, rgb(0xFFF0D0), rgb(0x9A7A60), 650, 80, 900, 0.35f);
}

void crossroads(Painter& p) {
    sky(p, 280, rgb(0xD88A68), rgb(0xF8E0B0), rgb(0xFFE0C8), 0.8f);
    // Comes before the ridge and trees, which cover its lower half, so the glow seems to rise from
    // behind them.
    p.lamp(500, 260, 260, rgb(0xFFC080), 0.4f);
    p.ridge(260, 36, 0.004f, rgb(0xA08898), rgb(0x8A7A88), 292, 6, rgb(0xF0C8B0), 0.5f);
    p.forestLine(292, 44, rgb(0x5A7A48), 12);
    p.grassField(0, 280, W, H, rgb(0x8AA04A), rgb(0x5A7A30), 3000);
    // Two dirt roads crossing, with ruts.
    auto road = [&](const std::vector<float>& poly) {
        // The colour depends on the pixel's position and not on the outline, so where the two
        // roads cross, the second matches the first and no seam shows.
        p.img.fillPolygonWith(poly, [&](float x, float y) {
            return shade(rgb(0xB89A68), 0.85f + 0.3f * fbm(x * 0.03f, y * 0.06f, p.seed + 19, 4));
        });
    };
    // 80 wide at the horizon and 520 at the bottom edge, which makes the road run away from the
    // viewer.
    road({560, 280, 640, 280, 900, 600, 380, 600});
    road({0, 452, 1024, 380, 1024, 470, 0, 570});
    p.img.line(590, 290, 520, 600, 3, rgb(0x8A7048, 0.6f));
    p.img.line(615, 290, 760, 600, 3, rgb(0x8A7048, 0.6f));
    p.pebbles(380, 300, 900, 596, 80, rgb(0x9A8E7A));
    p.grounds.push_back({240, 1010, 330, 592, true});
    p.fence(240, 520, 300, 400, rgb(0x8A6A44));
    for (float x : {300.0f, 400.0f, 500.0f}) p.peg(x + 11, 342, rgb(0x6A6A6A));
    p.airs.push_back({240, 10, 1010, 200});
    p.surfaces.push_back({240, 520, 325});
    // The signpost.
    p.img.fillPolygonWith({760, 150, 776, 150, 776, 420, 760, 420}, [](float x, float) {
        return shade(rgb(0x5A3E26), 1.15f - 0.4f * (x - 760) / 16);
    });
    p.shadowEllipse(780, 420, 24, 6, 0.45f);
    // The upper board points right, with its tip at 870, and the lower one left, with its tip at
    // 680. Their surfaces stop short of the slanted ends.
    p.img.fillPolygon({690, 170, 850, 170, 870, 190, 850, 210, 690, 210}, rgb(0x8A6440));
    p.img.fillRect(690, 170, 850, 173, rgb(0xB8946A));
    p.img.fillPolygon({700, 240, 860, 240, 860, 278, 700, 278, 680, 259}, rgb(0x7A5A38));
    p.img.fillRect(700, 240, 860, 243, rgb(0xA8845A));
    p.surfaces.push_back({700, 845, 171, true});
    p.surfaces.push_back({705, 855, 241, true});
    // Just below the upper board, whose lower edge is at 210.
    p.pegs.push_back({760, 212});
    p.pegs.push_back({840, 212});
    p.branch(972, 200, -120, 14, rgb(0x5A4028), rgb(0x4A7A34));
    p.rock(600, 300, 50, 24, rgb(0x9A9488));
    p.rock(900, 470, 60, 36, rgb(0x9A9488));
    // The trunk is painted after the limb at 972, so it covers the limb's root.
    p.tree(980, 300, 16, 180, rgb(0x5A4028), rgb(0x4A7A34));
    p.flowers(240, 320, 1010, 590, 70);
    p.grass(230, 1010, 300, 598, 900, rgb(0x5A8A30));
    p.covers({Cover::Grass, rgb(0x5A8A30), rgb(0x9AB850), "tall grass"},
             {Cover::Leaves, rgb(0x4A7A34), rgb(0x7AAA48), "leaves"});
    p.blocker(Block::Stone, rgb(0x9A9488), rgb(0x7A766C), "milestone");
    p.sceneLight(rgb(0xFFE0C4), 0.96f);
    finish(p, rgb(0xFFECD8), rgb(0xA89098), 500, 260, 1000, 0.3f);
}

void cemetery(Painter& p) {
    auto& r = p.rng;
    sky(p, 320, rgb(0x1E1E3E), rgb(0x7A5A72), rgb(0x6A5A7A), 0.6f);
    moon(p, 300, 90, 40);
    p.ridge(310, 30, 0.004f, rgb(0x2E3038), rgb(0x262830), 346, 7, rgb(0x6A5A72), 0.4f);
    p.grassField(0, 330, W, H, rgb(0x3A4A34), rgb(0x222C20), 2400);
    p.deadTree(920, 340, 260, rgb(0x18161A));
    // Iron fence at the back.
    for (float x = 200; x < W; x += 22) {
        // Bars every 22 pixels. The spike starts at 262, below the bar's top at 260, so the two
        // join.
        p.img.line(x, 260, x, 330, 3, rgb(0x181818));
        p.img.fillPolygon({x - 4, 262, x, 252, x + 4, 262}, rgb(0x181818));
    }
    p.img.fillRect(200, 280, W, 284, rgb(0x181818));
    // The crypt.
    p.bricks(620, 170, 820, 340, rgb(0x6A6A70), 40, 20);
    p.shadeEdge(760, 170, 820, 340, 1, 0.45f);
    p.img.fillPolygonWith({600, 180, 720, 120, 840, 180}, [](float x, float) {
        return shade(rgb(0x5A5A60), 1.1f - 0.3f * (x - 600) / 240);
    });
    p.img.fillRect(690, 240, 750, 340, rgb(0x1A1A1E));
    // As wide as the doorway, 690 to 750, and of the same colour, so the two merge into one
    // opening with a round top.
    p.img.fillEllipse(720, 240, 30, 16, rgb(0x1A1A1E));
    p.surfaces.push_back({600, 840, 180, true});
    p.grounds.push_back({240, 1010, 380, 592, true});
    // Starts at 400, to the right of the moon's disc, which ends at 340.
    p.airs.push_back({400, 20, 880, 150});
    for (float x : {240.0f, 560.0f, 860.0f}) p.peg(x, 284, rgb(0x3A3A3A));
    p.branch(920, 170, -200, 16, rgb(0x18161A));
    p.branch(926, 230, 90, 12, rgb(0x18161A));
    // An old gate pillar with a flat cap.
    p.shadowEllipse(390, 342, 70, 8, 0.5f);
    p.bricks(340, 210, 440, 342, rgb(0x5A5A60), 34, 18);
    p.shadeEdge(400, 210, 440, 342, 1, 0.45f);
    // The cap is wider than the pillar, 300 to 460 over 340 to 440, and goes on after the shading
    // so it stays evenly lit.
    p.ledge(300, 460, 200, rgb(0x4A4A50));
    for (int i = 0; i < 7; ++i) {
        // Centres are 115 apart with 10 of play each way, so never closer than 95, which is more
        // than the largest tw of 80.
        float x = 270 + i * 115 + r.range(-10, 10), base = r.range(400, 470);
        float tw = r.range(60, 80), th = r.range(80, 110);
        p.tombstone(x, base, tw, th, shade(rgb(0x76767C), r.range(0.8f, 1.1f)));
        // Covers the middle 60 percent of tw, 4 below the top: with base 450 and th 100 the line
        // lies at 354. It is computed from the same draws as the stone, so the two always agree.
        p.surfaces.push_back({x - tw * 0.3f, x + tw * 0.3f, base - th + 4});
    }
    p.litter(240, 380, 1010, 596, 140, rgb(0x5A4A2E), rgb(0x3A3A2A));
    p.grass(230, 1010, 340, 598, 800, rgb(0x3A4A30));
    // After the grass and stones, so their feet fade into the fog.
    p.fog(360, 600, rgb(0xB8B8D0), 0.35f);
    p.covers({Cover::Leaves, rgb(0x3A3A2A), rgb(0x5A4A2E), "dry leaves"},
             {Cover::Leaves, rgb(0x2E3A28), rgb(0x4A5A3A), "ivy"});
    p.blocker(Block::Stone, rgb(0x7A7A80), rgb(0x5A5A60), "broken stone");
    p.sceneLight(rgb(0xA0A8E8), 0.72f);
    finish(p, rgb(0xE0E4FF), rgb(0x6A6A8A), 300, 90, 900, 0.45f);
}

void cave(Painter& p) {
    auto& r = p.rng;
    // There is no sky or wall gradient here, so the whole picture is filled first and the mottling
    // has a base colour to work on.
    p.img.clear(rgb(0x2A2420));
    p.mottle(0, 0, W, H, 0.01f, 0.9f, 3);
    p.mottle(0, 0, W, H, 0.05f, 0.4f, 5);
    p.mottle(0, 0, W, H, 0.004f, 0.5f, 8, 0.4f);
    // Strata running across the rock, and stalactites from the roof.
    for (int i = 0; i < 14; ++i) {
        float y = r.range(20, 440);
        p.img.line(200, y, W, y + r.range(-40, 40), r.range(2, 6), Color{0, 0, 0, 0.15f});
    }
    for (int i = 0; i < 14; ++i) {
        float x = r.range(200, W), w = r.range(20, 55), len = r.range(60, 150);
        p.img.fillPolygonWith({x - w, 0, x + w, 0, x, len}, [&](float px, float) {
            // Runs from 1.15 at the left edge to 0.75 at the right, divided by the stalactite's
            // own width, so thin and thick ones are lit alike.
            return shade(rgb(0x4A4036), 1.15f - 0.4f * (px - x + w) / (2 * w));
        });
    }
    p.img.fillPolygonWith({200, 460, 1024, 430, 1024, 600, 200, 600}, [&](float x, float y) {
        return shade(rgb(0x4A4036), 0.75f + 0.5f * fbm(x * 0.03f, y * 0.06f, p.seed + 21, 4) + 0.2f * (y - 430) / 170);
    });
    p.pebbles(220, 470, 1010, 596, 80, rgb(0x6A5A4A));
    p.grounds.push_back({240, 1010, 470, 592});
    // The first entry names the tuple type and the other braces follow it. Each holds left x,
    // right x and height.
    for (auto [x0, x1, y] : {std::tuple{260.0f, 520.0f, 230.0f}, {640.0f, 980.0f, 180.0f}, {520.0f, 800.0f, 340.0f},
                             {280.0f, 440.0f, 100.0f}, {820.0f, 1000.0f, 300.0f}, {560.0f, 700.0f, 60.0f},
                             {660.0f, 840.0f, 430.0f}, {360.0f, 500.0f, 360.0f}})
        p.ledge(x0, x1, y, rgb(0x5A4E40));
    // Crystals glinting in the floor.
    for (int i = 0; i < 8; ++i) {
        float x = r.range(260, 1000), y = r.range(470, 560), h = r.range(20, 40);
        p.img.fillPolygon({x - 10, y, x, y - h, x + 10, y}, rgb(0x8A7AC8, 0.85f));
        // A slim pale face inside the wide one, meeting it at the same tip, gives the crystal an
        // edge.
        p.img.fillPolygon({x - 3, y, x, y - h, x + 2, y}, rgb(0xC8B8F8, 0.7f));
        p.glow(x, y - h * 0.5f, 30, rgb(0x8A7AC8), 0.15f);
    }
    // A torch on the wall and the glow of a fire.
    p.img.fillRect(300, 380, 310, 440, rgb(0x4A3020));
    p.img.fillEllipse(305, 372, 8, 14, rgb(0xFFB050));
    p.img.fillEllipse(305, 376, 4, 8, rgb(0xFFF0A0));
    // The light sits on the torch flame, and the finish is centred on it rather than on the fire,
    // which has a weaker lamp of its own.
    p.lamp(305, 370, 340, rgb(0xFFA050), 0.6f);
    // The camp: a fire with its cooking stones, and a prop of timber with hooks for the pans.
    p.shadowEllipse(800, 560, 70, 12, 0.5f);
    for (int k = 0; k < 7; ++k) {
        // Seven stones at steps of 0.9 radians reach 5.4, and the gap back to a full turn, about
        // 0.88, nearly equals the others, so the ring looks closed. It is 54 by 10, a circle seen
        // from low down.
        float a = k * 0.9f, x = 800 + std::cos(a) * 54, y = 556 + std::sin(a) * 10;
        p.rock(x, y, 14, 9, rgb(0x6A5A4A), false);
    }
    p.img.line(760, 556, 840, 546, 7, rgb(0x4A3020));
    p.img.line(770, 546, 832, 558, 7, rgb(0x5A3A24));
    // Flames go over the crossed logs, with the pale core last.
    p.img.fillPolygon({780, 552, 792, 510, 800, 530, 810, 500, 822, 552}, rgb(0xFF8A30));
    p.img.fillPolygon({790, 552, 800, 522, 812, 552}, rgb(0xFFE080));
    p.lamp(800, 520, 300, rgb(0xFF9040), 0.45f);
    for (float x : {872.0f, 1000.0f})
        p.img.fillPolygonWith({x, 370, x + 14, 370, x + 14, 470, x, 470}, [&](float px, float) {
            return shade(rgb(0x5A3E26), 1.1f - 0.4f * (px - x) / 14);
        });
    // The crossbar covers the post tops at 370. The two hanging points below lie one pixel under
    // it and between the posts.
    p.img.fillRect(862, 362, 1016, 376, rgb(0x6A4A2E));
    p.img.fillRect(862, 362, 1016, 365, rgb(0x8A6A4A));
    for (float x : {912.0f, 952.0f}) p.pegs.push_back({x, 377});
    p.table(420, 640, 452, 530, rgb(0x6A4A2E));
    p.airs.push_back({560, 100, 1000, 170});
    p.covers({Cover::Rock, rgb(0x4A4036), rgb(0x6A5A4A), "rocks"}, {Cover::Rock, rgb(0x5A4E40), rgb(0x7A6A58), "stones"});
    p.blocker(Block::Stone, rgb(0x5A4E40), rgb(0x4A4036), "stalagmite");
    p.sceneLight(rgb(0xFFD8B0), 0.9f);
    finish(p, rgb(0xFFE8D0), rgb(0x7A6A70), 305, 370, 900, 0.45f);
}

}  // namespace

// Paints one scene by its number, 1 to 15. Three functions serve two numbers each, told apart by
// their flag: woods for 3 and 5, shopOrHallway for 4 and 12, waterside for 8 and 11. Any other
// number paints nothing and reports nothing, so a new scene needs its own case.
void paintScene(Painter& p, int scene) {
    switch (scene) {
    case 1: balcony(p); break;
    case 2: hospital(p); break;
    case 3: woods(p, false); break;
    case 4: shopOrHallway(p, true); break;
    case 5: woods(p, true); break;
    case 6: well(p); break;
    case 7: ruinedHouse(p); break;
    case 8: waterside(p, true); break;
    case 9: bridge(p); break;
    case 10: barn(p); break;
    case 11: waterside(p, false); break;
    case 12: shopOrHallway(p, false); break;
    case 13: crossroads(p); break;
    case 14: cemetery(p); break;
    case 15: cave(p); break;
    default: break;
    }
}

}  // namespace contentgen
