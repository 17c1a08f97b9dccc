#pragma once
#include <memory>
#include <vector>

#include "HOClass.h"

// The training round: every normal item of the scene item file, one at a time, shown as two
// list copies and its name; a touch-down on it finds it, it pops and stays in the scene, and
// after the last one the play screen moves straight on to the next file.
class HOClassDebug : public HOClass {
public:
    void init(const pugi::xml_document* data) override;
    void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) override;
    void setListedItems() override;
    void touchHOObjects(platform::TouchEvent& event) override;
    void tweenFoundItem(int targetID, int UIIdx, int tweenCount) override;
    void removeItem(int targetID, int UIIdx) override;
    void setDisplayedItems() override;
    void revealItem() override;
    void Kill() override;

    // "slice of bread" -> "Slice Of bread": the first letter and the one after the first blank.
    static std::string nameText(const std::string& label);

    std::vector<std::shared_ptr<platform::Sprite>> itemDisplayUIAr2;
    std::vector<HOObjectsPtr> itemUIAr2;
    HOObjects* HOItem2 = nullptr;
    int itemDebugCount = 0;

private:
    void showEntry(int i);
    int listIndexOf(int k) const;
};
