#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/Texture.h"
#include "platform/tween/Juggler.h"

namespace platform {

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// Emitter settings, read from our own small XML format: root <particleEmitterConfig>, one element
// per field with `value` and an optional `variance` (<lifespan value="1.2" variance="0.3"/>),
// <gravity x y/>, <sourceVariance x y/>, colours as <startColor r g b a/> (0..1) with
// <startColorVariance/>, <endColor/>, <endColorVariance/>, and <blend additive="1"/>. Absent
// elements keep the defaults below.
struct ParticleConfig {
    // Bounds a particle configuration file is held to.
    static constexpr int MAX_PARTICLES = 4000;
    static constexpr float MAX_LIFESPAN = 60, MAX_SIZE = 4096;

    int maxParticles = 100;
    float lifespan = 1, lifespanVariance = 0;
    float startSize = 20, startSizeVariance = 0, endSize = 10, endSizeVariance = 0;
    float emitAngle = 270, emitAngleVariance = 0;  // degrees
    float speed = 100, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    ParticleColor startColor, startColorVariance{0, 0, 0, 0}, endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    bool additive = true;
    // A value out of range for its use is logged naming `source` and the field; its default stays.
    static bool parse(const std::string& xml, ParticleConfig& out, std::string* error = nullptr,
                      const std::string& source = "particle configuration");
};

// A display object that emits particles at the emitter point; advanced by a juggler.
class ParticleSystem : public DisplayObject, public Animatable {
public:
    ParticleSystem(const ParticleConfig& config, TexturePtr texture);
    void start(double duration = -1);  // emit (for ever by default)
    void pause();                      // stop emitting; live particles go on
    void stop(bool clear = false);
    bool isEmitting() const;
    int numParticles() const;

    float emitterX = 0, emitterY = 0;
    // Fields the game changes at run time.
    float& emitAngleVariance() { return config_.emitAngleVariance; }
    float& speed() { return config_.speed; }
    ParticleColor& startColorVariance() { return config_.startColorVariance; }
    ParticleConfig& config() { return config_; }

    void advanceTime(double seconds) override;
    bool isComplete() const override { return false; }
    double frameDueIn() const override;  // every frame while it emits or particles live
    void render(RenderSupport& support, float parentAlpha) override;
    Rect localBounds() const override { return {}; }
    DisplayObject* hitTest(Point) override { return nullptr; }
    void dispose() override;

    static void setSeed(uint64_t seed);  // deterministic emission for tests (all systems share one stream)

private:
    struct Particle {
        float x, y, vx, vy, size, sizeDelta, rotation, rotationDelta, age, life;
        float r, g, b, a, dr, dg, db, da;
        float startX, startY, radialAcc, tangentAcc;
    };
    void emit();
    ParticleConfig config_;
    TexturePtr texture_;
    std::vector<Particle> particles_;
    double emissionTime_ = 0, frameTime_ = 0;
    bool completePending_ = false;
};
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

}  // namespace platform
