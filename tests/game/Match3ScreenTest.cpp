// The match-3 screen driven through the real game: drags on the tiles, cascades, the end of a
// play, the saved board and the pause.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <vector>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "Match3Board.h"
#include "Match3MiniGame.h"
#include "PlaySupport.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace {

using platform::TouchPhase;

// Kinds in play and targets of the fixture plays.
const std::vector<int> IN_PLAY = {1, 2, 4, 5, 7, 9};
// The first target is kind 1, the kind of the prepared run, so the opening drag of a seeded play
// counts toward target 0.
const std::vector<int> TARGETS = {1, 2, 4};
constexpr int RUN_KIND = 1;

// A board on which nothing stands in line and no swap makes a run, except the one prepared:
// kind 1 at (0,0), (1,0) and (2,1), so dragging (2,1) up makes a row of three.
std::vector<int> fixtureBoard() {
    // The kinds cycle along each row, so neighbours in a row always differ, and down a column two
    // of them alternate: column 0 reads 5, 9, 5, 9. No swap of neighbours can line up three in
    // this pattern.
    const int bg[4] = {5, 7, 9, 2};
    std::vector<int> kinds(64);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) kinds[col * 8 + row] = bg[(col + 2 * row) % 4];
    // The index is column * 8 + row, the order of the saved board. The 1 at (2,1) replaces a 5,
    // and the drag up exchanges it with the 9 at (2,0), which leaves 1, 1, 1 at the left of row 0.
    kinds[0 * 8 + 0] = RUN_KIND;
    kinds[1 * 8 + 0] = RUN_KIND;
    kinds[2 * 8 + 1] = RUN_KIND;
    return kinds;
}

// The defaults describe a play in its middle: nothing collected yet, 30 wanted of each target and
// 20 moves to go. A test overrides just the fields it is about and hands the rest to seedPlay() as
// they are.
struct SavedPlay {
    std::vector<int> board = fixtureBoard();
    std::vector<int> current = {0, 0, 0};
    std::vector<int> total = {30, 30, 30};
    std::vector<bool> fulfilled = {false, false, false};
    int movesLeft = 20;
};

