// The achievements screen driven headless from the title screen: trophies by the profile's flags,
// the texts of a tapped trophy, the back button and a clean second visit.
#include "DialogTestSupport.h"

#include "Achievement.h"
#include "AchievementScreen.h"
#include "Game.h"

using namespace dialogtest;

namespace {

// Both vectors are indexed by achievement id. The tests fill nine entries in each, one for each
// trophy that expectTrophies looks at.
struct Profile {
    std::vector<bool> unlocked;
    std::vector<int> counter;
};

class AchievementScreenTest : public DialogTest {
protected:
    // The global object keeps the same screen across visits, so a reference taken once stays
    // usable after Kill has emptied its members.
    AchievementScreen& screen() { return *h.global()._achievementScreen; }

    // Writes straight into the current player in memory, with no save. Call it before enter: a
    // changed flag is expected on the next visit, and a non-empty name is what separates this case
    // from the one without a profile.
    void loadProfile(const Profile& p) {
        auto& player = TSaveGame::currentPlayer;
        player.name = "Ann";
        player.unlocked = p.unlocked;
        player.achievementCounter = p.counter;
    }

    // Starts from the title screen and returns once the fade has settled. A failed ASSERT ends
    // just this helper, not the test that called it.
    void enter() {
        tapOn(h, title().achievementButton);
        ASSERT_TRUE(h.settle());
        ASSERT_EQ(h.currentScreen(), &screen());
        ASSERT_EQ(screen().allAchivementAr.size(), 9u);
    }

    void leave() {
        tapOn(h, screen().backButton);
        ASSERT_TRUE(h.settle());
        ASSERT_EQ(h.currentScreen(), h.global()._mainMenuScreen.get());
    }

