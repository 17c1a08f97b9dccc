#include "HOClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Achievement.h"
#include "ConstClass.h"
#include "GameScreen.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "platform/particles/ParticleSystem.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using platform::Juggler;
using platform::Point;
namespace Transitions = platform::Transitions;

const std::array<std::array<Point, 4>, 4> HOClass::HALF_POINTS = {{
    {{{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}}},
    {{{0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}}},
    {{{0, 0}, {0.5f, 0}, {0, 1}, {0.5f, 1}}},
    {{{0.5f, 0}, {1, 0}, {0.5f, 1}, {1, 1}}},
}};

namespace {

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

void replaceFirst(std::string& s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> splitBlanks(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

vorn::SoundAsset* sounds() {
    auto* g = vorn::Global::getInstance();
    return g->_soundAsset.get();
}

void playSFX(const std::string& name) {
    if (auto* s = sounds()) s->playSFX(name);
}

platform::Sprite* gameLayer() { return vorn::Global::getInstance()->_gameS.get(); }

// The count a group entry starts with ("3 Keys" -> 3); 0 when it names a single item.
int leadingCount(const std::string& text) {
    const auto blank = text.find(' ');
    if (blank == std::string::npos) return 0;
    try {
        std::size_t used = 0;
        const int n = std::stoi(text.substr(0, blank), &used);
        return used == blank ? n : 0;
    } catch (...) {
        return 0;
    }
}

int backdropIndex() {
    auto* layer = gameLayer();
    auto& wd = TGlobalClass::_windowDisplay;
    if (!layer || !wd || !wd->_blackScreen) return -1;
    return layer->getChildIndex(wd->_blackScreen.get());
}

// Puts `obj` (a child of the game layer) one below the backdrop's index, as flights and bursts go.
void underBackdrop(platform::DisplayObject* obj) {
    auto* layer = gameLayer();
    if (!layer || layer->getChildIndex(obj) < 0) return;
    const int b = backdropIndex();
    if (b < 0) return;
    layer->setChildIndex(obj, std::max(0, b - 1));
}

}  // namespace

HOClass::HOClass() { _global = vorn::Global::getInstance(); }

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

int& HOClass::wordEntriesLeft() {
    auto& p = TSaveGame::currentPlayer;
    return TGlobalClass::arcadeMode ? p.totalItemsArcade : p.totalItemsClassic;
}

double HOClass::flightTime(double jarak) {
    const double m = jarak < 200 ? 0.0025 : (jarak <= 500 ? 0.0015 : 0.001);
    return 0.3 + jarak * m;
}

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
    itemFileNameAr.clear();
    itemNameAr.clear();
    itemPosXAr.clear();
    itemPosYAr.clear();
    itemTypeAr.clear();
    itemPluralAr.clear();
    itemDescriptionAr.clear();
    itemAsNormal.clear();
    itemCoins.clear();
    itemMultiples.clear();
    itemDisplayAr.clear();
    itemHOAr.clear();
    itemUIAr.clear();
    itemDisplayUIAr.clear();
    itemTextUIAr.clear();
    listedItemAr = std::make_shared<IntList>();
    itemFoundAr = std::make_shared<IntList>();
    itemCounting = 0;
    itemLogoIdx = -1;
    readItemData(data);
}

void HOClass::readItemData(const pugi::xml_document* data) {
    itemsData = data;
    if (!data) return;
    const bool mirrored = TGlobalClass::gameMode == ConstClass::MIRROR_MODE;
    int index = 0;
    for (pugi::xml_node item : data->document_element().children("item")) {
        const std::string name = item.attribute("name").as_string();
        itemFileNameAr.push_back(name);
        const auto comma = name.find(',');
        const std::string tags = comma == std::string::npos ? name : name.substr(comma + 1);
        int x = item.attribute("locX").as_int();
        if (mirrored) x = 1224 - x;
        itemPosXAr.push_back(x);
        itemPosYAr.push_back(item.attribute("locY").as_int());
        itemPluralAr.push_back(item.attribute("plural").as_string());
        itemDescriptionAr.push_back(item.attribute("description").as_string());

        const std::string commaLabel = comma == std::string::npos ? std::string() : name.substr(0, comma);
        if (tags.find("nm,mul") != std::string::npos) {
            const auto us = name.find('_');
            const std::string label = us == std::string::npos ? std::string() : name.substr(0, us);
            itemTypeAr.push_back(AS_MULTIPLE_ID);
            itemNameAr.push_back(label);
            bool joined = false;
            for (auto& group : itemMultiples) {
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
                itemLogoIdx = index;
            } else if (tags.find("nm") != std::string::npos) {
                kind = AS_HO_OBJECT_ID;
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
        ++index;
    }
}

void HOClass::buildPixelHitArea(const platform::BitmapDataPtr& bitmap) {
    hitAreaBitmap = bitmap;
    pixelHitArea = bitmap ? std::make_shared<platform::PixelHitArea>(*bitmap, 0.5f) : nullptr;
}

// ---- building the scene items -----------------------------------------------------------------

void HOClass::buildSceneItems(const platform::TextureAtlasPtr& atlas) {
    GameScreen* gs = screen();
    for (std::size_t i = 0; i < itemFileNameAr.size(); ++i) {
        platform::TexturePtr tex = atlas ? atlas->getTexture(itemFileNameAr[i]) : platform::Texture::placeholder();
        auto obj = std::make_shared<HOObjects>(tex, itemNameAr[i], itemTypeAr[i], static_cast<int>(i), itemPosXAr[i],
                                               itemPosYAr[i], pixelHitArea);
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
    itemFoundAr = std::make_shared<IntList>();
    return false;
}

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
    maxItems = totalItems;
    for (int k : *listedItemAr) itemHOAr[k]->listed = true;
    for (int k : *itemFoundAr) {
        auto& item = itemHOAr[k];
        item->found = true;
        item->itemIsFound = true;
        itemDisplayAr[k]->setX(-200);
        if (itemTypeAr[k] != AS_COIN_ID && k != itemLogoIdx && item->listed) {
            --totalItems;
            ++itemFoundCount;
        }
    }
    return true;
}

void HOClass::finishSceneItems() {
    for (int k : itemCoins) itemHOAr[k]->isCoin = true;
    if (itemLogoIdx >= 0 && itemLogoIdx < static_cast<int>(itemHOAr.size())) itemHOAr[itemLogoIdx]->isLogo = true;
    for (std::size_t i = 0; i < itemHOAr.size(); ++i) {
        auto& item = itemHOAr[i];
        if (!item->image) continue;
        const bool byPixels = !item->listed && !item->isCoin && !item->isLogo && itemTypeAr[i] != AS_BG2_ID;
        if (byPixels) {
            item->image->setHitArea(pixelHitArea);
        } else {
            item->image->setHitArea(nullptr);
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
    const bool alwaysDraw =
        TGlobalClass::gameMode == ConstClass::MEMORY_MODE || TGlobalClass::gameMode == ConstClass::MEMORYFLASH_MODE;
    if (TGlobalClass::loadGame && !alwaysDraw && restoreSavedLists()) {
        finishSceneItems();
        return;
    }
    // Never draw more than the scene has; the counts follow what was actually listed.
    const int n = std::min<int>(count, static_cast<int>(itemAsNormal.size()));
    for (int i = 0; i < n; ++i) {
        const int r = TGlobalClass::RandomRange(0, static_cast<int>(itemAsNormal.size()) - 1);
        const int k = itemAsNormal[r];
        itemAsNormal.erase(itemAsNormal.begin() + r);
        listedItemAr->push_back(k);
        itemHOAr[k]->listed = true;
    }
    if (n < count) {
        platform::log::warn("scene " + std::to_string(pack + 1) + " has " + std::to_string(n) +
                            " items to list, " + std::to_string(count) + " asked for");
        maxItems = std::min(maxItems, n);
        totalItems = n;
    }
    finishSceneItems();
}

// ---- the find list ----------------------------------------------------------------------------

std::string HOClass::wordEntryText(const std::string& label) {
    std::string t = label;
    replaceFirst(t, "_QUOTE_", "'");
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i == 0 || t[i - 1] == ' ') t[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i])));
    }
    replaceFirst(t, " Of ", " of ");
    replaceFirst(t, " And ", " and ");
    return t;
}

