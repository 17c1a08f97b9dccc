#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TPlayer.h"
#include "platform/store/LocalStore.h"

// How a save key's slot values are typed, defaulted and checked when read back.
enum class SaveKind {
    BOOL,
    INT,
    INT_ONE,               // int whose default is 1
    DOUBLE,
    STRING,
    LIST,                  // item list, none until a game of the mode is saved
    POOL,                  // item pool, an empty list of the slot's own until saved
    SURVIVAL_POOL,         // 15 pools, one per scene
    HELP_FLAGS,            // 8 Booleans
    LOGO_FLAGS,            // 15 Booleans
    ACHIEVEMENT_FLAGS,     // 9 Booleans
    ACHIEVEMENT_COUNTERS,  // 9 ints
    BOARD_INTS,            // match-3 board lists, empty until saved
    BOARD_FLAGS,
};

enum class SaveStore { MAIN, SECOND };

template <SaveKind K> struct SaveKindType;
template <> struct SaveKindType<SaveKind::BOOL> { using type = bool; };
template <> struct SaveKindType<SaveKind::INT> { using type = int; };
template <> struct SaveKindType<SaveKind::INT_ONE> { using type = int; };
template <> struct SaveKindType<SaveKind::DOUBLE> { using type = double; };
template <> struct SaveKindType<SaveKind::STRING> { using type = std::string; };
template <> struct SaveKindType<SaveKind::LIST> { using type = IntListPtr; };
template <> struct SaveKindType<SaveKind::POOL> { using type = IntListPtr; };
template <> struct SaveKindType<SaveKind::SURVIVAL_POOL> { using type = PoolListPtr; };
template <> struct SaveKindType<SaveKind::HELP_FLAGS> { using type = std::vector<bool>; };
template <> struct SaveKindType<SaveKind::LOGO_FLAGS> { using type = std::vector<bool>; };
template <> struct SaveKindType<SaveKind::ACHIEVEMENT_FLAGS> { using type = std::vector<bool>; };
template <> struct SaveKindType<SaveKind::ACHIEVEMENT_COUNTERS> { using type = std::vector<int>; };
template <> struct SaveKindType<SaveKind::BOARD_INTS> { using type = std::vector<int>; };
template <> struct SaveKindType<SaveKind::BOARD_FLAGS> { using type = std::vector<bool>; };

template <SaveKind K> using SaveSlots = std::array<typename SaveKindType<K>::type, 5>;