    // Every trophy shows the picture of its state, centred on that state's point.
    void expectTrophies(const std::vector<bool>& unlocked) {
        // The caller passes one flag for each id, since unlocked is indexed up to
        // Achievement::COUNT.
        auto& s = screen();
        ASSERT_TRUE(s.achievementAtlas);
        for (int id = 0; id < Achievement::COUNT; ++id) {
            const auto& t = s.allAchivementAr[id];
            EXPECT_EQ(t->idx, id);
            // Compares texture pointers, so the trophy must use the very texture the atlas hands
            // out for this id and state.
            EXPECT_EQ(t->texture(), s.achievementAtlas->getTexture(AchievementScreen::textureName(id, unlocked[id])))
                << "trophy " << id;
            const auto r = t->getBounds(nullptr);
            // The comparison above would also pass if both sides were null or the same
            // placeholder, so a real picture is demanded separately.
            EXPECT_TRUE(t->texture() && !t->texture()->isPlaceholder()) << "trophy " << id;
            // The centre is used because the left edge would depend on the picture's width. Trophy
            // 0 is expected at 211.5 when unlocked and 212.5 when locked, so a difference of one
            // pixel already tells the states apart.
            const float cx = r.x + r.width / 2;
            // Locked and unlocked centres differ for every trophy; check we are on the right one.
            static const float UX[9] = {211.5f, 794, 677, 339.5f, 301.5f, 453.5f, 586, 752.5f, 530};
            static const float LX[9] = {212.5f, 792, 660.5f, 342, 290, 456.5f, 582.5f, 758, 517.5f};
            EXPECT_FLOAT_EQ(cx, unlocked[id] ? UX[id] : LX[id]) << "trophy " << id;
        }
    }
};

TEST_F(AchievementScreenTest, WithoutAProfileEveryTrophyIsLockedAndTapsChangeNothing) {
    // Precondition of this case: the empty name stands for having no profile. With a name set,
    // both lines would start empty, as the next test shows.
    ASSERT_TRUE(TSaveGame::currentPlayer.name.empty());
    enter();
    auto& s = screen();
    expectTrophies(std::vector<bool>(9, false));
    EXPECT_EQ(s._background->blendMode(), platform::BlendMode::NONE);
    EXPECT_EQ(s.achievement->text(), "NO ACHIEVEMENTS YET");
    EXPECT_EQ(s.achievementInfo->text(), "Create a player to view achievements");
    // With a profile, a tap on a trophy replaces both lines and a tap on the background clears
    // them. Here both taps must leave the hint as it was.
    tapOn(h, s.allAchivementAr[Achievement::FABULOUS_FAN]);
    h.tap(20, 20);  // the background
    EXPECT_EQ(s.achievement->text(), "NO ACHIEVEMENTS YET");
    EXPECT_EQ(s.achievementInfo->text(), "Create a player to view achievements");
    EXPECT_EQ(s.achievement->color(), AchievementScreen::GOLD);
}

TEST_F(AchievementScreenTest, TrophiesFollowTheProfileAndATapTellsTitleAndFilledText) {
    // Starts with nine locked trophies and nine zero counters, then changes a few, so the cases
    // below cover both states.
    Profile p{std::vector<bool>(9, false), std::vector<int>(9, 0)};
    p.unlocked[Achievement::ITEM_HUNTER] = true;
    p.unlocked[Achievement::PUZZLE_LOVER] = true;
    // 5230 lies above the target of 5000 and must be shown as 5,230, not capped. The seven digits
    // of the next counter need two separators, and the zero after it must still be printed.
    p.counter[Achievement::ITEM_HUNTER] = 5230;
    p.counter[Achievement::BRAGGING_RIGHTS] = 1234567;
    p.counter[Achievement::FABULOUS_FAN] = 0;
    loadProfile(p);
    enter();
    auto& s = screen();
    expectTrophies(p.unlocked);
    EXPECT_EQ(s.achievement->text(), "");
    EXPECT_EQ(s.achievementInfo->text(), "");

    struct Case {
        unsigned id;
        const char* title;
        const char* text;
        uint32_t colour;
    };
    // The two unlocked trophies expect LIGHT_YELLOW and the locked ones WHITE. SURVIVOR and PUZZLE
    // LOVER have texts without a running count.
    const Case cases[] = {
        {Achievement::FABULOUS_FAN, "FABULOUS FAN", "You've found 0/15 Quillmoor logos!", AchievementScreen::WHITE},
        {Achievement::ITEM_HUNTER, "ITEM HUNTER", "You've found 5,230/5,000 Hidden Objects!",
         AchievementScreen::LIGHT_YELLOW},
        {Achievement::BRAGGING_RIGHTS, "BRAGGING RIGHTS", "You've accumulated 1,234,567/100,000 score!",
         AchievementScreen::WHITE},
        {Achievement::SURVIVOR, "SURVIVOR", "Finish 10 levels in Survival Mode in a Single Run!",
         AchievementScreen::WHITE},
        {Achievement::PUZZLE_LOVER, "PUZZLE LOVER", "You've removed 200 items in a single Match 3 minigame!",
         AchievementScreen::LIGHT_YELLOW},
    };
    // Nothing is cleared between taps, so each tap has to replace the texts and colours left by
    // the one before.
    for (const auto& c : cases) {
        tapOn(h, s.allAchivementAr[c.id]);
        EXPECT_EQ(s.achievement->text(), c.title);
        EXPECT_EQ(s.achievementInfo->text(), c.text);
        EXPECT_EQ(s.achievement->color(), c.colour) << c.title;
        EXPECT_EQ(s.achievementInfo->color(), c.colour) << c.title;
    }
    // The screen only reads the profile.
    EXPECT_EQ(TSaveGame::currentPlayer.achievementCounter, p.counter);
    EXPECT_EQ(TSaveGame::currentPlayer.unlocked, p.unlocked);

    h.tap(20, 20);  // the background clears both lines
    EXPECT_EQ(s.achievement->text(), "");
    EXPECT_EQ(s.achievementInfo->text(), "");
}

TEST_F(AchievementScreenTest, BackReturnsToTheTitleAndASecondVisitBuildsOneFreshSet) {
    Profile p{std::vector<bool>(9, false), std::vector<int>(9, 0)};
    loadProfile(p);
    // The number of children on the game layer while the title is showing. Finding it again after
    // leaving proves that the visit left no displays behind.
    const int titleLayer = h.global()._gameS->numChildren();
    enter();
    auto& s = screen();
    const int layer = h.global()._gameS->numChildren();
    // Weak pointers do not keep the objects alive, so they expire only when the last owner has let
    // go.
    std::weak_ptr<platform::DisplayObject> oldTrophy = s.allAchivementAr[0], oldBackground = s._background;
    tapOn(h, s.allAchivementAr[0]);
    // Text has to be present before leaving. Otherwise the empty line on the second visit would
    // not prove a reset.
    ASSERT_FALSE(s.achievement->text().empty());

    // Taps during the fade change nothing: one fade, one Kill.
    tapOn(h, s.backButton);
    tapOn(h, s.backButton);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.currentScreen(), h.global()._mainMenuScreen.get());
    EXPECT_FALSE(s.ready);
    EXPECT_TRUE(s.allAchivementAr.empty());
    EXPECT_FALSE(s._background || s.backButton || s.achievement || s.achievementInfo || s.achievementAtlas);
    EXPECT_TRUE(oldTrophy.expired());
    EXPECT_TRUE(oldBackground.expired());
    EXPECT_EQ(h.global()._gameS->numChildren(), titleLayer);
    EXPECT_EQ(h.global().currentSceneID, vorn::Global::MAINMENU_ID);

