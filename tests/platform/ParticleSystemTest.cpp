/*
 * Checks reading a particle configuration from XML and running the particles it describes. Parsed
 * or hand-filled ParticleConfig values go into a ParticleSystem, which time steps drive directly
 * or through a Juggler; the results are seen as live counts and as the draws that RecordingSupport
 * collects in place of a screen. The random seed is set on the class, not on one system, so runs
 * to be compared have to set it first. Log capture is global as well and is switched on only
 * around the checks that read it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/display/RenderSupport.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Juggler.h"

using namespace platform;

namespace {

// Records what a particle system draws.
class RecordingSupport : public RenderSupport {
public:
    struct Draw {
        Matrix m;
        float w, h, alpha;
        uint32_t tint;
        BlendMode blend;
    };
    std::vector<Draw> draws;
    void drawTexture(const Texture&, float w, float h, const std::array<Point, 4>&, uint32_t tint, float alpha,
                     BlendMode blend) override {
        draws.push_back({matrix(), w, h, alpha, tint, blend});
    }
    void drawQuad(float, float, uint32_t, float, BlendMode) override {}
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    void pushMask(const Rect&) override {}
    void popMask() override {}
};

const char* FIRE = R"(<?xml version="1.0"?>
<particleEmitterConfig>
  <maxParticles value="50"/>
  <lifespan value="1.0" variance="0.4"/>
  <startSize value="32" variance="4"/>
  <endSize value="8"/>
  <emitAngle value="270" variance="30"/>
  <speed value="120" variance="20"/>
  <gravity x="0" y="-40"/>
  <sourceVariance x="10" y="2"/>
  <startColor r="1" g="0.6" b="0.1" a="1"/>
  <startColorVariance r="0" g="0.2" b="0" a="0"/>
  <endColor r="1" g="0" b="0" a="0"/>
  <blend additive="1"/>
</particleEmitterConfig>
<!-- trailing notes are ignored -->)";

TEST(ParticleConfigTest, ReadsEveryFieldAndRefusesAnotherRoot) {
    ParticleConfig c;
    ASSERT_TRUE(ParticleConfig::parse(FIRE, c));
    EXPECT_EQ(c.maxParticles, 50);
    EXPECT_FLOAT_EQ(c.lifespanVariance, 0.4f);
    EXPECT_FLOAT_EQ(c.emitAngleVariance, 30);
    EXPECT_FLOAT_EQ(c.gravityY, -40);
    EXPECT_FLOAT_EQ(c.sourceVarianceX, 10);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.6f);
    EXPECT_FLOAT_EQ(c.startColorVariance.g, 0.2f);
    EXPECT_FLOAT_EQ(c.endColor.a, 0);
    EXPECT_FLOAT_EQ(c.rotationEnd, 0);  // absent: default
    EXPECT_TRUE(c.additive);
    std::string err;
    EXPECT_FALSE(ParticleConfig::parse("<other/>", c, &err));
    EXPECT_NE(err.find("particleEmitterConfig"), std::string::npos);
}

// A number out of range for its use keeps the default, and the log names the file and the field.
TEST(ParticleConfigTest, AValueOutOfRangeKeepsItsDefaultAndIsLoggedWithFileAndField) {
    struct Case {
        const char* element;
        const char* field;
        // Null for maxParticles, which is an int that a pointer to a float member cannot address;
        // its row is compared by name below.
        float ParticleConfig::*member;
    } fields[] = {{"<maxParticles value=\"%\"/>", "maxParticles value", nullptr},
                  {"<lifespan value=\"%\"/>", "lifespan value", &ParticleConfig::lifespan},
                  {"<lifespan value=\"1\" variance=\"%\"/>", "lifespan variance", &ParticleConfig::lifespanVariance},
                  {"<startSize value=\"%\"/>", "startSize value", &ParticleConfig::startSize},
                  {"<endSize value=\"1\" variance=\"%\"/>", "endSize variance", &ParticleConfig::endSizeVariance},
                  {"<speed value=\"%\"/>", "speed value", &ParticleConfig::speed},
                  {"<gravity x=\"%\" y=\"0\"/>", "gravity x", &ParticleConfig::gravityX},
                  {"<sourceVariance x=\"0\" y=\"%\"/>", "sourceVariance y", &ParticleConfig::sourceVarianceY},
                  {"<rotationEnd value=\"%\"/>", "rotationEnd value", &ParticleConfig::rotationEnd}};
    // Not finite, not a number, or far beyond any use; sizes, times and counts also refuse
    // anything below zero (speed, gravity and turns may be negative).
    const char* always[] = {"1e9", "1111111104", "inf", "-inf", "nan", "NaN", "huge", "1e39"};
    const ParticleConfig defaults;
    log::setCapture(true);
    for (const auto& f : fields) {
        // Rows for speed, gravity and rotation run the eight shared values, the others nine with
        // -1 added. 1e39 is past the largest float, about 3.4e38, while 1e9 fits a float and so
        // has to be caught by a limit.
        std::vector<std::string> values(std::begin(always), std::end(always));
        if (std::string(f.field).find("speed") == std::string::npos &&
            std::string(f.field).find("gravity") == std::string::npos &&
            std::string(f.field).find("rotation") == std::string::npos)
            values.push_back("-1");
        for (const auto& v : values) {
            std::string element = f.element;
            element.replace(element.find('%'), 1, v);
            log::clearCaptured();
            ParticleConfig c;
            // Parsing still succeeds: a bad number costs only its own field. c is new on each
            // pass, so nothing left from an earlier one can pass for the default.
            ASSERT_TRUE(ParticleConfig::parse("<particleEmitterConfig>" + element + "</particleEmitterConfig>", c,
                                              nullptr, "data/FireConfig.xml"))
                << element;
            if (f.member) EXPECT_EQ(c.*f.member, defaults.*f.member) << element;
            else EXPECT_EQ(c.maxParticles, defaults.maxParticles) << element;
            const std::string& logged = log::captured();
            EXPECT_NE(logged.find("data/FireConfig.xml"), std::string::npos) << element;
            EXPECT_NE(logged.find(f.field), std::string::npos) << element << ": " << logged;
        }
    }
    log::setCapture(false);
    // Values in range are taken as they stand, the largest particle count included.
    ParticleConfig c;
    // The count of 4000 is itself the limit, so the upper bound is inclusive; lifespan 0 likewise
    // shows that zero is accepted where -1 is refused.
    ASSERT_TRUE(ParticleConfig::parse(
        "<particleEmitterConfig><maxParticles value=\"4000\"/><speed value=\"-30\"/><lifespan value=\"0\"/>"
        "</particleEmitterConfig>",
        c));
    EXPECT_EQ(c.maxParticles, ParticleConfig::MAX_PARTICLES);
    EXPECT_FLOAT_EQ(c.speed, -30);
    EXPECT_FLOAT_EQ(c.lifespan, 0);
}

TEST(ParticleConfigTest, ASystemNeverHoldsMoreThanTheLargestCount) {
    ParticleConfig c;
    c.maxParticles = 1000000000;  // set in code, past the reader
    auto ps = std::make_shared<ParticleSystem>(c, Texture::fromBitmap(std::make_shared<BitmapData>(4, 4, 0xFFFFFFFF)));
    ps->start(-1);
    for (int i = 0; i < 30; ++i) ps->advanceTime(1.0);
    EXPECT_LE(ps->numParticles(), ParticleConfig::MAX_PARTICLES);
}

struct FireRun {
    std::vector<int> counts;
    std::vector<float> xs;
};

// Plays the FIRE configuration and returns the live count after each frame and the x of each
// particle drawn at the end. Seeding here makes a run depend on its seed, however many ran before
// it.
FireRun runFire(uint64_t seed) {
    ParticleConfig c;
    ParticleConfig::parse(FIRE, c);
    ParticleSystem::setSeed(seed);
    auto ps = std::make_shared<ParticleSystem>(c, Texture::fromBitmap(std::make_shared<BitmapData>(16, 16, 0xFFFFFFFF)));
    Juggler j;
    j.add(ps);
    ps->emitterX = 100;
    ps->emitterY = 200;
    ps->start();
    FireRun r;
    // Ninety frames of 1/60 s are 1.5 s, longer than the 1.0 s lifespan plus its 0.4 variance, so
    // the counts cover deaths as well as births.
    for (int i = 0; i < 90; ++i) {
        j.advanceTime(1.0 / 60);
        r.counts.push_back(ps->numParticles());
    }
    RecordingSupport rs;
    ps->render(rs, 1.0f);
    for (auto& d : rs.draws) r.xs.push_back(d.m.tx);
    return r;
}

TEST(ParticleSystemTest, SameSeedSameParticlesAndEmissionRateHoldsTheCap) {
    FireRun a = runFire(7), b = runFire(7), c = runFire(8);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.xs, b.xs);
    EXPECT_NE(a.xs, c.xs);
    // 50 per second of lifespan: about 10 after 0.2 s, never more than the cap.
    EXPECT_NEAR(a.counts[11], 10, 1);
    for (int n : a.counts) EXPECT_LE(n, 50);
    EXPECT_GE(a.counts.back(), 35);
}

TEST(ParticleSystemTest, EmitterMovesTheSourceAndPauseStopsEmissionOnly) {
    ParticleConfig c;
    c.maxParticles = 10;
    c.lifespan = 1;
    c.speed = 0;
    c.startSize = c.endSize = 16;
    c.additive = true;
    auto ps = std::make_shared<ParticleSystem>(c, Texture::fromBitmap(std::make_shared<BitmapData>(16, 16, 0xFFFFFFFF)));
    ps->setPosition(1000, 1000);  // the object's own place is not where particles start
    ps->emitterX = 40;
    ps->emitterY = 60;
    ps->start();
    ps->advanceTime(0.35);
    // Ten particles over a one-second life is one every 0.1 s; births at 0, 0.1, 0.2 and 0.3 make
    // 4 by 0.35 s.
    EXPECT_EQ(ps->numParticles(), 4);
    RecordingSupport rs;
    ps->render(rs, 1.0f);
    ASSERT_FALSE(rs.draws.empty());
    // With speed 0 the particle stays where it was born. Its matrix holds the top left corner of a
    // 16-unit square, so half of that, 8, is taken off: 32 and 52.
    EXPECT_FLOAT_EQ(rs.draws[0].m.tx, 40 - 8);  // centred on the emitter, in the object's space
    EXPECT_FLOAT_EQ(rs.draws[0].m.ty, 60 - 8);
    EXPECT_EQ(rs.draws[0].blend, BlendMode::ADD);

    ps->pause();
    EXPECT_FALSE(ps->isEmitting());
    // The oldest is now 0.65 s old, still short of its life of 1 s. One more second brings even
    // the youngest, born at about 0.3 s, to 1.35 s.
    ps->advanceTime(0.3);
    EXPECT_EQ(ps->numParticles(), 4);  // live ones go on
    ps->advanceTime(1.0);
    EXPECT_EQ(ps->numParticles(), 0);

    // Fields changed in code take effect on the next particles.
    ps->speed() = 100;
    ps->emitAngleVariance() = 0;
    ps->config().emitAngle = 0;
    ps->start();
    // The second step gives particles born in the first one time to move. At angle 0 and speed
    // 100, one born at the start gets about 25 units to the right in 0.25 s, well past the margin
    // of 5.
    ps->advanceTime(0.15);
    ps->advanceTime(0.1);
    RecordingSupport moved;
    ps->render(moved, 1.0f);
    ASSERT_FALSE(moved.draws.empty());
    EXPECT_GT(moved.draws[0].m.tx, 40 - 8 + 5);

    ps->stop(true);
    EXPECT_EQ(ps->numParticles(), 0);
    ps->dispose();
    EXPECT_TRUE(ps->isKilled());
}

TEST(ParticleSystemTest, TimedEmissionEndsWithComplete) {
    ParticleConfig c;
    c.maxParticles = 20;
    c.lifespan = 0.5f;
    auto ps = std::make_shared<ParticleSystem>(c, nullptr);
    int completes = 0;
    ps->addEventListener(EventType::COMPLETE, &completes, [&](Event&) { ++completes; });
    ps->start(0.25);
    // Thirty steps of 0.05 s are 1.5 s. Emission ends at 0.25 s and the last particles at about
    // 0.75 s, so the remaining steps would show a second COMPLETE if there were one.
    for (int i = 0; i < 30; ++i) ps->advanceTime(0.05);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->numParticles(), 0);
    EXPECT_EQ(completes, 1);
}

}  // namespace
