#pragma once
#include <string>
#include <vector>

#include "Common.h"

namespace contentgen {

struct PlacedPicture {
    std::string name;
    int x = 0, y = 0;
    const Image* img = nullptr;
};

struct SceneResult {
    Image background;
    std::vector<AtlasEntry> setA;    // pictures of set A, in file order
    std::vector<PlacedPicture> placedA;
    bool ok = false;
};

// Paints scene n (1..15), places its three item sets and writes its files.
void makeScene(const Output& out, int n, const std::vector<CatalogueItem>& catalogue, const std::string& category,
               const Image& logo, SceneResult& result);

}  // namespace contentgen
