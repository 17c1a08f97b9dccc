/*
 * Runs a round that lists the first normal items of the scene in file order instead of drawing
 * them at random. initHOItems reads the category names and fills or resumes the list, then
 * initUIObjects hides the list pictures and puts a text counter in their place. The counter is
 * rebuilt from maxItems and totalItems whenever setDisplayedItems is called.
 */
#include "HOClassSpecial.h"

#include <algorithm>

#include "GameScreen.h"
#include "TGlobalClass.h"
#include "platform/core/Log.h"
#include "vorn/Global.h"

namespace {

platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

}  // namespace

void HOClassSpecial::initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) {
    languageXML = TGlobalClass::LanguageXMLList;
    sceneCategories.clear();
    for (int s = 1; s <= SCENES; ++s) {
        const std::string key = "G_HO_Special_" + std::to_string(s);
        // Keys count from 1 and the vector from 0, so pack 0 uses G_HO_Special_1. Without a
        // language file the entries are empty strings, which keeps the size at SCENES. This runs
        // before the resume check because a resumed round returns early and needs the names too.
        sceneCategories.push_back(languageXML ? languageXML->child("data").child(key.c_str()).text().as_string() : "");
    }
    if (resumeSceneItems(pack, count, atlas, "Item Hunt resume record holds no usable list; the list starts again")) return;
    // The category items come first in the file, in file order.
    const int n = std::min<int>(count, static_cast<int>(itemAsNormal.size()));
    for (int i = 0; i < n; ++i) {
        const int k = itemAsNormal[i];
        listedItemAr->push_back(k);
        itemHOAr[k]->listed = true;
    }
    if (n < count) {
        platform::log::warn("scene " + std::to_string(pack + 1) + " set C has " + std::to_string(n) + " of " +
                            std::to_string(count) + " category items; the hunt asks for " + std::to_string(n));
        // Both totals must match what was really listed, or the count could never reach zero. With
        // 17 items for a count of 20, both become 17.
        maxItems = n;
        totalItems = n;
    }
    finishSceneItems();
}

void HOClassSpecial::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    HOClass::initUIObjects(atlas, listStyle, gameMode);
    setListedItems();
    for (auto& copy : itemUIAr)
        if (copy->image) copy->image->setVisible(false);
    itemsFoundText = std::make_shared<platform::TextField>(LIST_TEXT_W, 150.0f, "", "mulan", 25.0f, 0xFFFFFF);
    itemsFoundText->setHAlign(platform::HAlign::CENTER);
    itemsFoundText->setVAlign(platform::VAlign::CENTER);
    itemsFoundText->setPivotX(LIST_TEXT_W / 2);
    itemsFoundText->setPivotY(75);
    itemsFoundText->setPosition(100, 300);
    itemsFoundText->setTouchable(false);
    if (auto* layer = gameLayer()) layer->addChild(itemsFoundText);
    setDisplayedItems();
}

void HOClassSpecial::setListedItems() {
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        auto& copy = itemUIAr[i];
        // A resumed round can hold found entries, and those are left as they are. The rest share
        // the counter's centre, since their pictures are not shown, but must be marked displayed
        // for judgeTap to accept them.
        if (copy->itemIsFound) continue;
        itemDisplayUIAr[i]->setPosition(100, 300);
        copy->displayed = true;
        copy->placeNumber = static_cast<int>(i);
    }
}

// The pack comes from the play screen, or from loadedPack when there is none, and a pack out of
// range gives an empty category. With maxItems 20 and totalItems 17 the second line reads "3  OF
// 20".
std::string HOClassSpecial::counterText() const {
    GameScreen* gs = screen();
    const int pack = gs ? gs->selectedPack : loadedPack;
    const std::string category =
        pack >= 0 && pack < static_cast<int>(sceneCategories.size()) ? sceneCategories[pack] : std::string();
    return "Find " + category + "\n" + std::to_string(maxItems - totalItems) + "  OF  " + std::to_string(maxItems);
}

void HOClassSpecial::setDisplayedItems() {
    // There is no counter until initUIObjects has made it, nor after Kill, so calls at those times
    // are ignored.
    if (itemsFoundText) itemsFoundText->setText(counterText());
}

void HOClassSpecial::Kill() {
    HOClass::Kill();
    if (itemsFoundText) {
        itemsFoundText->removeFromParent(true);
        itemsFoundText.reset();
    }
}
