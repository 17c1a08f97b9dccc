#pragma once
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }

// The empty start-up screen: its only job is the first fade to the title screen.
class dumLoading : public vorn::Screen {
public:
    void Start() override;

    vorn::Global* _global = nullptr;
};
