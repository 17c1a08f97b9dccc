/*
 * Runs the real game inside the test process on a throwaway save folder, one frame at a time. The
 * constructor clears the static state, sets folders, seed and settings, and only then creates the
 * app and Main; boot() starts Main and steps until the main menu can be used. Input is injected
 * into the app and followed by steps that let the game act on it. As the app and most of the state
 * are static, only one harness can live at a time: a second would destroy the first one's app.
 */
#include "GameHarness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <random>
#include <stdexcept>

#include "AdsClass.h"
#include "Game.h"
#include "Main.h"
#include "MainMenuScreen.h"
#include "Settings.h"
#include "WrapperClass.h"
#include "utilities/Spotlight.h"
#include "platform/app/App.h"
#include "platform/app/Http.h"
#include "platform/app/NativeExtension.h"
#include "platform/assets/AssetManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/display/TextField.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"
#include "vorn/gameEngine.h"
#include "vorn/screen/Screen.h"
#include "vorn/sound/SoundLib.h"

#include "Achievement.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"

namespace fs = std::filesystem;

// A class with static state that tests can change belongs in this list, or its values leak into
// the next test. The harness calls this both before an app exists and while one is still up, so
// the resets must cope with either.
void resetGameForTests() {
    AdsClass::resetForTests();
    WrapperClass::resetForTests();
    Main::resetForTests();
    TGlobalClass::resetForTests();
    TSaveGame::resetForTests();
    Achievement::resetForTests();
    ScoreManager::resetForTests();
    utilities::Spotlight::resetForTests();
    vorn::Global::resetForTests();
    vorn::gameEngine::resetForTests();
    vorn::SoundLib::resetForTests();
    vorn::assetPath::resetForTests();
    Settings::resetForTests();
    platform::HttpRequest::resetForTests();
    platform::NativeExtension::resetForTests();
    platform::LocalStore::resetForTests();
    platform::TextField::resetFonts();
    platform::Random::resetForTests();
    platform::log::setFile("");
    platform::log::resetForTests();
}

std::string GameHarness::makeTempDir(const std::string& tag) {
    static std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("gloam-" + tag + "-" + std::to_string(rd()) + std::to_string(attempt));
        std::error_code ec;
        // create_directories returns false for a folder that already exists, so one in use is
        // never handed out. Errors go to ec and just lead to another try with a new number.
        if (fs::create_directories(p, ec)) return p.string();
    }
    throw std::runtime_error("cannot make a temporary folder");
}

namespace {

// Makes `base`/data a view of the data folder `data` in which `path` holds `text`: every folder
// on the way to it is a real folder of links, everything else a link to the original.
void copyDataWith(const fs::path& data, const fs::path& base, const std::string& path, const std::string& text) {
    // For "a/b.xml" the first round makes data a real folder of links, the second does the same
    // for data/a, and the loop ends with `to` at data/a/b.xml. The file itself may be new, but its
    // folder must exist in the original, or directory_iterator throws.
    fs::path from = data, to = fs::path(base) / "data";
    const fs::path rel = fs::path(path).lexically_normal();
    for (auto part = rel.begin(); part != rel.end(); ++part) {
        // A link here leads into the original folder. Left in place, the text would be written
        // into the original data.
        if (fs::is_symlink(to)) fs::remove(to);
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            const fs::path link = to / entry.path().filename();
            // symlink_status looks at the link, not its target. What an earlier call put here,
            // such as another replaced file, is kept.
            if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(entry.path(), link);
        }
        from /= *part;
        to /= *part;
    }
    // Opening the stream would follow the link and overwrite the original, so the link goes first.
    fs::remove(to);
    std::ofstream(to, std::ios::binary) << text;
}

}  // namespace

GameHarness::GameHarness() : GameHarness(Options{}) {}

GameHarness::GameHarness(Options options) : options_(std::move(options)) {
    resetGameForTests();
    if (platform::App::exists()) platform::App::destroy();
    saveDir_ = makeTempDir("save");
    if (!options_.seedSaveDir.empty()) {
        for (const auto& entry : fs::directory_iterator(options_.seedSaveDir))
            fs::copy(entry.path(), fs::path(saveDir_) / entry.path().filename(), fs::copy_options::recursive);
    }
    platform::LocalStore::setSaveDir(saveDir_);
    if (const char* data = std::getenv("GLOAMSTEAD_DATA")) {
        // Absolute because the links made from it are resolved from their own folder, not from the
        // working directory.
        fs::path p = fs::absolute(data).lexically_normal();
        // A trailing slash leaves an empty last part: "/x/data/" becomes "/x/data".
        if (p.filename().empty()) p = p.parent_path();
        if (options_.dataFiles.empty()) {
            platform::AssetManager::setDataDir(p.string());
        } else {
            dataCopy_ = makeTempDir("data");
            for (const auto& [path, text] : options_.dataFiles) copyDataWith(p, dataCopy_, path, text);
            platform::AssetManager::setDataDir((fs::path(dataCopy_) / "data").string());
        }
    }
    // Set after resetGameForTests(), which resets these same classes, and before the app and Main
    // are created, so both start with the chosen values.
    platform::Random::seed(options_.seed);
    platform::NativeExtension::setConsentRequired(options_.consentRequired);
    Settings::testSource = options_.settingsXml;

    platform::AppConfig config;
    config.headless = !options_.window;
    std::string error;
    if (!platform::App::create(config, &error)) throw std::runtime_error("cannot create the headless app: " + error);
    main_ = std::make_unique<Main>();
}

