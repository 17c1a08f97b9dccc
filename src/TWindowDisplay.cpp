#include "TWindowDisplay.h"

#include <algorithm>
#include <cmath>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplayWidgets.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "vorn/Global.h"

using TS = TWindowState;
using NB = TNonStateButton;
using namespace WindowWidgets;

namespace {
constexpr float BIG_W = 700, BIG_H = 460;
constexpr float SMALL_W = 520, SMALL_H = 320;
constexpr float SLOT_W = 450, SLOT_H = 80;
constexpr float SLOT_TOP = 160, SLOT_STEP = 66;
constexpr float NAME_FIELD_W = SMALL_W - 180, NAME_FIELD_H = 40;
constexpr const char* FONT = "mulan";

std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

bool isModeSavedGame(unsigned code) {
    switch (code) {
        case TS::CLASSIC_NEWGAME:
        case TS::MEMORY_NEWGAME:
        case TS::SURVIVAL_NEWGAME:
        case TS::FLASH_NEWGAME:
        case TS::MIRRORED_NEWGAME:
        case TS::MAGICLENS_NEWGAME:
        case TS::HALFBAKED_NEWGAME:
        case TS::MYSTERY_NEWGAME:
        case TS::NEGATIVE_NEWGAME:
        case TS::NIGHT_NEWGAME:
            return true;
        default:
            return false;
    }
}

int arcadeLevels() { return TGlobalClass::MAX_LEVEL_ARCADE != 0 ? TGlobalClass::MAX_LEVEL_ARCADE : 150; }

// A profile that never finished a level holds 0; every reader takes the level within the campaign.
int clampedArcadeLevel() {
    return std::clamp(TSaveGame::currentPlayer.currentLevelArcade, 1, arcadeLevels());
}
}  // namespace

TWindowDisplay::TWindowDisplay() { _global = vorn::Global::getInstance(); }

TWindowDisplay::~TWindowDisplay() {
    platform::EventDispatcher::removeAllListenersOf(this);
    *alive_ = false;
}

std::string TWindowDisplay::lang(const std::string& key) { return TGlobalClass::getText(key); }

std::string TWindowDisplay::namedGreeting(const std::string& name) {
    return lang("T_welcome1_text") + " " + name + lang("T_tanda_seru");
}

std::string TWindowDisplay::plainGreeting() { return lang("T_welcome1_text") + " " + lang("T_welcome2_text"); }

std::string TWindowDisplay::chooseTip(bool arcade) {
    std::vector<std::string> tips;
    if (auto* doc = TGlobalClass::LanguageXMLList) {
        const char* name = arcade ? "Tips_text" : "Tips_text_extras";
        for (pugi::xml_node n : doc->child("data").children(name)) tips.emplace_back(n.text().as_string());
    }
    if (tips.empty()) return {};
    int& last = arcade ? lastTrivia : lastFunFact;
    if (tips.size() == 1) {
        last = 0;
        return tips[0];
    }
    int pick = TGlobalClass::RandomIndex(tips.size());
    // Draw again until the tip differs from the last one; with two or more tips this ends.
    while (pick == last) pick = TGlobalClass::RandomIndex(tips.size());
    last = pick;
    return tips[pick];
}

// ---------------------------------------------------------------------------------------------
// Building

platform::TexturePtr TWindowDisplay::texture(const std::string& name) const {
    if (windowsAtlas) return windowsAtlas->getTexture(name);
    return platform::Texture::placeholder();
}

ExtendTextFieldPtr TWindowDisplay::makeText(float w, float h, const std::string& text, float size, uint32_t color) {
    auto t = std::make_shared<ExtendTextField>(static_cast<int>(w), static_cast<int>(h), text, FONT, size, color);
    t->setPivotX(w / 2);
    t->setPivotY(h / 2);
    t->setTouchable(false);
    t->setVisible(false);
    _global->_gameS->addChild(t);
    return t;
}

TNonStateButtonPtr TWindowDisplay::makeButton(const std::string& picture, const std::string& label, float size) {
    auto b = std::make_shared<TNonStateButton>(texture(picture), label, FONT, size, WHITE);
    b->setPivotX(b->_image->width() / 2);
    b->setPivotY(b->_image->height() / 2);
    b->setVisible(false);
    _global->_gameS->addChild(b);
    buttonAr.push_back(b);
    return b;
}

cSpritePtr TWindowDisplay::makePicture(const std::string& name) {
    auto p = std::make_shared<cSprite>(texture(name));
    p->setPivotX(p->width() / 2);
    p->setPivotY(p->height() / 2);
    p->setVisible(false);
    _global->_gameS->addChild(p);
    return p;
}

void TWindowDisplay::raise(const platform::DisplayObjectPtr& obj) {
    if (obj && _global->_gameS) _global->_gameS->addChild(obj);
}

void TWindowDisplay::put(const platform::DisplayObjectPtr& obj, float x, float y, bool visible) {
    if (!obj) return;
    obj->setPosition(x, y);
    obj->setVisible(visible);
}

