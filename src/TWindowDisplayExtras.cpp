// The Extras page, its star purchases, and the choices between a tap on an Extras mode and the
// play screen: list style, difficulty, or the Survival start.
#include "TWindowDisplay.h"

#include <algorithm>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "TPlayer.h"
#include "TSaveGame.h"
#include "TWindowDisplayLayout.h"
#include "TWindowDisplayWidgets.h"
#include "TWindowState.h"
#include "vorn/Global.h"

using TS = TWindowState;
using NB = TNonStateButton;
using namespace WindowWidgets;
using namespace WindowLayout;

namespace {
// The Extras page: the title with the star count, then on page 1 the notice and two rows of
// mode buttons, on page 2 three rows; the buttons drawn a little smaller so the rows fit the
// small frame with even gaps.
constexpr float COLUMN_OFFSET = 112;
// Buttons shrink around their middle, so the row height used below is the scaled one.
constexpr float MODE_BUTTON_SCALE = 0.85f;
constexpr float MODE_ROW_H = BUTTON_H * MODE_BUTTON_SCALE, MODE_ROW_GAP = 8;
constexpr float PAGE1_INFO_SIZE = 26, PAGE1_INFO_H = 64;
constexpr float PAGE1_INFO_Y = bodyTop(CY, SMALL_H) + 4 + PAGE1_INFO_H / 2;
// Each row is placed by its middle. The first stands one gap and half a row below the notice, the
// second two gaps and one and a half rows, so the middles are exactly one row and one gap apart.
// PAGE2_ROW_Y counts the same way from 10 below the top of the body.
constexpr float PAGE1_ROW_Y[2] = {PAGE1_INFO_Y + PAGE1_INFO_H / 2 + MODE_ROW_GAP + MODE_ROW_H / 2,
                                  PAGE1_INFO_Y + PAGE1_INFO_H / 2 + 2 * MODE_ROW_GAP + 1.5f * MODE_ROW_H};
constexpr float PAGE2_ROW_Y[3] = {bodyTop(CY, SMALL_H) + 10 + MODE_ROW_H / 2,
                                  bodyTop(CY, SMALL_H) + 10 + MODE_ROW_GAP + 1.5f * MODE_ROW_H,
                                  bodyTop(CY, SMALL_H) + 10 + 2 * MODE_ROW_GAP + 2.5f * MODE_ROW_H};
// A row of a choice: the sample (on its card) beside the list style's name, the difficulty's
// name beside its description, all within the row's rule.
constexpr float SAMPLE_X = CX - 110, STYLE_TEXT_X = CX + 50;
constexpr float SAMPLE_SCALE = 0.6f;
constexpr float DIFFICULTY_NAME_X = CX - SLOT_W / 2 + 8;  // its left edge

// A marker for the firstStart field, not a window code: openFirstStart starts the game at once
// when it meets it. No window that a mode begins with may therefore have the code 0.
constexpr unsigned SURVIVAL_STARTS_AT_ONCE = 0;

// One Extras mode: its button, its codes, its profile flags and the windows it leads to.
struct ExtrasMode {
    // The key for modeByRole, so each entry needs a role of its own.
    unsigned role;
    int gameMode;
    int hoMode;  // -1: the tap leaves the list style alone
    // A pointer to a member, so the table can name a flag without holding a profile;
    // p.*(m->started) reads it from the profile in use at the time of the tap.
    bool TPlayer::*started;
    bool TPlayer::*bought;  // null: always open
    // Opened when the started flag is set. It is also the key by which modeBySavedWindow finds the
    // mode again, so two modes must not share one.
    unsigned savedWindow;
    // The first choice for a new game: a list-style window, a difficulty window, or the marker
    // that starts the game at once.
    unsigned firstStart;
};

// Modes with a list style of their own go straight to a difficulty window. Those with -1 begin at
// a list-style window, which sets HOMode from the player's choice, except Survival, which asks
// nothing. A new mode needs its row here and a place on one of the two pages.
constexpr ExtrasMode MODES[] = {
    {NB::CLASSIC_BUTTON, ConstClass::CLASSIC_MODE, -1, &TPlayer::startedClassic, nullptr, TS::CLASSIC_NEWGAME,
     TS::DEFAULT_GAME_MODE},
    {NB::MEMORY_BUTTON, ConstClass::MEMORY_MODE, -1, &TPlayer::startedMemory, nullptr, TS::MEMORY_NEWGAME,
     TS::MEMORY_GAME_MODE},
    {NB::SURVIVAL_BUTTON, ConstClass::SURVIVAL_MODE, -1, &TPlayer::startedSurvival, nullptr, TS::SURVIVAL_NEWGAME,
     SURVIVAL_STARTS_AT_ONCE},
    {NB::FLASH_BUTTON, ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, &TPlayer::startedMemoryFlash, nullptr,
     TS::FLASH_NEWGAME, TS::FLASH_DIFFICULTY},
    {NB::MAGICLENS_BUTTON, ConstClass::MAGICLENS_MODE, -1, &TPlayer::startedMagicLens, &TPlayer::magicLensUnlock,
     TS::MAGICLENS_NEWGAME, TS::MAGICLENSMR_GAME_MODE},
    {NB::MIRRORED_BUTTON, ConstClass::MIRROR_MODE, -1, &TPlayer::startedMirror, &TPlayer::mirrorUnlock,
     TS::MIRRORED_NEWGAME, TS::MAGICLENSMR_GAME_MODE},
    {NB::HALFBAKED_BUTTON, ConstClass::HALFBAKED_MODE, ConstClass::HALFBAKED_MODE, &TPlayer::startedHalfBaked,
     &TPlayer::halfBakedUnlock, TS::HALFBAKED_NEWGAME, TS::CHOOSE_DIFFICULTY},
    {NB::MYSTERY_BUTTON, ConstClass::MYSTERY_MODE, ConstClass::MYSTERY_MODE, &TPlayer::startedMystery,
     &TPlayer::mysteryUnlock, TS::MYSTERY_NEWGAME, TS::CHOOSE_DIFFICULTY},
    {NB::NEGATIVE_BUTTON, ConstClass::NEGATIVE_MODE, ConstClass::NEGATIVE_MODE, &TPlayer::startedNegative,
     &TPlayer::negativeUnlock, TS::NEGATIVE_NEWGAME, TS::CHOOSE_DIFFICULTY},
    {NB::NIGHT_BUTTON, ConstClass::NIGHT_MODE, ConstClass::NIGHT_MODE, &TPlayer::startedNight, &TPlayer::nightUnlock,
     TS::NIGHT_NEWGAME, TS::CHOOSE_DIFFICULTY},
};

// The result points into the constant table and stays valid for the whole run. A role that belongs
// to no mode gives null, which callers must check.
const ExtrasMode* modeByRole(unsigned role) {
    for (const auto& m : MODES)
        if (m.role == role) return &m;
    return nullptr;
}

// Lets a New Game tap recover the mode from the open window alone. Null means the window is not
// one of the Extras saved-game windows; the campaign's own New Game button is told apart this way.
const ExtrasMode* modeBySavedWindow(unsigned code) {
    for (const auto& m : MODES)
        if (m.savedWindow == code) return &m;
    return nullptr;
}

// The three windows differ only in the rows they offer; the tap on a row is handled alike for all
// of them.
bool isStyleChoice(unsigned s) {
    return s == TS::DEFAULT_GAME_MODE || s == TS::MEMORY_GAME_MODE || s == TS::MAGICLENSMR_GAME_MODE;
}
bool isDifficultyChoice(unsigned s) { return s == TS::CHOOSE_DIFFICULTY || s == TS::FLASH_DIFFICULTY; }

// Where an Extras page puts one of its mode buttons, with the label and role it gives it there.
struct ExtrasPlace {
    // Points to the member that holds the button, because the pages reuse the same buttons: on
    // page 1 classicButton starts the Half-baked mode. The role, not the member's name, says what
    // a button does.
    TNonStateButtonPtr* button;
    const char* key;
    unsigned role;
    float x, y;
};

// A choice row: its label key and the code the row stands for.
struct ChoiceRow {
    const char* key;
    // Makes the round trip through the slot: placeChoiceSlot writes it as the slot's name,
    // chooseGameSetting parses it, and chooseExtrasRow stores it in HOMode.
    int code;
};
constexpr ChoiceRow BY_PICTURE{"W_by_picture", ConstClass::PICTURE_MODE};
constexpr ChoiceRow BY_SILHOUETTE{"W_by_silhouete", ConstClass::SILHOUETTE_MODE};
constexpr ChoiceRow BY_WORD{"W_by_word", ConstClass::WORD_MODE};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening

bool TWindowDisplay::showExtrasWindow(unsigned int code) {
    // A code listed here counts as handled even when its opener returns early for lack of
    // title-screen widgets, so showWindow does not go on to its own switch.
    switch (code) {
        case TS::EXTRAS_WINDOW: openExtrasPage(); return true;
        case TS::STAR_INFO: openExtrasInfo(false); return true;
        case TS::BUY_EXTRAS: openExtrasInfo(true); return true;
        case TS::DEFAULT_GAME_MODE:
        case TS::MEMORY_GAME_MODE:
        case TS::MAGICLENSMR_GAME_MODE: openStyleChoice(code); return true;
        case TS::CHOOSE_DIFFICULTY:
        case TS::FLASH_DIFFICULTY: openDifficultyChoice(code); return true;
        default: return false;
    }
}

// The arrows, the star and the count lie right above the small frame's panel, so the backdrop
// beneath that panel does not dim them.
void TWindowDisplay::placeExtrasOrnaments() {
    auto& layer = _global->_gameS;
    // Indices can only be compared within one parent, so both the panel and each ornament must be
    // children of the game layer.
    if (!layer || !smallWidgetBG || smallWidgetBG->parent() != layer.get()) return;
    const platform::DisplayObject* anchor = smallWidgetBG.get();
    for (const platform::DisplayObjectPtr& w : widgets(nextArrow, prevArrow, star, starEarnedInfo)) {
        if (!w || w->parent() != layer.get()) continue;
        int at = layer->getChildIndex(anchor);
        // The mirror image of the rule in showBackdropUnder. With the anchor at 4, an ornament at
        // 7 goes to 5. One at 2 goes to 4, because taking it out drops the anchor to 3; adding one
        // there would put it a step too high.
        if (layer->getChildIndex(w.get()) > at) ++at;
        layer->setChildIndex(w.get(), at);
        // Each ornament becomes the anchor of the next, which gives the order panel, next arrow,
        // previous arrow, star, count from bottom to top.
        anchor = w.get();
    }
    put(prevArrow, CX - SMALL_W / 2 - 45, CY + 20);
    put(nextArrow, CX + SMALL_W / 2 + 45, CY + 20);
    const float topY = SMALL_TITLE_Y;
    put(star, CX + 120, topY);
    starEarnedInfo->setVAlign(platform::VAlign::CENTER);
    starEarnedInfo->setText(std::to_string(TSaveGame::currentPlayer.starEarned));
    put(starEarnedInfo, CX + 150, topY - 75);
}

void TWindowDisplay::openExtrasPage() {
    if (!classicButton) return;  // the page lives on the title screen only
    // The frame must come first: it moves the backdrop beneath the panel, and it hides the close
    // button that is set up again below.
    openSmallDialog(lang("T_extras_text"), "");
    placeExtrasOrnaments();
    smallCloseButton->idx = NB::CANCEL_BUTTON;
    put(smallCloseButton, CX + SMALL_W / 2 - CLOSE_INSET, CY - SMALL_H / 2 + CLOSE_INSET);
    for (auto* b : {&classicButton, &memoryButton, &survivalButton, &flashButton}) show(*b);
    // The order matters. The colours are reset, then the page gives its buttons their roles, and
    // only then can checkUnlockNewExtras look up by role which of them are locked.
    resetCheckUnlockColor();
    if (curExtrasPage) checkSecondExtrasPage();
    else checkFirstPageExtras();
    checkUnlockNewExtras();
}

void TWindowDisplay::checkFirstPageExtras() {
    if (!classicButton) return;
    // Everything about the notice is set here again because an arrow tap turns the page without
    // showWindow, and page 2 has hidden the text. The smaller size replaces the usual 30 to leave
    // room for two rows.
    smallWidgetNotifInfo->setFontSize(PAGE1_INFO_SIZE);
    smallWidgetNotifInfo->setText(lang("T_extras_notif"));
    put(smallWidgetNotifInfo, CX, PAGE1_INFO_Y);
    // Page 1 has four modes, so the two buttons that exist for page 2's third row are hidden.
    hide(magicLensBtn);
    hide(mirrorBtn);
    const ExtrasPlace places[] = {
        {&classicButton, "T_half_text", NB::HALFBAKED_BUTTON, CX - COLUMN_OFFSET, PAGE1_ROW_Y[0]},
        {&memoryButton, "T_mystery_text", NB::MYSTERY_BUTTON, CX + COLUMN_OFFSET, PAGE1_ROW_Y[0]},
        {&survivalButton, "T_negative_text", NB::NEGATIVE_BUTTON, CX - COLUMN_OFFSET, PAGE1_ROW_Y[1]},
        {&flashButton, "T_night_text", NB::NIGHT_BUTTON, CX + COLUMN_OFFSET, PAGE1_ROW_Y[1]},
    };
    for (const auto& p : places) {
        placeButton(*p.button, lang(p.key), p.role, p.x, p.y);
        (*p.button)->setScale(MODE_BUTTON_SCALE);
    }
    smallCloseButton->idx = NB::CANCEL_BUTTON;
}

void TWindowDisplay::checkSecondExtrasPage() {
    if (!classicButton) return;
    // Six modes in three rows take the space of the notice.
    hide(smallWidgetNotifInfo);
    const ExtrasPlace places[] = {
        {&classicButton, "T_classic_text", NB::CLASSIC_BUTTON, CX - COLUMN_OFFSET, PAGE2_ROW_Y[0]},
        {&memoryButton, "T_memory_text", NB::MEMORY_BUTTON, CX + COLUMN_OFFSET, PAGE2_ROW_Y[0]},
        {&survivalButton, "T_survival_text", NB::SURVIVAL_BUTTON, CX - COLUMN_OFFSET, PAGE2_ROW_Y[1]},
        {&flashButton, "T_flash_text", NB::FLASH_BUTTON, CX + COLUMN_OFFSET, PAGE2_ROW_Y[1]},
        {&magicLensBtn, "T_lens_text", NB::MAGICLENS_BUTTON, CX - COLUMN_OFFSET, PAGE2_ROW_Y[2]},
        {&mirrorBtn, "T_mirror_text", NB::MIRRORED_BUTTON, CX + COLUMN_OFFSET, PAGE2_ROW_Y[2]},
    };
    for (const auto& p : places) {
        placeButton(*p.button, lang(p.key), p.role, p.x, p.y);
        (*p.button)->setScale(MODE_BUTTON_SCALE);
    }
}

void TWindowDisplay::resetCheckUnlockColor() {
    // Needed because four buttons serve both pages. If Half-baked is locked, classicButton is red
    // on page 1; on page 2 it stands for Classic, which has no purchase flag, so the painting
    // below would skip it and leave it red.
    for (auto* b : {&classicButton, &memoryButton, &survivalButton, &flashButton, &magicLensBtn, &mirrorBtn})
        if (*b) (*b)->_text->setColor(WHITE);
}

void TWindowDisplay::checkUnlockNewExtras() {
    const auto& p = TSaveGame::currentPlayer;
    auto paint = [&](const TNonStateButtonPtr& b) {
        if (!b) return;
        const ExtrasMode* m = modeByRole(b->idx);
        // Red marks a mode that still has to be bought. Modes without a purchase flag keep the
        // white from resetCheckUnlockColor.
        if (m && m->bought) b->_text->setColor(p.*(m->bought) ? WHITE : RED);
    };
    // On page 2 only the lens and mirror buttons stand for modes that can be locked; on page 1 all
    // four buttons do.
    if (curExtrasPage) {
        paint(magicLensBtn);
        paint(mirrorBtn);
    } else {
        for (auto* b : {&classicButton, &memoryButton, &survivalButton, &flashButton}) paint(*b);
    }
}

// Two dialogs for a locked mode: without an offer it states the price and the player's stars, with
// one it asks whether to buy. chooseExtrasMode picks between them by the star count.
void TWindowDisplay::openExtrasInfo(bool offer) {
    const std::string price = std::to_string(EXTRAS_PRICE);
    const float buttonsY = SMALL_BUTTONS_Y;
    if (!offer) {
        openSmallDialog("EXTRAS INFO", "Keep playing ARCADE mode to earn Stars! You need " + price +
                                           " Stars to unlock this minigame!\nCurrent Stars: " +
                                           std::to_string(TSaveGame::currentPlayer.starEarned));
        placeButton(smallUniButton, lang("W_ok_button"), NB::OK_BUTTON, CX, buttonsY);
        return;
    }
    openSmallDialog("EXTRAS INFO", "Do you want to spend " + price + " Stars to unlock this minigame?");
    placeButton(smallButtonLeft, lang("W_no_button"), NB::NO_BUTTON, CX - SMALL_PAIR_DX, buttonsY);
    placeButton(smallButtonRight, lang("W_yes_button"), NB::YES_BUTTON, CX + SMALL_PAIR_DX, buttonsY);
    // The close button differs from No: No returns to the Extras page, while Cancel closes the
    // frame and leaves the title screen.
    smallCloseButton->idx = NB::CANCEL_BUTTON;
    put(smallCloseButton, CX + SMALL_W / 2 - CLOSE_INSET, CY - SMALL_H / 2 + CLOSE_INSET);
}

// The big frame of the list-style and difficulty choices, with its rows cleared.
void TWindowDisplay::openChoiceFrame(const char* titleKey, const char* infoKey) {
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    notifMenu->setText(lang(titleKey));
    put(notifMenu, CX, BIG_TITLE_Y);
    notifInfo->setColor(WHITE);
    notifInfo->setText(lang(infoKey));
    // The text stands halfway between the top of the body and the first row.
    put(notifInfo, CX, (bodyTop(CY, BIG_H) + CHOICE_ROW_TOP) / 2);
    // The rows are cleared before the new ones are placed, because the choices differ in length.
    // After a three-row choice, the two rows of the Memory choice would otherwise leave the third
    // one standing.
    hideSlots();
    hideRowsAndSamples();
}

// Shows choice slot i carrying `code` with its rule; returns the y where the row's content
// stands, the middle of the row above its rule.
float TWindowDisplay::placeChoiceSlot(std::size_t i, int code) {
    const float y = rowY(CHOICE_ROW_TOP, CHOICE_ROW_STEP, static_cast<int>(i));
    // The name holds the code and not the row number. In the Memory choice the second row is named
    // with WORD_MODE, although Word is the third row of the Classic choice.
    chooseSlotAr[i]->setName(std::to_string(code));
    put(chooseSlotAr[i], CX, y);
    put(underlineAr[i], CX, y + CHOICE_ROW_STEP / 2 - RULE_H);
    return y - RULE_H / 2;
}

// The choice frames share one Cancel button in place of the frame's other buttons.
void TWindowDisplay::closeChoiceFrame() {
    // Runs after the rows are in place and leaves the frame open. Left, right and close may still
    // be showing from another big-frame dialog, so they are hidden along with its title and text.
    for (auto* b : {&buttonLeft, &buttonRight, &closeButton}) hide(*b);
    hide(widgetNotifMenu);
    hide(widgetNotifInfo);
    placeButton(uniButton, lang("W_cancel_button"), NB::CANCEL_BUTTON, CX, BIG_BUTTONS_Y);
}

void TWindowDisplay::openStyleChoice(unsigned int code) {
    // The slots are gone once the title screen's widgets have been killed, and three is the
    // longest choice. The rows and their texts are indexed without further checks, so this test
    // has to come first.
    if (chooseSlotAr.size() < 3) return;
    std::vector<ChoiceRow> rows;
    // Classic offers all three list styles, Memory leaves out silhouettes, and the lens and mirror
    // modes, which share one window, leave out words.
    if (code == TS::DEFAULT_GAME_MODE) rows = {BY_PICTURE, BY_SILHOUETTE, BY_WORD};
    else if (code == TS::MEMORY_GAME_MODE) rows = {BY_PICTURE, BY_WORD};
    else rows = {BY_PICTURE, BY_SILHOUETTE};

    openChoiceFrame("W_gamemode_title", "W_gamemode_info");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float y = placeChoiceSlot(i, rows[i].code);
        modeTextAr[i]->setText(lang(rows[i].key));
        put(modeTextAr[i], STYLE_TEXT_X, y);
        // Each style has a single sample object, placed beside whichever row carries its code. The
        // picture and the silhouette come with a card behind them; the word stands alone.
        if (rows[i].code == ConstClass::PICTURE_MODE) {
            put(pictureCard, SAMPLE_X, y);
            picture->setScale(SAMPLE_SCALE);
            put(picture, SAMPLE_X, y);
        } else if (rows[i].code == ConstClass::SILHOUETTE_MODE) {
            put(silhouetteCard, SAMPLE_X, y);
            silhouette->setScale(SAMPLE_SCALE);
            put(silhouette, SAMPLE_X, y);
        } else {
            put(word, SAMPLE_X, y);
        }
    }
    closeChoiceFrame();
}

