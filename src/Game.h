#pragma once
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/TextField.h"
#include "platform/input/KeyboardEvent.h"

class NoticeBanner;

namespace vorn {
class Global;
class Screen;
}  // namespace vorn

// The root display object: owns the game layer and the fade overlay, runs the faded change
// between screens, drives the current screen every frame and handles suspend, resume, close
// and the back key.
class Game : public platform::Sprite {
public:
    // Makes the root object, registers it as the registry's `_game` and sets it up.
    static std::shared_ptr<Game> create();

    Game();
    ~Game() override;

    void fadeToScreen(vorn::Screen* screen, double musicVolume = 1, double sfxVolume = 1);
    template <class S>
    void fadeToScreen(const std::shared_ptr<S>& screen, double musicVolume = 1, double sfxVolume = 1) {
        fadeToScreen(static_cast<vorn::Screen*>(screen.get()), musicVolume, sfxVolume);
    }
    void setLoadingText(const std::string& text = "");
    void setDebugText(const std::string& text = "") {}

    // Registers the embedded fonts (the game font "mulan", its bitmap variants and the consent
    // window's two faces).
    static void registerFonts();

    void dispose() override;

    double timeRatio = 1;
    bool _onFadeOutAc = false;
    vorn::Global* _global = nullptr;
    std::shared_ptr<platform::Sprite> _container;
    platform::QuadPtr _loading;
    platform::TextFieldPtr _loading2;
    // Over everything, the fade included: what the player must know of saving.
    std::shared_ptr<NoticeBanner> _saveNotice;
    // True from the app's deactivation to its activation: the frame loop does nothing.
    bool pauseGame = false;
    double tMusicVolume = 1;
    double tSfxVolume = 1;

    static constexpr const char* DEFAULT_LOADING_TEXT = "Now Loading...";

private:
    void setUp();
    void onAddedToStage(platform::Event& e);
    void onEnterFrame(platform::EnterFrameEvent& e);
    double onEnterFrameDueIn() const;
    void onDeactivate(platform::Event& e);
    void onActivate(platform::Event& e);
    void onKeyDown(platform::KeyboardEvent& e);
    void onClose(platform::Event& e);
    // The saves of a suspend; `openPause` also opens the pause dialog over a running round.
    void suspendSaves(bool openPause);
    platform::Stage* stage_ = nullptr;
};
