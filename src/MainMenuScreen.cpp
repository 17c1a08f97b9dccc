#include "MainMenuScreen.h"

#include "GDPRWindow.h"
#include "WrapperClass.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"

MainMenuScreen::MainMenuScreen() = default;
MainMenuScreen::~MainMenuScreen() = default;

void MainMenuScreen::Start() {
    vorn::Screen::Start();
    _global->currentSceneID = vorn::Global::MAINMENU_ID;
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    // Started again while already loading (the dialog atlas arrived): the running queue builds.
    if (loading_ || ready) return;
    loading_ = true;
    _global->assetManager->enqueue("data/graphic/Tessaloop GDPR BG.png");
    std::weak_ptr<bool> alive = alive_;
    _global->assetManager->loadQueue([this, alive](double progress) {
        if (progress >= 1 && alive.lock() && loading_) initialize();
    });
}

void MainMenuScreen::initialize() {
    loading_ = false;
    if (!_gdprWindow) {
        _gdprWindow = std::make_shared<GDPRWindow>();
        _gdprWindow->attach();
    } else {
        _gdprWindow->refreshPicture();
    }
    ready = true;
    std::weak_ptr<GDPRWindow> window = _gdprWindow;
    WrapperClass::IsGDPRRequired(
        [window] {
            if (auto w = window.lock()) w->show();
        },
        nullptr);
}

void MainMenuScreen::Update() {}

void MainMenuScreen::Kill() {
    loading_ = false;
    ready = false;
    if (_global->assetManager) _global->assetManager->purge();
}