// Every per-slot key that is a field of the profile: X(kind, store key, store, TPlayer field).
// `scoreMemoryFlash` lives in the second store so that a continued Memory Flash game keeps its
// score across runs; older stores without it read 0.
#define TSAVEGAME_PROFILE_KEYS(X)                                                   \
    X(STRING, playerName, MAIN, name)                                               \
    X(BOOL, classicJustUnlocked, MAIN, classicJustUnlocked)                         \
    X(BOOL, memoryJustUnlocked, MAIN, memoryJustUnlocked)                           \
    X(BOOL, survivalJustUnlocked, MAIN, survivalJustUnlocked)                       \
    X(BOOL, memoryFlashJustUnlocked, MAIN, memoryFlashJustUnlocked)                 \
    X(BOOL, classicUnlocked, MAIN, classicUnlock)                                   \
    X(BOOL, memoryUnlocked, MAIN, memoryUnlock)                                     \
    X(BOOL, survivalUnlocked, MAIN, survivalUnlock)                                 \
    X(BOOL, memoryFlashUnlocked, MAIN, memoryFlashUnlock)                           \
    X(INT_ONE, arcadeProgress, MAIN, arcadeProgress)                                \
    X(BOOL, startedArcade, MAIN, startedArcade)                                     \
    X(BOOL, startedClassic, MAIN, startedClassic)                                   \
    X(BOOL, startedMemory, MAIN, startedMemory)                                     \
    X(BOOL, startedSurvival, MAIN, startedSurvival)                                 \
    X(BOOL, startedMemoryFlash, MAIN, startedMemoryFlash)                           \
    X(INT, currentLevelArcade, MAIN, currentLevelArcade)                            \
    X(INT, scoreArcade, MAIN, scoreArcade)                                          \
    X(INT, selectedPackArcade, MAIN, selectedPackArcade)                            \
    X(DOUBLE, hintTimerArcade, MAIN, hintTimerArcade)                               \
    X(DOUBLE, gameDurationArcade, MAIN, gameDurationArcade)                         \
    X(BOOL, forceNewGame, MAIN, forceNewGame)                                       \
    X(HELP_FLAGS, showHelp, MAIN, showHelp)                                         \
    X(INT, initScore, MAIN, initScore)                                              \
    X(INT, selectedPackClassic, MAIN, selectedPackClassic)                          \
    X(DOUBLE, hintTimerClassic, MAIN, hintTimerClassic)                             \
    X(DOUBLE, gameDurationClassic, MAIN, gameDurationClassic)                       \
    X(INT, scoreClassic, MAIN, scoreClassic)                                        \
    X(INT, HOModeClassic, MAIN, HOModeClassic)                                      \
    X(INT, gameDifficultyClassic, MAIN, gameDifficultyClassic)                      \
    X(POOL, unusedItemArClassic, MAIN, unusedItemArClassic)                         \
    X(INT, selectedPackMemory, MAIN, selectedPackMemory)                            \
    X(INT, scoreMemory, MAIN, scoreMemory)                                          \
    X(INT, HOModeMemory, MAIN, HOModeMemory)                                        \
    X(INT, gameDifficultyMemory, MAIN, gameDifficultyMemory)                        \
    X(INT, selectedPackSurvival, MAIN, selectedPackSurvival)                        \
    X(DOUBLE, hintTimerSurvival, MAIN, hintTimerSurvival)                           \
    X(DOUBLE, gameDurationSurvival, MAIN, gameDurationSurvival)                     \
    X(INT, scoreSurvival, MAIN, scoreSurvival)                                      \
    X(INT, HOModeSurvival, MAIN, HOModeSurvival)                                    \
    X(INT, currentLevelSurvival, MAIN, currentLevelSurvival)                        \
    X(SURVIVAL_POOL, unusedItemAr, MAIN, unusedItemAr)                              \
    X(INT, selectedPackMemoryFlash, MAIN, selectedPackMemoryFlash)                  \
    X(INT, gameDifficultyMemoryFlash, MAIN, gameDifficultyMemoryFlash)              \
    X(LIST, listedItemArClassic, MAIN, listedItemArClassic)                         \
    X(LIST, itemFoundArClassic, MAIN, itemFoundArClassic)                           \
    X(LIST, listedItemArArcade, MAIN, listedItemArArcade)                           \
    X(LIST, itemFoundArArcade, MAIN, itemFoundArArcade)                             \
    X(LIST, listedItemArSurvival, MAIN, listedItemArSurvival)                       \
    X(LIST, itemFoundArSurvival, MAIN, itemFoundArSurvival)                         \
    X(BOOL, bonusLevelArcade, MAIN, bonusLevelArcade)                               \
    X(BOOL, bonusLevelClassic, MAIN, bonusLevelClassic)                             \
    X(BOARD_INTS, tileTypeMatch3, MAIN, tileSavedArMatch3)                          \
    X(BOARD_INTS, targetCurrentMatch3, MAIN, targetCurrentMatch3)                   \
    X(BOARD_INTS, targetTotalMatch3, MAIN, targetTotalMatch3)                       \
    X(BOARD_INTS, targetTypeMatch3, MAIN, targetTypeMatch3)                         \
    X(BOARD_FLAGS, targetFulfilled, MAIN, targetFulfilledMatch3)                    \
    X(BOARD_INTS, availableTypeMatch3, MAIN, availableTypeMatch3)                   \
    X(INT, targetTotalItemMatch3, MAIN, totalItemsMatch3)                           \
    X(INT, targetMaxChanceMatch3, MAIN, maxChanceMatch3)                            \
    X(INT, targetMinTargetMatch3, MAIN, minTargetMatch3)                            \
    X(INT, totalMoveLeftMatch3, MAIN, totalMoveLeft)                                \
    X(INT, match3Level, MAIN, match3Level)                                          \
    X(BOOL, startedMatch3, MAIN, startedMatch3)                                     \
    X(INT, selectedPackMirror, MAIN, selectedPackMirror)                            \
    X(DOUBLE, hintTimerMirror, MAIN, hintTimerMirror)                               \
    X(DOUBLE, gameDurationMirror, MAIN, gameDurationMirror)                         \
    X(INT, scoreMirror, MAIN, scoreMirror)                                          \
    X(INT, HOModeMirror, MAIN, HOModeMirror)                                        \
    X(INT, gameDifficultyMirror, MAIN, gameDifficultyMirror)                        \
    X(LIST, listedItemArMirror, MAIN, listedItemArMirror)                           \
    X(LIST, itemFoundArMirror, MAIN, itemFoundArMirror)                             \
    X(POOL, unusedItemArMirror, MAIN, unusedItemArMirror)                           \
    X(BOOL, bonusLevelMirror, MAIN, bonusLevelMirror)                               \
    X(BOOL, startedMirror, MAIN, startedMirror)                                     \
    X(INT, selectedPackMagicLens, MAIN, selectedPackMagicLens)                      \
    X(DOUBLE, hintTimerMagicLens, MAIN, hintTimerMagicLens)                         \
    X(DOUBLE, gameDurationMagicLens, MAIN, gameDurationMagicLens)                   \
    X(INT, scoreMagicLens, MAIN, scoreMagicLens)                                    \
    X(INT, HOModeMagicLens, MAIN, HOModeMagicLens)                                  \
    X(INT, gameDifficultyMagicLens, MAIN, gameDifficultyMagicLens)                  \
    X(LIST, listedItemArMagicLens, MAIN, listedItemArMagicLens)                     \
    X(LIST, itemFoundArMagicLens, MAIN, itemFoundArMagicLens)                       \
    X(POOL, unusedItemArMagicLens, MAIN, unusedItemArMagicLens)                     \
    X(BOOL, bonusLevelMagicLens, MAIN, bonusLevelMagicLens)                         \
    X(BOOL, startedMagicLens, MAIN, startedMagicLens)                               \
    X(BOOL, magicLensUnlocked, MAIN, magicLensUnlock)                               \
    X(BOOL, mirrorUnlocked, MAIN, mirrorUnlock)                                     \
    TSAVEGAME_SECOND_STORE_MODE(X, Negative, negative)                              \
    TSAVEGAME_SECOND_STORE_MODE(X, HalfBaked, halfBaked)                            \
    TSAVEGAME_SECOND_STORE_MODE(X, Night, night)                                    \
    TSAVEGAME_SECOND_STORE_MODE(X, Mystery, mystery)                                \
    X(INT, starEarned, SECOND, starEarned)                                          \
    X(INT, scoreMemoryFlash, SECOND, scoreMemoryFlash)                              \
    X(BOOL, relaxMode, MAIN, relaxMode)                                             \
    X(ACHIEVEMENT_FLAGS, unlocked, MAIN, unlocked)                                  \
    X(ACHIEVEMENT_COUNTERS, achievementCounter, MAIN, achievementCounter)           \
    X(LOGO_FLAGS, logoFound, MAIN, logoFound)                                       \
    X(INT, totalItemsArcade, MAIN, totalItemsArcade)                                \
    X(INT, totalItemsClassic, MAIN, totalItemsClassic)

