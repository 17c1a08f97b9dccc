// The dialog framework: help pages, codes without a dialog, the language file rules and the
// start-up checks of the dialogs' files.
#include "DialogTestSupport.h"

#include <filesystem>

#include "ExtendTextField.h"
#include "Game.h"
#include "GameScreen.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"

using namespace dialogtest;
using TS = TWindowState;
namespace fs = std::filesystem;

// Page 1 and page 9 are the two ends of the help: Prev on the first shows the last, and Next on
// the last shows the first. Four more taps on Next then leave page 5 showing, a page other than
// the starting one, so the reopening at the end tells a kept page from a reset one.
TEST_F(DialogTest, HowToPlayWrapsBothWaysAndReopensOnTheLastPage) {
    auto& w = wd();
    tapOn(h, title().helpButton);
    ASSERT_EQ(w.activeState, TS::HOWTOPLAY);
    EXPECT_EQ(w.notifMenu->text(), lang("W_howtoplay_title"));
    EXPECT_EQ(w.widgetNotifMenu->text(), lang("Help_Title_1"));
    EXPECT_EQ(w.widgetNotifInfo->text(), ExtendTextField::convertLineBreaks(lang("Help_Text_1")));
    tapOn(h, w.buttonLeft);  // Prev on page 1
    EXPECT_EQ(w.widgetNotifMenu->text(), lang("Help_Title_9"));
    tapOn(h, w.buttonRight);  // Next on page 9
    EXPECT_EQ(w.widgetNotifMenu->text(), lang("Help_Title_1"));
    for (int i = 0; i < 4; ++i) tapOn(h, w.buttonRight);
    EXPECT_EQ(w.widgetNotifMenu->text(), lang("Help_Title_5"));
    tapOn(h, w.closeButton);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.widgetBG->visible());
    EXPECT_FALSE(w.buttonRight->visible());
    EXPECT_EQ(w.activeState, TS::HOWTOPLAY);  // kept after the close
    tapOn(h, title().helpButton);
    EXPECT_EQ(w.widgetNotifMenu->text(), lang("Help_Title_5"));
}

TEST_F(DialogTest, PendingUnlocksAreAnnouncedWhenTheTitleScreenComesBack) {
    createProfile("Ann");
    TGlobalClass::memoryJustUnlocked = true;
    TGlobalClass::survivalJustUnlocked = true;
    // The title is already on the stage when the flags are set, so the test fades to it again to
    // have them looked at.
    h.game().fadeToScreen(h.global()._mainMenuScreen.get());
    ASSERT_TRUE(h.settle());
    auto& w = wd();
    EXPECT_EQ(w.activeState, TS::JUSTUNLOCK_MEMORY);
    EXPECT_TRUE(backdropShown());
    // One tap does two things here: it clears the flag of the notice on show and opens the next
    // pending one in its place. The backdrop goes only after the second tap, when no notice is
    // left.
    tapOn(h, w.smallUniButton);
    EXPECT_FALSE(TGlobalClass::memoryJustUnlocked);
    EXPECT_EQ(w.activeState, TS::JUSTUNLOCK_SURVIVAL);
    tapOn(h, w.smallUniButton);
    EXPECT_FALSE(TGlobalClass::survivalJustUnlocked);
    EXPECT_TRUE(TSaveGame::currentPlayer.survivalUnlock);
    EXPECT_FALSE(backdropShown());
}

TEST_F(DialogTest, OnePageHelpWindowsShowTheirNumberAndRecordTheirClose) {
    auto& w = wd();
    // Each window code is paired with the language keys of its title and button. The title numbers
    // do not follow from the codes, so they are spelled out.
    struct Case {
        int code;
        const char* title;
        const char* button;
    };
    for (const Case c : {Case{TS::CLASSIC_HELP, "Help_Title_2", "W_gotit_button"},
                         Case{TS::EXPRESS_HELP, "Help_Title_7", "W_ready_button"},
                         Case{TS::WORD_HELP, "Help_Title_13", "W_gotit_button"},
                         Case{TS::BONUS_HELP, "Help_Title_5", "W_gotit_button"}}) {
        w.showWindow(static_cast<unsigned>(c.code));
        EXPECT_EQ(w.widgetNotifMenu->text(), lang(c.title));
        EXPECT_EQ(w.smallUniButton->_text->text(), lang(c.button));
        EXPECT_TRUE(backdropRightUnder(w.widgetBG));
        tapOn(h, w.smallUniButton);
        EXPECT_FALSE(backdropShown());
        EXPECT_FALSE(w.widgetBG->visible());
        EXPECT_EQ(h.global().gameScreen->lastHelpShown, c.code);
    }
}

