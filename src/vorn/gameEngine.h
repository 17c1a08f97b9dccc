#pragma once

namespace vorn {

class Screen;

// Which screen is current, and which one the running fade leads to.
class gameEngine {
    struct Token;

public:
    explicit gameEngine(const Token&) {}
    static gameEngine* getInstance();
    static void resetForTests();

    Screen* _currentScreen = nullptr;
    Screen* _nextScreen = nullptr;
};

}  // namespace vorn

using vorn::gameEngine;
