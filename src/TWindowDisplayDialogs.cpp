// Opening the dialogs of the title and the menus, and closing them again.
#include "TWindowDisplay.h"

#include <algorithm>

#include "Game.h"
#include "GameScreen.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplayLayout.h"
#include "TWindowDisplayWidgets.h"
#include "TWindowState.h"
#include "vorn/Global.h"

using TS = TWindowState;
using NB = TNonStateButton;
using namespace WindowWidgets;
using namespace WindowLayout;

// ---------------------------------------------------------------------------------------------
// Opening

void TWindowDisplay::showBackdropUnder(const platform::DisplayObjectPtr& panel) {
    // Puts the backdrop directly beneath the panel, so the scene below is dimmed and the dialog is
    // not. Every opener calls this before it fills its frame.
    if (!_blackScreen || !panel || !_global->_gameS) return;
    auto& layer = *_global->_gameS;
    if (_blackScreen->parent() != &layer) layer.addChild(_blackScreen);
    int at = layer.getChildIndex(panel.get());
    // A panel that is not in the layer has no place to go beneath, so the backdrop is left as it
    // is.
    if (at < 0) return;
    // Moving a child takes it out of the list first. With the backdrop at 2 and the panel at 6,
    // removal drops the panel to 5, so 5 is the index right beneath it. With the backdrop at 8 the
    // panel stays at 6, and inserting at 6 pushes it up to 7.
    if (layer.getChildIndex(_blackScreen.get()) < at) --at;
    layer.setChildIndex(_blackScreen.get(), at);
    _blackScreen->setVisible(true);
    // The screen stands still under a dialog: it and the backdrop are drawn once and kept.
    layer.setCachedThrough(_blackScreen.get());
}

// The common base of the dialogs on the small frame. It ends with all four frame buttons hidden,
// so a dialog must place its own buttons after this call. An empty info text leaves the text field
// hidden.
void TWindowDisplay::openSmallDialog(const std::string& title, const std::string& info) {
    showBackdropUnder(smallWidgetBG);
    put(smallWidgetBG, CX, CY);
    smallWidgetNotifMenu->setText(title);
    put(smallWidgetNotifMenu, CX, SMALL_TITLE_Y);
    smallWidgetNotifInfo->setText(info);
    // The fitting starts from the size that showWindow has just set back to 30, so what one long
    // text needed does not carry over to the next dialog.
    fitHeight(smallWidgetNotifInfo, bodyBottom(CY, SMALL_H) - bodyTop(CY, SMALL_H));
    put(smallWidgetNotifInfo, CX, bodyY(CY, SMALL_H), !info.empty());
    // A frame button this dialog does not use must not keep a role from the one before.
    for (auto* b : {&smallButtonLeft, &smallButtonRight, &smallUniButton, &smallCloseButton}) hide(*b);
}

