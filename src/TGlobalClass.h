#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ConstClass.h"
#include "TPlayer.h"

class TWindowDisplay;

// The state of the game being played, the rule tables that turn mode and difficulty into
// numbers, the level-list letter codes, a few number helpers and the Arcade star award. All
// static; the screens, the dialogs and the rounds read and write the fields directly.
class TGlobalClass {
public:
    TGlobalClass() = delete;

    // The running game.
    static bool arcadeMode;
    static int gameMode;
    static int HOMode;
    static int gameDifficulty;
    static bool newGame;
    static bool loadGame;
    static int maxItems;
    static int difficultyMultiplier;
    static bool classicJustUnlocked;
    static bool memoryJustUnlocked;
    static bool survivalJustUnlocked;
    static bool memoryFlashJustUnlocked;
    static bool MusicSlowPlaying;
    static bool relaxModeOn;
    static int MAX_LEVEL_ARCADE;  // 0: 150 levels
    static int MAX_LEVEL_EXTRAS;  // 0: 15 scenes

    // Draw pools of item indices (shared with the profile when a game is left or resumed).
    static PoolListPtr unusedItemAr;  // Survival: one pool per scene
    static IntListPtr unusedItemArClassic;
    static IntListPtr unusedItemArMirror;
    static IntListPtr unusedItemArMagicLens;
    static IntListPtr unusedItemArHalfBaked;
    static IntListPtr unusedItemArMystery;
    static IntListPtr unusedItemArNegative;
    static IntListPtr unusedItemArNight;

    static std::shared_ptr<TWindowDisplay> _windowDisplay;
    // The loaded language file (root `data`), owned by the never-purged asset manager.
    static pugi::xml_document* LanguageXMLList;

    // Tuning switches.
    static bool EnableLeaderboardBtn;
    static bool EnableHintParticle;
    static bool EnableFoundItemParticle;
    static int MagicLensSize;
    static int BonusStarInterval;

    // Rule tables.
    static void setMaxItems();
    static int getGameDuration();
    static double getHintRecoverTime();
    static int getDifficultyMultiplier();
    static int getAllowedMissClick();
    static int getGameMode(const std::string& letter);
    static int getHOMode(const std::string& letter);
    static std::string getGameModeName();

    // Uniform integer from min to max, both included; an empty range (max below min) gives min.
    static int RandomRange(int min, int max);
    // A random index into a list of `count` entries, or -1 when the list is empty. Use this (not
    // RandomRange(0, size - 1)) to pick from a list that may be empty.
    static int RandomIndex(std::size_t count);
    static double Clamp(double value, double low, double high);
    static std::string addCommas(double value);

    // The text of a language-file key; empty when the file or the key is missing.
    static std::string getText(const std::string& key);

    // Arcade star award.
    static bool CheckBonusAvailable();
    static void BonusStart();
    static void BonusSuccess(int n);
    static void onRewardVideoComplete();

    // Tests: every field back to its start value.
    static void resetForTests();
};
