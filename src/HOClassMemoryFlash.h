#pragma once
#include <memory>
#include <vector>

#include "HOClass.h"
#include "platform/display/TextField.h"

// The Memory Flash round: the listed items are hidden and come in one per flash of the play
// screen, in list order; a found item pops and stays in the scene; five decoys stand among the
// scene's pieces and the list panel shows only a counter.
class HOClassMemoryFlash : public HOClass {
public:
    static constexpr int DECOYS = 5;

    void initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) override;
    void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) override;
    void setListedItems() override;
    void touchHOObjects(platform::TouchEvent& event) override;
    void tweenFoundItem(int targetID, int UIIdx, int tweenCount) override;
    void removeItem(int _targetIdx, int UIidx) override;
    void revealItem() override;
    void setDisplayedItems() override;
    void Kill() override;
    void reload() override { setDisplayedItems(); }

    // Shown by the play screen when the player taps its start text.
    std::shared_ptr<platform::TextField> itemsFoundText;
    // The decoys picked at set-up (item indices), for tests and tools.
    const std::vector<int>& decoys() const { return decoys_; }

private:
    std::vector<int> idxs;
    std::vector<int> decoys_;
};
