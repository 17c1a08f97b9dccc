// Start-up, the faded screen switch, suspend, resume and close, driven through the real game.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AchievementScreen.h"
#include "Game.h"
#include "GameScreen.h"
#include "Main.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "dumLoading.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/audio/Audio.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"
#include "vorn/sound/SoundBank.h"
#include "vorn/sound/gxtkSample.h"
#include "vorn/sound/SoundLib.h"

// The settings file is linked into the program as raw bytes without a closing zero, so its length
// comes from the distance between the two symbols.
extern "C" const unsigned char gloam_settings_xml[];
extern "C" const unsigned char gloam_settings_xml_end[];

namespace {

// The shipped settings with one value swapped.
std::string shippedSettingsWith(const std::string& from, const std::string& to) {
    std::string xml(reinterpret_cast<const char*>(gloam_settings_xml),
                    static_cast<std::size_t>(gloam_settings_xml_end - gloam_settings_xml));
    // Swaps the first match. If the text is not there the test is marked failed, but the unchanged
    // settings are still returned and the test runs on.
    auto at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
}

// Channel 32 carries the music; channel 0 stands in for the effect channels, 0 to 31.
double musicVolume() { return vorn::SoundLib::getInstance()->channels[32].transform.volume; }
double sfxVolume() { return vorn::SoundLib::getInstance()->channels[0].transform.volume; }

// A screen that counts the calls the fade makes and becomes ready when told.
class ProbeScreen : public vorn::Screen {
public:
    // With readyAtOnce false the screen stays unready after the switch, which holds the fade at
    // black until a test sets ready itself.
    void Start() override {
        vorn::Screen::Start();
        ++starts;
        ready = readyAtOnce;
    }
    // Dropping ready here means a rebuilt screen can be ready again only through a new Start.
    void Kill() override {
        ++kills;
        ready = false;
    }
    void Update() override { ++updates; }
    void OnKeyDown(int key) override {
        lastKey = key;
        ++keys;
    }
    int starts = 0, kills = 0, updates = 0, keys = 0, lastKey = 0;
    bool readyAtOnce = true;
};

TEST(ShellBoot, StartUpReachesTheTitleScreenThroughTheLoadingStub) {
    GameHarness h;
    h.startOnly();
    // Waits until the game object exists; the title is not up yet at this point, so the loading
    // stub can be caught in the checks below.
    ASSERT_TRUE(h.stepUntil([] { return vorn::Global::getInstance()->_game != nullptr; }, 120));
    auto& g = h.global();
    EXPECT_EQ(h.entry().state(), Main::State::CHAIN_DONE);
    EXPECT_EQ(g.graphicsPath, "data/graphic/hd/");
    EXPECT_EQ(g.soundsPath, "data/sounds/");
    EXPECT_DOUBLE_EQ(g.scale, 1.0);
    ASSERT_TRUE(h.stepUntil([&] { return h.fading(); }, 10));
    // The fade has started but the switch comes only at full black, so the stub is still current,
    // with scene 0.
    EXPECT_EQ(h.currentScreen(), g._dumLoadingScreen.get());
    EXPECT_EQ(g.currentSceneID, 0);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), g._mainMenuScreen.get());
    EXPECT_EQ(g.currentSceneID, vorn::Global::MAINMENU_ID);
    EXPECT_FALSE(g._game->_loading->visible());
    EXPECT_EQ(g._game->_loading2->text(), "Now Loading...");
    EXPECT_DOUBLE_EQ(musicVolume(), 1.0);
    EXPECT_DOUBLE_EQ(sfxVolume(), 1.0);
}

TEST(ShellBoot, TextureSizeAllChoosesSdOnAWindowExactly1024Wide) {
    GameHarness::Options o;
    // With "all" the picture folder is picked at start-up instead of being fixed. A width of 1024
    // still falls on the sd side, which brings a scale of 0.8 where hd has 1.0.
    o.settingsXml = shippedSettingsWith("<TextureSize>hd</TextureSize>", "<TextureSize>all</TextureSize>");
    GameHarness h(o);
    ASSERT_TRUE(h.boot());
    EXPECT_EQ(h.global().graphicsPath, "data/graphic/sd/");
    EXPECT_DOUBLE_EQ(h.global().scale, 0.8);
}

