#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Item lists and pools are shared, not copied: the running round, the game-wide pools of
// TGlobalClass, the loaded profile and the save slots may all hold the same list object, so a
// find made after a resume is in the profile at once. A null pointer is "no list" (a mode never
// saved).
using IntList = std::vector<int>;
using IntListPtr = std::shared_ptr<IntList>;
// The Survival pools: one list of item indices per scene (15).
using PoolList = std::vector<IntListPtr>;
using PoolListPtr = std::shared_ptr<PoolList>;

// The active player profile: one slot's value of every save key under plain fields, plus the
// slot number. Fields carry the key names, except where the save store maps them (name ->
// playerName, the ten ...Unlock flags -> ...Unlocked, six match-3 fields).
class TPlayer {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // How far the numbers of a profile go. The save is read within these and play grows nothing
    // past them. COUNT_MAX (scores, stars, counters, Survival levels) is far beyond any real
    // play, and small enough that two of them added stay within an int.
    static constexpr int COUNT_MAX = 1'000'000'000;
    static constexpr int ARCADE_LEVELS = 150;
    static constexpr int MATCH3_LEVELS = 30;  // levels 4, 9, ..., 149
    // Match-3 moves left; a hundred points each at the end of a play.
    static constexpr int MOVES_MAX = 10'000;

    // value + add, held at `high`: what grows a stored number never wraps it.
    static constexpr int grown(int value, int add, int high = COUNT_MAX) {
        const long long sum = static_cast<long long>(value) + add;
        return sum > high ? high : static_cast<int>(sum);
    }

    // Identity. An empty name means no profile.
    std::string name;
    int playerIdx = 0;

    // Mode unlocks: the four basic ones only record that the notice is no longer due; the six
    // extras ones were bought with stars.
    bool classicUnlock = false;
    bool memoryUnlock = false;
    bool survivalUnlock = false;
    bool memoryFlashUnlock = false;
    bool magicLensUnlock = false;
    bool mirrorUnlock = false;
    bool halfBakedUnlock = false;
    bool negativeUnlock = false;
    bool mysteryUnlock = false;
    bool nightUnlock = false;

    // Copies of the pending unlock notices, taken when a game is left.
    bool classicJustUnlocked = false;
    bool memoryJustUnlocked = false;
    bool survivalJustUnlocked = false;
    bool memoryFlashJustUnlocked = false;

    // A game of the mode is there to continue.
    bool startedArcade = false;
    bool startedClassic = false;
    bool startedMemory = false;
    bool startedSurvival = false;
    bool startedMemoryFlash = false;
    bool startedMirror = false;
    bool startedMagicLens = false;
    bool startedNegative = false;
    bool startedHalfBaked = false;
    bool startedNight = false;
    bool startedMystery = false;
    bool startedMatch3 = false;

    // Arcade campaign.
    int currentLevelArcade = 0;
    int scoreArcade = 0;
    int initScore = 0;
    bool forceNewGame = false;
    bool bonusLevelArcade = false;
    int selectedPackArcade = 0;
    double hintTimerArcade = NaN;
    double gameDurationArcade = NaN;
    IntListPtr listedItemArArcade;
    IntListPtr itemFoundArArcade;
    int totalItemsArcade = 0;
    int starEarned = 0;
    std::vector<bool> logoFound;  // 15, by scene
    int arcadeProgress = 0;

    // Classic.
    int selectedPackClassic = 0;
    double hintTimerClassic = NaN;
    double gameDurationClassic = NaN;
    int scoreClassic = 0;
    int HOModeClassic = 0;
    int gameDifficultyClassic = 0;
    IntListPtr listedItemArClassic;
    IntListPtr itemFoundArClassic;
    IntListPtr unusedItemArClassic;
    bool bonusLevelClassic = false;
    int totalItemsClassic = 0;

    // Memory (its clock and hint timer are not kept).
    int selectedPackMemory = 0;
    int scoreMemory = 0;
    int HOModeMemory = 0;
    int gameDifficultyMemory = 0;