// A value of a store as its file on disk holds it now.
platform::StoreValue onDisk(const std::string& store, const std::string& key) {
    // Pending writes must reach the file first, or the test would read the state before the last
    // save.
    platform::LocalStore::waitForWrites();
    // The probe is used for its file path alone. The text is decoded into a separate map, so the
    // answer comes from the file and not from values a store holds in memory.
    platform::LocalStore probe(store);
    std::ifstream in(probe.filePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, platform::StoreValue> values;
    platform::LocalStore::decode(text.str(), values);
    // For a key the file lacks, operator[] yields a default-constructed value rather than an
    // error, so a missing key shows up in the caller's check.
    return values[key];
}

// Gives the screen the global object holds at the moment of the call. A test that boots a second
// game has to call it again instead of keeping the earlier reference.
Match3MiniGame& screen() { return *vorn::Global::getInstance()->_match3Screen; }

// Each test gets its own booted game. The usual order is makeProfile(), then seedPlay() for a play
// in progress, then enter(), then closeStartDialog(). Without seedPlay() the screen deals a fresh
// play.
class Match3Screen : public ::testing::Test {
protected:
    void SetUp() override { boot(); }

    // With an empty seedDir no save directory is handed over. To boot again within a test, reset h
    // first: make_unique builds the new harness before the assignment destroys the old one, so two
    // games would otherwise exist at once.
    void boot(const std::string& seedDir = "") {
        GameHarness::Options o;
        o.seedSaveDir = seedDir;
        h = std::make_unique<GameHarness>(o);
        ASSERT_TRUE(h->boot());
    }

    // An Arcade game standing at its first mini-game (level 4).
    void makeProfile() {
        TSaveGame::usedSlot[0] = true;
        TSaveGame::playerName[0] = "Mia";
        TSaveGame::loadPlayer(0);
        auto& p = TSaveGame::currentPlayer;
        p.startedArcade = true;
        p.currentLevelArcade = 4;
        // The 1000 points are the base of the score checks: a run of three that brings at least 60
        // is tested as 1000 + 60.
        p.scoreArcade = 1000;
        p.initScore = 1000;
        p.match3Level = 0;
        TSaveGame::save();
    }

    // The profile holds a play in progress, as a save would have left it.
    void seedPlay(const SavedPlay& s) {
        // Works on the current player, so makeProfile() has to run before it, and enter() after
        // it, since the screen reads these fields when it is built.
        auto& p = TSaveGame::currentPlayer;
        p.startedMatch3 = true;
        p.tileSavedArMatch3 = s.board;
        p.targetTypeMatch3 = TARGETS;
        p.targetTotalMatch3 = s.total;
        p.targetCurrentMatch3 = s.current;
        p.targetFulfilledMatch3 = s.fulfilled;
        p.availableTypeMatch3 = IN_PLAY;
        // The sum of the three targets, 90 with the defaults and 30 in the win test, which keeps
        // the total consistent with whatever targets the test chose.
        p.totalItemsMatch3 = s.total[0] + s.total[1] + s.total[2];
        p.maxChanceMatch3 = 60;
        p.minTargetMatch3 = 1;
        p.totalMoveLeft = s.movesLeft;
        TSaveGame::save();
    }

    // Continues the saved Arcade game on the match-3 screen, as the Arcade dialog does.
    void enter() {
        TGlobalClass::arcadeMode = true;
        // The flag marks the entry as a continued game. Building the screen consumes it, which the
        // first test checks.
        TGlobalClass::loadGame = true;
        h->game().fadeToScreen(h->global()._match3Screen);
        // Being built is not enough: the fade has to be over as well before a test sends touches.
        // A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(h->stepUntil([] { return screen().ready && !vorn::Global::getInstance()->_onFade; }, 900));
    }

    // Closes whatever dialog shows, as its button would.
    void closeStartDialog() {
        auto& wd = TGlobalClass::_windowDisplay;
        // Hiding the windows does not resume a paused board; the pause test calls resumeGame()
        // itself. The step at the end lets the screen run one frame with the dialog gone.
        wd->hideAllWindow(vorn::Global::GAMESCREEN_ID);
        wd->_blackScreen->setVisible(false);
        h->step();
    }

    // The rescue the dialog object gives when RESCUE opens; a second call changes nothing.
    void giveRescue() {
        TGlobalClass::onRewardVideoComplete();
        closeStartDialog();
    }

    static std::string movesText(int moves) { return TGlobalClass::getText("G_match3_moves_text") + " : " + std::to_string(moves); }

    // Sends one touch phase per frame, so the game sees press, move and release separately. From
    // (2,1) to (2,0) the finger moves 0 across and 69.2 up.
    void drag(Match3Cell from, Match3Cell to) {
        auto& app = platform::App::instance();
        const float x = static_cast<float>(Match3Board::slotX(from.col));
        const float y = static_cast<float>(Match3Board::slotY(from.row));
        app.injectTouch(0, TouchPhase::BEGAN, x, y);
        h->step();
        app.injectTouch(0, TouchPhase::MOVED, x + 68.5f * (to.col - from.col), y + 69.2f * (to.row - from.row));
        h->step();
        // The finger is lifted back at the starting slot, so the swap has to come from the move
        // and not from where the touch ends.
        app.injectTouch(0, TouchPhase::ENDED, x, y);
        h->step();
    }

    // Until no tile moves and no cascade step or reshuffle is due.
    bool settleBoard(int maxFrames = 1200) {
        // Returns false when maxFrames pass first, which is why callers assert the result. A
        // cascade pauses between its steps, so the board's flags are asked along with the tiles
        // themselves.
        return h->stepUntil(
            [] {
                const Match3Board& b = screen().board();
                if (b.anyTileBusy() || b.isSwapping() || b.moveTile() || screen().isReshuffling() ||
                    b.endDecisionPending())
                    return false;
                // The comparison is exact: a tile counts as landed when its y equals the slot's y,
                // not when it is close to it.
                for (int id = 0; id < 64; ++id)
                    if (b.tile(id).y != Match3Board::slotY(b.tile(id).row)) return false;
                return true;
            },
            maxFrames);
    }

    // Once a banner has run (2.5 s) its dialog is open.
    void runBanner() { h->step(170); }

    // Reads the kinds from the tile objects on the screen, not from the board's own data. The
    // order matches boardRecord(), so comparing the two shows whether picture and model agree.
    std::vector<int> shownKinds() {
        std::vector<int> kinds(64);
        for (int col = 0; col < 8; ++col)
            for (int row = 0; row < 8; ++row) kinds[col * 8 + row] = screen().tileAt(col, row)->type;
        return kinds;
    }

    unsigned int activeState() { return TGlobalClass::_windowDisplay->activeState; }

    // Destroyed with the fixture object, of which the test framework makes a new one per test, so
    // one test's game is not handed to the next.
    std::unique_ptr<GameHarness> h;
};

TEST_F(Match3Screen, BuildDealsAFreshPlaySavedWithItsFlagAndOpensTheStartDialog) {
    makeProfile();
    enter();
    Match3MiniGame& m3 = screen();
    const auto& p = TSaveGame::currentPlayer;
    EXPECT_EQ(h->global().currentSceneID, vorn::Global::MATCH3SCREEN_ID);
    EXPECT_EQ(TGlobalClass::gameMode, ConstClass::MATCH3_MODE);
    EXPECT_EQ(platform::App::instance().frameRate(), 30);
    EXPECT_FALSE(TGlobalClass::loadGame);
    EXPECT_EQ(ScoreManager::totalScore, 1000);
    EXPECT_EQ(activeState(), static_cast<unsigned>(TWindowState::MATCH3_START));
    EXPECT_FALSE(m3.restoredPlay());
    EXPECT_EQ(m3.totalMoves, 35);
    EXPECT_EQ(m3.targetTotal[0] + m3.targetTotal[1] + m3.targetTotal[2], 60);

    // The fresh board is in the profile together with the flag, so a restart continues it.
    EXPECT_TRUE(p.startedMatch3);
    // The profile is compared with the live board, because a fresh deal has no fixed kinds to
    // expect.
    EXPECT_EQ(p.tileSavedArMatch3, m3.board().boardRecord());
    EXPECT_EQ(p.targetTypeMatch3, m3.targetType);
    EXPECT_TRUE(onDisk("Gloamstead", "startedMatch3").asList()[0].asBool());

    EXPECT_EQ(shownKinds(), m3.board().boardRecord());
    EXPECT_EQ(m3.targetPreviewTextAr[0]->text(), "0/" + std::to_string(m3.targetTotal[0]));
    EXPECT_EQ(m3.moveLeftText->text(), movesText(35));
    EXPECT_EQ(m3.muteIcon->visible(), h->global().Mute());
    EXPECT_NE(m3.soundIcon->visible(), h->global().Mute());
}

TEST_F(Match3Screen, TheBoardIsBuiltInTheFrameAfterItsLastFileIsLoaded) {
    makeProfile();
    // These are the steps of enter() written out. enter() would run on until the fade is over,
    // past the single frame this test is about.
    TGlobalClass::arcadeMode = true;
    TGlobalClass::loadGame = true;
    h->game().fadeToScreen(h->global()._match3Screen);
    playsupport::expectBuiltInTheFrameAfterItsLastFile(*h, [] { return screen().ready; });
    EXPECT_EQ(h->currentScreen(), h->global()._match3Screen.get());
}

TEST_F(Match3Screen, ASwapWithoutARunIsUndoneAndCostsNoMove) {
    makeProfile();
    seedPlay({});
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();
    const std::vector<int> before = m3.board().boardRecord();
    // Keeps the tile object itself, so that the test can tell the same tile coming back from
    // another tile of the same kind.
    Match3Object* a = m3.tileAt(4, 4);

    // Exchanges a 5 with the 7 to its right, which lines up nothing, so the pair has to go back.
    drag({4, 4}, {5, 4});
    EXPECT_TRUE(m3.board().isSwapping());
    // A second drag during the animation is not taken.
    drag({0, 7}, {0, 6});
    ASSERT_TRUE(settleBoard());

    EXPECT_EQ(m3.board().totalMoveLeft(), 20);
    EXPECT_EQ(m3.board().boardRecord(), before);
    EXPECT_EQ(m3.tileAt(4, 4), a);
    EXPECT_FLOAT_EQ(a->x(), static_cast<float>(Match3Board::slotX(4)));
    EXPECT_FLOAT_EQ(a->y(), static_cast<float>(Match3Board::slotY(4)));
    EXPECT_EQ(m3.moveLeftText->text(), movesText(20));
}

TEST_F(Match3Screen, ACascadeCountsTargetsScoresAndSpendsOneMove) {
    makeProfile();
    seedPlay({});
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();

    drag({2, 1}, {2, 0});
    ASSERT_TRUE(settleBoard());

    const int collected = m3.board().targetCurrent()[0];
    // Lower bounds, since the tiles that fall in afterwards may form further runs. The prepared
    // run alone gives three of target 0.
    EXPECT_GE(collected, 3);
    EXPECT_EQ(m3.targetPreviewTextAr[0]->text(), std::to_string(collected) + "/30");
    EXPECT_GE(ScoreManager::totalScore, 1000 + 60);
    EXPECT_LE(m3.board().totalMoveLeft(), 20 - 1 + 10);  // one spent; later runs may win some back
    EXPECT_EQ(m3.moveLeftText->text(), movesText(m3.board().totalMoveLeft()));
    // The landed board is what the screen shows, every tile in its slot.
    EXPECT_EQ(shownKinds(), m3.board().boardRecord());
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) {
            EXPECT_FLOAT_EQ(m3.tileAt(col, row)->y(), static_cast<float>(Match3Board::slotY(row)));
            EXPECT_FLOAT_EQ(m3.tileAt(col, row)->scaleX(), 1.0f);
        }
}