TEST(ShellBoot, RefusedSaveFolderStopsWithAMessageNamingIt) {
    GameHarness h;
    // An ordinary file stands where a parent folder is needed, so creating the save folder below
    // it has to fail, whatever rights the user running the test has.
    const std::string blocker = h.saveDir() + "/not-a-folder";
    std::ofstream(blocker) << "x";
    platform::LocalStore::setSaveDir(blocker + "/saves");
    h.startOnly();
    h.stepUntil([&] { return h.entry().failed(); }, 120);
    ASSERT_TRUE(h.entry().failed());
    EXPECT_NE(h.entry().errorMessage().find(blocker + "/saves"), std::string::npos);
    EXPECT_TRUE(platform::App::instance().quitRequested());
    EXPECT_EQ(h.global()._game, nullptr);
}

TEST(ShellBoot, GpuProbeTriesEachLevelThenStopsNamingTheLast) {
    GameHarness h;
    std::vector<std::pair<int, double>> tries;
    // Notes the level and the time of each try, then refuses it. The refusal goes through a zero
    // timeout, so it arrives after the probe call has returned and not from inside it.
    Main::probeForTests = [&](int level, std::function<void(bool)> answer) {
        tries.push_back({level, platform::App::instance().juggler().elapsedTime()});
        platform::App::instance().setTimeout(0, [answer] { answer(false); });
    };
    h.startOnly();
    h.stepUntil([&] { return h.entry().failed(); }, 120);
    ASSERT_TRUE(h.entry().failed());
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_EQ(tries[0].first, 0);
    EXPECT_EQ(tries[2].first, 2);
    // At least 0.1 s passes between a refusal and the next try; the 1e-9 allows for rounding in
    // the summed clock.
    EXPECT_GE(tries[1].second - tries[0].second, 0.1 - 1e-9);
    EXPECT_EQ(h.entry().errorMessage(), "No GPU context profile could be created: software");
    EXPECT_TRUE(platform::App::instance().quitRequested());
}

TEST(ShellBoot, AProbeAnsweringLaterStillStartsTheGame) {
    GameHarness h;
    Main::probeForTests = [](int level, std::function<void(bool)> answer) {
        // Level 0 is refused after half a second and level 1 is accepted after another half, so
        // start-up has to keep waiting across many frames without an answer.
        platform::App::instance().setTimeout(0.5, [answer, level] { answer(level == 1); });
    };
    ASSERT_TRUE(h.boot());
    EXPECT_EQ(h.entry().acceptedProfile(), 1);
}

TEST(ShellBoot, LevelsTheRendererInUseCannotOfferAreSkippedWithoutThePause) {
    GameHarness h;  // headless: the software renderer
    // The clock is read before start-up, so the time measured at the end covers the whole probe.
    // It stays below a single retry delay although level 2 was reached, which proves that levels 0
    // and 1 cost no pause.
    const double t0 = platform::App::instance().juggler().elapsedTime();
    h.startOnly();
    ASSERT_TRUE(h.stepUntil([&] { return h.entry().state() != Main::State::PROBING; }, 120));
    EXPECT_EQ(h.entry().acceptedProfile(), 2);
    EXPECT_LT(platform::App::instance().juggler().elapsedTime() - t0, Main::RETRY_DELAY_SECONDS);
}

const char* const TITLE_SOUNDS[] = {"hog1",   "Minigame1", "click1", "click2", "level_complete", "click3", "click4",
                                    "level_fail", "click5", "click6", "click7", "click8", "wrong_click"};

