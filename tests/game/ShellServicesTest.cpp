// The SDK glue, the consent window and the promotion box's connectivity probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AchievementScreen.h"
#include "AdsClass.h"
#include "GDPRWindow.h"
#include "Main.h"
#include "Game.h"
#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowState.h"
#include "TWindowDisplay.h"
#include "WrapperClass.h"
#include "platform/app/Http.h"
#include "platform/app/NativeExtension.h"
#include "platform/assets/AssetManager.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace {

// Looks for the complete name field in each logged line, quotes included, so neither a longer name
// nor the same word among the arguments is counted.
int countCalls(const std::string& name) {
    const auto& log = platform::NativeExtension::callLog();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find("\"name\":\"" + name + "\"") != std::string::npos;
    }));
}

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so the test starts from cleared state and the save folder set
        // afterwards stays in force.
        resetGameForTests();
        dir = GameHarness::makeTempDir("sdk");
        platform::LocalStore::setSaveDir(dir);
    }
    void TearDown() override {
        resetGameForTests();
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        // The game is reset before its folder goes.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(SdkTest, EveryEventIsLoggedTwiceWithTheSameArguments) {
    WrapperClass::Initialize();
    WrapperClass::LogEvent("level_complete");
    // This is a reference to the live log, so the size check at the end also covers
    // ShowInterstitialAds, which adds no entry.
    const auto& log = platform::NativeExtension::callLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], log[1]);
    EXPECT_NE(log[0].find("\"logEvent\""), std::string::npos);
    EXPECT_NE(log[0].find("level_complete"), std::string::npos);
    WrapperClass::ShowInterstitialAds();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(SdkTest, ConsentAnswersReachTheLatestCallbacks) {
    int first = 0, second = 0, notRequired = 0;
    platform::NativeExtension::setConsentRequired(true);
    // Each call stores its callbacks over the previous ones and sends its own question; the
    // answers come only with the pump, when the second pair is in place.
    WrapperClass::IsGDPRRequired([&] { ++first; }, nullptr);
    WrapperClass::IsGDPRRequired([&] { ++second; }, [&] { ++notRequired; });
    platform::NativeExtension::pumpAll();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);  // two questions, two answers, both to the newest callback
    EXPECT_EQ(notRequired, 0);
    EXPECT_EQ(countCalls("requiresDataConsentOptIn"), 2);
    WrapperClass::AcceptGDPROptIn();
    EXPECT_EQ(countCalls("serviceTermsOptIn"), 1);
}

// ---- consent window, on the real title screen ----------------------------------------------

class ConsentTest : public ::testing::Test {
protected:
    // Static because it runs while the fixture's members are still being built, to give the
    // harness its options. Consent has to be required before the boot, as the title screen asks
    // for it.
    static GameHarness::Options opts() {
        GameHarness::Options o;
        o.consentRequired = true;
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(h.boot());
        // The window opens on the answer to the question, some frames after the title has settled.
        // The thirty frames that follow bring it to full height, so that taps land on its texts.
        ASSERT_TRUE(h.stepUntil([this] { return window() && window()->isOpen(); }, 30));
        h.step(30);  // the opening tween
    }
    GDPRWindow* window() { return h.global()._mainMenuScreen->_gdprWindow.get(); }
    platform::DisplayObject* backdrop() { return TGlobalClass::_windowDisplay->_blackScreen.get(); }
    // Counts the windows attached to the game layer, so a second one shows up even if the title
    // screen no longer points to the first.
    int windowsOnLayer() {
        int n = 0;
        for (const auto& c : h.global()._gameS->children()) n += dynamic_cast<GDPRWindow*>(c.get()) != nullptr;
        return n;
    }
    GameHarness h{opts()};
};

