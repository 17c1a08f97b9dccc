// The play screen driven through the real game: level set-up from the level list, taps on the
// scene, flights, the clock's end, level advance and the resume record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "Achievement.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "HOClassClassic.h"
#include "HOClassExpress.h"
#include "HOClassMemory.h"
#include "HOClassMemoryFlash.h"
#include "HOClassSpecial.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "PlaySupport.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "support/TextFile.h"
#include "vorn/Global.h"

namespace fs = std::filesystem;
using platform::TouchPhase;

namespace {

using testfiles::readText;

// Each test boots the game anew and drives it frame by frame through one harness. Tests plant
// state in TGlobalClass, TSaveGame or the play screen, enter play, inject touches and read the
// result back from the live objects. The accessors look everything up again on each call because
// boot replaces the harness, so a reference kept across restart would dangle.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override { boot(); }
    void TearDown() override { h.reset(); }

    // The old harness is dropped before the new one is made, since make_unique would otherwise
    // build the second game while the first still lives. The ASSERT leaves only this function, so
    // a caller carries on after a failed boot.
    void boot(const std::string& seedSaves = "") {
        h.reset();
        GameHarness::Options o;
        o.seedSaveDir = seedSaves;
        h = std::make_unique<GameHarness>(o);
        ASSERT_TRUE(playsupport::bootWithProfile(*h));
    }
    // A restart of the program with the saves as they are now.
    void restart() {
        const std::string copy = GameHarness::makeTempDir("play-saves");
        // Saves may still be waiting to be written, so they are flushed before the folder is
        // copied. The copy is deleted only after boot returns, because the new harness is given
        // its path.
        platform::LocalStore::waitForWrites();
        for (const auto& e : fs::directory_iterator(h->saveDir()))
            fs::copy(e.path(), fs::path(copy) / e.path().filename(), fs::copy_options::recursive);
        boot(copy);
        fs::remove_all(copy);
    }

    GameScreen& gs() { return *h->global().gameScreen; }
    // Needs a level in place: _HOClass is null after a failed load, and waitForFlights checks for
    // that before it calls this.
    HOClass& round() { return *gs()._HOClass; }
    TWindowDisplay& dialogs() { return *TGlobalClass::_windowDisplay; }

    void enterPlay() { playsupport::enterPlay(*h); }
    // What the Arcade dialogs leave before they fade to the play screen.
    void newArcadeGame() {
        TGlobalClass::arcadeMode = true;
        TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
        TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        // Set-up clears this flag, as the first test checks, so it has to be set again before each
        // new game.
        TGlobalClass::newGame = true;
        enterPlay();
    }
    // Resumes from the fields of TSaveGame::currentPlayer, so a test can change those fields first
    // and see how set-up deals with them.
    void continueArcade() {
        TGlobalClass::arcadeMode = true;
        TGlobalClass::loadGame = true;
        enterPlay();
    }
    // The next level of a running campaign (neither flag set).
    void arcadeLevel(int level) { playsupport::enterArcadeLevel(*h, level); }
    // The level's opening dialogs, closed by their own buttons.
    void closeDialog() { playsupport::pressOpeningDialogs(*h); }

    // A stage point where a tap reaches item k first.
    std::optional<platform::Point> pointOn(int k) { return playsupport::pointOn(round(), k); }
    std::optional<platform::Point> backgroundPoint() { return playsupport::backgroundPoint(gs()); }
    // One frame runs after each event, so a tap by tapAt takes two frames. The hint test counts on
    // that when it works out the charge to a fraction of a second.
    void touch(TouchPhase phase, platform::Point p, int id = 0) {
        platform::App::instance().injectTouch(id, phase, p.x, p.y);
        h->step();
    }
    void tapAt(platform::Point p) {
        touch(TouchPhase::BEGAN, p);
        touch(TouchPhase::ENDED, p);
    }
    // Items whose entries are shown and not found, in entry order.
    std::vector<int> shownItems() { return playsupport::shownItems(round()); }
    // A missing free point is recorded as a non-fatal failure and returned as false; callers wrap
    // the call in ASSERT_TRUE to stop there.
    bool tapItem(int k) {
        auto p = pointOn(k);
        EXPECT_TRUE(p.has_value()) << "no free point on item " << k;
        if (!p) return false;
        tapAt(*p);
        return true;
    }
    void waitForFlights() {
        // A round that has gone away also ends the wait, as there is then nothing left to fly. The
        // two extra frames let the screen act on the last landing.
        ASSERT_TRUE(h->stepUntil([&] { return !gs()._HOClass || round().flightsInProgress() == 0; }, 300));
        h->step(2);
    }
    // Finds every entry of the level, a slot-full at a time.
    void findAll() {
        // Entries come up a few at a time, and new ones only after the finds have landed, hence
        // the wait in every pass. Level 1 lists 12 and shows three, which makes about four passes;
        // the limit of 40 only keeps a stuck round from looping forever.
        for (int guard = 0; guard < 40 && !round().roundEnded(); ++guard) {
            for (int k : shownItems()) ASSERT_TRUE(tapItem(k));
            waitForFlights();
        }
        ASSERT_TRUE(round().roundEnded());
    }
    // The result dialog's Next Level button; the time bonus that dialog showed.
    int nextLevel() {
        // Read before the button is pressed, because afterwards the play screen belongs to the
        // next level.
        const int bonus = gs().bonusScore;
        playsupport::pressNextLevel(*h);
        return bonus;
    }

