// The two pieces of music: a calm waltz for the scenes and a brisk tune for the timed modes and
// the match-3 board. Each is one loop whose last bar leads back into its first.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "Score.h"

namespace contentgen {

namespace {

enum PitchClass { C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11, BB = 10 };

struct Chord {
    int root, third, fifth, seventh;  // intervals above the root; seventh 0 for a triad
    int bass;                         // pitch class under it
};

Chord triad(int root, bool minor) { return {root, minor ? 3 : 4, 7, 0, root}; }

// The lowest key at or above `lo` with this pitch class.
int place(int pitchClass, int lo) { return lo + ((pitchClass - lo) % 12 + 12) % 12; }

struct Line {
    double beat, length;
    int key;
};

void phrase(Score& s, int channel, double barStart, std::initializer_list<Line> notes, int velocity,
            int transpose = 0) {
    bool first = true;
    for (const Line& n : notes) {
        s.play(channel, barStart + n.beat, n.length, n.key + transpose, velocity + (first ? 6 : 0));
        first = false;
    }
}

// Sustained chord tones in the middle register; a tone held over into the next chord is not
// struck again, so the pad breathes instead of pulsing.
void pad(Score& s, int channel, const Chord* chords, int bars, int barBeats, int velocity) {
    std::vector<std::size_t> open;  // notes still sounding from the previous bar
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chords[bar];
        std::vector<int> keys{place(c.root, 57), place(c.root + c.third, 57), place(c.root + c.fifth, 57)};
        if (c.seventh) keys.push_back(place(c.root + c.seventh, 57));
        std::vector<std::size_t> now;
        for (int key : keys) {
            std::size_t held = s.notes.size();
            for (std::size_t i : open)
                if (s.notes[i].key == key) held = i;
            if (held < s.notes.size()) {
                s.notes[held].length += barBeats;
                now.push_back(held);
            } else {
                now.push_back(s.notes.size());
                s.play(channel, bar * barBeats, barBeats, key, velocity);
            }
        }
        open = now;
    }
}

}  // namespace

