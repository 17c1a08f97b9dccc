/*
 * Runs the save layer through start-ups, saves and restarts and checks what comes back, both in
 * memory and in its two stores. A profile lives in three places: the active record
 * `currentPlayer`, the per-slot arrays of `TSaveGame`, and the stores on disk; the tests change
 * one of these and look at the others. Slots count from 0, but `lastPlayer` counts from 1, so 2
 * means slot 1 and 0 means that no profile is active. Tests of old or damaged saves write the main
 * store's file first and then start up on it. The helpers ahead of the tests fill a whole record
 * from the list of profile keys and compare two records field by field.
 */
#include <cmath>
#include <fstream>
#include <string_view>

#include "StateTestFixture.h"

using platform::StoreValue;
using C = ConstClass;

namespace {

// Distinct, type-correct values for every field of a profile.
template <SaveKind K> void fill(typename SaveKindType<K>::type& f, int& n);
// The counter goes up with each field filled, so flags alternate: n = 1 gives false, n = 2 gives
// true.
template <> void fill<SaveKind::BOOL>(bool& f, int& n) { f = (n++ % 2) == 0; }
template <> void fill<SaveKind::INT>(int& f, int& n) { f = 1000 + n++; }
template <> void fill<SaveKind::INT_ONE>(int& f, int& n) { f = 2000 + n++; }
// The tiny added part gives the number many digits (n = 3 gives about 0.300000001), so a store
// that rounds on writing would fail the comparison.
template <> void fill<SaveKind::DOUBLE>(double& f, int& n) { f = 0.1 * n++ + 1e-9; }
// The quotes need escaping in the stored text and the last letter takes two bytes, so both have to
// survive the round trip.
template <> void fill<SaveKind::STRING>(std::string& f, int& n) { f = "Name \"" + std::to_string(n++) + "\" \xC3\xA9"; }
template <> void fill<SaveKind::LIST>(IntListPtr& f, int& n) { f = std::make_shared<IntList>(IntList{n, n + 1, -n}); ++n; }
template <> void fill<SaveKind::POOL>(IntListPtr& f, int& n) { f = std::make_shared<IntList>(IntList{n++, 7}); }
// Fifteen inner lists whose lengths run 0, 1, 2 and repeat, so empty ones are covered too. The
// round brackets matter: they ask for a count and a value, so n = 10 gives {}, {11}, {12, 12}, {},
// {14} and so on, where braces would make a list of two numbers.
template <> void fill<SaveKind::SURVIVAL_POOL>(PoolListPtr& f, int& n) {
    f = std::make_shared<PoolList>();
    for (int i = 0; i < 15; ++i) f->push_back(std::make_shared<IntList>(IntList(static_cast<std::size_t>(i % 3), n + i)));
    ++n;
}
// True where n + i divides by 3: with n = 1 that is positions 2, 5, 8 and so on. The next n moves
// the pattern by one place, so two fields filled one after the other differ.
void fillFlags(std::vector<bool>& f, std::size_t len, int& n) {
    f.clear();
    for (std::size_t i = 0; i < len; ++i) f.push_back(((n + i) % 3) == 0);
    ++n;
}
template <> void fill<SaveKind::HELP_FLAGS>(std::vector<bool>& f, int& n) { fillFlags(f, 8, n); }
template <> void fill<SaveKind::LOGO_FLAGS>(std::vector<bool>& f, int& n) { fillFlags(f, 15, n); }
template <> void fill<SaveKind::ACHIEVEMENT_FLAGS>(std::vector<bool>& f, int& n) { fillFlags(f, 9, n); }
template <> void fill<SaveKind::BOARD_FLAGS>(std::vector<bool>& f, int& n) { fillFlags(f, 3, n); }
// Nine values from n * 10 upward, so the lists of two neighbouring n never share a number: 40 to
// 48, then 50 to 58.
template <> void fill<SaveKind::ACHIEVEMENT_COUNTERS>(std::vector<int>& f, int& n) {
    f.clear();
    for (int i = 0; i < 9; ++i) f.push_back(n * 10 + i);
    ++n;
}
// A board of 64 cells holding 1 to 10 in turn; with n = 1 it starts at 2, reaches 10 in the ninth
// cell and goes on with 1.
template <> void fill<SaveKind::BOARD_INTS>(std::vector<int>& f, int& n) {
    f.clear();
    for (int i = 0; i < 64; ++i) f.push_back((n + i) % 10 + 1);
    ++n;
}

// Takes the types whose own equality is enough, such as numbers, texts and vectors. The plain
// overloads below win over this template for the types that need more care.
template <class T> bool same(const T& a, const T& b) { return a == b; }
// NaN is not equal to itself, so a duration that was NaN before the save and after it would
// otherwise count as changed.
bool same(const double& a, const double& b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Lists are compared by content, because a restart builds new ones and the pointers can't match. A
// null list equals only another null list, not an empty one.
bool same(const IntListPtr& a, const IntListPtr& b) { return (!a && !b) || (a && b && *a == *b); }
bool same(const PoolListPtr& a, const PoolListPtr& b) {
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i) {
        // The inner lists go through the overload above, so they too are compared by content and
        // may be null.
        if (!same((*a)[i], (*b)[i])) return false;
    }
    return true;
}

// Numbers that stand for a choice, a scene or a level are read only within their range: these
// keys get a value of it, still distinct from most of their neighbours.
template <class T> void narrow(std::string_view, T&) {}
// Maps the filled number into the range for its key: a level filled with 1007 becomes 1 + 1007 %
// 150 = 108. Matching by prefix lets one row serve the keys that end in a mode's name. No prefix
// here begins another, so at most one row applies, and filled numbers are positive, so the
// remainder is never negative.
void narrow(std::string_view key, int& f) {
    static const struct {
        std::string_view prefix;
        int low, span;
    } ranges[] = {{"gameDifficulty", 0, 3},         {"selectedPack", 0, 15},          {"HOMode", 30, 4},
                  {"currentLevelArcade", 1, 150},   {"match3Level", 0, 31},           {"targetMaxChanceMatch3", 0, 101},
                  {"targetMinTargetMatch3", 0, 16}, {"targetTotalItemMatch3", 0, 151}};
    for (const auto& r : ranges)
        if (key.substr(0, r.prefix.size()) == r.prefix) f = r.low + f % r.span;
}
// Both fills for integer vectors give values of at least 1, so after the shift the numbers under
// this key are at least 11. Vectors under other keys are left alone.
void narrow(std::string_view key, std::vector<int>& f) {
    if (key == "targetTotalMatch3")
        for (int& v : f) v += 10;
}

void fillProfile(TPlayer& p) {
    int n = 1;
#define FILL(kind, key, store, member) \
    fill<SaveKind::kind>(p.member, n);  \
    narrow(#key, p.member);
    // The list expands FILL once for each profile key, so a key added there is filled without a
    // change here. A new kind needs its own `fill`, since the general template has no body.
    TSAVEGAME_PROFILE_KEYS(FILL)
#undef FILL
}

// The help flags are expected to be eight times false whatever `want` holds. That branch names
// `showHelp` instead of the macro's member because both branches are compiled for each key, and
// comparing a number or a text with a vector of flags would not compile.
void expectProfile(const TPlayer& got, const TPlayer& want) {
#define EXPECT_FIELD(kind, key, store, member)                                      \
    if (SaveKind::kind == SaveKind::HELP_FLAGS) {                                  \
        EXPECT_EQ(got.showHelp, std::vector<bool>(8, false)) << "never read back"; \
    } else {                                                                        \
        EXPECT_TRUE(same(got.member, want.member)) << #key;                        \
    }
    TSAVEGAME_PROFILE_KEYS(EXPECT_FIELD)
#undef EXPECT_FIELD
}

// Builds a key's value with one entry per slot. Arguments left out become default values, not a
// shorter list, so a test that needs fewer than five entries has to build the list itself.
StoreValue slots(StoreValue a, StoreValue b = {}, StoreValue c = {}, StoreValue d = {}, StoreValue e = {}) {
    return StoreValue(StoreValue::List{std::move(a), std::move(b), std::move(c), std::move(d), std::move(e)});
}

class SaveGameTest : public StateTest {
protected:
    // Writes the main store alone, as saves made before the second store look.
    void writeMain(const std::map<std::string, StoreValue>& values) {
        // Generation and commit are not passed, so `encode` uses its defaults for them.
        writeText(TSaveGame::MAIN_STORE_NAME, platform::LocalStore::encode(values));
    }
    // Writes the raw text to the path that a store of this name would use, replacing what was
    // there. The stream is a temporary and closes at the end of the statement, so the file is
    // complete on return. Call it before `startUp`, which reads the file.
    void writeText(const std::string& store, const std::string& text) {
        std::ofstream(platform::LocalStore(store).filePath(), std::ios::binary) << text;
    }
};

}  // namespace

TEST_F(SaveGameTest, FirstStartReadsNothingAndWritesNothing) {
    startUp();
    EXPECT_EQ(TSaveGame::lastPlayer, 0);
    EXPECT_TRUE(TSaveGame::currentPlayer.name.empty());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(TSaveGame::usedSlot[i]);
        // The default here is 1, not 0, so a slot that was never used can't be recognised by a
        // zero.
        EXPECT_EQ(TSaveGame::arcadeProgress[i], 1);
        EXPECT_EQ(TSaveGame::logoFound[i].size(), 15u);
        EXPECT_EQ(TSaveGame::achievementCounter[i], std::vector<int>(9, 0));
        EXPECT_EQ(TSaveGame::showHelp[i].size(), 8u);
        // Null stands for a list that was never saved; a cleared slot holds an empty list instead.
        EXPECT_FALSE(TSaveGame::listedItemArArcade[i]);
        EXPECT_EQ(TSaveGame::unusedItemAr[i]->size(), 15u);
    }
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), 0);
    EXPECT_EQ(TSaveGame::_saveGameNewFeature->flushCount(), 0);
    EXPECT_TRUE(TSaveGame::_saveGame->keys().empty());
}