void TWindowDisplay::openDifficultyChoice(unsigned int code) {
    if (chooseSlotAr.size() < 3) return;
    // The Flash mode has the same three levels and codes and differs only in the descriptions.
    const bool flash = code == TS::FLASH_DIFFICULTY;
    const char* names[3] = {"W_casual_difficulty", "W_normal_difficulty", "W_challenging_difficulty"};
    const char* infos[3] = {"W_casual_info", "W_normal_info", "W_challenging_info"};
    const char* flashInfos[3] = {"W_casual_flash_info", "W_normal_flash_info", "W_challenging_flash_info"};
    const int codes[3] = {ConstClass::CASUAL_DIFFICULTY, ConstClass::NORMAL_DIFFICULTY,
                          ConstClass::CHALLENGE_DIFFICULTY};

    openChoiceFrame("W_gamedifficulty_title", "W_gamedifficulty_info");
    for (int i = 0; i < 3; ++i) {
        const float y = placeChoiceSlot(i, codes[i]);
        auto& name = difficultyTextAr[i];
        name->setText(lang(names[i]));
        // Boxes are placed by their middle, so half the width is added to line the names up by
        // their left edge: a box 160 wide has its middle 80 to the right of that edge. The
        // descriptions are placed in the same way.
        put(name, DIFFICULTY_NAME_X + name->boxWidth() / 2, y);
        auto& info = difficultyInfoAr[i];
        info->setText(lang(flash ? flashInfos[i] : infos[i]));
        put(info, DIFFICULTY_INFO_X + info->boxWidth() / 2, y);
    }
    closeChoiceFrame();
}