void TWindowDisplay::initializeWindow(int sceneId) {
    if (!_global->_gameS) return;
    languageXML = TGlobalClass::LanguageXMLList;
    if (_global->unPurgedAsset) {
        if (auto atlas = _global->unPurgedAsset->getTextureAtlas("window")) windowsAtlas = atlas;
    }
    const bool first = !Create;
    const bool title = sceneId == vorn::Global::MAINMENU_ID;
    const bool game = sceneId == vorn::Global::GAMESCREEN_ID;

    if (first) {
        helpTitle.clear();
        helpInfo.clear();
        for (int i = 1; i <= 13; ++i) {
            helpTitle.push_back(lang("Help_Title_" + std::to_string(i)));
            helpInfo.push_back(lang("Help_Text_" + std::to_string(i)));
        }
        match3ItemType.assign(1, "");
        for (int i = 1; i <= 10; ++i) match3ItemType.push_back(lang("Match3_Items_" + std::to_string(i)));
    }

    if (_blackScreen) {
        raise(_blackScreen);
        _blackScreen->setVisible(false);
    }

    // 1. The big frame.
    if (first) {
        widgetBG = makePicture("widget_BG");
        put(widgetBG, CX, CY, false);
        nextArrow = makeButton("arrow", "", 10);
        nextArrow->_text->setColor(0);
        nextArrow->idx = NB::NEXT_ARROW;
        prevArrow = makeButton("arrow", "", 10);
        prevArrow->_text->setColor(0);
        prevArrow->idx = NB::PREV_ARROW;
        prevArrow->setScaleX(-1);
        prevArrow->setScaleY(-1);
        star = makePicture("star");
        star->setScale(0.5f);
        star->setTouchable(false);
        starEarnedInfo = std::make_shared<ExtendTextField>(300, 150, "", FONT, 23, WHITE);
        starEarnedInfo->setHAlign(platform::HAlign::LEFT);
        starEarnedInfo->setTouchable(false);
        starEarnedInfo->setVisible(false);
        _global->_gameS->addChild(starEarnedInfo);
        buttonLeft = makeButton("button", lang("W_yes_button"), 30);
        buttonRight = makeButton("button", lang("W_no_button"), 30);
        uniButton = makeButton("button", lang("W_moregames_button"), 30);
        const float fw = widgetBG->width();
        widgetNotifMenu = makeText(fw, 50, lang("W_exit_title"), 40);
        widgetNotifInfo = makeText(fw - 100, 300, "", 30);
        notifMenu = makeText(fw, 70, lang("W_exit_title"), 40);
        notifInfo = makeText(fw, 150, "", 35);
    } else {
        for (const platform::DisplayObjectPtr& w :
             widgets(widgetBG, buttonLeft, buttonRight, uniButton, widgetNotifMenu, widgetNotifInfo, notifMenu,
                     notifInfo, nextArrow, prevArrow, star, starEarnedInfo))
            raise(w);
    }

    // 2. The choice slots, samples and rows of the title screen.
    if (title) buildTitleWidgets();

    // 3. The achievement notice.
    if (first) {
        achievementNotif = std::make_shared<cSprite>(texture("small_widget_bg"));
        achievementNotif->setPivotX(achievementNotif->width() / 2);
        achievementNotif->setPivotY(achievementNotif->height() / 2);
        achievementNotif->setScaleX(0.6f);
        achievementNotif->setScaleY(0.4f);
        achievementNotif->setTouchable(false);
        achievementNotif->setPosition(1500, 200);
        _global->_gameS->addChild(achievementNotif);
        const float pw = achievementNotif->width(), ph = achievementNotif->height();
        achievementNotifTitle = makeText(pw - 30, ph / 2 - 20, "", 30, GOLD);
        achievementNotifTitle->setPosition(1500, 200 - 30);
        achievementNotifTitle->setVisible(true);
        achievementNotifInfo = makeText(pw - 110, ph - 10, "", 20);
        achievementNotifInfo->setPosition(1500, 200 + 10);
        achievementNotifInfo->setVisible(true);
    } else {
        raise(achievementNotif);
        raise(achievementNotifTitle);
        raise(achievementNotifInfo);
    }

    // 4. The pause dialog's rows.
    if (game) buildGameWidgets();

    // 5. The big frame's close button.
    if (first) {
        closeButton = makeButton("close_button", "", 30);
        put(closeButton, CX + BIG_W / 2 - 20, CY - BIG_H / 2 + 20, false);
    } else {
        raise(closeButton);
    }

    // 6. The campaign dialog's warning line.
    if (title) {
        redText = makeText(widgetBG->width() - 160, 150, "", 30, YELLOW);
    }

    // 7. The small frame.
    if (first) {
        const float fw = widgetBG->width();
        arcadePercentageText = makeText(fw / 2 - 10, 100, "", 20);
        arcadeScoreText = makeText(fw / 2 - 20, 100, "", 20);
        arcadeBonusScoreText = makeText(fw / 2, 100, "", 20);
        arcadeBonusScoreTextSmall = makeText(fw / 2, 100, "", 20);
        smallWidgetBG = makePicture("small_widget_bg");
        put(smallWidgetBG, CX, CY, false);
        const float sw = smallWidgetBG->width();
        smallWidgetNotifMenu = makeText(sw, 50, lang("W_exit_title"), 40);
        smallWidgetNotifInfo = makeText(sw - 70, 150, "", 30);
        smallButtonLeft = makeButton("button", lang("W_yes_button"), 30);
        smallButtonRight = makeButton("button", lang("W_no_button"), 30);
        smallUniButton = makeButton("button", lang("W_moregames_button"), 27);
        smallCloseButton = makeButton("close_button", "", 30);
        put(smallCloseButton, CX + SMALL_W / 2 - 20, CY - SMALL_H / 2 + 20, false);
    } else {
        for (const platform::DisplayObjectPtr& w :
             widgets(arcadePercentageText, arcadeScoreText, arcadeBonusScoreText, arcadeBonusScoreTextSmall,
                     smallWidgetBG, smallWidgetNotifMenu, smallWidgetNotifInfo, smallButtonLeft, smallButtonRight,
                     smallUniButton, smallCloseButton))
            raise(w);
    }

    // 8. The score buttons, parked below the stage.
    if (game) {
        leaderBoardBtn = makeButton("button", "Leaderboard", 27);
        leaderBoardBtn->idx = NB::LEADERBOARD_BUTTON;
        put(leaderBoardBtn, 400, 900, false);
        submitScoreBtn = makeButton("button", "Submit", 30);
        submitScoreBtn->idx = NB::SUBMIT_SCORE_BUTTON;
        put(submitScoreBtn, 624, 900, false);
    }

    // 9. The Extras page's mode buttons and the name entry.
    if (title) {
        classicButton = makeButton("button", lang("T_classic_text"), 25);
        classicButton->idx = NB::CLASSIC_BUTTON;
        memoryButton = makeButton("button", lang("T_memory_text"), 25);
        memoryButton->idx = NB::MEMORY_BUTTON;
        survivalButton = makeButton("button", lang("T_survival_text"), 25);
        survivalButton->idx = NB::SURVIVAL_BUTTON;
        flashButton = makeButton("button", lang("T_flash_text"), 23);
        flashButton->idx = NB::FLASH_BUTTON;
        magicLensBtn = makeButton("button", lang("T_lens_text"), 23);
        magicLensBtn->idx = NB::MAGICLENS_BUTTON;
        mirrorBtn = makeButton("button", lang("T_mirror_text"), 23);
        mirrorBtn->idx = NB::MIRRORED_BUTTON;

        if (!inputName) {
            inputName = std::make_shared<platform::NativeTextInput>();
            inputName->setSize(NAME_FIELD_W, NAME_FIELD_H);
            inputName->setMaxChars(12);
            inputName->setRestrict("A-Za-z ");
            inputName->setBorder(true, WHITE);
            inputName->setFont(FONT, 30, WHITE);
            inputName->setVisible(false);
            inputName->addEventListener(platform::KeyboardEvent::KEY_UP, this, &TWindowDisplay::onKeyUp);
            inputName->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &TWindowDisplay::onKeyDown);
        }
    }

    // The listeners are keyed by owner and handler, so a second visit does not add them twice.
    for (auto& b : buttonAr) b->addEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::onButtonTouch);
    if (title)
        for (auto& s : chooseSlotAr)
            s->addEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::chooseGameSetting);
    Create = true;
}

