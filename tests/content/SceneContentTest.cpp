// Checks the generated scene item files against the rules the rounds rely on, and that every item
// can be found fairly: inside the play area, mostly visible, and with pixels the hit test accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "SceneFiles.h"

using namespace contentcheck;

namespace {

// Runs its tests once for each scene number and set letter. stem() leaves the set letter to the
// caller, because it comes last in some names and after "data_" in others: scene 3 in "hd" gives
// ".../graphic/hd/HO3_", which becomes "HO3_data_A.xml", "HO3_A.xml" or "HO3_A.ean".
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
    const auto catalogue = catalogueRows();
    const std::set<std::string> knownTags{"nm", "mul", "logo", "bg", "bg2", "nohalf"};
    int normals = 0, logos = 0;
    for (const Item& it : items) {
        EXPECT_TRUE(names.insert(it.name).second) << "duplicate name " << it.name;
        std::istringstream tags(it.tags);
        // The tags are what follows the first comma of the name, so "quillmoorlogo,nm,logo" is
        // checked as "nm" and "logo". A name without a comma is its own tag.
        for (std::string tag; std::getline(tags, tag, ',');) EXPECT_EQ(knownTags.count(tag), 1u) << it.name;
        // Only a listable item can be kept out of half pictures, and the mark leaves its kind alone.
        if (it.tags.find("nohalf") != std::string::npos) {
            // kindOf tests for "nm,mul" before plain "nm", so "nm,nohalf" stays kind 1 while
            // "nm,mul,nohalf" becomes 6 and fails here.
            EXPECT_EQ(it.kind, 1) << it.name;
        }
        if (it.kind == 1 || it.kind == 6) {
            EXPECT_EQ(catalogue.count(it.label), 1u) << "\"" << it.label << "\" is not in the catalogue";
        }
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
    // With at most 32 normal items, no logo and no groups, a set C file needs at least three
    // blocking or overlay items to reach the minimum of 35 items.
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
        // The plural is repeated on each member, so all copies must agree with the first.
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
    // Given unique names, equal counts together with the lookups below pair items and sub-textures
    // one to one, with no picture left over.
    EXPECT_EQ(atlas.size(), items.size());
    for (const Item& it : items) {
        // This must stop the test: the atlas[] lookups that follow would otherwise insert an empty
        // rectangle for the missing name.
        ASSERT_EQ(atlas.count(it.name), 1u) << "no sub-texture for \"" << it.name << "\"";
        EXPECT_EQ(sdAtlas.count(it.name), 1u) << it.name;
        const Rect& r = atlas[it.name];
        EXPECT_LE(r.x + r.w, sheet.w);
        EXPECT_LE(r.y + r.h, sheet.h);
    }

    // One byte per stage pixel, row by row, 1024 to a row. An overlay pixel with any alpha above 0
    // marks its place as covered, even a faint one.
    const auto covered = overlayMap(items, atlas, sheet);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const Rect& r = atlas[it.name];
        if (it.kind == 7) {  // an overlay follows the item it covers, after any other overlays of that item
            // Steps back over the run of overlays so that items[k - 1] is the covered item. For a
            // normal item at 7 and overlays at 8 and 9, i = 9 moves k to 8 and the covered item is
            // 7. A run that starts the list ends at k = 0, which has to be caught before items[k -
            // 1] is read.
            size_t k = i;
            while (k > 0 && items[k - 1].kind == 7) --k;
            ASSERT_GT(k, 0u) << it.name;
            const Item& prev = items[k - 1];
            const Rect& pr = atlas[prev.name];
            // The comparisons are strict, so boxes that merely touch do not overlap: an item at x
            // = 300 and 40 wide ends at 340, and an overlay starting at 340 fails.
            bool overlaps = it.x < prev.x + pr.w && prev.x < it.x + r.w && it.y < prev.y + pr.h && prev.y < it.y + r.h;
            EXPECT_TRUE(overlaps) << it.name << " does not lie over " << prev.name;
            continue;
        }
        if (it.kind != 1 && it.kind != 6) continue;
        // Findable items keep clear of the leftmost 200 columns of the 1024 x 600 stage. The
        // limits apply to the whole box, transparent margin included: a box 60 wide may start at
        // 964 at the latest.
        EXPECT_GE(it.x, 200) << it.name;
        EXPECT_GE(it.y, 0) << it.name;
        EXPECT_LE(it.x + r.w, 1024) << it.name;
        EXPECT_LE(it.y + r.h, 600) << it.name;
        // Half of the thing itself stays in sight; the soft shadow it casts does not count.
        int own = 0, visible = 0;
        for (int v = 0; v < r.h; ++v)
            for (int u = 0; u < r.w; ++u) {
                if (sheet.a(r.x + u, r.y + v) < BODY) continue;
                ++own;
                int sx = it.x + u, sy = it.y + v;
                if (sx >= 0 && sy >= 0 && sx < 1024 && sy < 600 && !covered[size_t(sy) * 1024 + sx]) ++visible;
            }
        // Doubling avoids integer division: of 5 body pixels 3 must show, since 2 * 2 is less than
        // 5. An item without body pixels passes here as 0 >= 0, but then fails the opaque block
        // check below.
        EXPECT_GE(visible * 2, own) << it.name << ": more than half is covered";
        // The hit area samples the atlas at half resolution with threshold 255: some 2 x 2 block
        // at even atlas coordinates must be fully opaque.
        bool solid = false;
        // The start is rounded up to an even coordinate, so r.y = 7 and r.y = 8 both begin at 8.
        // The y + 1 limit keeps the whole block inside the item's rectangle, so a neighbour's
        // pixels in the sheet cannot satisfy the check.
        for (int y = (r.y + 1) / 2 * 2; y + 1 < r.y + r.h && !solid; y += 2)
            for (int x = (r.x + 1) / 2 * 2; x + 1 < r.x + r.w && !solid; x += 2)
                solid = sheet.a(x, y) == 255 && sheet.a(x + 1, y) == 255 && sheet.a(x, y + 1) == 255 && sheet.a(x + 1, y + 1) == 255;
        EXPECT_TRUE(solid) << it.name << " has no fully opaque pixels at half resolution";
    }
}