TEST_F(DialogTest, CodesWithoutADialogOnlyRunTheCommonSteps) {
    auto& w = wd();
    // Both buttons are switched off beforehand so that the checks after the loop can tell which
    // ones showWindow switches back on.
    w.smallButtonLeft->setEnabled(false);
    w.closeButton->setEnabled(false);
    // 102 is missing from this run because it does open a window, as a later test shows.
    for (unsigned code : {14u, 99u, 100u, 101u, 107u}) {
        w.showWindow(code);
        EXPECT_EQ(w.activeState, code);
        EXPECT_FALSE(backdropShown());
        EXPECT_FALSE(w.widgetBG->visible());
        EXPECT_FALSE(w.smallWidgetBG->visible());
    }
    EXPECT_TRUE(w.smallButtonLeft->enabled());  // the six frame buttons come back on
    EXPECT_FALSE(w.closeButton->enabled());     // other buttons keep their state
    // A role never given does nothing.
    w.showWindow(TS::USED_NAME_WARNING);
    // The role is changed after the window has opened. An unchanged state and a backdrop still
    // showing then prove that the tap led nowhere.
    w.smallUniButton->idx = 0;
    tapOn(h, w.smallUniButton);
    EXPECT_EQ(w.activeState, TS::USED_NAME_WARNING);
    EXPECT_TRUE(backdropShown());
}

namespace {
// Runs the language lookups on a small document of its own, without booting the game. The global
// list only points at the doc member, so the reset in TearDown comes while that document still
// exists.
struct LanguageFixture : ::testing::Test {
    void SetUp() override {
        resetGameForTests();
        // W_padded holds a real line break among its spaces, to be trimmed. W_breaks holds a
        // backslash followed by the letter n, which stays as two characters until a text field
        // converts it.
        const char* xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><data><!-- c -->"
            "<W_padded>  Hello there \n </W_padded><W_breaks>one\\ntwo\\nthree</W_breaks>"
            "<Tips_text> only tip </Tips_text>"
            "<Tips_text_extras>a</Tips_text_extras><Tips_text_extras>b</Tips_text_extras></data>";
        ASSERT_TRUE(platform::AssetManager::parseXml(xml, doc));
        TWindow::trimLanguageValues(doc);
        TGlobalClass::LanguageXMLList = &doc;
    }
    void TearDown() override { resetGameForTests(); }
    pugi::xml_document doc;
};
}  // namespace

TEST_F(LanguageFixture, ValuesAreTrimmedMissingKeysEmptyAndLineBreaksConverted) {
    EXPECT_EQ(TWindowDisplay::lang("W_padded"), "Hello there");
    EXPECT_EQ(TWindowDisplay::lang("W_not_there"), "");
    ExtendTextField field(200, 100, "");
    field.setText(TWindowDisplay::lang("W_breaks"));
    EXPECT_EQ(field.text(), "one\ntwo\nthree");
}

TEST_F(LanguageFixture, TipChoiceCopesWithShortLists) {
    TWindowDisplay w;
    // A list of one tip cannot avoid a repeat, so the same tip has to come back on each call.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.chooseTip(true), "only tip");
    // With two tips, the slot drawn always turns to the other one.
    for (int i = 0; i < 6; ++i) {
        const int trivia = w.lastTrivia, funFact = w.lastFunFact;
        const std::string tip = w.chooseTip(false);
        // Exactly one of the two remembered indexes may change in a call. The tip must be the one
        // at the changed index: if lastTrivia goes from 0 to 1, 'a' + 1 gives "b".
        EXPECT_EQ((w.lastTrivia != trivia) + (w.lastFunFact != funFact), 1);
        EXPECT_EQ(tip, std::string(1, static_cast<char>('a' + (w.lastTrivia != trivia ? w.lastTrivia : w.lastFunFact))));
    }
    // The root element stays but has no tips left, so both lists are empty and the choice must
    // give an empty text.
    doc.child("data").remove_children();
    EXPECT_EQ(w.chooseTip(true), "");
    EXPECT_EQ(w.chooseTip(false), "");
}

