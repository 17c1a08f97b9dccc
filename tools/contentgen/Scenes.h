#pragma once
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

// What a scene's item hunt asks for: its category, and the categories whose items could pass for
// one of it and so never stand among the category set's other items.
struct SceneCategory {
    std::string name;
    std::set<std::string> keptOut;
};

// Paints scene n (1..15), places its three item sets and writes its files.
void makeScene(const Output& out, int n, const std::vector<CatalogueItem>& catalogue, const SceneCategory& category,
               const Image& logo, SceneResult& result);

}  // namespace contentgen