Score calmMusic() {
    enum { MELODY, SPARKLE, HARP, PAD, BASS, BAR = 3, BARS = 16 };
    Score s;
    s.bpm = 90;
    s.beats = BARS * BAR;
    s.instruments = {{MELODY, gm::FLUTE, 84, 54, 70},
                     {SPARKLE, gm::CELESTA, 112, 82, 90},
                     {HARP, gm::HARP, 110, 74, 60},
                     {PAD, gm::SLOW_STRINGS, 84, 60, 85},
                     {BASS, gm::ACOUSTIC_BASS, 96, 64, 35}};
    const Chord chords[BARS] = {triad(D, true),  {D, 3, 7, 0, C},  triad(BB, false), triad(BB, false),
                                triad(G, true),  triad(G, true),   triad(A, false),  triad(A, false),
                                triad(D, true),  triad(F, false),  triad(C, false),  triad(BB, false),
                                triad(G, true),  {E, 3, 6, 10, E}, triad(A, false),  {A, 4, 7, 10, A}};
    // Broken chords in eighths, left to ring.
    const int harpVelocity[6] = {66, 52, 58, 60, 56, 52};
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& c = chords[bar];
        const int r = place(c.root, 45);
        const int keys[6] = {r, r + c.fifth, r + 12, r + 12 + c.third, r + 12 + c.fifth, r + 12 + c.third};
        for (int k = 0; k < 6; ++k) s.play(HARP, bar * BAR + k * 0.5, 1.5, keys[k], harpVelocity[k]);
        s.play(BASS, bar * BAR, 2.75, place(c.bass, 33), 84);
    }
    pad(s, PAD, chords, BARS, BAR, 46);

    // The tune, in D minor: two quiet phrases, then the same shape an octave higher.
    const int v = 78;
    phrase(s, MELODY, 0, {{0, 1.5, 69}, {1.5, 0.5, 74}, {2, 1, 76}}, v);
    phrase(s, MELODY, 1 * BAR, {{0, 2, 77}, {2, 1, 76}}, v);
    phrase(s, MELODY, 2 * BAR, {{0, 1.5, 74}, {1.5, 0.5, 72}, {2, 1, 74}}, v);
    phrase(s, MELODY, 3 * BAR, {{0, 3, 70}}, v);
    phrase(s, MELODY, 4 * BAR, {{0, 1.5, 67}, {1.5, 0.5, 70}, {2, 1, 74}}, v);
    phrase(s, MELODY, 5 * BAR, {{0, 2, 79}, {2, 1, 77}}, v);
    phrase(s, MELODY, 6 * BAR, {{0, 1, 76}, {1, 1, 74}, {2, 1, 73}}, v);
    phrase(s, MELODY, 7 * BAR, {{0, 3, 76}}, v);
    // The celesta answers the held notes.
    phrase(s, SPARKLE, 3 * BAR, {{1, 0.5, 89}, {1.5, 0.5, 86}, {2, 1, 82}}, 70);
    phrase(s, SPARKLE, 7 * BAR, {{1, 0.5, 88}, {1.5, 0.5, 85}, {2, 1, 81}}, 70);
    for (int doubled : {MELODY, SPARKLE}) {
        const int vel = doubled == MELODY ? v + 6 : 60;
        const int up = doubled == MELODY ? 0 : 12;
        phrase(s, doubled, 8 * BAR, {{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 1, 77}}, vel, up);
        phrase(s, doubled, 9 * BAR, {{0, 2, 81}, {2, 1, 84}}, vel, up);
        phrase(s, doubled, 10 * BAR, {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}}, vel, up);
        phrase(s, doubled, 11 * BAR, {{0, 2, 77}, {2, 1, 74}}, vel, up);
        phrase(s, doubled, 12 * BAR, {{0, 1, 82}, {1, 1, 81}, {2, 1, 79}}, vel, up);
        phrase(s, doubled, 13 * BAR, {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}}, vel, up);
        phrase(s, doubled, 14 * BAR, {{0, 2, 76}, {2, 1, 73}}, vel, up);
        phrase(s, doubled, 15 * BAR, {{0, 2.5, 69}}, vel - 8, up);
    }
    return s;
}