TEST_F(Match3Screen, AWinAddsAHundredPerMoveLeftAndOpensTheLevelCompleteDialog) {
    makeProfile();
    SavedPlay s;
    s.total = {10, 10, 10};
    // Two targets are already met and the first lacks three, exactly what the prepared run brings:
    // 7 + 3 = 10.
    s.current = {7, 10, 10};
    s.fulfilled = {false, true, true};
    s.movesLeft = 7;
    seedPlay(s);
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();

    drag({2, 1}, {2, 0});
    ASSERT_TRUE(h->stepUntil([&] { return m3.board().ended(); }, 1200));
    const int movesLeft = m3.board().totalMoveLeft();
    // The winning drag costs one of the seven moves, so six is the least that can remain. That
    // makes a bonus of 600 and a score of at least 1000 + 60 + 600 = 1660.
    EXPECT_GE(movesLeft, 6);
    EXPECT_EQ(m3.convertedBonus, 100 * movesLeft);
    EXPECT_GE(ScoreManager::totalScore, 1000 + 60 + m3.convertedBonus);
    const auto& p = TSaveGame::currentPlayer;
    EXPECT_FALSE(p.startedMatch3);
    EXPECT_EQ(p.match3Level, 1);
    EXPECT_EQ(m3.match3Level, 1);

    runBanner();
    EXPECT_EQ(activeState(), TWindowState::ARCADE_LEVEL_COMPLETE);
    EXPECT_EQ(p.initScore, ScoreManager::totalScore);
    EXPECT_FALSE(onDisk("Gloamstead", "startedMatch3").asList()[0].asBool());
    // The play is over: no drag is taken and a save leaves the profile's board alone.
    EXPECT_FALSE(m3.board().acceptsTouch(m3.board().tileIdAt(3, 3)));
    m3.saveGame();
    // Both values are still the seeded ones. The board and the move count of the finished play
    // reached the profile neither through the win nor through this save.
    EXPECT_EQ(p.tileSavedArMatch3, s.board);
    EXPECT_EQ(p.totalMoveLeft, 7);
}

