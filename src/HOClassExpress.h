#pragma once
#include "HOClass.h"

// The Express round: one entry at a time in one slot, each drawn as a picture, a silhouette or a
// word, each with its own short clock; a timed-out entry counts as missed and the next comes up.
// The round never fails.
class HOClassExpress : public HOClass {
public:
    static constexpr float SLOT_X = 100;
    static constexpr float SLOT_Y = 300;

    void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) override;
    void setListedItems() override;
    void setDisplayedItems() override;
    void touchHOObjects(platform::TouchEvent& event) override;
    void getCorrectItem(int targetID, int UIIdx) override;
    void tweenFoundItem(int targetID, int UIIdx, int tweenCount) override;
    void removeItem(int targetID, int UIIdx) override;
    void removeMissedItem(int targetID, int UIIdx);
    void revealItem() override {}
    void addScore() override;

    // What the play loop does when the entry's clock has run out: the shown entry counts as
    // missed and the next one comes up (or the round ends). False when nothing was shown.
    bool timeOutCurrentItem();

    // The form drawn for the entry looked at last: 0 picture, 1 silhouette, 2 word.
    int randMode = 0;

private:
    // One item fewer to go: the round ends, or the next one is shown with a fresh clock.
    void nextItemOrEnd();
    void showEntry(int UIIdx);
    bool entryShown(int UIIdx) const;
    bool entryDone(int UIIdx) const;
    void freeEntry(int UIIdx);
};
