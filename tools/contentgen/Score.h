#pragma once
// Note data for the game's music and effects, played through a General MIDI soundfont.
#include <vector>

namespace contentgen {

// General MIDI programs (counted from 0) and percussion keys.
namespace gm {
constexpr int CELESTA = 8, GLOCKENSPIEL = 9, VIBRAPHONE = 11, MARIMBA = 12, XYLOPHONE = 13,
              ACOUSTIC_BASS = 32, PIZZICATO = 45, HARP = 46, TIMPANI = 47, STRINGS = 48, SLOW_STRINGS = 49,
              TRUMPET = 56, BRASS = 61, OBOE = 68, CLARINET = 71, FLUTE = 73;
constexpr int DRUMS = 9;  // the percussion channel
constexpr int KICK = 36, SIDE_STICK = 37, HAND_CLAP = 39, LOW_FLOOR_TOM = 41, CLOSED_HAT = 42, LOW_TOM = 45,
              OPEN_HAT = 46, LOW_MID_TOM = 47, HIGH_MID_TOM = 48, CRASH = 49, MARACAS = 70,
              LOW_WOOD_BLOCK = 77;
}  // namespace gm

struct Instrument {
    int channel = 0, program = 0;
    int volume = 100, pan = 64, reverb = 40;  // controller values 0..127
};

struct Note {
    double beat = 0, length = 1;
    int channel = 0, key = 60, velocity = 90;
};

struct Score {
    double bpm = 60;  // at 60 a beat is a second
    double beats = 0;  // the loop length of music; unused by effects
    std::vector<Instrument> instruments;
    std::vector<Note> notes;

    void play(int channel, double beat, double length, int key, int velocity) {
        notes.push_back({beat, length, channel, key, velocity});
    }
};

Score calmMusic();
Score fastMusic();

}  // namespace contentgen