TEST_F(Match3Screen, RunningOutOfMovesOpensTheRescueOnceThenTheFailedDialog) {
    makeProfile();
    SavedPlay s;
    // The prepared run spends the last move while its target stays far from the 30 wanted, so the
    // play runs out instead of being won.
    s.movesLeft = 1;
    seedPlay(s);
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();

    drag({2, 1}, {2, 0});
    ASSERT_TRUE(h->stepUntil([&] { return activeState() == TWindowState::RESCUE; }, 1200));
    giveRescue();
    EXPECT_TRUE(m3.board().rescued());
    EXPECT_FALSE(m3.board().gameover());
    EXPECT_EQ(m3.board().totalMoveLeft(), 35);
    EXPECT_EQ(m3.moveLeftText->text(), movesText(35));
    ASSERT_TRUE(settleBoard());

    // Out of moves again: no second rescue, the play fails.
    for (int attempt = 0; attempt < 6 && !m3.board().ended(); ++attempt) {
        ASSERT_TRUE(settleBoard());
        m3.board().setTotalMoveLeft(1);
        auto move = m3.board().findHint();
        ASSERT_TRUE(move);
        drag(move->from, move->to);
        ASSERT_TRUE(settleBoard());
        h->step(2);
    }
    ASSERT_TRUE(m3.board().ended());
    EXPECT_TRUE(m3.board().gameover());
    EXPECT_FALSE(TSaveGame::currentPlayer.startedMatch3);
    runBanner();
    EXPECT_EQ(activeState(), TWindowState::ARCADE_LEVEL_FAILED);
    for (int i = 0; i < 3; ++i) {
        if (!m3.board().targetFulfilled()[i]) {
            // The targets that were missed are shown in red. Those that were met are skipped, as
            // the cascades decide which ones these are.
            EXPECT_EQ(m3.targetPreviewTextAr[i]->color(), 0xFF0000u);
        }
    }
    EXPECT_FALSE(m3.board().acceptsTouch(m3.board().tileIdAt(3, 3)));
}