void TWindowDisplay::buildTitleWidgets() {
    for (int i = 0; i < 5; ++i) {
        const float y = SLOT_TOP + SLOT_STEP * static_cast<float>(i);
        chooseSlot = std::make_shared<platform::Quad>(SLOT_W, SLOT_H, WHITE);
        chooseSlot->setPivotX(SLOT_W / 2);
        chooseSlot->setPivotY(SLOT_H / 2);
        chooseSlot->setAlpha(0);
        put(chooseSlot, CX, y, false);
        _global->_gameS->addChild(chooseSlot);
        chooseSlotAr.push_back(chooseSlot);
        playerName = makeText(SLOT_W - 60, 50, "", 30);
        playerName->setPosition(CX, y);
        playerNameAr.push_back(playerName);
        underline = std::make_shared<platform::Quad>(SLOT_W, 5, 0x000000);
        underline->setPivotX(SLOT_W / 2);
        underline->setTouchable(false);
        put(underline, CX, y + SLOT_STEP / 2 - 6, false);
        _global->_gameS->addChild(underline);
        underlineAr.push_back(underline);
    }
    picture = makePicture("apple");
    picture->setTouchable(false);
    silhouette = makePicture("silhouette");
    silhouette->setTouchable(false);
    word = makeText(100, 40, lang("W_apple_word"), 40);
    const char* modeKeys[3] = {"W_by_picture", "W_by_silhouete", "W_by_word"};
    const char* diffKeys[3] = {"W_casual_difficulty", "W_normal_difficulty", "W_challenging_difficulty"};
    const char* infoKeys[3] = {"W_casual_info", "W_normal_info", "W_challenging_info"};
    for (int i = 0; i < 3; ++i) {
        modeText = makeText(200, 40, lang(modeKeys[i]), 30);
        modeTextAr.push_back(modeText);
        difficultyText = makeText(200, 40, lang(diffKeys[i]), 35);
        difficultyText->setHAlign(platform::HAlign::LEFT);
        difficultyTextAr.push_back(difficultyText);
        difficultyInfo = makeText(350, 150, lang(infoKeys[i]), 25);
        difficultyInfo->setHAlign(platform::HAlign::LEFT);
        difficultyInfoAr.push_back(difficultyInfo);
    }
}

void TWindowDisplay::buildGameWidgets() {
    const float half = widgetBG->width() / 2;
    soundText = makeText(half, 40, lang("W_sound_text_only"), 25);
    soundButton = makeButton("button", lang("W_on_button"), 35);
    relaxText = makeText(half, 40, lang("W_relax_text_only"), 25);
    relaxButton = makeButton("button", lang(TGlobalClass::relaxModeOn ? "W_on_button" : "W_off_button"), 35);
}

// ---------------------------------------------------------------------------------------------
// Hiding and teardown

void TWindowDisplay::hideAllWindow(int sceneId) {
    const bool title = sceneId == vorn::Global::MAINMENU_ID;
    const bool game = sceneId == vorn::Global::GAMESCREEN_ID;
    if (!title && !game) return;
    hideAll(widgetBG, smallWidgetBG, buttonLeft, buttonRight, uniButton, closeButton, widgetNotifMenu, widgetNotifInfo,
            notifMenu, notifInfo, smallWidgetNotifMenu, smallWidgetNotifInfo, smallButtonLeft, smallButtonRight,
            smallUniButton, smallCloseButton, arcadePercentageText, arcadeScoreText, arcadeBonusScoreText);
    if (title) {
        hide(nextArrow);
        hide(prevArrow);
        hide(_blackScreen);
    } else {
        hide(arcadeBonusScoreTextSmall);
        hide(soundText);
        hide(soundButton);
        hide(starEarnedInfo);
    }
}

void TWindowDisplay::dropButton(TNonStateButtonPtr& button) {
    if (!button) return;
    buttonAr.erase(std::remove(buttonAr.begin(), buttonAr.end(), button), buttonAr.end());
    button->removeEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::onButtonTouch);
    button->removeFromParent(true);
    button.reset();
}

