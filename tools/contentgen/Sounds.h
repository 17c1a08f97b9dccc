#pragma once
#include "Common.h"

namespace contentgen {

// Synthesises the music and effects and encodes them to MP3 with sox.
bool makeSounds(const Output& out, const std::string& tmpDir);

}  // namespace contentgen
