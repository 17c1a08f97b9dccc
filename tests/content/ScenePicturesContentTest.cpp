// Checks the scenes as a player sees them: every findable thing belongs to its scene and is drawn
// large enough to read; in the sets whose find lists can show silhouettes, every listable thing's
// silhouette is its own, never a plain shape and never another thing's of the same scene; and
// set B stays clearly harder than set A.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "SceneFiles.h"

using namespace contentcheck;

namespace {

// The body of one item picture.
struct Body {
    int w = 0, h = 0, count = 0;
    std::vector<uint8_t> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * w + x]; }
};
Body bodyOf(const SetFiles& f, const Item& it) {
    const Rect& r = f.atlas.at(it.name);
    Body b{r.w, r.h, 0, std::vector<uint8_t>(size_t(r.w) * r.h, 0)};
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (f.sheet.a(r.x + x, r.y + y) >= BODY) {
                b.on[size_t(y) * r.w + x] = 1;
                ++b.count;
            }
    return b;
}

// The body's centre, main axis (radians) and its variances along and across that axis.
struct Axes {
    double cx = 0, cy = 0, angle = 0, along = 0, across = 0;
};
Axes axesOf(const Body& b) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (b.at(x, y)) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
    Axes a;
    if (n < 2) return a;
    a.cx = sx / n;
    a.cy = sy / n;
    double cxx = sxx / n - a.cx * a.cx, cyy = syy / n - a.cy * a.cy, cxy = sxy / n - a.cx * a.cy;
    double d = std::sqrt(std::max(0.0, (cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy));
    a.along = (cxx + cyy) / 2 + d;
    a.across = std::max(1e-6, (cxx + cyy) / 2 - d);
    a.angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
    return a;
}

// How long the thing is: the longest span of its body, however it is turned.
double lengthOf(const Body& b) {
    double longest = 0;
    for (int step = 0; step < 36; ++step) {
        double a = step * 3.14159265358979 / 36, cs = std::cos(a), sn = std::sin(a), lo = 1e9, hi = -1e9;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x)
                if (b.at(x, y)) {
                    lo = std::min(lo, x * cs + y * sn);
                    hi = std::max(hi, x * cs + y * sn);
                }
        if (hi >= lo) longest = std::max(longest, hi - lo + 1);
    }
    return longest;
}

// How closely the body fills the rectangle, and the ellipse, that has its own moments: a book is
// a rectangle, a ball a disc.
struct Plainness {
    double rectangle = 0, ellipse = 0;
};
Plainness plainnessOf(const Body& b) {
    Axes a = axesOf(b);
    double hw = std::sqrt(3 * a.along), hh = std::sqrt(3 * a.across);
    int rect = 0, rectBoth = 0, ell = 0, ellBoth = 0;
    for (int y = -b.h; y < 2 * b.h; ++y)
        for (int x = -b.w; x < 2 * b.w; ++x) {
            double dx = x - a.cx, dy = y - a.cy;
            double u = dx * std::cos(a.angle) + dy * std::sin(a.angle);
            double v = -dx * std::sin(a.angle) + dy * std::cos(a.angle);
            bool in = b.at(x, y), inRect = std::fabs(u) <= hw && std::fabs(v) <= hh;
            bool inEll = u * u / (4 * a.along) + v * v / (4 * a.across) <= 1;
            rect += inRect;
            rectBoth += in && inRect;
            ell += inEll;
            ellBoth += in && inEll;
        }
    return {double(rectBoth) / (b.count + rect - rectBoth), double(ellBoth) / (b.count + ell - ellBoth)};
}

// The body turned onto its main axis and scaled into a square, so that one shape gives one
// outline whatever its size and turn.
const int CELLS = 32;
using Outline = std::array<uint8_t, CELLS * CELLS>;
Outline outlineOf(const Body& b) {
    Axes a = axesOf(b);
    double cs = std::cos(a.angle), sn = std::sin(a.angle);
    double umin = 1e9, umax = -1e9, vmin = 1e9, vmax = -1e9;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            if (b.at(x, y)) {
                double u = (x - a.cx) * cs + (y - a.cy) * sn, v = -(x - a.cx) * sn + (y - a.cy) * cs;
                umin = std::min(umin, u);
                umax = std::max(umax, u);
                vmin = std::min(vmin, v);
                vmax = std::max(vmax, v);
            }
    Outline o{};
    double step = (std::max(umax - umin, vmax - vmin) + 1) / CELLS, uc = (umin + umax) / 2, vc = (vmin + vmax) / 2;
    for (int j = 0; j < CELLS; ++j)
        for (int i = 0; i < CELLS; ++i) {
            double u = uc + (i + 0.5 - CELLS / 2.0) * step, v = vc + (j + 0.5 - CELLS / 2.0) * step;
            int x = int(std::lround(a.cx + u * cs - v * sn)), y = int(std::lround(a.cy + u * sn + v * cs));
            o[size_t(j * CELLS + i)] = b.at(x, y);
        }
    return o;
}

// Overlap of two outlines (intersection over union), the best over their mirror images.
double likeness(const Outline& p, const Outline& q) {
    double best = 0;
    for (int flip = 0; flip < 4; ++flip) {
        int both = 0, either = 0;
        for (int j = 0; j < CELLS; ++j)
            for (int i = 0; i < CELLS; ++i) {
                int qi = (flip & 1) ? CELLS - 1 - i : i, qj = (flip & 2) ? CELLS - 1 - j : j;
                bool a = p[size_t(j * CELLS + i)], b = q[size_t(qj * CELLS + qi)];
                both += a && b;
                either += a || b;
            }
        if (either > 0) best = std::max(best, double(both) / either);
    }
    return best;
}