void TWindowDisplay::killTitleWidgets() {
    for (auto& s : chooseSlotAr) {
        s->removeEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::chooseGameSetting);
        s->removeFromParent(true);
    }
    for (auto& t : playerNameAr) t->removeFromParent(true);
    for (auto& u : underlineAr) u->removeFromParent(true);
    for (auto* list : {&modeTextAr, &difficultyTextAr, &difficultyInfoAr})
        for (auto& t : *list) t->removeFromParent(true);
    chooseSlotAr.clear();
    playerNameAr.clear();
    underlineAr.clear();
    modeTextAr.clear();
    difficultyTextAr.clear();
    difficultyInfoAr.clear();
    for (TNonStateButtonPtr* b : {&classicButton, &memoryButton, &survivalButton, &flashButton, &magicLensBtn, &mirrorBtn})
        dropButton(*b);
    for (ExtendTextFieldPtr* t : {&redText, &word, &playerName, &modeText, &difficultyText, &difficultyInfo}) {
        if (*t) (*t)->removeFromParent(true);
        t->reset();
    }
    for (cSpritePtr* p : {&picture, &silhouette}) {
        if (*p) (*p)->removeFromParent(true);
        p->reset();
    }
    chooseSlot.reset();
    underline.reset();
    if (inputName) {
        inputName->removeEventListener(platform::KeyboardEvent::KEY_UP, this, &TWindowDisplay::onKeyUp);
        inputName->removeEventListener(platform::KeyboardEvent::KEY_DOWN, this, &TWindowDisplay::onKeyDown);
        inputName->releaseFocus();
        inputName.reset();
    }
}

void TWindowDisplay::killGameWidgets() {
    for (ExtendTextFieldPtr* t : {&soundText, &relaxText}) {
        if (*t) (*t)->removeFromParent(true);
        t->reset();
    }
    for (TNonStateButtonPtr* b : {&soundButton, &relaxButton, &leaderBoardBtn, &submitScoreBtn}) dropButton(*b);
}

void TWindowDisplay::Kill(int sceneId) {
    if (onLoadProgress) return;
    for (auto& b : buttonAr) b->removeEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::onButtonTouch);
    if (sceneId == vorn::Global::MAINMENU_ID) killTitleWidgets();
    if (sceneId == vorn::Global::GAMESCREEN_ID) killGameWidgets();
}

void TWindowDisplay::reloadText(const ExtendTextFieldPtr& field) {
    if (!field) return;
    const std::string old = field->text();
    field->setText("");
    field->setText(old);
}

// ---------------------------------------------------------------------------------------------
// Opening

void TWindowDisplay::showBackdropUnder(const platform::DisplayObjectPtr& panel) {
    if (!_blackScreen || !panel || !_global->_gameS) return;
    auto& layer = *_global->_gameS;
    if (_blackScreen->parent() != &layer) layer.addChild(_blackScreen);
    int at = layer.getChildIndex(panel.get());
    if (at < 0) return;
    if (layer.getChildIndex(_blackScreen.get()) < at) --at;
    layer.setChildIndex(_blackScreen.get(), at);
    _blackScreen->setVisible(true);
}

void TWindowDisplay::openSmallDialog(const std::string& title, const std::string& info) {
    showBackdropUnder(smallWidgetBG);
    put(smallWidgetBG, CX, CY);
    smallWidgetNotifMenu->setText(title);
    put(smallWidgetNotifMenu, CX, CY - SMALL_H / 2 + 45);
    smallWidgetNotifInfo->setText(info);
    put(smallWidgetNotifInfo, CX, CY - 25, !info.empty());
    // A frame button this dialog does not use must not keep a role from the one before.
    for (auto* b : {&smallButtonLeft, &smallButtonRight, &smallUniButton, &smallCloseButton}) hide(*b);
}

void TWindowDisplay::showWindow(unsigned int code) {
    activeState = code;
    for (auto* b : {&buttonLeft, &buttonRight, &uniButton, &smallButtonLeft, &smallButtonRight, &smallUniButton})
        if (*b) (*b)->setEnabled(true);
    if (smallWidgetNotifInfo) smallWidgetNotifInfo->setFontSize(30);
    if (!Create) return;

    if (showInGameWindow(code)) return;
    if (showExtrasWindow(code)) return;

    const float smallButtonsY = CY + SMALL_H / 2 - 60;
    switch (code) {
        case TS::EXIT_WINDOW:
            openSmallDialog(lang("W_exit_title"), "");
            placeButton(smallButtonLeft, lang("W_no_button"), NB::CANCELEXIT_BUTTON, CX - 120, smallButtonsY);
            placeButton(smallButtonRight, lang("W_yes_button"), NB::CONFIRMEXIT_BUTTON, CX + 120, smallButtonsY);
            smallUniButton->idx = NB::MOREGAMES_BUTTON;
            break;
        case TS::CHANGE_PLAYER:
            openProfileList();
            break;
        case TS::SHOWARCADE_NO_SAVE:
            openSmallDialog(lang("W_arcade_title"), "Play " + std::to_string(arcadeLevels()) +
                                                        " Exciting Levels set in the mysterious world of Gloamstead.");
            placeButton(smallUniButton, lang("T_play_text"), NB::PLAY_BUTTON, CX, smallButtonsY);
            smallCloseButton->idx = NB::CANCEL_BUTTON;
            show(smallCloseButton);
            break;
        case TS::SHOWARCADE_SAVED:
            openArcadeSaved();
            break;
        case TS::CONFIRMARCADE_NEWGAME:
            openSmallDialog(lang("W_confirmation_title"), "Do you really want to start a New Game?\nThis can't be undone.");
            placeButton(smallButtonLeft, lang("W_newgame_button"), NB::CONFIRM_ARCADE_NEWGAME_BUTTON,
                        CX - 120, smallButtonsY);
            placeButton(smallButtonRight, lang("W_cancel_button"), NB::CANCEL_BUTTON, CX + 120, smallButtonsY);
            break;
        case TS::CREATE_NEW_PLAYER:
            openCreatePlayer();
            break;
        case TS::DELETE_PLAYER:
            openSmallDialog(lang("W_delete_profile_title"), lang("W_delete_profile_info"));
            placeButton(smallButtonLeft, lang("W_no_button"), NB::NO_BUTTON, CX - 120, smallButtonsY);
            placeButton(smallButtonRight, lang("W_yes_button"), NB::YES_BUTTON, CX + 120, smallButtonsY);
            break;
        case TS::USED_NAME_WARNING:
            openSmallDialog(lang("W_same_name_title"), lang("W_same_name_info"));
            placeButton(smallUniButton, lang("W_ok_button"), NB::OK_BUTTON, CX, smallButtonsY);
            break;
        case TS::JUSTUNLOCK_CLASSIC:
        case TS::JUSTUNLOCK_MEMORY:
        case TS::JUSTUNLOCK_SURVIVAL:
        case TS::JUSTUNLOCKED_FLASH: {
            const char* name = code == TS::JUSTUNLOCK_CLASSIC    ? "classic"
                               : code == TS::JUSTUNLOCK_MEMORY   ? "memory"
                               : code == TS::JUSTUNLOCK_SURVIVAL ? "survival"
                                                                 : "flash";
            openSmallDialog(lang(std::string("W_") + name + "_title"), lang(std::string("W_") + name + "_unlocked"));
            placeButton(smallUniButton, lang("W_ok_button"), NB::OK_BUTTON, CX, smallButtonsY);
            break;
        }
        case TS::HOWTOPLAY:
            openHowToPlay();
            break;
        default:
            if (isModeSavedGame(code)) {  // 102 is also MIRROR_MODE, which names no dialog
                // One saved-game window serves every Extras mode and does not name it.
                openSmallDialog(lang("W_continue_title"), lang("W_continue_info"));
                placeButton(smallButtonLeft, lang("W_newgame_button"), NB::NEWGAME_BUTTON, CX - 120, smallButtonsY);
                placeButton(smallButtonRight, lang("W_continue_button"), NB::CONTINUE_BUTTON, CX + 120, smallButtonsY);
                smallCloseButton->idx = NB::CANCEL_BUTTON;
                show(smallCloseButton);
            } else if (TS::isHelp(code)) {
                openHelp(code);
            }
            // Codes without a dialog change only what the common steps change.
            break;
    }
}