TEST_F(ConsentTest, OpensOnTopWithTheBackdropAndOnlyAcceptCloses) {
    auto* w = window();
    auto& layer = *h.global()._gameS;
    // The last child is drawn on top and is the first to be offered a touch.
    EXPECT_EQ(layer.getChildIndex(w), layer.numChildren() - 1);
    EXPECT_TRUE(backdrop()->visible());
    EXPECT_FLOAT_EQ(w->scaleY(), 1.0f);

    // The terms and privacy links are tapped at the middle of their boxes; neither closes the
    // window nor counts as consent.
    h.tap(512, w->tosText->y() + w->tosText->boxHeight() / 2);
    h.tap(512, w->ppText->y() + w->ppText->boxHeight() / 2);
    h.step(30);
    EXPECT_TRUE(w->isOpen());
    EXPECT_FLOAT_EQ(w->scaleY(), 1.0f);
    EXPECT_EQ(countCalls("serviceTermsOptIn"), 0);

    h.tap(512, w->acceptText->y() + w->acceptText->boxHeight() / 2);
    // Consent is passed on with the tap itself, before the closing tween has run.
    EXPECT_EQ(countCalls("serviceTermsOptIn"), 1);
    h.step(30);
    EXPECT_FALSE(w->isOpen());
    // Closing shrinks the window to zero height; the object stays and can be shown again.
    EXPECT_FLOAT_EQ(w->scaleY(), 0.0f);
    EXPECT_FALSE(backdrop()->visible());  // it was hidden when the window opened
}

TEST_F(ConsentTest, ClosingKeepsADialogBeneathModal) {
    auto* w = window();
    w->hide();
    h.step(30);
    ASSERT_FALSE(backdrop()->visible());
    // From here the backdrop belongs to the dialog. The window shares it, so closing the window
    // must leave it up, or the screen behind the dialog would take taps.
    TGlobalClass::_windowDisplay->showWindow(1);  // a dialog is open, then the SDK asks again
    w->show();
    h.step(30);
    w->hide();
    h.step(30);
    EXPECT_TRUE(backdrop()->visible());
}

// The dialog beneath can close while the window is up (a tap between its links reaches it):
// ACCEPT must not bring back a backdrop that no dialog needs any more.
TEST_F(ConsentTest, AcceptAfterTheDialogBeneathClosedLeavesTheTitleUsable) {
    auto* w = window();
    auto& wd = *TGlobalClass::_windowDisplay;
    // Closes the window that opened with the boot, so the test begins on a free title without a
    // backdrop.
    h.tap(512, w->acceptText->y() + w->acceptText->boxHeight() / 2);
    h.step(30);
    ASSERT_FALSE(backdrop()->visible());

    // Back on the title with a profile and a pending notice: the notice opens, then the window.
    TSaveGame::usedSlot[0] = true;
    TSaveGame::playerName[0] = "Ann";
    TSaveGame::lastPlayer = 1;
    TSaveGame::loadPlayer(0);
    TGlobalClass::classicJustUnlocked = true;
    auto& g = h.global();
    // The notice and the consent question both come with the building of the title screen, so the
    // test leaves it and returns.
    g._game->fadeToScreen(g._achievementScreen);
    ASSERT_TRUE(h.settle());
    g._game->fadeToScreen(g._mainMenuScreen);
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(h.stepUntil([&] { return w->isOpen(); }, 30));
    h.step(30);
    ASSERT_EQ(wd.activeState, static_cast<unsigned>(TWindowState::JUSTUNLOCK_CLASSIC));
    ASSERT_TRUE(wd.smallWidgetBG->visible());

    h.tap(512, 422);  // the notice's OK, between the window's links
    // The notice is gone while the window is still up, so the state of the backdrop from before
    // the window opened no longer holds when ACCEPT is tapped.
    ASSERT_FALSE(wd.smallWidgetBG->visible());
    h.tap(512, w->acceptText->y() + w->acceptText->boxHeight() / 2);
    h.step(30);
    EXPECT_FALSE(w->isOpen());
    EXPECT_FALSE(backdrop()->visible());
    // The title's buttons answer again.
    auto& play = *g._mainMenuScreen->playButton;
    const platform::Rect r = play.getBounds(nullptr);
    h.tap(r.x + r.width / 2, r.y + r.height / 2);
    // Any dialog here proves that the tap reached the button; a leftover backdrop would have
    // swallowed it.
    EXPECT_EQ(wd.activeState, static_cast<unsigned>(TWindowState::SHOWARCADE_NO_SAVE));
    EXPECT_TRUE(wd.smallWidgetBG->visible());
}