// Opens the dialog of a code. The code is recorded first, because the button, row and cancel
// handlers choose their action by it. The in-game and Extras dialogs get the first chance, and the
// switch handles what they decline. It does not close the dialog before it, so callers that change
// frames hide the old one themselves.
void TWindowDisplay::showWindow(unsigned int code) {
    activeState = code;
    // An earlier dialog may have left a shared button disabled, as the profile list does with
    // Delete and Create. Everything starts enabled, and the openers below disable what they need
    // to.
    for (auto* b : {&buttonLeft, &buttonRight, &uniButton, &smallButtonLeft, &smallButtonRight, &smallUniButton})
        if (*b) (*b)->setEnabled(true);
    if (smallWidgetNotifInfo) smallWidgetNotifInfo->setFontSize(30);
    // Summaries draw these smaller or larger; every other dialog wants their built sizes.
    if (widgetNotifInfo) widgetNotifInfo->setFontSize(30);
    if (arcadeBonusScoreTextSmall) arcadeBonusScoreTextSmall->setFontSize(20);
    // Before the widgets are built there is nothing to draw on, but the code has already been
    // stored in activeState.
    if (!Create) return;

    if (showInGameWindow(code)) return;
    if (showExtrasWindow(code)) return;

    const float smallButtonsY = SMALL_BUTTONS_Y;
    switch (code) {
        case TS::EXIT_WINDOW:
            // A lone question: it and its answers stand together in the middle of the frame.
            openSmallDialog(lang("W_exit_title"), "");
            // openSmallDialog has put the title at its usual height; this second placement moves
            // it down to join the answers.
            put(smallWidgetNotifMenu, CX, LONE_TITLE_Y);
            placeButton(smallButtonLeft, lang("W_no_button"), NB::CANCELEXIT_BUTTON, CX - SMALL_PAIR_DX, LONE_BUTTONS_Y);
            placeButton(smallButtonRight, lang("W_yes_button"), NB::CONFIRMEXIT_BUTTON, CX + SMALL_PAIR_DX,
                        LONE_BUTTONS_Y);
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
            // New Game starts the campaign afresh, while Cancel goes through cancelWindow, which
            // reopens the saved-game dialog instead of closing everything.
            openSmallDialog(lang("W_confirmation_title"), "Do you really want to start a New Game?\nThis can't be undone.");
            placeButton(smallButtonLeft, lang("W_newgame_button"), NB::CONFIRM_ARCADE_NEWGAME_BUTTON,
                        CX - SMALL_PAIR_DX, smallButtonsY);
            placeButton(smallButtonRight, lang("W_cancel_button"), NB::CANCEL_BUTTON, CX + SMALL_PAIR_DX, smallButtonsY);
            break;
        case TS::CREATE_NEW_PLAYER:
            openCreatePlayer();
            break;
        case TS::DELETE_PLAYER:
            openSmallDialog(lang("W_delete_profile_title"), lang("W_delete_profile_info"));
            placeButton(smallButtonLeft, lang("W_no_button"), NB::NO_BUTTON, CX - SMALL_PAIR_DX, smallButtonsY);
            placeButton(smallButtonRight, lang("W_yes_button"), NB::YES_BUTTON, CX + SMALL_PAIR_DX, smallButtonsY);
            break;
        case TS::USED_NAME_WARNING:
            openSmallDialog(lang("W_same_name_title"), lang("W_same_name_info"));
            placeButton(smallUniButton, lang("W_ok_button"), NB::OK_BUTTON, CX, smallButtonsY);
            break;
        case TS::JUSTUNLOCK_CLASSIC:
        case TS::JUSTUNLOCK_MEMORY:
        case TS::JUSTUNLOCK_SURVIVAL:
        case TS::JUSTUNLOCKED_FLASH: {
            // The name builds both language keys: the Memory notice reads W_memory_title and
            // W_memory_unlocked.
            const char* name = code == TS::JUSTUNLOCK_CLASSIC    ? "classic"
                               : code == TS::JUSTUNLOCK_MEMORY   ? "memory"
                               : code == TS::JUSTUNLOCK_SURVIVAL ? "survival"
                                                                 : "flash";
            openSmallDialog(lang(std::string("W_") + name + "_title"), lang(std::string("W_") + name + "_unlocked"));
            placeButton(smallUniButton, lang("W_ok_button"), NB::OK_BUTTON, CX, smallButtonsY);
            // A notice opened over the name entry takes its frame; the field must not stand
            // over the notice's text.
            hideNameField();
            break;
        }
        case TS::HOWTOPLAY:
            openHowToPlay();
            break;
        default:
            if (isModeSavedGame(code)) {  // 102 is also MIRROR_MODE, which names no dialog
                // One saved-game window serves every Extras mode and does not name it.
                openSmallDialog(lang("W_continue_title"), lang("W_continue_info"));
                // The two answers are handled in different places: New Game by
                // newGameFromSavedWindow, Continue by onButtonTouch, which sets loadGame and fades
                // to the play screen. The mode itself was already stored by chooseExtrasMode.
                placeButton(smallButtonLeft, lang("W_newgame_button"), NB::NEWGAME_BUTTON, CX - SMALL_PAIR_DX, smallButtonsY);
                placeButton(smallButtonRight, lang("W_continue_button"), NB::CONTINUE_BUTTON, CX + SMALL_PAIR_DX, smallButtonsY);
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
    // Help codes start at 41 and the title and info lists at 0, so code 43 shows entry 2. at()
    // throws for a code beyond the lists, so a new help code needs an entry in both.
    const int place = static_cast<int>(code) - 41;
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, HELP_FRAME_Y);
    widgetNotifMenu->setText(helpTitle.at(place));
    put(widgetNotifMenu, CX, titleY(HELP_FRAME_Y, BIG_H));
    widgetNotifInfo->setColor(WHITE);
    widgetNotifInfo->setVAlign(platform::VAlign::CENTER);
    widgetNotifInfo->setText(helpInfo.at(place));
    put(widgetNotifInfo, CX, bodyY(HELP_FRAME_Y, BIG_H));
    const char* okKey = code == static_cast<unsigned>(TS::EXPRESS_HELP) ? "W_ready_button" : "W_gotit_button";
    // The help page stands on the big frame but borrows the small frame's single button.
    // hideBigFrame does not cover that button, which is why closeHelpPage hides it by name.
    placeButton(smallUniButton, lang(okKey), NB::OK_BUTTON, CX, buttonsY(HELP_FRAME_Y, BIG_H));
}

void TWindowDisplay::openHowToPlay() {
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    notifMenu->setText(lang("W_howtoplay_title"));
    put(notifMenu, CX, 35);
    // Brings any page number into 0 to 8, negative ones too: -1 % 9 is -1 in C++, adding 9 gives
    // 8, and the last % 9 keeps it there.
    const int place = ((helpPage % 9) + 9) % 9;
    widgetNotifMenu->setText(helpTitle.at(place));
    put(widgetNotifMenu, CX, BIG_TITLE_Y);
    widgetNotifInfo->setColor(WHITE);
    widgetNotifInfo->setVAlign(platform::VAlign::TOP);
    widgetNotifInfo->setText(helpInfo.at(place));
    // Objects are placed by their middle, so half the box height is added to make the box begin at
    // the top of the body. Together with the top alignment, every page's text starts on the same
    // line whatever its length.
    put(widgetNotifInfo, CX, bodyTop(CY, BIG_H) + widgetNotifInfo->boxHeight() / 2);
    closeButton->idx = NB::CANCEL_BUTTON;
    put(closeButton, CX + BIG_W / 2 - CLOSE_INSET, CY - BIG_H / 2 + CLOSE_INSET);
    placeButton(buttonLeft, lang("W_prev_button"), NB::PREV_PAGE, CX - BIG_PAIR_DX, BIG_BUTTONS_Y);
    placeButton(buttonRight, lang("W_next_button"), NB::NEXT_PAGE, CX + BIG_PAIR_DX, BIG_BUTTONS_Y);
    hide(uniButton);
}

void TWindowDisplay::openArcadeSaved() {
    const int n = arcadeLevels();
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    widgetNotifMenu->setText(lang("W_arcade_title"));
    put(widgetNotifMenu, CX, BIG_TITLE_Y);
    std::string info = lang("W_arcade_info");
    // The language text carries the level count as a literal 150. Its first occurrence is replaced
    // with the real count, so 100 levels turn "150" into "100"; a text without it is shown
    // unchanged.
    if (auto at = info.find("150"); at != std::string::npos) info.replace(at, 3, std::to_string(n));
    widgetNotifInfo->setColor(WHITE);
    widgetNotifInfo->setVAlign(platform::VAlign::CENTER);
    widgetNotifInfo->setText(info);
    put(widgetNotifInfo, CX, ARCADE_INFO_Y);
    if (redText) {
        redText->setText(lang("W_savegame_detected"));
        put(redText, CX, ARCADE_NOTICE_Y);
    }
    // The same clamped level that continueArcade will start from, so the dialog never promises
    // another one.
    arcadePercentageText->setText(progressText(clampedArcadeLevel()));
    put(arcadePercentageText, CX - SUMMARY_DX, ARCADE_SUMMARY_Y);
    arcadeScoreText->setText(lang("W_current_score") + "\n" +
                             TGlobalClass::addCommas(TSaveGame::currentPlayer.scoreArcade));
    put(arcadeScoreText, CX + SUMMARY_DX, ARCADE_SUMMARY_Y);
    placeButton(buttonLeft, lang("W_newgame_button"), NB::NEWGAME_BUTTON, CX - BIG_PAIR_DX, BIG_BUTTONS_Y);
    placeButton(buttonRight, lang("W_continue_button"), NB::CONTINUE_BUTTON, CX + BIG_PAIR_DX, BIG_BUTTONS_Y);
    hide(uniButton);
    closeButton->idx = NB::CANCEL_BUTTON;
    put(closeButton, CX + BIG_W / 2 - CLOSE_INSET, CY - BIG_H / 2 + CLOSE_INSET);
}

void TWindowDisplay::openProfileList() {
    // The title screen's rows exist only between its initializeWindow and Kill. Without all five
    // of them nothing is drawn.
    if (chooseSlotAr.size() < 5) return;
    showBackdropUnder(widgetBG);
    put(widgetBG, CX, CY);
    notifMenu->setText(lang("W_select_profile_title"));
    put(notifMenu, CX, BIG_TITLE_Y);
    buttonLeft->_text->setText(lang("W_delete_button"));
    put(buttonLeft, CX - BIG_TRIO_DX, BIG_BUTTONS_Y);
    uniButton->_text->setText(lang("W_select_button"));
    put(uniButton, CX, BIG_BUTTONS_Y);
    buttonRight->_text->setText(lang("W_create_button"));
    put(buttonRight, CX + BIG_TRIO_DX, BIG_BUTTONS_Y);
    // Delete starts disabled and is enabled below only when the last used profile still exists,
    // because it needs a chosen row.
    buttonLeft->setEnabled(false);
    bool allUsed = true;
    for (int i = 0; i < 5; ++i) {
        const float y = rowY(PROFILE_ROW_TOP, PROFILE_ROW_STEP, i);
        put(chooseSlotAr[i], CX, y);
        put(underlineAr[i], CX, y + PROFILE_ROW_STEP / 2 - RULE_H);
        auto& name = playerNameAr[i];
        name->setColor(WHITE);
        name->selected = false;
        name->setText(TSaveGame::usedSlot[i] ? TSaveGame::playerName[i] : lang("W_empty_text"));
        put(name, CX, y - RULE_H / 2);
        chooseSlotAr[i]->setName(std::to_string(i));
        allUsed = allUsed && TSaveGame::usedSlot[i];
    }
    // With all five slots taken there is no room for another profile, so Create is disabled until
    // one is deleted.
    if (allUsed) buttonRight->setEnabled(false);
    uniButton->idx = NB::SELECT_PLAYER;
    buttonLeft->idx = NB::DELETE_PLAYER_BUTTON;
    buttonRight->idx = NB::CREATE_PLAYER_BUTTON;
    bool selected = false;
    // lastPlayer counts from 1 and 0 means no profile, while the rows and choosenPlayerSlot count
    // from 0: a last player of 3 highlights row 2. The checks keep a stale number, or one whose
    // slot is now empty, from being selected.
    const int last = TSaveGame::lastPlayer;
    if (last > 0 && last <= 5 && TSaveGame::usedSlot[last - 1]) {
        buttonLeft->setEnabled(true);
        uniButton->setEnabled(true);
        playerNameAr[last - 1]->selected = true;
        playerNameAr[last - 1]->setColor(GOLD);
        choosenPlayerSlot = last - 1;
        selected = true;
    }
    // With nothing selected there is no profile to confirm, so the middle button changes from
    // Select to Close and takes the Cancel role.
    if (!selected) {
        uniButton->_text->setText(lang("W_close_button"));
        uniButton->idx = NB::CANCEL_BUTTON;
    }
}

void TWindowDisplay::openCreatePlayer() {
    openSmallDialog(lang("W_create_profile_title"), lang("W_create_profile_info"));
    // The name field's top edge stands at the frame's middle; the prompt sits above it.
    put(smallWidgetNotifInfo, CX, (bodyTop(CY, SMALL_H) + CY) / 2);
    placeButton(smallButtonLeft, lang("W_cancel_button"), NB::NO_BUTTON, CX - SMALL_PAIR_DX, SMALL_BUTTONS_Y);
    placeButton(smallButtonRight, lang("W_done_button"), NB::YES_BUTTON, CX + SMALL_PAIR_DX, SMALL_BUTTONS_Y);
    // The field is emptied below, so there is no name to confirm yet and Done starts disabled.
    smallButtonRight->setEnabled(false);
    if (!inputName) return;
    inputName->setVisible(true);
    inputName->setText("");
    // The native text field lies outside the game's 1024 by 600 coordinates and is placed in real
    // pixels; without a stage the two are taken as equal.
    float nativeW = 1024, nativeH = 600;
    if (_global->_stage) {
        nativeW = static_cast<float>(_global->_stage->nativeWidth());
        nativeH = static_cast<float>(_global->_stage->nativeHeight());
    }
    const float sx = nativeW / 1024.0f, sy = nativeH / 600.0f;
    inputName->setScale(sx, sy);
    // Centred across, with its top at the middle of the height. On a 2048 by 1200 screen both
    // scales are 2, so the left edge is 1024 minus NAME_FIELD_W and the top is 600.
    inputName->setPosition(nativeW / 2 - NAME_FIELD_W * sx / 2, 300 * sy);
    inputName->assignFocus();
}

// ---------------------------------------------------------------------------------------------
// Hiding helpers

void TWindowDisplay::hideSmallFrame() {
    // The backdrop is not part of the frame: callers hide it themselves, or leave it for the
    // dialog that opens next.
    hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallUniButton, smallCloseButton, smallWidgetNotifMenu,
            smallWidgetNotifInfo);
}