    std::unique_ptr<GameHarness> h;
};

// ---- level set-up -----------------------------------------------------------------------------

TEST_F(PlayTest, NewArcadeGameStartsAtLevelOneAndSavesIt) {
    // A score other than zero is planted so that the 0 expected below has to come from starting
    // the new game.
    ScoreManager::totalScore = 999;
    TGlobalClass::arcadeMode = true;
    TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
    TGlobalClass::newGame = true;
    // The fade is started by hand instead of through enterPlay, so that the loading text can be
    // read as soon as the play screen is current. The level values are checked only after settle.
    h->game().fadeToScreen(h->global().gameScreen);
    ASSERT_TRUE(h->stepUntil([&] { return h->currentScreen() == h->global().gameScreen.get(); }, 60));
    // The spaces make the level number stand alone, so a 10 or 12 in the text would not match.
    EXPECT_NE(h->game()._loading2->text().find(" 1 "), std::string::npos);
    EXPECT_NE(h->game()._loading2->text().find("\"Balcony\""), std::string::npos);
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(gs().currentLevelArcade, 1);
    EXPECT_EQ(gs().selectedPack, 0);
    EXPECT_EQ(gs().gameSet, 1);
    EXPECT_EQ(TGlobalClass::gameMode, ConstClass::CLASSIC_MODE);
    EXPECT_EQ(TGlobalClass::HOMode, ConstClass::PICTURE_MODE);
    EXPECT_DOUBLE_EQ(gs().totalTime, 120);
    EXPECT_NEAR(gs().gameDuration, 120, 0.5);
    EXPECT_DOUBLE_EQ(gs().recoverTime, 25);
    EXPECT_TRUE(gs().hasHint);
    EXPECT_EQ(ScoreManager::totalScore, 0);
    EXPECT_FALSE(TGlobalClass::newGame);
    auto& p = TSaveGame::currentPlayer;
    EXPECT_EQ(p.match3Level, 0);
    EXPECT_FALSE(p.startedMatch3);
    EXPECT_EQ(p.initScore, 0);
    // The save on disk already holds the campaign at level 1 with score 0.
    std::map<std::string, platform::StoreValue> onDisk;
    // The file itself is decoded, not the player data in memory, so pending writes have to be
    // finished first.
    platform::LocalStore::waitForWrites();
    ASSERT_TRUE(platform::LocalStore::decode(
        readText(platform::LocalStore(TSaveGame::MAIN_STORE_NAME).filePath()), onDisk));
    ASSERT_FALSE(onDisk["currentLevelArcade"].asList().empty());
    EXPECT_EQ(onDisk["currentLevelArcade"].asList()[0].asInt(), 1);
    EXPECT_EQ(onDisk["scoreArcade"].asList()[0].asInt(), 0);
    EXPECT_EQ(round().totalItems, 12);
    EXPECT_EQ(round().listedItemAr->size(), 12u);
}

