// The 33-channel mixer and the sound facade, on the dummy audio driver.
#include <gtest/gtest.h>

#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/assets/AssetManager.h"
#include "support/GameHarness.h"
#include "vorn/SoundAsset.h"
#include "vorn/sound/SoundLib.h"

namespace {

class MixerTest : public ::testing::Test {
protected:
    // The sounds are loaded on the spot and registered under the logical names the game uses, so a
    // test can play them at once without waiting for a load.
    void SetUp() override {
        lib = vorn::SoundLib::getInstance();
        sounds.firstInit();
        click = platform::Sound::loadNow(platform::AssetManager::resolve("data/sounds/02_SFX_gameplay_click_01.ogg"));
        music = platform::Sound::loadNow(platform::AssetManager::resolve("data/sounds/HO1.ogg"));
        ASSERT_TRUE(click);
        ASSERT_TRUE(music);
        sounds.addSound("click1", click);
        sounds.addSound("hog1", music);
    }
    // Declared before the sounds, so the app and its audio device are created first and destroyed
    // last.
    GameHarness h;  // the headless app with its (dummy) audio device
    vorn::SoundLib* lib = nullptr;
    vorn::SoundAsset sounds;
    platform::SoundPtr click, music;
};

TEST_F(MixerTest, EffectsRotateOverThirtyTwoChannelsAndNeverTouchMusic) {
    // The spelling differs from the registered "hog1" on purpose: lookups ignore case.
    sounds.playMusic("HOG1");
    ASSERT_EQ(lib->channels[32].state, vorn::gxtkChannel::PLAYING);
    std::vector<int> used;
    // The counter moves on before it is used, so the first effect takes channel 1, the 31st takes
    // 31 and the 32nd wraps round to 0. Channel 32 is outside the cycle.
    for (int k = 1; k <= 33; ++k) {
        sounds.playSFX("Click1");
        used.push_back(lib->channelCnt);
    }
    EXPECT_EQ(used[0], 1);
    EXPECT_EQ(used[30], 31);
    EXPECT_EQ(used[31], 0);
    EXPECT_EQ(used[32], 1);  // the 33rd effect takes the 1st one's channel
    // An effect's channel keeps the name as the caller spelled it; the music channel holds the
    // fixed name "BGM".
    EXPECT_EQ(lib->channels[1].soundName, "Click1");
    EXPECT_EQ(lib->channels[32].soundName, "BGM");
    EXPECT_EQ(lib->channels[32].loops, vorn::gxtkChannel::LOOP_FOREVER);
    EXPECT_EQ(lib->channels[32].state, vorn::gxtkChannel::PLAYING);

    const int before = lib->channelCnt;
    sounds.playSFX("never_registered");
    sounds.playMusic("never_registered");
    EXPECT_EQ(lib->channelCnt, before);  // no channel used
    EXPECT_EQ(lib->channels[32].state, vorn::gxtkChannel::PLAYING);  // the music plays on
}

TEST_F(MixerTest, PausedMusicResumesFromItsPositionAndVolumesHold) {
    sounds.playMusic("hog1");
    sounds.PauseMusic();
    auto& ch = lib->channels[32];
    ASSERT_EQ(ch.state, vorn::gxtkChannel::PAUSED);
    // Positions are in milliseconds. Writing the field directly saves playing 12.5 seconds of
    // music; the two seconds of slack below allow for what the mixer plays before the check.
    ch.pausepos = 12500;  // as if paused at 12.5 s
    sounds.SetMusicVolume(0.25);  // takes effect when it resumes
    sounds.ResumeMusic();
    ASSERT_EQ(ch.state, vorn::gxtkChannel::PLAYING);
    ASSERT_TRUE(ch.channel);
    EXPECT_GE(ch.channel->position(), 12500);
    EXPECT_LT(ch.channel->position(), 12500 + 2000);
    EXPECT_FLOAT_EQ(ch.channel->volume(), 0.25f);

    sounds.SetSFXVolume(0.5);  // before any effect: every later effect plays at 0.5
    sounds.playSFX("click1");
    EXPECT_FLOAT_EQ(lib->channels[lib->channelCnt].channel->volume(), 0.5f);

    sounds.PauseSFX();
    EXPECT_EQ(lib->channels[lib->channelCnt].state, vorn::gxtkChannel::PAUSED);
    sounds.ResumeMusic();  // no resume for effects: only the music sounds
    EXPECT_EQ(lib->channels[lib->channelCnt].state, vorn::gxtkChannel::PAUSED);
    sounds.playSFX("click1");
    EXPECT_EQ(lib->channels[lib->channelCnt].state, vorn::gxtkChannel::PLAYING);
}

TEST_F(MixerTest, MusicRepeatsInsideTheMixerAndGoesBackToThatAfterAResume) {
    sounds.playMusic("hog1");
    auto& ch = lib->channels[32];
    ASSERT_TRUE(ch.channel);
    // A count of -1 repeats without end inside the mixer, and 0 plays once.
    EXPECT_EQ(ch.channel->loops(), -1) << "the seam must not wait for a frame";
    sounds.playSFX("click1");
    EXPECT_EQ(lib->channels[lib->channelCnt].channel->loops(), 0);

    sounds.PauseMusic();
    ch.pausepos = 30000;
    sounds.ResumeMusic();
    ASSERT_TRUE(ch.channel);
    EXPECT_EQ(ch.channel->loops(), 0);  // the rest of this pass, once
    // Resuming at 30 s plays the remainder once, and the next frame after it ends starts a new
    // channel from the beginning, looping again. Holding the old channel keeps it alive, so the
    // comparison below cannot be fooled by a reused address.
    const platform::SoundChannelPtr rest = ch.channel;
    rest->finishForTests();
    h.step();
    ASSERT_NE(ch.channel, rest);
    EXPECT_EQ(ch.channel->loops(), -1);
    EXPECT_TRUE(ch.channel->isPlaying());
    EXPECT_LT(ch.channel->position(), 2000);
}

TEST_F(MixerTest, ChannelOperationsOnTheWrongStateDoNothing) {
    // Channel 3 has played nothing: pause, resume and stop each return 0 and leave it idle.
    // Playing a null sample is told apart by -1, and it does not become the current music.
    EXPECT_EQ(lib->PauseChannel(3), 0);
    EXPECT_EQ(lib->channels[3].state, vorn::gxtkChannel::IDLE);
    EXPECT_EQ(lib->ResumeChannel(3), 0);
    EXPECT_EQ(lib->channels[3].state, vorn::gxtkChannel::IDLE);
    EXPECT_EQ(lib->StopChannel(3), 0);
    EXPECT_EQ(lib->PlayMusic(nullptr), -1);
    EXPECT_EQ(lib->music, nullptr);
    sounds.playMusic("hog1");
    sounds.playMusic("hog1");  // the same track again starts from the beginning
    EXPECT_LT(lib->channels[32].channel->position(), 2000);
}

}  // namespace
