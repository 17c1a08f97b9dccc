#pragma once
#include <cstdint>

namespace platform {

// The one random source of the program: uniform reals in [0, 1). Seedable so that tests repeat.
class Random {
public:
    static double next();  // [0, 1)
    static void seed(uint64_t s);
};

}  // namespace platform
