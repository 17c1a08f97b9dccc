// File names, asset lists, settings by position, the sound table and the text widget.
#include <gtest/gtest.h>

#include "ExtendTextField.h"
#include "Settings.h"
#include "platform/core/Random.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"
#include "vorn/maxCrypto.h"
#include "vorn/sound/SoundBank.h"

namespace {

// One row of the table: fn names the function to call, in its input and out the expected result.
struct NameCase {
    const char* fn;
    const char* in;
    const char* out;
};

TEST(MaxCrypto, FileNameFunctions) {
    // A dot counts as the start of an extension only after the last slash or backslash, so
    // "old.dir/file" has none. StripDir cuts at the slash when there is one, which leaves "b\c"
    // from "a/b\c"; with backslashes alone it cuts after the last of them.
    const NameCase cases[] = {
        {"StripExt", "data/sounds/HO1.mp3", "data/sounds/HO1"},
        {"StripExt", "archive.tar.gz", "archive.tar"},
        {"StripExt", "old.dir/file", "old.dir/file"},
        {"StripExt", "old.dir\\file", "old.dir\\file"},
        {"StripExt", ".hidden", ""},
        {"StripExt", "file.", "file"},
        {"ExtractExt", "file.", ""},
        {"ExtractExt", "old.dir/file", ""},
        {"ExtractExt", "a/b.mp3", "mp3"},
        {"StripDir", "a/b\\c", "b\\c"},
        {"StripDir", "a\\b\\c", "c"},
        {"StripDir", "plain", "plain"},
        {"ExtractDir", "file.txt", ""},
        {"ExtractDir", "data/sounds/HO1.mp3", "data/sounds"},
        {"StripAll", "data/sounds/HO1.mp3", "HO1"},
    };
    for (const auto& c : cases) {
        std::string fn = c.fn, got;
        if (fn == "StripExt") got = vorn::maxCrypto::StripExt(c.in);
        if (fn == "ExtractExt") got = vorn::maxCrypto::ExtractExt(c.in);
        if (fn == "StripDir") got = vorn::maxCrypto::StripDir(c.in);
        if (fn == "ExtractDir") got = vorn::maxCrypto::ExtractDir(c.in);
        if (fn == "StripAll") got = vorn::maxCrypto::StripAll(c.in);
        // The message names the function and the input, since all rows fail on this same
        // statement.
        EXPECT_EQ(got, c.out) << fn << "(" << c.in << ")";
    }
}

TEST(MaxCrypto, RandomRangeIncludesBothEnds) {
    // A fixed seed makes every run draw the same numbers.
    platform::Random::seed(7);
    auto* mc = vorn::maxCrypto::getInstance();
    bool sawLow = false, sawHigh = false;
    // With 100 possible values, the chance that 5000 draws miss a given end is about 0.99 to the
    // power 5000, far below one in a billion.
    for (int i = 0; i < 5000; ++i) {
        int v = mc->RandomRange(1, 100);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 100);
        sawLow |= v == 1;
        sawHigh |= v == 100;
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(mc->RandomRange(0, 0), 0);
    EXPECT_EQ(mc->RandomRange(5, 4), 5);  // an empty range gives the lowest value
    // Puts the generator back, so later tests do not inherit this seed.
    platform::Random::resetForTests();
}

class AssetPathTest : public ::testing::Test {
protected:
    // The lists, their counters and the global flags are static, so they are cleared both before
    // and after each test. The lists are filled after start has set the two folders.
    void SetUp() override {
        vorn::assetPath::resetForTests();
        vorn::Global::resetForTests();
        vorn::assetPath::start("data/graphic/hd/", "data/sounds/");
        vorn::assetPath::soundAr = {"HO1.mp3", "Minigame1.mp3"};
        vorn::assetPath::soundNameAr = {"hog1", "Minigame1"};
    }
    void TearDown() override {
        vorn::assetPath::resetForTests();
        vorn::Global::resetForTests();
    }
};

// Files and names have separate counters: reading the first file does not move the name list on. A
// counter stops at the length of its list, here 2, and further calls return an empty string
// without raising it.
TEST_F(AssetPathTest, GettersStopAtTheEndUntilReset) {
    EXPECT_EQ(vorn::assetPath::getSounds(), "data/sounds/HO1.mp3");
    EXPECT_EQ(vorn::assetPath::getSoundsName(), "hog1");
    EXPECT_EQ(vorn::assetPath::getSounds(), "data/sounds/Minigame1.mp3");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vorn::assetPath::getSounds(), "");
    EXPECT_EQ(vorn::assetPath::soundArCnt, 2);
    EXPECT_EQ(vorn::assetPath::getGraphics(), "");  // an empty list never hands anything out

