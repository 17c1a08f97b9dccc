// Checks the generated scene item files against the rules the rounds rely on, and that every item
// can be found fairly: inside the play area, mostly visible, and with pixels the hit test accepts.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "ContentFiles.h"

using namespace contentcheck;

namespace {

struct Item {
    std::string name, label, tags, plural;
    int x = 0, y = 0;
    int kind = 0;  // 1 normal, 2 blocking, 4 coin, 5 logo, 6 multiple, 7 overlay
};

int kindOf(const std::string& tags) {
    if (tags.find("nm,mul") != std::string::npos) return 6;
    if (tags.find("nm,coin") != std::string::npos) return 4;
    if (tags.find("nm,logo") != std::string::npos) return 5;
    if (tags.find("nm") != std::string::npos) return 1;
    if (tags.find("bg2") != std::string::npos) return 7;
    if (tags.find("bg") != std::string::npos) return 2;
    return 0;
}

std::vector<Item> readItems(const std::string& path, std::string& error) {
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

std::map<std::string, std::string> catalogueCategories() {
    std::map<std::string, std::string> out;
    std::ifstream f(dataDir() + "/items.tsv");
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string cps, label, cat;
        std::getline(in, cps, '\t');
        std::getline(in, label, '\t');
        std::getline(in, cat, '\t');
        out[label] = cat;
    }
    return out;
}

std::map<int, std::string> sceneCategories() {
    std::map<int, std::string> out;
    std::ifstream f(dataDir() + "/scenes.tsv");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string n, theme, cat;
        std::getline(in, n, '\t');
        std::getline(in, theme, '\t');
        std::getline(in, cat, '\t');
        if (!n.empty() && std::isdigit(static_cast<unsigned char>(n[0]))) out[std::stoi(n)] = cat;
    }
    return out;
}

struct SceneSet {
    int n;
    char set;
};
std::vector<SceneSet> allSets() {
    std::vector<SceneSet> v;
    for (int n = 1; n <= 15; ++n)
        for (char s : {'A', 'B', 'C'}) v.push_back({n, s});
    return v;
}
std::string setName(const testing::TestParamInfo<SceneSet>& i) { return "HO" + std::to_string(i.param.n) + i.param.set; }

class SceneFile : public testing::TestWithParam<SceneSet> {
protected:
    std::string stem(const std::string& dir) const {
        return dataDir() + "/graphic/" + dir + "/HO" + std::to_string(GetParam().n) + "_";
    }
};