void TWindowDisplay::openHelp(unsigned int code) {
    const int place = static_cast<int>(code) - 41;
    const float frameY = CY - 30;
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, frameY);
    widgetNotifMenu->setText(helpTitle.at(place));
    put(widgetNotifMenu, CX, frameY - BIG_H / 2 + 45);
    widgetNotifInfo->setColor(WHITE);
    widgetNotifInfo->setVAlign(platform::VAlign::CENTER);
    widgetNotifInfo->setText(helpInfo.at(place));
    put(widgetNotifInfo, CX, frameY + 20);
    const char* okKey = code == static_cast<unsigned>(TS::EXPRESS_HELP) ? "W_ready_button" : "W_gotit_button";
    placeButton(smallUniButton, lang(okKey), NB::OK_BUTTON, CX, 550);
}

void TWindowDisplay::openHowToPlay() {
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    notifMenu->setText(lang("W_howtoplay_title"));
    put(notifMenu, CX, 35);
    const int place = ((helpPage % 9) + 9) % 9;
    widgetNotifMenu->setText(helpTitle.at(place));
    put(widgetNotifMenu, CX, CY - BIG_H / 2 + 45);
    widgetNotifInfo->setColor(WHITE);
    widgetNotifInfo->setVAlign(platform::VAlign::TOP);
    widgetNotifInfo->setText(helpInfo.at(place));
    put(widgetNotifInfo, CX, CY + 10);
    closeButton->idx = NB::CANCEL_BUTTON;
    put(closeButton, CX + BIG_W / 2 - 20, CY - BIG_H / 2 + 20);
    placeButton(buttonLeft, lang("W_prev_button"), NB::PREV_PAGE, CX - 150, CY + BIG_H / 2 - 50);
    placeButton(buttonRight, lang("W_next_button"), NB::NEXT_PAGE, CX + 150, CY + BIG_H / 2 - 50);
    hide(uniButton);
}

void TWindowDisplay::openArcadeSaved() {
    const int n = arcadeLevels();
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    widgetNotifMenu->setText(lang("W_arcade_title"));
    put(widgetNotifMenu, CX, CY - BIG_H / 2 + 45);
    std::string info = lang("W_arcade_info");
    if (auto at = info.find("150"); at != std::string::npos) info.replace(at, 3, std::to_string(n));
    widgetNotifInfo->setColor(WHITE);
    widgetNotifInfo->setVAlign(platform::VAlign::CENTER);
    widgetNotifInfo->setText(info);
    put(widgetNotifInfo, CX, CY - 80);
    if (redText) {
        redText->setText(lang("W_savegame_detected"));
        put(redText, CX, CY + 40);
    }
    const int level = clampedArcadeLevel();
    const int progress = static_cast<int>((level - 1) * 100 / n);
    arcadePercentageText->setText(lang("W_current_progress") + "\n" + std::to_string(progress) + lang("percent"));
    put(arcadePercentageText, CX - 170, CY + 110);
    arcadeScoreText->setText(lang("W_current_score") + "\n" +
                             TGlobalClass::addCommas(TSaveGame::currentPlayer.scoreArcade));
    put(arcadeScoreText, CX + 170, CY + 110);
    placeButton(buttonLeft, lang("W_newgame_button"), NB::NEWGAME_BUTTON, CX - 150, CY + BIG_H / 2 - 45);
    placeButton(buttonRight, lang("W_continue_button"), NB::CONTINUE_BUTTON, CX + 150, CY + BIG_H / 2 - 45);
    hide(uniButton);
    closeButton->idx = NB::CANCEL_BUTTON;
    put(closeButton, CX + BIG_W / 2 - 20, CY - BIG_H / 2 + 20);
}