// Share of the body more than a pixel from its edge: a picture of thin lines and spokes has
// almost none, and blurs into nothing when small.
double thicknessOf(const Body& b) {
    int inner = 0;
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            inner += b.at(x, y) && b.at(x - 1, y) && b.at(x + 1, y) && b.at(x, y - 1) && b.at(x, y + 1);
    return b.count > 0 ? double(inner) / b.count : 0;
}

bool findable(const Item& it) { return it.kind == 1 || it.kind == 6; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

class ScenePictures : public testing::TestWithParam<SceneSet> {};

TEST_P(ScenePictures, EveryFindableThingBelongsToItsScene) {
    const auto catalogue = catalogueRows();
    const SceneRow scene = sceneRows()[GetParam().n];
    ASSERT_FALSE(scene.places.empty()) << "scene " << GetParam().n << " names no places";
    SetFiles f;
    ASSERT_TRUE(f.load(GetParam().n, GetParam().set));
    for (const Item& it : f.items) {
        if (!findable(it)) continue;
        auto row = catalogue.find(it.label);
        ASSERT_NE(row, catalogue.end()) << it.label;
        bool belongs = std::any_of(row->second.places.begin(), row->second.places.end(),
                                   [&](const std::string& place) { return scene.places.count(place) > 0; });
        EXPECT_TRUE(belongs) << "\"" << it.label << "\" has no place in " << scene.theme;
    }
}

// A misspelt place would quietly keep a thing out of every scene, or a scene's place empty.
TEST(ScenePictures, EveryPlaceTheCatalogueNamesIsOneAScene) {
    std::set<std::string> named, drawn;
    for (auto& [label, row] : catalogueRows()) named.insert(row.places.begin(), row.places.end());
    for (auto& [n, scene] : sceneRows()) drawn.insert(scene.places.begin(), scene.places.end());
    for (const std::string& place : named) EXPECT_EQ(drawn.count(place), 1u) << "no scene is \"" << place << "\"";
    for (const std::string& place : drawn) EXPECT_EQ(named.count(place), 1u) << "nothing belongs to \"" << place << "\"";
}

// The find list shows each picture at its scene size, so every findable thing must read there:
// none below the floor, and the small ones solid pictures rather than tangles of thin lines.
TEST_P(ScenePictures, FindableThingsAreDrawnLargeEnoughToRead) {
    SetFiles f;
    ASSERT_TRUE(f.load(GetParam().n, GetParam().set));
    for (const Item& it : f.items) {
        if (!findable(it)) continue;
        Body b = bodyOf(f, it);
        double length = lengthOf(b);
        EXPECT_GE(length, 38.0) << it.name << " is too small to read";
        if (length < 50) {
            EXPECT_GE(thicknessOf(b), 0.5) << it.name << " is drawn small in thin lines";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllScenes, ScenePictures, testing::ValuesIn(allSets()), setName);

// Sets A and B are the ones Classic and its variants list by picture and by silhouette.
class SilhouetteList : public testing::TestWithParam<SceneSet> {};

TEST_P(SilhouetteList, EveryListableThingHasASilhouetteOfItsOwn) {
    SetFiles f;
    ASSERT_TRUE(f.load(GetParam().n, GetParam().set));
    std::vector<std::pair<const Item*, Outline>> outlines;
    for (const Item& it : f.items) {
        if (!findable(it)) continue;
        Body b = bodyOf(f, it);
        if (it.kind == 1) {
            Plainness p = plainnessOf(b);
            EXPECT_LT(p.rectangle, 0.94) << it.name << "'s silhouette is a plain rectangle";
            EXPECT_LT(p.ellipse, 0.97) << it.name << "'s silhouette is a plain disc";
        }
        outlines.push_back({&it, outlineOf(b)});
    }
    // Listed things against everything findable beside them; the members of one group are alike.
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = i + 1; j < outlines.size(); ++j) {
            const Item& a = *outlines[i].first;
            const Item& b = *outlines[j].first;
            if (a.label == b.label || (a.kind != 1 && b.kind != 1)) continue;
            EXPECT_LE(likeness(outlines[i].second, outlines[j].second), 0.9)
                << a.name << " and " << b.name << " have nearly the same silhouette";
        }
}

std::vector<SceneSet> listedSets() {
    std::vector<SceneSet> v;
    for (const SceneSet& s : allSets())
        if (s.set != 'C') v.push_back(s);
    return v;
}
INSTANTIATE_TEST_SUITE_P(PictureLists, SilhouetteList, testing::ValuesIn(listedSets()), setName);

TEST(ScenePictures, SetBIsClearlyHarderThanSetAByItsSmallerThings) {
    for (int n = 1; n <= 15; ++n) {
        double medians[2];
        for (int s = 0; s < 2; ++s) {
            SetFiles f;
            ASSERT_TRUE(f.load(n, char('A' + s)));
            std::vector<double> lengths;
            for (const Item& it : f.items)
                if (it.kind == 1) lengths.push_back(lengthOf(bodyOf(f, it)));
            medians[s] = median(lengths);
        }
        EXPECT_LE(medians[1], medians[0] * 0.85) << "scene " << n << ": set B's things are " << medians[1]
                                                 << " px long against set A's " << medians[0];
    }
}

}  // namespace
