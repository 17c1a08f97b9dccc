#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ExtendTextField.h"
#include "HOObjects.h"
#include "TPlayer.h"
#include "platform/display/Filter.h"
#include "platform/input/PixelHitArea.h"
#include "platform/input/TouchEvent.h"
#include "platform/tween/Juggler.h"

namespace vorn { class Global; }
namespace utilities { class Spotlight; }
class GameScreen;
namespace platform { class EnterFrameEvent; }

// One hidden-object round: the scene items, the find list, tap judging, the found-item flight,
// removing finds and the end of the round. Per-item state lives in parallel vectors indexed by
// the item's position in its scene item file.
class HOClass : public std::enable_shared_from_this<HOClass> {
public:
    static constexpr unsigned int AS_HO_OBJECT_ID = 1;
    static constexpr unsigned int AS_BG_ID = 2;
    static constexpr unsigned int AS_COIN_ID = 4;
    static constexpr unsigned int AS_LOGO_ID = 5;
    static constexpr unsigned int AS_MULTIPLE_ID = 6;
    static constexpr unsigned int AS_BG2_ID = 7;
    static constexpr int MAX_DISPLAYED_ITEMS = 3;
    // No item corner of a scene item file lies farther out than this, either way.
    static constexpr int MAX_ITEM_COORD = 10000;
    // The find list's texts stand centred on x 100, between the panel's edge and the clock
    // gauge: no wider than this.
    static constexpr float LIST_TEXT_W = 150;
    static constexpr double HINT_X = 100;
    static constexpr double HINT_Y = 520;
    // Texture coordinates of the top, bottom, left and right halves (corners TL, TR, BL, BR).
    static const std::array<std::array<platform::Point, 4>, 4> HALF_POINTS;
    // The box a half picture is scaled to fill, centred in its slot, and the most it is enlarged.
    static constexpr float HALF_FILL_W = 112;
    static constexpr float HALF_FILL_H = 92;
    static constexpr float HALF_MAX_ENLARGE = 4;
    // Pixels at least this opaque count towards a half's visible part.
    static constexpr uint32_t HALF_OPAQUE_ALPHA = 128;

    HOClass();
    virtual ~HOClass();
    HOClass(const HOClass&) = delete;
    HOClass& operator=(const HOClass&) = delete;

    // ---- operations, in the order of the round's design ----
    void updateHalfPicture(HOObjects& copy);
    virtual void Kill();
    virtual void init(const pugi::xml_document* data);
    void buildPixelHitArea(const platform::BitmapDataPtr& bitmap);
    virtual void initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas);
    virtual void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode);
    virtual void setListedItems() {}
    void removeCoin(int targetID);
    virtual void removeItem(int targetID, int UIIdx);
    void removeMultipleItem(int targetID, int UIIdx);
    void checkLevelCompleteStar();
    void onLevelComplete();
    virtual void setDisplayedItems();
    void readItemData(const pugi::xml_document* data);
    // A scene item file the round can use: a <psd2xml> root with items whose corners are whole
    // numbers within MAX_ITEM_COORD. Otherwise false, with the first bad item in `error`.
    static bool validateItemFile(const pugi::xml_document& data, std::string* error = nullptr);
    // True when `tag` is one of the comma-separated tags (blanks around a tag ignored).
    static bool hasTag(const std::string& tags, const std::string& tag);
    // Whether item k can show as a half picture.
    bool halvesShown(int k) const;
    // The opaque part of one half (a HALF_POINTS row) of a picture, in the picture's units from the
    // half's top-left corner; empty when the pixels are not at hand or the half is clear.
    // `atlasPixels` stands in for the atlas's pixels when its texture did not keep them.
    static platform::Rect halfOpaqueBounds(const platform::TexturePtr& texture, int half,
                                           const platform::BitmapDataPtr& atlasPixels = nullptr);
    virtual void touchHOObjects(platform::TouchEvent& event);
    void getLogo();
    void getCoin(int targetID);
    virtual void getCorrectItem(int targetID, int UIIdx);
    void getCorrectMultipleItem(int targetID, int UIIdx);
    void tweenCoin(int coin, int step);
    virtual void tweenFoundItem(int targetID, int UIIdx, int tweenCount);
    virtual void revealItem();
    void tweenCircle(platform::EnterFrameEvent& event);
    void tweenRevealedItem(int targetID);
    void tweenRotation(int targetID, int count = 0);
    virtual void addScore();
    virtual void reload() {}

    // ---- helpers shared by the rounds ----
    // The tap of a finished touch on scene item `idx`, judged (find, pickup, miss or nothing).
    void judgeTap(int idx);
    // Every entry of the find list is found (the entries actually listed, groups as one).
    bool allItemsFound() const;
    // Flight time of a found item over `jarak` pixels.
    static double flightTime(double jarak);
    static bool isWordStyle(int listStyle);
    static bool isPictureStyle(int listStyle);
    // Label -> the text its word entry shows ("hangman_QUOTE_s knot" -> "Hangman's Knot").
    static std::string wordEntryText(const std::string& label);
    // Mystery masking of a word entry's text.
    static std::string maskMystery(const std::string& text);
    // The entries-left counter of word lists in the profile (Arcade or the other modes).
    static int& wordEntriesLeft();
    int flightsInProgress() const { return flights_; }
    bool roundEnded() const { return roundEnded_; }
    // The screen's time-out ends the round as well; after that only parking happens.
    void markRoundEnded() { roundEnded_ = true; }

    // ---- scene item data ----
    const pugi::xml_document* itemsData = nullptr;
    std::vector<std::string> itemFileNameAr;
    std::vector<std::string> itemNameAr;
    std::vector<double> itemPosXAr;
    std::vector<double> itemPosYAr;
    std::vector<unsigned int> itemTypeAr;
    std::vector<std::string> itemPluralAr;
    std::vector<std::string> itemDescriptionAr;  // empty: none
    // Items whose halves would be unrecognisable slivers ("nohalf" among the tags): Half Baked
    // never lists them.
    std::vector<bool> itemNoHalfAr;
    std::vector<int> itemAsNormal;
    int itemCounting = 0;
    std::vector<int> itemCoins;
    int itemLogoIdx = -1;
    std::vector<std::vector<int>> itemMultiples;
    std::vector<std::shared_ptr<platform::Sprite>> itemDisplayAr;
    std::vector<HOObjectsPtr> itemHOAr;
    platform::PixelHitAreaPtr pixelHitArea;
    platform::BitmapDataPtr hitAreaBitmap;
    int loadedPack = 0;

    // ---- the find list ----
    IntListPtr listedItemAr = std::make_shared<IntList>();
    IntListPtr itemFoundAr = std::make_shared<IntList>();
    std::vector<HOObjectsPtr> itemUIAr;
    std::vector<std::shared_ptr<platform::Sprite>> itemDisplayUIAr;
    std::vector<ExtendTextFieldPtr> itemTextUIAr;
    platform::QuadPtr listedItemsPlace;
    std::vector<bool> occupiedPlace = std::vector<bool>(3, false);
    HOObjects* HOItem = nullptr;
    ExtendTextField* HOText = nullptr;
    int maxItems = 0;
    int totalItems = 0;
    int itemFoundCount = 0;
    int comboCount = 0;
    int soundCombo = 0;
    int missClickCount = 0;
    int allowedMissClick = 0;
    bool itemTweening = false;
    int multipleItemsTweening = 0;
    int targetIDBegan = 0;
    bool onScaleBack = false;
    HOObjects* revealedItem = nullptr;
    // The Night darkness over the scene; Night rounds only.
    std::shared_ptr<utilities::Spotlight> spotFx;
    unsigned int revealedIdx = 0;
    int revealedDisplayIdx = 0;
    int itemIdx = 0;
    int currentItemIdx = 0;
    int currentItemUIIdx = 0;
    double centerX = 150, centerY = 150;
    double radiusX = 80, radiusY = 80;
    double angleStep = 0.01;
    double twoPI = 6.283185307179586;
    double currentAngle = 0.25;
    vorn::Global* _global = nullptr;
    // The last effect a tap of this round asked for ("click2", "wrong_click", ...).
    std::string lastSound;