std::string HOClass::maskMystery(const std::string& text) {
    std::string out;
    const auto words = splitBlanks(lower(text));
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::string word = words[w];
        const int L = static_cast<int>(word.size());
        int m = L < 7 ? 1 : (L <= 9 ? 2 : 3);
        for (int j = 0; j < L; ++j) {
            const int r = L - j;
            if ((m > 0 && TGlobalClass::RandomRange(1, r) <= m) || r == m) {
                word[j] = '~';
                --m;
            }
        }
        if (w) out.push_back(' ');
        out += word;
    }
    return out;
}

void HOClass::buildListCopy(int position, int k, const platform::TextureAtlasPtr& atlas, int gameMode) {
    platform::TexturePtr tex = atlas ? atlas->getTexture(itemFileNameAr[k]) : platform::Texture::placeholder();
    auto copy = std::make_shared<HOObjects>(tex, itemNameAr[k], itemTypeAr[k], k, -200, 100 + 70 * position,
                                            pixelHitArea);
    HOItem = copy.get();
    auto& d = copy->display;
    d->setTouchable(false);
    if (d->height() > 140) d->setScale(125.0f / d->height());
    if (gameMode == ConstClass::MIRROR_MODE && TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY &&
        TGlobalClass::HOMode == ConstClass::PICTURE_MODE && TGlobalClass::RandomRange(1, 10) < 4)
        d->setScaleX(-d->scaleX());
    if (gameMode == ConstClass::HALFBAKED_MODE) updateHalfPicture(*copy);
    if (auto* layer = gameLayer()) layer->addChild(d);
    itemDisplayUIAr.push_back(d);
    if (itemFileNameAr[k] == "chopsticks,nm") d->setRotation(90);
    if (contains(*itemFoundAr, k)) copy->itemIsFound = true;
    itemUIAr.push_back(copy);
}

void HOClass::buildWordEntries(int gameMode) {
    std::vector<int> taken;
    const auto& list = *listedItemAr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int k = list[i];
        if (contains(taken, k)) continue;
        std::string text = itemNameAr[k];
        if (itemTypeAr[k] == AS_MULTIPLE_ID) {
            if (itemHOAr[k]->found) continue;
            int count = 1;
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const int o = list[j];
                if (itemNameAr[o] == itemNameAr[k] && !itemHOAr[o]->found) {
                    ++count;
                    taken.push_back(o);
                }
            }
            if (count > 1) text = std::to_string(count) + " " + itemPluralAr[k];
        }
        if (!itemDescriptionAr[k].empty()) text = itemDescriptionAr[k];
        text = wordEntryText(text);
        if (gameMode == ConstClass::MYSTERY_MODE) text = maskMystery(text);
        auto entry = std::make_shared<ExtendTextField>(130, 90, text, "mulan", 25, 0xFFFFFF);
        HOText = entry.get();
        entry->setHAlign(platform::HAlign::CENTER);
        entry->setVAlign(platform::VAlign::CENTER);
        entry->setPivotX(65);
        entry->setPivotY(45);
        entry->setTouchable(false);
        entry->idx = k;
        entry->setPosition(100, -300);
        if (contains(*itemFoundAr, k)) entry->itemIsFound = true;
        itemTextUIAr.push_back(entry);
        if (auto* layer = gameLayer()) layer->addChild(entry);
    }
}

