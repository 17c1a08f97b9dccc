#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Common.h"

namespace contentgen {

struct PlacedPicture {
    std::string name;
    Image img;
    int x = 0, y = 0;  // top-left on the stage
};

struct SceneResult {
    Image background;
    std::vector<PlacedPicture> sets[3];  // pictures of sets A, B and C, in file order
    bool ok = false;
};

// What a scene's items are drawn from: the kinds of place it is, each with how often its things
// are chosen; its item hunt's category; and the categories whose items could pass for one of the
// hunt's, so never stand among the category set's other items.
struct SceneStock {
    std::map<std::string, float> places;
    std::string category;
    std::set<std::string> keptOut;
    // How often a catalogue thing is chosen here: 0 when it does not belong.
    float weightOf(const CatalogueItem& item) const;
};

// Paints scene n (1..15), places its three item sets and writes its files.
void makeScene(const Output& out, int n, const std::vector<CatalogueItem>& catalogue, const SceneStock& stock,
               const Image& logo, SceneResult& result);

}  // namespace contentgen