TEST_F(PlayTest, LevelCodesSetModeSetClockItemsAndHint) {
    // One row for each level code, with what set-up must make of it. The code only labels a
    // failure; the level number drives the test. Sets 1, 2 and 3 are A, B and C, and the clock is
    // in seconds. Level 15, for example, must give an Express round on set B with 15 items, a 6
    // second clock and no hint.
    struct Case {
        int level;
        const char* code;
        int mode, style, set;
        double clock;
        int items;
        bool bonus, hint;
    };
    const Case cases[] = {
        {1, "CP", ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, 1, 120, 12, false, true},
        {3, "CS", ConstClass::CLASSIC_MODE, ConstClass::SILHOUETTE_MODE, 1, 180, 12, false, true},
        {8, "CW", ConstClass::CLASSIC_MODE, ConstClass::WORD_MODE, 1, 180, 12, false, true},
        {17, "A", ConstClass::CLASSIC_MODE, ConstClass::WORDANAGRAM_MODE, 1, 180, 12, false, true},
        {5, "B", ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, 2, 60, 15, true, true},
        {15, "E", ConstClass::EXPRESS_MODE, ConstClass::PICTURE_MODE, 2, 6, 15, false, false},
        {10, "H", ConstClass::SPECIAL_MODE, ConstClass::PICTURE_MODE, 3, 120, 20, false, true},
        {33, "F", ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, 1, 180, 10, false, true},
        {35, "MP", ConstClass::MEMORY_MODE, ConstClass::PICTURE_MODE, 2, 120, 6, false, true},
        {57, "MW", ConstClass::MEMORY_MODE, ConstClass::WORD_MODE, 1, 180, 7, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TGlobalClass::gameDifficulty = ConstClass::CASUAL_DIFFICULTY;  // Arcade must set Normal itself
        // Planted as true so that the false expected for the Express level must come from set-up
        // and not from an earlier row.
        gs().hasHint = true;
        arcadeLevel(c.level);
        EXPECT_EQ(TGlobalClass::gameMode, c.mode);
        EXPECT_EQ(TGlobalClass::HOMode, c.style);
        EXPECT_EQ(TGlobalClass::gameDifficulty, ConstClass::NORMAL_DIFFICULTY);
        EXPECT_EQ(gs().gameSet, c.set);
        EXPECT_DOUBLE_EQ(gs().totalTime, c.clock);
        EXPECT_EQ(gs().MAX_ITEMS, c.items);
        EXPECT_EQ(gs().bonusLevel, c.bonus);
        EXPECT_DOUBLE_EQ(gs().recoverTime, 25);
        EXPECT_EQ(gs().hasHint, c.hint);
        if (!c.hint) {
            EXPECT_DOUBLE_EQ(gs().hintTimer, 0);
        }
        // Each game mode plays on its own kind of round.
        HOClass* r = gs()._HOClass.get();
        switch (c.mode) {
            case ConstClass::EXPRESS_MODE: EXPECT_NE(dynamic_cast<HOClassExpress*>(r), nullptr); break;
            case ConstClass::SPECIAL_MODE: EXPECT_NE(dynamic_cast<HOClassSpecial*>(r), nullptr); break;
            case ConstClass::MEMORYFLASH_MODE: EXPECT_NE(dynamic_cast<HOClassMemoryFlash*>(r), nullptr); break;
            case ConstClass::MEMORY_MODE: EXPECT_NE(dynamic_cast<HOClassMemory*>(r), nullptr); break;
            default: EXPECT_NE(dynamic_cast<HOClassClassic*>(r), nullptr); break;
        }
        EXPECT_EQ(round().totalItems, c.items);
    }
}

TEST_F(PlayTest, ExtrasAndTrainingSetUpTheirScenesSetsAndLists) {
    // The training round walks all 45 scene item files.
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = ConstClass::DEBUG_MODE;
    TGlobalClass::HOMode = ConstClass::PICTURE_MODE;
    TGlobalClass::gameDifficulty = ConstClass::CASUAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    enterPlay();
    // Sets A and B alternate scene by scene, then all of set C follows. Scene n has A at 2(n-1), B
    // one later and C at 30+(n-1), so scene 15 has its B at 29 and its C at 44. The size check is
    // fatal because the lines below index the list.
    ASSERT_EQ(gs().packXMLDataAr.size(), 45u);
    EXPECT_EQ(gs().packXMLDataAr[0], "HO1_data_A.xml");
    EXPECT_EQ(gs().packXMLDataAr[1], "HO1_data_B.xml");
    EXPECT_EQ(gs().packXMLDataAr[29], "HO15_data_B.xml");
    EXPECT_EQ(gs().packXMLDataAr[30], "HO1_data_C.xml");
    EXPECT_EQ(gs().packXMLDataAr[44], "HO15_data_C.xml");
    EXPECT_EQ(gs().backgroundAr[29], "HO15_BG.eag");
    EXPECT_EQ(gs().backgroundAr[30], "HO1_BG.eag");
    EXPECT_EQ(gs().MAX_ITEMS, round().itemCounting);

    // An Extras Classic game on Challenge plays set B; its first round is never a bonus round.
    TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
    TGlobalClass::gameDifficulty = ConstClass::CHALLENGE_DIFFICULTY;
    TGlobalClass::newGame = true;
    // Planted as true, so that the new game has to clear it.
    gs().bonusLevel = true;
    enterPlay();
    EXPECT_EQ(gs().gameSet, 2);
    EXPECT_EQ(gs().selectedPack, 0);
    EXPECT_FALSE(gs().bonusLevel);
    EXPECT_DOUBLE_EQ(gs().totalTime, 60);

    // A new Survival game: Normal, set A, 300 s, a random scene.
    TGlobalClass::gameMode = ConstClass::SURVIVAL_MODE;
    TGlobalClass::gameDifficulty = ConstClass::CASUAL_DIFFICULTY;
    TGlobalClass::newGame = true;
    enterPlay();
    EXPECT_EQ(TGlobalClass::gameDifficulty, ConstClass::NORMAL_DIFFICULTY);
    EXPECT_EQ(gs().gameSet, 1);
    EXPECT_DOUBLE_EQ(gs().totalTime, 300);
    // Only a range is checked because the style is not fixed. This relies on the style constants
    // being numbered with picture first and word last.
    EXPECT_GE(TGlobalClass::HOMode, ConstClass::PICTURE_MODE);
    EXPECT_LE(TGlobalClass::HOMode, ConstClass::WORD_MODE);
}

TEST_F(PlayTest, ShippedLevelListIsValidAndBrokenListsAreRefused) {
    const std::string xml = readText(std::string(GLOAM_TEST_FIXTURES_DIR) + "/../../data/arcade.xml");
    pugi::xml_document doc;
    ASSERT_TRUE(platform::AssetManager::parseXml(xml, doc));
    std::string err;
    EXPECT_TRUE(GameScreen::validateLevelList(doc, &err)) << err;

    // Each pair spoils one thing: a scene beyond the 15 there are, an unknown mode letter, an
    // unknown style letter, an entry that must stay empty being filled, and a level missing
    // altogether. The replacement touches the first match only, so the rest of the list stays
    // valid.
    const std::pair<std::string, std::string> breaks[] = {
        {"<pack>1</pack><sets>A</sets><HOmode>CP</HOmode>", "<pack>16</pack><sets>A</sets><HOmode>CP</HOmode>"},
        {"<pack>1</pack><sets>A</sets><HOmode>CP</HOmode>", "<pack>1</pack><sets>A</sets><HOmode>XP</HOmode>"},
        {"<pack>1</pack><sets>A</sets><HOmode>CP</HOmode>", "<pack>1</pack><sets>A</sets><HOmode>CQ</HOmode>"},
        {"<pack></pack><sets></sets><HOmode></HOmode>", "<pack>1</pack><sets>A</sets><HOmode>CP</HOmode>"},
        {"<level><pack>1</pack><sets>A</sets><HOmode>CP</HOmode></level>", ""},
    };
    for (const auto& [from, to] : breaks) {
        std::string bad = xml;
        // If the shipped list no longer holds the text, find returns npos and replace throws, so
        // the test fails instead of passing on an unchanged list.
        bad.replace(bad.find(from), from.size(), to);
        pugi::xml_document d;
        // The spoiled text must still parse, so that the refusal below comes from
        // validateLevelList and not from the XML parser.
        ASSERT_TRUE(platform::AssetManager::parseXml(bad, d));
        EXPECT_FALSE(GameScreen::validateLevelList(d, &err)) << to;
    }
}

TEST_F(PlayTest, ALevelIsBuiltInTheFrameAfterItsLastFileIsLoaded) {
    // Built in the frame that loaded its last file, that frame would take the time of both.
    TGlobalClass::arcadeMode = true;
    TGlobalClass::newGame = true;
    h->game().fadeToScreen(h->global().gameScreen);
    // The level counts as built once _HOClass is set. That works only on a freshly booted game,
    // where no earlier round is there to make it true from the start.
    playsupport::expectBuiltInTheFrameAfterItsLastFile(*h, [&] { return gs()._HOClass != nullptr; });
    EXPECT_EQ(h->currentScreen(), h->global().gameScreen.get());
}

TEST_F(PlayTest, ALevelWhoseFilesFailToLoadGoesBackToTheTitleScreen) {
    // The folder is changed before the fade starts, so every graphic of the level is looked for in
    // the wrong place. It is put back once the title screen is current.
    h->global().graphicsPath = "data/graphic/none/";
    TGlobalClass::arcadeMode = true;
    TGlobalClass::newGame = true;
    h->game().fadeToScreen(h->global().gameScreen);
    ASSERT_TRUE(h->stepUntil([&] { return h->currentScreen() == h->global().gameScreen.get(); }, 900));
    // The player is told, and the message stands until a tap.
    ASSERT_TRUE(h->stepUntil([&] { return gs().failureMessage() && !h->fading(); }, 900));
    EXPECT_NE(gs().failureMessage()->text().find("could not be loaded"), std::string::npos);
    // Two seconds pass without a tap to show that the message does not go away by itself.
    h->step(120);
    EXPECT_EQ(h->currentScreen(), h->global().gameScreen.get());
    h->tap(512, 300);
    ASSERT_TRUE(h->stepUntil([&] { return h->currentScreen() == h->global()._mainMenuScreen.get(); }, 900));
    // The loading overlay says it again while the title screen comes in.
    EXPECT_NE(h->game()._loading2->text().find("could not be loaded"), std::string::npos);
    h->global().graphicsPath = "data/graphic/hd/";
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(h->currentScreen(), h->global()._mainMenuScreen.get());
    EXPECT_EQ(gs()._HOClass, nullptr);
}

// ---- taps -------------------------------------------------------------------------------------

TEST_F(PlayTest, ADragOfMoreThanTwentyFivePixelsIsNeitherAFindNorAMiss) {
    newArcadeGame();
    closeDialog();
    const int k = shownItems().at(0);
    auto p = pointOn(k);
    ASSERT_TRUE(p);
    touch(TouchPhase::BEGAN, *p);
    touch(TouchPhase::MOVED, {p->x + 26, p->y});
    // The finger comes back to where it began before it lifts, so the 26 pixel excursion must be
    // remembered; comparing only the start and end points would take this for a tap.
    touch(TouchPhase::MOVED, *p);
    touch(TouchPhase::ENDED, *p);
    EXPECT_FALSE(round().itemHOAr[k]->found);
    EXPECT_EQ(round().missClickCount, 0);

    touch(TouchPhase::BEGAN, *p);
    // Exactly 25 pixels on both axes is still a tap. The straight distance is about 35, so the
    // limit holds for each axis on its own.
    touch(TouchPhase::MOVED, {p->x + 25, p->y + 25});
    touch(TouchPhase::ENDED, {p->x + 25, p->y + 25});
    EXPECT_TRUE(round().itemHOAr[k]->found);
}

TEST_F(PlayTest, LiftingAFingerAfterAnotherTouchBeganElsewhereDoesNothing) {
    newArcadeGame();
    closeDialog();
    const auto shown = shownItems();
    ASSERT_GE(shown.size(), 2u);
    auto a = pointOn(shown[0]), b = pointOn(shown[1]);
    ASSERT_TRUE(a && b);
    touch(TouchPhase::BEGAN, *a, 0);
    touch(TouchPhase::BEGAN, *b, 1);
    // The second touch has taken over, so lifting the first counts neither as a find nor as a
    // miss. Only the lift of finger 1 is acted on.
    touch(TouchPhase::ENDED, *a, 0);
    EXPECT_FALSE(round().itemHOAr[shown[0]]->found);
    EXPECT_EQ(round().missClickCount, 0);
    touch(TouchPhase::ENDED, *b, 1);
    EXPECT_TRUE(round().itemHOAr[shown[1]]->found);
}

TEST_F(PlayTest, FindsRaiseTheClickSoundAndAMissStartsItAgain) {
    newArcadeGame();
    closeDialog();
    const auto shown = shownItems();
    ASSERT_EQ(shown.size(), 3u);
    const char* expected[] = {"click2", "click3", "click4"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tapItem(shown[i]));
        EXPECT_EQ(round().lastSound, expected[i]);
    }
    EXPECT_EQ(ScoreManager::totalScore, 600);  // 200 a find at Normal
    auto bg = backgroundPoint();
    ASSERT_TRUE(bg);
    tapAt(*bg);
    EXPECT_EQ(round().missClickCount, 1);
    // All three shown entries have been found, so the next ones come up only after the flights
    // land.
    waitForFlights();
    const auto next = shownItems();
    ASSERT_FALSE(next.empty());
    ASSERT_TRUE(tapItem(next[0]));
    EXPECT_EQ(round().lastSound, "click2");
    EXPECT_EQ(round().missClickCount, 0);
}