    vorn::assetPath::reset();
    EXPECT_TRUE(vorn::assetPath::soundAr.empty());
    EXPECT_EQ(vorn::assetPath::soundArCnt, 0);
    EXPECT_EQ(vorn::assetPath::getSounds(), "");
    EXPECT_EQ(vorn::assetPath::graphicsPath, "data/graphic/hd/");  // folders survive a reset
}

// The flag replaces the extension with one for the kind of asset, whatever the listed one was, so
// "title.ean" and "HO1.mp3" are both rewritten. XML files are looked up in the graphics folder.
TEST_F(AssetPathTest, EncryptionChangesFileNamesNotLogicalNames) {
    vorn::Global::getInstance()->assetEncrypt = true;
    vorn::assetPath::imageAr = {"title.ean"};
    vorn::assetPath::xmlAr = {"HO1_data_A.xml"};
    EXPECT_EQ(vorn::assetPath::getSounds(), "data/sounds/HO1.QuillmoorS");
    EXPECT_EQ(vorn::assetPath::getSoundsName(), "hog1");
    EXPECT_EQ(vorn::assetPath::getGraphics(), "data/graphic/hd/title.QuillmoorI");
    EXPECT_EQ(vorn::assetPath::getXml(), "data/graphic/hd/HO1_data_A.QuillmoorX");
}

// Builds a settings file around the two sections a test wants to vary. The comments before and
// after the root and the namespace on it are there to show that they do not disturb the reading.
std::string settingsXml(const std::string& product, const std::string& debug) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
           "<!-- head -->\n<Settings xmlns=\"https://x.invalid/s\">\n"
           "<Product>" + product + "</Product>\n"
           "<Publishing><Platform>Linux</Platform><Publisher>2</Publisher><NetworkAds>NONE</NetworkAds>"
           "<ExternalAds>NONE</ExternalAds></Publishing>\n"
           "<Debug>" + debug + "</Debug>\n"
           "<Support><DevName>d</DevName><DevWebsite>w</DevWebsite><DevSupport>s</DevSupport></Support>\n"
           "</Settings>\n<!-- tail -->\n";
}

TEST(SettingsFile, ValuesAreReadByPosition) {
    // Values are kept as text exactly as written: "HD" and "True" keep their capitals, and "no" is
    // not turned into a flag.
    Settings::initSettingFrom(settingsXml(
        "<Name>Game</Name><!-- between --><Version>1.1.0</Version><PackageName>p</PackageName>"
        "<TextureSize>HD</TextureSize><EmbedAssets>false</EmbedAssets><EncryptAssets>true</EncryptAssets>"
        "<handleDeactivateEvent>true</handleDeactivateEvent>",
        // Other names in the same order read the same.
        "<Stats>True</Stats><Training>no</Training>"));
    EXPECT_EQ(Settings::Name, "Game");
    EXPECT_EQ(Settings::Version, "1.1.0");  // the comment does not shift positions
    EXPECT_EQ(Settings::textureSize, "HD");
    EXPECT_EQ(Settings::encryptAssets, "true");
    EXPECT_EQ(Settings::handleDeactivate, "true");
    EXPECT_EQ(Settings::showStats, "True");
    EXPECT_EQ(Settings::trainingMode, "no");
    EXPECT_EQ(Settings::devSupport, "s");
    EXPECT_EQ(Settings::termsPage, "");  // missing position: no value

    // A missing element at a position leaves the value empty, never a neighbour's.
    Settings::initSettingFrom(settingsXml("<Name>Game</Name>", ""));
    // Version held "1.1.0" from the first load, so an empty value also shows that a new load
    // overwrites old ones instead of leaving them.
    EXPECT_EQ(Settings::Version, "");
    EXPECT_EQ(Settings::showStats, "");
    // Positions are counted within each section, so a short Product does not shift the values read
    // from Publishing.
    EXPECT_EQ(Settings::platform, "Linux");
    // The settings are static; without this the next test would start with the values from here.
    Settings::resetForTests();
}

