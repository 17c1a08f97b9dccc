#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "support/TextFile.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class LocalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gloam-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        LocalStore::resetForTests();
        LocalStore::setSaveDir(dir_ + "/saves");  // not made yet: the first flush creates it
        log::resetForTests();
        log::setCapture(true);
    }
    void TearDown() override {
        LocalStore::resetForTests();
        log::resetForTests();
        fs::remove_all(dir_);
    }
    // What a later run sees: a fresh open from disk.
    LocalStorePtr reopen(const std::string& name) {
        LocalStore::closeAll();
        return LocalStore::open(name);
    }
    // Saves 1 and 2 land whole; save 3 stops after Main's rename, before Second's: on disk Main is
    // at 3, Second at 2 with its temporary of 3 beside it.
    static void saveThreeTimesAndCrashAfterMainIsRenamed() {
        auto set = LocalStore::openTogether({"Main", "Second"});
        for (int32_t v : {1, 2, 3}) {
            set[0]->set("v", v);
            set[1]->set("v", v);
            if (v == 3) LocalStore::stopNextCommitForTests(LocalStore::commitStepsForTests(2) - 1);
            set[0]->flush();
        }
        LocalStore::closeAll();
    }
    std::string dir_;
};

TEST_F(LocalStoreTest, EveryValueTypeRoundTripsThroughTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    StoreValue::List pools;
    for (int scene = 0; scene < 15; ++scene) pools.push_back(StoreValue::List{scene, scene * 2, 7});
    pools[3] = StoreValue::List{};
    const std::map<std::string, StoreValue> values = {
        {"null", StoreValue()},
        {"yes", true},
        {"no", false},
        {"int", int32_t(42)},
        {"intMin", std::numeric_limits<int32_t>::min()},
        {"intMax", std::numeric_limits<int32_t>::max()},
        {"doubleWhole", 42.0},
        {"tenth", 0.1},
        {"third", 1.0 / 3.0},
        {"tiny", 5e-324},
        {"negZero", -0.0},
        {"nan", nan},
        {"inf", inf},
        {"minusInf", -inf},
        {"text", "Tessaloop \"quoted\" \\ and unicode \xC3\xA9"},
        {"empty", ""},
        {"names", StoreValue::List{"Ann", "", "Bob", "", ""}},
        {"mixed", StoreValue::List{true, int32_t(1), 1.0, "1", StoreValue(), StoreValue::List{}}},
        {"unusedItemAr", StoreValue::List{pools, StoreValue(), pools, StoreValue::List{}, pools}},
    };
    {
        auto store = LocalStore::open("Gloamstead");
        for (const auto& [k, v] : values) store->set(k, v);
        ASSERT_TRUE(store->flush());
    }
    auto back = reopen("Gloamstead");
    EXPECT_EQ(back->keys().size(), values.size());
    for (const auto& [k, v] : values) EXPECT_TRUE(back->get(k) == v) << k;

    EXPECT_TRUE(back->get("int").isInt());
    EXPECT_TRUE(back->get("doubleWhole").isDouble());
    EXPECT_EQ(back->get("tenth").asDouble(), 0.1);
    EXPECT_TRUE(std::isnan(back->get("nan").asDouble()));
    EXPECT_TRUE(std::signbit(back->get("negZero").asDouble()));
    EXPECT_EQ(back->get("mixed").asList()[1].isInt(), true);
    EXPECT_EQ(back->get("mixed").asList()[2].isDouble(), true);
    EXPECT_EQ(back->get("unusedItemAr").asList()[0].asList()[14].asList()[1].asInt(), 28);
    EXPECT_FALSE(back->has("null"));
    EXPECT_FALSE(back->has("absent"));
    EXPECT_TRUE(back->get("absent").isNull());

    // A person reading the save can tell what is in it.
    std::string text = testfiles::readText(back->filePath());
    EXPECT_NE(text.find("\"tenth\""), std::string::npos);
    EXPECT_NE(text.find("0.1"), std::string::npos);
}