TEST_F(SaveGameTest, EveryKeyIsAnArrayOfFiveInItsStore) {
    startUp();
    TSaveGame::saveAll();
    const auto mainKeys = TSaveGame::_saveGame->keys();
    const auto secondKeys = TSaveGame::_saveGameNewFeature->keys();
    EXPECT_EQ(mainKeys.size(), 97u);
    EXPECT_EQ(secondKeys.size(), 50u);  // 49 plus the Memory Flash score
    for (const auto& k : mainKeys) {
        // `lastPlayer` belongs to the whole store and is a single number, so it has no entry per
        // slot.
        if (k == "lastPlayer") continue;
        EXPECT_EQ(TSaveGame::_saveGame->get(k).asList().size(), 5u) << k;
    }
    // Samples from the second store, checked in both directions: a key written to both stores
    // would fail here.
    for (const char* k : {"starEarned", "scoreMemoryFlash", "halfBakedUnlocked", "startedNight", "unusedItemArMystery",
                          "gameDurationNegative"}) {
        EXPECT_TRUE(TSaveGame::_saveGameNewFeature->has(k)) << k;
        EXPECT_FALSE(TSaveGame::_saveGame->has(k)) << k;
    }
    for (const char* k : {"usedSlot", "playerName", "tileTypeMatch3", "targetFulfilled", "hintTimerMemory",
                          "unusedItemAr", "mirrorUnlocked", "relaxMode"}) {
        EXPECT_TRUE(TSaveGame::_saveGame->has(k)) << k;
    }
    EXPECT_EQ(TSaveGame::_saveGame->get("lastPlayer"), StoreValue(0));
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), 1);
    EXPECT_EQ(TSaveGame::_saveGameNewFeature->flushCount(), 1);
}

