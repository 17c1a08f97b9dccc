/*
 * Names the dialogs by compile-time integers and adds two small functions for the help range; it
 * holds no state. The codes serve as arguments to showWindow, as values compared with activeState,
 * and as switch labels, as in isModeSavedGame. They have gaps, and related dialogs do not always
 * sit side by side, so callers use the names and do not count from one code to the next. The help
 * codes are the exception: isHelp and helpPage calculate with their values, so those numbers and
 * the two functions must change together.
 */
#pragma once

// The code of every dialog, passed to TWindowDisplay::showWindow and kept in its activeState.
// MIRROR_MODE and HALFBAKED_NEWGAME share 102: that value always opens the Half Baked dialog.
class TWindowState {
public:
    // Deleted so that no object can be made; the class is only a scope for its constants.
    TWindowState() = delete;

    static constexpr unsigned int EXIT_WINDOW = 1;
    static constexpr unsigned int CHANGE_PLAYER = 2;
    static constexpr unsigned int SHOWARCADE_NO_SAVE = 3;
    static constexpr unsigned int SHOWARCADE_SAVED = 4;
    static constexpr unsigned int CLASSIC_PLAY = 5;
    static constexpr unsigned int CLASSIC_LOCKED = 6;
    static constexpr unsigned int CLASSIC_NEWGAME = 7;
    static constexpr unsigned int MEMORY_PLAY = 8;
    static constexpr unsigned int MEMORY_LOCKED = 9;
    static constexpr unsigned int MEMORY_NEWGAME = 10;
    static constexpr unsigned int SURVIVAL_PLAY = 11;
    static constexpr unsigned int SURVIVAL_LOCKED = 12;
    static constexpr unsigned int SURVIVAL_NEWGAME = 13;
    static constexpr unsigned int SHOW_MINIGAME = 14;
    static constexpr unsigned int JUSTUNLOCK_CLASSIC = 15;
    static constexpr unsigned int JUSTUNLOCK_MEMORY = 16;
    static constexpr unsigned int JUSTUNLOCK_SURVIVAL = 17;
    static constexpr unsigned int DEFAULT_GAME_MODE = 18;
    static constexpr unsigned int MEMORY_GAME_MODE = 19;
    static constexpr unsigned int CHOOSE_DIFFICULTY = 20;
    static constexpr unsigned int CREATE_NEW_PLAYER = 21;
    static constexpr unsigned int DELETE_PLAYER = 22;
    static constexpr unsigned int FLASH_PLAY = 23;
    static constexpr unsigned int FLASH_LOCKED = 24;
    static constexpr unsigned int FLASH_NEWGAME = 25;
    static constexpr unsigned int FLASH_DIFFICULTY = 26;
    // Stands apart from the other unlock notices at 15 to 17, so showPendingNotice looks the code
    // up in a table instead of adding an index to JUSTUNLOCK_CLASSIC.
    static constexpr unsigned int JUSTUNLOCKED_FLASH = 27;
    static constexpr unsigned int PAUSE_GAME = 28;
    static constexpr unsigned int LEVEL_COMPLETE = 29;
    static constexpr unsigned int BONUS_LEVEL = 30;
    static constexpr unsigned int BONUS_LEVEL_COMPLETE = 31;
    static constexpr unsigned int BONUS_LEVEL_FINISHED = 32;
    static constexpr unsigned int TIMES_UP = 33;
    static constexpr unsigned int CONGRATULATIONS = 34;
    static constexpr unsigned int SETUP_MEMORY_ITEM = 35;
    static constexpr unsigned int ARCADE_LEVEL_COMPLETE = 36;
    static constexpr unsigned int ARCADE_LEVEL_COMPLETE_ADS = 37;
    static constexpr unsigned int ARCADE_LEVEL_FAILED = 38;
    static constexpr unsigned int USED_NAME_WARNING = 39;
    static constexpr unsigned int CONFIRMARCADE_NEWGAME = 40;
    static constexpr unsigned int ARCADE_COMPLETE_ALL = 41;
    // Help dialogs: help page = code - 40.
    static constexpr int CLASSIC_HELP = 42;
    static constexpr int MEMORY_HELP = 43;
    static constexpr int SPECIAL_HELP = 44;
    static constexpr int BONUS_HELP = 45;
    static constexpr int MATCH3_HELP = 46;
    static constexpr int EXPRESS_HELP = 47;
    static constexpr int WORDANAGRAM_HELP = 48;
    static constexpr int MEMORYFLASH_HELP = 49;
    static constexpr int ZOOM_HELP = 50;
    static constexpr int HINT_HELP = 51;
    static constexpr int SILHOUETTE_HELP = 52;
    static constexpr int WORD_HELP = 53;
    // From here on the codes lie above the help range, so isHelp returns false for them and
    // helpPage has no meaning.
    static constexpr int MATCH3_START = 59;
    static constexpr int MATCH3_COMPLETE = 60;
    static constexpr int MATCH3_FAILED = 61;
    static constexpr int CONFIRM_SKIP = 62;
    static constexpr unsigned int HOWTOPLAY = 70;
    static constexpr unsigned int EXTRAS_WINDOW = 71;
    static constexpr unsigned int MIRRORED_NEWGAME = 97;
    static constexpr unsigned int MAGICLENS_NEWGAME = 98;
    static constexpr unsigned int MIRROR_PLAY = 99;
    static constexpr unsigned int MAGICLENS_PLAY = 100;
    static constexpr unsigned int MAGICLENS_MODE = 101;
    static constexpr unsigned int MIRROR_MODE = 102;
    // Because the value equals MIRROR_MODE, the two names cannot both be case labels in one
    // switch; that would not compile.
    static constexpr unsigned int HALFBAKED_NEWGAME = 102;
    static constexpr unsigned int MYSTERY_NEWGAME = 103;
    static constexpr unsigned int NEGATIVE_NEWGAME = 104;
    static constexpr unsigned int NIGHT_NEWGAME = 105;
    static constexpr unsigned int STAR_INFO = 106;
    static constexpr unsigned int UNLOCK_EXTRAS_INFO = 107;
    static constexpr unsigned int BUY_EXTRAS = 108;
    static constexpr unsigned int MAGICLENSMR_GAME_MODE = 109;
    static constexpr unsigned int RESCUE = 110;

    // Both ends are included, so 42 and 53 are help dialogs while 41 and 54 are not. A help code
    // added outside these bounds would need them widened.
    static constexpr bool isHelp(unsigned int code) { return code >= 42 && code <= 53; }
    // Gives pages 2 to 13 for codes 42 to 53 and does not check the range itself, so test with
    // isHelp first. The cast comes before the subtraction, so a code below 40 gives a negative
    // number and does not wrap round to a huge one.
    static constexpr int helpPage(unsigned int code) { return static_cast<int>(code) - 40; }
};