void TWindowDisplay::openProfileList() {
    if (chooseSlotAr.size() < 5) return;
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    notifMenu->setText(lang("W_select_profile_title"));
    put(notifMenu, CX, CY - BIG_H / 2 + 45);
    const float buttonsY = CY + BIG_H / 2 - 45;
    buttonLeft->_text->setText(lang("W_delete_button"));
    put(buttonLeft, CX - 220, buttonsY);
    uniButton->_text->setText(lang("W_select_button"));
    put(uniButton, CX, buttonsY);
    buttonRight->_text->setText(lang("W_create_button"));
    put(buttonRight, CX + 220, buttonsY);
    buttonLeft->setEnabled(false);
    bool allUsed = true;
    for (int i = 0; i < 5; ++i) {
        show(chooseSlotAr[i]);
        show(underlineAr[i]);
        auto& name = playerNameAr[i];
        name->setColor(WHITE);
        name->selected = false;
        name->setText(TSaveGame::usedSlot[i] ? TSaveGame::playerName[i] : lang("W_empty_text"));
        show(name);
        chooseSlotAr[i]->setName(std::to_string(i));
        allUsed = allUsed && TSaveGame::usedSlot[i];
    }
    if (allUsed) buttonRight->setEnabled(false);
    uniButton->idx = NB::SELECT_PLAYER;
    buttonLeft->idx = NB::DELETE_PLAYER_BUTTON;
    buttonRight->idx = NB::CREATE_PLAYER_BUTTON;
    bool selected = false;
    const int last = TSaveGame::lastPlayer;
    if (last > 0 && last <= 5 && TSaveGame::usedSlot[last - 1]) {
        buttonLeft->setEnabled(true);
        uniButton->setEnabled(true);
        playerNameAr[last - 1]->selected = true;
        playerNameAr[last - 1]->setColor(GOLD);
        choosenPlayerSlot = last - 1;
        selected = true;
    }
    if (!selected) {
        uniButton->_text->setText(lang("W_close_button"));
        uniButton->idx = NB::CANCEL_BUTTON;
    }
}

void TWindowDisplay::openCreatePlayer() {
    openSmallDialog(lang("W_create_profile_title"), lang("W_create_profile_info"));
    put(smallWidgetNotifInfo, CX, CY - 60);
    const float buttonsY = CY + SMALL_H / 2 - 60;
    placeButton(smallButtonLeft, lang("W_cancel_button"), NB::NO_BUTTON, CX - 120, buttonsY);
    placeButton(smallButtonRight, lang("W_done_button"), NB::YES_BUTTON, CX + 120, buttonsY);
    smallButtonRight->setEnabled(false);
    if (!inputName) return;
    inputName->setVisible(true);
    inputName->setText("");
    float nativeW = 1024, nativeH = 600;
    if (_global->_stage) {
        nativeW = static_cast<float>(_global->_stage->nativeWidth());
        nativeH = static_cast<float>(_global->_stage->nativeHeight());
    }
    const float sx = nativeW / 1024.0f, sy = nativeH / 600.0f;
    inputName->setScale(sx, sy);
    inputName->setPosition(nativeW / 2 - NAME_FIELD_W * sx / 2, 300 * sy);
    inputName->assignFocus();
}

// ---------------------------------------------------------------------------------------------
// Hiding helpers

void TWindowDisplay::hideSmallFrame() {
    hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallUniButton, smallCloseButton, smallWidgetNotifMenu,
            smallWidgetNotifInfo);
}

void TWindowDisplay::hideSlots() {
    for (std::size_t i = 0; i < chooseSlotAr.size(); ++i) {
        hide(chooseSlotAr[i]);
        hide(underlineAr[i]);
        hide(playerNameAr[i]);
        playerNameAr[i]->selected = false;
        playerNameAr[i]->setColor(WHITE);
    }
}

void TWindowDisplay::hideRowsAndSamples() {
    for (auto* list : {&modeTextAr, &difficultyTextAr, &difficultyInfoAr})
        for (auto& t : *list) hide(t);
    hide(picture);
    hide(silhouette);
    hide(word);
}

void TWindowDisplay::hideBigFrame() {
    hideAll(widgetBG, notifMenu, notifInfo, widgetNotifMenu, widgetNotifInfo, buttonLeft, buttonRight, uniButton,
            closeButton, arcadePercentageText, arcadeScoreText, arcadeBonusScoreText, arcadeBonusScoreTextSmall,
            smallCloseButton);
    hide(redText);
    hideSlots();
    hideRowsAndSamples();
}

void TWindowDisplay::cancelWindow() {
    hide(_blackScreen);
    switch (activeState) {
        case TS::EXTRAS_WINDOW:
            hideAll(smallWidgetBG, smallCloseButton, smallWidgetNotifMenu, classicButton, memoryButton, survivalButton,
                    flashButton, magicLensBtn, mirrorBtn, smallWidgetNotifInfo, nextArrow, prevArrow, star,
                    starEarnedInfo);
            return;
        case TS::CONFIRMARCADE_NEWGAME:
            hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallWidgetNotifMenu, smallWidgetNotifInfo);
            showWindow(TS::SHOWARCADE_SAVED);
            return;
        case static_cast<unsigned>(TS::CONFIRM_SKIP):
            hideSmallFrame();
            // The confirmation goes back to the dialog it was opened from.
            showWindow(buttonRight && buttonRight->idx == NB::START_BUTTON ? static_cast<unsigned>(TS::MATCH3_START)
                                                                           : TS::ARCADE_LEVEL_FAILED);
            return;
        case TS::CHANGE_PLAYER:
            closeProfileList();
            {
                bool anyUsed = false;
                for (bool used : TSaveGame::usedSlot) anyUsed = anyUsed || used;
                const int last = TSaveGame::lastPlayer;
                if (!anyUsed || last < 1 || last > 5) setGreeting(plainGreeting());
                else setGreeting(namedGreeting(TSaveGame::playerName[last - 1]));
            }
            if (notifInfo) notifInfo->setColor(WHITE);
            return;
        default:
            break;
    }
    if (frameShown(widgetBG)) {
        hideBigFrame();
    } else if (frameShown(smallWidgetBG)) {
        hideSmallFrame();
    } else if (!chooseSlotAr.empty() && chooseSlotAr[0]->visible()) {
        hideAll(notifMenu, notifInfo, uniButton, buttonLeft, buttonRight);
        hideSlots();
        hideRowsAndSamples();
    }
}

// ---------------------------------------------------------------------------------------------
// Profiles

void TWindowDisplay::setGreeting(const std::string& text) {
    auto& title = _global->_mainMenuScreen;
    if (title && title->currentPlayerText) title->currentPlayerText->setText(text);
}

