// The two pieces of music: a calm waltz for the scenes and a brisk tune for the timed modes and
// the match-3 board. Each is one loop of four sections, over a minute and a half, so a level hears
// it come round once or twice at most; its last bar leads back into its first.
#include <cassert>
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
Chord dominant7(int root) { return {root, 4, 7, 10, root}; }
Chord halfDiminished(int root) { return {root, 3, 6, 10, root}; }
Chord over(Chord c, int bass) {
    c.bass = bass;
    return c;
}

// The lowest key at or above `lo` with this pitch class.
int place(int pitchClass, int lo) { return lo + ((pitchClass - lo) % 12 + 12) % 12; }

struct Line {
    double beat, length;
    int key;
};
using Bar = std::initializer_list<Line>;

void phrase(Score& s, int channel, double barStart, Bar notes, int velocity, int transpose = 0) {
    bool first = true;
    for (const Line& n : notes) {
        s.play(channel, barStart + n.beat, n.length, n.key + transpose, velocity + (first ? 6 : 0));
        first = false;
    }
}

// A tune written bar by bar, from `firstBar` on.
void tune(Score& s, int channel, int firstBar, int barBeats, std::initializer_list<Bar> bars, int velocity,
          int transpose = 0) {
    int bar = firstBar;
    for (const Bar& notes : bars) phrase(s, channel, double(bar++ * barBeats), notes, velocity, transpose);
}

// The chord's three tones from `lo` up, struck together.
void strike(Score& s, int channel, const Chord& c, double beat, double length, int lo, int velocity) {
    for (int tone : {c.root, c.root + c.third, c.root + c.fifth})
        s.play(channel, beat, length, place(tone, lo), velocity);
}

