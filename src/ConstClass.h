#pragma once

// Integer codes of the difficulties, the list styles and the game modes. Half Baked, Mystery,
// Negative and Night also put their game-mode code into the list-style field.
class ConstClass {
public:
    ConstClass() = delete;

    static constexpr int CASUAL_DIFFICULTY = 0;
    static constexpr int NORMAL_DIFFICULTY = 1;
    static constexpr int CHALLENGE_DIFFICULTY = 2;

    static constexpr int PICTURE_MODE = 30;
    static constexpr int SILHOUETTE_MODE = 31;
    static constexpr int WORD_MODE = 32;
    static constexpr int WORDANAGRAM_MODE = 33;

    static constexpr int CLASSIC_MODE = 41;
    static constexpr int MEMORY_MODE = 42;
    static constexpr int SURVIVAL_MODE = 43;
    static constexpr int MEMORYFLASH_MODE = 44;
    static constexpr int MAGICLENS_MODE = 45;
    static constexpr int MIRROR_MODE = 46;
    static constexpr int SPECIAL_MODE = 47;        // Item Hunt
    static constexpr int CLASSIC_BONUS_MODE = 48;  // level-list code only; played as Classic with the bonus flag
    static constexpr int MATCH3_MODE = 50;
    static constexpr int HALFBAKED_MODE = 51;
    static constexpr int MYSTERY_MODE = 52;
    static constexpr int NEGATIVE_MODE = 53;
    static constexpr int NIGHT_MODE = 54;
    static constexpr int DEBUG_MODE = 55;  // the training round
    static constexpr int EXPRESS_MODE = 56;

    // Classic and its six variants share the Classic round and its item pool.
    static constexpr bool isClassicFamily(int mode) {
        return mode == CLASSIC_MODE || mode == MAGICLENS_MODE || mode == MIRROR_MODE || mode == HALFBAKED_MODE ||
               mode == MYSTERY_MODE || mode == NEGATIVE_MODE || mode == NIGHT_MODE;
    }
};
