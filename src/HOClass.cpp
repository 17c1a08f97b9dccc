/*
 * Turns a scene item file into a playable round and takes it down again. init empties the vectors
 * and lets readItemData append one row per item, so one index names the same item in the name,
 * position, type, display and object vectors. buildPixelHitArea has to run before initHOItems,
 * because the built items receive the hit area it makes. initHOItems then builds the items,
 * restores a saved list or draws a new one, and calls finishSceneItems last, since hit modes
 * depend on what was listed. Kill undoes all of this and drops the callbacks into the object.
 */
#include "HOClass.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "ConstClass.h"
#include "GameScreen.h"
#include "HOClassHelpers.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "vorn/Global.h"

using platform::Juggler;
using platform::Point;
using namespace HOClassHelpers;

const std::array<std::array<Point, 4>, 4> HOClass::HALF_POINTS = {{
    {{{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}}},
    {{{0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}}},
    {{{0, 0}, {0.5f, 0}, {0, 1}, {0.5f, 1}}},
    {{{0.5f, 0}, {1, 0}, {0.5f, 1}, {1, 1}}},
}};

HOClass::HOClass() { _global = vorn::Global::getInstance(); }

// Delayed calls and listeners could otherwise fire into a destroyed object. Detaching the display
// objects is left to Kill, which also empties pendingCalls_, so after it this loop has nothing to
// do.
HOClass::~HOClass() {
    for (auto& c : pendingCalls_)
        if (c) c->kill();
    platform::EventDispatcher::removeAllListenersOf(this);
}

GameScreen* HOClass::screen() const { return _global ? _global->gameScreen.get() : nullptr; }

bool HOClass::isWordStyle(int listStyle) {
    return listStyle == ConstClass::WORD_MODE || listStyle == ConstClass::WORDANAGRAM_MODE ||
           listStyle == ConstClass::MYSTERY_MODE;
}

bool HOClass::isPictureStyle(int listStyle) {
    return listStyle == ConstClass::PICTURE_MODE || listStyle == ConstClass::SILHOUETTE_MODE ||
           listStyle == ConstClass::HALFBAKED_MODE || listStyle == ConstClass::NEGATIVE_MODE ||
           listStyle == ConstClass::NIGHT_MODE;
}

// Returns a reference into the current player's profile, so assigning to the result changes the
// profile itself.
int& HOClass::wordEntriesLeft() {
    auto& p = TSaveGame::currentPlayer;
    return TGlobalClass::arcadeMode ? p.totalItemsArcade : p.totalItemsClassic;
}

// Seconds for a flight: a fixed 0.3 plus a rate per pixel that falls with distance. 100 pixels
// take 0.55, 200 take 0.6 and 500 take 1.05. The rate applies to the whole distance, so the time
// drops where the band changes: 501 pixels take 0.801.
double HOClass::flightTime(double jarak) {
    const double m = jarak < 200 ? 0.0025 : (jarak <= 500 ? 0.0015 : 0.001);
    return 0.3 + jarak * m;
}

// Holding the call here is what lets Kill and the destructor stop it before it runs.
void HOClass::keepCall(platform::DelayedCallPtr call) {
    // Forget the calls that are over so the list stays short over a long round.
    pendingCalls_.erase(std::remove_if(pendingCalls_.begin(), pendingCalls_.end(),
                                       [](const platform::DelayedCallPtr& c) {
                                           return !c || c->isKilled() || c->isComplete();
                                       }),
                        pendingCalls_.end());
    pendingCalls_.push_back(std::move(call));
}

// ---- reading the scene item file --------------------------------------------------------------

void HOClass::init(const pugi::xml_document* data) {
    // The vectors share one index, so they are emptied together; a single leftover row would shift
    // the items that readItemData appends.
    itemFileNameAr.clear();
    itemNameAr.clear();
    itemPosXAr.clear();
    itemPosYAr.clear();
    itemTypeAr.clear();
    itemPluralAr.clear();
    itemDescriptionAr.clear();
    itemNoHalfAr.clear();
    itemAsNormal.clear();
    itemCoins.clear();
    itemMultiples.clear();
    itemDisplayAr.clear();
    itemHOAr.clear();
    itemUIAr.clear();
    itemDisplayUIAr.clear();
    itemTextUIAr.clear();
    // New lists replace the old ones instead of clearing them, so another holder of the old
    // pointer keeps its contents.
    listedItemAr = std::make_shared<IntList>();
    itemFoundAr = std::make_shared<IntList>();
    itemCounting = 0;
    itemLogoIdx = -1;
    readItemData(data);
}

