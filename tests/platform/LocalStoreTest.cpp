#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"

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
    static std::string readFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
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
    std::string text = readFile(back->filePath());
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

TEST_F(LocalStoreTest, DamagedFileIsMovedAsideAndTheStoreOpensEmpty) {
    fs::create_directories(dir_ + "/saves");
    const std::string path = dir_ + "/saves/Gloamstead.json";
    const char* damaged[] = {"{\"values\": {\"lastPlayer\": 2", "", "\x01\x02garbage", "{\"values\": {\"x\": {\"q\": 1}}}",
                             "{\"values\": {\"big\": 4294967296}}"};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        LocalStore::closeAll();
        for (auto& e : fs::directory_iterator(dir_ + "/saves")) fs::remove(e.path());
        { std::ofstream(path) << content; }
        log::clearCaptured();

        auto store = LocalStore::open("Gloamstead");
        EXPECT_TRUE(store->keys().empty());
        ASSERT_FALSE(store->setAsidePath().empty());
        EXPECT_EQ(readFile(store->setAsidePath()), content);  // kept byte for byte
        EXPECT_NE(store->setAsidePath().find("Gloamstead.json.corrupt-"), std::string::npos);
        EXPECT_NE(log::captured().find(store->setAsidePath()), std::string::npos);  // the message names it

        // Saving afterwards writes a fresh file and leaves the kept copy alone.
        store->set("lastPlayer", int32_t(1));
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(reopen("Gloamstead")->get("lastPlayer").asInt(), 1);
        EXPECT_EQ(readFile(store->setAsidePath()), content);
    }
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