TEST_F(LocalStoreTest, FlushInterruptedBeforeRenameKeepsTheOldFile) {
    auto store = LocalStore::open("Gloamstead");
    store->set("lastPlayer", int32_t(2));
    ASSERT_TRUE(store->flush());

    store->set("lastPlayer", int32_t(3));
    LocalStore::failNextRename(true);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->get("lastPlayer").asInt(), 3);  // memory keeps the newer value

    EXPECT_EQ(reopen("Gloamstead")->get("lastPlayer").asInt(), 2);

    // The next flush goes through and wins.
    auto again = LocalStore::open("Gloamstead");
    again->set("lastPlayer", int32_t(4));
    EXPECT_TRUE(again->flush());
    EXPECT_EQ(reopen("Gloamstead")->get("lastPlayer").asInt(), 4);
}

// Saves handed to the writer one after another, faster than it writes them, for two sets at once:
// each set's last commit is what its files hold, whole and as one save, and never an older one.
TEST_F(LocalStoreTest, CommitsHandedOverInARowLandInOrderAndTheLastOneWins) {
    auto pair = LocalStore::openTogether({"Main", "Second"});
    auto single = LocalStore::open("Other");
    // Long enough that commits queue up behind each other.
    const StoreValue big(StoreValue::List(4, StoreValue(std::string(50000, 'x'))));
    int32_t lastSingle = 0;
    for (int32_t v = 1; v <= 40; ++v) {
        pair[0]->set("v", v);
        pair[1]->set("v", v);
        pair[0]->set("big", big);
        ASSERT_TRUE(pair[v % 2]->flushInBackground());  // either store commits the set
        if (v % 3 == 0) {
            single->set("v", v);
            ASSERT_TRUE(single->flushInBackground());
            lastSingle = v;
        }
    }
    EXPECT_EQ(pair[0]->flushCount(), 40);
    EXPECT_EQ(pair[0]->generation(), pair[1]->generation());
    EXPECT_TRUE(LocalStore::waitForWrites());

    // Straight from the files, as another program would read them now.
    LocalStore::Decoded main, second, other, mainPrev;
    ASSERT_TRUE(LocalStore::decode(testfiles::readText(pair[0]->filePath()), main));
    ASSERT_TRUE(LocalStore::decode(testfiles::readText(pair[1]->filePath()), second));
    ASSERT_TRUE(LocalStore::decode(testfiles::readText(single->filePath()), other));
    EXPECT_EQ(main.values["v"].asInt(), 40);
    EXPECT_EQ(second.values["v"].asInt(), 40);
    EXPECT_EQ(main.generation, pair[0]->generation());
    EXPECT_EQ(second.generation, main.generation);
    EXPECT_EQ(second.commit, main.commit);
    EXPECT_EQ(other.values["v"].asInt(), lastSingle);
    ASSERT_TRUE(LocalStore::decode(testfiles::readText(pair[0]->filePath() + ".prev"), mainPrev));
    EXPECT_LT(mainPrev.values["v"].asInt(), 40);
    EXPECT_LT(mainPrev.generation, main.generation);

    LocalStore::closeAll();
    auto back = LocalStore::openTogether({"Main", "Second"});
    EXPECT_EQ(back[0]->get("v").asInt(), 40);
    EXPECT_EQ(back[0]->generation(), back[1]->generation());
    EXPECT_FALSE(back[0]->wasRolledBack());
}