    // Survival.
    int selectedPackSurvival = 0;
    double hintTimerSurvival = NaN;
    double gameDurationSurvival = NaN;
    int scoreSurvival = 0;
    int HOModeSurvival = 0;
    IntListPtr listedItemArSurvival;
    IntListPtr itemFoundArSurvival;
    PoolListPtr unusedItemAr;  // 15 pools, one per scene
    int currentLevelSurvival = 0;

    // Memory Flash.
    int selectedPackMemoryFlash = 0;
    int scoreMemoryFlash = 0;
    int gameDifficultyMemoryFlash = 0;

    // The six Classic variants.
    int selectedPackMirror = 0;
    double hintTimerMirror = NaN;
    double gameDurationMirror = NaN;
    int scoreMirror = 0;
    int HOModeMirror = 0;
    int gameDifficultyMirror = 0;
    IntListPtr listedItemArMirror;
    IntListPtr itemFoundArMirror;
    IntListPtr unusedItemArMirror;
    bool bonusLevelMirror = false;

    int selectedPackMagicLens = 0;
    double hintTimerMagicLens = NaN;
    double gameDurationMagicLens = NaN;
    int scoreMagicLens = 0;
    int HOModeMagicLens = 0;
    int gameDifficultyMagicLens = 0;
    IntListPtr listedItemArMagicLens;
    IntListPtr itemFoundArMagicLens;
    IntListPtr unusedItemArMagicLens;
    bool bonusLevelMagicLens = false;

    int selectedPackNegative = 0;
    double hintTimerNegative = NaN;
    double gameDurationNegative = NaN;
    int scoreNegative = 0;
    int HOModeNegative = 0;
    int gameDifficultyNegative = 0;
    IntListPtr listedItemArNegative;
    IntListPtr itemFoundArNegative;
    IntListPtr unusedItemArNegative;
    bool bonusLevelNegative = false;

    int selectedPackHalfBaked = 0;
    double hintTimerHalfBaked = NaN;
    double gameDurationHalfBaked = NaN;
    int scoreHalfBaked = 0;
    int HOModeHalfBaked = 0;
    int gameDifficultyHalfBaked = 0;
    IntListPtr listedItemArHalfBaked;
    IntListPtr itemFoundArHalfBaked;
    IntListPtr unusedItemArHalfBaked;
    bool bonusLevelHalfBaked = false;

    int selectedPackNight = 0;
    double hintTimerNight = NaN;
    double gameDurationNight = NaN;
    int scoreNight = 0;
    int HOModeNight = 0;
    int gameDifficultyNight = 0;
    IntListPtr listedItemArNight;
    IntListPtr itemFoundArNight;
    IntListPtr unusedItemArNight;
    bool bonusLevelNight = false;

    int selectedPackMystery = 0;
    double hintTimerMystery = NaN;
    double gameDurationMystery = NaN;
    int scoreMystery = 0;
    int HOModeMystery = 0;
    int gameDifficultyMystery = 0;
    IntListPtr listedItemArMystery;
    IntListPtr itemFoundArMystery;
    IntListPtr unusedItemArMystery;
    bool bonusLevelMystery = false;

    // Other per-profile values.
    std::vector<bool> showHelp;          // 8 help pages seen; never read back from the store
    std::vector<bool> unlocked;          // 9, by achievement id
    std::vector<int> achievementCounter; // 9, by achievement id
    bool relaxMode = false;

    // The saved match-3 board (always copies of the board's own lists).
    std::vector<int> tileSavedArMatch3;  // 64 tile kinds, column * 8 + row
    std::vector<int> targetCurrentMatch3;
    std::vector<int> targetTotalMatch3;
    std::vector<int> targetTypeMatch3;
    std::vector<bool> targetFulfilledMatch3;
    std::vector<int> availableTypeMatch3;
    int totalItemsMatch3 = 0;
    int maxChanceMatch3 = 0;
    int minTargetMatch3 = 0;
    int totalMoveLeft = 0;
    int match3Level = 0;
};