void HOClass::hideCoinsAndLogo() {
    GameScreen* gs = screen();
    if (TGlobalClass::arcadeMode) {
        if (!TGlobalClass::loadGame || TGlobalClass::gameMode == ConstClass::MEMORY_MODE) {
            const int times = TGlobalClass::gameMode == ConstClass::CLASSIC_MODE ? 6 : 10;
            for (int t = 0; t < times && !itemCoins.empty(); ++t) {
                const int r = TGlobalClass::RandomRange(0, static_cast<int>(itemCoins.size()) - 1);
                const int k = itemCoins[r];
                itemDisplayAr[k]->setVisible(false);
                itemFoundAr->push_back(k);
                itemCoins.erase(itemCoins.begin() + r);
            }
        }
    } else {
        for (int k : itemCoins) itemDisplayAr[k]->setVisible(false);
    }
    if (itemLogoIdx >= 0 && itemLogoIdx < static_cast<int>(itemDisplayAr.size())) {
        const auto& logos = TSaveGame::currentPlayer.logoFound;
        const int pack = gs ? gs->selectedPack : 0;
        const bool collected = pack >= 0 && pack < static_cast<int>(logos.size()) && logos[pack];
        if (!TGlobalClass::arcadeMode || collected) itemDisplayAr[itemLogoIdx]->setVisible(false);
    }
}

void HOClass::buildListPlace() {
    listedItemsPlace = std::make_shared<platform::Quad>(150.0f, 400.0f, 0xFFFFFF);
    listedItemsPlace->setAlpha(0);
    listedItemsPlace->setTouchable(false);
    listedItemsPlace->setPivotX(75);
    listedItemsPlace->setPivotY(200);
    listedItemsPlace->setPosition(100, 300);
    if (auto* layer = gameLayer()) layer->addChild(listedItemsPlace);
}

void HOClass::initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) {
    buildListPlace();

    if (isPictureStyle(listStyle)) {
        for (std::size_t i = 0; i < listedItemAr->size(); ++i)
            buildListCopy(static_cast<int>(i), (*listedItemAr)[i], atlas, gameMode);
    } else if (listStyle == ConstClass::WORD_MODE || TGlobalClass::HOMode == ConstClass::WORDANAGRAM_MODE ||
               listStyle == ConstClass::MYSTERY_MODE) {
        buildWordEntries(gameMode);
    }
    hideCoinsAndLogo();
    setDisplayedItems();
}

void HOClass::setDisplayedItems() {
    const bool words = isWordStyle(TGlobalClass::HOMode);
    for (std::size_t s = 0; s < occupiedPlace.size(); ++s) {
        if (occupiedPlace[s]) continue;
        const float y = 150.0f + 120.0f * static_cast<float>(s);
        if (words) {
            for (auto& e : itemTextUIAr) {
                if (e->itemIsFound || e->aktif) continue;
                e->setPosition(100, y);
                e->aktif = true;
                e->placeNumber = static_cast<int>(s);
                occupiedPlace[s] = true;
                break;
            }
        } else {
            for (std::size_t e = 0; e < itemUIAr.size(); ++e) {
                auto& c = itemUIAr[e];
                if (c->itemIsFound || c->displayed) continue;
                itemDisplayUIAr[e]->setPosition(100, y);
                c->displayed = true;
                c->placeNumber = static_cast<int>(s);
                occupiedPlace[s] = true;
                break;
            }
        }
    }
}

void HOClass::updateHalfPicture(HOObjects& copy) {
    const int h = TGlobalClass::RandomRange(0, 3);
    if (!copy.image) return;
    for (int v = 0; v < 4; ++v) copy.image->setTexCoords(v, HALF_POINTS[h][v]);
    if (h <= 1)
        copy.image->setScaleY(copy.image->scaleY() / 2);
    else
        copy.image->setScaleX(copy.image->scaleX() / 2);
}

// ---- judging taps -----------------------------------------------------------------------------

std::optional<int> HOClass::tappedItem(platform::TouchEvent& event) {
    if (killed_) return std::nullopt;
    auto* target = dynamic_cast<platform::DisplayObject*>(event.currentTarget());
    if (!target) return std::nullopt;
    int idx = -1;
    try {
        idx = std::stoi(target->name());
    } catch (...) {
        return std::nullopt;
    }
    if (event.getTouch(target, platform::TouchPhase::BEGAN)) targetIDBegan = idx;
    if (!event.getTouch(target, platform::TouchPhase::ENDED)) return std::nullopt;
    GameScreen* gs = screen();
    if ((gs && gs->touchDragged) || idx != targetIDBegan) return std::nullopt;
    return idx;
}

void HOClass::touchHOObjects(platform::TouchEvent& event) {
    if (auto idx = tappedItem(event)) judgeTap(*idx);
}

int HOClass::entryOfCopy(int k) const {
    for (std::size_t e = 0; e < itemUIAr.size(); ++e)
        if (itemUIAr[e]->itemIdx == k) return static_cast<int>(e);
    return -1;
}