TEST_F(Match3Screen, ARestoredPlayWithNoMovesLeftReachesItsEndDecision) {
    makeProfile();
    SavedPlay s;
    // No drag can follow from here, so the end has to be decided by the screen itself once the
    // start dialog is gone.
    s.movesLeft = 0;
    seedPlay(s);
    enter();
    Match3MiniGame& m3 = screen();
    ASSERT_TRUE(m3.restoredPlay());
    EXPECT_EQ(activeState(), static_cast<unsigned>(TWindowState::MATCH3_START));
    EXPECT_EQ(m3.totalMoves, 35);  // the allowance, not the moves left
    h->step(5);
    EXPECT_EQ(activeState(), static_cast<unsigned>(TWindowState::MATCH3_START));  // waits for the dialog
    closeStartDialog();
    h->step(2);
    EXPECT_TRUE(m3.board().rescued());
    EXPECT_EQ(activeState(), TWindowState::RESCUE);
}

TEST_F(Match3Screen, AnInvalidSavedBoardIsDealtAfreshAndSavedAgain) {
    makeProfile();
    SavedPlay s;
    // Ten entries instead of 64 cannot fill the board. The started flag is still set, so it takes
    // a check of the data to turn this play down.
    s.board.resize(10);
    seedPlay(s);
    enter();
    Match3MiniGame& m3 = screen();
    EXPECT_FALSE(m3.restoredPlay());
    const auto& p = TSaveGame::currentPlayer;
    EXPECT_TRUE(p.startedMatch3);
    EXPECT_EQ(p.tileSavedArMatch3, m3.board().boardRecord());
    EXPECT_EQ(p.tileSavedArMatch3.size(), 64u);
}

TEST_F(Match3Screen, SaveAndRestoreGiveTheSameBoardAfterARestart) {
    makeProfile();
    seedPlay({});
    enter();
    closeStartDialog();
    drag({2, 1}, {2, 0});
    ASSERT_TRUE(settleBoard());
    Match3MiniGame& m3 = screen();
    const Match3SavedPlay before = m3.board().toSavedPlay();
    const int score = ScoreManager::totalScore;
    m3.saveGame();
    EXPECT_EQ(onDisk("Gloamstead", "scoreArcade").asList()[0].asInt(), score);

    const std::string copy = GameHarness::makeTempDir("m3save");
    // The files are copied after the writes have finished and before the first game is destroyed,
    // so the second boot starts from a complete save.
    platform::LocalStore::waitForWrites();
    for (const auto& e : std::filesystem::directory_iterator(h->saveDir()))
        std::filesystem::copy(e.path(), std::filesystem::path(copy) / e.path().filename());
    // From here on m3 must not be used, as it refers to the first game's screen. The values needed
    // later were copied into before and score.
    h.reset();
    boot(copy);
    std::filesystem::remove_all(copy);
    // No makeProfile() here: boot() alone has to bring the player back from the copied files.
    ASSERT_TRUE(TSaveGame::currentPlayer.startedMatch3);
    enter();

    Match3MiniGame& again = screen();
    ASSERT_TRUE(again.restoredPlay());
    const Match3SavedPlay after = again.board().toSavedPlay();
    EXPECT_EQ(after.tileSavedArMatch3, before.tileSavedArMatch3);
    EXPECT_EQ(after.targetCurrentMatch3, before.targetCurrentMatch3);
    EXPECT_EQ(after.targetTotalMatch3, before.targetTotalMatch3);
    EXPECT_EQ(after.targetTypeMatch3, before.targetTypeMatch3);
    EXPECT_EQ(after.targetFulfilledMatch3, before.targetFulfilledMatch3);
    EXPECT_EQ(after.availableTypeMatch3, before.availableTypeMatch3);
    EXPECT_EQ(after.totalMoveLeft, before.totalMoveLeft);
    EXPECT_EQ(ScoreManager::totalScore, score);
    EXPECT_EQ(shownKinds(), before.tileSavedArMatch3);
    EXPECT_EQ(again.targetPreviewTextAr[0]->text(), std::to_string(before.targetCurrentMatch3[0]) + "/30");
    EXPECT_EQ(activeState(), static_cast<unsigned>(TWindowState::MATCH3_START));
}