TEST_F(SaveGameTest, AFullProfileIsReadBackWholeByTheNextRun) {
    startUp();
    createProfile("first");
    // The second slot is used on purpose: a mix-up between the slot number and `lastPlayer`, or a
    // read of slot 0 by default, would show.
    const int slot = createProfile("second");
    ASSERT_EQ(slot, 1);
    fillProfile(TSaveGame::currentPlayer);
    // Set after the fill, so that the name checked later is the one the profile was created with.
    TSaveGame::currentPlayer.name = "second";
    const TPlayer written = TSaveGame::currentPlayer;
    TSaveGame::save();

    restart();
    EXPECT_EQ(TSaveGame::lastPlayer, 2);
    EXPECT_EQ(TSaveGame::currentPlayer.playerIdx, 1);
    expectProfile(TSaveGame::currentPlayer, written);
    EXPECT_EQ(TSaveGame::playerName[0], "first");
    EXPECT_TRUE(TSaveGame::usedSlot[0] && TSaveGame::usedSlot[1] && !TSaveGame::usedSlot[2]);
    // The load at start-up wrote and flushed both stores once.
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), 1);
    EXPECT_EQ(TSaveGame::_saveGameNewFeature->flushCount(), 1);

    // A third run reads the same again (what start-up wrote is whole too).
    restart();
    expectProfile(TSaveGame::currentPlayer, written);
}

TEST_F(SaveGameTest, SaveSharesListsWithTheSlotAndNeverTouchesUsedSlot) {
    startUp();
    createProfile("Ann");
    auto pool = TGlobalClass::unusedItemArClassic;
    TSaveGame::currentPlayer.unusedItemArClassic = pool;
    TSaveGame::save();
    // The pointers themselves are compared: the slot takes the record's list, not a copy of it.
    EXPECT_EQ(TSaveGame::unusedItemArClassic[0], pool);
    pool->push_back(3);  // a later draw is in the slot at once
    EXPECT_EQ(*TSaveGame::unusedItemArClassic[0], IntList{3});

    // The flag is cleared by hand so that a `save` which marks its slot as used would be caught.
    TSaveGame::usedSlot[0] = false;
    TSaveGame::save(0);
    EXPECT_FALSE(TSaveGame::usedSlot[0]);
}

