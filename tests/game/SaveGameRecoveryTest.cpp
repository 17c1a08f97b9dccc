// The real game started on save folders that hold more than the files it reads first: previous
// versions beside damaged or lost stores, stores of one generation from different commits,
// generations that cannot grow, and named pipes where files should be.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "GameProcess.h"
#include "TSaveGame.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "support/TextFile.h"

namespace fs = std::filesystem;
using platform::LocalStore;

namespace {

constexpr const char* MAIN_FILE = "Gloamstead.json";
constexpr const char* SECOND_FILE = "GloamsteadNewFeature.json";
constexpr const char* RESTORED = "Your last save was damaged; the one before it was restored.";

using testfiles::readText;
using testfiles::writeText;

LocalStore::Decoded decoded(const fs::path& path) {
    LocalStore::Decoded d;
    EXPECT_TRUE(LocalStore::decode(readText(path), d)) << path;
    return d;
}

// The files of a store, as written by the game, with one thing changed.
std::string withGeneration(const std::string& text, const std::string& generation) {
    const auto at = text.find("\"generation\"");
    const auto from = text.find(':', at) + 1;
    const auto to = text.find_first_of(",\n}", from);
    return text.substr(0, from) + " " + generation + text.substr(to);
}

std::string withCommit(const std::string& text, const std::string& commit) {
    LocalStore::Decoded d;
    LocalStore::decode(text, d);
    return LocalStore::encode(d.values, d.generation, commit);
}

std::string firstHalf(const std::string& text) { return text.substr(0, text.size() / 2); }

int slot0(const platform::LocalStorePtr& store, const std::string& key) { return store->get(key).asList()[0].asInt(-1); }

// A save folder written by the game itself: the profile "Ann" saved with Arcade score and stars 5,
// then again with 6. Each store's file holds the second save, its ".prev" the first.
class SavedPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        seed_ = GameHarness::makeTempDir("pair");
        GameHarness h;
        ASSERT_TRUE(h.bootWithProfile());
        for (int v : {5, 6}) {
            TSaveGame::currentPlayer.scoreArcade = v;
            TSaveGame::currentPlayer.starEarned = v;
            TSaveGame::currentPlayer.currentLevelArcade = 10;
            TSaveGame::save();
            ASSERT_TRUE(LocalStore::waitForWrites());
        }
        for (const auto& e : fs::directory_iterator(h.saveDir()))
            if (e.path().filename().string().find(".json") != std::string::npos)
                fs::copy(e.path(), fs::path(seed_) / e.path().filename());
        ASSERT_EQ(decoded(file(MAIN_FILE)).values["scoreArcade"].asList()[0].asInt(), 6);
        ASSERT_EQ(decoded(file(std::string(MAIN_FILE) + ".prev")).values["scoreArcade"].asList()[0].asInt(), 5);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(seed_, ec);
    }

public:
    fs::path file(const std::string& name) const { return fs::path(seed_) / name; }
    std::string text(const std::string& name) const { return readText(file(name)); }

protected:
    GameHarness::Options seeded() const {
        GameHarness::Options o;
        o.seedSaveDir = seed_;
        return o;
    }
    static std::string onlyMessage() {
        const auto& shown = platform::App::messagesShown();
        EXPECT_EQ(shown.size(), 1u);
        return shown.empty() ? std::string() : shown.front();
    }
    std::string seed_;
};

// ---- Damaged or lost stores come back from the save before ------------------------------------

