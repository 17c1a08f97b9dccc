// Plays the real game headless for a few hundred frames with a fixed step: the title screen, an
// Arcade level with taps across the scene, the match-3 level, back to the title, then a window
// close and the same shut-down the program does. Built with the sanitizers, any report they make
// fails the run. Test tooling only: the program the player starts has no such switch.
// Usage: gloamstead_tour DATA_DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game.h"
#include "GameScreen.h"
#include "Main.h"
#include "Match3MiniGame.h"
#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "platform/app/App.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

namespace {

int frames = 0;

bool require(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "tour: %s\n", what);
    return ok;
}

bool settleOn(GameHarness& h, vorn::Screen* screen) {
    const bool ok = h.stepUntil([&] { return h.currentScreen() == screen && screen->ready && !h.fading(); }, 900);
    frames += 60;
    return ok;
}

void play(GameHarness& h, int n) {
    h.step(n);
    frames += n;
}

bool tour(GameHarness& h) {
    if (!require(h.boot(), "the title screen never came")) return false;
    play(h, 60);
    auto& g = h.global();

    // An Arcade campaign at its first level, as a new profile starts it.
    TSaveGame::resetSlot(0);
    TSaveGame::usedSlot[0] = true;
    TSaveGame::playerName[0] = "Tour";
    TSaveGame::loadPlayer(0);
    TSaveGame::save();
    TGlobalClass::arcadeMode = true;
    TGlobalClass::newGame = true;
    h.game().fadeToScreen(g.gameScreen);
    if (!require(settleOn(h, g.gameScreen.get()), "the level never came")) return false;
    // Past the opening dialogs, then taps across the scene (finds and misses alike).
    for (int k = 0; k < 4; ++k) {
        h.tap(612, 380);
        play(h, 10);
    }
    for (int k = 0; k < 40; ++k) {
        h.tap(230.0f + static_cast<float>((k * 137) % 780), 40.0f + static_cast<float>((k * 89) % 520));
        play(h, 4);
    }
    play(h, 60);

    // The match-3 level, as the campaign reaches it.
    TGlobalClass::_windowDisplay->hideAllWindow(vorn::Global::GAMESCREEN_ID);
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = 4;
    p.match3Level = 0;
    TSaveGame::save();
    TGlobalClass::newGame = false;
    TGlobalClass::loadGame = true;
    h.game().fadeToScreen(g._match3Screen);
    if (!require(settleOn(h, g._match3Screen.get()), "the match-3 level never came")) return false;
    for (int k = 0; k < 30; ++k) {
        h.tap(400.0f + static_cast<float>((k * 53) % 400), 120.0f + static_cast<float>((k * 71) % 400));
        play(h, 4);
    }
    play(h, 60);

    TGlobalClass::_windowDisplay->hideAllWindow(vorn::Global::GAMESCREEN_ID);
    TGlobalClass::loadGame = false;
    h.game().fadeToScreen(g._mainMenuScreen);
    if (!require(settleOn(h, g._mainMenuScreen.get()), "the title screen never came back")) return false;
    play(h, 30);
    h.closeWindow();
    play(h, 3);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gloamstead_tour DATA_DIR\n");
        return 2;
    }
    setenv("GLOAMSTEAD_DATA", argv[1], 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bool ok = false;
    {
        GameHarness h;
        ok = tour(h);
        // The program's own order: the game goes before the app and the statics.
        Main::shutDown();
    }
    std::printf("tour: %s after %d frames\n", ok ? "done" : "FAILED", frames);
    return ok ? 0 : 1;
}