TEST(ShellBoot, TitleSoundsDecodedDuringTheStartFadeAreAllInTheBankOneFrameAfterThePictures) {
    GameHarness h;
    h.startOnly();
    ASSERT_TRUE(h.stepUntil([&] { return h.fading(); }, 120));
    auto& g = h.global();
    ASSERT_EQ(h.currentScreen(), g._dumLoadingScreen.get());
    // The decodes run on threads of their own; a slow machine may need longer than the fade.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // No frame is stepped here, so the fade stands still while the threads finish. The 20 second
    // limit turns a stuck decode into a failed check later instead of a hang.
    while ((platform::AssetManager::decodingAhead() || platform::Sound::decodingAhead()) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    // Counts a sound only when it is registered, has a sample and that sample holds loaded data; a
    // bare table entry does not count.
    auto inBank = [&] {
        int n = 0;
        for (const char* name : TITLE_SOUNDS) {
            auto sound = g._soundAsset->_soundBank->Find(name);
            if (sound && sound->sample && sound->sample->sound && sound->sample->sound->isLoaded()) ++n;
        }
        return n;
    };
    // The title's pictures are in: its sounds load one after another from here.
    ASSERT_TRUE(h.stepUntil([&] { return g._mainMenuScreen->_udaLoad; }, 600));
    // Counts the frames from the pictures being in to the last sound being in. The cap of 60 ends
    // the loop if a sound never arrives, and the two checks after it then fail.
    int frames = 0;
    for (; inBank() < 13 && frames < 60; ++frames) h.step();
    // Read a frame each, the thirteen would take thirteen frames.
    EXPECT_LE(frames, 2);
    EXPECT_EQ(inBank(), 13);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.currentScreen(), g._mainMenuScreen.get());
    EXPECT_TRUE(g._mainMenuScreen->ready);
}

// The two pieces of music are read from their files while they play; the effects are held whole.
TEST(ShellBoot, TheSettledTitleHasEveryOneOfItsSoundsAndItsMusicIsHeard) {
    GameHarness h;
    ASSERT_TRUE(h.boot());
    auto& bank = *h.global()._soundAsset->_soundBank;
    for (const char* name : TITLE_SOUNDS) {
        SCOPED_TRACE(name);
        auto sound = bank.Find(name);
        ASSERT_TRUE(sound && sound->sample && sound->sample->sound);
        EXPECT_TRUE(sound->sample->sound->isLoaded());
        // Expects streaming for the two music names and for none of the eleven effects.
        EXPECT_EQ(sound->sample->sound->streamed(), name == std::string("hog1") || name == std::string("Minigame1"));
    }
    const auto& music = vorn::SoundLib::getInstance()->channels[vorn::SoundLib::MUSIC_CHANNEL];
    ASSERT_EQ(music.state, vorn::gxtkChannel::PLAYING);
    // Comparing the sample itself, and not a name, shows that the channel plays the very entry
    // held in the bank.
    ASSERT_EQ(music.sample, bank.Find("hog1")->sample);
    ASSERT_TRUE(music.channel && music.channel->isPlaying());
    // The mixer plays on its own thread: what it has taken from the file shows in the position.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (music.channel->position() <= 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_GT(music.channel->position(), 0);
    EXPECT_TRUE(music.channel->isPlaying());
}

class FadeTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the bodies can use g and game
    // without checking them.
    void SetUp() override {
        ASSERT_TRUE(h.boot());
        g = &h.global();
        game = g->_game.get();
    }
    GameHarness h;
    vorn::Global* g = nullptr;
    Game* game = nullptr;
    ProbeScreen target;
};

