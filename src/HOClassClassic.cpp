/*
 * Adds the list rules of a classic round to HOClass: which items are listed, how entries take
 * their places on the panel, and what a find scores. initHOItems restores a list or has drawList
 * pick one from a pool in TGlobalClass that can outlast the round. initUIObjects comes next, since
 * it relies on the resumed_ flag set there, and setDisplayedItems then puts waiting entries into
 * free slots. The entry counts are kept in step with the profile's counter for word lists.
 */
#include "HOClassClassic.h"

#include <algorithm>
#include <cctype>

#include "ConstClass.h"
#include "GameScreen.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "platform/core/Log.h"
#include "HOClassHelpers.h"
#include "platform/display/Image.h"
#include "utilities/Spotlight.h"
#include "vorn/Global.h"

namespace {

// Moves randomly chosen characters from one string to the other until none is left. The result can
// equal the input, which scrambleWord has to allow for.
std::string shuffled(const std::string& chars) {
    std::string left = chars, out;
    while (!left.empty()) {
        const int r = TGlobalClass::RandomRange(0, static_cast<int>(left.size()) - 1);
        out.push_back(left[r]);
        left.erase(left.begin() + r);
    }
    return out;
}

}  // namespace

bool HOClassClassic::onBonus() const {
    GameScreen* gs = screen();
    return gs && gs->bonusLevel;
}

// Half Baked is the one mode that restricts the list, to items whose halves can be shown.
bool HOClassClassic::listable(int k) const {
    return TGlobalClass::gameMode != ConstClass::HALFBAKED_MODE || halvesShown(k);
}

// Makes sure the pool has something this mode may list, if the scene has any such item left. The
// scene items must be built already, because stored indexes are checked against them.
void HOClassClassic::setUnusedIfEmpty() {
    auto& pool = TGlobalClass::unusedItemArClassic;
    if (!pool) pool = std::make_shared<IntList>();
    // A stored pool may name items this scene file does not have as normal items.
    const int n = static_cast<int>(itemHOAr.size());
    std::erase_if(*pool, [&](int k) { return k < 0 || k >= n || itemTypeAr[k] != AS_HO_OBJECT_ID; });
    auto open = [this](int k) { return listable(k); };
    // One listable entry is enough to leave the pool alone. If Half Baked inherits {4, 9}, both
    // without showable halves, and item 2 is listable and not yet listed, the pool becomes {4, 9,
    // 2}. The search of the pool prevents duplicates, and the listed test keeps this round's items
    // from coming back.
    if (std::any_of(pool->begin(), pool->end(), open)) return;
    // A Half Baked bonus level can inherit a pool holding only items it never lists; those stay.
    for (int k : itemAsNormal)
        if (!itemHOAr[k]->listed && listable(k) && std::find(pool->begin(), pool->end(), k) == pool->end())
            pool->push_back(k);
}

// Lists up to count entries, where a whole group is one entry. With 10 entries, one of them a
// group of three, listedItemAr holds 12 indexes while totalItems stays 10.
void HOClassClassic::drawList(int count) {
    const bool wordList = TGlobalClass::HOMode == ConstClass::WORD_MODE;
    int entries = 0;
    std::vector<int> open;  // pool positions this mode may list
    for (int i = 0; i < count; ++i) {
        // In a plain word list outside bonus levels, about one entry in eight is a group, as long
        // as groups remain.
        if (wordList && !onBonus() && !itemMultiples.empty() && TGlobalClass::RandomRange(0, 7) == 0) {
            const int g = TGlobalClass::RandomRange(0, static_cast<int>(itemMultiples.size()) - 1);
            for (int k : itemMultiples[g]) {
                listedItemAr->push_back(k);
                itemHOAr[k]->listed = true;
            }
            // The group leaves itemMultiples so that it cannot be listed twice.
            itemMultiples.erase(itemMultiples.begin() + g);
            ++entries;
            continue;
        }
        setUnusedIfEmpty();
        // Taken after setUnusedIfEmpty, which may have created the pool or added to it.
        auto& pool = *TGlobalClass::unusedItemArClassic;
        open.clear();
        for (std::size_t p = 0; p < pool.size(); ++p)
            if (listable(pool[p])) open.push_back(static_cast<int>(p));
        if (open.empty()) break;  // every normal item of the scene that this mode shows is listed already
        // open holds positions in the pool, not item indexes. With pool {7, 3, 5} and 3 not
        // listable, open is {0, 2}; drawing the second gives r 2 and item 5, and the pool keeps
        // {7, 3}.
        const int r = open[TGlobalClass::RandomRange(0, static_cast<int>(open.size()) - 1)];
        const int k = pool[r];
        pool.erase(pool.begin() + r);
        listedItemAr->push_back(k);
        itemHOAr[k]->listed = true;
        ++entries;
    }
    if (entries < count) {
        platform::log::warn("scene " + std::to_string(loadedPack + 1) + ": only " + std::to_string(entries) +
                            " of " + std::to_string(count) + " entries could be listed");
        // Both counts drop to what was listed, so the round can still be completed.
        maxItems = entries;
        totalItems = entries;
    }
    if (isWordStyle(TGlobalClass::HOMode)) wordEntriesLeft() = totalItems;
}