TEST_F(SaveGameTest, EverySlotHasItsOwnDefaultPools) {
    startUp();
    for (int i = 0; i < 5; ++i) {
        // These checks compare addresses, not contents: two empty lists at different addresses
        // pass, one list shared by two owners fails.
        EXPECT_NE(TSaveGame::unusedItemArClassic[i], TGlobalClass::unusedItemArClassic);
        EXPECT_NE(TSaveGame::unusedItemAr[i], TGlobalClass::unusedItemAr);
        for (int j = i + 1; j < 5; ++j) {
            EXPECT_NE(TSaveGame::unusedItemArClassic[i], TSaveGame::unusedItemArClassic[j]);
            EXPECT_NE(TSaveGame::unusedItemArNight[i], TSaveGame::unusedItemArNight[j]);
            // Separate outer lists are not enough. If the inner lists were shared, a draw in one
            // profile would still change the pool of another.
            EXPECT_NE((*TSaveGame::unusedItemAr[i])[0], (*TSaveGame::unusedItemAr[j])[0]);
        }
    }
    createProfile("Ann");
    // Ann's change must reach neither the profile created next nor the global pool that holds the
    // defaults.
    TSaveGame::currentPlayer.unusedItemArMirror->push_back(5);
    createProfile("Ben");
    EXPECT_TRUE(TSaveGame::currentPlayer.unusedItemArMirror->empty());
    EXPECT_TRUE(TGlobalClass::unusedItemArMirror->empty());
}

TEST_F(SaveGameTest, WithoutAnActiveProfileSaveAndSaveStartedWriteNothing) {
    // Slot 0 is in use, yet no profile is active. With `lastPlayer` at 0 there is no slot for the
    // record to go to, and writing the blank record to slot 0 would wipe Ann.
    writeMain({{"lastPlayer", StoreValue(0)},
               {"usedSlot", slots(true, false, false, false, false)},
               {"playerName", slots("Ann", "", "", "", "")},
               {"currentLevelArcade", slots(12, 0, 0, 0, 0)}});
    startUp();
    ASSERT_EQ(TSaveGame::lastPlayer, 0);
    EXPECT_EQ(TSaveGame::playerName[0], "Ann");
    TSaveGame::currentPlayer.startedArcade = true;
    TSaveGame::save();
    TSaveGame::save(0);
    TSaveGame::saveStarted();
    // The checks go through the layers: no flush, slot arrays unchanged, and no new key put into
    // the store in memory.
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), 0);
    EXPECT_EQ(TSaveGame::playerName[0], "Ann");
    EXPECT_EQ(TSaveGame::currentLevelArcade[0], 12);
    EXPECT_FALSE(TSaveGame::startedArcade[0]);
    EXPECT_EQ(TSaveGame::lastPlayer, 0);
    EXPECT_FALSE(TSaveGame::_saveGame->has("startedArcade"));
}

TEST_F(SaveGameTest, SaveStartedPutsFlagsWithoutFlushing) {
    startUp();
    createProfile("Ann");
    // Taken after the profile is created, so that writes made by its creation don't count.
    const int flushes = TSaveGame::_saveGame->flushCount();
    TSaveGame::currentPlayer.startedClassic = true;
    TSaveGame::currentPlayer.startedNight = true;
    TSaveGame::currentPlayer.nightUnlock = true;
    TSaveGame::currentPlayer.startedMatch3 = true;   // not among the copied flags
    TSaveGame::currentPlayer.classicUnlock = true;   // nor this
    TSaveGame::saveStarted();
    EXPECT_EQ(TSaveGame::_saveGame->flushCount(), flushes);
    EXPECT_TRUE(TSaveGame::startedClassic[0]);
    EXPECT_TRUE(TSaveGame::_saveGame->get("startedClassic").asList()[0].asBool());
    EXPECT_TRUE(TSaveGame::_saveGameNewFeature->get("startedNight").asList()[0].asBool());
    // The key is `nightUnlocked` although the record's field is `nightUnlock`.
    EXPECT_TRUE(TSaveGame::_saveGameNewFeature->get("nightUnlocked").asList()[0].asBool());
    EXPECT_FALSE(TSaveGame::startedMatch3[0]);
    EXPECT_FALSE(TSaveGame::classicUnlocked[0]);

    // Not on disk until the next full save.
    EXPECT_FALSE(reopen(TSaveGame::MAIN_STORE_NAME)->get("startedClassic").asList()[0].asBool());
}

