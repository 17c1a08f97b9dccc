/*
 * Keeps a true total and a shown score that chases it in steps. updateScore raises the total and
 * sets updatingScore; while that is set the caller runs updateDisplayedScore frame by frame until
 * the two agree. The state is static, so it outlives the text field that initScore makes and Kill
 * removes.
 */
#include "ScoreManager.h"

#include <cmath>

#include "TGlobalClass.h"
#include "vorn/Global.h"

int ScoreManager::totalScore = 0;
int ScoreManager::score = 0;
bool ScoreManager::updatingScore = false;
ExtendTextFieldPtr ScoreManager::scoreDisplayText;
ExtendTextFieldPtr ScoreManager::scoreText;
vorn::Global* ScoreManager::_global = nullptr;

namespace {
void showScore() {
    if (ScoreManager::scoreDisplayText) ScoreManager::scoreDisplayText->setText(TGlobalClass::addCommas(ScoreManager::score));
}
}  // namespace

void ScoreManager::initScore(int x, int y) {
    if (!_global) _global = vorn::Global::getInstance();
    // Removes the earlier text first, so two scores don't lie over each other.
    if (scoreDisplayText) Kill();
    // Starts from the shown score, not the total, so a count-up under way goes on in the new text.
    scoreDisplayText = std::make_shared<ExtendTextField>(150, 50, TGlobalClass::addCommas(score), "mulan", 30, 0xFFFFFF);
    scoreDisplayText->setHAlign(platform::HAlign::CENTER);
    scoreDisplayText->setVAlign(platform::VAlign::CENTER);
    scoreDisplayText->setTouchable(false);
    scoreDisplayText->setPosition(static_cast<float>(x), static_cast<float>(y));
    if (_global->_gameS) _global->_gameS->addChild(scoreDisplayText);
}

void ScoreManager::updateScore(int points) {
    totalScore = TPlayer::grown(totalScore, points);
    updatingScore = true;
}

void ScoreManager::updateDisplayedScore() {
    if (score < totalScore) {
        // 5 points plus 5 % of the gap per frame, cut towards zero; never past the total.
        const double gap = static_cast<double>(totalScore) - score;
        // From 0 towards 1000 the first frames give 55, then 107 (55 + 5 + 47.25, cut). From 997
        // the sum passes 1000 and is capped. The fixed 5 keeps the last steps from stalling.
        const double next = std::trunc(score + 5.0 + 5.0 * gap / 100.0);
        score = next > totalScore ? totalScore : static_cast<int>(next);
        showScore();
    } else {
        // Reached one call after the total is met. A shown score above the total drops to it at
        // once.
        updatingScore = false;
        if (score > totalScore) {
            score = totalScore;
            showScore();
        }
    }
}

void ScoreManager::Kill() {
    if (!scoreDisplayText) return;
    scoreDisplayText->removeFromParent(true);
    scoreDisplayText.reset();
}

void ScoreManager::resetForTests() {
    if (scoreDisplayText) scoreDisplayText->dispose();
    scoreDisplayText.reset();
    scoreText.reset();
    totalScore = 0;
    score = 0;
    updatingScore = false;
    _global = nullptr;
}
