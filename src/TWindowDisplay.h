#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ExtendTextField.h"
#include "TNonStateButton.h"
#include "TWindow.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/input/TextInput.h"
#include "platform/input/TouchEvent.h"
#include "vorn/cSprite.h"

// The one dialog object: one reusable set of widgets in the game layer, and every dialog opened
// by its window-state code over the backdrop, which each opening moves right beneath the panel
// of the frame it uses. Buttons act when a touch begins, by their role and the dialog opened last.
class TWindowDisplay : public TWindow {
public:
    TWindowDisplay();
    ~TWindowDisplay() override;

    // Starts the loading (the root object calls it once, right after making the dialog object).
    void loadAssets() { startLoad(); }

    void initializeWindow(int sceneId);
    void showWindow(unsigned int code);
    void hideAllWindow(int sceneId);
    void Kill(int sceneId);
    // Assigns the empty text and then the old one, so the field draws its text again.
    void reloadText(const ExtendTextFieldPtr& field);
    // Opens the notice of the first pending unlock (Classic, Memory, Survival, Memory Flash);
    // false when none is pending. Its OK chain acknowledges them one after another.
    bool showPendingNotice();

    void onButtonTouch(platform::TouchEvent& e);
    void chooseGameSetting(platform::TouchEvent& e);
    void onKeyDown(platform::KeyboardEvent& e);
    void onKeyUp(platform::KeyboardEvent& e);

    // The texts of a language key; the empty text when the key is missing.
    static std::string lang(const std::string& key);
    // A tip of the list `Tips_text` (Arcade) or `Tips_text_extras`, never the one held by the
    // history slot drawn for it when there is a choice; empty when the list is empty.
    std::string chooseTip(bool arcade);
    // The greeting forms of the title screen.
    static std::string namedGreeting(const std::string& name);
    static std::string plainGreeting();

    // In-game dialogs (TWindowDisplayGame.cpp)
    // The pause, round-start, result and mini-game dialogs. showWindow runs the common steps and
    // then offers the code here first; onButtonTouch offers the tapped button here first. Both
    // return true when they handled it.
    bool showInGameWindow(unsigned int code);
    bool onInGameButton(TNonStateButton& button);
    // Draws the Arcade summary's tip, or the tripled-stars notice in its place, small enough to
    // sit between the title and the scores.
    void fitSummaryInfo();

private:
    void openPause();
    void openMemorise();
    void openModeSummary(unsigned int code);
    void openModeEnd(unsigned int code);
    // The bookkeeping both Arcade summaries share, up to the level advance; gives the new level.
    int recordArcadeWin(bool match3);
    void openArcadeComplete();
    void openArcadeCompactComplete();
    void openArcadeFailed();
    void openCampaignEnd();
    void openMatch3Start();
    void skipMiniGame();
    void showBigFrame(const std::string& title);
    void placeBigButtons();
    // A result on the big frame takes an open pause dialog's place.
    void hidePauseRows();
    void setMemoryList(bool on);
    // The campaign's progress at `level`, as every dialog that shows it words it.
    std::string progressText(int level) const;
    // "Tip:" and a tip by the tip choice.
    std::string tipText();

public:
    // End of the in-game section.

    // Extras page and mode choice (TWindowDisplayExtras.cpp)
    // The Extras page with its star purchases, the list-style and difficulty choices of the
    // Extras modes and the Survival start. showWindow, onButtonTouch and chooseGameSetting offer
    // their input here first; each returns true when it handled it.
    bool showExtrasWindow(unsigned int code);
    bool onExtrasButton(TNonStateButton& button);
    bool chooseExtrasRow(int value);
    void checkFirstPageExtras();
    void checkSecondExtrasPage();
    void resetCheckUnlockColor();

    // What one Extras mode costs; the notice, the offer and the purchase all use it.
    static constexpr int EXTRAS_PRICE = 100;

private:
    void checkUnlockNewExtras();
    void openExtrasPage();
    void openExtrasInfo(bool offer);
    void openStyleChoice(unsigned int code);
    void openDifficultyChoice(unsigned int code);
    void openChoiceFrame(const char* titleKey, const char* infoKey);
    float placeChoiceSlot(std::size_t i, int code);
    void closeChoiceFrame();
    void closeExtrasPage();
    void backToExtrasPage();
    void chooseExtrasMode(unsigned int role);
    void buyExtras();
    void newGameFromSavedWindow();
    void openFirstStart(unsigned int step);
    void startSurvival();
    void startChosenMode();
    void placeExtrasOrnaments();

public:
    // End of the Extras section.

    // Moves the backdrop right beneath a frame's panel and shows it.
    void showBackdropUnder(const platform::DisplayObjectPtr& panel);
    // The Cancel rule of every dialog's close or Cancel button.
    void cancelWindow();
    // A dialog shows on one of the two frames.
    bool dialogOpen() const;
    // Closes the one-page help that shows, if one does, and records it as the last one shown.
    void closeHelpPage();

