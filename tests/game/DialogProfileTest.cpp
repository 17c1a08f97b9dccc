// The profile dialogs driven through the real title screen: typing a name, the name warning,
// choosing, selecting and deleting profiles.
#include "DialogTestSupport.h"

using namespace dialogtest;
using TS = TWindowState;

namespace {
std::string storedName(GameHarness& h, int slot) {
    return h.readStore(TSaveGame::MAIN_STORE_NAME)->get("playerName").asList().at(slot).asString();
}
int storedLastPlayer(GameHarness& h) { return h.readStore(TSaveGame::MAIN_STORE_NAME)->get("lastPlayer").asInt(); }
}  // namespace

TEST_F(DialogTest, CreateWarnSelectAndDeleteProfilesByTapsAndTyping) {
    auto& w = wd();
    tapOn(h, title().playButton);
    ASSERT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);
    typeKeys(h, " Bob  ");  // a first space is refused; the trailing ones are trimmed at Done
    EXPECT_EQ(w.inputName->text(), "Bob  ");
    EXPECT_TRUE(w.smallButtonRight->enabled());
    tapOn(h, w.smallButtonRight);

    // The new profile is active at once and the list preselects it.
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    EXPECT_EQ(TSaveGame::lastPlayer, 1);
    EXPECT_EQ(storedLastPlayer(h), 1);
    EXPECT_EQ(storedName(h, 0), "Bob");
    EXPECT_TRUE(TSaveGame::currentPlayer.classicUnlock && TSaveGame::currentPlayer.memoryFlashUnlock);
    EXPECT_EQ(w.playerNameAr[0]->text(), "Bob");
    EXPECT_TRUE(w.playerNameAr[0]->selected);
    EXPECT_EQ(w.playerNameAr[0]->color(), TWindowDisplay::GOLD);
    EXPECT_EQ(w.uniButton->idx, TNonStateButton::SELECT_PLAYER);
    EXPECT_TRUE(w.buttonLeft->enabled());
    EXPECT_TRUE(title().extrasButton->touchable());
    // The greeting waits for the selection.
    EXPECT_EQ(title().currentPlayerText->text(), lang("T_welcome1_text") + " " + lang("T_welcome2_text"));

    // The same name again: the warning, and nothing written; OK reopens an empty entry.
    tapOn(h, w.buttonRight);
    typeKeys(h, "Bob");
    tapOn(h, w.smallButtonRight);
    ASSERT_EQ(w.activeState, TS::USED_NAME_WARNING);
    EXPECT_TRUE(backdropRightUnder(w.smallWidgetBG));
    tapOn(h, w.smallUniButton);
    ASSERT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);
    EXPECT_EQ(w.inputName->text(), "");
    EXPECT_FALSE(w.smallButtonRight->enabled());
    EXPECT_FALSE(TSaveGame::usedSlot[1]);

    // Another case is another name; ENTER does what Done does.
    typeKeys(h, "bob");
    h.key(platform::Keyboard::ENTER);
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    EXPECT_EQ(TSaveGame::lastPlayer, 2);
    EXPECT_EQ(storedName(h, 1), "bob");
    EXPECT_TRUE(w.playerNameAr[1]->selected);

    // First tap on another used row chooses it, the second selects it.
    tapOn(h, w.chooseSlotAr[0]);
    EXPECT_EQ(TSaveGame::lastPlayer, 2);
    EXPECT_TRUE(w.playerNameAr[0]->selected);
    EXPECT_FALSE(w.playerNameAr[1]->selected);
    tapOn(h, w.chooseSlotAr[0]);
    EXPECT_EQ(TSaveGame::lastPlayer, 1);
    EXPECT_EQ(TSaveGame::currentPlayer.name, "Bob");
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.chooseSlotAr[0]->visible());
    EXPECT_EQ(title().currentPlayerText->text(), lang("T_welcome1_text") + " Bob" + lang("T_tanda_seru"));
    EXPECT_EQ(title().changePlayerText->text(), lang("T_change_player1_text"));

    // A free row clears the choice: Delete off, the centre button closes.
    tapOn(h, title().changePlayerQuad);
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    tapOn(h, w.chooseSlotAr[3]);
    EXPECT_FALSE(w.buttonLeft->enabled());
    EXPECT_EQ(w.uniButton->idx, TNonStateButton::CANCEL_BUTTON);
    tapOn(h, w.chooseSlotAr[0]);

    // Delete the active profile: plain greeting, EXTRAS off, the list without a preselection.
    tapOn(h, w.buttonLeft);
    ASSERT_EQ(w.activeState, TS::DELETE_PLAYER);
    EXPECT_TRUE(w.widgetBG->visible());
    tapOn(h, w.smallButtonLeft);  // No
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    EXPECT_TRUE(TSaveGame::usedSlot[0]);
    tapOn(h, w.buttonLeft);
    tapOn(h, w.smallButtonRight);  // Yes
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    EXPECT_EQ(TSaveGame::lastPlayer, 0);
    EXPECT_FALSE(TSaveGame::usedSlot[0]);
    EXPECT_EQ(storedName(h, 0), "");
    EXPECT_EQ(storedName(h, 1), "bob");
    EXPECT_EQ(title().currentPlayerText->text(), lang("T_welcome1_text") + " " + lang("T_welcome2_text"));
    EXPECT_EQ(title().changePlayerText->text(), lang("T_change_player2_text"));
    EXPECT_FALSE(title().extrasButton->touchable());
    EXPECT_EQ(w.uniButton->idx, TNonStateButton::CANCEL_BUTTON);
    for (auto& n : w.playerNameAr) EXPECT_FALSE(n->selected);
    EXPECT_EQ(w.playerNameAr[0]->text(), lang("W_empty_text"));
}