    // Unlocking between visits shows on the next one; the fade-in waits for the new build.
    TSaveGame::currentPlayer.unlocked[Achievement::GRAND_CUP] = true;
    tapOn(h, title().achievementButton);
    // Stops at the screen switch instead of settling, so that the loading phase before ready can
    // be watched frame by frame.
    ASSERT_TRUE(h.stepUntil([&] { return h.currentScreen() == &s; }));
    EXPECT_EQ(h.global().currentSceneID, vorn::Global::ACHIEVEMENTSCREEN_ID);
    while (!s.ready) {
        // The ratio must not rise above zero while the screen is still building, or the fade would
        // uncover an unfinished screen.
        EXPECT_LE(h.game().timeRatio, 0.0);
        h.step();
    }
    ASSERT_TRUE(h.settle());
    // The same child count as on the first visit means that one set was built, with no second copy
    // underneath.
    EXPECT_EQ(h.global()._gameS->numChildren(), layer);
    EXPECT_EQ(s.allAchivementAr.size(), 9u);
    EXPECT_EQ(s.achievement->text(), "");
    p.unlocked[Achievement::GRAND_CUP] = true;
    expectTrophies(p.unlocked);
    // One handler per widget: a single tap on the back button still fades once.
    leave();
}

TEST_F(AchievementScreenTest, AVisitEndedWhileLoadingNeverBuildsLater) {
    auto& s = screen();
    tapOn(h, title().achievementButton);
    ASSERT_TRUE(h.stepUntil([&] { return h.currentScreen() == &s; }));
    // An empty callback means loading is already over, which leaves nothing to interrupt.
    if (!s.onLoadProgress) GTEST_SKIP() << "the files loaded within the switch frame";
    const int layer = h.global()._gameS->numChildren();
    // Called directly, without a fade, so the visit ends while the load is still under way.
    s.Kill();
    EXPECT_FALSE(s.onLoadProgress);
    // Sixty more frames give a late load the chance to finish. The trophies, the widgets and the
    // layer count must all stay as Kill left them.
    h.step(60);
    EXPECT_TRUE(s.allAchivementAr.empty());
    EXPECT_FALSE(s._background || s.backButton || s.ready);
    EXPECT_EQ(h.global()._gameS->numChildren(), layer);
}

}  // namespace
