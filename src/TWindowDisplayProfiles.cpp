// The player profiles: choosing, creating and deleting one, the name field and the notices after.
#include "TWindowDisplay.h"

#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplayWidgets.h"
#include "TWindowState.h"
#include "vorn/Global.h"

using TS = TWindowState;
using NB = TNonStateButton;
using namespace WindowWidgets;

namespace {

// Trims only the space character, at both ends, and keeps spaces inside the name. For "  Ann Lee "
// first is 2 and last is 8, so seven characters from index 2 give "Ann Lee". Text of spaces alone
// comes back empty, which createPlayer treats as no name given.
std::string trimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Profiles

void TWindowDisplay::setGreeting(const std::string& text) {
    auto& title = _global->_mainMenuScreen;
    if (title && title->currentPlayerText) title->currentPlayerText->setText(text);
}

void TWindowDisplay::refreshGreeting() {
    const int last = TSaveGame::lastPlayer;
    // lastPlayer counts from 1, so slot 0 is stored as 1 and a value of 0 means no profile. The
    // range test must come first, because it guards the array index.
    const bool named = last >= 1 && last <= TSaveGame::SLOTS && TSaveGame::usedSlot[last - 1];
    setGreeting(named ? namedGreeting(TSaveGame::playerName[last - 1]) : plainGreeting());
    if (auto& title = _global->_mainMenuScreen; title && title->changePlayerText)
        title->changePlayerText->setText(lang(named ? "T_change_player1_text" : "T_change_player2_text"));
}

void TWindowDisplay::setExtrasEnabled(bool on) {
    if (auto& title = _global->_mainMenuScreen) title->setExtrasEnabled(on);
}

void TWindowDisplay::closeProfileList() {
    hideAll(_blackScreen, widgetBG, notifMenu, notifInfo, uniButton, buttonLeft, buttonRight);
    // chooseProfileRow disables this button when an empty row is picked, so closing the list
    // undoes that.
    if (buttonLeft) buttonLeft->setEnabled(true);
    hideSlots();
    hideRowsAndSamples();
}

// Works in two taps: the first on a used row marks it, and a second on the same row hands it to
// selectPlayer. An empty row is never marked, so tapping it again loads nothing.
void TWindowDisplay::chooseProfileRow(int row) {
    if (row < 0 || row >= static_cast<int>(playerNameAr.size())) return;
    if (playerNameAr[row]->selected) {
        selectPlayer(row);
        return;
    }
    // Remembered for empty rows too, which is why deletePlayer checks the slot's use again before
    // clearing it.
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
        // The one button serves two roles, so its label and idx must change together here and in
        // the empty-row branch.
        uniButton->idx = NB::SELECT_PLAYER;
    } else {
        buttonLeft->setEnabled(false);
        uniButton->_text->setText(lang("W_close_button"));
        uniButton->idx = NB::CANCEL_BUTTON;
    }
}

void TWindowDisplay::selectPlayer(int slot) {
    // An unused or out-of-range slot is refused before anything changes, and the list stays open.
    if (slot < 0 || slot >= TSaveGame::SLOTS || !TSaveGame::usedSlot[slot]) return;
    TSaveGame::loadPlayer(slot);
    refreshGreeting();
    setExtrasEnabled(true);
    closeProfileList();
}

void TWindowDisplay::deletePlayer() {
    const int d = choosenPlayerSlot;
    hide(_blackScreen);
    hideAll(smallWidgetBG, smallButtonLeft, smallButtonRight, smallWidgetNotifMenu, smallWidgetNotifInfo);
    // Turned off whether or not a slot is cleared below; selectPlayer and createPlayer turn the
    // extras on again.
    setExtrasEnabled(false);
    if (d >= 0 && d < TSaveGame::SLOTS && TSaveGame::usedSlot[d]) TSaveGame::clear(d);
    // Must follow the clear, since the greeting is built from the slot tables as they stand at
    // that moment.
    refreshGreeting();
    showWindow(TS::CHANGE_PLAYER);
}

