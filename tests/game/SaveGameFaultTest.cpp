// The real game started on save folders that went wrong: damaged, hostile and half-written store
// files, a second game on the same folder, and stop signals from outside.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "DialogTestSupport.h"
#include "GameProcess.h"
#include "Main.h"
#include "PlaySupport.h"
#include "TSaveGame.h"
#include "platform/app/App.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "support/TextFile.h"

namespace fs = std::filesystem;
using platform::LocalStore;
using platform::StoreValue;

namespace {

constexpr const char* MAIN_FILE = "Gloamstead.json";
constexpr const char* SECOND_FILE = "GloamsteadNewFeature.json";

using testfiles::readText;

StoreValue slots(StoreValue a, StoreValue b = 0, StoreValue c = 0, StoreValue d = 0, StoreValue e = 0) {
    return StoreValue(StoreValue::List{std::move(a), std::move(b), std::move(c), std::move(d), std::move(e)});
}

// A save folder holding these files, as a harness seed; removed with the fixture.
class SaveFolderTest : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ec;
        if (!seed_.empty()) fs::remove_all(seed_, ec);
    }
    GameHarness::Options seeded(const std::map<std::string, std::string>& files) {
        seed_ = GameHarness::makeTempDir("seed");
        for (const auto& [name, text] : files) std::ofstream(fs::path(seed_) / name, std::ios::binary) << text;
        GameHarness::Options o;
        o.seedSaveDir = seed_;
        return o;
    }
    // The one start-up message, which must name every path given.
    static void expectToldAbout(const std::vector<std::string>& paths) {
        const auto& shown = platform::App::messagesShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("could not be read whole"), std::string::npos) << shown[0];
        for (const auto& p : paths) EXPECT_NE(shown[0].find(p), std::string::npos) << p << " in " << shown[0];
    }
    std::string seed_;
};

std::string secondStoreWithStars() {
    return LocalStore::encode({{"starEarned", slots(0, 12, 0, 34, 0)}, {"nightUnlocked", slots(false, true)},
                               {"scoreNegative", slots(0, 500, 0, 0, 0)}});
}

}  // namespace

// A damaged main store costs only itself: the second is read on its own, a copy of it from the
// same moment is kept beside the damaged file, and the player is told where both are.
TEST_F(SaveFolderTest, ADamagedMainStoreLeavesTheSecondReadAndKeptAndThePlayerIsTold) {
    const std::string second = secondStoreWithStars();
    GameHarness h(seeded({{MAIN_FILE, "{\"values\": {\"usedSlot\": [true, tr"}, {SECOND_FILE, second}}));
    ASSERT_TRUE(h.boot());
    const auto& mainStore = *TSaveGame::_saveGame;
    const auto& secondStore = *TSaveGame::_saveGameNewFeature;
    ASSERT_EQ(mainStore.openState(), LocalStore::OpenState::SET_ASIDE);
    EXPECT_EQ(TSaveGame::starEarned[3], 34);
    EXPECT_TRUE(TSaveGame::nightUnlocked[1]);
    ASSERT_FALSE(secondStore.keptCopyPath().empty());
    EXPECT_EQ(readText(secondStore.keptCopyPath()), second);
    const std::string stamp = mainStore.setAsidePath().substr(mainStore.setAsidePath().find(".corrupt-") + 9);
    EXPECT_NE(secondStore.keptCopyPath().find(".kept-" + stamp), std::string::npos);
    expectToldAbout({mainStore.setAsidePath(), secondStore.keptCopyPath()});

    // Saving writes the second store again; the copy stays as it was read.
    dialogtest::createProfileByTaps(h, "Zed");
    EXPECT_EQ(TSaveGame::currentPlayer.name, "Zed");
    EXPECT_EQ(readText(secondStore.keptCopyPath()), second);
}

// A store nested tens of thousands deep once overflowed the stack at every start.
TEST_F(SaveFolderTest, AHostileMainStoreIsSetAsideAndTheGameStarts) {
    const std::string deep = "{\"values\": {\"usedSlot\": " + std::string(50000, '[') + std::string(50000, ']') + "}}";
    GameHarness h(seeded({{MAIN_FILE, deep}}));
    ASSERT_TRUE(h.boot());
    const auto& mainStore = *TSaveGame::_saveGame;
    ASSERT_EQ(mainStore.openState(), LocalStore::OpenState::SET_ASIDE);
    EXPECT_TRUE(readText(mainStore.setAsidePath()) == deep);
    EXPECT_FALSE(fs::exists(fs::path(h.saveDir()) / MAIN_FILE));
    expectToldAbout({mainStore.setAsidePath()});
}

