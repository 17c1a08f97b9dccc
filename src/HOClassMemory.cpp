/*
 * Runs the find list of a round in which the entries are shown for memorising and then hidden,
 * leaving a counter of found items on screen. Set-up builds on the base class, then lays the
 * entries in a row and adds the counter. setMemoryList switches between the memorising layout,
 * which holds the entries still to be found, and the hidden state, where the entries wait at the
 * counter's position. Each step has a text and a picture branch, chosen by wordList.
 */
#include "HOClassMemory.h"

#include <string>

#include "ConstClass.h"
#include "TGlobalClass.h"
#include "vorn/Global.h"

namespace {

platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

// A word entry's box in the find list, and in the memorise layout's cells; the pivot stays on
// the box's centre, where the layout puts the entry.
constexpr float LIST_BOX_W = 130, LIST_BOX_H = 90;
constexpr float MEMORISE_BOX_W = 190, MEMORISE_BOX_H = 48;

void setBox(ExtendTextField& e, float w, float h) {
    e.setSize(w, h);
    // The pivot has to follow each change of size: a 190 by 48 box needs 95 and 24, and keeping
    // the list box's 65 and 45 would shift the entry within its cell.
    e.setPivotX(w / 2);
    e.setPivotY(h / 2);
}

void useListBox(ExtendTextField& e) { setBox(e, LIST_BOX_W, LIST_BOX_H); }
void useMemoriseBox(ExtendTextField& e) { setBox(e, MEMORISE_BOX_W, MEMORISE_BOX_H); }

}  // namespace

bool HOClassMemory::wordList() const { return TGlobalClass::HOMode == ConstClass::WORD_MODE; }

void HOClassMemory::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    HOClass::initUIObjects(atlas, listStyle, gameMode);
    // The base fills slots for the other rounds; this round lays its entries out in a row.
    setListedItems();
    itemsFoundText = std::make_shared<platform::TextField>(LIST_TEXT_W, 100.0f, "", "mulan", 20.0f, 0xFFFFFF);
    itemsFoundText->setHAlign(platform::HAlign::CENTER);
    itemsFoundText->setVAlign(platform::VAlign::CENTER);
    itemsFoundText->setPivotX(LIST_TEXT_W / 2);
    itemsFoundText->setPivotY(50);
    itemsFoundText->setPosition(100, 300);
    itemsFoundText->setTouchable(false);
    if (auto* layer = gameLayer()) layer->addChild(itemsFoundText);
    // The text field was created empty, and calls made during the base set-up returned without
    // effect, so the first count is written here.
    setDisplayedItems();
}

// Entries stand 35 apart, so index 3 lies at x = 275. The place number equals the index, which is
// the slot removeItem later frees in occupiedPlace.
void HOClassMemory::setListedItems() {
    if (wordList()) {
        for (std::size_t i = 0; i < itemTextUIAr.size(); ++i) {
            auto& e = itemTextUIAr[i];
            e->setPosition(170.0f + 35.0f * static_cast<float>(i), 350.0f);
            e->aktif = true;
            e->placeNumber = static_cast<int>(i);
        }
        return;
    }
    for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
        itemDisplayUIAr[i]->setPosition(170.0f + 35.0f * static_cast<float>(i), 350.0f);
        itemUIAr[i]->displayed = true;
        itemUIAr[i]->placeNumber = static_cast<int>(i);
    }
}

void HOClassMemory::setMemoryList(bool show) {
    auto* layer = gameLayer();
    if (!show) {
        for (auto& e : itemTextUIAr) {
            e->setVisible(false);
            useListBox(*e);
            // This is also where the counter stands. Flights aim at the entry's position even when
            // it is hidden, so found items fly to the counter.
            e->setPosition(100, 300);
        }
        for (auto& d : itemDisplayUIAr) {
            d->setVisible(false);
            d->setPosition(100, 300);
        }
        return;
    }
    if (wordList()) {
        const int n = static_cast<int>(itemTextUIAr.size());
        for (int i = 0; i < n; ++i) {
            auto& e = itemTextUIAr[i];
            // Found entries are skipped but the cell comes from the index, so their cells stay
            // empty and the others keep their places.
            if (e->itemIsFound) continue;
            e->setColor(0xFFFFFF);
            // Rows stand 50 apart: each entry keeps to one line of its cell.
            useMemoriseBox(*e);
            // A lone last entry stands in the middle of the two columns.
            const float x = 400.0f + 200.0f * static_cast<float>(i % 2) + (i == n - 1 && i % 2 == 0 ? 100.0f : 0.0f);
            // With five entries the last has i = 4: x is 400 + 100 = 500 and y is 200 + 100 + 30 =
            // 330. Lists shorter than seven start 30 lower.
            const float y = 200.0f + 50.0f * static_cast<float>(i / 2) + (n < 7 ? 30.0f : 0.0f);
            e->setPosition(x, y);
            e->setVisible(true);
            e->aktif = true;
            e->placeNumber = i;
            if (layer) layer->addChild(e);
        }
        return;
    }
    const int n = static_cast<int>(itemUIAr.size());
    int perRow = 0;
    float x0 = 0, rowShift = 0;
    // rowShift centres a second row that is one shorter: five pictures stand at x = 360, 510, 660
    // and then 435, 585. Other counts leave perRow at 0, and the pictures are shown where they
    // already are.
    switch (n) {
        case 5: perRow = 3; x0 = 360; rowShift = 75; break;
        case 6: perRow = 3; x0 = 360; rowShift = 0; break;
        case 7: perRow = 4; x0 = 300; rowShift = 75; break;
        case 8: perRow = 4; x0 = 300; rowShift = 0; break;
        default: break;
    }
    int c = 0, r = 0;
    for (int i = 0; i < n; ++i) {
        auto& copy = itemUIAr[i];
        auto& d = itemDisplayUIAr[i];
        if (copy->itemIsFound) continue;
        if (perRow > 0) {
            d->setPosition(x0 + 150.0f * static_cast<float>(c) + rowShift * static_cast<float>(r),
                           210.0f + 150.0f * static_cast<float>(r));
            if (d->width() > 150 || d->height() > 80) d->setScale(0.6f);
            // Column and row advance just for pictures that are shown, so unlike the word cells
            // the remaining ones close up.
            if (++c == perRow) {
                c = 0;
                ++r;
            }
        }
        d->setVisible(true);
        copy->displayed = true;
        copy->placeNumber = i;
        if (layer) layer->addChild(d);
    }
}

void HOClassMemory::moveDisplayItems() {
    if (wordList()) {
        for (auto& e : itemTextUIAr) e->setPosition(300, 1500);
    } else {
        for (auto& d : itemDisplayUIAr) d->setPosition(300, 1500);
    }
}

void HOClassMemory::setDisplayedItems() {
    if (!itemsFoundText) return;  // the base's set-up asks before the counter exists
    // Found items are derived from what is left: maxItems 12 with totalItems 9 reads as 3 of 12.
    itemsFoundText->setText(TGlobalClass::getText("G_memory_itemsfound1") + "\n" +
                            std::to_string(maxItems - totalItems) + "  " + TGlobalClass::getText("G_memory_itemsfound2") +
                            "  " + std::to_string(maxItems));
}

void HOClassMemory::Kill() {
    HOClass::Kill();
    // Resetting the pointer makes a later setDisplayedItems return early and a second Kill skip
    // this block.
    if (itemsFoundText) {
        itemsFoundText->removeFromParent(true);
        itemsFoundText.reset();
    }
}
