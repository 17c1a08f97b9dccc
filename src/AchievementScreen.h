#pragma once
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }

// The achievements screen.
class AchievementScreen : public vorn::Screen {
public:
    AchievementScreen();
    ~AchievementScreen() override;

    void Start() override;
    void Kill() override;

    vorn::Global* _global = nullptr;
};