int HOClass::entryOfWord(int k) const {
    for (std::size_t e = 0; e < itemTextUIAr.size(); ++e)
        if (itemTextUIAr[e]->idx == k) return static_cast<int>(e);
    return -1;
}

int HOClass::firstShownGroupEntry(int k) const {
    for (std::size_t e = 0; e < itemTextUIAr.size(); ++e) {
        const auto& t = itemTextUIAr[e];
        if (t->aktif && t->idx >= 0 && t->idx < static_cast<int>(itemNameAr.size()) &&
            itemNameAr[t->idx] == itemNameAr[k])
            return static_cast<int>(e);
    }
    return -1;
}

void HOClass::judgeTap(int k) {
    if (k < 0 || k >= static_cast<int>(itemHOAr.size())) return;
    auto& item = *itemHOAr[k];
    if (item.listed && !item.found) {
        const int style = TGlobalClass::HOMode;
        if (isPictureStyle(style)) {
            const int e = entryOfCopy(k);
            if (e >= 0 && itemUIAr[e]->displayed && !itemUIAr[e]->itemIsFound) {
                getCorrectItem(k, e);
                playClick();
            } else {
                miss();
            }
        } else if (isWordStyle(style)) {
            if (itemTypeAr[k] == AS_MULTIPLE_ID) {
                const int e = firstShownGroupEntry(k);
                if (e >= 0) {
                    getCorrectMultipleItem(k, e);
                    playClick();
                }
            } else {
                const int e = entryOfWord(k);
                if (e >= 0 && itemTextUIAr[e]->aktif && !itemTextUIAr[e]->itemIsFound) {
                    getCorrectItem(k, e);
                    playClick();
                } else {
                    miss();
                }
            }
        }
        return;
    }
    if (item.isCoin) {
        if (!item.onTween) getCoin(k);
        return;
    }
    if (item.isLogo) {
        if (!item.onTween) getLogo();
        return;
    }
    if (!item.listed) miss();
}

void HOClass::playClick() {
    lastSound = "click" + std::to_string(std::min(soundCombo + 1, 8));
    playSFX(lastSound);
}

void HOClass::miss() {
    if (GameScreen* gs = screen()) gs->onMissClick();
    ++missClickCount;
    lastSound = "wrong_click";
    playSFX(lastSound);
}

void HOClass::liftToGameLayer(int targetID) {
    GameScreen* gs = screen();
    auto* layer = gameLayer();
    auto& sprite = itemDisplayAr[targetID];
    if (!gs || !layer || !gs->zoomContainer) return;
    const Point global = gs->zoomContainer->localToGlobal({sprite->x(), sprite->y()});
    const Point local = layer->globalToLocal(global);
    layer->addChild(sprite);
    underBackdrop(sprite.get());
    sprite->setPosition(local.x, local.y);
    sprite->setScaleX(gs->zoomContainer->scaleX());
    sprite->setScaleY(gs->zoomContainer->scaleY());
}

void HOClass::getCorrectItem(int targetID, int UIIdx) {
    const bool words = isWordStyle(TGlobalClass::HOMode);
    if (words) --wordEntriesLeft();
    if (TGlobalClass::arcadeMode) Achievement::countItemFound(false);
    addScore();
    if (TGlobalClass::gameMode != ConstClass::MEMORYFLASH_MODE && TGlobalClass::gameMode != ConstClass::DEBUG_MODE) {
        liftToGameLayer(targetID);
    } else if (GameScreen* gs = screen(); gs && gs->zoomContainer) {
        auto* sprite = itemDisplayAr[targetID].get();
        const int at = gs->zoomContainer->getChildIndex(sprite);
        if (at != gs->zoomContainer->numChildren() - 1) itemIdx = at;
        gs->zoomContainer->addChild(itemDisplayAr[targetID]);
    }
    itemHOAr[targetID]->found = true;
    itemFoundAr->push_back(targetID);
    missClickCount = 0;
    if (words) {
        if (UIIdx >= 0 && UIIdx < static_cast<int>(itemTextUIAr.size())) itemTextUIAr[UIIdx]->itemIsFound = true;
    } else if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
        itemUIAr[UIIdx]->itemIsFound = true;
    }
    ++itemFoundCount;
    ++comboCount;
    ++soundCombo;
    if (GameScreen* gs = screen(); gs && !gs->hasHint)
        gs->hintTimer += TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY ? 2 : 1;
    tweenFoundItem(targetID, UIIdx, 0);
    if (TGlobalClass::gameMode == ConstClass::MIRROR_MODE && TGlobalClass::HOMode == ConstClass::PICTURE_MODE &&
        UIIdx >= 0 && UIIdx < static_cast<int>(itemDisplayUIAr.size())) {
        auto& d = itemDisplayUIAr[UIIdx];
        if (d->scaleX() < 0) d->setScaleX(-d->scaleX());
    }
}

void HOClass::getCorrectMultipleItem(int targetID, int UIIdx) {
    addScore();
    int n = leadingCount(itemTextUIAr[UIIdx]->text());
    n -= multipleItemsTweening;
    if (n <= 1 && TGlobalClass::HOMode == ConstClass::WORD_MODE) --wordEntriesLeft();
    ++multipleItemsTweening;
    liftToGameLayer(targetID);
    itemHOAr[targetID]->found = true;
    itemFoundAr->push_back(targetID);
    ++itemFoundCount;
    missClickCount = 0;
    ++comboCount;
    ++soundCombo;
    if (GameScreen* gs = screen(); gs && !gs->hasHint)
        gs->hintTimer += TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY ? 2 : 1;
    tweenFoundItem(targetID, UIIdx, 0);
    if (TGlobalClass::arcadeMode) Achievement::countItemFound(true);
}