TEST_F(PlayTest, TheFifthMissInARowBringsThePenalty) {
    newArcadeGame();
    closeDialog();
    auto bg = backgroundPoint();
    ASSERT_TRUE(bg);
    for (int i = 0; i < 4; ++i) tapAt(*bg);
    EXPECT_FALSE(gs().penaltyQuad->visible());
    tapAt(*bg);
    EXPECT_TRUE(gs().penaltyQuad->visible());
    // The count does not stay at 5, nor does it go back to 0: after the penalty it stands at 1.
    EXPECT_EQ(round().missClickCount, 1);
    // Three seconds at 60 frames each, with five frames to spare.
    h->step(3 * 60 + 5);
    EXPECT_FALSE(gs().penaltyQuad->visible());
}

TEST_F(PlayTest, TheHintRevealsAShownEntryThenRechargesFasterWithFinds) {
    newArcadeGame();
    closeDialog();
    const auto shown = shownItems();
    ASSERT_TRUE(gs().hasHint);
    tapAt({101.5f, 531});
    EXPECT_FALSE(gs().hasHint);
    EXPECT_TRUE(gs().usingHint);
    EXPECT_LT(gs().hintTimer, 0.05);  // emptied, then two frames of charge
    EXPECT_FALSE(gs().hintText->visible());
    EXPECT_NE(std::find(shown.begin(), shown.end(), static_cast<int>(round().revealedIdx)), shown.end());
    // Without charge the button does nothing.
    const unsigned int revealed = round().revealedIdx;
    tapAt({101.5f, 531});
    EXPECT_EQ(round().revealedIdx, revealed);
    // A find while charging brings the charge a second nearer.
    const double before = gs().hintTimer;
    // Taps an entry other than the revealed one. The tap takes two frames, so the timer gains one
    // second for the find plus 2/60 of ordinary charging.
    ASSERT_TRUE(tapItem(shown[0] == static_cast<int>(revealed) ? shown[1] : shown[0]));
    EXPECT_NEAR(gs().hintTimer - before, 1 + 2.0 / 60, 1e-6);
    h->step(25 * 60);
    EXPECT_TRUE(gs().hasHint);
    EXPECT_TRUE(gs().hintText->visible());
}

