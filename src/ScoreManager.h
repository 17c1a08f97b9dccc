#pragma once
#include <memory>

#include "ExtendTextField.h"

namespace vorn { class Global; }

// The running score: the true total, the shown score that counts up towards it every frame, and
// the score text of the play and match-3 screens. All static; nothing here saves.
class ScoreManager {
public:
    ScoreManager() = delete;

    static int totalScore;
    static int score;
    static bool updatingScore;
    static ExtendTextFieldPtr scoreDisplayText;
    static ExtendTextFieldPtr scoreText;  // never made
    static vorn::Global* _global;

    // Makes the score text at (x, y) on top of the game layer.
    static void initScore(int x, int y);
    static void updateScore(int points);
    // One frame of the count-up.
    static void updateDisplayedScore();
    // Takes the score text off the display list and forgets it.
    static void Kill();

    static void resetForTests();
};
