// One libFuzzer target: the reader named by FUZZ_ENTRY at compile time.
#include <cstddef>
#include <cstdint>

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzentry::FUZZ_ENTRY(data, size);
    return 0;
}
