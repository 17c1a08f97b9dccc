/*
 * Holds the game-wide state and turns it into rules: item counts, durations, hint times and
 * multipliers. Those rule methods read the static mode and difficulty fields when called, so the
 * fields must be set beforehand. The rest are shared helpers for random picks, number formatting
 * and language texts, and the handlers that credit bonus stars or pass a finished reward video on
 * to the match-3 screen. The item pools are created while the program's static objects are
 * initialised.
 */
#include "TGlobalClass.h"

#include <charconv>
#include <cmath>

#include "GameScreen.h"
#include "Match3MiniGame.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/core/Random.h"
#include "vorn/Global.h"

bool TGlobalClass::arcadeMode = false;
int TGlobalClass::gameMode = 0;
int TGlobalClass::HOMode = 0;
int TGlobalClass::gameDifficulty = 0;
bool TGlobalClass::newGame = false;
bool TGlobalClass::loadGame = false;
int TGlobalClass::maxItems = 0;
int TGlobalClass::difficultyMultiplier = 0;
bool TGlobalClass::classicJustUnlocked = false;
bool TGlobalClass::memoryJustUnlocked = false;
bool TGlobalClass::survivalJustUnlocked = false;
bool TGlobalClass::memoryFlashJustUnlocked = false;
bool TGlobalClass::MusicSlowPlaying = false;
bool TGlobalClass::relaxModeOn = false;
int TGlobalClass::MAX_LEVEL_ARCADE = 0;
int TGlobalClass::MAX_LEVEL_EXTRAS = 0;
PoolListPtr TGlobalClass::unusedItemAr;
IntListPtr TGlobalClass::unusedItemArClassic;
IntListPtr TGlobalClass::unusedItemArMirror;
IntListPtr TGlobalClass::unusedItemArMagicLens;
IntListPtr TGlobalClass::unusedItemArHalfBaked;
IntListPtr TGlobalClass::unusedItemArMystery;
IntListPtr TGlobalClass::unusedItemArNegative;
IntListPtr TGlobalClass::unusedItemArNight;
std::shared_ptr<TWindowDisplay> TGlobalClass::_windowDisplay;
pugi::xml_document* TGlobalClass::LanguageXMLList = nullptr;
bool TGlobalClass::EnableLeaderboardBtn = false;
bool TGlobalClass::EnableHintParticle = true;
bool TGlobalClass::EnableFoundItemParticle = true;
int TGlobalClass::MagicLensSize = 200;
int TGlobalClass::BonusStarInterval = 2;

namespace {

PoolListPtr newSurvivalPools() {
    auto pools = std::make_shared<PoolList>();
    // Each entry gets a list of its own; one shared pointer repeated 15 times would make all pools
    // change together.
    for (int i = 0; i < 15; ++i) pools->push_back(std::make_shared<IntList>());
    return pools;
}

// The play screen exists for the whole run; before it does (tests, start-up) its level counter
// reads 0 and its bonus flag false.
GameScreen* playScreen() { return vorn::Global::getInstance()->gameScreen.get(); }
int arcadeLevel() { return playScreen() ? playScreen()->currentLevelArcade : 0; }
bool onBonusLevel() { return playScreen() && playScreen()->bonusLevel; }

// The pools start as empty lists (15 of them for Survival), as after a reset.
struct PoolInit {
    // Runs during static initialisation, so the static initialisers of other source files can't
    // count on the pools being there yet.
    PoolInit() { TGlobalClass::resetForTests(); }
};
const PoolInit poolInit;

}  // namespace