// ---------------------------------------------------------------------------------------------
// Taps

bool TWindowDisplay::onExtrasButton(TNonStateButton& button) {
    const unsigned s = activeState;
    switch (button.idx) {
        case NB::CLASSIC_BUTTON:
        case NB::MEMORY_BUTTON:
        case NB::SURVIVAL_BUTTON:
        case NB::FLASH_BUTTON:
        case NB::MAGICLENS_BUTTON:
        case NB::MIRRORED_BUTTON:
        case NB::HALFBAKED_BUTTON:
        case NB::MYSTERY_BUTTON:
        case NB::NEGATIVE_BUTTON:
        case NB::NIGHT_BUTTON:
            // Mode roles appear only on the Extras page, so no state is checked here. The cases
            // for OK, No, Yes and New Game share their roles with other dialogs and must check it.
            chooseExtrasMode(button.idx);
            return true;
        case NB::NEXT_ARROW:
        case NB::PREV_ARROW:
            // Two pages: either arrow turns to the other one.
            resetCheckUnlockColor();
            // The flag still names the page being left, so true leads to the first page. It has to
            // flip before checkUnlockNewExtras, which reads it to decide which buttons to paint.
            if (curExtrasPage) checkFirstPageExtras();
            else checkSecondExtrasPage();
            curExtrasPage = !curExtrasPage;
            checkUnlockNewExtras();
            return true;
        case NB::OK_BUTTON:
            // The purchase message appears without a new window code, so the OK beneath it arrives
            // here as BUY_EXTRAS.
            if (s != TS::STAR_INFO && s != TS::BUY_EXTRAS) return false;
            backToExtrasPage();
            return true;
        case NB::NO_BUTTON:
            if (s != TS::BUY_EXTRAS) return false;
            backToExtrasPage();
            return true;
        case NB::YES_BUTTON:
            if (s != TS::BUY_EXTRAS) return false;
            buyExtras();
            return true;
        case NB::NEWGAME_BUTTON:
            // False sends the campaign's New Game tap back to onButtonTouch, which asks for
            // confirmation first.
            if (!modeBySavedWindow(s)) return false;
            newGameFromSavedWindow();
            return true;
        default:
            return false;
    }
}