Score fastMusic() {
    enum { LEAD, DOUBLE, PLUCK, BASS, BAR = 4, BARS = 16 };
    Score s;
    s.bpm = 120;
    s.beats = BARS * BAR;
    s.instruments = {{LEAD, gm::MARIMBA, 112, 50, 45},
                     {DOUBLE, gm::FLUTE, 84, 80, 60},
                     {PLUCK, gm::PIZZICATO, 92, 86, 45},
                     {BASS, gm::ACOUSTIC_BASS, 96, 64, 25},
                     {gm::DRUMS, 0, 104, 64, 30}};
    const Chord chords[BARS] = {triad(C, false), triad(A, true),  triad(F, false), triad(G, false),
                                triad(C, false), triad(A, true),  triad(D, true),  triad(G, false),
                                triad(F, false), triad(G, false), triad(E, true),  triad(A, true),
                                triad(D, true),  triad(G, false), triad(C, false), {G, 4, 7, 10, G}};
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& c = chords[bar];
        const double t = bar * BAR;
        const int r = place(c.bass, 33);
        const int bassKeys[4] = {r, r + 7, r + 12, r + 7};
        const int bassVelocity[4] = {92, 70, 82, 70};
        for (int k = 0; k < 4; ++k) {
            s.play(BASS, t + k, 0.45, bassKeys[k], bassVelocity[k]);
            for (int tone : {c.root, c.root + c.third, c.root + c.fifth})
                s.play(PLUCK, t + k + 0.5, 0.25, place(tone, 60), k % 2 ? 50 : 58);
        }
        s.play(gm::DRUMS, t, 0.5, gm::KICK, 96);
        s.play(gm::DRUMS, t + 2, 0.5, gm::KICK, 86);
        if (bar % 2) s.play(gm::DRUMS, t + 2.5, 0.5, gm::KICK, 58);
        s.play(gm::DRUMS, t + 1, 0.5, gm::SIDE_STICK, 72);
        s.play(gm::DRUMS, t + 3, 0.5, gm::SIDE_STICK, 72);
        for (int k = 0; k < 8; ++k) {
            s.play(gm::DRUMS, t + k * 0.5, 0.25, gm::CLOSED_HAT, k % 2 ? 40 : 56);
            if (k % 2) s.play(gm::DRUMS, t + k * 0.5, 0.25, gm::MARACAS, 36);
        }
    }
    s.play(gm::DRUMS, 0, 2, gm::CRASH, 56);
    s.play(gm::DRUMS, 8 * BAR, 2, gm::CRASH, 48);
    s.play(gm::DRUMS, 15 * BAR + 3.5, 0.5, gm::SIDE_STICK, 60);

    const int v = 88;
    for (double at : {0, 4 * BAR})
        phrase(s, LEAD, at, {{0, 1, 76}, {1, .5, 79}, {1.5, .5, 76}, {2, 1, 72}, {3, .5, 74}, {3.5, .5, 76}}, v);
    phrase(s, LEAD, 1 * BAR, {{0, 1, 69}, {1, .5, 72}, {1.5, .5, 76}, {2, 1, 81}, {3, 1, 79}}, v);
    phrase(s, LEAD, 2 * BAR, {{0, 1, 77}, {1, .5, 81}, {1.5, .5, 77}, {2, 1, 72}, {3, .5, 77}, {3.5, .5, 79}}, v);
    phrase(s, LEAD, 3 * BAR, {{0, 1, 79}, {1, .5, 77}, {1.5, .5, 76}, {2, 2, 74}}, v);
    phrase(s, LEAD, 5 * BAR, {{0, 1, 69}, {1, .5, 72}, {1.5, .5, 76}, {2, 1, 81}, {3, .5, 83}, {3.5, .5, 84}}, v);
    phrase(s, LEAD, 6 * BAR, {{0, 1, 86}, {1, .5, 84}, {1.5, .5, 81}, {2, 1, 77}, {3, 1, 81}}, v);
    phrase(s, LEAD, 7 * BAR, {{0, 1, 79}, {1, 1, 74}, {2, 1, 71}}, v);
    for (int doubled : {LEAD, DOUBLE}) {
        const int vel = doubled == LEAD ? v : 60;
        phrase(s, doubled, 8 * BAR, {{0, .5, 81}, {.5, .5, 79}, {1, .5, 77}, {1.5, .5, 81}, {2, 1, 84}, {3, 1, 81}}, vel);
        phrase(s, doubled, 9 * BAR, {{0, .5, 83}, {.5, .5, 81}, {1, .5, 79}, {1.5, .5, 83}, {2, 1, 86}, {3, 1, 83}}, vel);
        phrase(s, doubled, 10 * BAR, {{0, 1, 79}, {1, .5, 76}, {1.5, .5, 79}, {2, 1, 83}, {3, 1, 79}}, vel);
        phrase(s, doubled, 11 * BAR, {{0, 2, 81}, {2, 1, 76}, {3, 1, 72}}, vel);
        phrase(s, doubled, 12 * BAR, {{0, .5, 77}, {.5, .5, 76}, {1, .5, 74}, {1.5, .5, 77}, {2, 1, 81}, {3, 1, 86}}, vel);
        phrase(s, doubled, 13 * BAR, {{0, 1, 83}, {1, .5, 81}, {1.5, .5, 79}, {2, 1, 77}, {3, 1, 74}}, vel);
        phrase(s, doubled, 14 * BAR, {{0, 1, 76}, {1, 1, 79}, {2, 2, 84}}, vel);
        phrase(s, doubled, 15 * BAR, {{0, 1, 83}, {1, 1, 79}, {2, 1, 77}, {3, 1, 74}}, vel);
    }
    return s;
}

}  // namespace contentgen