TEST_F(Match3Screen, PauseFreezesTheBoardUntilResumed) {
    makeProfile();
    seedPlay({});
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();
    drag({2, 1}, {2, 0});
    // Waits for the moment when tiles are in motion and the score is still counting up, so that
    // the pause has both to stop.
    ASSERT_TRUE(h->stepUntil([&] { return m3.board().anyTileBusy() && ScoreManager::updatingScore; }, 60));

    h->tap(74, 574);
    ASSERT_TRUE(m3.isPaused());
    EXPECT_EQ(activeState(), TWindowState::PAUSE_GAME);
    std::vector<double> ys;
    std::vector<bool> popping;
    for (int id = 0; id < 64; ++id) {
        ys.push_back(m3.board().tile(id).y);
        // Tiles already popping are noted, because their tweens go on during the pause and their
        // position is no evidence.
        popping.push_back(m3.board().tile(id).removed);
    }
    const int shown = ScoreManager::score;
    const int idle = m3.board().idleDuration();
    // The shown score must still be behind the total. Had it caught up, its standing still would
    // prove nothing.
    ASSERT_LT(shown, ScoreManager::totalScore);
    h->step(60);
    // Pops finish (they are tweens), but nothing falls and the shown score stands.
    for (int id = 0; id < 64; ++id) {
        if (!popping[id]) {
            EXPECT_EQ(m3.board().tile(id).y, ys[id]) << id;
        }
    }
    EXPECT_EQ(ScoreManager::score, shown);
    EXPECT_EQ(m3.board().idleDuration(), idle);
    // The fall is still due, so the board was held in the middle of its cascade rather than
    // finished before the pause.
    EXPECT_TRUE(m3.board().moveTile());

    closeStartDialog();
    m3.resumeGame();
    h->step(3);
    bool fell = false;
    for (int id = 0; id < 64; ++id) fell = fell || m3.board().tile(id).y != ys[id];
    EXPECT_TRUE(fell);
    ASSERT_TRUE(settleBoard());
    EXPECT_TRUE(h->stepUntil([] { return ScoreManager::score == ScoreManager::totalScore; }, 120));
}

TEST_F(Match3Screen, TheMuteButtonSwapsTheIconsAndTwoPressesRestoreThem) {
    makeProfile();
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();
    // The checks are relative to the state found here, so the test holds whether the game starts
    // muted or not.
    const bool muted = h->global().Mute();
    h->tap(131, 574);
    EXPECT_NE(h->global().Mute(), muted);
    EXPECT_EQ(m3.muteIcon->visible(), h->global().Mute());
    EXPECT_EQ(m3.soundIcon->visible(), !h->global().Mute());
    h->tap(131, 574);
    EXPECT_EQ(h->global().Mute(), muted);
    EXPECT_EQ(m3.muteIcon->visible(), muted);
    EXPECT_EQ(m3.soundIcon->visible(), !muted);
}

TEST_F(Match3Screen, LeavingTheScreenTakesEverythingOffTheDisplayList) {
    makeProfile();
    enter();
    Match3MiniGame& m3 = screen();
    // Weak pointers do not keep the objects alive. They expire when the last owner lets go, so a
    // tile or banner still held by the display list or elsewhere would be noticed.
    std::weak_ptr<Match3Object> tile = m3.tiles[0];
    std::weak_ptr<platform::DisplayObject> banner = m3.levelCompleteText;
    h->game().fadeToScreen(h->global()._mainMenuScreen);
    ASSERT_TRUE(h->settle());
    EXPECT_FALSE(m3.ready);
    EXPECT_TRUE(m3.tiles.empty());
    EXPECT_TRUE(tile.expired());
    EXPECT_TRUE(banner.expired());
}