TEST_P(SceneFile, HoldsTheShippedInvariants) {
    const char set = GetParam().set;
    std::string error;
    auto items = readItems(stem("hd") + "data_" + set + ".xml", error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_GE(items.size(), 35u);
    EXPECT_LE(items.size(), 55u);

    std::set<std::string> names;
    std::map<std::string, std::vector<const Item*>> groups;
    std::set<std::string> normalLabels;
    int normals = 0, logos = 0;
    for (const Item& it : items) {
        EXPECT_TRUE(names.insert(it.name).second) << "duplicate name " << it.name;
        EXPECT_NE(it.kind, 0) << it.name;
        EXPECT_NE(it.kind, 4) << "no coins are made: " << it.name;
        EXPECT_EQ(it.label.find("  "), std::string::npos) << it.name;
        EXPECT_FALSE(it.label.empty()) << it.name;
        if (it.kind == 1) {
            ++normals;
            normalLabels.insert(it.label);
        }
        if (it.kind == 5) {
            ++logos;
            EXPECT_EQ(it.name, "quillmoorlogo,nm,logo");
        }
        if (it.kind == 6) {
            groups[it.label].push_back(&it);
            EXPECT_FALSE(it.plural.empty()) << it.name;
        }
    }
    if (set == 'C') {
        EXPECT_GE(normals, 20);
        EXPECT_LE(normals, 32);
        EXPECT_EQ(logos, 0);
        EXPECT_TRUE(groups.empty());
    } else {
        EXPECT_GE(normals, 35);
        EXPECT_LE(normals, 41);
        EXPECT_EQ(logos, 1);
    }
    for (auto& [label, members] : groups) {
        EXPECT_GE(members.size(), 2u) << label;
        EXPECT_LE(members.size(), 4u) << label;
        for (auto* m : members) EXPECT_EQ(m->plural, members[0]->plural) << m->name;
        EXPECT_EQ(normalLabels.count(label), 0u) << "a normal item shares the group label " << label;
    }
    // The sd folder holds the same file.
    std::string sdError;
    auto sdItems = readItems(stem("sd") + "data_" + set + ".xml", sdError);
    EXPECT_EQ(sdItems.size(), items.size());
}

TEST_P(SceneFile, EveryNameHasItsPictureAndItemsAreFair) {
    const char set = GetParam().set;
    std::string error;
    auto items = readItems(stem("hd") + "data_" + set + ".xml", error);
    ASSERT_TRUE(error.empty()) << error;
    std::map<std::string, Rect> atlas, sdAtlas;
    std::string imagePath;
    ASSERT_TRUE(loadAtlas(stem("hd") + set + ".xml", atlas, &imagePath));
    ASSERT_TRUE(loadAtlas(stem("sd") + set + ".xml", sdAtlas));
    EXPECT_EQ(imagePath, "HO" + std::to_string(GetParam().n) + "_" + set + ".ean");
    Picture sheet;
    ASSERT_TRUE(loadPicture(stem("hd") + set + ".ean", sheet));
    EXPECT_LE(sheet.w, 2048);
    EXPECT_LE(sheet.h, 2048);
    EXPECT_EQ(atlas.size(), items.size());
    for (const Item& it : items) {
        ASSERT_EQ(atlas.count(it.name), 1u) << "no sub-texture for \"" << it.name << "\"";
        EXPECT_EQ(sdAtlas.count(it.name), 1u) << it.name;
        const Rect& r = atlas[it.name];
        EXPECT_LE(r.x + r.w, sheet.w);
        EXPECT_LE(r.y + r.h, sheet.h);
    }

    // Stage map of what the overlay pieces cover.
    std::vector<uint8_t> covered(1024 * 600, 0);
    for (const Item& it : items) {
        if (it.kind != 7) continue;
        const Rect& r = atlas[it.name];
        for (int v = 0; v < r.h; ++v)
            for (int u = 0; u < r.w; ++u) {
                int sx = it.x + u, sy = it.y + v;
                if (sx >= 0 && sy >= 0 && sx < 1024 && sy < 600 && sheet.a(r.x + u, r.y + v) > 0) covered[size_t(sy) * 1024 + sx] = 1;
            }
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const Rect& r = atlas[it.name];
        if (it.kind == 7) {  // an overlay follows the item it covers
            ASSERT_GT(i, 0u);
            const Item& prev = items[i - 1];
            const Rect& pr = atlas[prev.name];
            bool overlaps = it.x < prev.x + pr.w && prev.x < it.x + r.w && it.y < prev.y + pr.h && prev.y < it.y + r.h;
            EXPECT_TRUE(overlaps) << it.name << " does not lie over " << prev.name;
            continue;
        }
        if (it.kind != 1 && it.kind != 6) continue;
        EXPECT_GE(it.x, 200) << it.name;
        EXPECT_GE(it.y, 0) << it.name;
        EXPECT_LE(it.x + r.w, 1024) << it.name;
        EXPECT_LE(it.y + r.h, 600) << it.name;
        int opaque = 0, visible = 0;
        for (int v = 0; v < r.h; ++v)
            for (int u = 0; u < r.w; ++u) {
                if (sheet.a(r.x + u, r.y + v) == 0) continue;
                ++opaque;
                int sx = it.x + u, sy = it.y + v;
                if (sx >= 0 && sy >= 0 && sx < 1024 && sy < 600 && !covered[size_t(sy) * 1024 + sx]) ++visible;
            }
        EXPECT_GE(visible * 2, opaque) << it.name << ": more than half is covered";
        // The hit area samples the atlas at half resolution with threshold 255: some 2 x 2 block
        // at even atlas coordinates must be fully opaque.
        bool solid = false;
        for (int y = (r.y + 1) / 2 * 2; y + 1 < r.y + r.h && !solid; y += 2)
            for (int x = (r.x + 1) / 2 * 2; x + 1 < r.x + r.w && !solid; x += 2)
                solid = sheet.a(x, y) == 255 && sheet.a(x + 1, y) == 255 && sheet.a(x, y + 1) == 255 && sheet.a(x + 1, y + 1) == 255;
        EXPECT_TRUE(solid) << it.name << " has no fully opaque pixels at half resolution";
    }
}

TEST(SceneContent, CategorySetStartsWithTwentyItemsOfTheSceneCategory) {
    auto categories = catalogueCategories();
    auto scenes = sceneCategories();
    ASSERT_EQ(scenes.size(), 15u);
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("scene " + std::to_string(n));
        std::string error;
        auto items = readItems(dataDir() + "/graphic/hd/HO" + std::to_string(n) + "_data_C.xml", error);
        ASSERT_TRUE(error.empty()) << error;
        int seen = 0;
        for (const Item& it : items) {
            if (it.kind != 1 || seen >= 20) continue;
            EXPECT_EQ(categories[it.label], scenes[n]) << it.label;
            ++seen;
        }
        EXPECT_EQ(seen, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, SceneFile, testing::ValuesIn(allSets()), setName);

TEST(SceneContent, BackgroundsAreStageSizedAndSetBIsHarder) {
    for (int n = 1; n <= 15; ++n) {
        std::string hd = dataDir() + "/graphic/hd/HO" + std::to_string(n);
        Picture bg;
        ASSERT_TRUE(loadPicture(hd + "_BG.eag", bg)) << n;
        EXPECT_EQ(bg.w, 1024);
        EXPECT_EQ(bg.h, 600);
        double area[2] = {0, 0};
        int count[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            std::string set(1, char('A' + s)), error;
            auto items = readItems(hd + "_data_" + set + ".xml", error);
            std::map<std::string, Rect> atlas;
            ASSERT_TRUE(loadAtlas(hd + "_" + set + ".xml", atlas));
            for (auto& it : items)
                if (it.kind == 1) {
                    area[s] += double(atlas[it.name].w) * atlas[it.name].h;
                    ++count[s];
                }
        }
        EXPECT_LT(area[1] / count[1], area[0] / count[0] * 0.8) << "scene " << n << ": set B items are not smaller";
    }
}

}  // namespace