void HOClass::getLogo() {
    if (itemLogoIdx < 0) return;
    playClick();
    auto& logo = itemHOAr[itemLogoIdx];
    logo->onTween = true;
    auto sprite = itemDisplayAr[itemLogoIdx];
    std::weak_ptr<HOClass> weak = shared_from_this();
    const int k = itemLogoIdx;
    auto grow = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
    grow->scaleTo(1.5f);
    grow->onComplete([weak, sprite, k] {
        auto self = weak.lock();
        if (!self || self->killed_) return;
        auto shrink = Juggler::main().tween(sprite, 0.5, Transitions::EASE_OUT);
        shrink->scaleTo(0);
        shrink->onComplete([weak, sprite, k] {
            auto s = weak.lock();
            if (!s || s->killed_) return;
            Achievement::countLogoFound();
            sprite->setVisible(false);
            s->itemFoundAr->push_back(k);
            auto& logos = TSaveGame::currentPlayer.logoFound;
            GameScreen* gs = s->screen();
            const int pack = gs ? gs->selectedPack : 0;
            if (pack >= 0) {
                if (static_cast<int>(logos.size()) <= pack) logos.resize(15, false);
                if (pack < static_cast<int>(logos.size())) logos[pack] = true;
            }
        });
    });
}

void HOClass::getCoin(int targetID) {
    playClick();
    liftToGameLayer(targetID);
    tweenCoin(targetID, 0);
}

void HOClass::addScore() { ScoreManager::updateScore(100 * TGlobalClass::difficultyMultiplier); }

// ---- flights ----------------------------------------------------------------------------------

void HOClass::flightStarted(int targetID) {
    auto& item = *itemHOAr[targetID];
    if (!item.onTween) ++flights_;
    item.onTween = true;
    itemTweening = flights_ > 0;
}

void HOClass::flightEnded(int targetID) {
    auto& item = *itemHOAr[targetID];
    if (item.onTween && flights_ > 0) --flights_;
    item.onTween = false;
    itemTweening = flights_ > 0;
}

platform::DisplayObject* HOClass::entryDisplay(int UIIdx) const {
    if (isWordStyle(TGlobalClass::HOMode)) {
        if (UIIdx >= 0 && UIIdx < static_cast<int>(itemTextUIAr.size())) return itemTextUIAr[UIIdx].get();
    } else if (UIIdx >= 0 && UIIdx < static_cast<int>(itemDisplayUIAr.size())) {
        return itemDisplayUIAr[UIIdx].get();
    }
    return nullptr;
}

void HOClass::popFoundItem(int targetID, int UIIdx) {
    auto sprite = itemDisplayAr[targetID];
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto pop = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
    pop->animate(platform::TweenProperty::SCALE_X, sprite->scaleX() + 0.4f);
    pop->animate(platform::TweenProperty::SCALE_Y, sprite->scaleY() + 0.4f);
    pop->onComplete([weak, targetID, UIIdx] {
        auto self = weak.lock();
        if (self && !self->killed_) self->tweenFoundItem(targetID, UIIdx, 1);
    });
}

void HOClass::foundItemEffects(int targetID) {
    if (static_cast<unsigned int>(targetID) == revealedIdx && _global->ps) {
        _global->ps->pause();
        _global->ps->removeEventListener(platform::EventType::ENTER_FRAME, this, &HOClass::tweenCircle);
        currentAngle = 0.25;
    }
    if (TGlobalClass::EnableFoundItemParticle && _global->psFound) {
        auto& sprite = itemDisplayAr[targetID];
        auto ps = _global->psFound;
        ps->start();
        underBackdrop(ps.get());
        ps->emitterX = sprite->x();
        ps->emitterY = sprite->y();
        std::weak_ptr<platform::ParticleSystem> weakPs = ps;
        keepCall(Juggler::main().delayedCall(0.5, [weakPs] {
            if (auto p = weakPs.lock()) p->pause();
        }));
    }
}

void HOClass::tweenFoundItem(int targetID, int UIIdx, int tweenCount) {
    flightStarted(targetID);
    auto sprite = itemDisplayAr[targetID];
    Juggler::main().removeTweens(sprite.get());
    if (tweenCount == 0) {
        popFoundItem(targetID, UIIdx);
        foundItemEffects(targetID);
        return;
    }
    const int r1 = TGlobalClass::RandomRange(0, 1) == 0 ? -100 : 100;
    const int r2 = TGlobalClass::RandomRange(30, 80) * (r1 < 0 ? -1 : 1);
    Point pos{sprite->x(), sprite->y()};
    if (auto* parent = sprite->parent(); parent && gameLayer() && parent != gameLayer())
        pos = gameLayer()->globalToLocal(parent->localToGlobal(pos));
    auto* entry = entryDisplay(UIIdx);
    const double ex = entry ? entry->x() : 100, ey = entry ? entry->y() : 150;
    const double x = pos.x, y = pos.y;
    const double selisih = y - ey;
    std::vector<Point> points = {
        {static_cast<float>(x), static_cast<float>(y)},
        {static_cast<float>(x + r1), static_cast<float>(y + selisih / 3)},
        {static_cast<float>(x + r2), static_cast<float>(y - 4 * selisih / 3)},
        {static_cast<float>(ex), static_cast<float>(ey)},
    };
    auto& item = itemHOAr[targetID];
    const bool words = isWordStyle(TGlobalClass::HOMode);
    const double jarak = std::hypot(x - ex, y - ey);
    const double T = flightTime(jarak);
    if (item->path) {
        item->path->setFollower(sprite);
        item->path->init(points);
        item->path->start(T, targetID, UIIdx, Transitions::LINEAR, !(item->isMultiple && words));
    }
    auto turn = Juggler::main().tween(sprite, T, Transitions::LINEAR);
    turn->animate(platform::TweenProperty::SCALE_X, entry ? entry->scaleX() : 1.0f);
    turn->animate(platform::TweenProperty::SCALE_Y, entry ? entry->scaleY() : 1.0f);
    turn->rotateTo(words ? 360.0f : 360.0f + (entry ? entry->rotation() : 0.0f));
}