// Also runs once at start-up through poolInit and overwrites the initial values given above. A
// changed default, such as MagicLensSize 200, must therefore be changed in both places.
void TGlobalClass::resetForTests() {
    arcadeMode = false;
    gameMode = 0;
    HOMode = 0;
    gameDifficulty = 0;
    newGame = false;
    loadGame = false;
    maxItems = 0;
    difficultyMultiplier = 0;
    classicJustUnlocked = false;
    memoryJustUnlocked = false;
    survivalJustUnlocked = false;
    memoryFlashJustUnlocked = false;
    MusicSlowPlaying = false;
    relaxModeOn = false;
    MAX_LEVEL_ARCADE = 0;
    MAX_LEVEL_EXTRAS = 0;
    // The pools are replaced by new lists, not emptied, so code still holding an old pointer keeps
    // the old list.
    unusedItemAr = newSurvivalPools();
    unusedItemArClassic = std::make_shared<IntList>();
    unusedItemArMirror = std::make_shared<IntList>();
    unusedItemArMagicLens = std::make_shared<IntList>();
    unusedItemArHalfBaked = std::make_shared<IntList>();
    unusedItemArMystery = std::make_shared<IntList>();
    unusedItemArNegative = std::make_shared<IntList>();
    unusedItemArNight = std::make_shared<IntList>();
    _windowDisplay.reset();
    LanguageXMLList = nullptr;
    EnableLeaderboardBtn = false;
    EnableHintParticle = true;
    EnableFoundItemParticle = true;
    MagicLensSize = 200;
    BonusStarInterval = 2;
}

// Sets the item count from mode, arcade flag, difficulty and the play screen's level, and so must
// be called again when one of them changes. In the two memory modes a difficulty that matches no
// branch leaves the previous count in place.
void TGlobalClass::setMaxItems() {
    switch (gameMode) {
        case ConstClass::MEMORY_MODE:
            if (arcadeMode) {
                const int level = arcadeLevel();
                // The limits belong to the upper step: level 49 gives 6, 50 gives 7, 74 still 7
                // and 75 gives 8.
                maxItems = level < 50 ? 6 : (level < 75 ? 7 : 8);
            } else if (gameDifficulty == ConstClass::CASUAL_DIFFICULTY) {
                maxItems = 5;
            } else if (gameDifficulty == ConstClass::NORMAL_DIFFICULTY) {
                maxItems = 6;
            } else if (gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY) {
                maxItems = 7;
            }
            return;
        case ConstClass::DEBUG_MODE: maxItems = 30; return;
        case ConstClass::MEMORYFLASH_MODE:
            if (gameDifficulty == ConstClass::CASUAL_DIFFICULTY) {
                maxItems = 8;
            } else if (gameDifficulty == ConstClass::NORMAL_DIFFICULTY) {
                maxItems = 10;
            } else if (gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY) {
                maxItems = 12;
            }
            return;
        case ConstClass::EXPRESS_MODE: maxItems = 15; return;
        case ConstClass::SPECIAL_MODE: maxItems = 20; return;
        default:
            // Modes without a case of their own, such as Classic and Survival, end up here.
            if (onBonusLevel()) {
                maxItems = arcadeMode ? 15 : 5;
            } else {
                maxItems = 12;
            }
    }
}

// The order of the tests is the priority: the first three modes have fixed durations whatever the
// difficulty. Only normal difficulty looks at the picture mode and at arcade bonus levels.
int TGlobalClass::getGameDuration() {
    if (gameMode == ConstClass::SURVIVAL_MODE) return 300;
    if (gameMode == ConstClass::EXPRESS_MODE) return 6;
    if (gameMode == ConstClass::MEMORYFLASH_MODE) return 180;
    if (gameDifficulty == ConstClass::NORMAL_DIFFICULTY) {
        const bool picture = HOMode == ConstClass::PICTURE_MODE;
        // A bonus level halves the time: 120 becomes 60 with pictures, and 180 becomes 90
        // otherwise.
        if (arcadeMode && onBonusLevel()) return picture ? 60 : 90;
        return picture ? 120 : 180;
    }
    if (gameDifficulty == ConstClass::CHALLENGE_DIFFICULTY) return 60;
    // Casual, and a difficulty that matches no constant above.
    return 120;
}