namespace {
// A data folder made of links to the real one, without one file.
std::string dataWithout(const std::string& missing) {
    const fs::path real = platform::AssetManager::dataDir();
    const fs::path root = GameHarness::makeTempDir("data");
    const fs::path gone = fs::path("data") / missing;
    // Only the folders leading to the missing file are made as real directories; their other
    // entries become single links. For graphic/hd/window.ean these are data, data/graphic and
    // data/graphic/hd. Linking one of them whole would let the file show through the link.
    std::function<void(const fs::path&, const fs::path&)> mirror = [&](const fs::path& from, const fs::path& rel) {
        fs::create_directories(root / rel);
        for (const auto& e : fs::directory_iterator(from)) {
            const fs::path r = rel / e.path().filename();
            const std::string gs = gone.string(), rs = r.string();
            if (r == gone) continue;
            // The slash is part of the comparison, so a folder matches only as a full path step:
            // "data/graphic/" begins the missing path, while a folder named "data/graph" would not
            // match.
            if (e.is_directory() && gs.compare(0, rs.size() + 1, rs + "/") == 0) mirror(e.path(), r);
            else fs::create_symlink(e.path(), root / r);
        }
    };
    mirror(real, "data");
    return root.string();
}
}  // namespace

class MissingDialogFile : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingDialogFile, StopsStartUpNamingTheFile) {
    GameHarness h;
    // The mirror is built from the current data folder, so this has to come before setDataDir
    // points elsewhere.
    const std::string root = dataWithout(GetParam());
    platform::AssetManager::setDataDir(root + "/data");
    h.startOnly();
    // The pointer is tested first because wd() dereferences it, and the window display does not
    // exist in the first moments of start-up.
    ASSERT_TRUE(h.stepUntil([] { return TGlobalClass::_windowDisplay && !wd().loadError.empty(); }, 300));
    EXPECT_NE(wd().loadError.find(GetParam()), std::string::npos) << wd().loadError;
    EXPECT_TRUE(platform::App::instance().quitRequested());
    EXPECT_FALSE(wd()._blackScreen);
    // Further frames show that the title does not become ready later, even if the loop keeps
    // running after the quit request.
    h.step(10);
    EXPECT_FALSE(title().ready);
    std::error_code ec;
    // remove_all deletes the links themselves and not the real files behind them. With the error
    // code a failed clean-up does not throw.
    fs::remove_all(root, ec);
}

// Paths are relative to the data folder. The last one lies two folders down, which makes the
// mirror descend.
INSTANTIATE_TEST_SUITE_P(Files, MissingDialogFile,
                         ::testing::Values("English.xml", "arcade.xml", "graphic/hd/window.ean"));

TEST_F(DialogTest, CodeOneHundredTwoOpensTheSavedGameWindowOfHalfBaked) {
    createProfile("Ann");
    // Two names share one code, so showing either opens this same window.
    static_assert(TS::MIRROR_MODE == TS::HALFBAKED_NEWGAME);
    auto& w = wd();
    w.showWindow(TS::HALFBAKED_NEWGAME);
    EXPECT_TRUE(backdropRightUnder(w.smallWidgetBG));
    EXPECT_EQ(w.smallWidgetNotifMenu->text(), lang("W_continue_title"));
    EXPECT_EQ(w.smallButtonRight->idx, TNonStateButton::CONTINUE_BUTTON);
    tapOn(h, w.smallCloseButton);
    EXPECT_FALSE(backdropShown());
    EXPECT_FALSE(w.smallWidgetBG->visible());
    EXPECT_FALSE(TGlobalClass::loadGame);
    // The close button left loadGame false and hid the window, so it is opened again to try the
    // other way out, which sets the flag and starts a fade.
    w.showWindow(102);
    tapOn(h, w.smallButtonRight);
    EXPECT_TRUE(TGlobalClass::loadGame);
    EXPECT_TRUE(h.fading());
}

// Unlike the dialogs' files, a missing sound is only logged and start-up goes on. The capture is
// switched on before the boot, since the message is written during it.
TEST(DialogStartUp, ASoundThatCannotLoadStillLetsTheTitleBuild) {
    GameHarness h;
    const std::string root = dataWithout("sounds/03_SFX_gameplay_click_02.ogg");
    platform::AssetManager::setDataDir(root + "/data");
    platform::log::setCapture(true);
    ASSERT_TRUE(h.boot());
    EXPECT_TRUE(title().ready);
    EXPECT_NE(platform::log::captured().find("03_SFX_gameplay_click_02"), std::string::npos);
    std::error_code ec;
    fs::remove_all(root, ec);
}