// Sustained chord tones from `lo` up, over bars [from, to); a tone held over into the next chord
// is not struck again, so the pad breathes instead of pulsing.
void pad(Score& s, int channel, const Chord* chords, int from, int to, int barBeats, int velocity, int lo) {
    std::vector<std::size_t> open;  // notes still sounding from the previous bar
    for (int bar = from; bar < to; ++bar) {
        const Chord& c = chords[bar];
        std::vector<int> keys{place(c.root, lo), place(c.root + c.third, lo), place(c.root + c.fifth, lo)};
        if (c.seventh) keys.push_back(place(c.root + c.seventh, lo));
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
    enum { FLUTE, CELESTA, HARP, PAD, BASS, CLARINET, PIZZ, OBOE };
    // The tune in D minor; a brighter middle in F on clarinet over a plucked waltz; a quiet
    // interlude on oboe; the tune's second half again, dressed otherwise, leading back to the start.
    enum { BAR = 3, TUNE = 0, MIDDLE = 16, INTERLUDE = 32, RETURN = 40, BARS = 48 };
    Score s;
    s.bpm = 90;
    s.beats = BARS * BAR;
    s.instruments = {{FLUTE, gm::FLUTE, 84, 54, 70},          {CELESTA, gm::CELESTA, 112, 82, 90},
                     {HARP, gm::HARP, 110, 74, 60},           {PAD, gm::SLOW_STRINGS, 84, 60, 85},
                     {BASS, gm::ACOUSTIC_BASS, 96, 64, 35},   {CLARINET, gm::CLARINET, 86, 48, 65},
                     {PIZZ, gm::PIZZICATO, 96, 78, 55},       {OBOE, gm::OBOE, 80, 70, 75}};
    const Chord dm = triad(D, true), gmin = triad(G, true), bb = triad(BB, false), am = triad(A, true),
                f = triad(F, false), c = triad(C, false), a = triad(A, false), a7 = dominant7(A),
                c7 = dominant7(C), e0 = halfDiminished(E);
    const std::initializer_list<Chord> tuneLow = {dm, over(dm, C), bb, bb, gmin, gmin, a, a},
                                       tuneHigh = {dm, f, c, bb, gmin, e0, a, a7},
                                       middle = {f, over(c, E), dm, am, bb, over(f, A), gmin, c7,
                                                 f, a7, dm, bb, gmin, c7, f, a7},
                                       interlude = {dm, gmin, bb, a, gmin, dm, e0, a7};
    std::vector<Chord> chords;
    for (const auto& part : {tuneLow, tuneHigh, middle, interlude, tuneHigh}) chords.insert(chords.end(), part);
    assert(chords.size() == BARS);

    // Accompaniment. The tune has broken chords on the harp, rising; its return has them rising
    // to the octave and falling back, over a bass that moves on the third beat.
    const int harpVelocity[6] = {66, 52, 58, 60, 56, 52};
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& ch = chords[bar];
        const double t = bar * BAR;
        const int r = place(ch.root, 45), low = place(ch.bass, 33);
        if (bar < MIDDLE || bar >= RETURN) {
            const bool rising = bar < MIDDLE;
            const int up[6] = {r, r + ch.fifth, r + 12, r + 12 + ch.third, r + 12 + ch.fifth, r + 12 + ch.third};
            const int turn[6] = {r, r + 12, r + 12 + ch.fifth, r + 24, r + 12 + ch.fifth, r + 12 + ch.third};
            for (int k = 0; k < 6; ++k) s.play(HARP, t + k * 0.5, 1.5, rising ? up[k] : turn[k], harpVelocity[k]);
            if (rising) {
                s.play(BASS, t, 2.75, low, 84);
            } else {
                s.play(BASS, t, 1.9, low, 84);
                s.play(BASS, t + 2, 0.9, low + 7, 66);
            }
        } else if (bar < INTERLUDE) {
            // The middle's waltz: bass on the one, plucked chords on two and three.
            s.play(BASS, t, 0.9, low, 88);
            for (int beat : {1, 2}) strike(s, PIZZ, ch, t + beat, 0.5, 55, beat == 1 ? 62 : 54);
        } else {
            // The interlude: one slow rising sweep on the harp and a long bass note.
            const int sweep[6] = {r, r + ch.third, r + ch.fifth, r + 12, r + 12 + ch.third, r + 12 + ch.fifth};
            for (int k = 0; k < 6; ++k) s.play(HARP, t + k * 0.5, 2.5, sweep[k], 50 + 2 * k);
            s.play(BASS, t, 2.9, low, 70);
        }
    }
    pad(s, PAD, chords.data(), TUNE, MIDDLE, BAR, 46, 57);
    pad(s, PAD, chords.data(), MIDDLE + 8, INTERLUDE, BAR, 40, 57);  // the middle's second half only
    pad(s, PAD, chords.data(), INTERLUDE, RETURN, BAR, 52, 57);
    pad(s, PAD, chords.data(), RETURN, BARS, BAR, 44, 62);

    // The tune: two quiet phrases, then the same shape an octave higher, doubled by the celesta;
    // its return is the clarinet's, an octave down.
    const int v = 78;
    tune(s, FLUTE, TUNE, BAR,
         {{{0, 1.5, 69}, {1.5, 0.5, 74}, {2, 1, 76}},
          {{0, 2, 77}, {2, 1, 76}},
          {{0, 1.5, 74}, {1.5, 0.5, 72}, {2, 1, 74}},
          {{0, 3, 70}},
          {{0, 1.5, 67}, {1.5, 0.5, 70}, {2, 1, 74}},
          {{0, 2, 79}, {2, 1, 77}},
          {{0, 1, 76}, {1, 1, 74}, {2, 1, 73}},
          {{0, 3, 76}}},
         v);
    // The celesta answers the held notes.
    phrase(s, CELESTA, 3 * BAR, {{1, 0.5, 89}, {1.5, 0.5, 86}, {2, 1, 82}}, 70);
    phrase(s, CELESTA, 7 * BAR, {{1, 0.5, 88}, {1.5, 0.5, 85}, {2, 1, 81}}, 70);
    auto highPhrase = [&](int channel, int firstBar, int velocity, int transpose) {
        tune(s, channel, firstBar, BAR,
             {{{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 1, 77}},
              {{0, 2, 81}, {2, 1, 84}},
              {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}},
              {{0, 2, 77}, {2, 1, 74}},
              {{0, 1, 82}, {1, 1, 81}, {2, 1, 79}},
              {{0, 1.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}},
              {{0, 2, 76}, {2, 1, 73}},
              {{0, 2.5, 69}}},
             velocity, transpose);
    };
    highPhrase(FLUTE, 8, v + 6, 0);
    highPhrase(CELESTA, 8, 60, 12);
    highPhrase(CLARINET, RETURN, v + 4, -12);
    phrase(s, CELESTA, (RETURN + 3) * BAR, {{1, 0.5, 86}, {1.5, 0.5, 81}, {2, 1, 77}}, 58);

    // The middle, in F: a new tune on the clarinet, answered by the celesta where it rests.
    tune(s, CLARINET, MIDDLE, BAR,
         {{{0, 2, 69}, {2, 1, 72}},
          {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72}},
          {{0, 2, 74}, {2, 1, 69}},
          {{0, 3, 72}},
          {{0, 1, 70}, {1, 1, 74}, {2, 1, 77}},
          {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 1, 72}},
          {{0, 1, 70}, {1, 1, 74}, {2, 1, 79}},
          {{0, 2, 76}, {2, 1, 70}},
          {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 1, 77}},
          {{0, 1, 76}, {1, 1, 73}, {2, 1, 69}},
          {{0, 2, 74}, {2, 1, 77}},
          {{0, 1.5, 74}, {1.5, 0.5, 72}, {2, 1, 70}},
          {{0, 1, 67}, {1, 1, 70}, {2, 1, 74}},
          {{0, 1.5, 72}, {1.5, 0.5, 70}, {2, 1, 67}},
          {{0, 3, 65}},
          {{0, 1, 64}, {1, 1, 67}, {2, 1, 73}}},
         80);
    phrase(s, CELESTA, (MIDDLE + 3) * BAR, {{1, 0.5, 88}, {1.5, 0.5, 84}, {2, 1, 81}}, 64);
    phrase(s, CELESTA, (MIDDLE + 14) * BAR, {{1, 0.5, 84}, {1.5, 0.5, 81}, {2, 1, 77}}, 64);

    // The interlude: the oboe alone over the strings, a fragment to a bar.
    tune(s, OBOE, INTERLUDE, BAR,
         {{{0, 2, 74}, {2, 1, 77}},
          {{0, 2, 70}, {2, 1, 74}},
          {{0, 2, 74}, {2, 1, 77}},
          {{0, 3, 76}},
          {{0, 1, 79}, {1, 1, 77}, {2, 1, 74}},
          {{0, 2, 77}, {2, 1, 74}},
          {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 70}},
          {{0, 3, 73}}},
         76);
    phrase(s, CELESTA, (INTERLUDE + 3) * BAR, {{1, 1, 88}, {2, 1, 85}}, 52);
    return s;
}