void TWindowDisplay::setExtrasEnabled(bool on) {
    if (auto& title = _global->_mainMenuScreen) title->setExtrasEnabled(on);
}

void TWindowDisplay::closeProfileList() {
    hideAll(_blackScreen, widgetBG, notifMenu, notifInfo, uniButton, buttonLeft, buttonRight);
    if (buttonLeft) buttonLeft->setEnabled(true);
    hideSlots();
    hideRowsAndSamples();
}

void TWindowDisplay::chooseProfileRow(int row) {
    if (row < 0 || row >= static_cast<int>(playerNameAr.size())) return;
    if (playerNameAr[row]->selected) {
        selectPlayer(row);
        return;
    }
    choosenPlayerSlot = row;
    for (auto& n : playerNameAr) {
        n->setColor(WHITE);
        n->selected = false;
    }
    if (TSaveGame::usedSlot[row]) {
        buttonLeft->setEnabled(true);
        uniButton->setEnabled(true);
        playerNameAr[row]->selected = true;
        playerNameAr[row]->setColor(GOLD);
        uniButton->_text->setText(lang("W_select_button"));
        uniButton->idx = NB::SELECT_PLAYER;
    } else {
        buttonLeft->setEnabled(false);
        uniButton->_text->setText(lang("W_close_button"));
        uniButton->idx = NB::CANCEL_BUTTON;
    }
}

void TWindowDisplay::selectPlayer(int slot) {
    if (slot < 0 || slot >= TSaveGame::SLOTS || !TSaveGame::usedSlot[slot]) return;
    TSaveGame::loadPlayer(slot);
    setGreeting(namedGreeting(TSaveGame::currentPlayer.name));
    if (auto& title = _global->_mainMenuScreen; title && title->changePlayerText)
        title->changePlayerText->setText(lang("T_change_player1_text"));
    setExtrasEnabled(true);
    closeProfileList();
}

void TWindowDisplay::deletePlayer() {
    const int d = choosenPlayerSlot;
    hide(_blackScreen);
    hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallWidgetNotifMenu, smallWidgetNotifInfo);
    setExtrasEnabled(false);
    if (d == TSaveGame::lastPlayer - 1) setGreeting(plainGreeting());
    if (d >= 0 && d < TSaveGame::SLOTS && TSaveGame::usedSlot[d]) TSaveGame::clear(d);
    showWindow(TS::CHANGE_PLAYER);
}

void TWindowDisplay::createPlayer() {
    if (!smallButtonRight->enabled()) return;
    hideAll(_blackScreen, smallWidgetBG, smallButtonLeft, smallButtonRight, smallWidgetNotifMenu, smallWidgetNotifInfo);
    std::string name;
    if (inputName) {
        name = trimSpaces(inputName->text());
        inputName->setVisible(false);
        inputName->releaseFocus();
    }
    if (name.empty()) {
        showWindow(TS::CHANGE_PLAYER);
        return;
    }
    for (int i = 0; i < TSaveGame::SLOTS; ++i) {
        if (TSaveGame::playerName[i] == name) {
            showWindow(TS::USED_NAME_WARNING);
            return;
        }
    }
    for (int i = 0; i < TSaveGame::SLOTS; ++i) {
        if (TSaveGame::usedSlot[i]) continue;
        TSaveGame::resetSlot(i);
        TSaveGame::usedSlot[i] = true;
        TSaveGame::playerName[i] = name;
        TSaveGame::lastPlayer = i + 1;
        if (TSaveGame::_saveGame) TSaveGame::_saveGame->set("lastPlayer", platform::StoreValue(static_cast<int32_t>(i + 1)));
        TSaveGame::loadPlayer(i);
        auto& p = TSaveGame::currentPlayer;
        p.classicUnlock = p.memoryUnlock = p.survivalUnlock = p.memoryFlashUnlock = true;
        TSaveGame::save();
        setExtrasEnabled(true);
        break;
    }
    showWindow(TS::CHANGE_PLAYER);
}

void TWindowDisplay::updateDoneButton() {
    if (!inputName || !smallButtonRight) return;
    const std::string& t = inputName->text();
    smallButtonRight->setEnabled(t.find_first_not_of(' ') != std::string::npos);
}

void TWindowDisplay::onKeyDown(platform::KeyboardEvent& e) {
    if (activeState != TS::CREATE_NEW_PLAYER || !inputName) return;
    if (e.keyCode() == platform::Keyboard::SPACE && inputName->text().empty()) {
        e.preventDefault();
        return;
    }
    if (e.keyCode() == platform::Keyboard::ENTER) {
        // Composed text may arrive without a key-up of its own.
        updateDoneButton();
        if (smallButtonRight->enabled()) createPlayer();
    }
}

void TWindowDisplay::onKeyUp(platform::KeyboardEvent&) {
    if (activeState != TS::CREATE_NEW_PLAYER) return;
    updateDoneButton();
}

void TWindowDisplay::okChain(bool fromNameWarning) {
    hide(smallWidgetBG);
    hide(smallWidgetNotifMenu);
    hide(smallWidgetNotifInfo);
    hide(smallUniButton);
    hide(_blackScreen);
    if (fromNameWarning) showWindow(TS::CREATE_NEW_PLAYER);
    auto& p = TSaveGame::currentPlayer;
    bool* flags[4] = {&TGlobalClass::classicJustUnlocked, &TGlobalClass::memoryJustUnlocked,
                      &TGlobalClass::survivalJustUnlocked, &TGlobalClass::memoryFlashJustUnlocked};
    bool* profileFlags[4] = {&p.classicJustUnlocked, &p.memoryJustUnlocked, &p.survivalJustUnlocked,
                             &p.memoryFlashJustUnlocked};
    for (int i = 0; i < 4; ++i) {
        if (!*flags[i]) continue;
        *flags[i] = false;
        *profileFlags[i] = false;
        if (i == 2) p.survivalUnlock = true;
        if (i == 3) p.memoryFlashUnlock = true;
        // Without an active profile the record is empty and must not reach a slot.
        if (TSaveGame::lastPlayer > 0) TSaveGame::save();
        break;
    }
    showPendingNotice();
}