void HOClass::tweenCoin(int coin, int step) {
    auto& item = *itemHOAr[coin];
    if (TGlobalClass::gameMode != ConstClass::EXPRESS_MODE)
        flightStarted(coin);
    else
        item.onTween = true;
    auto sprite = itemDisplayAr[coin];
    Juggler::main().removeTweens(sprite.get());
    std::weak_ptr<HOClass> weak = shared_from_this();
    if (step == 0) {
        auto pop = Juggler::main().tween(sprite, 0.4, Transitions::EASE_OUT_ELASTIC);
        pop->animate(platform::TweenProperty::SCALE_X, sprite->scaleX() + 0.4f);
        pop->animate(platform::TweenProperty::SCALE_Y, sprite->scaleY() + 0.4f);
        pop->onComplete([weak, coin] {
            auto self = weak.lock();
            if (self && !self->killed_) self->tweenCoin(coin, 1);
        });
        return;
    }
    // The coin flies to the middle of the score display.
    const Point E{105, 27};
    const double x = sprite->x(), y = sprite->y();
    int r1 = TGlobalClass::RandomRange(0, 1) == 0 ? -100 : 100;
    if (y > 500) r1 = -100;
    else if (y < 100) r1 = 100;
    const int r2 = TGlobalClass::RandomRange(30, 80) * (r1 < 0 ? -1 : 1);
    const double dx = x - E.x;
    std::vector<Point> points = {
        {static_cast<float>(x), static_cast<float>(y)},
        {static_cast<float>(x + dx / 3), static_cast<float>(y + r1)},
        {static_cast<float>(x - 4 * dx / 3), static_cast<float>(y + r2)},
        E,
    };
    const double T = flightTime(std::hypot(x - E.x, y - E.y));
    if (item.path) {
        item.path->setFollower(sprite);
        item.path->init(points);
        item.path->start(T, coin, 0, Transitions::LINEAR, true, true);
    }
    auto turn = Juggler::main().tween(sprite, T, Transitions::LINEAR);
    turn->scaleTo(1);
    turn->rotateTo(360);
}

// ---- removals and the end of the round --------------------------------------------------------

void HOClass::park(int targetID) {
    flightEnded(targetID);
    itemDisplayAr[targetID]->setX(-200);
}

void HOClass::removeItem(int targetID, int UIIdx) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    if (roundEnded_) {
        park(targetID);
        return;
    }
    if (isPictureStyle(TGlobalClass::HOMode)) {
        if (UIIdx >= 0 && UIIdx < static_cast<int>(itemUIAr.size())) {
            auto& d = itemDisplayUIAr[UIIdx];
            d->setFilter(nullptr);
            if (itemUIAr[UIIdx]->image) itemUIAr[UIIdx]->image->setFilter(nullptr);
            d->setX(-100);
            const int p = itemUIAr[UIIdx]->placeNumber;
            if (p >= 0) {
                if (p >= static_cast<int>(occupiedPlace.size())) occupiedPlace.resize(p + 1, false);
                occupiedPlace[p] = false;
            }
        }
    } else if (UIIdx >= 0 && UIIdx < static_cast<int>(itemTextUIAr.size())) {
        auto& t = itemTextUIAr[UIIdx];
        t->setX(-100);
        const int p = t->placeNumber;
        if (p >= 0) {
            if (p >= static_cast<int>(occupiedPlace.size())) occupiedPlace.resize(p + 1, false);
            occupiedPlace[p] = false;
        }
    }
    itemDisplayAr[targetID]->setX(-200);
    flightEnded(targetID);
    --totalItems;
    setDisplayedItems();
    if (totalItems <= 0) onLevelComplete();
}

void HOClass::removeMultipleItem(int targetID, int UIIdx) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    if (multipleItemsTweening > 0) --multipleItemsTweening;
    if (roundEnded_) {
        park(targetID);
        return;
    }
    auto shrink = Juggler::main().tween(itemDisplayAr[targetID], 0.7);
    shrink->scaleTo(0);
    if (UIIdx < 0 || UIIdx >= static_cast<int>(itemTextUIAr.size())) {
        flightEnded(targetID);
        return;
    }
    auto& entry = itemTextUIAr[UIIdx];
    const std::string text = entry->text();
    const int n = leadingCount(text);
    if (n == 0) {
        // The entry already names a single member: this landing finishes it.
        removeItem(targetID, UIIdx);
        return;
    }
    flightEnded(targetID);
    if (n > 2) {
        entry->setText(std::to_string(n - 1) + text.substr(text.find(' ')));
    } else {
        std::string label = entry->idx >= 0 && entry->idx < static_cast<int>(itemNameAr.size()) ? itemNameAr[entry->idx]
                                                                                                : std::string();
        replaceFirst(label, "_QUOTE_", "'");
        if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        entry->setText(label);
    }
}

