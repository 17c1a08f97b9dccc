/*
 * Drives the score count-up by hand, one updateDisplayedScore call standing for one frame. Points
 * go into totalScore through updateScore, which also raises updatingScore; each later call moves
 * the shown score towards the total and rewrites the text, until a call finds nothing left to
 * close and drops the flag. All of this is static state shared by the tests, so they set score and
 * totalScore themselves where the starting gap matters. The text exists between initScore and
 * Kill, but the counting does not depend on it.
 */
#include "StateTestFixture.h"

namespace {

class ScoreTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // initScore hangs its text on this layer, so the layer has to exist first; a bare sprite
        // is enough.
        vorn::Global::getInstance()->_gameS = std::make_shared<platform::Sprite>();
    }
    // Records the score after each call, including the last one, which changes nothing and only
    // clears the flag.
    std::vector<int> countUp(int frames) {
        std::vector<int> shown;
        for (int i = 0; i < frames && ScoreManager::updatingScore; ++i) {
            ScoreManager::updateDisplayedScore();
            shown.push_back(ScoreManager::score);
        }
        return shown;
    }
};

}  // namespace

TEST_F(ScoreTest, CountUpClosesFivePercentPlusFivePerFrame) {
    ScoreManager::initScore(30, 2);
    ScoreManager::updateScore(100);
    // The step is cut to a whole number: a gap of 100 gives 5 + 5 = 10, a gap of 90 gives 4.5 + 5
    // = 9, so 19. From 98 the step would be 5 but stops at the total. The second 100 is the call
    // that ends the count.
    EXPECT_EQ(countUp(20), (std::vector<int>{10, 19, 28, 36, 44, 51, 58, 65, 71, 77, 83, 88, 93, 98, 100, 100}));
    EXPECT_FALSE(ScoreManager::updatingScore);
    EXPECT_EQ(ScoreManager::scoreDisplayText->text(), "100");

    ScoreManager::totalScore = ScoreManager::score = 0;
    ScoreManager::updateScore(1000);
    const auto shown = countUp(100);
    ASSERT_GE(shown.size(), 49u);
    // Gaps of 1000, 945 and 893 give steps of 55, 52 and 49.
    EXPECT_EQ((std::vector<int>(shown.begin(), shown.begin() + 3)), (std::vector<int>{55, 107, 156}));
    EXPECT_LT(shown[47], 1000);
    EXPECT_EQ(shown[48], 1000);
    EXPECT_EQ(ScoreManager::scoreDisplayText->text(), "1,000");
}

TEST_F(ScoreTest, SmallGapsZeroPointsAndALowerTotal) {
    ScoreManager::initScore(30, 2);
    ScoreManager::totalScore = ScoreManager::score = 500;
    ScoreManager::updateScore(1);
    ScoreManager::updateDisplayedScore();
    // A gap of 1 closes in one call, yet the flag stays up until the next.
    EXPECT_EQ(ScoreManager::score, 501);
    EXPECT_TRUE(ScoreManager::updatingScore);
    ScoreManager::updateDisplayedScore();
    EXPECT_FALSE(ScoreManager::updatingScore);

    ScoreManager::scoreDisplayText->setText("unchanged");
    ScoreManager::updateScore(0);
    EXPECT_TRUE(ScoreManager::updatingScore);
    ScoreManager::updateDisplayedScore();
    EXPECT_FALSE(ScoreManager::updatingScore);
    EXPECT_EQ(ScoreManager::scoreDisplayText->text(), "unchanged");

    ScoreManager::totalScore = 100;  // below the shown score: snaps down in one call
    ScoreManager::updatingScore = true;
    ScoreManager::updateDisplayedScore();
    EXPECT_EQ(ScoreManager::score, 100);
    EXPECT_FALSE(ScoreManager::updatingScore);
    EXPECT_EQ(ScoreManager::scoreDisplayText->text(), "100");

    // Near the top of the int range the step never overflows.
    ScoreManager::score = 0;
    ScoreManager::totalScore = INT32_MAX;
    ScoreManager::updatingScore = true;
    // The bound of 1000 calls keeps a count that never ends from hanging the test.
    for (int i = 0; i < 1000 && ScoreManager::updatingScore; ++i) ScoreManager::updateDisplayedScore();
    EXPECT_EQ(ScoreManager::score, INT32_MAX);
}

TEST_F(ScoreTest, ScoreTextLivesFromInitScoreToKill) {
    auto layer = vorn::Global::getInstance()->_gameS;
    ScoreManager::totalScore = ScoreManager::score = 100000;
    ScoreManager::initScore(30, 2);
    auto text = ScoreManager::scoreDisplayText;
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "100,000");
    EXPECT_EQ(text->fontName(), "mulan");
    EXPECT_FLOAT_EQ(text->fontSize(), 30);
    EXPECT_EQ(text->color(), 0xFFFFFFu);
    EXPECT_FLOAT_EQ(text->boxWidth(), 150);
    EXPECT_FLOAT_EQ(text->boxHeight(), 50);
    EXPECT_FALSE(text->touchable());
    EXPECT_FLOAT_EQ(text->x(), 30);
    EXPECT_FLOAT_EQ(text->y(), 2);
    EXPECT_EQ(text->parent(), layer.get());
    EXPECT_EQ(ScoreManager::totalScore, 100000);  // initScore leaves the values alone

    ScoreManager::Kill();
    EXPECT_FALSE(ScoreManager::scoreDisplayText);
    // The local pointer keeps the text alive past Kill, so its detached and disposed state can
    // still be read.
    EXPECT_EQ(text->parent(), nullptr);
    EXPECT_TRUE(text->isDisposed());
    ScoreManager::Kill();  // harmless twice
    ScoreManager::updateScore(5);
    ScoreManager::updateDisplayedScore();  // no text: still counts
    EXPECT_EQ(ScoreManager::score, 100005);
}