struct LostCase {
    const char* name;
    std::function<void(SavedPairTest&)> damage;
    bool mainSetAside, secondSetAside;  // a damaged file, kept aside byte for byte
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

class RestoredPairTest : public SavedPairTest, public ::testing::WithParamInterface<LostCase> {};

// Whichever files of the pair are damaged or gone, the profile comes back whole as it was one
// save before, from the previous versions of both stores, and the player is told so.
TEST_P(RestoredPairTest, TheSaveBeforeComesBackWholeAndThePlayerIsTold) {
    const LostCase& c = GetParam();
    const std::string mainBefore = text(MAIN_FILE), secondBefore = text(SECOND_FILE);
    c.damage(*this);
    const std::string mainDamaged = text(MAIN_FILE), secondDamaged = text(SECOND_FILE);
    GameHarness h(seeded());
    ASSERT_TRUE(h.boot());

    EXPECT_EQ(TSaveGame::currentPlayer.name, "Ann");
    EXPECT_EQ(TSaveGame::currentPlayer.scoreArcade, 5);
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 5);
    const std::string told = onlyMessage();
    EXPECT_NE(told.find(RESTORED), std::string::npos) << told;
    // Both stores on disk hold that save, as one.
    auto main = h.readStore(TSaveGame::MAIN_STORE_NAME), second = h.readStore(TSaveGame::SECOND_STORE_NAME);
    EXPECT_EQ(slot0(main, "scoreArcade"), 5);
    EXPECT_EQ(slot0(second, "starEarned"), 5);
    const auto d = decoded(fs::path(h.saveDir()) / MAIN_FILE);
    const auto e = decoded(fs::path(h.saveDir()) / SECOND_FILE);
    EXPECT_EQ(d.generation, e.generation);
    EXPECT_EQ(d.commit, e.commit);
    // Nothing the folder held is gone: the damaged files are kept aside as they were, and a
    // readable partner's newer file is kept too; each is named to the player.
    for (const auto* store : {TSaveGame::_saveGame.get(), TSaveGame::_saveGameNewFeature.get()}) {
        const bool isMain = store == TSaveGame::_saveGame.get();
        const bool setAside = isMain ? c.mainSetAside : c.secondSetAside;
        const std::string& kept = setAside ? store->setAsidePath() : store->keptCopyPath();
        if (!setAside && !fs::exists(fs::path(seed_) / (isMain ? MAIN_FILE : SECOND_FILE))) continue;
        ASSERT_FALSE(kept.empty()) << store->name();
        EXPECT_EQ(readText(kept), setAside ? (isMain ? mainDamaged : secondDamaged) : (isMain ? mainBefore : secondBefore))
            << kept;
        EXPECT_NE(told.find(kept), std::string::npos) << kept << " in " << told;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostileFolders, RestoredPairTest,
    ::testing::Values(
        LostCase{"MainCutInHalf", [](SavedPairTest& t) { writeText(t.file(MAIN_FILE), firstHalf(t.text(MAIN_FILE))); },
                 true, false},
        LostCase{"SecondCutInHalf",
                 [](SavedPairTest& t) { writeText(t.file(SECOND_FILE), firstHalf(t.text(SECOND_FILE))); }, false, true},
        LostCase{"BothCutInHalf",
                 [](SavedPairTest& t) {
                     writeText(t.file(MAIN_FILE), firstHalf(t.text(MAIN_FILE)));
                     writeText(t.file(SECOND_FILE), firstHalf(t.text(SECOND_FILE)));
                 },
                 true, true},
        LostCase{"MainGone", [](SavedPairTest& t) { fs::remove(t.file(MAIN_FILE)); }, false, false},
        LostCase{"SecondGone", [](SavedPairTest& t) { fs::remove(t.file(SECOND_FILE)); }, false, false},
        // The next save would wrap it to 0, and the newer file carry the lower number.
        LostCase{"MainGenerationCannotGrow",
                 [](SavedPairTest& t) { writeText(t.file(MAIN_FILE), withGeneration(t.text(MAIN_FILE), "18446744073709551615")); },
                 true, false},
        LostCase{"SecondGenerationPastCounting",
                 [](SavedPairTest& t) {
                     writeText(t.file(SECOND_FILE), withGeneration(t.text(SECOND_FILE), "18446744073709551616"));
                 },
                 false, true}),
    [](const ::testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

// When the previous versions do not make one save with the rest, the damaged store starts empty
// as before, but its previous version, perhaps its only whole copy, is never renewed from what the
// game wrote for it at start-up: only from a save the player made on top of it. A copy of it is
// kept and named.
TEST_F(SavedPairTest, APreviousVersionThatCannotBeUsedIsRenewedOnlyFromThePlayersOwnSave) {
    writeText(file(SECOND_FILE), firstHalf(text(SECOND_FILE)));
    // The previous version is from another machine's save.
    writeText(file(std::string(SECOND_FILE) + ".prev"), withCommit(text(std::string(SECOND_FILE) + ".prev"), "elsewhere"));
    const std::string previous = text(std::string(SECOND_FILE) + ".prev");
    GameHarness h(seeded());
    ASSERT_TRUE(h.boot());
    ASSERT_EQ(TSaveGame::currentPlayer.name, "Ann");  // from the main store; its start-up save is made
    const std::string told = onlyMessage();
    EXPECT_NE(told.find("could not be read whole"), std::string::npos) << told;
    const fs::path prev = fs::path(h.saveDir()) / (std::string(SECOND_FILE) + ".prev");
    const std::string& kept = TSaveGame::_saveGameNewFeature->keptPreviousPath();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(readText(kept), previous);
    EXPECT_NE(told.find(kept), std::string::npos) << told;

    TSaveGame::currentPlayer.starEarned = 42;
    TSaveGame::save();  // the player's first save on top of the empty store
    ASSERT_TRUE(LocalStore::waitForWrites());
    EXPECT_EQ(readText(prev), previous);
    TSaveGame::save();
    ASSERT_TRUE(LocalStore::waitForWrites());
    EXPECT_EQ(decoded(prev).values["starEarned"].asList()[0].asInt(), 42);
    EXPECT_EQ(readText(kept), previous);
}

// Equal generations with different commits are two saves (a file put back from a backup or
// another machine): the pair is not taken as one save silently; the player is told, copies of
// both files are kept, and the pair written back whole so the next start is quiet.
TEST_F(SavedPairTest, StoresOfOneGenerationFromDifferentCommitsAreToldAndKept) {
    const std::string secondFromElsewhere = withCommit(text(SECOND_FILE), "elsewhere");
    writeText(file(SECOND_FILE), secondFromElsewhere);
    const std::string mainText = text(MAIN_FILE);
    fs::path folder;
    {
        GameHarness h(seeded());
        ASSERT_TRUE(h.boot());
        const std::string told = onlyMessage();
        EXPECT_NE(told.find("two different saves"), std::string::npos) << told;
        for (const auto* store : {TSaveGame::_saveGame.get(), TSaveGame::_saveGameNewFeature.get()}) {
            ASSERT_FALSE(store->keptCopyPath().empty()) << store->name();
            EXPECT_EQ(readText(store->keptCopyPath()), store == TSaveGame::_saveGame.get() ? mainText : secondFromElsewhere);
            EXPECT_NE(told.find(store->keptCopyPath()), std::string::npos);
        }
        EXPECT_EQ(TSaveGame::currentPlayer.scoreArcade, 6);  // used as they are
        LocalStore::waitForWrites();
        folder = GameHarness::makeTempDir("again");
        for (const auto& e : fs::directory_iterator(h.saveDir())) fs::copy(e.path(), folder / e.path().filename());
    }
    GameHarness::Options o;
    o.seedSaveDir = folder.string();
    GameHarness h(o);
    ASSERT_TRUE(h.boot());
    EXPECT_TRUE(platform::App::messagesShown().empty());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// ---- Named pipes where files should be -----------------------------------------------------------

// The real program headless on a save folder, for a number of frames.
gameprocess::Result runGame(const std::string& saveDir, int frames, const gameprocess::Options& o = {}) {
    return gameprocess::run(
        {GLOAM_GAME_BINARY, "--headless", "--frames", std::to_string(frames), "--seed", "1", "--save-dir", saveDir}, o);
}

// The folder the main store's ".prev" and a temporary must be read in: the main store is a
// save ahead, as a crash between the two renames of a save leaves it.
void mainAhead(SavedPairTest& t) {
    fs::copy_file(t.file(std::string(SECOND_FILE) + ".prev"), t.file(SECOND_FILE), fs::copy_options::overwrite_existing);
}

struct PipeCase {
    const char* name;
    const char* pipe;  // the file a named pipe stands in for
    void (*prepare)(SavedPairTest&);
    bool readAsStore;  // then kept aside like any damaged store
};
void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class NamedPipeTest : public SavedPairTest, public ::testing::WithParamInterface<PipeCase> {};

// A named pipe is never waited on: start-up goes on, the game plays and closes normally, and the
// profile is still there. Before, opening the pipe waited for a writer for ever.
TEST_P(NamedPipeTest, StartUpNeverWaitsOnANamedPipe) {
    const PipeCase& c = GetParam();
    if (c.prepare) c.prepare(*this);
    const fs::path pipe = file(c.pipe);
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const auto run = runGame(seed_, 120);
    ASSERT_TRUE(run.exitedWith(0)) << run.output;
    std::map<std::string, platform::StoreValue> main;
    ASSERT_TRUE(LocalStore::decode(text(MAIN_FILE), main)) << run.output;
    EXPECT_EQ(main["playerName"].asList()[0].asString(), "Ann");
    if (!c.readAsStore) return;
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(seed_))
        keptAside = keptAside || (fs::is_fifo(e.symlink_status()) &&
                                  e.path().filename().string().rfind(std::string(c.pipe) + ".corrupt-", 0) == 0);
    EXPECT_TRUE(keptAside) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    HostileFolders, NamedPipeTest,
    ::testing::Values(PipeCase{"MainStore", MAIN_FILE, nullptr, true}, PipeCase{"SecondStore", SECOND_FILE, nullptr, true},
                      PipeCase{"MainPrevious", "Gloamstead.json.prev", mainAhead, false},
                      PipeCase{"Temporary", "GloamsteadNewFeature.json.tmp-1-1", mainAhead, false},
                      PipeCase{"LogFile", "gloamstead.log", nullptr, false},
                      PipeCase{"WriteProbe", ".write-probe", nullptr, false}),
    [](const ::testing::TestParamInfo<PipeCase>& info) { return std::string(info.param.name); });

// A stop signal while start-up meets the pipe ends the game through its close path.
TEST_F(SavedPairTest, AStopSignalDuringStartUpOnANamedPipeClosesTheGame) {
    fs::remove(file(MAIN_FILE));
    ASSERT_EQ(::mkfifo(file(MAIN_FILE).c_str(), 0644), 0);
    gameprocess::Options o;
    o.signal = SIGTERM;
    o.whenLogged = "is not a plain file";
    o.signalAfter = 5;
    const auto run = runGame(seed_, 1000000, o);
    EXPECT_TRUE(run.exitedWith(0)) << run.output;
    EXPECT_NE(run.output.find("stop signal SIGTERM"), std::string::npos) << run.output;
}

}  // namespace