void TWindowDisplay::hideSlots() {
    // The three lists run in parallel, one entry per row, and are indexed by the slot count. The
    // highlight is cleared as well, so a row does not come back gold when another dialog uses it.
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
    hideAll(picture, silhouette, word, pictureCard, silhouetteCard);
}

void TWindowDisplay::hideBigFrame() {
    // Clears whatever any big-frame dialog may have shown, without asking which one was open. The
    // small frame's close button is included; the backdrop is not.
    hideAll(widgetBG, notifMenu, notifInfo, widgetNotifMenu, widgetNotifInfo, buttonLeft, buttonRight, uniButton,
            closeButton, arcadePercentageText, arcadeScoreText, arcadeBonusScoreText, arcadeBonusScoreTextSmall,
            smallCloseButton);
    hide(redText);
    hideSlots();
    hideRowsAndSamples();
}

// Closes the open dialog or steps back to the one before it, depending on activeState. The
// backdrop goes first because the cases that step back call showWindow, whose opener shows it
// again; hiding it afterwards would undo that.
void TWindowDisplay::cancelWindow() {
    hide(_blackScreen);
    switch (activeState) {
        case TS::EXTRAS_WINDOW:
            // The Extras page adds mode buttons, arrows and the star to the small frame, which
            // hideSmallFrame does not know, so they are listed here. closeExtrasPage hides the
            // same set; a widget added to the page belongs in both.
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
            refreshGreeting();
            if (notifInfo) notifInfo->setColor(WHITE);
            return;
        default:
            break;
    }
    // The other dialogs are closed by the frame that is visible, big one first. activeState keeps
    // the closed dialog's code, so it cannot be used to tell whether a dialog is open.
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

// Asks the panels rather than activeState, which still holds the last code after a dialog has been
// closed.
bool TWindowDisplay::dialogOpen() const { return frameShown(widgetBG) || frameShown(smallWidgetBG); }

void TWindowDisplay::closeHelpPage() {
    // Both tests are needed: a help code can remain in activeState after its page has closed, and
    // the big frame also carries other dialogs.
    if (!TS::isHelp(activeState) || !frameShown(widgetBG)) return;
    if (auto& gs = _global->gameScreen) gs->lastHelpShown = static_cast<int>(activeState);
    hideAll(_blackScreen, widgetBG, smallUniButton, widgetNotifMenu, widgetNotifInfo);
}
