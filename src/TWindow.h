#pragma once
#include <memory>

#include "platform/display/Image.h"

namespace vorn { class Global; }

// Base of the dialog object: owns the backdrop every dialog shares.
class TWindow {
public:
    TWindow();
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // The backdrop: a black full-stage quad at alpha 0.8; a dialog is modal while it is visible.
    platform::QuadPtr _blackScreen;
    vorn::Global* _global = nullptr;
};