// The skull light over the clock pulses down to 0.4 and back up, 2 s each way, for as long as the
// level lasts, also while the game is paused. (Eighth-second frames: each leg ends on a frame.)
TEST_F(PlayTest, TheSkullLightPulsesEveryFourSecondsAlsoWhilePaused) {
    newArcadeGame();
    closeDialog();
    auto& light = *gs().lighting;
    auto alphaAfter = [&](double seconds) {
        h->stepSeconds(seconds, 0.125);
        return light.alpha();
    };
    // Looks for the low point for at most 40 frames, or 5 seconds, which is longer than a whole 4
    // second cycle. From there the light is halfway up after one second, 0.4 + 0.6 / 2 = 0.7, and
    // full after two.
    for (int frame = 0; frame < 40 && light.alpha() > 0.4f; ++frame) alphaAfter(0.125);
    ASSERT_FLOAT_EQ(light.alpha(), 0.4f);  // the end of a leg down
    gs().pauseGame();
    for (int cycle = 0; cycle < 3; ++cycle) {
        EXPECT_NEAR(alphaAfter(1.0), 0.7f, 1e-4) << cycle;
        EXPECT_NEAR(alphaAfter(1.0), 1.0f, 1e-4) << cycle;
        EXPECT_NEAR(alphaAfter(1.0), 0.7f, 1e-4) << cycle;
        EXPECT_NEAR(alphaAfter(1.0), 0.4f, 1e-4) << cycle;
    }
}

