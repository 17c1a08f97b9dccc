// Gloamstead: the program entry.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Main.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "platform/app/App.h"
#include "platform/app/NativeExtension.h"
#include "platform/app/RendererChoice.h"
#include "platform/assets/AssetManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Random.h"
#include "platform/store/LocalStore.h"

namespace {

void usage() {
    std::cerr << "usage: gloamstead [--save-dir DIR] [--data DIR] [--headless [--frames N]] [--consent-required]"
                 " [--seed N]\n";
}

void useDataFolder(const std::string& dataDir) {
    platform::AssetManager::setDataDir(std::filesystem::absolute(dataDir).lexically_normal().string());
}

bool parseNumber(const std::string& text, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Started by the game itself to name the accelerated renderer: nothing else of the game runs.
    if (argc == 2 && std::string(argv[1]) == platform::renderer::PROBE_ARGUMENT) platform::renderer::runProbe();
    // Before anything else: a closed terminal or a Ctrl-C must close the game the way the window
    // does, with the save, from the first moment.
    platform::App::catchStopSignals();
    std::string saveDir, dataDir;
    bool headless = false, consentRequired = false, seeded = false;
    long long seed = 0, frames = 600;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--save-dir" && value(saveDir)) {
        } else if (arg == "--data" && value(dataDir)) {
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--consent-required") {
            consentRequired = true;
        } else if (arg == "--seed" && value(v) && parseNumber(v, seed)) {
            seeded = true;
        } else if (arg == "--frames" && value(v) && parseNumber(v, frames) && frames >= 0) {
        } else {
            usage();
            return 2;
        }
    }

    if (headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (!saveDir.empty()) platform::LocalStore::setSaveDir(saveDir);
    // Without --data the asset manager takes $GLOAMSTEAD_DATA or the folder beside the program.
    if (!dataDir.empty()) useDataFolder(dataDir);
    if (seeded) {
        platform::Random::seed(static_cast<uint64_t>(seed));
    } else {
        platform::Random::seedFromEntropy();
    }
    if (consentRequired) platform::NativeExtension::setConsentRequired(true);

    platform::AppConfig config;
    config.headless = headless;
    config.rendererMemory = (std::filesystem::path(platform::LocalStore::saveDir()) / "renderer.txt").string();
    config.rendererProbe = {"/proc/self/exe", platform::renderer::PROBE_ARGUMENT};
    std::string error;
    if (!platform::App::create(config, &error)) {
        platform::App::showErrorMessage("Gloamstead", "Cannot open the game window: " + error);
        return 1;
    }

    int rc = 0;
    {
        Main entry;
        entry.begin();
        auto& app = platform::App::instance();
        if (headless) {
            // A headless run plays a fixed number of frames, then leaves as a window close would.
            // Frames in which nothing changed cost next to nothing, so each waits for the loaders'
            // next file as a drawn frame would: the run gets as far on any machine.
            for (long long f = 0; f < frames && !app.quitRequested(); ++f) {
                platform::AssetManager::waitForDecode(5.0);
                platform::audio::waitForLoad(5.0);
                app.step(1.0 / 60.0);
            }
            if (!app.quitRequested()) {
                app.injectClose();
                for (int f = 0; f < 3 && !app.quitRequested(); ++f) app.step(1.0 / 60.0);
            }
        } else {
            rc = app.run();
        }
        if (entry.failed()) {
            platform::App::showErrorMessage("Gloamstead", "Gloamstead cannot start: " + entry.errorMessage());
            rc = 1;
        } else if (TGlobalClass::_windowDisplay && !TGlobalClass::_windowDisplay->loadError.empty()) {
            // A file the game cannot run without (level list, language file, dialog atlas).
            platform::App::showErrorMessage("Gloamstead", TGlobalClass::_windowDisplay->loadError);
            rc = 1;
        }
    }
    Main::shutDown();
    platform::App::destroy();
    return rc;
}