// A commit that fails on the writer thread is told there, and the values stay in memory: the next
// flush writes them. A folder that cannot be made is logged once, however often it is tried.
TEST_F(LocalStoreTest, AWriteThatFailsOnTheWriterIsLoggedAndTheNextFlushWritesAgain) {
    auto store = LocalStore::open("Gloamstead");
    store->set("k", int32_t(1));
    ASSERT_TRUE(store->flush());
    store->set("k", int32_t(2));
    LocalStore::failNextRename(true);
    EXPECT_TRUE(store->flushInBackground("the save was not written"));  // handed over
    EXPECT_FALSE(LocalStore::waitForWrites());
    EXPECT_NE(log::captured().find("the save was not written"), std::string::npos);
    EXPECT_EQ(store->get("k").asInt(), 2);
    LocalStore::Decoded onDisk;
    ASSERT_TRUE(LocalStore::decode(testfiles::readText(store->filePath()), onDisk));
    EXPECT_EQ(onDisk.values["k"].asInt(), 1);

    store->flushInBackground();
    EXPECT_TRUE(LocalStore::waitForWrites());
    EXPECT_EQ(reopen("Gloamstead")->get("k").asInt(), 2);

    { std::ofstream(dir_ + "/file") << "x"; }
    LocalStore::setSaveDir(dir_ + "/file/saves");
    auto lost = LocalStore::open("Gloamstead");
    log::clearCaptured();
    for (int i = 0; i < 3; ++i) {
        lost->set("k", int32_t(i));
        EXPECT_TRUE(lost->flushInBackground("note " + std::to_string(i)));
    }
    EXPECT_FALSE(LocalStore::waitForWrites());
    const std::string logged = log::captured();
    const auto first = logged.find("cannot create the save folder");
    ASSERT_NE(first, std::string::npos) << logged;
    EXPECT_EQ(logged.find("cannot create the save folder", first + 1), std::string::npos) << logged;
    EXPECT_NE(logged.find("note 2"), std::string::npos) << logged;
}

// Hostile files too: nesting that would exhaust the stack, a text or a file beyond the bounds.
TEST_F(LocalStoreTest, AFileThatDoesNotParseIsMovedAsideWholeAndNeverDumpedIntoTheLog) {
    fs::create_directories(dir_ + "/saves");
    const std::string path = dir_ + "/saves/Gloamstead.json";
    const std::string deep = "{\"values\": {\"x\": " + std::string(50000, '[') + std::string(50000, ']') + "}}";
    const std::string longText = "{\"values\": {\"x\": \"" + std::string(LocalStore::MAX_TEXT_BYTES + 1, 'a') + "\"}}";
    std::string huge = "{\"values\": {\"x\": [";
    while (huge.size() <= LocalStore::MAX_FILE_BYTES) huge += "1234567,";
    huge += "1]}}";
    const std::string damaged[] = {"{\"values\": {\"lastPlayer\": 2", "", "\x01\x02garbage", "[1, 2]", deep, longText, huge};
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content.substr(0, 40));
        LocalStore::closeAll();
        for (auto& e : fs::directory_iterator(dir_ + "/saves")) fs::remove_all(e.path());
        { std::ofstream(path, std::ios::binary) << content; }
        log::clearCaptured();

        auto store = LocalStore::open("Gloamstead");
        EXPECT_TRUE(store->keys().empty());
        EXPECT_EQ(store->openState(), LocalStore::OpenState::SET_ASIDE);
        ASSERT_FALSE(store->setAsidePath().empty());
        EXPECT_TRUE(testfiles::readText(store->setAsidePath()) == content);  // kept byte for byte
        EXPECT_NE(store->setAsidePath().find("Gloamstead.json.corrupt-"), std::string::npos);
        EXPECT_NE(log::captured().find(store->setAsidePath()), std::string::npos);  // the message names it
        std::istringstream lines(log::captured());
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 400u);

        // Saving afterwards writes a fresh file and leaves the kept copy alone.
        store->set("lastPlayer", int32_t(1));
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(reopen("Gloamstead")->get("lastPlayer").asInt(), 1);
        EXPECT_TRUE(testfiles::readText(store->setAsidePath()) == content);
    }
}