TEST_F(SaveGameTest, ClearDeletesASlotAndOnlyUnloadsTheActiveOne) {
    startUp();
    createProfile("Ann");
    // Set in the slot array and not in the record. The test expects it to outlast the save, Ben's
    // creation and the clearing of the slot.
    TSaveGame::hintTimerMemory[0] = 4.5;
    TSaveGame::currentPlayer.scoreArcade = 900;
    TSaveGame::save();
    createProfile("Ben");
    ASSERT_EQ(TSaveGame::lastPlayer, 2);

    // `clear` takes the slot number, so 0 is Ann while Ben, with `lastPlayer` 2, sits in slot 1.
    TSaveGame::clear(0);  // another profile: Ben stays loaded
    EXPECT_EQ(TSaveGame::lastPlayer, 2);
    EXPECT_EQ(TSaveGame::currentPlayer.name, "Ben");
    EXPECT_FALSE(TSaveGame::usedSlot[0]);
    EXPECT_EQ(TSaveGame::playerName[0], "");
    EXPECT_EQ(TSaveGame::scoreArcade[0], 0);
    // After clearing, the list exists and is empty, and the help flags have no entries at all.
    // This differs from a first start, where the list is null and there are eight flags.
    ASSERT_TRUE(TSaveGame::listedItemArArcade[0]);
    EXPECT_TRUE(TSaveGame::listedItemArArcade[0]->empty());
    EXPECT_TRUE(TSaveGame::showHelp[0].empty());
    EXPECT_EQ(TSaveGame::unlocked[0], std::vector<bool>(9, false));
    EXPECT_DOUBLE_EQ(TSaveGame::hintTimerMemory[0], 4.5);

    TSaveGame::clear(1);  // the active one
    EXPECT_EQ(TSaveGame::lastPlayer, 0);
    EXPECT_TRUE(TSaveGame::currentPlayer.name.empty());
    restart();
    // Still 0 after reading the disk again, so `clear` wrote the change and did not only make it
    // in memory.
    EXPECT_EQ(TSaveGame::lastPlayer, 0);
    EXPECT_FALSE(TSaveGame::usedSlot[0] || TSaveGame::usedSlot[1]);

    // The freed first slot is taken again by the next new profile.
    EXPECT_EQ(createProfile("Cy"), 0);
}

TEST_F(SaveGameTest, StarsAreGrantedOnlyToProfilesFromBeforeStars) {
    // A save from before the second store: the main store alone.
    writeMain({{"lastPlayer", StoreValue(1)},
               {"usedSlot", slots(true, true, true, false, false)},
               {"playerName", slots("Ann", "Ben", "Cy", "", "")},
               {"currentLevelArcade", slots(80, 11, 1, 0, 0)}});
    startUp();
    // With no stars stored, a profile gets one for each level below its current one: level 80
    // gives 79, level 11 gives 10 and level 1 gives 0.
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 79);
    TSaveGame::loadPlayer(1);
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 10);
    TSaveGame::loadPlayer(2);
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 0);

    // Ann spends her stars down to 0: the next run must not give them back.
    TSaveGame::loadPlayer(0);
    // 79 - 79 = 0, the same number a profile without stars would have. The start-up after the save
    // must tell a stored 0 from a missing value, or the stars would be granted again.
    TSaveGame::currentPlayer.starEarned -= 79;
    TSaveGame::save();
    restart();
    EXPECT_EQ(TSaveGame::currentPlayer.name, "Ann");
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 0);
    TSaveGame::loadPlayer(1);
    EXPECT_EQ(TSaveGame::currentPlayer.starEarned, 10);
}