void HOClass::removeCoin(int targetID) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemHOAr.size())) return;
    itemDisplayAr[targetID]->setX(-200);
    if (TGlobalClass::gameMode != ConstClass::EXPRESS_MODE)
        flightEnded(targetID);
    else
        itemHOAr[targetID]->onTween = false;
    itemFoundAr->push_back(targetID);
    GameScreen* gs = screen();
    const int level = gs ? gs->currentLevelArcade : 0;
    ScoreManager::updateScore(static_cast<int>(0.4 * std::min(42, 13 + level)));
}

bool HOClass::allItemsFound() const {
    for (int k : *listedItemAr)
        if (k >= 0 && k < static_cast<int>(itemHOAr.size()) && !itemHOAr[k]->found) return false;
    return true;
}

void HOClass::checkLevelCompleteStar() {
    GameScreen* gs = screen();
    const int C = (gs ? gs->currentLevelArcade : 0) - 1;
    const int interval = TGlobalClass::BonusStarInterval > 0 ? TGlobalClass::BonusStarInterval : 2;
    if (C > 5 && C % interval == 0 && TGlobalClass::CheckBonusAvailable())
        TGlobalClass::BonusSuccess(3);
    else
        TGlobalClass::BonusSuccess(1);
}

void HOClass::onLevelComplete() {
    if (killed_ || roundEnded_) return;
    roundEnded_ = true;
    GameScreen* gs = screen();
    auto wd = TGlobalClass::_windowDisplay;
    auto show = [wd](unsigned int state) {
        if (wd) wd->showWindow(state);
    };
    if (TGlobalClass::arcadeMode) {
        const int L = gs ? gs->currentLevelArcade : 0;
        const int N = TGlobalClass::MAX_LEVEL_ARCADE > 0 ? TGlobalClass::MAX_LEVEL_ARCADE : 150;
        if (L >= N) {
            if (Achievement::countArcadeLevelCompleted(L)) {
                std::weak_ptr<HOClass> weak = shared_from_this();
                keepCall(Juggler::main().delayedCall(2.0, [weak, show] {
                    auto self = weak.lock();
                    if (!self || self->killed_) return;
                    show(TWindowState::ARCADE_COMPLETE_ALL);
                    self->checkLevelCompleteStar();
                }));
            } else {
                show(TWindowState::ARCADE_COMPLETE_ALL);
                checkLevelCompleteStar();
            }
        } else {
            show(L % 10 == 0 ? TWindowState::ARCADE_LEVEL_COMPLETE_ADS : TWindowState::ARCADE_LEVEL_COMPLETE);
            checkLevelCompleteStar();
        }
        return;
    }
    const int extras = TGlobalClass::MAX_LEVEL_EXTRAS > 0 ? TGlobalClass::MAX_LEVEL_EXTRAS : 15;
    const bool withBonus = ConstClass::isClassicFamily(TGlobalClass::gameMode) &&
                           (TGlobalClass::gameDifficulty == ConstClass::NORMAL_DIFFICULTY ||
                            TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY);
    const int M = withBonus ? extras : extras - 1;
    const int s = gs ? gs->selectedPack : 0;
    const bool bonus = gs && gs->bonusLevel;
    if (s < M) {
        if (!bonus)
            show(TWindowState::LEVEL_COMPLETE);
        else if (s == M - 1)
            show(TWindowState::CONGRATULATIONS);
        else
            show(TWindowState::BONUS_LEVEL_COMPLETE);
    } else {
        show(TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE ? TWindowState::LEVEL_COMPLETE
                                                                : TWindowState::CONGRATULATIONS);
    }
}

// ---- hints (the reveal belongs to the hint feature) -------------------------------------------

bool HOClass::scaleZoomBack(const std::shared_ptr<platform::Sprite>& zc) {
    if (zc->scaleX() <= 1) return false;
    std::weak_ptr<HOClass> weak = shared_from_this();
    onScaleBack = true;
    auto back = Juggler::main().tween(zc, 0.2, Transitions::LINEAR);
    back->scaleTo(1);
    back->moveTo(zc->pivotX(), zc->pivotY());
    back->onComplete([weak] {
        if (auto self = weak.lock()) self->onScaleBack = false;
    });
    return true;
}

void HOClass::revealItem() {
    GameScreen* gs = screen();
    if (!gs || !gs->zoomContainer || killed_) return;
    if (scaleZoomBack(gs->zoomContainer) && TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE) {
        if (gs->flashLightBG) {
            auto bg = Juggler::main().tween(gs->flashLightBG, 0.2, Transitions::LINEAR);
            // Where the background itself lands once the zoom is back at 1, so the dim
            // copy still lies under it.
            bg->scaleTo(1);
            bg->moveTo(static_cast<float>(1024 - gs->_backgroundWidth), 0);
        }
        if (gs->lens) Juggler::main().tween(gs->lens, 0.2, Transitions::LINEAR)->scaleTo(1);
    }
    if (!gs->hasHint) return;
    std::vector<int> candidates;
    if (isWordStyle(TGlobalClass::HOMode)) {
        for (auto& e : itemTextUIAr) {
            if (!e->aktif || e->itemIsFound || e->idx < 0 || e->idx >= static_cast<int>(itemHOAr.size())) continue;
            if (itemTypeAr[e->idx] == AS_MULTIPLE_ID) {
                for (int k : *listedItemAr)
                    if (itemTypeAr[k] == AS_MULTIPLE_ID && itemNameAr[k] == itemNameAr[e->idx] && !itemHOAr[k]->found)
                        candidates.push_back(k);
            } else if (!itemHOAr[e->idx]->found) {
                candidates.push_back(e->idx);
            }
        }
    } else {
        for (auto& c : itemUIAr)
            if (c->displayed && !c->itemIsFound) candidates.push_back(c->itemIdx);
    }
    showHintOn(gs, candidates);
}