TEST_F(Match3Screen, AnIdlePlayerIsShownAMoveUntilTheNextPress) {
    makeProfile();
    seedPlay({});
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();
    // Taken before the wait to know which tiles should pulse. The fixture has a single move, so
    // the hint shown later must be this one.
    const auto move = m3.board().findHint();
    ASSERT_TRUE(move);
    // The counter runs under the start dialog too; about ten seconds at 30 frames a second.
    EXPECT_LT(m3.board().idleDuration(), 300);
    ASSERT_TRUE(h->stepUntil([&] { return m3.board().highlightPossibleTile(); }, 310));
    h->step(6);
    for (const Match3Cell& c : move->highlight) EXPECT_GT(m3.tileAt(c.col, c.row)->scaleX(), 1.0f);
    // A tile outside the suggested move keeps its size, so the pulse is not applied to the whole
    // board.
    EXPECT_FLOAT_EQ(m3.tileAt(6, 6)->scaleX(), 1.0f);

    // Any accepted press ends every pulse.
    platform::App::instance().injectTouch(0, TouchPhase::BEGAN, static_cast<float>(Match3Board::slotX(6)),
                                          static_cast<float>(Match3Board::slotY(6)));
    h->step(2);
    platform::App::instance().injectTouch(0, TouchPhase::ENDED, static_cast<float>(Match3Board::slotX(6)),
                                          static_cast<float>(Match3Board::slotY(6)));
    // Gives the tiles time to return to exactly 1.0, which the checks below require.
    h->step(30);
    EXPECT_FALSE(m3.board().highlightPossibleTile());
    for (const Match3Cell& c : move->highlight) EXPECT_FLOAT_EQ(m3.tileAt(c.col, c.row)->scaleX(), 1.0f);
}

TEST_F(Match3Screen, ABoardWithoutAMoveIsReshuffledIntoAPlayableOne) {
    makeProfile();
    SavedPlay s;
    const int bg[4] = {5, 7, 9, 2};
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) s.board[col * 8 + row] = bg[(col + 2 * row) % 4];
    seedPlay(s);
    enter();
    Match3MiniGame& m3 = screen();
    ASSERT_TRUE(m3.restoredPlay());
    ASSERT_FALSE(m3.board().lookForPossibles());
    m3.tileAt(3, 3)->setScale(1.2f);  // as a pulse of the idle hint leaves it
    closeStartDialog();
    h->step(2);
    ASSERT_TRUE(m3.isReshuffling());
    EXPECT_TRUE(m3._blackScreen->visible());
    EXPECT_TRUE(m3.noPossibleMovesText->visible());
    ASSERT_TRUE(settleBoard(900));
    EXPECT_FALSE(m3._blackScreen->visible());
    EXPECT_FALSE(m3.noPossibleMovesText->visible());
    Match3Board& b = m3.board();
    EXPECT_TRUE(b.lookForPossibles());
    EXPECT_TRUE(b.lookForMatches().empty());
    // The reshuffle costs no move, and the new board must not contain a finished run, or it would
    // score without the player.
    EXPECT_EQ(b.totalMoveLeft(), 20);
    EXPECT_EQ(shownKinds(), b.boardRecord());
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) {
            EXPECT_FLOAT_EQ(m3.tileAt(col, row)->scaleX(), 1.0f);
            EXPECT_FLOAT_EQ(m3.tileAt(col, row)->y(), static_cast<float>(Match3Board::slotY(row)));
        }
}