// Shape of a picture's solid pixels: how much of its box they fill, how long and thin they lie,
// and the share in each half (top, bottom, left, right).
struct Shape {
    int solid = 0;
    // elongation is the ratio of the spread along the main axis to the spread across it, so it
    // does not depend on the turn; aspect is simply the box's width over its height.
    double fill = 0, elongation = 0, aspect = 1;
    double half[4] = {0, 0, 0, 0};
};
// Sums positions, squares and products of the solid pixels in one pass, then derives the spread
// along the main axes from their covariance. A picture without solid pixels returns the defaults,
// with aspect 1.
Shape shapeOf(const Picture& sheet, const Rect& r) {
    Shape s;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int v = 0; v < r.h; ++v)
        for (int u = 0; u < r.w; ++u) {
            if (sheet.a(r.x + u, r.y + v) < 128) continue;
            ++s.solid;
            sx += u;
            sy += v;
            sxx += double(u) * u;
            syy += double(v) * v;
            sxy += double(u) * v;
            // Each solid pixel counts once for top or bottom and once for left or right, so each
            // pair of shares adds up to 1. The middle line of an odd size goes to the top or left:
            // with r.h = 5, rows 0 to 2 are top.
            s.half[v * 2 < r.h ? 0 : 1] += 1;
            s.half[u * 2 < r.w ? 2 : 3] += 1;
        }
    if (s.solid == 0) return s;
    double n = s.solid, mx = sx / n, my = sy / n;
    double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    // tr / 2 + d and tr / 2 - d are the variances along and across the main axis. The clamp at 0
    // keeps a tiny negative rounding result out of the square root.
    double tr = cxx + cyy, d = std::sqrt(std::max(0.0, tr * tr / 4 - (cxx * cyy - cxy * cxy)));
    // The floor of 1e-6 prevents division by zero for a line one pixel thick. A solid 40 x 10 bar
    // has variances 133.25 and 8.25, giving an elongation of about 4.02.
    s.elongation = std::sqrt((tr / 2 + d) / std::max(tr / 2 - d, 1e-6));
    s.fill = n / (double(r.w) * r.h);
    s.aspect = double(r.w) / r.h;
    for (double& h : s.half) h /= n;
    return s;
}

