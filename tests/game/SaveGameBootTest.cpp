/*
 * Runs the game twice in one test: the first run fills a profile and saves it, its save folder is
 * copied, and the second run boots from that copy and must show the same values in memory and on
 * disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "support/GameHarness.h"

// The real start-up: a profile written by one run of the game is the active profile of the next.
TEST(SaveGameBoot, TheNextRunStartsWithTheLastPlayerLoadedAndFlushesOnce) {
    std::string saved;
    TPlayer written;
    {
        // This scope ends the first game before the second boots, as both work through the same
        // static TSaveGame members.
        GameHarness first;
        ASSERT_TRUE(first.boot());
        EXPECT_EQ(TSaveGame::lastPlayer, 0);
        EXPECT_EQ(TSaveGame::_saveGame->flushCount(), 0);  // no profile: start-up writes nothing

        // lastPlayer counts from one and 0 means no profile, so slot 2 is stored as 3 and comes
        // back as playerIdx 2.
        TSaveGame::usedSlot[2] = true;
        TSaveGame::playerName[2] = "Ann";
        TSaveGame::lastPlayer = 3;
        TSaveGame::loadPlayer(2);
        auto& p = TSaveGame::currentPlayer;
        p.currentLevelArcade = 37;
        p.scoreArcade = 12345;
        p.starEarned = 5;
        p.nightUnlock = true;
        p.listedItemArArcade = std::make_shared<IntList>(IntList{4, 8, 15});
        p.achievementCounter[2] = 99;
        TSaveGame::save();
        written = p;
        saved = GameHarness::makeTempDir("seed");
        // The copy must wait for pending writes, or the second run could be seeded with missing or
        // half-written files.
        platform::LocalStore::waitForWrites();
        for (const auto& e : std::filesystem::directory_iterator(first.saveDir()))
            std::filesystem::copy(e.path(), std::filesystem::path(saved) / e.path().filename());
    }
    GameHarness::Options o;
    o.seedSaveDir = saved;
    GameHarness second(o);
    ASSERT_TRUE(second.boot());
    const auto& p = TSaveGame::currentPlayer;
    EXPECT_EQ(TSaveGame::lastPlayer, 3);
    EXPECT_EQ(p.playerIdx, 2);
    EXPECT_EQ(p.name, "Ann");
    EXPECT_EQ(p.currentLevelArcade, 37);
    EXPECT_EQ(p.scoreArcade, 12345);
    EXPECT_EQ(p.starEarned, 5);  // a stored balance is never topped up
    EXPECT_TRUE(p.nightUnlock);
    ASSERT_TRUE(p.listedItemArArcade);
    EXPECT_EQ(*p.listedItemArArcade, (IntList{4, 8, 15}));
    EXPECT_EQ(p.achievementCounter[2], 99);
    // One flush per store covers the whole start-up; a second write anywhere on that path fails
    // here.
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), 1);
    EXPECT_EQ(TSaveGame::_saveGameNewFeature->flushCount(), 1);
    // What is on disk now.
    platform::LocalStore::waitForWrites();
    std::ifstream in(TSaveGame::_saveGameNewFeature->filePath());
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, platform::StoreValue> onDisk;
    ASSERT_TRUE(platform::LocalStore::decode(text.str(), onDisk));
    // Each key holds one list with an entry per slot, so the 5 stars of slot 2 stand at index 2 of
    // five.
    const auto& stars = onDisk["starEarned"].asList();
    ASSERT_EQ(stars.size(), 5u);
    EXPECT_EQ(stars[2].asInt(), 5);
    std::filesystem::remove_all(saved);
}