namespace {

// A corner as the file gives it: a whole number within the scene's reach, or nothing.
std::optional<int> itemCoord(const pugi::xml_node& item, const char* attr) {
    // A missing attribute reads as an empty text, which from_chars rejects, so it gives nothing
    // rather than 0.
    const char* text = item.attribute(attr).as_string();
    long long v = 0;
    const char* end = text + std::strlen(text);
    auto [at, ec] = std::from_chars(text, end, v);
    // The whole text has to be consumed: "12" passes, while "12.5" stops at the point and " 12"
    // fails on the blank. Digits too many for a long long set ec, so the range test never sees a
    // wrapped value.
    if (ec != std::errc() || at != end || at == text || v < -HOClass::MAX_ITEM_COORD || v > HOClass::MAX_ITEM_COORD)
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

bool HOClass::validateItemFile(const pugi::xml_document& data, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    pugi::xml_node root = data.document_element();
    if (std::string(root.name()) != "psd2xml" || !root.child("item")) return fail("no psd2xml root with items");
    // Counted from 1 for the message, unlike the item indexes, which start at 0.
    int row = 0;
    for (pugi::xml_node item : root.children("item")) {
        ++row;
        for (const char* attr : {"locX", "locY"}) {
            if (itemCoord(item, attr)) continue;
            return fail("item " + std::to_string(row) + " (\"" + item.attribute("name").as_string() + "\"): " + attr +
                        "=\"" + item.attribute(attr).as_string() + "\" is not a whole number from " +
                        std::to_string(-MAX_ITEM_COORD) + " to " + std::to_string(MAX_ITEM_COORD));
        }
    }
    return true;
}

// Appends to the vectors without clearing them, which is why init empties them first. The document
// is not copied: itemsData is a plain pointer to the caller's document. With null the scene stays
// empty.
void HOClass::readItemData(const pugi::xml_document* data) {
    itemsData = data;
    if (!data) return;
    const bool mirrored = TGlobalClass::gameMode == ConstClass::MIRROR_MODE;
    int index = 0;
    for (pugi::xml_node item : data->document_element().children("item")) {
        const std::string name = item.attribute("name").as_string();
        itemFileNameAr.push_back(name);
        // The name splits at its first comma: "hammer,nm,nohalf" gives the label "hammer" and the
        // tags "nm,nohalf". A name without a comma is taken as tags altogether and has an empty
        // label.
        const auto comma = name.find(',');
        const std::string tags = comma == std::string::npos ? name : name.substr(comma + 1);
        // The load checked the corners; one it did not check reads as 0 rather than overflowing.
        int x = itemCoord(item, "locX").value_or(0);
        // Reflects the corner about x 612, so 300 becomes 924.
        if (mirrored) x = 1224 - x;
        itemPosXAr.push_back(x);
        itemPosYAr.push_back(itemCoord(item, "locY").value_or(0));
        itemPluralAr.push_back(item.attribute("plural").as_string());
        itemDescriptionAr.push_back(item.attribute("description").as_string());
        itemNoHalfAr.push_back(hasTag(tags, "nohalf"));

        const std::string commaLabel = comma == std::string::npos ? std::string() : name.substr(0, comma);
        // These are substring tests, so the order matters: "nm" also occurs in "nm,mul", "nm,coin"
        // and "nm,logo", and "bg" occurs in "bg2". The longer forms have to be tried first. The
        // two parts of a pair must stand side by side without a blank.
        if (tags.find("nm,mul") != std::string::npos) {
            // Members of a group share the text before the first underscore: "cup_1,nm,mul" and
            // "cup_2,nm,mul" both get the label "cup" and land in one group. Without an underscore
            // the label is empty, and such items group together.
            const auto us = name.find('_');
            const std::string label = us == std::string::npos ? std::string() : name.substr(0, us);
            itemTypeAr.push_back(AS_MULTIPLE_ID);
            itemNameAr.push_back(label);
            bool joined = false;
            for (auto& group : itemMultiples) {
                // A group is recognised by the label of its first member. That member is an
                // earlier row, so its name is already in itemNameAr.
                if (!group.empty() && itemNameAr[group.front()] == label) {
                    group.push_back(index);
                    joined = true;
                    break;
                }
            }
            if (!joined) itemMultiples.push_back({index});
        } else {
            unsigned int kind;
            if (tags.find("nm,coin") != std::string::npos) {
                kind = AS_COIN_ID;
                itemCoins.push_back(index);
            } else if (tags.find("nm,logo") != std::string::npos) {
                kind = AS_LOGO_ID;
                // If several rows carry the logo tag, the last one wins.
                itemLogoIdx = index;
            } else if (tags.find("nm") != std::string::npos) {
                kind = AS_HO_OBJECT_ID;
                // This is the pool that a list is drawn from. Coins, the logo and group members
                // stay out of it.
                itemAsNormal.push_back(index);
                ++itemCounting;
            } else if (tags.find("bg2") != std::string::npos) {
                kind = AS_BG2_ID;
            } else if (tags.find("bg") != std::string::npos) {
                kind = AS_BG_ID;
            } else {
                // No known tag: draw it like a foreground piece that never takes a touch.
                platform::log::warnOnce("scene item \"" + name + "\" has no known tag; drawn as an overlay piece");
                kind = AS_BG2_ID;
            }
            itemTypeAr.push_back(kind);
            itemNameAr.push_back(commaLabel);
        }
        // Both branches push exactly one type and one name before this step, which keeps those
        // vectors in line with the index.
        ++index;
    }
}

// Compares whole tags, so "nohalf" does not match inside a longer word. In "nm, nohalf" the second
// piece starts at 3, the blank moves it to 4, and the remaining six characters match.
bool HOClass::hasTag(const std::string& tags, const std::string& tag) {
    std::size_t start = 0;
    while (start <= tags.size()) {
        std::size_t end = tags.find(',', start);
        if (end == std::string::npos) end = tags.size();
        std::size_t a = start, b = end;
        while (a < b && tags[a] == ' ') ++a;
        while (b > a && tags[b - 1] == ' ') --b;
        if (tags.compare(a, b - a, tag) == 0) return true;
        // Once the last piece is done, start is one past size() and the loop ends; a trailing
        // comma still yields one empty piece.
        start = end + 1;
    }
    return false;
}

// An index outside the scene counts as not showable, so callers need no range check of their own.
bool HOClass::halvesShown(int k) const {
    return k >= 0 && k < static_cast<int>(itemNoHalfAr.size()) && !itemNoHalfAr[k];
}

void HOClass::buildPixelHitArea(const platform::BitmapDataPtr& bitmap) {
    hitAreaBitmap = bitmap;
    pixelHitArea = bitmap ? std::make_shared<platform::PixelHitArea>(*bitmap, 0.5f) : nullptr;
}

// ---- building the scene items -----------------------------------------------------------------

void HOClass::buildSceneItems(const platform::TextureAtlasPtr& atlas) {
    // Items join the container in file order, so later rows are drawn over earlier ones. Without a
    // screen they are still built and indexed, just not shown.
    GameScreen* gs = screen();
    for (std::size_t i = 0; i < itemFileNameAr.size(); ++i) {
        platform::TexturePtr tex = atlas ? atlas->getTexture(itemFileNameAr[i]) : platform::Texture::placeholder();
        auto obj = std::make_shared<HOObjects>(tex, itemNameAr[i], itemTypeAr[i], static_cast<int>(i), itemPosXAr[i],
                                               itemPosYAr[i], pixelHitArea);
        // A plain pointer to the item built last; itemHOAr holds the owning reference.
        HOItem = obj.get();
        if (gs && gs->zoomContainer) {
            gs->zoomContainer->addChild(obj->display);
            gs->zoomContainer->addChild(obj->path);
        }
        itemDisplayAr.push_back(obj->display);
        itemHOAr.push_back(obj);
    }
}

bool HOClass::resumeSceneItems(int pack, int count, const platform::TextureAtlasPtr& atlas,
                               const char* freshListNote) {
    listedItemAr = std::make_shared<IntList>();
    loadedPack = pack;
    maxItems = count;
    totalItems = count;
    buildSceneItems(atlas);
    if (TGlobalClass::loadGame && restoreSavedLists()) {
        finishSceneItems();
        return true;
    }
    if (TGlobalClass::loadGame) platform::log::warn(freshListNote);
    // restoreSavedLists changes no list when it fails, so both lists are empty here. The caller
    // then has to draw a list and call finishSceneItems itself.
    itemFoundAr = std::make_shared<IntList>();
    return false;
}

// Needs the scene items built first, since their number bounds the saved indexes and their flags
// are set here.
bool HOClass::restoreSavedLists() {
    const int n = static_cast<int>(itemHOAr.size());
    auto listable = [&](int k) {
        return k >= 0 && k < n && (itemTypeAr[k] == AS_HO_OBJECT_ID || itemTypeAr[k] == AS_MULTIPLE_ID);
    };
    // A saved list may be damaged or belong to other content: keep what names this scene's items.
    auto listed = std::make_shared<IntList>();
    if (auto saved = TSaveGame::loadListedItems()) {
        for (int k : *saved) {
            if (listable(k) && !contains(*listed, k)) listed->push_back(k);
            else platform::log::warnOnce("resume record: listed item " + std::to_string(k) + " dropped");
        }
    }
    // Returning before the first member is touched leaves the caller free to draw a new list.
    if (listed->empty()) return false;
    auto foundList = std::make_shared<IntList>();
    if (auto saved = TSaveGame::loadFoundItems()) {
        for (int k : *saved)
            if (k >= 0 && k < n && !contains(*foundList, k)) foundList->push_back(k);
    }
    listedItemAr = listed;
    itemFoundAr = foundList;
    // The counts follow the list that came back, whatever the rules ask for today.
    totalItems = static_cast<int>(listedItemAr->size());
    // maxItems keeps the full length while totalItems shrinks below for finds already made. With
    // 12 listed, 5 of them found and a coin found too, maxItems is 12 and totalItems ends at 7.
    maxItems = totalItems;
    for (int k : *listedItemAr) itemHOAr[k]->listed = true;
    for (int k : *itemFoundAr) {
        auto& item = itemHOAr[k];
        item->found = true;
        item->itemIsFound = true;
        // Parks the found item at x -200, since its flight took place before the save.
        itemDisplayAr[k]->setX(-200);
        if (itemTypeAr[k] != AS_COIN_ID && k != itemLogoIdx && item->listed) {
            --totalItems;
            ++itemFoundCount;
        }
    }
    return true;
}

// Needs the listed flags in place already. The coin and logo flags are set before the loop because
// the choice of hit mode reads them.
void HOClass::finishSceneItems() {
    for (int k : itemCoins) itemHOAr[k]->isCoin = true;
    if (itemLogoIdx >= 0 && itemLogoIdx < static_cast<int>(itemHOAr.size())) itemHOAr[itemLogoIdx]->isLogo = true;
    for (std::size_t i = 0; i < itemHOAr.size(); ++i) {
        auto& item = itemHOAr[i];
        if (!item->image) continue;
        // Backgrounds and unlisted items answer by pixels; listed items, coins, the logo and BG2
        // pieces get no pixel area.
        const bool byPixels = !item->listed && !item->isCoin && !item->isLogo && itemTypeAr[i] != AS_BG2_ID;
        if (byPixels) {
            item->image->setHitArea(pixelHitArea);
        } else {
            item->image->setHitArea(nullptr);
            // The margins are decided separately: an item 18 wide and 40 high gets marginX 5 and
            // no marginY.
            if (item->image->width() < 25) item->image->marginX = 5;
            if (item->image->height() < 25) item->image->marginY = 5;
        }
        itemDisplayAr[i]->addEventListener(platform::TouchEvent::TOUCH, this, &HOClass::touchHOObjects);
    }
}

void HOClass::initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) {
    listedItemAr = std::make_shared<IntList>();
    loadedPack = pack;
    maxItems = TGlobalClass::maxItems;
    totalItems = count;
    buildSceneItems(atlas);
    // The memory modes ignore a saved list and draw a new one even when resuming.
    const bool alwaysDraw =
        TGlobalClass::gameMode == ConstClass::MEMORY_MODE || TGlobalClass::gameMode == ConstClass::MEMORYFLASH_MODE;
    if (TGlobalClass::loadGame && !alwaysDraw && restoreSavedLists()) {
        finishSceneItems();
        return;
    }
    // Never draw more than the scene has; the counts follow what was actually listed.
    const int n = std::min<int>(count, static_cast<int>(itemAsNormal.size()));
    for (int i = 0; i < n; ++i) {
        // Draws without repeats: the chosen entry leaves itemAsNormal, which afterwards holds just
        // the unlisted normal items. n is capped at the pool's size, so the pool is never empty at
        // this point.
        const int r = TGlobalClass::RandomRange(0, static_cast<int>(itemAsNormal.size()) - 1);
        const int k = itemAsNormal[r];
        itemAsNormal.erase(itemAsNormal.begin() + r);
        listedItemAr->push_back(k);
        itemHOAr[k]->listed = true;
    }
    if (n < count) {
        platform::log::warn("scene " + std::to_string(pack + 1) + " has " + std::to_string(n) +
                            " items to list, " + std::to_string(count) + " asked for");
        // With 12 asked for and 9 normal items, totalItems becomes 9 and maxItems is lowered to at
        // most 9, so the round does not wait for finds that cannot happen.
        maxItems = std::min(maxItems, n);
        totalItems = n;
    }
    finishSceneItems();
}


// ---- tear-down --------------------------------------------------------------------------------

void HOClass::Kill() {
    // Callbacks are stopped first and objects released afterwards, so no delayed call or frame
    // event reaches a half-dismantled round. A second call finds empty vectors and null pointers
    // and passes through. The listed and found lists are left as they are.
    killed_ = true;
    for (auto& c : pendingCalls_)
        if (c) c->kill();
    pendingCalls_.clear();
    if (hintPath_) {
        hintPath_->kill();
        hintPath_.reset();
    }
    if (_global && _global->ps)
        _global->ps->removeEventListener(platform::EventType::ENTER_FRAME, this, &HOClass::tweenCircle);
    for (std::size_t i = 0; i < itemDisplayAr.size(); ++i) {
        auto& d = itemDisplayAr[i];
        // Tweens are looked up by raw pointer, so they go while the vector still holds the sprite.
        Juggler::main().removeTweens(d.get());
        d->removeEventListener(platform::TouchEvent::TOUCH, this, &HOClass::touchHOObjects);
        d->removeFromParent(true);
        if (i < itemHOAr.size() && itemHOAr[i]) itemHOAr[i]->Kill();
    }
    itemDisplayAr.clear();
    itemHOAr.clear();
    for (std::size_t i = 0; i < itemDisplayUIAr.size(); ++i) {
        auto& d = itemDisplayUIAr[i];
        Juggler::main().removeTweens(d.get());
        d->setFilter(nullptr);
        d->removeFromParent(true);
        // The two vectors are walked by the length of the first, so the second is checked before
        // it is indexed.
        if (i < itemUIAr.size() && itemUIAr[i]) itemUIAr[i]->Kill();
    }
    itemDisplayUIAr.clear();
    itemUIAr.clear();
    for (auto& t : itemTextUIAr) t->removeFromParent(true);
    itemTextUIAr.clear();
    itemFileNameAr.clear();
    itemNameAr.clear();
    itemPosXAr.clear();
    itemPosYAr.clear();
    itemTypeAr.clear();
    itemNoHalfAr.clear();
    pixelHitArea.reset();
    hitAreaBitmap.reset();
    // HOItem pointed at an object that itemHOAr owned and has just let go.
    HOItem = nullptr;
    HOText = nullptr;
    if (listedItemsPlace) {
        listedItemsPlace->removeFromParent(true);
        listedItemsPlace.reset();
    }
    // Forgets the document without freeing it, because this class does not own it.
    itemsData = nullptr;
    itemAsNormal.clear();
    itemMultiples.clear();
    platform::EventDispatcher::removeAllListenersOf(this);
}