// A new profile is active at once: however the list then closes, the greeting names it and the
// line under it offers to change profile.
TEST_F(DialogTest, ClosingTheListAfterCreatingAProfileGreetsItAndOffersAChange) {
    auto& w = wd();
    EXPECT_EQ(title().changePlayerText->text(), lang("T_change_player2_text"));
    tapOn(h, title().playButton);
    typeKeys(h, "Robin");
    tapOn(h, w.smallButtonRight);
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    tapOn(h, w.chooseSlotAr[3]);  // a free row: the centre button closes
    ASSERT_EQ(w.uniButton->idx, TNonStateButton::CANCEL_BUTTON);
    tapOn(h, w.uniButton);
    EXPECT_EQ(title().currentPlayerText->text(), lang("T_welcome1_text") + " Robin" + lang("T_tanda_seru"));
    EXPECT_EQ(title().changePlayerText->text(), lang("T_change_player1_text"));
}

TEST_F(DialogTest, NameEntryKeepsItsLimitsAndRefusesBlankNames) {
    auto& w = wd();
    tapOn(h, title().playButton);
    ASSERT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);
    // Pasted text goes through the same filter: no digits or marks, at most twelve characters.
    h.type("Ab1-c dEfghijklmnop");
    EXPECT_EQ(w.inputName->text(), "Abc dEfghijk");
    w.inputName->setText("");
    typeKeys(h, "x");
    h.key(platform::Keyboard::BACKSPACE);
    EXPECT_EQ(w.inputName->text(), "");
    EXPECT_FALSE(w.smallButtonRight->enabled());
    w.inputName->setText("   ");
    h.key(platform::Keyboard::ENTER);
    EXPECT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);
    EXPECT_FALSE(w.smallButtonRight->enabled());
    EXPECT_FALSE(TSaveGame::usedSlot[0]);
}

TEST_F(DialogTest, FiveProfilesDisableCreate) {
    for (const char* name : {"Ann", "Ben", "Cat", "Dan", "Eve"}) createProfile(name);
    ASSERT_EQ(TSaveGame::lastPlayer, 5);
    tapOn(h, title().changePlayerQuad);
    EXPECT_FALSE(wd().buttonRight->enabled());
    tapOn(h, wd().buttonRight);
    EXPECT_EQ(wd().activeState, TS::CHANGE_PLAYER);
}

// A row of the profile list reaches from under the rule above it down to its own rule: a tap
// anywhere in that band picks that row and no other.
TEST_F(DialogTest, ATapPicksTheProfileRowItLandsOn) {
    for (const char* name : {"Ann", "Ben", "Cat", "Dan", "Eve"}) createProfile(name);
    auto& w = wd();
    tapOn(h, title().changePlayerQuad);
    ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
    for (int i = 0; i < 5; ++i) {
        const platform::Rect name = w.playerNameAr[i]->getBounds(nullptr);
        const platform::Rect rule = w.underlineAr[i]->getBounds(nullptr);
        const float top = i == 0 ? name.y + 2 : w.underlineAr[i - 1]->getBounds(nullptr).bottom() + 2;
        const std::pair<const char*, float> spots[] = {
            {"top of the row", top},
            {"the name", name.y + name.height / 2},
            {"just above the rule", rule.y - 2},
            {"the rule", rule.y + rule.height / 2},
        };
        for (const auto& [where, y] : spots) {
            SCOPED_TRACE("row " + std::to_string(i) + ", " + where);
            // No row chosen yet, so the tap chooses rather than opens a profile.
            w.choosenPlayerSlot = -1;
            for (auto& n : w.playerNameAr) n->selected = false;
            h.tap(rule.x + rule.width / 2, y);
            ASSERT_EQ(w.activeState, TS::CHANGE_PLAYER);
            EXPECT_EQ(w.choosenPlayerSlot, i);
            for (int k = 0; k < 5; ++k) EXPECT_EQ(w.playerNameAr[k]->selected, k == i) << "row " << k;
        }
    }
}

