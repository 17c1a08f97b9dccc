// A damaged level list or scene item file: the player is told what is damaged, the message stands
// until a tap, and the tap goes back to the title screen.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "game/PlaySupport.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace {

// Reads a whole data file into a string, from the folder in GLOAMSTEAD_DATA or from "data"
// relative to the working directory when that variable is unset. A file that cannot be opened
// gives an empty string, which the test rejects before damaging it.
std::string generated(const std::string& path) {
    const char* data = std::getenv("GLOAMSTEAD_DATA");
    std::ifstream in(std::string(data ? data : "data") + "/" + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Changes just the first match and returns the text untouched when there is none, so a pattern
// that no longer occurs in the data trips the test's check that damaged and original differ.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct Damage {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> damage;
    const char* message;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamagedContentTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedContentTest, TheMessageStandsUntilATapThenTheTitleScreenComes) {
    const Damage& d = GetParam();
    const std::string original = generated(d.file);
    ASSERT_FALSE(original.empty()) << d.file;
    const std::string damaged = d.damage(original);
    ASSERT_NE(damaged, original);
    GameHarness::Options o;
    // The damaged text has to be in the options before the harness is built from them.
    o.dataFiles[d.file] = damaged;
    GameHarness h(o);
    ASSERT_TRUE(playsupport::bootWithProfile(h));
    auto& gs = *h.global().gameScreen;
    TGlobalClass::arcadeMode = true;
    TGlobalClass::newGame = true;
    h.game().fadeToScreen(h.global().gameScreen);
    // The message can appear while the fade is still running, so both conditions are awaited
    // together.
    ASSERT_TRUE(h.stepUntil([&] { return gs.failureMessage() && !h.fading(); }, 900));

    // Long after the fade the message still stands over the play screen, naming the damage.
    h.stepSeconds(6);
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(&gs));
    ASSERT_TRUE(gs.failureMessage());
    EXPECT_TRUE(gs.failureMessage()->stage() != nullptr && gs.failureMessage()->visible());
    // A substring search, because the same text also carries the tap hint checked next.
    EXPECT_NE(gs.failureMessage()->text().find(d.message), std::string::npos) << gs.failureMessage()->text();
    EXPECT_NE(gs.failureMessage()->text().find("Tap to go back to the title screen."), std::string::npos);

    h.tap(512, 420);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), static_cast<vorn::Screen*>(h.global()._mainMenuScreen.get()));
    EXPECT_EQ(gs.failureMessage(), nullptr);
    EXPECT_EQ(gs._HOClass, nullptr);
}

// 99999999999 is beyond the 32-bit maximum of 2147483647. The corner case turns locX="5" into
// locX="-2147483648" x="5", which keeps the quotes balanced, so the number is at fault and not the
// markup. The last case keeps the first half of the file, cutting the XML off before its closing
// tag.
INSTANTIATE_TEST_SUITE_P(
    Damaged, DamagedContentTest,
    ::testing::Values(
        Damage{"LevelListPackPastAnInt", "arcade.xml",
               [](const std::string& t) { return replacedOnce(t, "<pack>1</pack>", "<pack>99999999999</pack>"); },
               "The level list is damaged."},
        Damage{"SceneItemCornerPastAnInt", "graphic/hd/HO1_data_A.xml",
               [](const std::string& t) { return replacedOnce(t, "locX=\"", "locX=\"-2147483648\" x=\""); },
               "The scene item file HO1_data_A.xml is damaged."},
        Damage{"SceneItemFileNotXml", "graphic/hd/HO1_data_A.xml",
               [](const std::string& t) { return t.substr(0, t.size() / 2); },
               "This level could not be loaded (HO1_data_A)."}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