// One fade is 23 frames. Going out, timeRatio falls from 1 by 0.1 a frame and reaches 0 on frame
// 10; frame 11 switches the screen. Coming in, frame 1 is at 0, frame 11 is at 1.0, and frame 12
// finishes the fade.
TEST_F(FadeTest, FadeOutTakesElevenFramesAndFadeInTwelve) {
    auto* title = g->_mainMenuScreen.get();
    game->fadeToScreen(&target);
    game->fadeToScreen(g->_achievementScreen);  // a second request during the fade is dropped
    for (int f = 1; f <= 10; ++f) {
        h.step();
        ASSERT_EQ(h.currentScreen(), title) << "frame " << f;
        // Ratio, volume and curtain move together: on frame 4 the ratio and the music volume are
        // 0.6 and the curtain's alpha is 0.4.
        EXPECT_NEAR(game->timeRatio, 1 - 0.1 * f, 1e-9);
        EXPECT_NEAR(musicVolume(), std::max(0.0, 1 - 0.1 * f), 1e-9);
        EXPECT_NEAR(game->_loading->alpha(), 0.1 * f, 1e-6);
        EXPECT_TRUE(game->_loading->visible());
    }
    h.step();  // frame 11: the switch
    EXPECT_EQ(h.currentScreen(), &target);
    // A single Start, made by the switch itself while the curtain is opaque and the sound is at
    // zero, so the building of the screen is neither seen nor heard.
    EXPECT_EQ(target.starts, 1);
    EXPECT_TRUE(target.ready);
    EXPECT_DOUBLE_EQ(musicVolume(), 0.0);
    EXPECT_DOUBLE_EQ(sfxVolume(), 0.0);
    for (int f = 1; f <= 11; ++f) {
        h.step();
        ASSERT_TRUE(h.fading()) << "fade-in frame " << f;
        // On frame 11 the ratio is already 1.0, yet the fade still counts as running; input and
        // new requests have to wait one frame more.
        EXPECT_NEAR(game->timeRatio, 0.1 * (f - 1), 1e-9);
    }
    h.step();  // fade-in frame 12 ends the fade
    EXPECT_FALSE(h.fading());
    EXPECT_FALSE(game->_loading->visible());
    // Adding 0.1 ten times in doubles gives slightly less than 1.0, so the last frame has to set
    // the volumes outright for these exact comparisons to hold.
    EXPECT_EQ(musicVolume(), 1.0);  // exactly the target, not above it
    EXPECT_EQ(sfxVolume(), 1.0);
    EXPECT_EQ(game->_loading->alpha(), 0.0f);
    EXPECT_EQ(h.currentScreen(), &target);
    EXPECT_EQ(target.starts, 1);
    EXPECT_GE(target.updates, 12);  // Update runs on fade frames too
}

TEST_F(FadeTest, FadeInWaitsForReadyAndStartsTheFrameAfter) {
    target.readyAtOnce = false;
    game->fadeToScreen(&target);
    h.step(11);
    ASSERT_EQ(h.currentScreen(), &target);
    // Thirty frames are more than a whole fade-in, so a fade that ignored ready would be over by
    // now. Instead the ratio stays below zero and the curtain stays opaque.
    h.step(30);
    EXPECT_LT(game->timeRatio, 0);
    EXPECT_TRUE(h.fading());
    EXPECT_EQ(game->_loading->alpha(), 1.0f);
    target.ready = true;
    // The full twelve frames are counted from ready being set: after eleven the fade still runs,
    // and the next frame ends it. None of the thirty waiting frames count towards it.
    h.step(11);
    EXPECT_TRUE(h.fading());
    h.step();
    EXPECT_FALSE(h.fading());
}

TEST_F(FadeTest, MutedFadeLeavesVolumesAtZero) {
    g->setMute(true);
    game->fadeToScreen(&target);
    // Thirty frames cover both halves of the fade, 11 and 12 frames, and the volumes are checked
    // on each one, so a fade that raised them for a single frame would be caught.
    for (int f = 0; f < 30; ++f) {
        h.step();
        ASSERT_EQ(musicVolume(), 0.0);
        ASSERT_EQ(sfxVolume(), 0.0);
    }
    EXPECT_FALSE(h.fading());
    g->setMute(false);
    // Unmuting brings back full volume, so the fade did not store its own zero as the level to
    // return to.
    EXPECT_EQ(musicVolume(), 1.0);
    EXPECT_EQ(sfxVolume(), 1.0);
}

TEST_F(FadeTest, FadingToTheCurrentScreenKillsAndRebuildsIt) {
    game->fadeToScreen(&target);
    h.settle();
    game->fadeToScreen(&target);
    h.settle();
    // The first fade starts the probe and the second kills it and starts it again, hence one kill
    // and two starts. Since Kill clears ready, a true value at the end shows that Start ran after
    // Kill.
    EXPECT_EQ(target.kills, 1);
    EXPECT_EQ(target.starts, 2);
    EXPECT_TRUE(target.ready);
}

TEST_F(FadeTest, KeysReachTheCurrentScreenOnlyOutsideFades) {
    game->fadeToScreen(&target);
    h.key(platform::Keyboard::BACK);  // during the fade: ignored
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(target.keys, 0);
    h.key(platform::Keyboard::BACK);
    EXPECT_EQ(target.keys, 1);
    // The screen receives the key as an int while the keyboard constants are unsigned, hence the
    // cast.
    EXPECT_EQ(static_cast<uint32_t>(target.lastKey), platform::Keyboard::BACK);
    // The fade blocks input from the moment it is requested, although the old screen is still the
    // current one.
    game->fadeToScreen(g->_achievementScreen);
    h.key(platform::Keyboard::ESCAPE);
    EXPECT_EQ(target.keys, 1);
}