// A value the store cannot hold costs that value only, and the file as it was is kept.
TEST_F(LocalStoreTest, AnUnusableValueReadsAsNullAndACopyOfTheFileIsKept) {
    fs::create_directories(dir_ + "/saves");
    const std::string content =
        "{\"values\": {\"score\": [99999999999, 5, null, 0, 0], \"odd\": {\"q\": 1}, \"low\": -99999999999,"
        " \"name\": [\"Ann\", \"Ben\"]}}";
    { std::ofstream(dir_ + "/saves/Gloamstead.json", std::ios::binary) << content; }

    auto store = LocalStore::open("Gloamstead");
    EXPECT_EQ(store->openState(), LocalStore::OpenState::REPAIRED);
    EXPECT_TRUE(store->get("score") == StoreValue(StoreValue::List{StoreValue(), int32_t(5), StoreValue(), int32_t(0), int32_t(0)}));
    EXPECT_FALSE(store->has("odd"));
    EXPECT_FALSE(store->has("low"));
    EXPECT_EQ(store->get("name").asList()[1].asString(), "Ben");
    ASSERT_FALSE(store->keptCopyPath().empty());
    EXPECT_NE(store->keptCopyPath().find("Gloamstead.json.kept-"), std::string::npos);
    EXPECT_EQ(testfiles::readText(store->keptCopyPath()), content);
    for (const char* key : {"\"score\"", "\"odd\"", "\"low\""}) {
        const std::string log = log::captured();
        const auto first = log.find(key);
        EXPECT_NE(first, std::string::npos) << key;
        EXPECT_EQ(log.find(key, first + 1), std::string::npos) << key << " logged once";
    }

    store->set("score", int32_t(1));
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(testfiles::readText(store->keptCopyPath()), content);
    EXPECT_EQ(reopen("Gloamstead")->openState(), LocalStore::OpenState::READ);
}

// A set of two stores commits as one: a commit cut short after any of its steps opens again as
// one save, the newer one once its first store was renamed into place.
TEST_F(LocalStoreTest, ACommitCutShortAtAnyStepOpensAsOneSave) {
    const int steps = LocalStore::commitStepsForTests(2);
    for (bool temporariesLost : {false, true}) {
        for (int stop = 1; stop <= steps; ++stop) {
            SCOPED_TRACE("stop after step " + std::to_string(stop) + (temporariesLost ? ", temporaries lost" : ""));
            LocalStore::closeAll();
            fs::remove_all(dir_ + "/saves");
            auto set = LocalStore::openTogether({"Main", "Second"});
            for (int32_t v : {1, 2}) {
                set[0]->set("v", v);
                set[1]->set("v", v);
                ASSERT_TRUE(set[0]->flush());
            }
            set[0]->set("v", int32_t(3));
            set[1]->set("v", int32_t(3));
            LocalStore::stopNextCommitForTests(stop);
            EXPECT_FALSE(set[1]->flush());  // either store commits the set
            if (temporariesLost) {
                for (auto& e : fs::directory_iterator(dir_ + "/saves"))
                    if (e.path().string().find(".tmp-") != std::string::npos) fs::remove(e.path());
            }
            log::clearCaptured();

            LocalStore::closeAll();
            auto back = LocalStore::openTogether({"Main", "Second"});
            const int32_t v = back[0]->get("v").asInt();
            EXPECT_EQ(back[1]->get("v").asInt(), v);
            EXPECT_EQ(back[0]->generation(), back[1]->generation());
            // Between the two renames: finished from the temporary file, or else taken back.
            const bool cutBetweenRenames = stop == steps - 1;
            const bool renamed = stop == steps || (cutBetweenRenames && !temporariesLost);
            EXPECT_EQ(v, renamed ? 3 : 2);
            EXPECT_EQ(log::captured().find("cut short") != std::string::npos, cutBetweenRenames && !temporariesLost);
            EXPECT_EQ(back[0]->wasRolledBack(), cutBetweenRenames && temporariesLost);
            EXPECT_EQ(log::captured().find("back at save") != std::string::npos, cutBetweenRenames && temporariesLost);
            LocalStore::closeAll();
            EXPECT_EQ(LocalStore::open("Main")->get("v").asInt(), v);  // what was brought back is on disk
            EXPECT_EQ(LocalStore::open("Second")->get("v").asInt(), v);
        }
    }
}