protected:
    GameScreen* screen() const;
    // The item a tap ended on when it also began there (the began half is remembered); nothing otherwise.
    std::optional<int> tappedItem(platform::TouchEvent& event);
    // Builds the scene items of the file on the zoom container (no list drawn).
    void buildSceneItems(const platform::TextureAtlasPtr& atlas);
    // Sets up a round that draws its own list: counts from `count`, the scene items built, and a saved
    // list taken up when resuming. True when the saved list was taken up and the items are ready.
    bool resumeSceneItems(int pack, int count, const platform::TextureAtlasPtr& atlas, const char* freshListNote);
    // Takes the saved find and found lists; false when nothing usable is left of them.
    bool restoreSavedLists();
    // Coin and logo flags, hit modes and the tap handler.
    void finishSceneItems();
    // The sound of a find or pickup.
    void playClick();
    void miss();
    // Moves a found item out of the zoomed scene onto the game layer, under the backdrop.
    void liftToGameLayer(int targetID);
    // A find's bookkeeping: the item counts as found, the miss run ends, the combos grow and a
    // charging hint gains time.
    void countFind(int targetID);
    void flightStarted(int targetID);
    void flightEnded(int targetID);
    // A removal after the round has ended only parks its item.
    void park(int targetID);
    // The elastic pop of a found item; its flight (tweenFoundItem with 1) follows when the pop ends.
    void popFoundItem(int targetID, int UIIdx);
    // A find stops the hint circling that item and bursts the found particles on it.
    void foundItemEffects(int targetID);
    // The invisible place on the game layer that the list entries are laid out against.
    void buildListPlace();
    void buildListCopy(int position, int k, const platform::TextureAtlasPtr& atlas, int gameMode);
    void buildWordEntries(int gameMode);
    void hideCoinsAndLogo();
    void keepCall(platform::DelayedCallPtr call);
    int entryOfCopy(int k) const;
    int entryOfWord(int k) const;
    int firstShownGroupEntry(int k) const;
    platform::DisplayObject* entryDisplay(int UIIdx) const;
    // Tweens a zoomed-in scene back to its normal size; false when it was not zoomed in.
    bool scaleZoomBack(const std::shared_ptr<platform::Sprite>& zc);
    // Spends a hint on one of the candidate items: the particle flies to it, or it is tweened.
    void showHintOn(GameScreen* gs, const std::vector<int>& candidates);

    int flights_ = 0;
    bool roundEnded_ = false;
    bool killed_ = false;
    std::vector<platform::DelayedCallPtr> pendingCalls_;
    std::shared_ptr<platform::ColorMatrixFilter> negativeFilter_;
    BezierPathPtr hintPath_;
};
using HOClassPtr = std::shared_ptr<HOClass>;