void HOClassClassic::initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) {
    listedItemAr = std::make_shared<IntList>();
    loadedPack = pack;
    maxItems = count;
    totalItems = count;
    buildSceneItems(atlas);
    // A bonus level outside Arcade goes on with the pool it finds, so items already taken from it
    // do not return until it is refilled. Other rounds start with an empty pool, which the first
    // draw fills.
    if (!(onBonus() && !TGlobalClass::arcadeMode)) TGlobalClass::unusedItemArClassic = std::make_shared<IntList>();
    // Has to come before drawList, which removes the groups it lists from itemMultiples.
    for (auto& group : itemMultiples)
        for (int k : group) itemHOAr[k]->isMultiple = true;
    // Remembered because initUIObjects has to recount the entries of a restored word list.
    resumed_ = TGlobalClass::loadGame && restoreSavedLists();
    if (!resumed_) {
        if (TGlobalClass::loadGame) platform::log::warn("resume record holds no usable list; a new list is drawn");
        itemFoundAr = std::make_shared<IntList>();
        drawList(count);
    }
    finishSceneItems();
}

void HOClassClassic::buildListWells() {
    auto* layer = HOClassHelpers::gameLayer();
    if (!layer) return;
    GameScreen* gs = screen();
    platform::TextureAtlasPtr ui = gs ? gs->gameAtlas : nullptr;
    if (!ui && _global && _global->assetManager) ui = _global->assetManager->getTextureAtlas("game");
    const bool pictured = ui && ui->hasTexture("list_well");
    if (!pictured) platform::log::warnOnce("game atlas: no list_well picture; silhouettes sit on plain wells");
    // Just above the list area, so every copy is drawn over its well.
    int at = listedItemsPlace ? layer->getChildIndex(listedItemsPlace.get()) + 1 : 0;
    // A bonus level uses just the first slot, as in setDisplayedItems.
    const std::size_t slots = onBonus() ? std::min<std::size_t>(1, occupiedPlace.size()) : occupiedPlace.size();
    for (std::size_t s = 0; s < slots; ++s) {
        platform::DisplayObjectPtr well;
        if (pictured) {
            well = std::make_shared<platform::Image>(ui->getTexture("list_well"));
        } else {
            well = std::make_shared<platform::Quad>(LIST_WELL_W, LIST_WELL_H, LIST_WELL_COLOR);
        }
        well->setPivotX(well->width() / 2);
        well->setPivotY(well->height() / 2);
        // With the pivot in the middle, the wells are centred at y 150, 270 and 390.
        // setDisplayedItems places the copies at the same points, so the two formulas must change
        // together.
        well->setPosition(100, 150.0f + 120.0f * static_cast<float>(s));
        well->setTouchable(false);
        // Raising the index after each insertion keeps the wells in slot order, directly above the
        // list place.
        layer->addChildAt(well, at++);
        listWells.push_back(std::move(well));
    }
}

// The base class knows nothing of the wells, so they are taken off the layer here before it clears
// the rest.
void HOClassClassic::Kill() {
    for (auto& w : listWells)
        if (w) w->removeFromParent(true);
    listWells.clear();
    HOClass::Kill();
}

// Uses the same darkness, colour and light size that initUIObjects gives the spotlight; keep the
// two in step.
void HOClassClassic::prepareNight() {
    utilities::Spotlight::prepare(NIGHT_DARKNESS, NIGHT_COLOR, static_cast<int>(NIGHT_LIGHT), static_cast<int>(NIGHT_LIGHT));
}

void HOClassClassic::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    // Goes first because the steps below read listedItemsPlace and itemTextUIAr.
    HOClass::initUIObjects(atlas, listStyle, gameMode);
    // Black silhouettes vanish on the dark list panel; each slot gets a light well behind it.
    if (listStyle == ConstClass::SILHOUETTE_MODE) buildListWells();
    if (gameMode == ConstClass::NIGHT_MODE && isPictureStyle(listStyle) && _global && _global->_gameS) {
        // The darkness covers the scene right of the HUD column, above the list copies.
        spotFx = std::make_shared<utilities::Spotlight>(824.0f, 600.0f);
        spotFx->create(NIGHT_DARKNESS, NIGHT_COLOR);
        spotFx->setPosition(204, 0);
        _global->_gameS->addChild(spotFx);
        // The light starts in the middle of the 824 by 600 darkness.
        spotFx->updateSpot(412, 300, NIGHT_LIGHT, NIGHT_LIGHT);
    }
    if (resumed_ && isWordStyle(TGlobalClass::HOMode)) {
        // The saved counter is shared with other games; count what is left of this list instead.
        int left = 0;
        for (auto& e : itemTextUIAr) {
            const int k = e->idx;
            if (e->itemIsFound) continue;
            if (k >= 0 && k < static_cast<int>(itemHOAr.size()) && itemTypeAr[k] == AS_MULTIPLE_ID) {
                // A group entry stays open while a listed item of the same label is not found.
                // Take a restored list of item 2 and three cups, with item 2 and one cup found:
                // restoreSavedLists counted 2 items left, but one entry remains, so the count
                // becomes 1.
                bool open = false;
                for (int o : *listedItemAr)
                    if (itemNameAr[o] == itemNameAr[k] && !itemHOAr[o]->found) open = true;
                if (!open) continue;
            }
            ++left;
        }
        totalItems = left;
        wordEntriesLeft() = left;
    }
}