// ---- the clock's end --------------------------------------------------------------------------

TEST_F(PlayTest, TimeOutWaitsForEveryFlightAndEndsTheRoundOnce) {
    newArcadeGame();
    closeDialog();
    const auto shown = shownItems();
    ASSERT_TRUE(tapItem(shown[0]));
    // The gap of 20 frames makes the two finds land at different times, so there is a moment with
    // one landed and one still flying.
    h->step(20);
    ASSERT_TRUE(tapItem(shown[1]));
    gs().gameDuration = 0.05;
    // The first landing comes while the second find still flies: nothing may end yet.
    ASSERT_TRUE(h->stepUntil([&] { return round().itemDisplayAr[shown[0]]->x() == -200; }, 200));
    EXPECT_GT(round().flightsInProgress(), 0);
    EXPECT_LT(gs().gameDuration, 0);
    EXPECT_FALSE(gs().gameOver);
    waitForFlights();
    h->step(2);
    EXPECT_TRUE(gs().gameOver);
    EXPECT_TRUE(round().roundEnded());
    EXPECT_EQ(dialogs().activeState, TWindowState::ARCADE_LEVEL_FAILED);
}

TEST_F(PlayTest, ALastFindLandingAfterTheClockRanOutCompletesTheLevel) {
    newArcadeGame();
    closeDialog();
    // totalItems counts down the entries still to find, so with 1 left the next find is the last.
    // It is tapped before the clock is cut short and lands after the clock has run out.
    round().totalItems = 1;  // as if eleven entries were found already
    ASSERT_TRUE(tapItem(shownItems().at(0)));
    gs().gameDuration = 0.05;
    waitForFlights();
    h->step(5);
    EXPECT_FALSE(gs().gameOver);
    EXPECT_TRUE(round().roundEnded());
    EXPECT_EQ(dialogs().activeState, TWindowState::ARCADE_LEVEL_COMPLETE);
}

