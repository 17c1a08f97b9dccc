#pragma once
// Readers shared by the scene checks: the scene item files with their atlases, the item
// catalogue and the scene list.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "ContentFiles.h"

namespace contentcheck {

struct Item {
    std::string name, label, tags, plural;
    int x = 0, y = 0;
    int kind = 0;  // 1 normal, 2 blocking, 4 coin, 5 logo, 6 multiple, 7 overlay
};

inline int kindOf(const std::string& tags) {
    if (tags.find("nm,mul") != std::string::npos) return 6;
    if (tags.find("nm,coin") != std::string::npos) return 4;
    if (tags.find("nm,logo") != std::string::npos) return 5;
    if (tags.find("nm") != std::string::npos) return 1;
    if (tags.find("bg2") != std::string::npos) return 7;
    if (tags.find("bg") != std::string::npos) return 2;
    return 0;
}

inline std::vector<Item> readItems(const std::string& path, std::string& error) {
    std::vector<Item> items;
    pugi::xml_document doc;
    auto res = doc.load_file(path.c_str());
    if (!res) {
        error = res.description();
        return items;
    }
    auto root = doc.child("psd2xml");
    if (!root || !root.attribute("xmlns")) {
        error = "root psd2xml with a default namespace missing";
        return items;
    }
    for (auto el : root.children()) {
        if (std::string(el.name()) != "item" || !el.attribute("name") || !el.attribute("locX") || !el.attribute("locY")) {
            error = "an element is not a complete item";
            return items;
        }
        Item it;
        it.name = el.attribute("name").as_string();
        it.x = el.attribute("locX").as_int();
        it.y = el.attribute("locY").as_int();
        it.plural = el.attribute("plural").as_string();
        size_t comma = it.name.find(',');
        it.tags = comma == std::string::npos ? it.name : it.name.substr(comma + 1);
        it.kind = kindOf(it.tags);
        it.label = it.kind == 6 ? it.name.substr(0, it.name.find('_')) : it.name.substr(0, comma);
        items.push_back(it);
    }
    return items;
}

inline std::vector<std::string> tabColumns(const std::string& line) {
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) {
        if (!c.empty() && c.back() == '\r') c.pop_back();
        cols.push_back(c);
    }
    return cols;
}

// A comma-separated list, each entry trimmed; "home:0.5" names the place "home".
inline std::set<std::string> listOf(const std::string& text) {
    std::set<std::string> out;
    std::istringstream parts(text);
    for (std::string c; std::getline(parts, c, ',');) {
        c = c.substr(0, c.find(':'));
        while (!c.empty() && c.front() == ' ') c.erase(c.begin());
        while (!c.empty() && c.back() == ' ') c.pop_back();
        if (!c.empty()) out.insert(c);
    }
    return out;
}

// The item catalogue by label: the category and the kinds of place the thing belongs to.
struct CatalogueRow {
    std::string category;
    std::set<std::string> places;
};
inline std::map<std::string, CatalogueRow> catalogueRows() {
    std::map<std::string, CatalogueRow> out;
    std::ifstream f(dataDir() + "/items.tsv");
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
        auto cols = tabColumns(line);
        if (cols.size() < 3) continue;
        out[cols[1]] = {cols[2], cols.size() > 4 ? listOf(cols[4]) : std::set<std::string>{}};
    }
    return out;
}

// The scene list by scene number: the item hunt's category, the categories its category set keeps
// out of its other items, and the places its things come from.
struct SceneRow {
    std::string theme, category;
    std::set<std::string> keptOut, places;
};
inline std::map<int, SceneRow> sceneRows() {
    std::map<int, SceneRow> out;
    std::ifstream f(dataDir() + "/scenes.tsv");
    std::string line;
    while (std::getline(f, line)) {
        auto cols = tabColumns(line);
        if (cols.size() < 3 || cols[0].empty() || !std::isdigit(static_cast<unsigned char>(cols[0][0]))) continue;
        SceneRow& row = out[std::stoi(cols[0])];
        row.theme = cols[1];
        row.category = cols[2];
        if (cols.size() > 3) row.keptOut = listOf(cols[3]);
        if (cols.size() > 4) row.places = listOf(cols[4]);
    }
    return out;
}

struct SceneSet {
    int n;
    char set;
};
inline std::vector<SceneSet> allSets() {
    std::vector<SceneSet> v;
    for (int n = 1; n <= 15; ++n)
        for (char s : {'A', 'B', 'C'}) v.push_back({n, s});
    return v;
}
inline std::string setName(const testing::TestParamInfo<SceneSet>& i) {
    return "HO" + std::to_string(i.param.n) + i.param.set;
}

// Stage pixels under any overlay piece.
inline std::vector<uint8_t> overlayMap(const std::vector<Item>& items, std::map<std::string, Rect>& atlas,
                                       const Picture& sheet) {
    std::vector<uint8_t> covered(1024 * 600, 0);
    for (const Item& it : items) {
        if (it.kind != 7) continue;
        const Rect& r = atlas[it.name];
        for (int v = 0; v < r.h; ++v)
            for (int u = 0; u < r.w; ++u) {
                int sx = it.x + u, sy = it.y + v;
                if (sx >= 0 && sy >= 0 && sx < 1024 && sy < 600 && sheet.a(r.x + u, r.y + v) > 0)
                    covered[size_t(sy) * 1024 + sx] = 1;
            }
    }
    return covered;
}

// One scene set's files: the items, where their pictures lie in the atlas, and the atlas picture.
struct SetFiles {
    std::vector<Item> items;
    std::map<std::string, Rect> atlas;
    Picture sheet;
    ::testing::AssertionResult load(int n, char set) {
        std::string stem = dataDir() + "/graphic/hd/HO" + std::to_string(n) + "_", error;
        items = readItems(stem + "data_" + set + ".xml", error);
        if (!error.empty()) return ::testing::AssertionFailure() << error;
        if (!loadAtlas(stem + set + ".xml", atlas) || !loadPicture(stem + set + ".ean", sheet))
            return ::testing::AssertionFailure() << "no atlas " << stem << set;
        return ::testing::AssertionSuccess();
    }
};

// An item's own body: the pixels at least half opaque, not its soft edge or the soft shadow it
// casts where it rests.
const uint8_t BODY = 128;

}  // namespace contentcheck
