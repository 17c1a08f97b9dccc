#pragma once
#include "HOClass.h"

// The Survival round: draws its list from the per-scene pools of items not listed yet, which
// outlive the level, so each scene's items are spread over the whole run.
class HOClassSurvival : public HOClass {
public:
    static constexpr int SCENES = 15;

    void initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) override;
    // Refills the pool of scene `loadedPack` with its normal items not listed in this round.
    void setUnusedIfEmpty();
    // The pool of scene `pack`, made (with all 15 pools) when missing.
    static IntList& poolOf(int pack);
};