void HOClass::showHintOn(GameScreen* gs, const std::vector<int>& candidates) {
    if (candidates.empty()) return;
    const int k = candidates[TGlobalClass::RandomIndex(candidates.size())];
    revealedIdx = static_cast<unsigned int>(k);
    revealedItem = itemHOAr[k].get();
    gs->useHint();
    auto& sprite = itemDisplayAr[k];
    if (!TGlobalClass::EnableHintParticle || !_global->ps) {
        tweenRevealedItem(k);
        return;
    }
    auto ps = _global->ps;
    ps->start();
    ps->emitterX = static_cast<float>(HINT_X);
    ps->emitterY = static_cast<float>(HINT_Y);
    const double X = sprite->x(), Y = sprite->y();
    radiusX = sprite->width();
    radiusY = sprite->height();
    const int a = TGlobalClass::RandomRange(-100, 300);
    const int b = TGlobalClass::RandomRange(200, 400);
    if (hintPath_) hintPath_->kill();
    hintPath_ = std::make_shared<BezierPath>();
    hintPath_->setFollower(ps);
    hintPath_->init({{static_cast<float>(HINT_X), static_cast<float>(HINT_Y)},
                     {static_cast<float>(HINT_X), static_cast<float>(HINT_Y - a)},
                     {static_cast<float>(X - b), static_cast<float>(Y + radiusY)},
                     {static_cast<float>(X), static_cast<float>(Y + radiusY)}});
    hintPath_->startPS(0.003 * std::hypot(X - HINT_X, Y - HINT_Y), Transitions::LINEAR);
    centerX = X;
    centerY = Y;
}

void HOClass::tweenCircle(platform::EnterFrameEvent&) {
    GameScreen* gs = screen();
    auto ps = _global ? _global->ps : nullptr;
    if (!ps || killed_ || (gs && gs->paused)) return;
    currentAngle -= angleStep;
    ps->emitterX = static_cast<float>(centerX + std::cos(twoPI * currentAngle) * radiusX);
    ps->emitterY = static_cast<float>(centerY + std::sin(twoPI * currentAngle) * radiusY);
    if (currentAngle < -1.75) {
        currentAngle = 0.25;
        ps->pause();
        ps->removeEventListener(platform::EventType::ENTER_FRAME, this, &HOClass::tweenCircle);
    }
}

void HOClass::tweenRevealedItem(int targetID) {
    if (targetID < 0 || targetID >= static_cast<int>(itemDisplayAr.size())) return;
    auto sprite = itemDisplayAr[targetID];
    std::weak_ptr<HOClass> weak = shared_from_this();
    auto shrink = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
    shrink->scaleTo(0.8f);
    shrink->onComplete([weak, targetID] {
        auto self = weak.lock();
        if (!self || self->killed_) return;
        auto s = self->itemDisplayAr[targetID];
        if (auto* parent = s->parent()) {
            self->revealedDisplayIdx = parent->getChildIndex(s.get());
            self->itemIdx = self->revealedDisplayIdx;
            parent->addChild(s);
        }
        Juggler::main().tween(s, 0.6, Transitions::EASE_OUT_EXPO)->scaleTo(1.4f);
        auto turn = Juggler::main().tween(s, 0.3, Transitions::LINEAR);
        turn->rotateTo(-20);
        turn->onComplete([weak, targetID] {
            if (auto me = weak.lock(); me && !me->killed_) me->tweenRotation(targetID, 0);
        });
    });
}

void HOClass::tweenRotation(int targetID, int count) {
    if (killed_ || targetID < 0 || targetID >= static_cast<int>(itemDisplayAr.size())) return;
    auto sprite = itemDisplayAr[targetID];
    std::weak_ptr<HOClass> weak = shared_from_this();
    if (count <= 5) {
        ++count;
        auto there = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
        there->rotateTo(20);
        there->onComplete([weak, sprite, targetID, count] {
            auto self = weak.lock();
            if (!self || self->killed_) return;
            auto back = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
            back->rotateTo(-20);
            back->onComplete([weak, targetID, count] {
                if (auto me = weak.lock(); me && !me->killed_) me->tweenRotation(targetID, count);
            });
        });
        return;
    }
    auto rest = Juggler::main().tween(sprite, 0.3, Transitions::LINEAR);
    rest->scaleTo(1);
    rest->rotateTo(0);
    rest->onComplete([weak, targetID] {
        auto self = weak.lock();
        if (!self || self->killed_) return;
        auto s = self->itemDisplayAr[targetID];
        if (auto* parent = s->parent(); parent && !self->itemHOAr[targetID]->found)
            parent->setChildIndex(s.get(), std::min(self->revealedDisplayIdx, parent->numChildren() - 1));
    });
}

// ---- tear-down --------------------------------------------------------------------------------

void HOClass::Kill() {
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
    pixelHitArea.reset();
    hitAreaBitmap.reset();
    HOItem = nullptr;
    HOText = nullptr;
    if (listedItemsPlace) {
        listedItemsPlace->removeFromParent(true);
        listedItemsPlace.reset();
    }
    itemsData = nullptr;
    itemAsNormal.clear();
    itemMultiples.clear();
    platform::EventDispatcher::removeAllListenersOf(this);
}