// Arcade level 4 played to a win with moves the board itself suggests; the campaign goes on.
TEST_F(Match3Screen, Level4IsPlayedToAWinAndTheCampaignGoesOn) {
    makeProfile();
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();
    int moves = 0;
    // The cap ends the loop should the play go on without a decision, since moves won back and the
    // rescue can stretch it well past the 35 it starts with.
    while (!m3.board().ended() && moves < 200) {
        ASSERT_TRUE(settleBoard());
        if (activeState() == TWindowState::RESCUE) {
            // The reward is given just while the board stands in game over. Otherwise the dialog
            // is closed and the play goes on.
            if (m3.board().gameover()) TGlobalClass::onRewardVideoComplete();
            closeStartDialog();
        }
        // Asked again because settling may have decided the play, and a finished board is not to
        // be given another move.
        if (m3.board().ended()) break;
        auto move = m3.board().findHint();
        ASSERT_TRUE(move) << "no move after " << moves << " moves";
        drag(move->from, move->to);
        ++moves;
    }
    ASSERT_TRUE(m3.board().ended());
    ASSERT_FALSE(m3.board().gameover()) << "the play was lost";
    runBanner();
    EXPECT_EQ(activeState(), TWindowState::ARCADE_LEVEL_COMPLETE);
    EXPECT_EQ(TSaveGame::currentPlayer.match3Level, 1);
    EXPECT_FALSE(TSaveGame::currentPlayer.startedMatch3);

    // The completion dialog raises the Arcade level; its next-level button hands over to the
    // play screen, which builds level 5.
    auto& gs = h->global().gameScreen;
    EXPECT_EQ(gs->currentLevelArcade, 5);
    gs->onLevelComplete();
    ASSERT_TRUE(h->settle());
    EXPECT_EQ(h->currentScreen(), gs.get());
    // Still 5: the button must not raise the level a second time after the dialog has done so.
    EXPECT_EQ(gs->currentLevelArcade, 5);
    EXPECT_FALSE(m3.ready);
    EXPECT_TRUE(m3.tiles.empty());
}

}  // namespace

namespace {

// The refill that lands while another swap is being undone clears the board's swap flag early; a
// press in that moment must still be refused, or the undo's end swaps the pair again for free.
TEST_F(Match3Screen, APressWhileASwapIsBeingUndoneIsNotTaken) {
    makeProfile();
    seedPlay({});
    enter();
    closeStartDialog();
    Match3MiniGame& m3 = screen();
    const Match3Board& b = m3.board();
    const std::vector<int> before = b.boardRecord();
    // The ids identify the two tiles, here a 9 and a 2. They lie in columns 6 and 7, away from the
    // prepared run in columns 0 to 2.
    const int first = b.tileIdAt(6, 6), second = b.tileIdAt(7, 6);

    drag({2, 1}, {2, 0});  // a run: the cascade pops it, then the refill falls
    auto dropping = [&] {
        for (int id = 0; id < 64; ++id)
            if (b.tile(id).isDropping) return true;
        return false;
    };
    ASSERT_TRUE(h->stepUntil(dropping, 120));
    drag({6, 6}, {7, 6});  // no run here: swapped there and back
    // The undo runs when the tile is swapping on its old slot again.
    auto undoing = [&] { return b.tile(first).isSwapping && b.tile(first).col == 6; };
    // The moment wanted is narrow: the tile is still on its way back while the board as a whole no
    // longer reports a swap.
    ASSERT_TRUE(h->stepUntil([&] { return undoing() && !b.isSwapping(); }, 60))
        << "the refill did not land during the undo";
    // Read after the first run has been paid for, so any difference at the end comes from the
    // undone swap or the refused press.
    const int moves = b.totalMoveLeft();

    auto& app = platform::App::instance();
    const float x = static_cast<float>(Match3Board::slotX(3)), y = static_cast<float>(Match3Board::slotY(6));
    app.injectTouch(0, TouchPhase::BEGAN, x, y);
    h->step();
    EXPECT_FALSE(b.acceptsTouch(b.tileIdAt(3, 6)));
    app.injectTouch(0, TouchPhase::ENDED, x, y);
    h->step();
    ASSERT_TRUE(settleBoard());

    // The ids are compared as well as the kinds, so an extra exchange of the pair at the end of
    // the undo would show.
    EXPECT_EQ(b.tileIdAt(6, 6), first);
    EXPECT_EQ(b.tileIdAt(7, 6), second);
    EXPECT_EQ(b.boardRecord()[6 * 8 + 6], before[6 * 8 + 6]);
    EXPECT_EQ(b.boardRecord()[7 * 8 + 6], before[7 * 8 + 6]);
    EXPECT_EQ(b.totalMoveLeft(), moves);
    EXPECT_FLOAT_EQ(m3.tileAt(6, 6)->x(), static_cast<float>(Match3Board::slotX(6)));
}

}  // namespace