// Gives each free slot the first entry that is neither found nor already placed. Slots in use are
// skipped, so it can be called again whenever one is freed; with no entry waiting, a slot stays
// free.
void HOClassClassic::setDisplayedItems() {
    const bool bonus = onBonus();
    const int style = TGlobalClass::HOMode;
    const bool words = isWordStyle(style);
    const std::size_t slots = bonus ? std::min<std::size_t>(1, occupiedPlace.size()) : occupiedPlace.size();
    for (std::size_t s = 0; s < slots; ++s) {
        if (occupiedPlace[s]) continue;
        const float y = 150.0f + 120.0f * static_cast<float>(s);
        if (words) {
            for (auto& e : itemTextUIAr) {
                if (e->itemIsFound || e->aktif) continue;
                e->setPosition(100, bonus ? 300.0f : y);
                // The entry and the slot are marked together: the first mark keeps the entry out
                // of the next slot, the second keeps the slot from being filled twice.
                e->aktif = true;
                e->placeNumber = static_cast<int>(s);
                occupiedPlace[s] = true;
                // Scrambled on placement, and the aktif test above keeps a placed entry from being
                // scrambled again.
                if (style == ConstClass::WORDANAGRAM_MODE) e->setText(scrambleText(e->text()));
                break;
            }
        } else {
            for (std::size_t i = 0; i < itemUIAr.size(); ++i) {
                auto& c = itemUIAr[i];
                if (c->itemIsFound || c->displayed) continue;
                if (c->image && style == ConstClass::SILHOUETTE_MODE) c->image->setColor(0x000000);
                if (c->image && style == ConstClass::NEGATIVE_MODE) {
                    // One filter is made on first use and shared by the negative copies.
                    if (!negativeFilter_) {
                        negativeFilter_ = std::make_shared<platform::ColorMatrixFilter>();
                        negativeFilter_->invert();
                    }
                    c->image->setFilter(negativeFilter_);
                }
                itemDisplayUIAr[i]->setPosition(100, y);
                c->displayed = true;
                c->placeNumber = static_cast<int>(s);
                occupiedPlace[s] = true;
                break;
            }
        }
    }
}

// With multiplier 2 a find scores 200. On a bonus level it scores 300 in Arcade, and elsewhere 800
// at a combo count of 3.
void HOClassClassic::addScore() {
    const int m = TGlobalClass::difficultyMultiplier;
    int points = 100 * m;
    if (onBonus()) points = TGlobalClass::arcadeMode ? 100 * m + 100 : 100 * m * (1 + comboCount);
    ScoreManager::updateScore(points);
}

std::string HOClassClassic::scrambleWord(const std::string& word) {
    const std::size_t n = word.size();
    // A word of one character, or one character repeated, cannot change: it stays as it is.
    if (n < 2 || std::all_of(word.begin(), word.end(), [&](char c) { return c == word[0]; })) return word;
    for (;;) {
        // Words of up to four letters are shuffled whole. Longer ones keep their first and last
        // letter, their first two, or their last two, depending on r.
        const int r = TGlobalClass::RandomRange(1, 3);
        std::string out;
        if (n <= 4) {
            out = shuffled(word);
        } else if (r == 1) {
            out = word.substr(0, 1) + shuffled(word.substr(1, n - 2)) + word.substr(n - 1);
        } else if (r == 2) {
            out = word.substr(0, 2) + shuffled(word.substr(2));
        } else {
            out = shuffled(word.substr(0, n - 2)) + word.substr(n - 2);
        }
        // The retry is needed because a shuffle may return the same word. For "aaaab" rules 1 and
        // 3 move just the letters "aaa" and change nothing, so the loop runs until rule 2 shuffles
        // "aab" into another order.
        if (out != word) return out;
        // A rule that cannot change this word (its moving letters all alike) is drawn again;
        // with five or more letters some rule always can, since the word is not one letter.
    }
}

// Lowers the case and scrambles word by word, so letters never cross a blank. Two blanks in a row
// give an empty word, which scrambleWord returns unchanged, so the spacing survives.
std::string HOClassClassic::scrambleText(const std::string& text) {
    std::string low = text;
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string out, word;
    auto flush = [&](bool blank) {
        out += scrambleWord(word);
        if (blank) out.push_back(' ');
        word.clear();
    };
    for (char c : low) {
        if (c == ' ')
            flush(true);
        else
            word.push_back(c);
    }
    // The last word has no blank after it, so it is flushed here without adding one.
    flush(false);
    return out;
}
