// Saves whose every number stands at an edge of the int range, played through the real game: each
// number is read within what its use allows, nothing that grows passes its bound, and what the
// game saves afterwards is read back by the next start without a single repair.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "DialogTestSupport.h"
#include "Match3Board.h"
#include "Match3MiniGame.h"
#include "PlaySupport.h"
#include "ScoreManager.h"
#include "TSaveGame.h"
#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"

namespace fs = std::filesystem;
using platform::LocalStore;
using platform::StoreValue;
using TS = TWindowState;
using NB = TNonStateButton;

namespace {

enum class Route { ARCADE_LEVEL, MATCH3_LEVEL, SURVIVAL_RUN, CLASSIC_BONUS };

struct EdgeCase {
    const char* name;
    int32_t value;
    Route route;
};

// Kinds that make a playable board, so that the saved play is continued and its numbers matter.
const std::vector<int> IN_PLAY = {1, 2, 4, 5, 7, 9};
const std::vector<int> TARGET_KINDS = {1, 2, 4};

std::vector<int> playableBoard() {
    std::vector<int> kinds;
    for (std::size_t i = 0; i < 64; ++i) kinds.push_back(IN_PLAY[(i * 5 + i / 8) % 6]);
    return kinds;
}

StoreValue ints(const std::vector<int>& items) {
    StoreValue::List l;
    for (int i : items) l.emplace_back(static_cast<int32_t>(i));
    return StoreValue(std::move(l));
}
StoreValue repeated(const StoreValue& v, std::size_t n) { return StoreValue(StoreValue::List(n, v)); }

// One slot's value of a key with every number in it at v.
template <SaveKind K> StoreValue edgeOf(const std::string& key, int32_t v) {
    const StoreValue n(v);
    switch (K) {
        case SaveKind::BOOL:
        case SaveKind::HELP_FLAGS:
        case SaveKind::LOGO_FLAGS:
        case SaveKind::ACHIEVEMENT_FLAGS: return StoreValue();  // the flags keep their defaults
        case SaveKind::BOARD_FLAGS: return repeated(StoreValue(false), 3);
        case SaveKind::STRING: return StoreValue("Edge");
        case SaveKind::DOUBLE: return StoreValue(static_cast<double>(v));
        case SaveKind::LIST:
        case SaveKind::POOL: return repeated(n, 3);
        case SaveKind::SURVIVAL_POOL: return repeated(repeated(n, 2), 15);
        case SaveKind::ACHIEVEMENT_COUNTERS: return repeated(n, 9);
        case SaveKind::BOARD_INTS:
            // The kinds stay kinds; every count of the play is at the edge.
            if (key == "tileTypeMatch3") return ints(playableBoard());
            if (key == "availableTypeMatch3") return ints(IN_PLAY);
            if (key == "targetTypeMatch3") return ints(TARGET_KINDS);
            return repeated(n, 3);
        default: return n;
    }
}

// Both stores, every number of every slot at v; slot 0 holds the active profile, with a game of
// each mode the routes continue.
std::map<std::string, std::string> edgeStores(int32_t v, Route route) {
    std::map<std::string, StoreValue> main, second;
#define EDGE_KEY(kind, key, store, ...) \
    (SaveStore::store == SaveStore::MAIN ? main : second)[#key] = repeated(edgeOf<SaveKind::kind>(#key, v), 5);
    TSAVEGAME_PROFILE_KEYS(EDGE_KEY)
    TSAVEGAME_SLOT_ONLY_KEYS(EDGE_KEY)
#undef EDGE_KEY
    auto firstSlot = [](StoreValue& slots, StoreValue value) {
        StoreValue::List l = slots.isList() ? slots.asList() : StoreValue::List(5, StoreValue(false));
        l[0] = std::move(value);
        slots = StoreValue(std::move(l));
    };
    main["lastPlayer"] = StoreValue(1);
    for (const char* flag : {"usedSlot", "startedArcade", "startedClassic", "startedSurvival", "startedMatch3",
                             "bonusLevelClassic"})
        firstSlot(main[flag], StoreValue(true));
    // The one number that picks the route: Continue enters the mini-game at its last level.
    if (route == Route::MATCH3_LEVEL) firstSlot(main["currentLevelArcade"], StoreValue(149));
    return {{"Gloamstead.json", LocalStore::encode(main)}, {"GloamsteadNewFeature.json", LocalStore::encode(second)}};
}

std::string caseName(const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; }

// The keys that hold numbers: all but arcadeProgress, which nothing reads, and the item lists.
bool heldInRange(SaveKind kind, std::string_view key) {
    if (key == "arcadeProgress") return false;
    return kind == SaveKind::INT || kind == SaveKind::INT_ONE || kind == SaveKind::DOUBLE ||
           kind == SaveKind::ACHIEVEMENT_COUNTERS || key == "targetTotalMatch3" || key == "targetCurrentMatch3";
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class SaveNumbersAtTheEdge : public ::testing::TestWithParam<EdgeCase> {
protected:
    void TearDown() override {
        h_.reset();
        std::error_code ec;
        for (const auto& d : {seed_, again_})
            if (!d.empty()) fs::remove_all(d, ec);
    }

    GameHarness& boot() {
        seed_ = GameHarness::makeTempDir("edge");
        for (const auto& [file, text] : edgeStores(GetParam().value, GetParam().route))
            std::ofstream(fs::path(seed_) / file, std::ios::binary) << text;
        GameHarness::Options o;
        o.seedSaveDir = seed_;
        h_ = std::make_unique<GameHarness>(o);
        platform::log::setCapture(true);
        EXPECT_TRUE(h_->boot());
        return *h_;
    }

    // The folder as the game left it, started once more.
    void restartFromWhatWasSaved() {
        LocalStore::waitForWrites();
        again_ = GameHarness::makeTempDir("again");
        for (const auto& e : fs::directory_iterator(h_->saveDir()))
            fs::copy(e.path(), fs::path(again_) / e.path().filename());
        h_.reset();
        GameHarness::Options o;
        o.seedSaveDir = again_;
        h_ = std::make_unique<GameHarness>(o);
        platform::log::setCapture(true);
        ASSERT_TRUE(h_->boot());
    }

    bool high() const { return GetParam().value > 0; }
    // A score read at the top stays there; one read from below starts at 0 and grows by a level.
    void expectScoreHeld() const {
        if (high()) EXPECT_EQ(ScoreManager::totalScore, TPlayer::COUNT_MAX);
        else EXPECT_TRUE(ScoreManager::totalScore >= 0 && ScoreManager::totalScore < 100'000) << ScoreManager::totalScore;
    }

    std::unique_ptr<GameHarness> h_;
    std::string seed_, again_;
};

HOClass& round(GameHarness& h) { return *h.global().gameScreen->_HOClass; }

// Finds two listed items by tapping them, then ends the level with the debug keys.
void findSomeThenComplete(GameHarness& h) {
    playsupport::pressOpeningDialogs(h);
    for (int tries = 0; tries < 6 && round(h).itemFoundCount < 2; ++tries) {
        const auto shown = playsupport::shownItems(round(h));
        if (shown.empty()) break;
        if (auto p = playsupport::pointOn(round(h), shown.front())) h.tap(p->x, p->y);
        ASSERT_TRUE(h.stepUntil([&] { return round(h).flightsInProgress() == 0; }, 400));
        h.step(20);  // the next entry comes up
    }
    EXPECT_EQ(round(h).itemFoundCount, 2) << "the finds grow the score and the counters";
    playsupport::completeByEscape(h);
    h.stepSeconds(2.5);  // the award after the last level comes 2 s late
}

// The saved play, continued with the moves it was read with, played by the hint until it ends.
void playMatch3ToTheEnd(GameHarness& h, int movesRead) {
    auto& m3 = *h.global()._match3Screen;
    ASSERT_TRUE(h.stepUntil([&] { return m3.ready && !h.fading(); }, 900));
    EXPECT_EQ(m3.board().totalMoveLeft(), movesRead);
    TGlobalClass::_windowDisplay->hideAllWindow(vorn::Global::GAMESCREEN_ID);
    TGlobalClass::_windowDisplay->_blackScreen->setVisible(false);
    const Match3Board& board = m3.board();
    auto still = [&] {
        return board.ended() ||
               (!board.anyTileBusy() && !board.moveTile() && !board.isSwapping() && !m3.isReshuffling());
    };
    for (int moves = 0; !board.ended() && moves < 150; ++moves) {
        ASSERT_TRUE(h.stepUntil(still, 1200));
        if (TGlobalClass::_windowDisplay->activeState == TS::RESCUE) {
            TGlobalClass::_windowDisplay->hideAllWindow(vorn::Global::GAMESCREEN_ID);
            TGlobalClass::_windowDisplay->_blackScreen->setVisible(false);
        }
        if (board.ended()) break;
        auto move = board.findHint();
        if (!move) {
            h.step(30);
            continue;
        }
        auto& app = platform::App::instance();
        const float x = static_cast<float>(Match3Board::slotX(move->from.col));
        const float y = static_cast<float>(Match3Board::slotY(move->from.row));
        app.injectTouch(0, platform::TouchPhase::BEGAN, x, y);
        h.step();
        app.injectTouch(0, platform::TouchPhase::MOVED, x + 68.5f * (move->to.col - move->from.col),
                        y + 69.2f * (move->to.row - move->from.row));
        h.step();
        app.injectTouch(0, platform::TouchPhase::ENDED, x, y);
        h.step();
    }
    ASSERT_TRUE(board.ended());
    h.step(200);  // the banner, then the result dialog
}

// From the title screen: Continue of Classic or Survival on the Extras page.
void continueExtrasMode(GameHarness& h, bool classic) {
    auto& wd = dialogtest::wd();
    dialogtest::tapOn(h, dialogtest::title().extrasButton);
    ASSERT_EQ(wd.activeState, TS::EXTRAS_WINDOW);
    if (!wd.curExtrasPage) dialogtest::tapOn(h, wd.nextArrow);
    dialogtest::tapOn(h, classic ? wd.classicButton : wd.survivalButton);
    ASSERT_EQ(wd.activeState, classic ? TS::CLASSIC_NEWGAME : TS::SURVIVAL_NEWGAME);
    dialogtest::tapOn(h, wd.smallButtonRight);  // Continue
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global().gameScreen.get());
}

TEST_P(SaveNumbersAtTheEdge, ArePlayedWithinTheirRangesAndSavedSoTheNextStartReadsThemWhole) {
    const EdgeCase c = GetParam();
    GameHarness& h = boot();
    ASSERT_EQ(TSaveGame::lastPlayer, 1);
    // Every number was out of its range: each key is logged once, and the store as found is kept.
    const std::string log = platform::log::captured();
#define EXPECT_LOGGED_ONCE(kind, key, ...) \
    if (heldInRange(SaveKind::kind, #key)) { EXPECT_EQ(occurrences(log, "key '" #key "'"), 1) << #key; }
    TSAVEGAME_PROFILE_KEYS(EXPECT_LOGGED_ONCE)
    TSAVEGAME_SLOT_ONLY_KEYS(EXPECT_LOGGED_ONCE)
#undef EXPECT_LOGGED_ONCE
    EXPECT_EQ(TSaveGame::_saveGame->openState(), LocalStore::OpenState::REPAIRED);
    EXPECT_EQ(TSaveGame::_saveGameNewFeature->openState(), LocalStore::OpenState::REPAIRED);
    const TPlayer& p = TSaveGame::currentPlayer;
    // The nearest bound: the most progress a real profile can hold, or none.
    EXPECT_EQ(p.starEarned, high() ? TPlayer::COUNT_MAX : 0);
    EXPECT_EQ(p.scoreArcade, high() ? TPlayer::COUNT_MAX : 0);

    auto& wd = dialogtest::wd();
    switch (c.route) {
        case Route::ARCADE_LEVEL: {
            dialogtest::tapOn(h, dialogtest::title().playButton);
            ASSERT_EQ(wd.activeState, TS::SHOWARCADE_SAVED);
            dialogtest::tapOn(h, wd.buttonRight);  // Continue
            ASSERT_TRUE(h.settle());
            ASSERT_EQ(h.global().gameScreen->currentLevelArcade, high() ? 150 : 1);
            findSomeThenComplete(h);
            EXPECT_EQ(wd.activeState, high() ? TS::ARCADE_COMPLETE_ALL : TS::ARCADE_LEVEL_COMPLETE);
            EXPECT_EQ(p.starEarned, high() ? TPlayer::COUNT_MAX : 1);
            expectScoreHeld();
            ASSERT_TRUE(playsupport::pressButton(h, NB::MAINMENU_BUTTON));
            break;
        }
        case Route::MATCH3_LEVEL: {
            dialogtest::tapOn(h, dialogtest::title().playButton);
            dialogtest::tapOn(h, wd.buttonRight);  // Continue
            ASSERT_NO_FATAL_FAILURE(playMatch3ToTheEnd(h, high() ? TPlayer::MOVES_MAX : 0));
            const auto& m3 = *h.global()._match3Screen;
            if (high()) EXPECT_EQ(m3.match3Level, TPlayer::MATCH3_LEVELS);
            else EXPECT_LE(m3.match3Level, 1);
            expectScoreHeld();
            // Won: Main Menu; lost: Skip.
            ASSERT_TRUE(playsupport::pressButton(h, NB::MAINMENU_BUTTON) || playsupport::pressButton(h, NB::SKIP_BUTTON));
            break;
        }
        case Route::SURVIVAL_RUN: {
            // The star count and the purchase on the way.
            dialogtest::tapOn(h, dialogtest::title().extrasButton);
            if (wd.curExtrasPage) dialogtest::tapOn(h, wd.nextArrow);
            EXPECT_EQ(wd.starEarnedInfo->text(), std::to_string(p.starEarned));
            dialogtest::tapOn(h, wd.flashButton);  // Night, on the first page
            ASSERT_EQ(wd.activeState, high() ? TS::BUY_EXTRAS : TS::STAR_INFO);
            if (high()) {
                dialogtest::tapOn(h, wd.smallButtonRight);  // Yes
                EXPECT_EQ(p.starEarned, TPlayer::COUNT_MAX - 100);
            }
            dialogtest::tapOn(h, wd.smallUniButton);  // OK
            dialogtest::tapOn(h, wd.smallCloseButton);
            ASSERT_NO_FATAL_FAILURE(continueExtrasMode(h, false));
            EXPECT_EQ(h.global().gameScreen->currentLevelSurvival, high() ? TPlayer::COUNT_MAX : 0);
            findSomeThenComplete(h);
            ASSERT_EQ(wd.activeState, TS::LEVEL_COMPLETE);
            playsupport::pressNextLevel(h);
            EXPECT_EQ(h.global().gameScreen->currentLevelSurvival, high() ? TPlayer::COUNT_MAX : 1);
            break;
        }
        case Route::CLASSIC_BONUS: {
            // The bonus level draws its list from the stored pool, every entry of which names no item.
            ASSERT_NO_FATAL_FAILURE(continueExtrasMode(h, true));
            EXPECT_TRUE(h.global().gameScreen->bonusLevel);
            EXPECT_GT(round(h).listedItemAr->size(), 0u);
            findSomeThenComplete(h);
            ASSERT_EQ(wd.activeState, TS::BONUS_LEVEL_COMPLETE);
            playsupport::pressNextLevel(h);
            break;
        }
    }
    if (c.route == Route::SURVIVAL_RUN || c.route == Route::CLASSIC_BONUS) {
        playsupport::closeDialog();
        playsupport::leaveToTitle(h);
    }
    ASSERT_TRUE(h.settle());

    const TPlayer played = TSaveGame::currentPlayer;
    restartFromWhatWasSaved();
    EXPECT_EQ(TSaveGame::_saveGame->openState(), LocalStore::OpenState::READ) << platform::log::captured();
    EXPECT_EQ(TSaveGame::_saveGameNewFeature->openState(), LocalStore::OpenState::READ) << platform::log::captured();
    EXPECT_TRUE(platform::App::messagesShown().empty());
    const TPlayer& read = TSaveGame::currentPlayer;
    EXPECT_EQ(read.name, "Edge");
    EXPECT_EQ(read.starEarned, played.starEarned);
    EXPECT_EQ(read.scoreArcade, played.scoreArcade);
    EXPECT_EQ(read.currentLevelArcade, played.currentLevelArcade);
    EXPECT_EQ(read.match3Level, played.match3Level);
    EXPECT_EQ(read.currentLevelSurvival, played.currentLevelSurvival);
    EXPECT_EQ(read.achievementCounter, played.achievementCounter);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveNumbersAtTheEdge,
    ::testing::Values(EdgeCase{"ArcadeLevelAtIntMax", INT32_MAX, Route::ARCADE_LEVEL},
                      EdgeCase{"ArcadeLevelAtIntMin", INT32_MIN, Route::ARCADE_LEVEL},
                      EdgeCase{"Match3LevelAtIntMax", INT32_MAX, Route::MATCH3_LEVEL},
                      EdgeCase{"Match3LevelAtIntMin", INT32_MIN, Route::MATCH3_LEVEL},
                      EdgeCase{"SurvivalRunAtIntMax", INT32_MAX, Route::SURVIVAL_RUN},
                      EdgeCase{"SurvivalRunAtIntMin", INT32_MIN, Route::SURVIVAL_RUN},
                      EdgeCase{"ClassicBonusLevelAtIntMax", INT32_MAX, Route::CLASSIC_BONUS},
                      EdgeCase{"ClassicBonusLevelAtIntMin", INT32_MIN, Route::CLASSIC_BONUS}),
    caseName);

}  // namespace