bool TWindowDisplay::chooseExtrasRow(int value) {
    const unsigned s = activeState;
    if (isStyleChoice(s)) {
        // Any other value is swallowed: the tap counts as handled and the choice stays open.
        if (value != ConstClass::PICTURE_MODE && value != ConstClass::SILHOUETTE_MODE && value != ConstClass::WORD_MODE)
            return true;
        // Only the title, the info and the rows go; the panel stays, since the difficulty choice
        // opens on the same big frame and brings the backdrop back.
        hide(_blackScreen);
        hide(notifMenu);
        hide(notifInfo);
        for (std::size_t i = 0; i < chooseSlotAr.size() && i < 3; ++i) {
            hide(chooseSlotAr[i]);
            hide(underlineAr[i]);
        }
        hideRowsAndSamples();
        TGlobalClass::HOMode = value;
        showWindow(TS::CHOOSE_DIFFICULTY);
        return true;
    }
    if (isDifficultyChoice(s)) {
        // The range test relies on Casual having the lowest code and Challenge the highest, with
        // Normal in between.
        if (value < ConstClass::CASUAL_DIFFICULTY || value > ConstClass::CHALLENGE_DIFFICULTY) return true;
        TGlobalClass::gameDifficulty = value;
        // The last choice on this path: the mode and list style are already stored, so the game
        // can start.
        startChosenMode();
        return true;
    }
    return false;
}

