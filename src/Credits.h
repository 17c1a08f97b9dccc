#pragma once

namespace vorn { class Global; }

// The credits panel of the title screen (not a screen of its own).
class Credits {
public:
    Credits();
    ~Credits();

    vorn::Global* _global = nullptr;
};