// Survival and debug modes are settled before difficulty is looked at. The closing 35 serves
// challenge as well as an unset difficulty.
double TGlobalClass::getHintRecoverTime() {
    if (gameMode == ConstClass::SURVIVAL_MODE) return 30;
    if (gameMode == ConstClass::DEBUG_MODE) return 1;
    if (gameDifficulty == ConstClass::CASUAL_DIFFICULTY) return 15;
    if (gameDifficulty == ConstClass::NORMAL_DIFFICULTY) return 25;
    return 35;
}

// Works the value out afresh and returns it without storing it in difficultyMultiplier. Survival
// is 2 at any difficulty, and challenge is worth 4 except in Memory Flash, where it is 3.
int TGlobalClass::getDifficultyMultiplier() {
    if (gameMode == ConstClass::SURVIVAL_MODE) return 2;
    switch (gameDifficulty) {
        case ConstClass::CASUAL_DIFFICULTY: return 1;
        case ConstClass::NORMAL_DIFFICULTY: return 2;
        case ConstClass::CHALLENGE_DIFFICULTY: return gameMode == ConstClass::MEMORYFLASH_MODE ? 3 : 4;
        default: return 2;
    }
}

int TGlobalClass::getAllowedMissClick() { return 3; }

// The match is exact and case-sensitive, so "M3" doesn't fall under "M" and "c" gives 0 like any
// unknown text. Survival and debug modes have no letter here.
int TGlobalClass::getGameMode(const std::string& letter) {
    if (letter == "C") return ConstClass::CLASSIC_MODE;
    if (letter == "M") return ConstClass::MEMORY_MODE;
    if (letter == "B") return ConstClass::CLASSIC_BONUS_MODE;
    if (letter == "H") return ConstClass::SPECIAL_MODE;
    if (letter == "F") return ConstClass::MEMORYFLASH_MODE;
    if (letter == "E") return ConstClass::EXPRESS_MODE;
    if (letter == "M3") return ConstClass::MATCH3_MODE;
    return 0;
}

int TGlobalClass::getHOMode(const std::string& letter) {
    if (letter == "P") return ConstClass::PICTURE_MODE;
    if (letter == "S") return ConstClass::SILHOUETTE_MODE;
    if (letter == "W") return ConstClass::WORD_MODE;
    if (letter == "A") return ConstClass::WORDANAGRAM_MODE;
    return 0;
}

// Modes not listed, such as Match-3 or Special, give an empty name.
std::string TGlobalClass::getGameModeName() {
    switch (gameMode) {
        case ConstClass::CLASSIC_MODE: return "CLASSIC";
        case ConstClass::MEMORY_MODE: return "MEMORY";
        case ConstClass::SURVIVAL_MODE: return "SURVIVAL";
        case ConstClass::MEMORYFLASH_MODE: return "MEMORY FLASH";
        case ConstClass::DEBUG_MODE: return "TRAINING";
        case ConstClass::EXPRESS_MODE: return "EXPRESS";
        default: return "";
    }
}

// Both ends are included: for 3 to 5 the span is 3, and a draw of 0.99 gives floor(2.97) + 3 = 5.
// A reversed range returns min without drawing a random number.
int TGlobalClass::RandomRange(int min, int max) {
    if (max < min) return min;
    // Worked out in double because max - min can overflow an int when the ends lie far apart.
    const double span = 1.0 + static_cast<double>(max) - static_cast<double>(min);
    const double pick = std::floor(platform::Random::next() * span) + static_cast<double>(min);
    // The draw is below 1, so the pick never passes max; the cap guards the rounding of huge spans.
    return pick > max ? max : static_cast<int>(pick);
}

// A count of 5 gives 0 to 4. An empty list gives -1, which callers must check before using it as
// an index.
int TGlobalClass::RandomIndex(std::size_t count) {
    if (count == 0) return -1;
    // Counts too large for an int are capped before the cast, so the last index can't turn
    // negative.
    const int last = count > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(count) - 1;
    return RandomRange(0, last);
}

