// The find list: its word and picture entries, the copies shown in it and what is displayed.
#include "HOClass.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ConstClass.h"
#include "GameScreen.h"
#include "HOClassHelpers.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "vorn/Global.h"

using namespace HOClassHelpers;

namespace {

std::string lower(std::string s) {
    // std::tolower is undefined for negative char values, hence the cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Empty pieces are kept: two blanks in a row give an empty word between them, and an empty string
// gives one empty word. Joining the pieces with single blanks therefore restores the text exactly.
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

}  // namespace

// ---- the find list ----------------------------------------------------------------------------

std::string HOClass::wordEntryText(const std::string& label) {
    // Only letters at the start or after a blank are raised, so "cat_QUOTE_s toy" becomes "Cat's
    // Toy". The small words are lowered afterwards: "salt and pepper" turns into "Salt And Pepper"
    // and then "Salt and Pepper".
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
    // The text is lowered first, so the capitals set by wordEntryText do not survive in a masked
    // entry.
    const auto words = splitBlanks(lower(text));
    for (std::size_t w = 0; w < words.size(); ++w) {
        std::string word = words[w];
        const int L = static_cast<int>(word.size());
        // Letters to hide per word: one up to 6 letters, two for 7 to 9, three from 10 on. A
        // one-letter word is hidden completely.
        int m = L < 7 ? 1 : (L <= 9 ? 2 : 3);
        for (int j = 0; j < L; ++j) {
            const int r = L - j;
            // r counts the letters left, this one included, and m those still to hide. Hiding with
            // a chance of m in r gives each letter the same odds, and once r equals m all the rest
            // are hidden, so the word ends with exactly its quota. With 8 letters the first is
            // hidden in 2 of 8 draws.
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
    // Pictures up to 140 high keep their size, while taller ones are brought down to 125: 250 high
    // gives scale 0.5. The scale must be set before the mirroring, which negates it, and before
    // updateHalfPicture, which divides by it.
    if (d->height() > 140) d->setScale(125.0f / d->height());
    if (gameMode == ConstClass::MIRROR_MODE && TGlobalClass::gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY &&
        TGlobalClass::HOMode == ConstClass::PICTURE_MODE && TGlobalClass::RandomRange(1, 10) < 4)
        d->setScaleX(-d->scaleX());
    // An item kept out of halves (only an older saved list can hold one) shows whole.
    if (gameMode == ConstClass::HALFBAKED_MODE && halvesShown(k)) updateHalfPicture(*copy);
    if (auto* layer = gameLayer()) layer->addChild(d);
    itemDisplayUIAr.push_back(d);
    if (itemFileNameAr[k] == "chopsticks,nm") d->setRotation(90);
    if (contains(*itemFoundAr, k)) copy->itemIsFound = true;
    // Found items are added too, so itemUIAr and itemDisplayUIAr keep the same indexes;
    // setDisplayedItems passes over them by their flag.
    itemUIAr.push_back(copy);
}

void HOClass::buildWordEntries(int gameMode) {
    // Members of a multiples group already covered by an earlier entry. Because of such groups
    // itemTextUIAr can be shorter than listedItemAr, so an entry is tied to its item by idx and
    // not by position.
    std::vector<int> taken;
    const auto& list = *listedItemAr;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int k = list[i];
        if (contains(taken, k)) continue;
        std::string text = itemNameAr[k];
        if (itemTypeAr[k] == AS_MULTIPLE_ID) {
            // A found member gets no entry and is not counted; the next unfound one starts the
            // group instead. With items 4, 7 and 9 listed and 4 and 9 sharing a name, item 4
            // counts 2 and takes 9 along; if 4 is found, 9 stands alone under its singular name.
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
        // A description replaces the name and also any count put before it.
        if (!itemDescriptionAr[k].empty()) text = itemDescriptionAr[k];
        text = wordEntryText(text);
        // Masking comes last, so it also covers descriptions and counts.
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
        // A loaded game hides no further coins, except in memory mode.
        if (!TGlobalClass::loadGame || TGlobalClass::gameMode == ConstClass::MEMORY_MODE) {
            const int times = TGlobalClass::gameMode == ConstClass::CLASSIC_MODE ? 6 : 10;
            for (int t = 0; t < times && !itemCoins.empty(); ++t) {
                const int r = TGlobalClass::RandomRange(0, static_cast<int>(itemCoins.size()) - 1);
                // k is read before the erase shifts the list. Hidden coins go into itemFoundAr as
                // well, so its size is not the number of list items found. With 15 coins in
                // classic mode, 9 remain.
                const int k = itemCoins[r];
                itemDisplayAr[k]->setVisible(false);
                itemFoundAr->push_back(k);
                itemCoins.erase(itemCoins.begin() + r);
            }
        }
    } else {
        // Outside arcade mode the coins are only made invisible; itemCoins and itemFoundAr stay as
        // they are.
        for (int k : itemCoins) itemDisplayAr[k]->setVisible(false);
    }
    if (itemLogoIdx >= 0 && itemLogoIdx < static_cast<int>(itemDisplayAr.size())) {
        const auto& logos = TSaveGame::currentPlayer.logoFound;
        const int pack = gs ? gs->selectedPack : 0;
        const bool collected = pack >= 0 && pack < static_cast<int>(logos.size()) && logos[pack];
        // The logo stays visible only in arcade mode and while this pack's logo is not collected;
        // a pack number outside the saved list counts as not collected.
        if (!TGlobalClass::arcadeMode || collected) itemDisplayAr[itemLogoIdx]->setVisible(false);
    }
}

void HOClass::buildListPlace() {
    // An invisible area centred on (100, 300), reaching from x 25 to 175 and from y 100 to 500.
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
    // The entries must exist by now, since this call picks from them. If neither branch above
    // matched, there are none and the slots stay empty.
    setDisplayedItems();
}

void HOClass::setDisplayedItems() {
    const bool words = isWordStyle(TGlobalClass::HOMode);
    for (std::size_t s = 0; s < occupiedPlace.size(); ++s) {
        if (occupiedPlace[s]) continue;
        // Slots are 120 apart: slot 0 lies at 150, slot 2 at 390.
        const float y = 150.0f + 120.0f * static_cast<float>(s);
        if (words) {
            for (auto& e : itemTextUIAr) {
                // Entries are taken in list order. One that is found or already in a slot is
                // skipped, so none takes two slots, and when no entry is left the slot stays free.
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
    if (!copy.image || !copy.display) return;
    auto& image = *copy.image;
    // The image keeps its full size but now shows half of the texture, so that half is stretched
    // to double along one axis. The scales set below halve that axis again.
    for (int v = 0; v < 4; ++v) image.setTexCoords(v, HALF_POINTS[h][v]);
    const bool topOrBottom = h <= 1;

    // The half in the picture's own units, with its origin at the half's top-left corner.
    const float w = image.width(), ht = image.height();
    const float halfW = topOrBottom ? w : w / 2, halfH = topOrBottom ? ht / 2 : ht;
    platform::Rect bounds = halfOpaqueBounds(image.texture(), h, hitAreaBitmap);
    // No opaque pixel, or no pixels to read: the whole half is used, which also keeps the
    // divisions below away from zero.
    if (bounds.width <= 0 || bounds.height <= 0) bounds = {0, 0, halfW, halfH};

    // Uniform scale on screen: the opaque part fills the slot's box, within the display's own scale.
    const float shown = std::max(std::abs(copy.display->scaleY()), 1e-3f);
    // The smaller ratio keeps both sides inside the box. The cap applies to the size on screen,
    // and dividing by the display's scale then cancels that scale: 1.5 at a display scale of 0.5
    // becomes 3.
    float fill = std::min(HALF_FILL_W / bounds.width, HALF_FILL_H / bounds.height);
    fill = std::min(fill, HALF_MAX_ENLARGE) / shown;
    image.setScaleX(topOrBottom ? fill : fill / 2);
    // With fill 1.2, the top half of a 100 by 80 picture gets scales 1.2 and 0.6 and measures 120
    // by 48, which is 1.2 times its true 100 by 40.
    image.setScaleY(topOrBottom ? fill / 2 : fill);
    // The opaque part's centre on the display's pivot, which is what the slot is centred on.
    image.setX(copy.display->pivotX() - fill * (bounds.x + bounds.width / 2));
    // With pivot 50, fill 2, bounds.y 10 and height 20, the part's centre lies 40 down the image,
    // so y becomes 10 and the centre falls on 50.
    image.setY(copy.display->pivotY() - fill * (bounds.y + bounds.height / 2));
}

platform::Rect HOClass::halfOpaqueBounds(const platform::TexturePtr& texture, int half,
                                         const platform::BitmapDataPtr& atlasPixels) {
    // An empty rectangle means the bounds are unknown, and updateHalfPicture falls back to the
    // whole half.
    if (!texture || texture->isPlaceholder()) return {};
    auto bitmap = texture->rootBitmap();
    if (!bitmap && texture->root() && atlasPixels) bitmap = atlasPixels;
    if (!bitmap) return {};
    const platform::Rect& r = texture->region();
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.width)), y1 = static_cast<int>(std::lround(r.y + r.height));
    // A picture an odd number of pixels across has a column (or row) that both halves show part of.
    const float midX = r.x + r.width / 2, midY = r.y + r.height / 2;
    // half is 0 for top, 1 for bottom, 2 for left and 3 for right. For a region 5 rows high
    // starting at row 0, the top covers rows 0 to 2 and the bottom rows 2 to 4.
    if (half == 0) y1 = static_cast<int>(std::ceil(midY));
    else if (half == 1) y0 = static_cast<int>(std::floor(midY));
    else if (half == 2) x1 = static_cast<int>(std::ceil(midX));
    else x0 = static_cast<int>(std::floor(midX));
    // Clipping to the bitmap keeps the loops from reading outside its pixels.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, bitmap->width()), y1 = std::min(y1, bitmap->height());
    // The box starts inside out, so the first opaque pixel sets all four sides; if none turns up,
    // bx1 stays below bx0 and the test after the loops catches it.
    int bx0 = x1, by0 = y1, bx1 = x0 - 1, by1 = y0 - 1;
    const auto& px = bitmap->pixels();
    for (int y = y0; y < y1; ++y) {
        // Rows are spaced by the width of the whole bitmap, not of the region.
        const uint32_t* row = px.data() + static_cast<std::size_t>(y) * bitmap->width();
        for (int x = x0; x < x1; ++x) {
            // The top byte of a pixel is its alpha; fainter pixels do not widen the box.
            if ((row[x] >> 24) < HALF_OPAQUE_ALPHA) continue;
            bx0 = std::min(bx0, x), bx1 = std::max(bx1, x);
            by0 = std::min(by0, y), by1 = std::max(by1, y);
        }
    }
    if (bx1 < bx0) return {};
    // Back to the picture's units (hd or sd), relative to the half's corner.
    const float s = texture->scale() > 0 ? texture->scale() : 1.0f;
    const float originX = r.x + (half == 3 ? r.width / 2 : 0), originY = r.y + (half == 1 ? r.height / 2 : 0);
    // bx1 and by1 are the last opaque pixels themselves, hence the + 1: columns 10 to 19 are 10
    // wide, or 5 units at texture scale 2.
    return {(static_cast<float>(bx0) - originX) / s, (static_cast<float>(by0) - originY) / s,
            static_cast<float>(bx1 + 1 - bx0) / s, static_cast<float>(by1 + 1 - by0) / s};
}