// The previous versions a rollback lands on reach the disk before the first file they stand in
// for is replaced: a power cut between the two can no longer keep a new file and lose the copy
// of the old one. Each temporary is synced before, each rename after.
TEST_F(LocalStoreTest, ThePreviousVersionsReachTheDiskBeforeAnyFileIsReplaced) {
    auto set = LocalStore::openTogether({"Main", "Second"});
    for (int32_t v : {1, 2}) {
        set[0]->set("v", v);
        ASSERT_TRUE(set[0]->flush());
    }
    LocalStore::traceCommitsForTests(true);
    set[0]->set("v", int32_t(3));
    ASSERT_TRUE(set[0]->flush());
    const std::vector<std::string> expected = {"temp Main.json", "temp Second.json", "prev Main.json", "prev Second.json",
                                               "sync", "rename Main.json", "sync", "rename Second.json", "sync"};
    EXPECT_EQ(LocalStore::traceCommitsForTests(false), expected);
}

// A store damaged right after a crash between the renames of a save (its file renamed, its
// partner's not yet): its previous version holds the save the partner is at, so it alone is
// taken back, and the partner is left as it is.
TEST_F(LocalStoreTest, ADamagedStoreWhosePreviousVersionMatchesItsPartnerIsTakenBackAlone) {
    saveThreeTimesAndCrashAfterMainIsRenamed();
    for (auto& e : fs::directory_iterator(dir_ + "/saves"))
        if (e.path().string().find(".tmp-") != std::string::npos) fs::remove(e.path());
    const std::string second = testfiles::readText(dir_ + "/saves/Second.json");
    { std::ofstream(dir_ + "/saves/Main.json", std::ios::trunc) << "{\"values\": {\"v\": "; }

    auto back = LocalStore::openTogether({"Main", "Second"});
    EXPECT_EQ(back[0]->openState(), LocalStore::OpenState::RESTORED);
    EXPECT_EQ(back[0]->get("v").asInt(), 2);
    EXPECT_EQ(back[1]->get("v").asInt(), 2);
    EXPECT_EQ(back[0]->generation(), back[1]->generation());
    EXPECT_FALSE(back[1]->wasRolledBack());
    EXPECT_EQ(testfiles::readText(dir_ + "/saves/Second.json"), second);
    EXPECT_EQ(testfiles::readText(back[0]->setAsidePath()), "{\"values\": {\"v\": ");
}

// A temporary is the store's own file: a link by its name, to a file of the right save somewhere
// else, is never taken in and put in the store's place.
TEST_F(LocalStoreTest, ALinkNamedLikeATemporaryIsNeverTakenIn) {
    saveThreeTimesAndCrashAfterMainIsRenamed();
    for (auto& e : fs::directory_iterator(dir_ + "/saves")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Second.json.tmp-", 0) != 0) continue;
        fs::rename(e.path(), dir_ + "/elsewhere.json");
        fs::create_symlink(dir_ + "/elsewhere.json", e.path());
    }
    auto back = LocalStore::openTogether({"Main", "Second"});
    EXPECT_FALSE(fs::is_symlink(dir_ + "/saves/Second.json"));
    EXPECT_EQ(back[0]->get("v").asInt(), 2);
    EXPECT_EQ(back[1]->get("v").asInt(), 2);
    EXPECT_TRUE(back[0]->wasRolledBack());
}

// The one who writes a temporary file owns it: another program's, under the name one program
// alone used to use, is neither truncated nor renamed into place.
TEST_F(LocalStoreTest, AFlushNeverTouchesAnotherProgramsTemporaryFile) {
    auto store = LocalStore::open("Gloamstead");
    store->set("k", int32_t(1));
    ASSERT_TRUE(store->flush());
    const std::string theirs = store->filePath() + ".tmp";
    { std::ofstream(theirs) << "half written by another program"; }
    store->set("k", int32_t(2));
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(testfiles::readText(theirs), "half written by another program");
    EXPECT_EQ(reopen("Gloamstead")->get("k").asInt(), 2);
}

