#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Achievement.h"
#include "GameScreen.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/LocalStore.h"
#include "platform/tween/Juggler.h"
#include "vorn/Global.h"

// Fresh statics and a save folder of its own for every test of the game state.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gloam-state-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        resetAll();
        platform::LocalStore::setSaveDir(dir_);
        platform::log::setCapture(true);
    }
    void TearDown() override {
        resetAll();
        std::filesystem::remove_all(dir_);
    }
    static void resetAll() {
        Achievement::resetForTests();
        ScoreManager::resetForTests();
        TGlobalClass::resetForTests();
        TSaveGame::resetForTests();
        vorn::Global::resetForTests();
        platform::Juggler::resetMainForTests();
        platform::LocalStore::resetForTests();
        platform::Random::resetForTests();
        platform::log::resetForTests();
    }

    // What the root object does at start-up.
    static void startUp() {
        TSaveGame::init();
        TSaveGame::loadAll();
        if (TSaveGame::lastPlayer > 0) TSaveGame::loadPlayer(TSaveGame::lastPlayer - 1);
    }
    // A later run of the game: every static forgotten, the stores read back from their files.
    static void restart() {
        TSaveGame::resetForTests();
        TGlobalClass::resetForTests();
        platform::LocalStore::closeAll();
        startUp();
    }
    // What the profile dialog does to create a profile: first free slot, then load it.
    static int createProfile(const std::string& name) {
        int i = 0;
        while (i < TSaveGame::SLOTS && TSaveGame::usedSlot[i]) ++i;
        if (i == TSaveGame::SLOTS) return -1;
        TSaveGame::resetSlot(i);
        TSaveGame::usedSlot[i] = true;
        TSaveGame::playerName[i] = name;
        TSaveGame::lastPlayer = i + 1;
        TSaveGame::_saveGame->set("lastPlayer", platform::StoreValue(static_cast<int32_t>(i + 1)));
        TSaveGame::loadPlayer(i);
        return i;
    }
    static GameScreen& playScreen() {
        auto* g = vorn::Global::getInstance();
        if (!g->gameScreen) g->gameScreen = std::make_shared<GameScreen>();
        return *g->gameScreen;
    }
    static platform::LocalStorePtr reopen(const std::string& name) {
        platform::LocalStore::closeAll();
        return platform::LocalStore::open(name);
    }

    std::string dir_;
};
