#pragma once
#include <memory>

#include "vorn/screen/Screen.h"

namespace vorn { class Global; }
class GDPRWindow;

// The title screen.
class MainMenuScreen : public vorn::Screen {
public:
    MainMenuScreen();
    ~MainMenuScreen() override;

    void Start() override;
    void Update() override;
    void Kill() override;

    vorn::Global* _global = nullptr;
    // The consent window: one for the whole run, reused by every build.
    std::shared_ptr<GDPRWindow> _gdprWindow;

private:
    void initialize();
    bool loading_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
