#include "TSaveGame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ConstClass.h"
#include "TGlobalClass.h"
#include "platform/core/Log.h"

using platform::StoreValue;

TPlayer TSaveGame::currentPlayer;
int TSaveGame::lastPlayer = 0;
platform::LocalStorePtr TSaveGame::_saveGame;
platform::LocalStorePtr TSaveGame::_saveGameNewFeature;
uint64_t TSaveGame::profileSerial_ = 0;
bool TSaveGame::startingUp_ = false;
uint64_t TSaveGame::writesAtStart_ = 0;
uint64_t TSaveGame::writesSeen_ = 0;
platform::LocalStore::WriteFault TSaveGame::failureTold_ = platform::LocalStore::WriteFault::NONE;

#define TSAVEGAME_DEFINE_SLOTS(kind, key, store, ...) SaveSlots<SaveKind::kind> TSaveGame::key{};
TSAVEGAME_PROFILE_KEYS(TSAVEGAME_DEFINE_SLOTS)
TSAVEGAME_SLOT_ONLY_KEYS(TSAVEGAME_DEFINE_SLOTS)
#undef TSAVEGAME_DEFINE_SLOTS

namespace {

constexpr int SURVIVAL_SCENES = 15;

bool toInt(const StoreValue& v, int& out) {
    if (v.isInt()) {
        out = v.asInt();
        return true;
    }
    if (v.isDouble()) {
        const double d = v.asDouble();
        if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool toBool(const StoreValue& v, bool& out) {
    if (v.isBool()) {
        out = v.asBool();
        return true;
    }
    if (v.isNumber()) {
        out = v.asDouble() != 0;
        return true;
    }
    return false;
}

bool toIntList(const StoreValue& v, IntList& out) {
    if (!v.isList()) return false;
    out.clear();
    for (const auto& e : v.asList()) {
        int i = 0;
        if (!toInt(e, i)) return false;
        out.push_back(i);
    }
    return true;
}

bool toBoolList(const StoreValue& v, std::vector<bool>& out) {
    if (!v.isList()) return false;
    out.clear();
    for (const auto& e : v.asList()) {
        bool b = false;
        if (!toBool(e, b)) return false;
        out.push_back(b);
    }
    return true;
}

StoreValue fromIntList(const IntList& l) {
    StoreValue::List out;
    out.reserve(l.size());
    for (int i : l) out.emplace_back(static_cast<int32_t>(i));
    return StoreValue(std::move(out));
}

StoreValue fromBoolList(const std::vector<bool>& l) {
    StoreValue::List out;
    out.reserve(l.size());
    for (bool b : l) out.emplace_back(b);
    return StoreValue(std::move(out));
}

PoolListPtr newSurvivalPools() {
    auto pools = std::make_shared<PoolList>();
    for (int i = 0; i < SURVIVAL_SCENES; ++i) pools->push_back(std::make_shared<IntList>());
    return pools;
}

// A fixed-length flag or counter list: each bad entry falls back to its default, a short list is
// padded, a long one cut, so that indexing by id or scene is always safe.
// A list of another length is an older or newer version, not damage; an entry of the wrong type is.
template <class T, class Conv>
bool toFixedList(const StoreValue& v, std::vector<T>& out, std::size_t length, Conv conv, bool& mended) {
    if (!v.isList()) return false;
    out.assign(length, T{});
    const auto& in = v.asList();
    for (std::size_t i = 0; i < length && i < in.size(); ++i) {
        T value{};
        if (conv(in[i], value)) out[i] = value;
        else mended = true;
    }
    return true;
}

template <SaveKind K> struct KindOps;

template <> struct KindOps<SaveKind::BOOL> {
    static bool defaultValue(bool) { return false; }
    static StoreValue toStore(bool v) { return StoreValue(v); }
    static bool fromStore(const StoreValue& v, bool& out, bool&) { return toBool(v, out); }
};
template <> struct KindOps<SaveKind::INT> {
    static int defaultValue(bool) { return 0; }
    static StoreValue toStore(int v) { return StoreValue(static_cast<int32_t>(v)); }
    static bool fromStore(const StoreValue& v, int& out, bool&) { return toInt(v, out); }
};
template <> struct KindOps<SaveKind::INT_ONE> : KindOps<SaveKind::INT> {
    static int defaultValue(bool) { return 1; }
};
template <> struct KindOps<SaveKind::DOUBLE> {
    static double defaultValue(bool) { return 0; }
    static StoreValue toStore(double v) { return StoreValue(v); }
    static bool fromStore(const StoreValue& v, double& out, bool&) {
        if (!v.isNumber()) return false;
        out = v.asDouble();
        return true;
    }
};
template <> struct KindOps<SaveKind::STRING> {
    static std::string defaultValue(bool) { return ""; }
    static StoreValue toStore(const std::string& v) { return StoreValue(v); }
    static bool fromStore(const StoreValue& v, std::string& out, bool&) {
        if (!v.isString()) return false;
        out = v.asString();
        return true;
    }
};
template <> struct KindOps<SaveKind::LIST> {
    // A never-saved slot has no list; a deleted one has an empty list.
    static IntListPtr defaultValue(bool deleted) { return deleted ? std::make_shared<IntList>() : nullptr; }
    static StoreValue toStore(const IntListPtr& v) { return v ? fromIntList(*v) : StoreValue(); }
    static bool fromStore(const StoreValue& v, IntListPtr& out, bool&) {
        auto l = std::make_shared<IntList>();
        if (!toIntList(v, *l)) return false;
        out = std::move(l);
        return true;
    }
};
template <> struct KindOps<SaveKind::POOL> : KindOps<SaveKind::LIST> {
    // Every slot gets a pool of its own, so one profile's draws never change another's.
    static IntListPtr defaultValue(bool) { return std::make_shared<IntList>(); }
};
template <> struct KindOps<SaveKind::SURVIVAL_POOL> {
    static PoolListPtr defaultValue(bool) { return newSurvivalPools(); }
    static StoreValue toStore(const PoolListPtr& v) {
        if (!v) return StoreValue();
        StoreValue::List out;
        for (const auto& pool : *v) out.push_back(pool ? fromIntList(*pool) : StoreValue(StoreValue::List{}));
        return StoreValue(std::move(out));
    }
    static bool fromStore(const StoreValue& v, PoolListPtr& out, bool& mended) {
        if (!v.isList()) return false;
        auto pools = newSurvivalPools();
        const auto& in = v.asList();
        for (std::size_t i = 0; i < in.size() && i < pools->size(); ++i) {
            IntList l;
            if (toIntList(in[i], l)) *(*pools)[i] = std::move(l);
            else mended = true;
        }
        out = std::move(pools);
        return true;
    }
};

template <std::size_t N, bool EMPTY_WHEN_DELETED>
struct FlagListOps {
    static std::vector<bool> defaultValue(bool deleted) {
        return deleted && EMPTY_WHEN_DELETED ? std::vector<bool>{} : std::vector<bool>(N, false);
    }
    static StoreValue toStore(const std::vector<bool>& v) { return fromBoolList(v); }
    static bool fromStore(const StoreValue& v, std::vector<bool>& out, bool& mended) {
        return toFixedList(v, out, N, toBool, mended);
    }
};
template <> struct KindOps<SaveKind::HELP_FLAGS> : FlagListOps<8, true> {};
template <> struct KindOps<SaveKind::LOGO_FLAGS> : FlagListOps<15, false> {};
template <> struct KindOps<SaveKind::ACHIEVEMENT_FLAGS> : FlagListOps<9, false> {};
template <> struct KindOps<SaveKind::ACHIEVEMENT_COUNTERS> {
    static std::vector<int> defaultValue(bool) { return std::vector<int>(9, 0); }
    static StoreValue toStore(const std::vector<int>& v) { return fromIntList(v); }
    static bool fromStore(const StoreValue& v, std::vector<int>& out, bool& mended) {
        return toFixedList(v, out, 9, toInt, mended);
    }
};
template <> struct KindOps<SaveKind::BOARD_INTS> {
    static std::vector<int> defaultValue(bool) { return {}; }
    static StoreValue toStore(const std::vector<int>& v) { return fromIntList(v); }
    static bool fromStore(const StoreValue& v, std::vector<int>& out, bool&) { return toIntList(v, out); }
};
template <> struct KindOps<SaveKind::BOARD_FLAGS> {
    static std::vector<bool> defaultValue(bool) { return {}; }
    static StoreValue toStore(const std::vector<bool>& v) { return fromBoolList(v); }
    static bool fromStore(const StoreValue& v, std::vector<bool>& out, bool&) { return toBoolList(v, out); }
};

template <SaveKind K> StoreValue packSlots(const SaveSlots<K>& slots) {
    StoreValue::List out;
    out.reserve(slots.size());
    for (const auto& v : slots) out.push_back(KindOps<K>::toStore(v));
    return StoreValue(std::move(out));
}

// What a stored number may hold for its use. One outside takes the nearest bound where that keeps
// the most of the player's progress (scores, stars, levels, counts), else `instead`: a scene or a
// list style has no nearer meaning, and a clock out of range is not kept (the resume starts a full
// one). In a list, a number that cannot take its nearest bound costs the whole list.
struct NumberRange {
    double low;
    double high;
    bool nearest;
    double instead = 0;
    bool (*allowed)(double) = nullptr;  // a finer test within low..high
};

bool listStyle(double v) {
    return v == 0 || (v >= ConstClass::PICTURE_MODE && v <= ConstClass::WORDANAGRAM_MODE) ||
           (v >= ConstClass::HALFBAKED_MODE && v <= ConstClass::NIGHT_MODE);
}

constexpr double COUNT_MAX = TPlayer::COUNT_MAX;
constexpr double LAST_SCENE = 14;
constexpr double CLOCK_MAX = 300;  // Survival's, the longest clock
// A clock that ran out stops within a frame below zero; it is kept so, and read as run out.
constexpr double CLOCK_MIN = -1;
constexpr double HINT_MAX = 60;  // past the longest recharge (35 s) and what finds add to it
constexpr int TILE_KINDS = 10;
constexpr double MATCH3_ITEMS = 150;  // items of the largest play's targets together

struct KeyRange {
    std::string_view key;
    bool prefix;  // every mode's key of the family
    NumberRange range;
};

// The item lists and pools name scene items and are checked against the scene where they are
// used; arcadeProgress is read by nothing. Their numbers are taken as stored.
constexpr KeyRange KEY_RANGES[] = {
    {"score", true, {0, COUNT_MAX, true}},
    {"initScore", false, {0, COUNT_MAX, true}},
    {"starEarned", false, {0, COUNT_MAX, true}},
    {"currentLevelArcade", false, {0, TPlayer::ARCADE_LEVELS, true}},
    {"currentLevelSurvival", false, {0, COUNT_MAX, true}},
    // Lowered once per find also by rounds that never set it; a resume counts it afresh.
    {"totalItemsArcade", false, {-COUNT_MAX, COUNT_MAX, true}},
    {"totalItemsClassic", false, {-COUNT_MAX, COUNT_MAX, true}},
    {"achievementCounter", false, {0, COUNT_MAX, true}},
    {"selectedPack", true, {0, LAST_SCENE, false}},
    {"gameDifficulty", true, {ConstClass::CASUAL_DIFFICULTY, ConstClass::CHALLENGE_DIFFICULTY, true}},
    {"HOMode", true, {0, ConstClass::NIGHT_MODE, false, 0, listStyle}},
    {"gameDuration", true, {CLOCK_MIN, CLOCK_MAX, false, TPlayer::NaN}},
    {"hintTimer", true, {0, HINT_MAX, false, TPlayer::NaN}},
    {"match3Level", false, {0, TPlayer::MATCH3_LEVELS, true}},
    {"totalMoveLeftMatch3", false, {0, TPlayer::MOVES_MAX, true}},
    {"targetTotalItemMatch3", false, {0, MATCH3_ITEMS, true}},
    {"targetMaxChanceMatch3", false, {0, 100, true}},  // percent
    {"targetMinTargetMatch3", false, {0, MATCH3_ITEMS / 10, true}},  // in tens
    {"tileTypeMatch3", false, {1, TILE_KINDS, false}},
    {"targetTypeMatch3", false, {1, TILE_KINDS, false}},
    {"availableTypeMatch3", false, {1, TILE_KINDS, false}},
    {"targetTotalMatch3", false, {10, MATCH3_ITEMS, true}},
    {"targetCurrentMatch3", false, {0, COUNT_MAX, true}},
};

const NumberRange* rangeOf(std::string_view key) {
    for (const auto& r : KEY_RANGES) {
        if (r.prefix ? key.substr(0, r.key.size()) == r.key : key == r.key) return &r.range;
    }
    return nullptr;
}

bool inRange(double v, const NumberRange& r) { return v >= r.low && v <= r.high && (!r.allowed || r.allowed(v)); }

// Holds what was read for a key within the key's range; `bounded` tells that it had to. False
// when it cannot be held and the slot keeps its default.
bool holdWithin(int& v, const NumberRange& r, bool& bounded) {
    if (inRange(v, r)) return true;
    bounded = true;
    v = static_cast<int>(r.nearest ? std::clamp<double>(v, r.low, r.high) : r.instead);
    return true;
}
bool holdWithin(double& v, const NumberRange& r, bool& bounded) {
    // Not-a-number is what a record holds for a clock never kept; the getters start a full one.
    if (!std::isfinite(v) || inRange(v, r)) return true;
    bounded = true;
    v = r.nearest ? std::clamp(v, r.low, r.high) : r.instead;
    return true;
}
bool holdWithin(std::vector<int>& list, const NumberRange& r, bool& bounded) {
    for (int& v : list) {
        if (inRange(v, r)) continue;
        bounded = true;
        if (!r.nearest) return false;
        v = static_cast<int>(std::clamp<double>(v, r.low, r.high));
    }
    return true;
}
template <class T> bool holdWithin(T&, const NumberRange&, bool&) { return true; }

// What reading one key into its slot array found.
struct SlotsRead {
    std::array<bool, 5> taken{};  // the slots that took a stored value
    bool faulty = false;          // some stored value could not be used and was reset
};

// Reads one key into its slot array. Only an array of exactly five is taken; within it a null
// element keeps the slot's default, and an element of the wrong shape keeps it too; numbers are
// held within the key's range. A fault is logged once per key.
template <SaveKind K>
SlotsRead readSlots(const platform::LocalStore& store, const char* key, SaveSlots<K>& slots) {
    SlotsRead read;
    const StoreValue v = store.get(key);
    if (v.isNull()) return read;
    if (!v.isList() || v.asList().size() != slots.size()) {
        platform::log::warn("save store '" + store.name() + "': key '" + key +
                            "' is not an array of five slots; defaults kept");
        read.faulty = true;
        return read;
    }
    const NumberRange* range = rangeOf(key);
    const auto& in = v.asList();
    bool damaged = false, mended = false, bounded = false;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (in[i].isNull()) continue;
        typename SaveKindType<K>::type value{};
        if (!KindOps<K>::fromStore(in[i], value, mended)) {
            damaged = true;
            continue;
        }
        if (range && !holdWithin(value, *range, bounded)) continue;
        slots[i] = std::move(value);
        read.taken[i] = true;
    }
    std::string faults;
    if (damaged || mended) faults = "slots of the wrong type; their defaults kept";
    if (bounded) faults += std::string(faults.empty() ? "" : ", and ") + "numbers out of range; held within it";
    if (!faults.empty()) platform::log::warn("save store '" + store.name() + "': key '" + key + "' has " + faults);
    read.faulty = damaged || mended || bounded;
    return read;
}

bool isMode(int m, std::initializer_list<int> modes) {
    for (int x : modes) {
        if (x == m) return true;
    }
    return false;
}

// The resume fields of one mode's record; null where the mode keeps no such field.
struct ModeRecord {
    int* difficulty = nullptr;
    int* hoMode = nullptr;
    int* pack = nullptr;
    int* score = nullptr;
    double* duration = nullptr;
    double* hint = nullptr;
    IntListPtr* listed = nullptr;
    IntListPtr* found = nullptr;
    bool* bonus = nullptr;
};

#define TSAVEGAME_FULL_RECORD(p, M)                                                                              \
    ModeRecord {                                                                                                 \
        &p.gameDifficulty##M, &p.HOMode##M, &p.selectedPack##M, &p.score##M, &p.gameDuration##M, &p.hintTimer##M, \
            &p.listedItemAr##M, &p.itemFoundAr##M, &p.bonusLevel##M                                              \
    }

ModeRecord modeRecord(TPlayer& p, int mode) {
    switch (mode) {
        case ConstClass::CLASSIC_MODE: return TSAVEGAME_FULL_RECORD(p, Classic);
        case ConstClass::MIRROR_MODE: return TSAVEGAME_FULL_RECORD(p, Mirror);
        case ConstClass::MAGICLENS_MODE: return TSAVEGAME_FULL_RECORD(p, MagicLens);
        case ConstClass::NEGATIVE_MODE: return TSAVEGAME_FULL_RECORD(p, Negative);
        case ConstClass::HALFBAKED_MODE: return TSAVEGAME_FULL_RECORD(p, HalfBaked);
        case ConstClass::NIGHT_MODE: return TSAVEGAME_FULL_RECORD(p, Night);
        case ConstClass::MYSTERY_MODE: return TSAVEGAME_FULL_RECORD(p, Mystery);
        case ConstClass::MEMORY_MODE: {
            ModeRecord r;
            r.difficulty = &p.gameDifficultyMemory;
            r.hoMode = &p.HOModeMemory;
            r.pack = &p.selectedPackMemory;
            r.score = &p.scoreMemory;
            return r;
        }
        case ConstClass::SURVIVAL_MODE: {
            ModeRecord r;
            r.hoMode = &p.HOModeSurvival;
            r.pack = &p.selectedPackSurvival;
            r.score = &p.scoreSurvival;
            r.duration = &p.gameDurationSurvival;
            r.hint = &p.hintTimerSurvival;
            r.listed = &p.listedItemArSurvival;
            r.found = &p.itemFoundArSurvival;
            return r;
        }
        case ConstClass::MEMORYFLASH_MODE: {
            ModeRecord r;
            r.difficulty = &p.gameDifficultyMemoryFlash;
            r.pack = &p.selectedPackMemoryFlash;
            r.score = &p.scoreMemoryFlash;
            return r;
        }
        default: return {};
    }
}
#undef TSAVEGAME_FULL_RECORD

ModeRecord arcadeRecord(TPlayer& p) {
    ModeRecord r;
    r.pack = &p.selectedPackArcade;
    r.score = &p.scoreArcade;
    r.duration = &p.gameDurationArcade;
    r.hint = &p.hintTimerArcade;
    r.listed = &p.listedItemArArcade;
    r.found = &p.itemFoundArArcade;
    r.bonus = &p.bonusLevelArcade;
    return r;
}

// The record the getters read: Arcade's while the campaign runs, else the mode's own.
ModeRecord currentRecord() {
    return TGlobalClass::arcadeMode ? arcadeRecord(TSaveGame::currentPlayer)
                                    : modeRecord(TSaveGame::currentPlayer, TGlobalClass::gameMode);
}

// Memory and Memory Flash keep no clock, also as Arcade levels.
bool keepsNoClock() {
    return TGlobalClass::arcadeMode &&
           isMode(TGlobalClass::gameMode, {ConstClass::MEMORY_MODE, ConstClass::MEMORYFLASH_MODE});
}

double checkedSeconds(double* field, double fresh) {
    if (!field || !std::isfinite(*field)) return fresh;
    return *field < 0 ? 0 : *field;
}

IntListPtr checkedList(IntListPtr* field) {
    if (!field || !*field) return std::make_shared<IntList>();
    return *field;
}

}  // namespace

void TSaveGame::openStores() {
    if (_saveGame && _saveGameNewFeature) return;
    // Committed as one: a save never leaves one store a save behind the other.
    auto stores = platform::LocalStore::openTogether({MAIN_STORE_NAME, SECOND_STORE_NAME});
    _saveGame = stores[0];
    _saveGameNewFeature = stores[1];
}

void TSaveGame::setSlotDefaults(int n, bool deleted) {
#define TSAVEGAME_SET_DEFAULT(kind, key, ...) key[n] = KindOps<SaveKind::kind>::defaultValue(deleted);
    TSAVEGAME_PROFILE_KEYS(TSAVEGAME_SET_DEFAULT)
    usedSlot[n] = false;
    if (!deleted) {
        // A deletion leaves these two alone.
        hintTimerMemory[n] = 0;
        gameDurationMemory[n] = 0;
    }
#undef TSAVEGAME_SET_DEFAULT
}

void TSaveGame::resetSlot(int n) {
    if (slotOk(n)) setSlotDefaults(n, false);
}

void TSaveGame::init() {
    openStores();
    startingUp_ = true;
    writesAtStart_ = writesSeen_ = platform::LocalStore::lastWrite().finished;
    failureTold_ = platform::LocalStore::WriteFault::NONE;
    currentPlayer = TPlayer();
    lastPlayer = 0;
    for (int n = 0; n < SLOTS; ++n) setSlotDefaults(n, false);
    ++profileSerial_;
}

void TSaveGame::loadAll() {
    openStores();
    // Each store is read on its own: a main store that was set aside must not cost the second.
    bool mainFaulty = false, secondFaulty = false;
    SlotsRead stars;
    // showHelp is written but never read back: every run starts with all help pages unseen.
#define TSAVEGAME_READ(kind, key, store, ...)                                                                \
    if (std::string_view(#key) != "showHelp") {                                                              \
        const bool inMain = SaveStore::store == SaveStore::MAIN;                                             \
        const SlotsRead read = readSlots<SaveKind::kind>(inMain ? *_saveGame : *_saveGameNewFeature, #key, key); \
        (inMain ? mainFaulty : secondFaulty) |= read.faulty;                                                 \
        if (std::string_view(#key) == "starEarned") stars = read;                                            \
    }
    TSAVEGAME_PROFILE_KEYS(TSAVEGAME_READ)
    TSAVEGAME_SLOT_ONLY_KEYS(TSAVEGAME_READ)
#undef TSAVEGAME_READ
    // Profiles from before stars existed get one star per level played, once: what is granted
    // here is stored with the next save.
    for (int n = 0; n < SLOTS; ++n) {
        if (!stars.taken[n] && currentLevelArcade[n] > 0 && starEarned[n] == 0) starEarned[n] = currentLevelArcade[n] - 1;
    }

    const StoreValue last = _saveGame->get("lastPlayer");
    int lp = 0;
    if (!last.isNull() && (!toInt(last, lp) || lp < 0 || lp > SLOTS || (lp > 0 && !usedSlot[lp - 1]))) {
        platform::log::warn("save store '" + _saveGame->name() +
                            "': lastPlayer does not name a used slot; no profile is active");
        lp = 0;
        mainFaulty = true;
    }
    lastPlayer = lp;
    // What was reset is written over at the next save: keep the files as they were first.
    if (mainFaulty) _saveGame->markRepaired();
    if (secondFaulty) _saveGameNewFeature->markRepaired();
}

std::string TSaveGame::damageNotice() {
    using State = platform::LocalStore::OpenState;
    std::string found, kept;
    bool blocked = false, restored = false, mixed = false;
    for (const auto* store : {_saveGame.get(), _saveGameNewFeature.get()}) {
        if (!store) continue;
        switch (store->openState()) {
            case State::SET_ASIDE: kept += "\n" + store->setAsidePath(); break;
            case State::RESTORED:
                restored = true;
                if (!store->setAsidePath().empty()) kept += "\n" + store->setAsidePath();
                break;
            case State::BLOCKED:
                blocked = true;
                found += "\n" + store->filePath();
                break;
            default:
                if (!store->keptCopyPath().empty()) kept += "\n" + store->keptCopyPath();
                break;
        }
        if (!store->keptPreviousPath().empty()) kept += "\n" + store->keptPreviousPath();
        mixed = mixed || store->fromDifferentSaves();
    }
    std::string notice;
    if (restored) {
        notice = "Your last save was damaged; the one before it was restored.";
    } else if (mixed) {
        notice = "Your saved games come from two different saves, which could not be brought back to one.\n"
                 "The game goes on with them as they are.";
    }
    if (!kept.empty()) {
        notice += notice.empty() ? "Your saved games could not be read whole.\nThe game goes on with what could be read; "
                                   "the files as they were found are kept here:"
                                 : "\nThe files as they were found are kept here:";
        notice += kept;
    }
    if (blocked) {
        notice += std::string(notice.empty() ? "" : "\n\n") +
                  "These saved games could not be read, so this time the game will not save over them:" + found;
    }
    return notice;
}

void TSaveGame::writeBackRepaired() {
    using State = platform::LocalStore::OpenState;
    bool writeBack = false;
    for (const auto* store : {_saveGame.get(), _saveGameNewFeature.get()})
        writeBack = writeBack || (store && (store->openState() == State::REPAIRED || store->fromDifferentSaves()));
    // With a profile active, loading it saves anyway.
    if (writeBack && lastPlayer == 0) writeStores();
}

void TSaveGame::startUpDone() { startingUp_ = false; }

std::string TSaveGame::takeSaveNotice() {
    using Fault = platform::LocalStore::WriteFault;
    const platform::LocalStore::WriteReport report = platform::LocalStore::lastWrite();
    if (report.finished == writesSeen_) return {};
    writesSeen_ = report.finished;
    if (report.fault == failureTold_) return {};
    failureTold_ = report.fault;
    if (report.fault == Fault::NONE) return "Saving works again: your progress is saved.";
    return report.fault == Fault::DISK_FULL ? "Your progress can't be saved: the disk is full."
                                            : "Your progress can't be saved: the save folder can't be written.";
}

bool TSaveGame::saveEndedUnseen() { return platform::LocalStore::lastWrite().finished != writesSeen_; }

void TSaveGame::saveBeforeClose() {
    if (!_saveGame || platform::LocalStore::waitForWrites()) return;
    if (platform::LocalStore::lastWrite().finished == writesAtStart_) return;  // not this run's
    saveAll();
    if (platform::LocalStore::waitForWrites()) {
        platform::log::info("the progress that could not be saved before was saved as the game closed");
        return;
    }
    platform::log::error("the game closes with progress of this run that could not be saved to " +
                         platform::LocalStore::saveDir());
}

void TSaveGame::loadPlayer(int n) {
    if (!slotOk(n)) {
        platform::log::warn("loadPlayer: slot " + std::to_string(n) + " out of range");
        return;
    }
#define TSAVEGAME_TO_RECORD(kind, key, store, member) currentPlayer.member = key[n];
    TSAVEGAME_PROFILE_KEYS(TSAVEGAME_TO_RECORD)
#undef TSAVEGAME_TO_RECORD
    currentPlayer.playerIdx = n;
    lastPlayer = n + 1;
    ++profileSerial_;
    save(n);
}

void TSaveGame::putRecord(int n) {
#define TSAVEGAME_TO_SLOT(kind, key, store, member) key[n] = currentPlayer.member;
    TSAVEGAME_PROFILE_KEYS(TSAVEGAME_TO_SLOT)
#undef TSAVEGAME_TO_SLOT
}

void TSaveGame::save(int n) {
    // With no active profile the record is empty: writing it would wipe a slot.
    if (lastPlayer == 0) {
        platform::log::debug("save refused: no active profile");
        return;
    }
    if (n == -1) n = currentPlayer.playerIdx;
    if (!slotOk(n)) {
        platform::log::warn("save: slot " + std::to_string(n) + " out of range");
        return;
    }
    putRecord(n);
    lastPlayer = n + 1;
    writeStores();
}

void TSaveGame::saveAll() {
    // The record's lists and values are its own copies: the slot of the active profile takes
    // them first, or a write without `save` (another profile deleted) would store older ones.
    const int active = currentPlayer.playerIdx;
    if (lastPlayer > 0 && active == lastPlayer - 1 && slotOk(active)) putRecord(active);
    writeStores();
}

void TSaveGame::writeStores() {
    openStores();
#define TSAVEGAME_PUT(kind, key, store, ...) \
    (SaveStore::store == SaveStore::MAIN ? _saveGame : _saveGameNewFeature)->set(#key, packSlots<SaveKind::kind>(key));
    TSAVEGAME_SLOT_ONLY_KEYS(TSAVEGAME_PUT)
    TSAVEGAME_PROFILE_KEYS(TSAVEGAME_PUT)
#undef TSAVEGAME_PUT
    _saveGame->set("lastPlayer", StoreValue(static_cast<int32_t>(lastPlayer)));
    // One commit writes both stores. The frame only encodes them; the disk work is the store's
    // writer thread's, and a failure there is logged from there and told to the player by the
    // game (takeSaveNotice). The values stay in memory; the next save writes them again.
    std::string failed = "save stores '" + _saveGame->name() + "' and '" + _saveGameNewFeature->name() +
                         "' could not be written to " + platform::LocalStore::saveDir() +
                         "; progress is kept in memory and written at the next save";
    if (!_saveGame->flushInBackground(failed, !startingUp_)) platform::log::warn(failed);
}

void TSaveGame::saveStarted() {
    if (lastPlayer == 0) {
        platform::log::debug("saveStarted refused: no active profile");
        return;
    }
    const int n = currentPlayer.playerIdx;
    if (!slotOk(n)) return;
    openStores();
#define TSAVEGAME_STARTED(key, store, member)                                                         \
    key[n] = currentPlayer.member;                                                                    \
    (SaveStore::store == SaveStore::MAIN ? _saveGame : _saveGameNewFeature)                           \
        ->set(#key, packSlots<SaveKind::BOOL>(key));
    TSAVEGAME_STARTED(startedArcade, MAIN, startedArcade)
    TSAVEGAME_STARTED(startedClassic, MAIN, startedClassic)
    TSAVEGAME_STARTED(startedMemory, MAIN, startedMemory)
    TSAVEGAME_STARTED(startedSurvival, MAIN, startedSurvival)
    TSAVEGAME_STARTED(startedMemoryFlash, MAIN, startedMemoryFlash)
    TSAVEGAME_STARTED(startedMirror, MAIN, startedMirror)
    TSAVEGAME_STARTED(startedMagicLens, MAIN, startedMagicLens)
    TSAVEGAME_STARTED(startedNegative, SECOND, startedNegative)
    TSAVEGAME_STARTED(startedHalfBaked, SECOND, startedHalfBaked)
    TSAVEGAME_STARTED(startedNight, SECOND, startedNight)
    TSAVEGAME_STARTED(startedMystery, SECOND, startedMystery)
    TSAVEGAME_STARTED(halfBakedUnlocked, SECOND, halfBakedUnlock)
    TSAVEGAME_STARTED(negativeUnlocked, SECOND, negativeUnlock)
    TSAVEGAME_STARTED(mysteryUnlocked, SECOND, mysteryUnlock)
    TSAVEGAME_STARTED(nightUnlocked, SECOND, nightUnlock)
    TSAVEGAME_STARTED(magicLensUnlocked, MAIN, magicLensUnlock)
    TSAVEGAME_STARTED(mirrorUnlocked, MAIN, mirrorUnlock)
#undef TSAVEGAME_STARTED
}

void TSaveGame::clear(int n) {
    if (!slotOk(n)) {
        platform::log::warn("clear: slot " + std::to_string(n) + " out of range");
        return;
    }
    setSlotDefaults(n, true);
    if (n == lastPlayer - 1) {
        lastPlayer = 0;
        currentPlayer = TPlayer();
        ++profileSerial_;
    }
    saveAll();
}

int TSaveGame::loadGameDifficulty() {
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::SURVIVAL_MODE) return ConstClass::NORMAL_DIFFICULTY;
    const ModeRecord r = modeRecord(currentPlayer, mode);
    if (!r.difficulty) return 0;
    const int d = *r.difficulty;
    return d >= ConstClass::CASUAL_DIFFICULTY && d <= ConstClass::CHALLENGE_DIFFICULTY ? d
                                                                                        : ConstClass::NORMAL_DIFFICULTY;
}

int TSaveGame::loadHOMode() {
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::MEMORYFLASH_MODE) return ConstClass::PICTURE_MODE;
    const ModeRecord r = modeRecord(currentPlayer, mode);
    if (!r.hoMode) return 0;
    const int h = *r.hoMode;
    // The four fixed-style variants always draw in their own style.
    if (isMode(mode, {ConstClass::HALFBAKED_MODE, ConstClass::MYSTERY_MODE, ConstClass::NEGATIVE_MODE,
                      ConstClass::NIGHT_MODE})) {
        return mode;
    }
    return h >= ConstClass::PICTURE_MODE && h <= ConstClass::WORDANAGRAM_MODE ? h : ConstClass::PICTURE_MODE;
}

int TSaveGame::loadSelectedPack() {
    const ModeRecord r = currentRecord();
    if (!r.pack) return 0;
    const int p = *r.pack;
    return p >= 0 && p <= 14 ? p : 0;
}

int TSaveGame::loadScore() {
    const ModeRecord r = currentRecord();
    return r.score ? *r.score : 0;
}

double TSaveGame::loadGameDuration() {
    const ModeRecord r = keepsNoClock() ? ModeRecord{} : currentRecord();
    return checkedSeconds(r.duration, TGlobalClass::getGameDuration());
}

double TSaveGame::loadHintTimer() {
    const ModeRecord r = keepsNoClock() ? ModeRecord{} : currentRecord();
    return checkedSeconds(r.hint, TGlobalClass::getHintRecoverTime());
}

bool TSaveGame::loadBonusLevel() {
    const ModeRecord r = currentRecord();
    return r.bonus ? *r.bonus : false;
}

IntListPtr TSaveGame::loadListedItems() { return checkedList(currentRecord().listed); }

IntListPtr TSaveGame::loadFoundItems() { return checkedList(currentRecord().found); }

void TSaveGame::resetForTests() {
    _saveGame.reset();
    _saveGameNewFeature.reset();
    startingUp_ = false;
    writesAtStart_ = writesSeen_ = platform::LocalStore::lastWrite().finished;
    failureTold_ = platform::LocalStore::WriteFault::NONE;
    currentPlayer = TPlayer();
    lastPlayer = 0;
    for (int n = 0; n < SLOTS; ++n) setSlotDefaults(n, false);
    ++profileSerial_;
}
