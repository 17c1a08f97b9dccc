#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/store/LocalStore.h"

class Main;
class Game;
namespace vorn {
class Global;
class Screen;
}  // namespace vorn

// Puts every static of the game and of the platform back to its start value.
void resetGameForTests();

// Boots the real game headless: a fresh temporary save folder, a seeded random source, the app
// in headless mode, then the game's own start-up. Frames advance only when the test steps them.
class GameHarness {
public:
    struct Options {
        uint64_t seed = 1;
        bool consentRequired = false;
        // Settings text to use in place of the compiled-in file (empty: the real one).
        std::string settingsXml;
        // Start from this save folder instead of a new empty one (its files are copied).
        std::string seedSaveDir;
        // A real window with the renderer the game itself would choose, for measuring on a
        // desktop (frames still advance only when stepped, or through the app's own loop).
        bool window = false;
        // Files of the generated data replaced by these texts (paths relative to the data
        // folder, "graphic/hd/HO3_data_A.xml"): the game reads a copy of the data folder in
        // which only these files differ.
        std::map<std::string, std::string> dataFiles;
    };

    GameHarness();
    explicit GameHarness(Options options);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Runs start-up until the title screen is current, ready and its fade has ended.
    bool boot(int maxFrames = 900);
    // Starts up without waiting (for tests of the start-up itself).
    void startOnly();

    void step(int frames = 1);
    // Advances the clock by `seconds` in whole frames of `frameSeconds` each. Frames longer than
    // the usual sixtieth let a test run long stretches of play clock in few frames.
    void stepSeconds(double seconds, double frameSeconds = 1.0 / 60.0);
    // Steps until `done` holds; false if it never did within `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 600);
    // Steps until no fade runs and the current screen is ready.
    bool settle(int maxFrames = 900);

    void tap(float x, float y);
    void key(uint32_t keyCode);
    void type(const std::string& utf8);
    void deactivate();
    void activate();
    void closeWindow();

    Main& entry() { return *main_; }
    vorn::Global& global();
    Game& game();
    vorn::Screen* currentScreen();
    bool fading();

    const std::string& saveDir() const { return saveDir_; }
    // The store as it is on disk now (reopened from its file).
    platform::LocalStorePtr readStore(const std::string& name);

    static std::string makeTempDir(const std::string& tag);

private:
    Options options_;
    std::string saveDir_;
    std::string dataCopy_;
    std::unique_ptr<Main> main_;
};
