#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The nine achievements of a profile: ids, targets, titles and texts, the slide-in notices and
// the counting rules. The flags and counters live in the profile (`unlocked`,
// `achievementCounter`) and reach the store with its next save.
class Achievement {
public:
    Achievement() = delete;

    static constexpr unsigned int FABULOUS_FAN = 0;
    static constexpr unsigned int BRAGGING_RIGHTS = 1;
    static constexpr unsigned int ITEM_HUNTER = 2;
    static constexpr unsigned int GET_SMARTER = 3;
    static constexpr unsigned int SURVIVOR = 4;
    static constexpr unsigned int HARDCORE = 5;
    static constexpr unsigned int PUZZLE_LOVER = 6;
    static constexpr unsigned int MISSION_ACCOMPLISHED = 7;
    static constexpr unsigned int GRAND_CUP = 8;
    static constexpr int COUNT = 9;

    static const std::vector<int> ALL_TARGET;
    static const std::vector<std::string> title;
    static const std::vector<std::string> info;          // shown once unlocked
    static const std::vector<std::string> infoProgress;  // shown while locked

    // A text with its "VALUE" replaced by the profile's counter for `id`, comma-grouped.
    static std::string fillValue(const std::string& text, int achievementID);

    // The progress notice of a locked achievement.
    static void tweenAchievementProgress(int achievementID);
    // The award notice; the caller sets the flag. While it slides out it unlocks GRAND CUP once
    // the other eight are unlocked (for the profile that was active when it started).
    static void tweenAchievementNotif(int achievementID);

    // Counting rules, for the play screen, the rounds and the match-3 screen. Each shows the
    // notices its rule asks for and sets the flag when it unlocks; none saves.
    static void countLogoFound();                      // a scene's logo item was picked up
    static void countLevelBuilt();                     // a hidden-object level was built (any mode)
    static void countItemFound(bool partOfGroup);      // a find in an Arcade hidden-object level
    // The step from a finished level to the next one.
    static void countLevelAdvance(bool arcade, int gameMode, bool hintUsed, int survivalLevel);
    static void countMatch3Built();                    // the match-3 board was (re)built
    static void countTileRemoved();                    // one tile removed from the match-3 board
    // An Arcade hidden-object level completed at `currentLevelArcade`; true when this unlocked
    // MISSION ACCOMPLISHED just now.
    static bool countArcadeLevelCompleted(int currentLevelArcade);

    // Tests: drops running notices.
    static void resetForTests();

private:
    static void unlock(unsigned int id);
    static void slide(bool award, int achievementID);
};
