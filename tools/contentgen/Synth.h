#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Score.h"

namespace contentgen {

constexpr int SAMPLE_RATE = 44100;

// Stereo samples, -1..1.
struct Pcm {
    std::vector<float> l, r;
    size_t frames() const { return l.size(); }
    void resize(size_t n) {
        l.resize(n, 0.0f);
        r.resize(n, 0.0f);
    }
};

// Plays scores through FluidSynth with one General MIDI soundfont, loaded once.
class Synth {
public:
    explicit Synth(const std::string& soundfont);
    ~Synth();
    bool ok() const;
    // The first `frames` frames of the score. The same score always gives the same samples.
    Pcm render(const Score& score, size_t frames);
    // Frames from the start of the score to the end of its last note.
    static size_t lastNoteEnd(const Score& score);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace contentgen
