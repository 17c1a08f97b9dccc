/*
 * Shows one board tile as a picture and gives the screen its animations. State flows in through
 * syncFrom, which changes the picture through setKind when the kind differs. The animations are
 * tweens on the main juggler that hand control back through an optional callback, and killTweens
 * drops whatever is running on the tile.
 */
#include "Match3Object.h"

#include "Match3Board.h"

using platform::Juggler;
using platform::TweenProperty;
namespace Transitions = platform::Transitions;

// The base picture is built before atlas_ takes over the pointer, so the atlas is still there for
// the texture lookup.
Match3Object::Match3Object(int id, platform::TextureAtlasPtr atlas, int kind)
    : platform::Image(atlas ? atlas->getTexture(Match3Board::kindPicture(kind)) : nullptr),
      tileId(id),
      atlas_(std::move(atlas)) {
    type = kind;
    setPivotX(baseWidth() / 2);
    setPivotY(baseHeight() / 2);
}

void Match3Object::setKind(int kind) {
    type = kind;
    if (atlas_) setTexture(atlas_->getTexture(Match3Board::kindPicture(kind)));
    readjustSize();
    setPivotX(baseWidth() / 2);
    setPivotY(baseHeight() / 2);
}

void Match3Object::syncFrom(const Match3Tile& tile) {
    idx = tile.idx;
    col = tile.col;
    row = tile.row;
    value = tile.value;
    // The screen syncs often, so texture, size and pivot are touched only when the kind really
    // changes.
    if (tile.type != type) setKind(tile.type);
}

platform::TweenPtr Match3Object::moveTo(float x, float y, double seconds, std::function<void()> done) {
    auto tween = Juggler::main().tween(std::static_pointer_cast<DisplayObject>(shared_from_this()), seconds,
                                       Transitions::LINEAR);
    tween->moveTo(x, y);
    if (done) tween->onComplete(std::move(done));
    return tween;
}

void Match3Object::pop(std::function<void()> done) {
    // The chain holds the tile weakly, so a pending pop doesn't keep a removed tile alive.
    std::weak_ptr<DisplayObject> self = shared_from_this();
    auto grow = Juggler::main().tween(self, 0.1, Transitions::LINEAR);
    grow->scaleTo(1.2f);
    // The shrink is created only when the growth ends, so the two don't fight over the scale;
    // `done` is handed on to the second tween.
    grow->onComplete([self, done = std::move(done)]() mutable {
        auto shrink = Juggler::main().tween(self, 0.1, Transitions::LINEAR);
        shrink->scaleTo(0);
        if (done) shrink->onComplete(std::move(done));
    });
}

void Match3Object::fallOff(double delay, double seconds, std::function<void()> done) {
    auto tween = Juggler::main().tween(std::static_pointer_cast<DisplayObject>(shared_from_this()), seconds,
                                       Transitions::LINEAR);
    tween->animate(TweenProperty::Y, 900);
    tween->setDelay(delay);
    if (done) tween->onComplete(std::move(done));
}

void Match3Object::killTweens() { Juggler::main().removeTweens(this); }