Score fastMusic() {
    enum { LEAD, DOUBLE, PLUCK, BASS, XYLOPHONE, GLOCKENSPIEL };
    // The tune; a second tune in A minor on the xylophone with a syncopated bass; a lighter
    // stretch on the marimba with the drums thinned out; the tune's second half with claps and
    // bells, leading back to the start.
    enum { BAR = 4, TUNE = 0, SECOND = 16, LIGHT = 32, RETURN = 40, BARS = 48 };
    Score s;
    s.bpm = 120;
    s.beats = BARS * BAR;
    s.instruments = {{LEAD, gm::MARIMBA, 112, 50, 45},        {DOUBLE, gm::FLUTE, 84, 80, 60},
                     {PLUCK, gm::PIZZICATO, 92, 86, 45},      {BASS, gm::ACOUSTIC_BASS, 96, 64, 25},
                     {XYLOPHONE, gm::XYLOPHONE, 124, 44, 45},  {GLOCKENSPIEL, gm::GLOCKENSPIEL, 70, 88, 60},
                     {gm::DRUMS, 0, 104, 64, 30}};
    const Chord cM = triad(C, false), am = triad(A, true), fM = triad(F, false), gM = triad(G, false),
                dm = triad(D, true), em = triad(E, true), g7 = dominant7(G), e7 = dominant7(E);
    const Chord chords[BARS] = {cM, am, fM, gM, cM, am, dm, gM,  fM, gM, em, am, dm, gM, cM, g7,   // tune
                                am, fM, cM, gM, am, fM, gM, e7,  fM, gM, em, am, dm, gM, cM, g7,   // second
                                am, em, fM, cM, dm, am, fM, g7,                                    // light
                                fM, gM, em, am, dm, gM, cM, g7};                                   // return
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& c = chords[bar];
        const double t = bar * BAR;
        const int r = place(c.bass, 33);
        if (bar < SECOND) {
            // Walking quarters in the bass, plucked chords on the off-beats.
            const int bassKeys[4] = {r, r + 7, r + 12, r + 7};
            const int bassVelocity[4] = {92, 70, 82, 70};
            for (int k = 0; k < 4; ++k) {
                s.play(BASS, t + k, 0.45, bassKeys[k], bassVelocity[k]);
                strike(s, PLUCK, c, t + k + 0.5, 0.25, 60, k % 2 ? 50 : 58);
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
        } else if (bar >= RETURN) {
            // The return drives on: octaves in eighths in the bass, chords on two and four with the
            // claps, an open hat leading into each bar.
            for (int k = 0; k < 8; ++k) s.play(BASS, t + k * 0.5, 0.3, k % 2 ? r + 12 : r, k % 2 ? 84 : 100);
            for (int beat : {1, 3}) strike(s, PLUCK, c, t + beat, 0.5, 62, 70);
            for (double beat : {0.0, 2.5, 3.0}) s.play(gm::DRUMS, t + beat, 0.5, gm::KICK, beat == 0 ? 96 : 78);
            for (int beat : {1, 3}) s.play(gm::DRUMS, t + beat, 0.5, gm::HAND_CLAP, 60);
            for (int k = 0; k < 7; ++k) s.play(gm::DRUMS, t + k * 0.5, 0.25, gm::CLOSED_HAT, k % 2 ? 38 : 52);
            s.play(gm::DRUMS, t + 3.5, 0.5, gm::OPEN_HAT, 46);
        } else if (bar < LIGHT) {
            // A syncopated bass, chords struck on one and three, claps on two and four.
            const Line bassLine[4] = {{0, 0.7, r}, {1.5, 0.4, r + 7}, {2.5, 0.4, r + 12}, {3, 0.4, r + 7}};
            for (const Line& n : bassLine) s.play(BASS, t + n.beat, n.length, n.key, n.beat == 0 ? 104 : 88);
            for (double beat : {0.0, 2.0}) strike(s, PLUCK, c, t + beat, 0.7, 65, 64);
            for (double beat : {0.0, 1.5, 2.5}) s.play(gm::DRUMS, t + beat, 0.5, gm::KICK, beat == 0 ? 96 : 74);
            for (int beat : {1, 3}) s.play(gm::DRUMS, t + beat, 0.5, gm::HAND_CLAP, 70);
            for (int k = 0; k < 8; ++k) s.play(gm::DRUMS, t + k * 0.5, 0.25, gm::MARACAS, k % 2 ? 48 : 34);
            for (int k = 0; k < 4; ++k) s.play(gm::DRUMS, t + k, 0.25, gm::CLOSED_HAT, 44);
        } else {
            // Lighter: long bass notes, one chord tone at a time on the strings, hats alone at first
            // and the kick coming back, then a fill on the toms into the return.
            s.play(BASS, t, 1.9, r, 80);
            s.play(BASS, t + 2, 1.9, r + 7, 66);
            const int tones[4] = {place(c.root, 60), place(c.root + c.third, 60), place(c.root + c.fifth, 60),
                                  place(c.root + c.third, 60)};
            for (int k = 0; k < 8; ++k) s.play(PLUCK, t + k * 0.5, 0.4, tones[k % 4] + (k >= 4 ? 12 : 0), 44);
            for (int k = 0; k < 8; ++k) s.play(gm::DRUMS, t + k * 0.5, 0.25, gm::CLOSED_HAT, k % 2 ? 34 : 48);
            if (bar >= LIGHT + 4) {
                s.play(gm::DRUMS, t, 0.5, gm::KICK, 84);
                if (bar + 1 < RETURN) s.play(gm::DRUMS, t + 2, 0.5, gm::KICK, 74);
            }
        }
    }
    const Line fill[6] = {{2, 0.25, gm::HIGH_MID_TOM}, {2.5, 0.25, gm::HIGH_MID_TOM}, {3, 0.25, gm::LOW_MID_TOM},
                          {3.25, 0.25, gm::LOW_MID_TOM}, {3.5, 0.25, gm::LOW_TOM}, {3.75, 0.25, gm::LOW_TOM}};
    for (const Line& n : fill) s.play(gm::DRUMS, (RETURN - 1) * BAR + n.beat, n.length, n.key, 70 + int(n.beat * 4));
    s.play(gm::DRUMS, 0, 2, gm::CRASH, 56);
    s.play(gm::DRUMS, 8 * BAR, 2, gm::CRASH, 48);
    s.play(gm::DRUMS, SECOND * BAR, 2, gm::CRASH, 52);
    s.play(gm::DRUMS, RETURN * BAR, 2, gm::CRASH, 60);
    s.play(gm::DRUMS, (BARS - 1) * BAR + 3.5, 0.5, gm::SIDE_STICK, 60);

    const int v = 88;
    for (double at : {0, 4 * BAR})
        phrase(s, LEAD, at, {{0, 1, 76}, {1, .5, 79}, {1.5, .5, 76}, {2, 1, 72}, {3, .5, 74}, {3.5, .5, 76}}, v);
    phrase(s, LEAD, 1 * BAR, {{0, 1, 69}, {1, .5, 72}, {1.5, .5, 76}, {2, 1, 81}, {3, 1, 79}}, v);
    phrase(s, LEAD, 2 * BAR, {{0, 1, 77}, {1, .5, 81}, {1.5, .5, 77}, {2, 1, 72}, {3, .5, 77}, {3.5, .5, 79}}, v);
    phrase(s, LEAD, 3 * BAR, {{0, 1, 79}, {1, .5, 77}, {1.5, .5, 76}, {2, 2, 74}}, v);
    phrase(s, LEAD, 5 * BAR, {{0, 1, 69}, {1, .5, 72}, {1.5, .5, 76}, {2, 1, 81}, {3, .5, 83}, {3.5, .5, 84}}, v);
    phrase(s, LEAD, 6 * BAR, {{0, 1, 86}, {1, .5, 84}, {1.5, .5, 81}, {2, 1, 77}, {3, 1, 81}}, v);
    phrase(s, LEAD, 7 * BAR, {{0, 1, 79}, {1, 1, 74}, {2, 1, 71}}, v);
    auto secondHalf = [&](int channel, int firstBar, int velocity) {
        tune(s, channel, firstBar, BAR,
             {{{0, .5, 81}, {.5, .5, 79}, {1, .5, 77}, {1.5, .5, 81}, {2, 1, 84}, {3, 1, 81}},
              {{0, .5, 83}, {.5, .5, 81}, {1, .5, 79}, {1.5, .5, 83}, {2, 1, 86}, {3, 1, 83}},
              {{0, 1, 79}, {1, .5, 76}, {1.5, .5, 79}, {2, 1, 83}, {3, 1, 79}},
              {{0, 2, 81}, {2, 1, 76}, {3, 1, 72}},
              {{0, .5, 77}, {.5, .5, 76}, {1, .5, 74}, {1.5, .5, 77}, {2, 1, 81}, {3, 1, 86}},
              {{0, 1, 83}, {1, .5, 81}, {1.5, .5, 79}, {2, 1, 77}, {3, 1, 74}},
              {{0, 1, 76}, {1, 1, 79}, {2, 2, 84}},
              {{0, 1, 83}, {1, 1, 79}, {2, 1, 77}, {3, 1, 74}}},
             velocity);
    };
    secondHalf(LEAD, 8, v);
    secondHalf(DOUBLE, 8, 60);
    secondHalf(XYLOPHONE, RETURN, v + 16);
    secondHalf(DOUBLE, RETURN, 72);
    // Bells answer the return where the tune holds.
    phrase(s, GLOCKENSPIEL, (RETURN + 3) * BAR, {{2, .5, 88}, {2.5, .5, 84}, {3, 1, 81}}, 60);
    phrase(s, GLOCKENSPIEL, (RETURN + 6) * BAR, {{2, .5, 91}, {2.5, .5, 88}, {3, 1, 84}}, 60);

    // The second tune, in A minor, on the xylophone; the flute joins for its second half.
    auto secondTune = [&](int channel, int firstBar, int count, int velocity) {
        const std::initializer_list<Bar> bars = {
            {{0, .5, 76}, {.5, .5, 72}, {1, 1, 69}, {2, .5, 72}, {2.5, .5, 76}, {3, 1, 81}},
            {{0, 1, 77}, {1, .5, 76}, {1.5, .5, 74}, {2, 2, 72}},
            {{0, .5, 72}, {.5, .5, 76}, {1, 1, 79}, {2, .5, 76}, {2.5, .5, 79}, {3, 1, 84}},
            {{0, 1.5, 83}, {1.5, .5, 81}, {2, 2, 79}},
            {{0, .5, 81}, {.5, .5, 79}, {1, 1, 76}, {2, .5, 79}, {2.5, .5, 81}, {3, 1, 84}},
            {{0, 1, 84}, {1, .5, 81}, {1.5, .5, 77}, {2, 2, 81}},
            {{0, 1, 79}, {1, 1, 83}, {2, 1, 86}, {3, 1, 83}},
            {{0, 2, 80}, {2, 1, 76}, {3, 1, 74}},
            {{0, 1, 72}, {1, .5, 77}, {1.5, .5, 81}, {2, 2, 84}},
            {{0, 1, 83}, {1, .5, 79}, {1.5, .5, 74}, {2, 2, 79}},
            {{0, 1, 79}, {1, .5, 76}, {1.5, .5, 71}, {2, 2, 76}},
            {{0, 1, 76}, {1, .5, 72}, {1.5, .5, 69}, {2, 2, 72}},
            {{0, .5, 74}, {.5, .5, 77}, {1, 1, 81}, {2, .5, 77}, {2.5, .5, 74}, {3, 1, 77}},
            {{0, .5, 79}, {.5, .5, 83}, {1, 1, 86}, {2, 1, 83}, {3, 1, 79}},
            {{0, 2, 84}, {2, 1, 79}, {3, 1, 76}},
            {{0, 1, 77}, {1, 1, 74}, {2, 1, 71}, {3, 1, 67}}};
        int bar = SECOND;
        for (const Bar& notes : bars) {
            if (bar >= firstBar && bar < firstBar + count) phrase(s, channel, double(bar * BAR), notes, velocity);
            ++bar;
        }
    };
    secondTune(XYLOPHONE, SECOND, 16, 108);
    secondTune(DOUBLE, SECOND + 8, 8, 64);

    // The lighter stretch: the marimba in long phrases, the bells answering.
    tune(s, LEAD, LIGHT, BAR,
         {{{0, 1.5, 76}, {1.5, .5, 74}, {2, 2, 72}},
          {{0, 1.5, 71}, {1.5, .5, 72}, {2, 2, 67}},
          {{0, 1.5, 69}, {1.5, .5, 72}, {2, 2, 77}},
          {{0, 1.5, 76}, {1.5, .5, 74}, {2, 2, 72}},
          {{0, 1.5, 74}, {1.5, .5, 77}, {2, 2, 81}},
          {{0, 1.5, 79}, {1.5, .5, 76}, {2, 2, 72}},
          {{0, 1, 77}, {1, 1, 76}, {2, 1, 74}, {3, 1, 72}},
          {{0, 2, 74}, {2, 2, 71}}},
         v - 6);
    for (int bar : {LIGHT + 0, LIGHT + 1, LIGHT + 3, LIGHT + 5})
        phrase(s, GLOCKENSPIEL, bar * BAR, {{2.5, .5, 88}, {3, .5, 84}, {3.5, .5, 81}}, 54);
    return s;
}

}  // namespace contentgen