TEST_F(LocalStoreTest, OneProgramHoldsTheSaveFolderAtATime) {
    fs::create_directories(dir_ + "/saves");
    // Another program: its own open of the folder, locked.
    int other = ::open((dir_ + "/saves").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    std::string why;
    EXPECT_EQ(LocalStore::lockSaveDir(&why), LocalStore::SaveDirLock::IN_USE);
    EXPECT_NE(why.find(dir_ + "/saves"), std::string::npos);
    EXPECT_FALSE(LocalStore::holdsSaveDirLock());
    ::close(other);  // it ends
    EXPECT_EQ(LocalStore::lockSaveDir(), LocalStore::SaveDirLock::HELD);
    EXPECT_TRUE(LocalStore::holdsSaveDirLock());
    other = ::open((dir_ + "/saves").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// When one store of a set is set aside, the others are kept as they were read, under the same
// time stamp, so the set can be put back together.
TEST_F(LocalStoreTest, ADamagedStoresPartnerIsKeptFromTheSameMoment) {
    fs::create_directories(dir_ + "/saves");
    const std::string good = LocalStore::encode({{"stars", StoreValue(StoreValue::List{7, 8, 9, 0, 0})}}, 4, "c");
    { std::ofstream(dir_ + "/saves/Main.json") << "{\"values\": {"; }
    { std::ofstream(dir_ + "/saves/Second.json") << good; }
    auto set = LocalStore::openTogether({"Main", "Second"});
    ASSERT_EQ(set[0]->openState(), LocalStore::OpenState::SET_ASIDE);
    EXPECT_EQ(set[1]->openState(), LocalStore::OpenState::READ);
    EXPECT_EQ(set[1]->get("stars").asList()[2].asInt(), 9);  // read on its own
    ASSERT_FALSE(set[1]->keptCopyPath().empty());
    EXPECT_EQ(testfiles::readText(set[1]->keptCopyPath()), good);
    const auto stamp = [](const std::string& p) { return p.substr(p.rfind('-', p.rfind('-') - 1)); };
    EXPECT_EQ(stamp(set[0]->setAsidePath()), stamp(set[1]->keptCopyPath()));
    set[1]->set("stars", int32_t(0));
    ASSERT_TRUE(set[1]->flush());
    EXPECT_EQ(testfiles::readText(set[1]->keptCopyPath()), good);
}

TEST_F(LocalStoreTest, StoresAreSeparateFilesAndNamesStayInsideTheFolder) {
    auto main = LocalStore::open("Gloamstead");
    auto second = LocalStore::open("GloamsteadNewFeature");
    EXPECT_EQ(LocalStore::open("Gloamstead"), main);
    main->set("k", int32_t(1));
    second->set("k", int32_t(2));
    EXPECT_TRUE(main->flush());
    EXPECT_TRUE(second->flush());
    EXPECT_EQ(reopen("Gloamstead")->get("k").asInt(), 1);
    EXPECT_EQ(reopen("GloamsteadNewFeature")->get("k").asInt(), 2);

    auto sneaky = LocalStore::open("../../escape");
    EXPECT_EQ(fs::path(sneaky->filePath()).parent_path(), fs::path(dir_ + "/saves"));
}

TEST(StoreValueTest, TypedReadsFallBack) {
    EXPECT_EQ(StoreValue(2.9).asInt(), 2);
    EXPECT_EQ(StoreValue(1e300).asInt(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(StoreValue(int32_t(3)).asDouble(), 3.0);
    EXPECT_EQ(StoreValue("x").asInt(7), 7);
    EXPECT_EQ(StoreValue(int32_t(1)).asBool(true), true);
    EXPECT_TRUE(StoreValue(int32_t(5)).asList().empty());
    EXPECT_FALSE(StoreValue(int32_t(1)) == StoreValue(1.0));
}

}  // namespace
