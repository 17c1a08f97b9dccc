/*
 * Decodes pictures down to their alpha channel and reads atlas descriptions into rectangles keyed
 * by name. A check loads both from paths built on dataDir(), then adds a Rect's corner to a pixel
 * offset inside an item and asks Picture::a for the alpha there. Both loaders return false on
 * failure.
 */
#pragma once
// Small readers shared by the content checks: atlas descriptions and decoded pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contentcheck {

inline std::string dataDir() {
    const char* d = std::getenv("GLOAMSTEAD_DATA");
    return d ? d : "data";
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;  // one byte per pixel
    // Coordinates outside the picture read as 0, fully transparent, so callers may probe past an
    // edge.
    uint8_t a(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : alpha[size_t(y) * w + x]; }
};

inline bool loadPicture(const std::string& path, Picture& out) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    out.w = s->w;
    out.h = s->h;
    out.alpha.resize(size_t(s->w) * s->h);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch because a surface may pad each row beyond w * 4 bytes.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) out.alpha[size_t(y) * s->w + x] = row[x * 4 + 3];
    }
    SDL_FreeSurface(s);
    return true;
}

// name -> rectangle, in the order of the description; false when it does not parse.
inline bool loadAtlas(const std::string& xmlPath, std::map<std::string, Rect>& out, std::string* imagePath = nullptr) {
    pugi::xml_document doc;
    if (!doc.load_file(xmlPath.c_str())) return false;
    auto root = doc.child("TextureAtlas");
    if (!root) return false;
    if (imagePath) *imagePath = root.attribute("imagePath").as_string();
    // Entries are added to whatever the map already holds; a repeated name keeps its last
    // rectangle, and a missing number reads as 0.
    for (auto st : root.children("SubTexture"))
        out[st.attribute("name").as_string()] = {st.attribute("x").as_int(), st.attribute("y").as_int(),
                                                 st.attribute("width").as_int(), st.attribute("height").as_int()};
    return true;
}

}  // namespace contentcheck