void TWindowDisplay::closeExtrasPage() {
    // Hides the page but leaves activeState and curExtrasPage alone, so the page reopens where the
    // player left it.
    hideAll(_blackScreen, smallWidgetBG, smallWidgetNotifMenu, smallWidgetNotifInfo, smallCloseButton, classicButton,
            memoryButton, survivalButton, flashButton, magicLensBtn, mirrorBtn, nextArrow, prevArrow, star,
            starEarnedInfo);
}

void TWindowDisplay::backToExtrasPage() {
    // Opening the page again works out the colours afresh, so a mode that has just been bought
    // changes from red to white.
    showWindow(TS::EXTRAS_WINDOW);
    hide(smallUniButton);
    hide(smallButtonLeft);
    hide(smallButtonRight);
}

// Decides what a tap on a mode leads to. A started mode offers its saved game, a locked one leads
// to the star dialogs, and any other begins its first choice.
void TWindowDisplay::chooseExtrasMode(unsigned int role) {
    const ExtrasMode* m = modeByRole(role);
    if (!m) return;
    closeExtrasPage();
    TGlobalClass::arcadeMode = false;
    // The mode is stored before any window opens, because the later steps, Continue in the
    // saved-game window included, do not set it again.
    TGlobalClass::gameMode = m->gameMode;
    if (m->hoMode >= 0) TGlobalClass::HOMode = m->hoMode;
    // Remembers which mode the purchase dialog is about, since its Yes button carries no mode of
    // its own.
    if (m->bought) extrasID = role;

    auto& p = TSaveGame::currentPlayer;
    // This test comes before the purchase test, so a started mode goes to its saved-game window
    // without the flag being consulted.
    if (p.*(m->started)) {
        showWindow(m->savedWindow);
    } else if (m->bought && !(p.*(m->bought))) {
        // At a price of 100, a player with 99 stars gets the information and one with 100 gets the
        // offer.
        showWindow(p.starEarned < EXTRAS_PRICE ? TS::STAR_INFO : TS::BUY_EXTRAS);
    } else {
        openFirstStart(m->firstStart);
    }
}