TEST_F(ConsentTest, OneWindowServesEveryTitleScreenBuild) {
    auto* first = window();
    auto& g = h.global();
    g._game->fadeToScreen(g._achievementScreen);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(first->isOpen());  // an open window stays over the next screen
    g._game->fadeToScreen(g._mainMenuScreen);
    ASSERT_TRUE(h.settle());
    h.step(5);
    // The rebuilt title takes over the existing window instead of making another, and its
    // background texture must survive the title being killed in between.
    EXPECT_EQ(window(), first);
    EXPECT_EQ(windowsOnLayer(), 1);
    ASSERT_NE(first->widgetBG->texture(), nullptr);
}

// ---- promotion box --------------------------------------------------------------------------

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTests();
        // Returning false leaves the request open and true completes it. The answer is read when
        // the request is pumped, so a test can change it while a request waits. A failure is told
        // by the error text; the status is 200 either way.
        platform::HttpRequest::setFake([this](const std::string&, int& status, std::string& error) {
            if (answer == Answer::PENDING) return false;
            status = 200;
            if (answer == Answer::FAIL) error = "offline";
            return true;
        });
        AdsClass::initAds(362, 170);
    }
    void TearDown() override { resetGameForTests(); }
    // One call stands for one frame of a sixtieth of a second.
    void pump() { platform::HttpRequest::pumpAll(1.0 / 60.0); }
    enum class Answer { PENDING, OK, FAIL } answer = Answer::PENDING;
};

TEST_F(AdsTest, ProbeGivesUpOnTheTwoHundredFortyFirstTick) {
    ASSERT_FALSE(AdsClass::redQuad->visible());
    EXPECT_EQ(AdsClass::redQuad->x(), 362);
    // The box is placed at (362, 170); the info sits 100 to the left of that and the review text
    // 60 above it.
    EXPECT_EQ(AdsClass::adsInfo->x(), 262);
    EXPECT_EQ(AdsClass::reviewText->y(), 110);
    AdsClass::checkConnection();
    for (int i = 0; i < 100; ++i) AdsClass::checkTimeOut();
    AdsClass::checkConnection();  // a second probe while one waits changes nothing
    EXPECT_EQ(AdsClass::connectionProgressCount, 100);
    // 100 ticks and 140 more make 240, and the probe is still waiting; the next one ends it and
    // shows the review text.
    for (int i = 100; i < 240; ++i) AdsClass::checkTimeOut();
    EXPECT_TRUE(AdsClass::onCheckConnection);
    EXPECT_FALSE(AdsClass::reviewText->visible());
    AdsClass::checkTimeOut();
    EXPECT_FALSE(AdsClass::onCheckConnection);
    EXPECT_TRUE(AdsClass::reviewText->visible());
    EXPECT_FALSE(AdsClass::redQuad->visible());

    answer = Answer::OK;  // the dropped request answers late: nothing changes
    pump();
    EXPECT_FALSE(AdsClass::redQuad->visible());
    AdsClass::RemoveAds();
    EXPECT_FALSE(AdsClass::reviewText->visible());
}