TEST_F(SaveGameTest, DamagedOrShortValuesFallBackToDefaults) {
    writeMain({
        {"lastPlayer", StoreValue(1)},
        {"usedSlot", slots(true, 1, "yes", false, false)},
        {"playerName", slots("Ann", 42, StoreValue(), "", "")},
        {"currentLevelArcade", StoreValue(StoreValue::List{5, 6, 7})},  // three slots only
        {"scoreArcade", StoreValue("lots")},
        {"initScore", slots(2.9, 1e12, "x", 3, 4)},
        {"gameDurationClassic", slots(12, 3.5, true, 0, 0)},
        {"achievementCounter", slots(StoreValue(StoreValue::List{4, 5}), 3, StoreValue(), StoreValue(), StoreValue())},
        {"unlocked", slots(StoreValue(StoreValue::List{true, "x", true, false, false, false, false, false, false, true, true}))},
        {"logoFound", slots(StoreValue(StoreValue::List{true}))},
        {"listedItemArClassic", slots(StoreValue(StoreValue::List{1, "two"}), StoreValue(StoreValue::List{1, 2}))},
        {"unusedItemAr", slots(StoreValue(StoreValue::List{StoreValue(StoreValue::List{8}), 3}))},
        {"tileTypeMatch3", slots(StoreValue(StoreValue::List{1, 2, 3}))},
    });
    startUp();
    ASSERT_EQ(TSaveGame::lastPlayer, 1);
    // The second slot holds the number 1, the third the text "yes".
    EXPECT_TRUE(TSaveGame::usedSlot[1]);   // a number reads as a flag
    EXPECT_FALSE(TSaveGame::usedSlot[2]);  // a text does not
    EXPECT_EQ(TSaveGame::playerName[1], "");
    // Three entries instead of five spoil the whole key: slot 0 reads as 0, although a 5 stood in
    // its place.
    EXPECT_EQ(TSaveGame::currentLevelArcade[0], 0);
    EXPECT_EQ(TSaveGame::scoreArcade[0], 0);
    // 2.9 loses its fraction and becomes 2. The next slot's 1e12 doesn't fit an int and gives 0
    // instead of a cut-off number, and the text after it gives 0 as well.
    EXPECT_EQ(TSaveGame::initScore[0], 2);
    EXPECT_EQ(TSaveGame::initScore[1], 0);
    EXPECT_EQ(TSaveGame::initScore[2], 0);
    EXPECT_DOUBLE_EQ(TSaveGame::gameDurationClassic[0], 12);
    // A flag is not taken as a duration, although a number is taken as a flag above.
    EXPECT_DOUBLE_EQ(TSaveGame::gameDurationClassic[2], 0);

    const TPlayer& p = TSaveGame::currentPlayer;
    // Two stored counters are kept and the other seven filled with zeros, so code that goes by
    // index finds nine.
    EXPECT_EQ(p.achievementCounter, (std::vector<int>{4, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TSaveGame::achievementCounter[1], std::vector<int>(9, 0));
    // Eleven stored flags are cut to nine, and the text in second place reads as false without
    // affecting its neighbours.
    EXPECT_EQ(p.unlocked, (std::vector<bool>{true, false, true, false, false, false, false, false, false}));
    EXPECT_EQ(p.logoFound.size(), 15u);
    EXPECT_TRUE(p.logoFound[0]);
    // One entry that is no number makes the whole list null; keeping only the 1 would resume a
    // round with part of its items.
    EXPECT_FALSE(p.listedItemArClassic);
    EXPECT_EQ(*TSaveGame::listedItemArClassic[1], (IntList{1, 2}));
    // The pool is mended piece by piece: the inner list {8} stays, the bare 3 becomes an empty
    // list, and empty lists bring the count up to 15.
    ASSERT_EQ(p.unusedItemAr->size(), 15u);
    EXPECT_EQ(*(*p.unusedItemAr)[0], IntList{8});
    EXPECT_TRUE((*p.unusedItemAr)[1]->empty());
    // The tiles are not filled up to a full board: three stored values come back as three.
    EXPECT_EQ(p.tileSavedArMatch3, (IntList{1, 2, 3}));

    const std::string log = platform::log::captured();
    for (const char* key : {"currentLevelArcade", "scoreArcade", "initScore", "playerName", "listedItemArClassic"}) {
        EXPECT_NE(log.find(key), std::string::npos) << key;
    }

    // A Classic resume with the damaged list draws afresh instead of failing.
    TGlobalClass::gameMode = C::CLASSIC_MODE;
    auto listed = TSaveGame::loadListedItems();
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
}

TEST_F(SaveGameTest, LastPlayerMustNameAUsedSlot) {
    // In turn: past the last slot, below zero, a slot that exists but isn't used, and a text,
    // which is refused although slot 0 is in use.
    const StoreValue bad[] = {StoreValue(7), StoreValue(-1), StoreValue(2), StoreValue("1")};
    for (const auto& lp : bad) {
        resetAll();
        // The folder is set again after the reset and before `writeMain`, which asks a store for
        // its path in that folder.
        platform::LocalStore::setSaveDir(dir_);
        writeMain({{"lastPlayer", lp}, {"usedSlot", slots(true, false, false, false, false)},
                   {"playerName", slots("Ann", "", "", "", "")}});
        startUp();
        EXPECT_EQ(TSaveGame::lastPlayer, 0);
        EXPECT_TRUE(TSaveGame::currentPlayer.name.empty());
        EXPECT_EQ(TSaveGame::playerName[0], "Ann");  // the other keys are still read
    }
}

TEST_F(SaveGameTest, MissingKeysKeepTheirDefaultsAndShowHelpIsNeverRead) {
    writeMain({{"lastPlayer", StoreValue(1)},
               {"usedSlot", slots(true, false, false, false, false)},
               {"playerName", slots("Ann", "", "", "", "")},
               {"showHelp", slots(StoreValue(StoreValue::List{true, true, true, true, true, true, true, true}))}});
    startUp();
    const TPlayer& p = TSaveGame::currentPlayer;
    EXPECT_EQ(p.name, "Ann");
    EXPECT_EQ(p.showHelp, std::vector<bool>(8, false));
    EXPECT_EQ(p.unlocked, std::vector<bool>(9, false));
    EXPECT_EQ(p.arcadeProgress, 1);
    EXPECT_FALSE(p.halfBakedUnlock);
    EXPECT_EQ(p.scoreMemoryFlash, 0);
}

TEST_F(SaveGameTest, MemoryFlashScoreSurvivesARestart) {
    startUp();
    createProfile("Ann");
    TSaveGame::currentPlayer.scoreMemoryFlash = 1234;
    TSaveGame::save();
    restart();
    EXPECT_EQ(TSaveGame::currentPlayer.scoreMemoryFlash, 1234);
    // `loadScore` goes by the mode, so this also checks that the mode reads its own field of the
    // record.
    TGlobalClass::gameMode = C::MEMORYFLASH_MODE;
    EXPECT_EQ(TSaveGame::loadScore(), 1234);
}

TEST_F(SaveGameTest, AFailedFlushIsLoggedAndTheNextSaveWritesAgain) {
    startUp();
    createProfile("Ann");
    TSaveGame::currentPlayer.scoreArcade = 4321;
    // Emptied first, so that the message found below can only come from this save.
    platform::log::clearCaptured();
    platform::LocalStore::failNextRename(true);
    TSaveGame::save();
    // The writer reports it, once it has tried.
    EXPECT_FALSE(platform::LocalStore::waitForWrites());
    EXPECT_NE(platform::log::captured().find("could not be written"), std::string::npos);
    // The failure costs nothing in memory: slot and record both keep the score, so a later save
    // still has it to write.
    EXPECT_EQ(TSaveGame::scoreArcade[0], 4321);
    EXPECT_EQ(TSaveGame::currentPlayer.scoreArcade, 4321);

    // Nothing has changed since the failed attempt. The save must write all the same, so a failed
    // write may not leave the stores marked as up to date.
    TSaveGame::save();
    restart();
    EXPECT_EQ(TSaveGame::currentPlayer.scoreArcade, 4321);
}

TEST_F(SaveGameTest, ResumeGettersPickTheModesRecordAndCheckIt) {
    startUp();
    createProfile("Ann");
    TPlayer& p = TSaveGame::currentPlayer;
    p.gameDifficultyClassic = 2;
    p.HOModeClassic = 32;
    p.selectedPackClassic = 9;
    p.scoreClassic = 700;
    p.gameDurationClassic = 33.5;
    p.hintTimerClassic = 4;
    p.listedItemArClassic = std::make_shared<IntList>(IntList{1, 2, 3});
    p.bonusLevelClassic = true;
    TGlobalClass::gameMode = C::CLASSIC_MODE;
    EXPECT_EQ(TSaveGame::loadGameDifficulty(), 2);
    EXPECT_EQ(TSaveGame::loadHOMode(), 32);
    EXPECT_EQ(TSaveGame::loadSelectedPack(), 9);
    EXPECT_EQ(TSaveGame::loadScore(), 700);
    EXPECT_DOUBLE_EQ(TSaveGame::loadGameDuration(), 33.5);
    EXPECT_DOUBLE_EQ(TSaveGame::loadHintTimer(), 4);
    EXPECT_TRUE(TSaveGame::loadBonusLevel());
    // The same pointer, so items drawn after the resume go straight into the record.
    EXPECT_EQ(TSaveGame::loadListedItems(), p.listedItemArClassic);  // the profile's own list
    ASSERT_TRUE(TSaveGame::loadFoundItems());
    EXPECT_TRUE(TSaveGame::loadFoundItems()->empty());  // never saved: a new empty list

    // Out-of-range values are mended on the way out.
    p.gameDifficultyClassic = 7;
    p.HOModeClassic = 99;
    // One past the end: packs run from 0 to 14, the range `narrow` uses as well.
    p.selectedPackClassic = 15;
    // NaN is neither below nor above a limit, so a check for "too low or too high" alone would let
    // it through to the clock.
    p.gameDurationClassic = TPlayer::NaN;
    TGlobalClass::gameDifficulty = 1;
    TGlobalClass::HOMode = 30;
    EXPECT_EQ(TSaveGame::loadGameDifficulty(), C::NORMAL_DIFFICULTY);
    EXPECT_EQ(TSaveGame::loadHOMode(), C::PICTURE_MODE);
    EXPECT_EQ(TSaveGame::loadSelectedPack(), 0);
    EXPECT_DOUBLE_EQ(TSaveGame::loadGameDuration(), 120);

    // The fixed-style variants always resume in their own style.
    TGlobalClass::gameMode = C::NIGHT_MODE;
    p.HOModeNight = 0;
    EXPECT_EQ(TSaveGame::loadHOMode(), C::NIGHT_MODE);

    // Survival: Normal, its own list style, never a bonus round.
    TGlobalClass::gameMode = C::SURVIVAL_MODE;
    p.HOModeSurvival = 31;
    p.gameDurationSurvival = 200;
    // Set in the Classic record, so a Survival round that looked there would wrongly report a
    // bonus round.
    p.bonusLevelClassic = true;
    EXPECT_EQ(TSaveGame::loadGameDifficulty(), C::NORMAL_DIFFICULTY);
    EXPECT_EQ(TSaveGame::loadHOMode(), 31);
    EXPECT_DOUBLE_EQ(TSaveGame::loadGameDuration(), 200);
    EXPECT_FALSE(TSaveGame::loadBonusLevel());

    // Memory Flash: pictures, a full clock and hint, a fresh list.
    TGlobalClass::gameMode = C::MEMORYFLASH_MODE;
    TGlobalClass::gameDifficulty = 2;
    p.gameDifficultyMemoryFlash = 2;
    EXPECT_EQ(TSaveGame::loadGameDifficulty(), 2);
    EXPECT_EQ(TSaveGame::loadHOMode(), C::PICTURE_MODE);
    EXPECT_DOUBLE_EQ(TSaveGame::loadGameDuration(), 180);
    EXPECT_DOUBLE_EQ(TSaveGame::loadHintTimer(), 35);
    EXPECT_TRUE(TSaveGame::loadListedItems()->empty());

    // Arcade: the Arcade record, except the clock of Memory levels.
    TGlobalClass::arcadeMode = true;
    TGlobalClass::gameDifficulty = 1;
    TGlobalClass::HOMode = 30;
    p.scoreArcade = 5000;
    p.gameDurationArcade = 44;
    p.hintTimerArcade = 3;
    p.selectedPackArcade = 4;
    p.bonusLevelArcade = true;
    // The mode is still Classic, whose own score is 700; the 5000 below shows that Arcade takes
    // precedence over the mode.
    TGlobalClass::gameMode = C::CLASSIC_MODE;
    EXPECT_EQ(TSaveGame::loadScore(), 5000);
    EXPECT_DOUBLE_EQ(TSaveGame::loadGameDuration(), 44);
    EXPECT_EQ(TSaveGame::loadSelectedPack(), 4);
    EXPECT_TRUE(TSaveGame::loadBonusLevel());
    TGlobalClass::gameMode = C::MEMORY_MODE;
    EXPECT_EQ(TSaveGame::loadScore(), 5000);
    // The record's clock of 44 and hint of 3 are passed over for full values, while the score
    // above still comes from the Arcade record.
    EXPECT_DOUBLE_EQ(TSaveGame::loadGameDuration(), 120);
    EXPECT_DOUBLE_EQ(TSaveGame::loadHintTimer(), 25);

    // Outside every record (training): zeros, false, an empty list or the rule table.
    TGlobalClass::arcadeMode = false;
    TGlobalClass::gameMode = C::DEBUG_MODE;
    EXPECT_EQ(TSaveGame::loadGameDifficulty(), 0);
    EXPECT_EQ(TSaveGame::loadHOMode(), 0);
    EXPECT_EQ(TSaveGame::loadScore(), 0);
    // The hint timer is the exception to the zeros: outside the records it is 1.
    EXPECT_DOUBLE_EQ(TSaveGame::loadHintTimer(), 1);
    EXPECT_TRUE(TSaveGame::loadFoundItems()->empty());
}

// Every slot is written with its value, never null: a slot never loaded holds 0 stars.
TEST_F(SaveGameTest, SlotsNeverLoadedStoreTheirDefaultStars) {
    writeMain({{"lastPlayer", StoreValue(1)},
               {"usedSlot", slots(true, true, false, false, false)},
               {"playerName", slots("Ann", "Ben", "", "", "")},
               {"currentLevelArcade", slots(5, 9, 0, 0, 0)}});
    startUp();
    const auto stars = reopen(TSaveGame::SECOND_STORE_NAME)->get("starEarned");
    // Ann's level 5 gives 4 and Ben's 9 gives 8, though Ben was never loaded. The unused slots at
    // level 0 stay at 0 and don't drop to -1. Comparing the whole value also catches a null entry.
    EXPECT_EQ(stars, slots(4, 8, 0, 0, 0));
}

// The record's lists are its own copies; a write of the stores without `save` (deleting another
// profile) still writes what the active profile holds.
TEST_F(SaveGameTest, DeletingAnotherProfileWritesWhatTheActiveOneHolds) {
    startUp();
    createProfile("Ann");
    createProfile("Ben");
    TPlayer& p = TSaveGame::currentPlayer;
    // These changes are made after Ben's creation and without a `save`, so at this point only the
    // active record holds them.
    p.achievementCounter[4] = 77;
    p.unlocked[4] = true;
    p.logoFound[7] = true;
    p.tileSavedArMatch3 = IntList(64, 3);
    p.targetFulfilledMatch3 = {true, false, true};
    p.scoreArcade = 640;
    // Deleting slot 0 has to bring slot 1 up to date from the record before the stores are
    // written; otherwise the restart would load Ben as he was when created.
    TSaveGame::clear(0);

    restart();
    ASSERT_EQ(TSaveGame::currentPlayer.name, "Ben");
    EXPECT_EQ(TSaveGame::currentPlayer.achievementCounter[4], 77);
    EXPECT_TRUE(TSaveGame::currentPlayer.unlocked[4]);
    EXPECT_TRUE(TSaveGame::currentPlayer.logoFound[7]);
    EXPECT_EQ(TSaveGame::currentPlayer.tileSavedArMatch3, IntList(64, 3));
    EXPECT_EQ(TSaveGame::currentPlayer.targetFulfilledMatch3, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(TSaveGame::currentPlayer.scoreArcade, 640);
    EXPECT_FALSE(TSaveGame::usedSlot[0]);
}
