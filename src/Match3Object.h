#pragma once
#include <functional>
#include <memory>

#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/tween/Juggler.h"

struct Match3Tile;

// One tile of the match-3 board as the player sees it: the picture of its kind, centred on its
// position. The rules live in Match3Board; the screen copies a tile's state here after every
// change and uses the tweens below for the animations.
class Match3Object : public platform::Image {
public:
    Match3Object(int tileId, platform::TextureAtlasPtr atlas, int kind);

    // Its slot in the board's tile pool; never changes.
    const int tileId;

    // Mirrors of the board's tile (the game's names).
    int idx = 0;
    int type = 0;
    int col = 0;
    int row = 0;
    int value = 1;

    // Takes a kind's picture with its size, pivot at the centre.
    void setKind(int kind);
    // Copies number, kind, cell and value from the board; a new kind brings its picture.
    void syncFrom(const Match3Tile& tile);

    // Size of the picture at scale 1.
    float baseWidth() const { return localBounds().width; }
    float baseHeight() const { return localBounds().height; }

    // A linear move; `done` runs when it ends.
    platform::TweenPtr moveTo(float x, float y, double seconds, std::function<void()> done);
    // Grows to 1.2 in 0.1 s and shrinks to 0 in 0.1 s, then `done`.
    void pop(std::function<void()> done);
    // Falls off the bottom of the board after `delay`, then `done`.
    void fallOff(double delay, double seconds, std::function<void()> done);
    void killTweens();

private:
    platform::TextureAtlasPtr atlas_;
};
using Match3ObjectPtr = std::shared_ptr<Match3Object>;