    unsigned int activeState = 0;
    std::vector<TNonStateButtonPtr> buttonAr;
    bool Create = false;
    pugi::xml_document* languageXML = nullptr;
    std::vector<std::string> helpTitle;
    std::vector<std::string> helpInfo;
    std::vector<std::string> match3ItemType;
    int helpPage = 0;
    int lastFunFact = 0;
    int lastTrivia = 0;
    bool curExtrasPage = false;
    unsigned int extrasID = 0;
    int choosenPlayerSlot = 0;

    // Shared widgets, built once for the whole run.
    cSpritePtr widgetBG;
    TNonStateButtonPtr buttonLeft, buttonRight, uniButton, closeButton;
    ExtendTextFieldPtr widgetNotifMenu, widgetNotifInfo, notifMenu, notifInfo;
    ExtendTextFieldPtr arcadePercentageText, arcadeScoreText, arcadeBonusScoreText, arcadeBonusScoreTextSmall;
    cSpritePtr smallWidgetBG;
    TNonStateButtonPtr smallButtonLeft, smallButtonRight, smallUniButton, smallCloseButton;
    ExtendTextFieldPtr smallWidgetNotifMenu, smallWidgetNotifInfo;
    TNonStateButtonPtr nextArrow, prevArrow;
    cSpritePtr star;
    ExtendTextFieldPtr starEarnedInfo;
    cSpritePtr achievementNotif;
    ExtendTextFieldPtr achievementNotifTitle, achievementNotifInfo;

    // Title-screen widgets: made by initializeWindow(MAINMENU_ID), gone after Kill(MAINMENU_ID).
    std::vector<platform::QuadPtr> chooseSlotAr;
    std::vector<ExtendTextFieldPtr> playerNameAr;
    std::vector<platform::QuadPtr> underlineAr;
    platform::QuadPtr chooseSlot, underline;
    ExtendTextFieldPtr playerName;
    cSpritePtr picture, silhouette;
    platform::QuadPtr pictureCard, silhouetteCard;  // the light cards behind the two samples
    ExtendTextFieldPtr word;
    std::vector<ExtendTextFieldPtr> modeTextAr, difficultyTextAr, difficultyInfoAr;
    ExtendTextFieldPtr modeText, difficultyText, difficultyInfo;
    ExtendTextFieldPtr redText;
    TNonStateButtonPtr classicButton, memoryButton, survivalButton, flashButton, magicLensBtn, mirrorBtn;
    std::shared_ptr<platform::NativeTextInput> inputName;

    // Play-screen widgets: made by initializeWindow(GAMESCREEN_ID), gone after Kill(GAMESCREEN_ID).
    ExtendTextFieldPtr soundText, relaxText;
    TNonStateButtonPtr soundButton, relaxButton, leaderBoardBtn, submitScoreBtn;

    static constexpr uint32_t WHITE = 0xFFFFFF;
    static constexpr uint32_t GOLD = 0xD8B71E;
    static constexpr uint32_t YELLOW = 0xFFFF00;
    static constexpr uint32_t RED = 0xFF0000;

private:
    platform::TexturePtr texture(const std::string& name) const;
    ExtendTextFieldPtr makeText(float w, float h, const std::string& text, float size, uint32_t color = WHITE);
    TNonStateButtonPtr makeButton(const std::string& picture, const std::string& label, float size);
    cSpritePtr makePicture(const std::string& name);
    void raise(const platform::DisplayObjectPtr& obj);
    void put(const platform::DisplayObjectPtr& obj, float x, float y, bool visible = true);
    void buildTitleWidgets();
    void buildGameWidgets();
    void killTitleWidgets();
    void killGameWidgets();
    void dropButton(TNonStateButtonPtr& button);

    // The parts of the frames that dialogs hide together.
    void hideSmallFrame();
    void hideBigFrame();
    void hideRowsAndSamples();
    void hideSlots();

    // Title-screen dialogs.
    void openProfileList();
    void openCreatePlayer();
    void openSmallDialog(const std::string& title, const std::string& info);
    void openHelp(unsigned int code);
    void openHowToPlay();
    void openArcadeSaved();
    void chooseProfileRow(int row);
    void selectPlayer(int slot);
    void closeProfileList();
    void deletePlayer();
    void createPlayer();
    void okChain(bool fromNameWarning);
    void startNewArcade();
    void continueArcade();
    void hideNameField();
    void updateDoneButton();
    void setExtrasEnabled(bool on);
    void setGreeting(const std::string& text);
    // The title's greeting and the line under it, for the active profile (or none).
    void refreshGreeting();
    bool frameShown(const cSpritePtr& panel) const { return panel && panel->visible(); }
};