bool TWindowDisplay::showPendingNotice() {
    const bool pending[4] = {TGlobalClass::classicJustUnlocked, TGlobalClass::memoryJustUnlocked,
                             TGlobalClass::survivalJustUnlocked, TGlobalClass::memoryFlashJustUnlocked};
    const unsigned notices[4] = {TS::JUSTUNLOCK_CLASSIC, TS::JUSTUNLOCK_MEMORY, TS::JUSTUNLOCK_SURVIVAL,
                                 TS::JUSTUNLOCKED_FLASH};
    for (int i = 0; i < 4; ++i) {
        if (pending[i]) {
            showWindow(notices[i]);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Arcade

void TWindowDisplay::startNewArcade() {
    TGlobalClass::arcadeMode = true;
    if (auto& title = _global->_mainMenuScreen) title->setStarted(true);
    TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    if (_global->_game) _global->_game->fadeToScreen(_global->gameScreen);
}

void TWindowDisplay::continueArcade() {
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = true;
    const int level = clampedArcadeLevel();
    TSaveGame::currentPlayer.currentLevelArcade = level;
    if (!_global->_game) return;
    if (level % 5 == 4) _global->_game->fadeToScreen(_global->_match3Screen);
    else _global->_game->fadeToScreen(_global->gameScreen);
}

// ---------------------------------------------------------------------------------------------
// Touches

void TWindowDisplay::chooseGameSetting(platform::TouchEvent& e) {
    auto* slot = dynamic_cast<platform::DisplayObject*>(e.currentTarget());
    if (!slot || !e.getTouch(slot, platform::TouchPhase::BEGAN)) return;
    int value = -1;
    try {
        value = std::stoi(slot->name());
    } catch (...) {
        return;
    }
    if (chooseExtrasRow(value)) return;
    if (activeState == TS::CHANGE_PLAYER) chooseProfileRow(value);
}

void TWindowDisplay::onButtonTouch(platform::TouchEvent& e) {
    auto* button = dynamic_cast<TNonStateButton*>(e.currentTarget());
    if (!button || !e.getTouch(button, platform::TouchPhase::BEGAN)) return;
    // Keep the button alive while its handler may tear the dialogs down.
    auto keep = button->sharedFromThis();
    if (onInGameButton(*button)) return;
    if (onExtrasButton(*button)) return;
    const unsigned s = activeState;
    switch (button->idx) {
        case NB::YES_BUTTON:
            if (s == TS::DELETE_PLAYER) deletePlayer();
            else if (s == TS::CREATE_NEW_PLAYER) createPlayer();
            break;
        case NB::NO_BUTTON:
            if (s == TS::DELETE_PLAYER || s == TS::CREATE_NEW_PLAYER) {
                hideSmallFrame();
                hide(_blackScreen);
                if (inputName) {
                    inputName->setVisible(false);
                    inputName->releaseFocus();
                }
                showWindow(TS::CHANGE_PLAYER);
            }
            break;
        case NB::PLAY_BUTTON:
            if (s == TS::SHOWARCADE_NO_SAVE) startNewArcade();
            break;
        case NB::CONTINUE_BUTTON:
            if (s == TS::SHOWARCADE_SAVED) {
                continueArcade();
            } else if (isModeSavedGame(s)) {
                // The play screen restores the mode's game with its own difficulty and list style.
                TGlobalClass::loadGame = true;
                if (_global->_game) _global->_game->fadeToScreen(_global->gameScreen);
            }
            break;
        case NB::NEWGAME_BUTTON:
            if (s == TS::SHOWARCADE_SAVED) showWindow(TS::CONFIRMARCADE_NEWGAME);
            break;
        case NB::CANCEL_BUTTON:
            cancelWindow();
            break;
        case NB::CONFIRMEXIT_BUTTON:
            if (platform::App::exists()) platform::App::instance().quit();
            break;
        case NB::CANCELEXIT_BUTTON:
            hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallUniButton, smallWidgetNotifMenu,
                    _blackScreen);
            break;
        case NB::CONFIRM_ARCADE_NEWGAME_BUTTON:
            startNewArcade();
            break;
        case NB::OK_BUTTON:
            if (s == TS::USED_NAME_WARNING) {
                okChain(true);
            } else if (s == TS::JUSTUNLOCK_CLASSIC || s == TS::JUSTUNLOCK_MEMORY || s == TS::JUSTUNLOCK_SURVIVAL ||
                       s == TS::JUSTUNLOCKED_FLASH) {
                okChain(false);
            } else if (TS::isHelp(s)) {
                if (auto& gs = _global->gameScreen) gs->lastHelpShown = static_cast<int>(s);
                hideAll(_blackScreen, widgetBG, smallUniButton, widgetNotifMenu, widgetNotifInfo);
                if (s == static_cast<unsigned>(TS::MEMORY_HELP)) {
                    if (auto& gs = _global->gameScreen) {
                        gs->onMemorize = true;
                        gs->memorizeDuration = 3.0 * TGlobalClass::maxItems;
                    }
                    showWindow(TS::SETUP_MEMORY_ITEM);
                }
            }
            break;
        case NB::DELETE_PLAYER_BUTTON:
            showWindow(TS::DELETE_PLAYER);
            break;
        case NB::CREATE_PLAYER_BUTTON:
            showWindow(TS::CREATE_NEW_PLAYER);
            break;
        case NB::SELECT_PLAYER:
            selectPlayer(choosenPlayerSlot);
            break;
        case NB::NEXT_PAGE:
            helpPage = (helpPage + 1) % 9;
            showWindow(TS::HOWTOPLAY);
            break;
        case NB::PREV_PAGE:
            helpPage -= 1;
            if (helpPage < 0) helpPage = 8;
            showWindow(TS::HOWTOPLAY);
            break;
        default:
            // Roles without an effect here (0, more games, bonus level, score buttons).
            break;
    }
}