GameHarness::~GameHarness() {
    // Main goes while the app and the static state are still there. The folders are removed last,
    // with errors ignored so that nothing is thrown from a destructor; remove_all deletes links
    // without following them, so the original data stays.
    main_.reset();
    resetGameForTests();
    platform::App::destroy();
    std::error_code ec;
    fs::remove_all(saveDir_, ec);
    if (!dataCopy_.empty()) fs::remove_all(dataCopy_, ec);
}

bool GameHarness::bootWithProfile() {
    if (!boot()) return false;
    // A seeded save may already have brought a named player, who is then left alone.
    if (TSaveGame::currentPlayer.name.empty()) {
        TSaveGame::resetSlot(0);
        TSaveGame::usedSlot[0] = true;
        TSaveGame::playerName[0] = "Ann";
        // Slot 0 goes with lastPlayer 1. Memory and store get the same number so that they agree.
        TSaveGame::lastPlayer = 1;
        TSaveGame::_saveGame->set("lastPlayer", platform::StoreValue(static_cast<int32_t>(1)));
        TSaveGame::loadPlayer(0);
    }
    return true;
}

void GameHarness::startOnly() { main_->begin(); }

bool GameHarness::boot(int maxFrames) {
    startOnly();
    return stepUntil(
        [this] {
            // A failed start ends the wait at once instead of using up maxFrames; the check after
            // stepUntil turns it into false.
            if (main_->failed()) return true;
            auto& g = *vorn::Global::getInstance();
            return g._game && g._mainMenuScreen && currentScreen() == g._mainMenuScreen.get() &&
                   g._mainMenuScreen->ready && !g._onFade;
        },
        maxFrames) &&
           !main_->failed();
}

void GameHarness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Loading runs on worker threads: a frame waits for their next file, as a slower frame would.
        platform::AssetManager::waitForDecode(5.0);
        platform::audio::waitForLoad(5.0);
        platform::App::instance().step(1.0 / 60.0);
    }
}

void GameHarness::stepSeconds(double seconds, double frameSeconds) {
    // Rounded, so a quotient just below a whole number loses no frame: 0.26 s in frames of 0.1 s
    // gives 3, 0.24 s gives 2. Unlike step(), this does not wait for loading.
    const int frames = static_cast<int>(std::lround(seconds / frameSeconds));
    for (int i = 0; i < frames; ++i) platform::App::instance().step(frameSeconds);
}

// Tests before each step, so a condition that already holds costs no frame, and once more after
// the last one. With maxFrames 0 it only tests.
bool GameHarness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

bool GameHarness::settle(int maxFrames) {
    return stepUntil(
        [this] {
            // Before the first screen there is none, which counts as not settled. A ready screen
            // with no fade returns at once, so a change that has not begun yet is not waited for.
            auto* s = currentScreen();
            return s && s->ready && !vorn::Global::getInstance()->_onFade;
        },
        maxFrames);
}

void GameHarness::tap(float x, float y) {
    platform::App::instance().injectTap(x, y);
    step(2);
}

void GameHarness::key(uint32_t keyCode) {
    // Press and release go into separate frames, so the game sees the key held for one step.
    platform::App::instance().injectKey(keyCode, true);
    step();
    platform::App::instance().injectKey(keyCode, false);
    step();
}

void GameHarness::type(const std::string& utf8) {
    platform::App::instance().injectText(utf8);
    step();
}

void GameHarness::deactivate() {
    platform::App::instance().injectActivate(false);
    step();
}

void GameHarness::activate() {
    platform::App::instance().injectActivate(true);
    step();
}

void GameHarness::closeWindow() {
    platform::App::instance().injectClose();
    step();
}

vorn::Global& GameHarness::global() { return *vorn::Global::getInstance(); }

// Needs a started game: _game is dereferenced unchecked, and boot() is what waits for it.
Game& GameHarness::game() { return *vorn::Global::getInstance()->_game; }

vorn::Screen* GameHarness::currentScreen() { return vorn::gameEngine::getInstance()->_currentScreen; }

bool GameHarness::fading() { return vorn::Global::getInstance()->_onFade; }

// What is on disk now, read afresh: a store of its own, not the game's open one.
platform::LocalStorePtr GameHarness::readStore(const std::string& name) {
    // Writes still under way would otherwise be missed or read half done.
    platform::LocalStore::waitForWrites();
    auto store = std::make_shared<platform::LocalStore>(name);
    std::ifstream in(store->filePath(), std::ios::binary);
    // A missing file is no error, and neither are bytes that do not decode: the store comes back
    // with nothing copied into it.
    if (!in) return store;
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, platform::StoreValue> values;
    if (platform::LocalStore::decode(text.str(), values))
        for (auto& [key, value] : values) store->set(key, value);
    return store;
}