// One value out of range and one of the wrong type cost those values alone; the store as it was
// found is kept before the start-up save writes over it.
TEST_F(SaveFolderTest, OneBadValueCostsThatValueOnly) {
    const std::string main =
        "{\"values\": {\"lastPlayer\": 1, \"usedSlot\": [true, true, true, false, false],"
        " \"playerName\": [\"Ann\", \"Ben\", \"Cy\", \"\", \"\"],"
        " \"scoreArcade\": [100, 99999999999, 300, 0, 0],"
        " \"currentLevelArcade\": [\"ten\", 20, 30, 0, 0]}}";
    GameHarness h(seeded({{MAIN_FILE, main}}));
    ASSERT_TRUE(h.boot());
    EXPECT_EQ(TSaveGame::currentPlayer.name, "Ann");
    EXPECT_EQ(TSaveGame::playerName[1], "Ben");
    EXPECT_EQ(TSaveGame::playerName[2], "Cy");
    EXPECT_EQ(TSaveGame::scoreArcade[0], 100);
    EXPECT_EQ(TSaveGame::scoreArcade[1], 0);
    EXPECT_EQ(TSaveGame::scoreArcade[2], 300);
    EXPECT_EQ(TSaveGame::currentLevelArcade[0], 0);
    EXPECT_EQ(TSaveGame::currentLevelArcade[1], 20);
    const auto& mainStore = *TSaveGame::_saveGame;
    EXPECT_EQ(mainStore.openState(), LocalStore::OpenState::REPAIRED);
    ASSERT_FALSE(mainStore.keptCopyPath().empty());
    EXPECT_EQ(readText(mainStore.keptCopyPath()), main);
    expectToldAbout({mainStore.keptCopyPath()});
    // The start-up save has written the store whole again.
    EXPECT_EQ(h.readStore(TSaveGame::MAIN_STORE_NAME)->get("scoreArcade"), slots(100, 0, 300, 0, 0));
}

// With no profile active nothing else saves at start-up: the repaired stores are written back at
// once, so the next start finds them whole and neither tells the player again nor keeps a copy.
TEST_F(SaveFolderTest, ARepairedStoreIsToldAboutOnceWithNoProfileActive) {
    const std::string main =
        "{\"values\": {\"lastPlayer\": 0, \"usedSlot\": [true, false, false, false, false],"
        " \"playerName\": [\"Ann\", \"\", \"\", \"\", \"\"], \"scoreArcade\": [99999999999, 0, 0, 0, 0]}}";
    std::string again;
    {
        GameHarness h(seeded({{MAIN_FILE, main}}));
        ASSERT_TRUE(h.boot());
        ASSERT_EQ(TSaveGame::lastPlayer, 0);
        expectToldAbout({TSaveGame::_saveGame->keptCopyPath()});
        again = GameHarness::makeTempDir("again");
        LocalStore::waitForWrites();
        for (const auto& e : fs::directory_iterator(h.saveDir())) fs::copy(e.path(), fs::path(again) / e.path().filename());
    }
    GameHarness::Options o;
    o.seedSaveDir = again;
    GameHarness h(o);
    ASSERT_TRUE(h.boot());
    EXPECT_TRUE(platform::App::messagesShown().empty());
    EXPECT_EQ(TSaveGame::_saveGame->openState(), LocalStore::OpenState::READ);
    EXPECT_EQ(TSaveGame::playerName[0], "Ann");
    int kept = 0;
    for (const auto& e : fs::directory_iterator(h.saveDir())) kept += e.path().filename().string().find(".kept-") != std::string::npos;
    EXPECT_EQ(kept, 1);
    std::error_code ec;
    fs::remove_all(again, ec);
}

