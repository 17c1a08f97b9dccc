#pragma once
#include <cstdint>

namespace platform {

// A small seedable generator (splitmix64): uniform reals in [0, 1). Parts that need a stream of
// their own (the particle systems) keep one so that they do not disturb the game's draws.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = DEFAULT_SEED) : state_(seed) {}
    void seed(uint64_t s) { state_ = s; }
    uint64_t nextBits();
    double next();  // [0, 1)
    static constexpr uint64_t DEFAULT_SEED = 0x9E3779B97F4A7C15ull;

private:
    uint64_t state_;
};

// The one random source of the program: uniform reals in [0, 1). Seedable so that tests repeat.
class Random {
public:
    static double next();  // [0, 1)
    static void seed(uint64_t s);
    // Seeds from the operating system's entropy (a normal game start).
    static void seedFromEntropy();
    static void resetForTests() { seed(RandomGenerator::DEFAULT_SEED); }
};

}  // namespace platform