TEST_F(DialogTest, NameWarningOkAcknowledgesOnePendingNoticeWithoutAProfile) {
    auto& w = wd();
    createProfile("Ann");
    tapOn(h, title().changePlayerQuad);
    tapOn(h, w.buttonLeft);
    tapOn(h, w.smallButtonRight);  // the active profile is gone
    ASSERT_EQ(TSaveGame::lastPlayer, 0);
    createProfile("Ben");
    ASSERT_EQ(TSaveGame::lastPlayer, 1);
    tapOn(h, title().changePlayerQuad);
    tapOn(h, w.buttonLeft);
    tapOn(h, w.smallButtonRight);
    ASSERT_EQ(TSaveGame::lastPlayer, 0);
    const auto before = h.readStore(TSaveGame::MAIN_STORE_NAME)->get("usedSlot");

    TGlobalClass::memoryJustUnlocked = true;
    TGlobalClass::survivalJustUnlocked = true;
    tapOn(h, w.buttonRight);
    typeKeys(h, "Zed");
    TSaveGame::playerName[3] = "Zed";  // a name already taken
    tapOn(h, w.smallButtonRight);
    ASSERT_EQ(w.activeState, TS::USED_NAME_WARNING);
    tapOn(h, w.smallUniButton);
    // One notice acknowledged, the next opened over the name entry, and no empty record saved.
    EXPECT_FALSE(TGlobalClass::memoryJustUnlocked);
    EXPECT_TRUE(TGlobalClass::survivalJustUnlocked);
    EXPECT_EQ(w.activeState, TS::JUSTUNLOCK_SURVIVAL);
    EXPECT_FALSE(w.inputName->visible());  // the notice took the name entry's frame
    EXPECT_EQ(h.readStore(TSaveGame::MAIN_STORE_NAME)->get("usedSlot"), before);
    tapOn(h, w.smallUniButton);
    EXPECT_FALSE(TGlobalClass::survivalJustUnlocked);
    EXPECT_FALSE(backdropShown());
}

// A notice that opens over the name entry takes its frame, field included, and closing it closes
// the window: no bare field stays on the stage, and the list beneath takes a new name as before.
TEST_F(DialogTest, TheLastNoticeOverTheNameEntryTakesTheFieldAlong) {
    auto& w = wd();
    createProfile("Ann");
    TGlobalClass::classicJustUnlocked = true;
    TGlobalClass::memoryJustUnlocked = true;
    tapOn(h, title().changePlayerQuad);
    tapOn(h, w.buttonRight);  // Create
    typeKeys(h, "Ann");
    tapOn(h, w.smallButtonRight);
    ASSERT_EQ(w.activeState, TS::USED_NAME_WARNING);
    tapOn(h, w.smallUniButton);
    ASSERT_EQ(w.activeState, TS::JUSTUNLOCK_MEMORY);
    EXPECT_FALSE(w.inputName->visible());
    tapOn(h, w.smallUniButton);

    EXPECT_FALSE(TGlobalClass::memoryJustUnlocked);
    EXPECT_FALSE(w.smallWidgetBG->visible());
    EXPECT_FALSE(w.inputName->visible());
    EXPECT_FALSE(w.inputName->hasFocus());
    typeKeys(h, "Cy");
    h.key(platform::Keyboard::ENTER);
    EXPECT_EQ(w.inputName->text(), "");
    EXPECT_FALSE(TSaveGame::usedSlot[1]);

    // The list beneath is live: a new name goes in the usual way.
    ASSERT_TRUE(w.widgetBG->visible());
    tapOn(h, w.buttonRight);
    ASSERT_EQ(w.activeState, TS::CREATE_NEW_PLAYER);
    EXPECT_TRUE(w.inputName->visible());
    typeKeys(h, "Cy");
    h.key(platform::Keyboard::ENTER);
    EXPECT_EQ(TSaveGame::playerName[1], "Cy");
}