// A kill between the two writes of a deletion once left the deleted profile's stars, score and
// purchase in the second store, and the next profile made in that slot started with them.
TEST_F(SaveFolderTest, ANewProfileNeverInheritsWhatADeletedOneLeftInItsSlot) {
    const std::string main = LocalStore::encode({{"lastPlayer", 0},
                                                 {"usedSlot", slots(false, false, false, false, false)},
                                                 {"playerName", slots("", "", "", "", "")},
                                                 {"currentLevelArcade", slots(40)}});
    const std::string second = LocalStore::encode(
        {{"starEarned", slots(7)}, {"scoreNegative", slots(4321)}, {"negativeUnlocked", slots(true, false, false, false, false)}});
    GameHarness h(seeded({{MAIN_FILE, main}, {SECOND_FILE, second}}));
    ASSERT_TRUE(h.boot());
    dialogtest::createProfileByTaps(h, "Nia");
    const TPlayer& p = TSaveGame::currentPlayer;
    ASSERT_EQ(p.name, "Nia");
    EXPECT_EQ(p.playerIdx, 0);
    EXPECT_EQ(p.starEarned, 0);
    EXPECT_EQ(p.scoreNegative, 0);
    EXPECT_FALSE(p.negativeUnlock);
    EXPECT_EQ(p.currentLevelArcade, 0);
    auto onDisk = h.readStore(TSaveGame::SECOND_STORE_NAME);
    EXPECT_EQ(onDisk->get("starEarned").asList()[0].asInt(), 0);
    EXPECT_EQ(onDisk->get("scoreNegative").asList()[0].asInt(), 0);
}

// Two games on one folder once wrote the same temporary file; the second now stops at once,
// says why, and leaves every file of the folder as it was.
TEST_F(SaveFolderTest, ASecondGameOnTheSameSaveFolderStopsWithoutTouchingIt) {
    const std::string main = LocalStore::encode({{"lastPlayer", 1},
                                                 {"usedSlot", slots(true, false, false, false, false)},
                                                 {"playerName", slots("Ann", "", "", "", "")}});
    GameHarness h(seeded({{MAIN_FILE, main}, {SECOND_FILE, secondStoreWithStars()}}));
    auto listing = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(h.saveDir())) files[e.path().filename()] = readText(e.path());
        return files;
    };
    const auto before = listing();
    // The first game, running.
    const int first = ::open(h.saveDir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);

    h.startOnly();
    ASSERT_TRUE(h.stepUntil([&] { return h.entry().failed(); }, 120));
    EXPECT_NE(h.entry().errorMessage().find("already running"), std::string::npos) << h.entry().errorMessage();
    EXPECT_TRUE(platform::App::instance().quitRequested());
    h.step(30);
    EXPECT_FALSE(TSaveGame::_saveGame);
    EXPECT_EQ(listing(), before);
    ::close(first);
}

// SIGHUP (a closed terminal), SIGINT and SIGTERM close the game as its window does: the level
// in play is saved and the program ends normally.
class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, AStopSignalDuringPlaySavesAndCloses) {
    GameHarness h;
    ASSERT_TRUE(playsupport::bootWithProfile(h));
    playsupport::enterArcadeLevel(h, 7);
    playsupport::closeDialog();
    h.step(10);
    ASSERT_EQ(h.readStore(TSaveGame::MAIN_STORE_NAME)->get("currentLevelArcade").asList()[0].asInt(), 0);

    platform::App::catchStopSignals();
    ASSERT_EQ(::raise(GetParam()), 0);
    h.step();
    EXPECT_TRUE(platform::App::instance().quitRequested());
    EXPECT_EQ(h.readStore(TSaveGame::MAIN_STORE_NAME)->get("currentLevelArcade").asList()[0].asInt(), 7);
}

// From its first moment: the signal is sent before the program runs a line of its own (it is
// held back until the program takes it), and the program still ends through its close path.
TEST_P(StopSignalTest, TheProgramTakesAStopSignalSentBeforeItStarted) {
    const std::string dir = GameHarness::makeTempDir("signal");
    sigset_t stops, old;
    sigemptyset(&stops);
    sigaddset(&stops, GetParam());
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &stops, &old), 0);
    gameprocess::Options o;
    o.started = [&](pid_t pid) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        EXPECT_EQ(::kill(pid, GetParam()), 0);
    };
    const auto run = gameprocess::run(
        {GLOAM_GAME_BINARY, "--headless", "--frames", "240", "--seed", "1", "--save-dir", dir}, o);
    EXPECT_TRUE(run.ended && WIFEXITED(run.status)) << "ended by signal " << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0);
    EXPECT_TRUE(run.exitedWith(0)) << run.output;
    const std::string name = GetParam() == SIGHUP ? "SIGHUP" : GetParam() == SIGINT ? "SIGINT" : "SIGTERM";
    EXPECT_NE(run.output.find("stop signal " + name), std::string::npos) << run.output;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGHUP, SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGHUP ? "Hangup" : info.param == SIGINT ? "Interrupt" : "Terminate");
                         });