TEST_F(PlayTest, LeavingBeforeTheCampaignEndDialogCancelsIt) {
    TGlobalClass::arcadeMode = true;
    arcadeLevel(150);
    closeDialog();
    round().totalItems = 0;
    // The achievement is unlocked at once, but the closing dialog follows about two seconds later.
    // The three seconds run below would therefore show it if leaving the screen had not cancelled
    // it.
    round().onLevelComplete();
    EXPECT_TRUE(TSaveGame::currentPlayer.unlocked.at(Achievement::MISSION_ACCOMPLISHED));
    EXPECT_NE(dialogs().activeState, TWindowState::ARCADE_COMPLETE_ALL);
    h->game().fadeToScreen(h->global()._mainMenuScreen);
    h->step(3 * 60);
    EXPECT_NE(dialogs().activeState, TWindowState::ARCADE_COMPLETE_ALL);
}

// ---- level advance and resume ------------------------------------------------------------------

TEST_F(PlayTest, LevelAdvanceGoesToTheMiniGameAfterLevelFourAndToPlayOtherwise) {
    arcadeLevel(3);
    closeDialog();
    playsupport::completeByEscape(*h);
    nextLevel();
    // The mini-game takes the place of level 4, so completing level 3 leads there with the level
    // number already raised.
    EXPECT_EQ(h->currentScreen(), h->global()._match3Screen.get());
    EXPECT_EQ(gs().currentLevelArcade, 4);
    // The mini-game skipped on its start dialog: level 5 follows on the play screen.
    ASSERT_TRUE(playsupport::pressButton(*h, TNonStateButton::SKIP_BUTTON));
    ASSERT_TRUE(playsupport::pressButton(*h, TNonStateButton::YES_BUTTON));
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(h->currentScreen(), h->global().gameScreen.get());
    EXPECT_EQ(gs().currentLevelArcade, 5);
    EXPECT_EQ(gs().selectedPack, 0);  // level 5 is on scene 1, set B, a bonus level
    EXPECT_EQ(gs().gameSet, 2);
    EXPECT_TRUE(gs().bonusLevel);
}

TEST_F(PlayTest, SaveOnExitThenContinueRestoresTheLevel) {
    newArcadeGame();
    closeDialog();
    const auto shown = shownItems();
    ASSERT_TRUE(tapItem(shown[0]));
    ASSERT_TRUE(tapItem(shown[1]));
    waitForFlights();
    h->step(30);
    gs().saveOnExit();
    // A copy, because restart destroys the round that owns the list.
    const IntList listed = *round().listedItemAr;
    const double left = gs().gameDuration;
    const int score = ScoreManager::totalScore;
    restart();
    continueArcade();
    EXPECT_NEAR(gs().gameDuration, left, 1e-9);  // the clock stands still under the help page
    closeDialog();
    EXPECT_EQ(gs().currentLevelArcade, 1);
    EXPECT_EQ(*round().listedItemAr, listed);
    EXPECT_TRUE(round().itemHOAr[shown[0]]->found);
    EXPECT_TRUE(round().itemHOAr[shown[1]]->found);
    EXPECT_EQ(round().itemFoundCount, 2);
    EXPECT_EQ(round().totalItems, 10);
    EXPECT_EQ(ScoreManager::totalScore, score);
    // The found entries are not shown again.
    for (int k : shownItems()) EXPECT_FALSE(k == shown[0] || k == shown[1]);
}