TEST(SettingsFile, CompiledInFileHasTheShippedValues) {
    Settings::initSetting();
    EXPECT_EQ(Settings::Name, "Hidden Objects Gloamstead");
    EXPECT_EQ(Settings::Version, "1.1.0");
    EXPECT_EQ(Settings::textureSize, "hd");
    EXPECT_EQ(Settings::handleDeactivate, "true");
    EXPECT_EQ(Settings::showStats, "false");
    EXPECT_EQ(Settings::trainingMode, "true");
    Settings::resetForTests();
}

// Names are stored in capitals, so "hog1" and "HOG1" are one key. The later Load is ignored and
// Find keeps returning the same entry, which leaves two entries in all. Unknown and empty names
// give an empty result.
TEST(SoundBankTable, NamesIgnoreCaseAndTheFirstRegistrationWins) {
    vorn::SoundBank bank;
    // The table works without sample data, so null will do here.
    bank.Load("click1", nullptr);
    bank.Load("hog1", nullptr);
    auto first = bank.Find("HOG1");
    ASSERT_TRUE(first);
    bank.Load("HOG1", nullptr);
    EXPECT_EQ(bank.Find("hog1"), first);
    EXPECT_EQ(bank.Find("Hog1"), first);
    EXPECT_EQ(first->name, "HOG1");
    EXPECT_EQ(bank.Find("CLICK1"), bank.Find("Click1"));
    EXPECT_FALSE(bank.Find("click2"));
    EXPECT_FALSE(bank.Find(""));
    EXPECT_EQ(bank.Count(), 2);
}

// The order is that of text, not of numbers: "CLICK10" comes before "CLICK2" because '1' is less
// than '2' at the first difference. When one key is the start of the other, the shorter comes
// first.
TEST(SoundBankTable, KeysSortByCodeUnitThenLength) {
    EXPECT_LT(vorn::compareStringKeys("CLICK1", "CLICK10"), 0);
    EXPECT_GT(vorn::compareStringKeys("CLICK2", "CLICK10"), 0);
    EXPECT_EQ(vorn::compareStringKeys("A", "A"), 0);
    EXPECT_EQ(vorn::compareStringKeys("B", "A"), 1);
    vorn::SoundBank bank;
    for (const char* n : {"click10", "click2", "click1"}) bank.Load(n, nullptr);
    auto e = bank.Keys().ObjectEnumerator();
    std::vector<std::string> order;
    while (e.HasNext()) order.push_back(e.NextObject());
    EXPECT_EQ(order, (std::vector<std::string>{"CLICK1", "CLICK10", "CLICK2"}));
}

TEST(ExtendTextFieldText, ConstructorAndSetterTurnEscapedBreaksIntoLines) {
    // The C++ literal holds a backslash followed by an n, two characters, and the field turns the
    // pair into one line break. Other backslashes stay as they are.
    ExtendTextField t(200, 50, "a\\nb", "mulan", 20);
    EXPECT_EQ(t.text(), "a\nb");
    t.setText("one\\ntwo");
    EXPECT_EQ(t.text(), "one\ntwo");
    t.setText("keep \\t and \\");
    EXPECT_EQ(t.text(), "keep \\t and \\");
    t.setText("");
    EXPECT_EQ(t.text(), "");
    EXPECT_FALSE(t.aktif);
    EXPECT_EQ(t.idx, 0);
    EXPECT_EQ(t.placeNumber, 0);
}

}  // namespace
