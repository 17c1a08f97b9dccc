/*
 * Reads emitter settings from XML and runs the particles they describe. start sets how long
 * emission lasts; each advanceTime then moves the live particles first and emits new ones after,
 * so a new particle stands at its start point until the next step. When the time has run out and
 * the last particle has died, advanceTime dispatches COMPLETE. render draws each particle as a
 * tinted, turned copy of one texture. All systems draw from one random stream, so the order in
 * which they emit affects the outcome.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/core/Number.h"
#include "platform/core/Random.h"
#include "platform/display/RenderSupport.h"

namespace platform {

namespace {

// Particles draw from a stream of their own: the game's draws stay the same whatever is on screen.
RandomGenerator& particleRandom() {
    // The fixed seed starts the same sequence in each run until setSeed replaces it.
    static RandomGenerator g(0x5EED5EEDull);
    return g;
}

float spread() { return static_cast<float>(particleRandom().next() * 2.0 - 1.0); }  // -1..1
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Every number of the file is checked for its use: a value out of its range (or not finite) is
// logged with the file and the field, and the default stays.
struct FieldReader {
    // Only a reference: the string must outlive the reader, as parse's argument does.
    const std::string& source;

    void read(const pugi::xml_node& n, const char* element, const char* attr, float& value, float lo,
              float hi) const {
        pugi::xml_attribute a = n.attribute(attr);
        if (!a) return;
        const double v = strictNumber(a.value());
        // Compared as a double before narrowing, so a value just outside the range cannot be
        // rounded into it.
        if (std::isfinite(v) && v >= lo && v <= hi) {
            value = static_cast<float>(v);
            return;
        }
        log::warn(source + ": " + element + " " + attr + "=\"" + a.value() + "\" is not a number from " +
                  number(lo) + " to " + number(hi) + "; the default " + number(value) + " is used");
    }
    void value(const pugi::xml_node& root, const char* name, float& value, float lo, float hi,
               float* variance = nullptr, float varianceHi = 0) const {
        pugi::xml_node n = root.child(name);
        if (!n) return;
        read(n, name, "value", value, lo, hi);
        // Read even when the value itself was refused; the two are judged apart. A variance is a
        // half-width and so starts at 0.
        if (variance) read(n, name, "variance", *variance, 0, varianceHi);
    }
    void xy(const pugi::xml_node& root, const char* name, float& x, float& y, float lo, float hi) const {
        pugi::xml_node n = root.child(name);
        if (!n) return;
        read(n, name, "x", x, lo, hi);
        read(n, name, "y", y, lo, hi);
    }
    void color(const pugi::xml_node& root, const char* name, ParticleColor& c) const {
        pugi::xml_node n = root.child(name);
        if (!n) return;
        read(n, name, "r", c.r, 0, 1);
        read(n, name, "g", c.g, 0, 1);
        read(n, name, "b", c.b, 0, 1);
        read(n, name, "a", c.a, 0, 1);
    }
    static std::string number(double v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
};

}  // namespace

bool ParticleConfig::parse(const std::string& xml, ParticleConfig& out, std::string* error,
                           const std::string& source) {
    pugi::xml_document doc;
    if (!AssetManager::parseXml(xml, doc, error)) return false;
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "particleEmitterConfig") {
        if (error) *error = std::string("root element is <") + root.name() + ">, not <particleEmitterConfig>";
        return false;
    }
    // Starts from the defaults, not from what `out` holds: absent elements reset earlier settings.
    // `out` is written only at the end, so a failed parse leaves it as it was.
    ParticleConfig c;
    const FieldReader r{source};
    // Far beyond any screen's worth of speed, distance or turn, yet small enough that no sum of
    // them over a particle's life leaves the floats.
    constexpr float FAR = 1e5f, TURN = 36000.0f;
    float maxP = static_cast<float>(c.maxParticles);
    r.value(root, "maxParticles", maxP, 0, static_cast<float>(MAX_PARTICLES));
    // The reader works on floats, so a fraction is cut off here: 99.9 becomes 99.
    c.maxParticles = static_cast<int>(maxP);
    r.value(root, "lifespan", c.lifespan, 0, MAX_LIFESPAN, &c.lifespanVariance, MAX_LIFESPAN);
    r.value(root, "startSize", c.startSize, 0, MAX_SIZE, &c.startSizeVariance, MAX_SIZE);
    r.value(root, "endSize", c.endSize, 0, MAX_SIZE, &c.endSizeVariance, MAX_SIZE);
    r.value(root, "emitAngle", c.emitAngle, -TURN, TURN, &c.emitAngleVariance, TURN);
    r.value(root, "speed", c.speed, -FAR, FAR, &c.speedVariance, FAR);
    r.value(root, "radialAcceleration", c.radialAcceleration, -FAR, FAR, &c.radialAccelerationVariance, FAR);
    r.value(root, "tangentialAcceleration", c.tangentialAcceleration, -FAR, FAR, &c.tangentialAccelerationVariance,
            FAR);
    r.value(root, "rotationStart", c.rotationStart, -TURN, TURN, &c.rotationStartVariance, TURN);
    r.value(root, "rotationEnd", c.rotationEnd, -TURN, TURN, &c.rotationEndVariance, TURN);
    r.xy(root, "gravity", c.gravityX, c.gravityY, -FAR, FAR);
    r.xy(root, "sourceVariance", c.sourceVarianceX, c.sourceVarianceY, 0, FAR);
    r.color(root, "startColor", c.startColor);
    r.color(root, "startColorVariance", c.startColorVariance);
    r.color(root, "endColor", c.endColor);
    r.color(root, "endColorVariance", c.endColorVariance);
    if (pugi::xml_node b = root.child("blend")) c.additive = b.attribute("additive").as_bool(c.additive);
    out = c;
    return true;
}

ParticleSystem::ParticleSystem(const ParticleConfig& config, TexturePtr texture)
    : config_(config), texture_(std::move(texture)) {
    // A config need not come from parse, so the bound is applied again; reserve below also relies
    // on the count not being negative.
    config_.maxParticles = std::clamp(config_.maxParticles, 0, ParticleConfig::MAX_PARTICLES);
    particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
}

void ParticleSystem::setSeed(uint64_t seed) { particleRandom().seed(seed); }

void ParticleSystem::start(double duration) {
    if (disposed_) return;
    // A negative duration becomes infinity, which no subtraction uses up. Zero emits nothing and
    // brings no COMPLETE.
    emissionTime_ = duration < 0 ? std::numeric_limits<double>::infinity() : duration;
    frameTime_ = 0;
    // Drops a COMPLETE still owed by an earlier run; particles left from that run live on.
    completePending_ = false;
    // config() may have raised the limit since construction, so room is made here rather than
    // while emitting.
    if (particles_.capacity() < static_cast<std::size_t>(std::max(0, config_.maxParticles)))
        particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
}

// The time left is forgotten, so only start resumes emission. Since the time did not run out in
// advanceTime, this sets up no COMPLETE.
void ParticleSystem::pause() { emissionTime_ = 0; }

void ParticleSystem::stop(bool clear) {
    emissionTime_ = 0;
    // A stopped run owes no COMPLETE, whether or not its particles are cleared.
    completePending_ = false;
    if (clear && !particles_.empty()) {
        particles_.clear();
        setNeedsRedraw();
    }
}

bool ParticleSystem::isEmitting() const { return emissionTime_ > 0; }
double ParticleSystem::frameDueIn() const {
    return !disposed_ && (emissionTime_ > 0 || !particles_.empty() || completePending_) ? 0.0 : NO_FRAME_DUE;
}

int ParticleSystem::numParticles() const { return static_cast<int>(particles_.size()); }

void ParticleSystem::emit() {
    const ParticleConfig& c = config_;
    // Each spread() takes the next draw of the shared stream, so adding, removing or reordering
    // calls changes what a given seed produces.
    Particle p{};
    p.life = c.lifespan + c.lifespanVariance * spread();
    // Also keeps the divisions by p.life below from dividing by zero. With lifespan 1 and variance
    // 2, a spread of -0.75 gives -0.5 and no particle.
    if (p.life <= 0) return;
    p.age = 0;
    // startX and startY stay fixed as the centre for radial and tangential pull, so moving the
    // emitter later does not drag live particles along.
    p.x = p.startX = emitterX + c.sourceVarianceX * spread();
    p.y = p.startY = emitterY + c.sourceVarianceY * spread();
    // The default of 270 degrees has cosine 0 and sine -1, so speed 100 starts as (0, -100).
    const float angle = (c.emitAngle + c.emitAngleVariance * spread()) * std::numbers::pi_v<float> / 180.0f;
    const float speed = c.speed + c.speedVariance * spread();
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.radialAcc = c.radialAcceleration + c.radialAccelerationVariance * spread();
    p.tangentAcc = c.tangentialAcceleration + c.tangentialAccelerationVariance * spread();
    const float startSize = std::max(0.1f, c.startSize + c.startSizeVariance * spread());
    const float endSize = std::max(0.1f, c.endSize + c.endSizeVariance * spread());
    p.size = startSize;
    // Change per second, so the end size is reached just as life ends: from 20 to 10 over 2
    // seconds is -5.
    p.sizeDelta = (endSize - startSize) / p.life;
    const float rotStart = c.rotationStart + c.rotationStartVariance * spread();
    const float rotEnd = c.rotationEnd + c.rotationEndVariance * spread();
    p.rotation = rotStart;
    p.rotationDelta = (rotEnd - rotStart) / p.life;
    const ParticleColor& s = c.startColor;
    const ParticleColor& sv = c.startColorVariance;
    const ParticleColor& e = c.endColor;
    const ParticleColor& ev = c.endColorVariance;
    p.r = clamp01(s.r + sv.r * spread());
    p.g = clamp01(s.g + sv.g * spread());
    p.b = clamp01(s.b + sv.b * spread());
    p.a = clamp01(s.a + sv.a * spread());
    // Both ends are clamped before the rate is taken, so the colour runs between two valid values
    // for the whole life.
    p.dr = (clamp01(e.r + ev.r * spread()) - p.r) / p.life;
    p.dg = (clamp01(e.g + ev.g * spread()) - p.g) / p.life;
    p.db = (clamp01(e.b + ev.b * spread()) - p.b) / p.life;
    p.da = (clamp01(e.a + ev.a * spread()) - p.a) / p.life;
    particles_.push_back(p);
}

void ParticleSystem::advanceTime(double seconds) {
    if (disposed_ || seconds <= 0) return;
    const bool had = !particles_.empty();
    const float dt = static_cast<float>(seconds);
    const ParticleConfig& c = config_;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. `i` stays put, so the moved particle is still handled in this step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float dx = p.x - p.startX, dy = p.y - p.startY;
        // The floor avoids dividing by zero. A particle still on its start point gets direction
        // (0, 0), so only gravity acts on it.
        float dist = std::max(0.01f, std::sqrt(dx * dx + dy * dy));
        float rx = dx / dist, ry = dy / dist;
        // Tangential pull is the radial direction turned by 90 degrees, (-ry, rx). For a particle
        // straight to the right, direction (1, 0), radial 10 and tangential 5 add (10, 5) to
        // gravity.
        float ax = c.gravityX + rx * p.radialAcc - ry * p.tangentAcc;
        float ay = c.gravityY + ry * p.radialAcc + rx * p.tangentAcc;
        p.vx += ax * dt;
        p.vy += ay * dt;
        // Uses the velocity just updated, so this step's acceleration already counts in the move.
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        ++i;
    }
    if (emissionTime_ > 0) {
        const int maxP = std::max(0, c.maxParticles);
        // Spreads the full count over one lifespan, so births keep pace with deaths: 100 particles
        // living 1 second come 0.01 seconds apart. The two floors keep the interval above zero,
        // without which the loop below would not end.
        const double between = std::max(0.001, static_cast<double>(c.lifespan)) / std::max(1, maxP);
        frameTime_ += seconds;
        // The remainder carries over. At 0.01 apart, a step of 0.016 emits at 0.016 and 0.006 and
        // leaves -0.004 for the next step.
        while (frameTime_ > 0) {
            if (static_cast<int>(particles_.size()) < maxP) emit();
            // Time is spent even when the system is full, so no backlog bursts out once places
            // come free.
            frameTime_ -= between;
        }
        if (!std::isinf(emissionTime_)) {
            emissionTime_ -= seconds;
            if (emissionTime_ <= 0) {
                emissionTime_ = 0;
                // Only noted here; the event waits until the live particles have died.
                completePending_ = true;
            }
        }
    }
    // `had` covers the step in which the last particle dies: the screen must still be redrawn
    // without it.
    if (had || !particles_.empty()) setNeedsRedraw();
    if (completePending_ && particles_.empty()) {
        // Cleared before the dispatch, so a listener that calls start again finds its new run
        // undisturbed.
        completePending_ = false;
        dispatchEventWith(EventType::COMPLETE);
    }
}

void ParticleSystem::render(RenderSupport& support, float parentAlpha) {
    if (disposed_ || !texture_ || particles_.empty()) return;
    const float tw = texture_->width(), th = texture_->height();
    if (tw <= 0 || th <= 0) return;
    const BlendMode blend = config_.additive ? BlendMode::ADD : blendMode();
    const float alpha = parentAlpha * this->alpha();
    static const std::array<Point, 4> UV = {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}};
    for (const Particle& p : particles_) {
        const float a = alpha * clamp01(p.a);
        if (a <= 0 || p.size <= 0) continue;
        // Size is the drawn width, and height follows by the same factor: a 64x32 texture at size
        // 32 is drawn 32x16.
        const float s = p.size / tw;
        const float rad = p.rotation * std::numbers::pi_v<float> / 180.0f;
        const float cs = std::cos(rad) * s, sn = std::sin(rad) * s;
        // Centred on the particle, turned and scaled about its centre.
        Matrix m{cs, sn, -sn, cs, 0, 0};
        m.tx = p.x - (m.a * tw + m.c * th) / 2;
        m.ty = p.y - (m.b * tw + m.d * th) / 2;
        // Packed as red, green, blue from the high byte down. Adding 0.5 rounds to nearest: 0.5
        // becomes 128.
        const uint32_t tint = (static_cast<uint32_t>(clamp01(p.r) * 255.0f + 0.5f) << 16) |
                              (static_cast<uint32_t>(clamp01(p.g) * 255.0f + 0.5f) << 8) |
                              static_cast<uint32_t>(clamp01(p.b) * 255.0f + 0.5f);
        support.pushMatrix(m);
        support.drawTexture(*texture_, tw, th, UV, tint, a, blend);
        support.popMatrix();
    }
}

void ParticleSystem::dispose() {
    stop(true);
    texture_.reset();
    kill();  // its juggler lets it go on the next frame
    DisplayObject::dispose();
}

}  // namespace platform
