#pragma once
#include "Common.h"

namespace contentgen {

// Plays the music and effects through the General MIDI soundfont and encodes them to Ogg Vorbis
// with sox.
bool makeSounds(const Output& out, const std::string& tmpDir, const std::string& soundfont);

}  // namespace contentgen
