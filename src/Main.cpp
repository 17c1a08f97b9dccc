/*
 * Takes the program from launch to a running game. begin tries the GPU levels one after another
 * until one works, then the save folder is checked and locked, the settings and shared state are
 * set up, and the game is put on the stage. state_ follows these stages, and a stage that cannot
 * go on ends in fail. Probe answers and timers may come late, so they hold alive_ weakly and do
 * nothing once this object is gone.
 */
#include "Main.h"

#include <filesystem>
#include <system_error>

#include "Achievement.h"
#include "AdsClass.h"
#include "Game.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "Settings.h"
#include "WrapperClass.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "utilities/Spotlight.h"
#include "vorn/Global.h"
#include "vorn/gameEngine.h"
#include "vorn/sound/SoundLib.h"

std::function<void(bool)> Main::supportsCallback;
std::string Main::checkingProfile;
Main::ProbeFn Main::probeForTests;

Main::Main() = default;

Main::~Main() { *alive_ = false; }

void Main::resetForTests() {
    supportsCallback = nullptr;
    checkingProfile.clear();
    probeForTests = nullptr;
}

void Main::shutDown() {
    // Users first, then what they use: the dialogs hold text inputs and sprites of the stage.
    AdsClass::resetForTests();
    WrapperClass::resetForTests();
    Achievement::resetForTests();
    ScoreManager::resetForTests();
    // This callback may capture a Main object, so it is dropped along with the rest.
    supportsCallback = nullptr;
    TGlobalClass::_windowDisplay.reset();
    TGlobalClass::LanguageXMLList = nullptr;
    vorn::Global::resetForTests();
    vorn::gameEngine::resetForTests();
    vorn::SoundLib::resetForTests();
    utilities::Spotlight::resetForTests();
}

std::string Main::windowIconPath() {
    namespace fs = std::filesystem;
    const fs::path data(platform::AssetManager::dataDir());
    const fs::path icon = fs::path("icons") / "hicolor" / "64x64" / "apps" / "gloamstead.png";
    // The build tree keeps the icons in its data folder; an install puts them in share/icons,
    // beside share/gloamstead.
    for (const fs::path& p : {data / icon, data.parent_path() / icon}) {
        // With an error code a path that cannot be read counts as no icon instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

void Main::begin() {
    state_ = State::PROBING;
    if (platform::App::exists()) {
        const std::string icon = windowIconPath();
        if (icon.empty()) platform::log::warnOnce("no window icon in the data folder or beside it");
        else platform::App::instance().setWindowIcon(icon);
    }
    probe(0);
}

// Asks for one level and leaves the rest to onProbeAnswer. The answer may come at once or later,
// so the callback is stored before the request is made.
void Main::probe(int level) {
    std::weak_ptr<bool> alive = alive_;
    checkingProfile = platform::gpu::levelName(level);
    supportsCallback = [this, alive, level](bool ok) {
        if (alive.lock()) onProbeAnswer(level, ok);
    };
    auto answer = [alive](bool ok) {
        // Copy: the answer may start the next probe, which replaces the stored callback.
        auto cb = supportsCallback;
        if (alive.lock() && cb) cb(ok);
    };
    if (probeForTests) {
        probeForTests(level, answer);
    } else if (!platform::gpu::mayOffer(level)) {
        // The level is answered as failed but not tried, which lets the next one follow without
        // the pause.
        onProbeAnswer(level, false, false);
    } else {
        platform::gpu::probe(level, answer);
    }
}

void Main::onProbeAnswer(int level, bool ok, bool tried) {
    // Cleared before the next probe is started, because that probe stores its own callback here
    // and clearing later would wipe it.
    supportsCallback = nullptr;
    if (ok) {
        profile_ = level;
        requestStorage();
        return;
    }
    // The pause lets a failed request settle; a level that was never asked for needs none.
    if (level + 1 < NUM_PROFILES && !tried) {
        probe(level + 1);
        return;
    }
    if (level + 1 < NUM_PROFILES) {
        std::weak_ptr<bool> alive = alive_;
        platform::App::instance().setTimeout(RETRY_DELAY_SECONDS, [this, alive, level] {
            if (alive.lock()) probe(level + 1);
        });
        return;
    }
    // Reached only when the last level has failed, so the message names that level.
    fail(std::string("No GPU context profile could be created: ") + platform::gpu::levelName(level));
}

// Permission comes first, then the lock, then the log. Each refusal ends the start with a message
// for the player, except a folder that does not support locking, which only gives a warning.
void Main::requestStorage() {
    state_ = State::WAITING_PERMISSION;
    const std::string folder = platform::LocalStore::saveDir();
    std::string reason;
    if (!platform::storage::permissionGranted(folder, &reason)) {
        fail("The save folder " + folder + " cannot be used" + (reason.empty() ? "" : ": " + reason) +
             ". The game needs a folder it can write to keep your progress.");
        return;
    }
    // One game per save folder, or two would write over each other's saves. A folder that cannot
    // be locked at all (some network folders) is still used.
    std::string why;
    switch (platform::LocalStore::lockSaveDir(&why)) {
        case platform::LocalStore::SaveDirLock::HELD: break;
        case platform::LocalStore::SaveDirLock::IN_USE:
            fail("it is already running with the save folder " + folder + ". Close the other Gloamstead first.");
            return;
        case platform::LocalStore::SaveDirLock::UNAVAILABLE:
            platform::log::warn("the save folder is not locked against a second game: " + why);
            break;
    }
    // The log is opened after the lock is settled, so a second game refused as IN_USE does not
    // touch the log of the first.
    platform::log::setFile((std::filesystem::path(folder) / "gloamstead.log").string());
    startUpChain();
}

void Main::startUpChain() {
    // Without the data folder nothing can be shown; say so instead of waiting on a black screen.
    const std::string dataDir = platform::AssetManager::resolve("data");
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) {
        fail("The game data folder " + dataDir + " is missing.");
        return;
    }

    // The settings must be read first, as the choices below depend on them.
    Settings::initSetting();
    WrapperClass::Initialize();

    bool hd;
    if (Settings::textureSize == "hd") {
        hd = true;
    } else if (Settings::textureSize == "sd") {
        hd = false;
    } else if (Settings::textureSize == "all") {
        // With both sizes at hand the window decides: a width of 1024 still takes sd, 1025 takes
        // hd.
        hd = platform::App::instance().windowWidth() > 1024;
    } else {
        hd = false;
    }
    // Only the exact text "true" switches these on; any other value counts as off.
    const bool embed = Settings::embedAssets == "true";
    const bool encrypt = Settings::encryptAssets == "true";

    _global = vorn::Global::getInstance();
    // The shared state and its stage pointer are filled in before Game::create, so the game is
    // built with them in place.
    _global->init(hd, embed, encrypt);
    auto& app = platform::App::instance();
    _global->_stage = &app.stage();

    auto game = Game::create();
    app.stage().addChild(game);
    state_ = State::CHAIN_DONE;
}

// Keeps the reason in error_ and logs it. The application is asked to quit only if it exists, so a
// start without one still ends in the FAILED state.
void Main::fail(const std::string& message) {
    state_ = State::FAILED;
    error_ = message;
    platform::log::error("cannot start: " + message);
    if (platform::App::exists()) platform::App::instance().quit();
}
