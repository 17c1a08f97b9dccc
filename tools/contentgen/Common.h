#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Raster.h"
#include "Shapes.h"

namespace contentgen {

// Small deterministic generator (splitmix64); every picture has its own seed.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return float(next() >> 40) / float(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int irange(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }  // inclusive
    template <class T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(next() % i)]);
    }

private:
    uint64_t s_;
};

// How a thing lies where it is left: stands on a shelf or the ground, lies flat, hangs from a peg,
// walks the floor, perches up high, floats on water or swims low in it, crawls anywhere or flies.
// A creature drawn as a head only peeks out of the grass.
enum class Lies { Stand, Flat, Hang, Floor, Perch, Float, Swim, Crawl, Fly, Peek };

struct CatalogueItem {
    std::string codepoints;  // as written in the catalogue
    std::string label;
    std::string category;
    std::string plural;
    std::vector<std::string> places;  // the kinds of place it belongs to
    Lies lies = Lies::Stand;
    float scale = 1;  // how large it is drawn beside other things: a key small, a horse large
    Image glyph;      // cropped colour glyph at full size
    // Read from the glyph once: the smallest size it reads at (0: too fine to read at any size
    // a scene draws), whether its silhouette is a plain rectangle or disc, and that silhouette.
    float legible = 0;
    bool plain = false;
    Silhouette silhouette;
    float axis = 0;  // its long axis, degrees from horizontal
};

struct AtlasEntry {
    std::string name;
    Image img;
    int x = 0, y = 0;  // filled by packing
};

// Where everything goes, and a log that threads can share.
struct Output {
    std::string root;  // <out>
    std::string hd() const { return root + "/graphic/hd/"; }
    std::string sd() const { return root + "/graphic/sd/"; }
};

void logLine(const std::string& text);
bool writeText(const std::string& path, const std::string& text);
bool copyFile(const std::string& from, const std::string& to);

// Packs the entries (sets x, y), writes <stem>.ean + <stem>.xml in hd and at 0.8 in sd.
// Returns false when the pictures do not fit into 2048 x 2048.
bool writeAtlas(const Output& out, const std::string& stem, std::vector<AtlasEntry>& entries,
                bool encryptedCopies = false);
// A single picture <stem>.eag in hd, and at 0.8 in sd.
bool writePicture(const Output& out, const std::string& stem, const Image& img);

// Fixed scene facts shared by the scene and screen makers.
extern const char* const SCENE_THEMES[15];

}  // namespace contentgen