// The lower bound is tested first, so it wins for a small value if the bounds are reversed.
// Not-a-number fails both tests and comes back unchanged.
double TGlobalClass::Clamp(double value, double low, double high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Formats with commas between thousands and at least two decimals when there is a fraction:
// 1234567.5 becomes "1,234,567.50" and 1000 becomes "1,000".
std::string TGlobalClass::addCommas(double value) {
    // Not-a-number and infinities never come from play; show a plain 0 rather than a garbled text.
    if (!std::isfinite(value)) return "0";
    std::string out;
    // The sign is set aside so that it isn't counted as a digit in the grouping below.
    if (value < 0) {
        out = "-";
        value = -value;
    }
    value = std::fabs(value);  // negative zero reads as zero

    // Shortest text that reads back as the same double, always in positional notation.
    char buf[400];
    // Positional notation of the largest doubles runs to 309 digits, hence the big buffer. No
    // terminating zero is written, so the text ends at res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof(buf), value, std::chars_format::fixed);
    const std::string text(buf, res.ptr);
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);

    // The first group takes the digits left over: seven digits start with 1, as in "1,234,567".
    // Six digits leave no remainder and start with a full 3, which avoids a leading comma.
    const std::size_t lead = whole.size() % 3 == 0 ? 3 : whole.size() % 3;
    out += whole.substr(0, lead);
    for (std::size_t i = lead; i < whole.size(); i += 3) {
        out += ',';
        out += whole.substr(i, 3);
    }
    // One decimal is padded, so 2.5 reads "2.50"; longer fractions stay as they are, so 2.125
    // isn't rounded.
    if (fraction.size() == 1) {
        out += "." + fraction + "0";
    } else if (fraction.size() > 1) {
        out += "." + fraction;
    }
    return out;
}

// An unknown key gives an empty text, as does a language file that isn't loaded: pugixml passes a
// missing node down the chain as a null node with empty text.
std::string TGlobalClass::getText(const std::string& key) {
    if (!LanguageXMLList) return "";
    return LanguageXMLList->child("data").child(key.c_str()).text().as_string();
}

bool TGlobalClass::CheckBonusAvailable() { return true; }

void TGlobalClass::BonusStart() {}

// Credits the stars before looking for the dialog window, so the award counts even when there is
// no window to announce it.
void TGlobalClass::BonusSuccess(int n) {
    auto& stars = TSaveGame::currentPlayer.starEarned;
    stars = TPlayer::grown(stars, n);
    const auto& wd = _windowDisplay;
    if (!wd) return;
    // The tripled notice is skipped on the window that reports the whole arcade complete.
    // fitSummaryInfo comes last, once text and position are set.
    if (n == 3 && wd->activeState != TWindowState::ARCADE_COMPLETE_ALL && wd->widgetNotifInfo) {
        wd->widgetNotifInfo->setText(
            "Congratulations! \nYour Stars have been Tripled (3x) for this level!\nKeep playing to earn more and unlock "
            "Minigames under EXTRAS menu!");
        wd->widgetNotifInfo->setY(200);
        wd->fitSummaryInfo();
    }
    if (wd->starEarnedInfo) {
        // The total is read after the award: 13 stars with 3 just earned reads "Your Stars: 13
        // (+3)".
        wd->starEarnedInfo->setText("Your Stars: " + std::to_string(TSaveGame::currentPlayer.starEarned) + " (+" +
                                    std::to_string(n) + ")");
        const float y = wd->activeState == TWindowState::ARCADE_LEVEL_COMPLETE_ADS ? 110.0f : 290.0f;
        wd->starEarnedInfo->setPosition(575, y);
        wd->starEarnedInfo->setVisible(true);
    }
}

void TGlobalClass::onRewardVideoComplete() {
    // Without a match-3 screen the finished video has no effect here.
    if (auto& m3 = vorn::Global::getInstance()->_match3Screen) m3->rescue();
}