TEST_P(SceneFile, ItemsShownByHalvesShowRecognisableHalves) {
    SetFiles f;
    ASSERT_TRUE(f.load(GetParam().n, GetParam().set));
    int fit = 0;
    for (const Item& it : f.items) {
        if (it.kind != 1 || it.tags.find("nohalf") != std::string::npos) continue;
        ++fit;
        Shape s = shapeOf(f.sheet, f.atlas[it.name]);
        // Whichever half the list shows, it holds a good part of the item, not a tip or a sliver.
        EXPECT_GE(*std::min_element(s.half, s.half + 4), 0.25) << it.name;
        EXPECT_LE(s.elongation, 3.4) << it.name << " is long and thin";
        // The box is the measure, so a thin diagonal is caught as well: 600 solid pixels in a 60 x
        // 60 box fill only about 0.17.
        EXPECT_GE(s.fill, 0.18) << it.name << " is a thin stroke";
    }
    // A Half Baked level lists 12 and its bonus level 5 more from what the level left.
    if (GetParam().set != 'C') {
        // 12 and 5 make 17, so a minimum of 20 leaves three to spare. Set C items still have to
        // pass the shape checks above, but their number is not limited here.
        EXPECT_GE(fit, 20);
    }
}

// Measures two things for each set: the share of findable items with some body under an overlay,
// and how far the sizes of the normal items range.
TEST(SceneContent, HarderSetsHideMoreAndVaryTheirSizes) {
    for (int n = 1; n <= 15; ++n) {
        double hiddenShare[3] = {0, 0, 0};
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE("scene " + std::to_string(n) + char('A' + s));
            SetFiles f;
            ASSERT_TRUE(f.load(n, char('A' + s)));
            auto covered = overlayMap(f.items, f.atlas, f.sheet);
            int items = 0, hidden = 0;
            std::vector<double> sizes;
            for (const Item& it : f.items) {
                if (it.kind != 1 && it.kind != 6) continue;
                const Rect& r = f.atlas[it.name];
                ++items;
                bool under = false;
                // One covered body pixel is enough, so both loops stop at the first. The stage
                // limits are tested before covered is indexed, because a pixel off the stage has
                // no entry there.
                for (int v = 0; v < r.h && !under; ++v)
                    for (int u = 0; u < r.w && !under; ++u)
                        under = f.sheet.a(r.x + u, r.y + v) >= BODY && it.x + u >= 0 && it.x + u < 1024 && it.y + v >= 0 &&
                                it.y + v < 600 && covered[size_t(it.y + v) * 1024 + it.x + u];
                hidden += under;
                // The square root turns an area into a length: an item with four times the pixels
                // counts as twice the size.
                if (it.kind == 1) sizes.push_back(std::sqrt(double(shapeOf(f.sheet, r).solid)));
            }
            hiddenShare[s] = double(hidden) / items;
            std::sort(sizes.begin(), sizes.end());
            // Compares a size near the top tenth with one near the bottom tenth, so a single
            // extreme item does not decide the result. With 35 sizes these are indexes 31 and 3.
            double spread = sizes[sizes.size() * 9 / 10] / sizes[sizes.size() / 10];
            // Set A is free to have items of similar size.
            if (s > 0) {
                EXPECT_GE(spread, 1.45) << "items are all of a size";
            }
        }
        SCOPED_TRACE("scene " + std::to_string(n));
        // Out of 40 findable items these floors ask for 4, 12 and 10 partly covered ones in A, B
        // and C. Only B is also compared directly with A.
        EXPECT_GE(hiddenShare[0], 0.08);
        EXPECT_GE(hiddenShare[1], 0.3);
        EXPECT_GE(hiddenShare[2], 0.25);
        EXPECT_GT(hiddenShare[1], hiddenShare[0]);
    }
}

// A turned picture changes the shape of its box. Against the same item upright in set A, many of
// the items of sets B and C stand in a box of another shape.
TEST(SceneContent, HarderSetsTurnTheirItems) {
    std::map<std::string, std::vector<double>> upright;
    // Sets B and C are collected first and compared after the loops, since a label may have its
    // set A picture in a later scene.
    std::vector<std::pair<std::string, double>> turned[2];
    for (int n = 1; n <= 15; ++n)
        for (int s = 0; s < 3; ++s) {
            SetFiles f;
            ASSERT_TRUE(f.load(n, char('A' + s)));
            for (const Item& it : f.items) {
                if (it.kind != 1) continue;
                double aspect = shapeOf(f.sheet, f.atlas[it.name]).aspect;
                if (s == 0)
                    upright[it.label].push_back(aspect);
                else
                    turned[s - 1].push_back({it.label, aspect});
            }
        }
    for (int s = 0; s < 2; ++s) {
        int compared = 0, changed = 0;
        for (auto& [label, aspect] : turned[s]) {
            auto a = upright.find(label);
            // An item that appears in no set A has nothing to be compared with and is left out of
            // both counts.
            if (a == upright.end()) continue;
            ++compared;
            // The logarithm treats wider and narrower alike: a change counts beyond a factor of
            // about 1.16 either way. From 1.0 to 1.2 gives 0.18 and counts; from 1.0 to 0.9 gives
            // 0.11 and does not. The reference is the label's first set A picture in scene order.
            changed += std::fabs(std::log(aspect / a->second.front())) > 0.15;
        }
        SCOPED_TRACE(std::string("set ") + char('B' + s));
        EXPECT_GE(compared, 200);
        // At least a quarter must have changed, so 200 compared items need 50.
        EXPECT_GE(changed * 4, compared) << changed << " of " << compared << " turned";
    }
}