TEST_F(AdsTest, AnswersShowTheBoxOrTheReviewAndCancelDropsThem) {
    AdsClass::checkConnection();
    answer = Answer::OK;
    pump();
    EXPECT_TRUE(AdsClass::redQuad->visible());
    EXPECT_TRUE(AdsClass::adsInfo->visible());
    AdsClass::forceCancel();
    EXPECT_TRUE(AdsClass::redQuad->visible());  // a cancel leaves what shows
    AdsClass::RemoveAds();
    EXPECT_FALSE(AdsClass::redQuad->visible());

    answer = Answer::PENDING;
    AdsClass::checkConnection();
    AdsClass::checkTimeOut();
    AdsClass::forceCancel();
    AdsClass::checkConnection();
    // The first probe had counted one tick. Had the cancel not dropped it, the new call would have
    // been ignored and the count would still be 1.
    EXPECT_EQ(AdsClass::connectionProgressCount, 0);  // a fresh probe
    AdsClass::forceCancel();
    answer = Answer::FAIL;
    pump();
    EXPECT_FALSE(AdsClass::reviewText->visible());
    EXPECT_EQ(platform::HttpRequest::numOpen(), 0);  // cancelled for real

    // The same failing answer now meets a probe that is waiting for it, and the review text
    // appears.
    AdsClass::checkConnection();
    pump();
    EXPECT_TRUE(AdsClass::reviewText->visible());
    AdsClass::kill();
    EXPECT_EQ(AdsClass::redQuad, nullptr);
    AdsClass::checkTimeOut();  // harmless after kill
}

// The request is closed after its own time-out, but only the probe's ticks give up on it.
TEST_F(AdsTest, ARequestThatNeverAnswersIsClosedAndOnlyTheTicksShowTheReview) {
    AdsClass::checkConnection();
    // 660 frames are 11 seconds, long enough for the request to be closed, but no checkTimeOut
    // call is made meanwhile, so the probe itself still counts as waiting.
    for (int i = 0; i < 60 * 11; ++i) pump();
    EXPECT_EQ(platform::HttpRequest::numOpen(), 0);
    EXPECT_TRUE(AdsClass::onCheckConnection);
    EXPECT_FALSE(AdsClass::reviewText->visible());
    // The limit is passed only on the tick after PING_DURATION, so the review text is still hidden
    // when this loop ends.
    for (int i = 0; i < AdsClass::PING_DURATION; ++i) AdsClass::checkTimeOut();
    EXPECT_FALSE(AdsClass::reviewText->visible());
    AdsClass::checkTimeOut();
    EXPECT_FALSE(AdsClass::onCheckConnection);
    EXPECT_TRUE(AdsClass::reviewText->visible());
}

}  // namespace

namespace {

// The window icon comes from the data folder in a build tree and from share/icons beside
// share/gloamstead once installed; without either the game starts without one.
TEST(WindowIcon, IsFoundInTheBuildDataAndBesideAnInstalledDataFolder) {
    namespace fs = std::filesystem;
    // The data folder is a setting for the whole process, so it is kept here and put back at the
    // end. The fatal check below comes before the change and cannot leave the wrong folder set.
    const std::string before = platform::AssetManager::dataDir();
    const fs::path built = Main::windowIconPath();
    ASSERT_FALSE(built.empty());
    // Taking off the file name and four folders has to lead back to the data folder.
    EXPECT_EQ(built.parent_path().parent_path().parent_path().parent_path().parent_path(), fs::path(before));

    const fs::path root = GameHarness::makeTempDir("icon");
    const fs::path data = root / "share" / "gloamstead";
    const fs::path icon = root / "share" / "icons" / "hicolor" / "64x64" / "apps" / "gloamstead.png";
    fs::create_directories(data);
    platform::AssetManager::setDataDir(data.string());
    // The new data folder exists but neither place holds an icon yet, so the path is empty and no
    // error is raised.
    EXPECT_EQ(Main::windowIconPath(), "");
    fs::create_directories(icon.parent_path());
    // Copying the icon into the neighbouring share/icons tree is the only change between the two
    // calls, so the search must have looked beside the data folder.
    fs::copy_file(built, icon);
    EXPECT_EQ(Main::windowIconPath(), icon.string());
    platform::AssetManager::setDataDir(before);
    fs::remove_all(root);
}

}  // namespace