// The twelve keys of each of the four newest extras modes, all in the second store.
#define TSAVEGAME_SECOND_STORE_MODE(X, Mode, mode)                 \
    X(INT, selectedPack##Mode, SECOND, selectedPack##Mode)         \
    X(DOUBLE, hintTimer##Mode, SECOND, hintTimer##Mode)            \
    X(DOUBLE, gameDuration##Mode, SECOND, gameDuration##Mode)      \
    X(INT, score##Mode, SECOND, score##Mode)                       \
    X(INT, HOMode##Mode, SECOND, HOMode##Mode)                     \
    X(INT, gameDifficulty##Mode, SECOND, gameDifficulty##Mode)     \
    X(LIST, listedItemAr##Mode, SECOND, listedItemAr##Mode)        \
    X(LIST, itemFoundAr##Mode, SECOND, itemFoundAr##Mode)          \
    X(POOL, unusedItemAr##Mode, SECOND, unusedItemAr##Mode)        \
    X(BOOL, bonusLevel##Mode, SECOND, bonusLevel##Mode)            \
    X(BOOL, started##Mode, SECOND, started##Mode)                  \
    X(BOOL, mode##Unlocked, SECOND, mode##Unlock)

// Per-slot keys that are not fields of the profile: X(kind, store key, store).
#define TSAVEGAME_SLOT_ONLY_KEYS(X)               \
    X(BOOL, usedSlot, MAIN)                       \
    X(DOUBLE, hintTimerMemory, MAIN)              \
    X(DOUBLE, gameDurationMemory, MAIN)

// The save store: five profile slots spread over one array of five per key in two named local
// stores, the last active slot, and the loaded profile. All static.
class TSaveGame {
public:
    TSaveGame() = delete;

    static constexpr int SLOTS = 5;
    static constexpr const char* MAIN_STORE_NAME = "Gloamstead";
    static constexpr const char* SECOND_STORE_NAME = "GloamsteadNewFeature";

    // Empty record, no active profile, every slot at its defaults. Opens the stores.
    static void init();
    // Reads each store on its own into the slot arrays and lastPlayer (no profile is loaded); a
    // store whose values had to be reset keeps a copy of its file as it was.
    static void loadAll();
    // Makes slot n the active profile, then saves it.
    static void loadPlayer(int n);
    // Copies the active record into slot n (-1: its own slot), then writes and flushes both
    // stores. Refused while no profile is active.
    static void save(int n = -1);
    // Puts every key into its store, the active profile's record first into its slot, and commits
    // both stores as one.
    static void saveAll();
    // Puts the started flags and the extras unlocks of the active record into the stores without
    // flushing. Refused while no profile is active.
    static void saveStarted();
    // Deletes the profile of slot n, then writes and flushes both stores.
    static void clear(int n);
    // Gives slot n the defaults of a slot never used. Profile creation calls it before it takes
    // the slot, so that a new profile never starts with what a deleted one left there.
    static void resetSlot(int n);
    // For the player, after loadAll: what could not be read and where the files as they were
    // found are kept; empty when everything was read whole.
    static std::string damageNotice();
    // Once the copies are kept, stores in which values were reset, or that came from different
    // saves, are written back whole, so the next start neither meets the same fault nor tells the
    // player again.
    static void writeBackRepaired();
    // Start-up is over: the saves made from now on are the player's own (the ones before only
    // wrote back what was found).
    static void startUpDone();
    // For the player, once per change: the first save of a run of failed ones (and the first
    // that fails for another reason), and the first that works after them. Empty when there is
    // nothing new to tell.
    static std::string takeSaveNotice();
    // A save has ended since takeSaveNotice last looked: the next frame should look.
    static bool saveEndedUnseen();
    // On the close path: when the last save did not reach the disk, one more try, and a log line
    // when the run ends with progress that could not be saved.
    static void saveBeforeClose();

    // Resume getters: the running mode's saved values, checked before they are handed out.
    static int loadGameDifficulty();
    static int loadHOMode();
    static int loadSelectedPack();
    static int loadScore();
    static double loadGameDuration();
    static double loadHintTimer();
    static bool loadBonusLevel();
    static IntListPtr loadListedItems();  // the profile's own list; never null
    static IntListPtr loadFoundItems();

    static TPlayer currentPlayer;
    static int lastPlayer;
    static platform::LocalStorePtr _saveGame;
    static platform::LocalStorePtr _saveGameNewFeature;

#define TSAVEGAME_DECLARE_SLOTS(kind, key, store, ...) static SaveSlots<SaveKind::kind> key;
    TSAVEGAME_PROFILE_KEYS(TSAVEGAME_DECLARE_SLOTS)
    TSAVEGAME_SLOT_ONLY_KEYS(TSAVEGAME_DECLARE_SLOTS)
#undef TSAVEGAME_DECLARE_SLOTS

    // Changes whenever a different profile becomes active (or none); delayed work started for
    // one profile compares it before it touches the active record.
    static uint64_t profileSerial() { return profileSerial_; }

    // Tests: back to the state before the first use (stores closed, defaults, no profile).
    static void resetForTests();

private:
    static void openStores();
    static void setSlotDefaults(int n, bool deleted);
    static bool slotOk(int n) { return n >= 0 && n < SLOTS; }
    static void putRecord(int n);
    static void writeStores();
    static uint64_t profileSerial_;
    static bool startingUp_;
    static uint64_t writesAtStart_;  // commits the store's writer had finished before this run
    static uint64_t writesSeen_;
    static platform::LocalStore::WriteFault failureTold_;
};
