#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/display/DisplayObject.h"
#include "platform/tween/Juggler.h"

namespace vorn { class Global; }

namespace CubicHermiteInteropolation {

// A cubic Bezier sampled at steps of 0.0005 that carries a display object (or a particle
// emitter's emitter point) along the curve. It draws nothing; a scene item's path sits in the
// zoom container only so that it goes away with the scene.
class BezierPath : public platform::Sprite {
public:
    static constexpr double STEP = 0.0005;

    BezierPath();
    ~BezierPath() override;

    // Takes the four control points and computes the samples (2001 of them).
    void init(const std::vector<platform::Point>& points);
    void setFollower(const std::shared_ptr<platform::DisplayObject>& follower) { _follower = follower; }

    // Moves the follower along the samples in `time` seconds; 0.2 s after the end the item goes
    // back to the running round: removeItem (removeCustomer), removeMultipleItem, or removeCoin
    // for a coin's run. An empty ease means a quintic ease-out.
    void start(double time, int targetID, int UIIdx, const std::string& ease = "", bool removeCustomer = true,
               bool coinRun = false);
    // Moves a particle emitter's emitter point; at the end the round's hint circling starts.
    void startPS(double time, const std::string& ease);
    // Stops the run and drops a hand-off still waiting, so nothing reaches a round torn down.
    void kill();
    void dispose() override;

    const std::vector<platform::Point>& plotPoints() const { return _plotPoints; }
    bool running() const;
    bool handOffPending() const;

    std::vector<platform::Point> _points;
    std::vector<platform::Point> _plotPoints;
    double positionCount = 0;
    std::string ease;
    bool tweenPS = false;
    vorn::Global* _global = nullptr;

private:
    void run(double time, std::function<void()> atEnd);
    void place();
    void handOff();
    std::weak_ptr<platform::DisplayObject> _follower;
    platform::TweenPtr tween_;
    platform::DelayedCallPtr handOff_;
    int targetID_ = 0, UIIdx_ = 0;
    bool removeCustomer_ = true, coinRun_ = false;
    bool handedOff_ = false;
};

}  // namespace CubicHermiteInteropolation

using CubicHermiteInteropolation::BezierPath;
using BezierPathPtr = std::shared_ptr<CubicHermiteInteropolation::BezierPath>;
