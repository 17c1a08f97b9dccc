/*
 * Writes finished pictures, atlases and text files, and logs what goes wrong with the pictures. An
 * atlas is packed first, which fills in x and y of the caller's entries; the sheet and its XML are
 * then both made from those positions, so the two agree. Pictures and atlases go out at full size
 * and again at 0.8, and after a failed write the remaining ones are skipped.
 */
#include "Common.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace contentgen {

const char* const SCENE_THEMES[15] = {"Balcony", "Hospital Room", "Woods Entrance", "Antique Shop", "Haunted Woods",
                                      "Well",    "Ruined House",  "Swamp",          "Bridge",       "Barn",
                                      "Riverbank", "Hallway",     "Crossroads",     "Cemetery",     "Cave"};

namespace {
std::mutex logMutex;
}

void logLine(const std::string& text) {
    // Held until the line is out, so messages from several threads do not mix.
    std::lock_guard<std::mutex> lock(logMutex);
    std::cerr << "contentgen: " << text << "\n";
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream o(to, std::ios::binary);
    // An empty source makes this return false too, since inserting no characters sets the fail
    // bit.
    o << in.rdbuf();
    return bool(o);
}

namespace {
const int PAD = 4;

// Shelf packing, tallest first; the width grows until the height fits.
bool pack(std::vector<AtlasEntry>& entries, int& outW, int& outH) {
    // Only indices are sorted, so the entries keep the caller's order, which is also their order
    // in the XML.
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (entries[a].img.h != entries[b].img.h) return entries[a].img.h > entries[b].img.h;
        return entries[a].name < entries[b].name;
    });
    long area = 0;
    int widest = 0;
    for (auto& e : entries) {
        area += long(e.img.w + PAD) * (e.img.h + PAD);
        widest = std::max(widest, e.img.w + 2 * PAD);
    }
    for (int width : {256, 512, 1024, 1536, 2048}) {
        // A picture wider than 2040 pixels passes no width here, so packing fails.
        if (width < widest) continue;
        // Skips a width too small for the padded area: 600000 pixels rule out 256, whose limit is
        // 524288.
        if (long(width) * 2048 < area) continue;
        int x = PAD, y = PAD, rowH = 0, maxX = 0;
        for (size_t i : order) {
            auto& e = entries[i];
            if (x + e.img.w + PAD > width) {
                x = PAD;
                // Rounds the row step up to an even number: a row 33 high moves y by 38, not 37.
                y += (rowH + PAD + 1) / 2 * 2;
                rowH = 0;
            }
            e.x = x;
            e.y = y;
            // Even offsets keep the half-resolution hit test aligned with the picture's pixels.
            x += (e.img.w + PAD + 1) / 2 * 2;
            maxX = std::max(maxX, x);
            rowH = std::max(rowH, e.img.h);
        }
        int h = y + rowH + PAD;
        if (h <= 2048) {
            // Trims unused width on the right. With no entries the sheet still comes out 4 by 8,
            // not empty.
            outW = std::min(width, maxX + PAD);
            outH = h;
            return true;
        }
    }
    return false;
}

std::string atlasXml(const std::string& imagePath, const std::vector<AtlasEntry>& entries, float scale) {
    pugi::xml_document doc;
    auto root = doc.append_child("TextureAtlas");
    root.append_attribute("imagePath") = imagePath.c_str();
    for (const auto& e : entries) {
        auto st = root.append_child("SubTexture");
        // Both edges are rounded, not the size, so the rectangle follows the scaled sheet. At 0.8,
        // x 4 and width 18 give edges 3 and 18, so width 15, where rounding 14.4 alone would give
        // 14.
        long x0 = std::lround(e.x * scale), y0 = std::lround(e.y * scale);
        long x1 = std::lround((e.x + e.img.w) * scale), y1 = std::lround((e.y + e.img.h) * scale);
        st.append_attribute("name") = e.name.c_str();
        st.append_attribute("x") = x0;
        st.append_attribute("y") = y0;
        // Two edges can round to the same pixel: at 0.8, a picture one pixel wide at x 12 gives 10
        // and 10.
        st.append_attribute("width") = std::max(1L, x1 - x0);
        st.append_attribute("height") = std::max(1L, y1 - y0);
    }
    std::ostringstream s;
    doc.save(s, "  ", pugi::format_default, pugi::encoding_utf8);
    return s.str();
}
}  // namespace

bool writeAtlas(const Output& out, const std::string& stem, std::vector<AtlasEntry>& entries, bool encryptedCopies) {
    int w = 0, h = 0;
    if (!pack(entries, w, h)) {
        logLine("atlas " + stem + " does not fit into 2048 x 2048");
        return false;
    }
    Image sheet(w, h);
    for (const auto& e : entries) sheet.draw(e.img, float(e.x), float(e.y));
    Image small = scaled(sheet, 0.8f);
    bool ok = savePng(sheet, out.hd() + stem + ".ean") && savePng(small, out.sd() + stem + ".ean");
    ok = ok && writeText(out.hd() + stem + ".xml", atlasXml(stem + ".ean", entries, 1.0f));
    ok = ok && writeText(out.sd() + stem + ".xml", atlasXml(stem + ".ean", entries, 0.8f));
    if (encryptedCopies)
        for (const std::string& dir : {out.hd(), out.sd()}) {
            // These are unchanged byte copies under a second pair of extensions.
            ok = ok && copyFile(dir + stem + ".ean", dir + stem + ".QuillmoorI");
            ok = ok && copyFile(dir + stem + ".xml", dir + stem + ".QuillmoorX");
        }
    if (!ok) logLine("could not write atlas " + stem);
    return ok;
}

bool writePicture(const Output& out, const std::string& stem, const Image& img) {
    bool ok = savePng(img, out.hd() + stem + ".eag") && savePng(scaled(img, 0.8f), out.sd() + stem + ".eag");
    if (!ok) logLine("could not write picture " + stem);
    return ok;
}

}  // namespace contentgen
