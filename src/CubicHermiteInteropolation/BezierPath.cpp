/*
 * Carries a follower along a cubic Bezier curve and tells the current round when it has arrived.
 * init samples the curve into _plotPoints, run tweens positionCount through them, and place moves
 * the follower at each update. start ends with a delayed removal in the round, while startPS moves
 * a particle system's emitter and ends by attaching a frame listener. init must come before
 * either, since the number of samples is the tween's target, and the path must be owned by a
 * shared_ptr because both call shared_from_this.
 */
#include "CubicHermiteInteropolation/BezierPath.h"

#include <cmath>

#include "GameScreen.h"
#include "HOClass.h"
#include "platform/particles/ParticleSystem.h"
#include "vorn/Global.h"

namespace CubicHermiteInteropolation {

BezierPath::BezierPath() { _global = vorn::Global::getInstance(); }

BezierPath::~BezierPath() { kill(); }

void BezierPath::init(const std::vector<platform::Point>& points) {
    _points = points;
    // The formula needs exactly four control points: missing ones are filled with default points,
    // extra ones are dropped.
    _points.resize(4);
    _plotPoints.clear();
    _plotPoints.reserve(2001);
    const auto& p0 = _points[0];
    const auto& p1 = _points[1];
    const auto& p2 = _points[2];
    const auto& p3 = _points[3];
    // Repeated addition leaves the last t just under 1 (within 1e-13), so the end of the curve is
    // sampled too: 2001 points.
    for (double t = 0; t < 1; t += STEP) {
        // Weights of the four points, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375
        // and 0.125; at t = 0 only p0 counts, so the curve starts there and heads for p3.
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        _plotPoints.push_back({static_cast<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                               static_cast<float>(a * p0.y + b * p1.y + c * p2.y + d * p3.y)});
    }
}

bool BezierPath::running() const { return tween_ && !tween_->isKilled() && !tween_->isComplete(); }

// Covers the gap between arrival and removal, when running() is already false but the item has not
// been handed over.
bool BezierPath::handOffPending() const { return handOff_ && !handOff_->isKilled() && !handOff_->isComplete(); }

void BezierPath::place() {
    // The tween yields fractions, so 12.7 uses sample 12. Its final value equals the sample count,
    // one past the last index; the range test then leaves the follower where it was.
    positionCount = std::floor(positionCount);
    const auto n = static_cast<double>(_plotPoints.size());
    if (positionCount >= n || positionCount < 0) return;
    const auto& p = _plotPoints[static_cast<std::size_t>(positionCount)];
    // The path does not own its follower, which may disappear during the flight; the tween then
    // runs on without moving anything.
    auto follower = _follower.lock();
    if (!follower) return;
    if (tweenPS) {
        if (auto* ps = dynamic_cast<platform::ParticleSystem*>(follower.get())) {
            ps->emitterX = p.x;
            ps->emitterY = p.y;
        }
    } else {
        follower->setPosition(p.x, p.y);
    }
}

// The callbacks hold weak pointers because the path owns the tween: a strong capture would make
// the two keep each other alive. The tween starts from the current positionCount, not necessarily
// from zero.
void BezierPath::run(double time, std::function<void()> atEnd) {
    if (tween_) tween_->kill();
    auto self = std::static_pointer_cast<BezierPath>(shared_from_this());
    std::weak_ptr<BezierPath> weak = self;
    tween_ = std::make_shared<platform::Tween>(self, time, ease);
    tween_->animate([weak] { auto s = weak.lock(); return s ? static_cast<float>(s->positionCount) : 0.0f; },
                    [weak](float v) { if (auto s = weak.lock()) s->positionCount = v; },
                    static_cast<float>(_plotPoints.size()));
    tween_->onUpdate([weak] { if (auto s = weak.lock()) s->place(); });
    tween_->onComplete([weak, atEnd = std::move(atEnd)] { if (weak.lock()) atEnd(); });
    platform::Juggler::main().add(tween_);
}

void BezierPath::start(double time, int targetID, int UIIdx, const std::string& easeName, bool removeCustomer,
                       bool coinRun) {
    ease = easeName.empty() ? platform::Transitions::EASE_OUT_QUINT : easeName;
    targetID_ = targetID;
    UIIdx_ = UIIdx;
    removeCustomer_ = removeCustomer;
    coinRun_ = coinRun;
    std::weak_ptr<BezierPath> weak = std::static_pointer_cast<BezierPath>(shared_from_this());
    run(time, [weak] {
        auto s = weak.lock();
        if (!s || s->handedOff_) return;
        if (s->handOff_) s->handOff_->kill();
        s->handOff_ = platform::Juggler::main().delayedCall(0.2, [weak] {
            if (auto p = weak.lock()) p->handOff();
        });
    });
}

void BezierPath::handOff() {
    if (handedOff_) return;
    // Set before the checks, so the handover is used up even when no round is ready, and a second
    // call cannot remove the item twice.
    handedOff_ = true;
    GameScreen* screen = _global ? _global->gameScreen.get() : nullptr;
    if (!screen || !screen->ready || !screen->_HOClass) return;
    auto round = screen->_HOClass;  // the removal may end the round; keep it alive meanwhile
    // coinRun_ takes precedence over removeCustomer_ when both are set.
    if (coinRun_)
        round->removeCoin(targetID_);
    else if (removeCustomer_)
        round->removeItem(targetID_, UIIdx_);
    else
        round->removeMultipleItem(targetID_, UIIdx_);
}

void BezierPath::startPS(double time, const std::string& easeName) {
    // Makes place move the emitter instead of the display object itself.
    tweenPS = true;
    ease = easeName.empty() ? platform::Transitions::EASE_OUT_QUINT : easeName;
    std::weak_ptr<BezierPath> weak = std::static_pointer_cast<BezierPath>(shared_from_this());
    run(time, [weak] {
        auto s = weak.lock();
        if (!s) return;
        GameScreen* screen = s->_global ? s->_global->gameScreen.get() : nullptr;
        if (!screen || !screen->ready || !screen->_HOClass || !s->_global->ps) return;
        s->_global->ps->addEventListener(platform::EventType::ENTER_FRAME, screen->_HOClass.get(),
                                         &HOClass::tweenCircle);
    });
}

// Also cancels a handover that is still waiting out its delay, so the removal in the round does
// not take place.
void BezierPath::kill() {
    if (tween_) tween_->kill();
    if (handOff_) handOff_->kill();
    tween_.reset();
    handOff_.reset();
}

void BezierPath::dispose() {
    kill();
    platform::Sprite::dispose();
}

}  // namespace CubicHermiteInteropolation
