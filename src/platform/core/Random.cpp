#include "platform/core/Random.h"

#include <random>

namespace platform {

uint64_t RandomGenerator::nextBits() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double RandomGenerator::next() {
    // The top 53 bits give every double in [0, 1) on an even grid; 1 itself is never reached.
    return static_cast<double>(nextBits() >> 11) * 0x1.0p-53;
}

namespace {
RandomGenerator& mainGenerator() {
    static RandomGenerator g;
    return g;
}
}  // namespace

double Random::next() { return mainGenerator().next(); }
void Random::seed(uint64_t s) { mainGenerator().seed(s); }

void Random::seedFromEntropy() {
    std::random_device rd;
    uint64_t s = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    mainGenerator().seed(s);
}

}  // namespace platform