// Shared by the first tap on a mode and by New Game in its saved-game window, so both follow the
// same steps.
void TWindowDisplay::openFirstStart(unsigned int step) {
    if (step == SURVIVAL_STARTS_AT_ONCE) startSurvival();
    else showWindow(step);
}

void TWindowDisplay::buyExtras() {
    auto& p = TSaveGame::currentPlayer;
    const ExtrasMode* m = modeByRole(extrasID);
    // The offer opens only with enough stars; this keeps a stray tap from buying twice or on credit.
    if (!m || !m->bought || p.*(m->bought) || p.starEarned < EXTRAS_PRICE) return;
    // A longer text than the frame's usual size takes; the next opening sets the size back.
    smallWidgetNotifInfo->setFontSize(25);
    // The message replaces the question in the same frame instead of opening a window. activeState
    // therefore stays BUY_EXTRAS, and the OK button placed below leads back to the Extras page.
    smallWidgetNotifInfo->setText(
        "You have unlocked this minigame\nYou can play this minigame now. Keep playing ARCADE mode to earn more "
        "stars to unlock all minigames");
    hide(smallButtonLeft);
    hide(smallButtonRight);
    placeButton(smallUniButton, lang("W_ok_button"), NB::OK_BUTTON, CX, CY + SMALL_H / 2 - 60);
    // The flag and the payment change together before the save, so the stored profile holds both
    // or neither. With 130 stars, 30 remain.
    p.*(m->bought) = true;
    p.starEarned -= EXTRAS_PRICE;
    // lastPlayer is 0 when no profile is active; the purchase then holds in memory but is not
    // saved.
    if (TSaveGame::lastPlayer > 0) TSaveGame::save();
}

void TWindowDisplay::newGameFromSavedWindow() {
    const ExtrasMode* m = modeBySavedWindow(activeState);
    if (!m) return;
    if (m->firstStart == SURVIVAL_STARTS_AT_ONCE) {
        // The saved-game window stays until the fade takes the title screen away.
        startSurvival();
        return;
    }
    // The choices that follow use the big frame and would not clear this one. The backdrop stays,
    // because the next opening moves it beneath its own panel.
    hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallWidgetNotifMenu, smallWidgetNotifInfo,
            smallCloseButton);
    openFirstStart(m->firstStart);
}

void TWindowDisplay::startSurvival() {
    // Survival is played at Normal, also when a saved game of it is continued.
    TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
    // The list style is not asked for here; HOMode keeps the value it had.
    startChosenMode();
}

void TWindowDisplay::startChosenMode() {
    // The common end of every new Extras game. Mode, list style and difficulty must be in
    // TGlobalClass by now, since only the newGame flag is added before the fade.
    if (auto& title = _global->_mainMenuScreen) title->setStarted(true);
    TGlobalClass::newGame = true;
    if (_global->_game) _global->_game->fadeToScreen(_global->gameScreen);
}