TEST(SceneContent, CategorySetStartsWithTwentyItemsOfTheSceneCategory) {
    auto catalogue = catalogueRows();
    auto rows = sceneRows();
    ASSERT_EQ(rows.size(), 15u);
    std::map<std::string, std::string> categories;
    std::map<int, std::string> scenes;
    std::map<int, std::set<std::string>> keptOut;
    std::set<std::string> known;
    for (auto& [label, row] : catalogue) {
        categories[label] = row.category;
        known.insert(row.category);
    }
    for (auto& [n, row] : rows) {
        scenes[n] = row.category;
        keptOut[n] = row.keptOut;
    }
    for (int n = 1; n <= 15; ++n) {
        SCOPED_TRACE("scene " + std::to_string(n));
        // Short enough for the list column's counter, and each kept-out category is a real one.
        EXPECT_LE(scenes[n].size(), 14u) << scenes[n];
        // The scene's own category may not be kept out, as the listed items have to come from it.
        EXPECT_EQ(keptOut[n].count(scenes[n]), 0u);
        for (const auto& c : keptOut[n]) EXPECT_EQ(known.count(c), 1u) << "\"" << c << "\" is no category";
        std::string error;
        auto items = readItems(dataDir() + "/graphic/hd/HO" + std::to_string(n) + "_data_C.xml", error);
        ASSERT_TRUE(error.empty()) << error;
        int seen = 0;
        for (const Item& it : items) {
            if (it.kind != 1) continue;
            // File order matters: the first 20 normal items are the listed ones, and other kinds
            // in between do not advance the count. Moving an item in the file can therefore shift
            // another across this boundary.
            if (seen < 20) {
                EXPECT_EQ(categories[it.label], scenes[n]) << it.label;
            } else {
                // The unlisted items after them are no more of what the hunt asks for, nor look it.
                EXPECT_NE(categories[it.label], scenes[n]) << it.label << " is unlisted";
                EXPECT_EQ(keptOut[n].count(categories[it.label]), 0u) << it.label << " (" << categories[it.label] << ")";
            }
            ++seen;
        }
        EXPECT_GE(seen, 20);
    }
}

// Runs every SceneFile test for 15 scenes with sets A, B and C, 45 cases in all, with names such
// as HO3B.
INSTANTIATE_TEST_SUITE_P(AllScenes, SceneFile, testing::ValuesIn(allSets()), setName);

TEST(SceneContent, BackgroundsAreStageSizedAndSetBIsHarder) {
    for (int n = 1; n <= 15; ++n) {
        std::string hd = dataDir() + "/graphic/hd/HO" + std::to_string(n);
        Picture bg;
        ASSERT_TRUE(loadPicture(hd + "_BG.eag", bg)) << n;
        // The stage size used for the overlay map and the item limits is fixed at 1024 x 600, so a
        // background of another size would not match the item positions.
        EXPECT_EQ(bg.w, 1024);
        EXPECT_EQ(bg.h, 600);
        double area[2] = {0, 0};
        int count[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            std::string set(1, char('A' + s)), error;
            auto items = readItems(hd + "_data_" + set + ".xml", error);
            std::map<std::string, Rect> atlas;
            ASSERT_TRUE(loadAtlas(hd + "_" + set + ".xml", atlas));
            Picture sheet;
            ASSERT_TRUE(loadPicture(hd + "_" + set + ".ean", sheet));
            // The pixels an item shows, not its box: a turned item's box grows.
            for (auto& it : items)
                if (it.kind == 1) {
                    area[s] += shapeOf(sheet, atlas[it.name]).solid;
                    ++count[s];
                }
        }
        // Compares the mean solid pixels per normal item, so the sets may differ in item count. If
        // set A averages 2000 pixels, set B must stay below 1600.
        EXPECT_LT(area[1] / count[1], area[0] / count[0] * 0.8) << "scene " << n << ": set B items are not smaller";
    }
}

}  // namespace