// Suspend and close save the running game; the routing is what is under test here.
class SuspendTest : public FadeTest {
protected:
    // The base SetUp boots the game first; the player fields are then set directly, without going
    // through the profile dialogs.
    void SetUp() override {
        FadeTest::SetUp();
        TSaveGame::currentPlayer.name = "Ann";
        TSaveGame::currentPlayer.playerIdx = 0;
        TSaveGame::lastPlayer = 1;
    }
    // Returns -1 while no save object exists, so a first save that creates the object also counts
    // as an increase.
    int flushes() { return TSaveGame::_saveGame ? TSaveGame::_saveGame->flushCount() : -1; }
    // ASSERT_TRUE leaves only this helper, not the calling test: a fade that never settles is
    // recorded as a failure, but the caller carries on.
    void enter(vorn::Screen* s) {
        game->fadeToScreen(s);
        ASSERT_TRUE(h.settle());
    }
};

TEST_F(SuspendTest, DeactivationDuringPlayPausesSavesAndOpensPause) {
    enter(g->gameScreen.get());
    ASSERT_EQ(g->currentSceneID, vorn::Global::GAMESCREEN_ID);
    // Read after the screen has settled, so a flush made on the way in is not mistaken for the one
    // under test.
    const int before = flushes();
    h.deactivate();
    // There are two separate pauses: pauseGame holds the whole game while the window is inactive,
    // and the screen's own pause holds the play. Activation lifts the first and leaves the second
    // to the player.
    EXPECT_TRUE(game->pauseGame);
    EXPECT_TRUE(g->gameScreen->isPaused());
    EXPECT_GT(flushes(), before);
    EXPECT_EQ(TGlobalClass::_windowDisplay->activeState, TWindowState::PAUSE_GAME);
    EXPECT_TRUE(platform::App::instance().isStopped());
    h.activate();
    EXPECT_FALSE(game->pauseGame);
    EXPECT_FALSE(platform::App::instance().isStopped());
    EXPECT_TRUE(g->gameScreen->isPaused());  // stays paused under the pause dialog
}

TEST_F(SuspendTest, DeactivationWithADialogOpenOpensNoPauseDialog) {
    enter(g->gameScreen.get());
    auto wd = TGlobalClass::_windowDisplay;
    wd->showWindow(TWindowState::LEVEL_COMPLETE);
    h.deactivate();
    // The dialog that was open stays the active one; replacing it with the pause dialog would lose
    // the level's result window.
    EXPECT_EQ(wd->activeState, TWindowState::LEVEL_COMPLETE);
    h.activate();
}

TEST_F(SuspendTest, DeactivationOnTheMiniGameSavesTheBoard) {
    enter(g->_match3Screen.get());
    // The mini game is a screen of its own, so it needs its own route to the save; a route that
    // knew only the main game screen would leave the flush count unchanged.
    const int before = flushes();
    h.deactivate();
    EXPECT_GT(flushes(), before);
    h.activate();
    EXPECT_FALSE(game->pauseGame);
}

TEST_F(SuspendTest, ClosingTheWindowSavesBeforeQuitting) {
    enter(g->gameScreen.get());
    const int before = flushes();
    h.closeWindow();
    EXPECT_GT(flushes(), before);
    EXPECT_TRUE(platform::App::instance().quitRequested());
}

TEST(ShellSuspend, WithoutDeactivateHandlingNothingIsPausedOrSaved) {
    GameHarness::Options o;
    o.settingsXml = shippedSettingsWith("<handleDeactivateEvent>true</handleDeactivateEvent>",
                                        "<handleDeactivateEvent>false</handleDeactivateEvent>");
    GameHarness h(o);
    ASSERT_TRUE(h.boot());
    // Booting on the changed settings is what makes the difference: the same call pauses the game
    // and stops the app in the tests above.
    h.deactivate();
    EXPECT_FALSE(h.global()._game->pauseGame);
    EXPECT_FALSE(platform::App::instance().isStopped());
}

}  // namespace