void TWindowDisplay::createPlayer() {
    // Enter reaches this through onKeyDown as well, and a disabled button means there is no usable
    // name yet.
    if (!smallButtonRight->enabled()) return;
    hideAll(_blackScreen, smallWidgetBG, smallButtonLeft, smallButtonRight, smallWidgetNotifMenu, smallWidgetNotifInfo);
    const std::string name = inputName ? trimSpaces(inputName->text()) : std::string();
    hideNameField();
    if (name.empty()) {
        showWindow(TS::CHANGE_PLAYER);
        return;
    }
    for (int i = 0; i < TSaveGame::SLOTS; ++i) {
        // The name is already trimmed here, so "Ann " clashes with a stored "Ann". The warning's
        // OK leads back to the name entry through okChain.
        if (TSaveGame::playerName[i] == name) {
            showWindow(TS::USED_NAME_WARNING);
            return;
        }
    }
    // Takes the first unused slot and stops there. With every slot in use nothing is created, and
    // the profile list simply opens again.
    for (int i = 0; i < TSaveGame::SLOTS; ++i) {
        if (TSaveGame::usedSlot[i]) continue;
        TSaveGame::resetSlot(i);
        TSaveGame::usedSlot[i] = true;
        TSaveGame::playerName[i] = name;
        TSaveGame::lastPlayer = i + 1;
        if (TSaveGame::_saveGame) TSaveGame::_saveGame->set("lastPlayer", platform::StoreValue(static_cast<int32_t>(i + 1)));
        TSaveGame::loadPlayer(i);
        auto& p = TSaveGame::currentPlayer;
        // These unlocks go into the current record after the load and before the save, so that the
        // save includes them.
        p.classicUnlock = p.memoryUnlock = p.survivalUnlock = p.memoryFlashUnlock = true;
        TSaveGame::save();
        setExtrasEnabled(true);
        break;
    }
    showWindow(TS::CHANGE_PLAYER);
}

void TWindowDisplay::hideNameField() {
    if (!inputName) return;
    inputName->setVisible(false);
    // Hiding alone would leave the keyboard focus on a field the player can no longer see.
    inputName->releaseFocus();
}

void TWindowDisplay::updateDoneButton() {
    if (!inputName || !smallButtonRight) return;
    const std::string& t = inputName->text();
    // Applies the same rule as trimSpaces: one character other than a space is enough, so an
    // enabled button means a name that survives trimming.
    smallButtonRight->setEnabled(t.find_first_not_of(' ') != std::string::npos);
}

void TWindowDisplay::onKeyDown(platform::KeyboardEvent& e) {
    if (activeState != TS::CREATE_NEW_PLAYER || !inputName) return;
    // Swallows a space typed into an empty field, so typing cannot start a name with one.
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

// Closes a notice and settles one raised unlock flag per call, then opens the next notice. With
// classic and survival both raised, the first OK clears classic and shows survival, and the second
// clears survival and finds nothing more to show.
void TWindowDisplay::okChain(bool fromNameWarning) {
    hide(smallWidgetBG);
    hide(smallWidgetNotifMenu);
    hide(smallWidgetNotifInfo);
    hide(smallUniButton);
    hide(_blackScreen);
    // A notice may have opened over the name entry; the field is part of that frame and closes
    // with it (the warning's OK opens the entry again below).
    hideNameField();
    if (fromNameWarning) showWindow(TS::CREATE_NEW_PLAYER);
    auto& p = TSaveGame::currentPlayer;
    // Both flag tables and the notice table in showPendingNotice share one order; if they
    // differed, OK would clear a flag other than the one whose notice was shown.
    bool* flags[4] = {&TGlobalClass::classicJustUnlocked, &TGlobalClass::memoryJustUnlocked,
                      &TGlobalClass::survivalJustUnlocked, &TGlobalClass::memoryFlashJustUnlocked};
    bool* profileFlags[4] = {&p.classicJustUnlocked, &p.memoryJustUnlocked, &p.survivalJustUnlocked,
                             &p.memoryFlashJustUnlocked};
    for (int i = 0; i < 4; ++i) {
        if (!*flags[i]) continue;
        *flags[i] = false;
        *profileFlags[i] = false;
        // For survival and flash the unlock itself is granted here, when the notice is confirmed;
        // for the first two entries only the flags are cleared.
        if (i == 2) p.survivalUnlock = true;
        if (i == 3) p.memoryFlashUnlock = true;
        // Without an active profile the record is empty and must not reach a slot.
        if (TSaveGame::lastPlayer > 0) TSaveGame::save();
        break;
    }
    showPendingNotice();
}

// Opens the notice of the first raised flag and reports whether there was one. It leaves the flag
// raised, so calling it again opens the same notice until okChain clears the flag.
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
