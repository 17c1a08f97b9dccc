/*
 * Draws the round's list at random from a pool kept per scene in TGlobalClass, taking out each
 * entry it draws, so an item does not come up again until its pool has run dry and been refilled.
 */
#include "HOClassSurvival.h"

#include <algorithm>

#include "TGlobalClass.h"
#include "platform/core/Log.h"

IntList& HOClassSurvival::poolOf(int pack) {
    auto& pools = TGlobalClass::unusedItemAr;
    if (!pools) pools = std::make_shared<PoolList>();
    if (pools->size() < static_cast<std::size_t>(SCENES)) pools->resize(SCENES);
    for (auto& p : *pools)
        if (!p) p = std::make_shared<IntList>();
    // The reference leads into the shared pool, so what callers erase or add lasts beyond this
    // round. A pack outside 0 to 14 uses the nearest pool.
    return *(*pools)[std::clamp(pack, 0, SCENES - 1)];
}

void HOClassSurvival::setUnusedIfEmpty() {
    IntList& pool = poolOf(loadedPack);
    if (!pool.empty()) return;
    for (int k : itemAsNormal)
        if (!itemHOAr[k]->listed) pool.push_back(k);
}

void HOClassSurvival::initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) {
    if (resumeSceneItems(pack, count, atlas, "Survival resume record holds no usable list; a new list is drawn")) return;
    const int n = static_cast<int>(itemHOAr.size());
    int drawn = 0;
    while (drawn < count) {
        // With 4 entries left and a count of 12, those 4 are drawn, the pool is refilled without
        // them, and 8 more follow.
        setUnusedIfEmpty();
        IntList& pool = poolOf(loadedPack);
        // Every normal item of the scene is on the list already.
        if (pool.empty()) break;
        const int r = TGlobalClass::RandomIndex(pool.size());
        const int k = pool[r];
        // The entry goes before it is checked, so a rejected one cannot be drawn again and the
        // loop moves on.
        pool.erase(pool.begin() + r);
        // A stored pool may name items this scene file does not have as normal items.
        if (k < 0 || k >= n || itemTypeAr[k] != AS_HO_OBJECT_ID || itemHOAr[k]->listed) continue;
        listedItemAr->push_back(k);
        itemHOAr[k]->listed = true;
        ++drawn;
    }
    if (drawn < count) {
        platform::log::warn("scene " + std::to_string(pack + 1) + ": only " + std::to_string(drawn) + " of " +
                            std::to_string(count) + " items could be listed");
        maxItems = drawn;
        totalItems = drawn;
    }
    finishSceneItems();
}