TEST_F(PlayTest, DamagedSavedListsAreCheckedOrDrawnAfresh) {
    newArcadeGame();
    const int valid = round().listedItemAr->at(0);
    auto& p = TSaveGame::currentPlayer;
    // Of the three entries only the last is an item of the scene. Set-up drops 9999 and -1, so one
    // item is left to find, and the found list, which holds nothing but 5000, ends up empty.
    p.listedItemArArcade = std::make_shared<IntList>(IntList{9999, -1, valid});
    p.itemFoundArArcade = std::make_shared<IntList>(IntList{5000});
    p.currentLevelArcade = 1;
    p.forceNewGame = false;
    continueArcade();
    EXPECT_EQ(*round().listedItemAr, IntList{valid});
    EXPECT_EQ(round().totalItems, 1);
    EXPECT_TRUE(round().itemFoundAr->empty());

    // With no usable entry left, the saved list is given up and a full set of 12 is drawn.
    p.listedItemArArcade = std::make_shared<IntList>(IntList{9999});
    continueArcade();
    EXPECT_EQ(round().listedItemAr->size(), 12u);
    EXPECT_EQ(round().totalItems, 12);
}

TEST_F(PlayTest, AResumedWordLevelRecountsItsEntriesLeft) {
    arcadeLevel(8);  // "CW"
    closeDialog();
    ASSERT_EQ(TGlobalClass::HOMode, ConstClass::WORD_MODE);
    ASSERT_TRUE(tapItem(shownItems().at(0)));
    waitForFlights();
    gs().saveOnExit();
    TSaveGame::currentPlayer.totalItemsArcade = 99;  // left so by another game
    continueArcade();
    int open = 0;
    // Entries are counted, not listed items, because in a word level one entry can stand for
    // several items of the same name.
    for (auto& e : round().itemTextUIAr)
        if (!e->itemIsFound) ++open;
    EXPECT_EQ(round().totalItems, open);
    EXPECT_EQ(TSaveGame::currentPlayer.totalItemsArcade, open);
    EXPECT_LT(open, 12);
}

TEST_F(PlayTest, ArcadeLevelsOneToThreeAreFoundByTappingAndContinueResumesAfterARestart) {
    newArcadeGame();
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(gs().currentLevelArcade, level);
        closeDialog();
        findAll();
        EXPECT_EQ(dialogs().activeState, TWindowState::ARCADE_LEVEL_COMPLETE);
        // Level 1 leads to level 2 and level 2 to level 3, so the loop ends on level 3 with its
        // opening dialog still to close.
        EXPECT_GT(nextLevel(), 0);  // the time bonus of the level just completed
    }
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 2);  // one star a level below 6
    // Level 3: two finds, then the player goes to the main menu and quits.
    ASSERT_EQ(gs().currentLevelArcade, 3);
    closeDialog();
    const auto shown = shownItems();
    ASSERT_TRUE(tapItem(shown[0]));
    ASSERT_TRUE(tapItem(shown[1]));
    waitForFlights();
    const int score = ScoreManager::totalScore;
    // A fatal failure inside a helper only returns from that helper; the wrapper stops the test
    // here too. This time the level is saved by leaving through the menu, not by calling
    // saveOnExit directly.
    ASSERT_NO_FATAL_FAILURE(playsupport::leaveToTitle(*h));
    restart();
    EXPECT_EQ(TSaveGame::currentPlayer.currentLevelArcade, 3);
    continueArcade();
    EXPECT_EQ(gs().currentLevelArcade, 3);
    EXPECT_EQ(ScoreManager::totalScore, score);
    EXPECT_EQ(round().itemFoundCount, 2);
    closeDialog();
    findAll();
    EXPECT_EQ(dialogs().activeState, TWindowState::ARCADE_LEVEL_COMPLETE);
}

}  // namespace
