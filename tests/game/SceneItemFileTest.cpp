// Reading the scene item file: names with commas and blanks, tags, groups, and the text that
// follows the root element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "HOClass.h"
#include "HOClassClassic.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Random.h"
#include "platform/tween/Juggler.h"
#include "vorn/Global.h"

namespace {

class SceneItemFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TGlobalClass::resetForTests();
        platform::Random::resetForTests();
        std::ifstream in(std::string(GLOAM_TEST_FIXTURES_DIR) + "/scene_items.xml");
        ASSERT_TRUE(in);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string err;
        ASSERT_TRUE(platform::AssetManager::parseXml(ss.str(), doc, &err)) << err;
    }
    void TearDown() override {
        TGlobalClass::resetForTests();
        TSaveGame::resetForTests();
        platform::Juggler::resetMainForTests();
        vorn::Global::resetForTests();
    }
    pugi::xml_document doc;
};

TEST_F(SceneItemFileTest, ReadsKindsLabelsGroupsAndIgnoresTheTextAfterTheRoot) {
    HOClass round;
    round.init(&doc);
    ASSERT_EQ(round.itemFileNameAr.size(), 12u);
    // The whole name, trailing blank included, is the texture name.
    EXPECT_EQ(round.itemFileNameAr[1], "pine cone_1,nm,mul ");
    EXPECT_EQ(round.itemNameAr[0], "ship_QUOTE_s wheel");
    EXPECT_EQ(round.itemTypeAr[0], HOClass::AS_HO_OBJECT_ID);
    EXPECT_EQ(round.itemNameAr[1], "pine cone");
    EXPECT_EQ(round.itemTypeAr[1], HOClass::AS_MULTIPLE_ID);
    EXPECT_EQ(round.itemPluralAr[1], "pine cones");
    // "bg,mul" is a blocking piece, not a member of the paperclip group.
    EXPECT_EQ(round.itemTypeAr[5], HOClass::AS_BG_ID);
    EXPECT_EQ(round.itemNameAr[5], "paperclip_3");
    ASSERT_EQ(round.itemMultiples.size(), 2u);
    EXPECT_EQ(round.itemMultiples[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(round.itemMultiples[1], (std::vector<int>{3, 4}));
    EXPECT_EQ(round.itemTypeAr[8], HOClass::AS_BG2_ID);
    EXPECT_EQ(round.itemTypeAr[9], HOClass::AS_BG_ID);
    // With two logos the later one is the logo item.
    EXPECT_EQ(round.itemLogoIdx, 10);
    EXPECT_EQ(round.itemTypeAr[6], HOClass::AS_LOGO_ID);
    // A name without a comma is its own tags: "lamp nm" holds "nm", so it is a normal item
    // with an empty label.
    EXPECT_EQ(round.itemTypeAr[11], HOClass::AS_HO_OBJECT_ID);
    EXPECT_EQ(round.itemNameAr[11], "");
    EXPECT_EQ(round.itemAsNormal, (std::vector<int>{0, 7, 11}));
    EXPECT_EQ(round.itemCounting, 3);
    EXPECT_EQ(round.itemPosXAr[0], 400);
    EXPECT_EQ(round.itemPosYAr[11], -22);
}

TEST_F(SceneItemFileTest, MirroredRoundsMirrorTheCorner) {
    TGlobalClass::gameMode = ConstClass::MIRROR_MODE;
    HOClass round;
    round.init(&doc);
    EXPECT_EQ(round.itemPosXAr[0], 1224 - 400);
}

TEST_F(SceneItemFileTest, ADrawLargerThanTheSceneListsWhatThereIsAndCountsThat) {
    TGlobalClass::HOMode = ConstClass::PICTURE_MODE;
    auto round = std::make_shared<HOClassClassic>();
    round->init(&doc);
    round->initHOItems(0, 5, nullptr);
    EXPECT_EQ(round->listedItemAr->size(), 3u);
    EXPECT_EQ(round->totalItems, 3);
    EXPECT_EQ(round->maxItems, 3);
    // Listed items are hit by their bounds, widened when small; overlay pieces take no touch.
    for (int k : *round->listedItemAr) {
        EXPECT_EQ(round->itemHOAr[k]->image->hitArea(), nullptr);
        EXPECT_FLOAT_EQ(round->itemHOAr[k]->image->marginX, 5);
    }
    EXPECT_FALSE(round->itemHOAr[8]->image->touchable());
    round->Kill();
}

TEST_F(SceneItemFileTest, AGroupEntryCountsDownAndLowersTheEntriesLeftOnce) {
    TGlobalClass::HOMode = ConstClass::WORD_MODE;
    TGlobalClass::arcadeMode = true;
    auto round = std::make_shared<HOClass>();
    round->init(&doc);
    round->initHOItems(0, 0, nullptr);
    *round->listedItemAr = {1, 2, 0};
    for (int k : *round->listedItemAr) round->itemHOAr[k]->listed = true;
    round->itemHOAr[1]->isMultiple = round->itemHOAr[2]->isMultiple = true;
    round->totalItems = 2;
    TSaveGame::currentPlayer.totalItemsArcade = 2;
    round->initUIObjects(nullptr, ConstClass::WORD_MODE, ConstClass::CLASSIC_MODE);
    ASSERT_EQ(round->itemTextUIAr.size(), 2u);
    EXPECT_EQ(round->itemTextUIAr[0]->text(), "2 Pine Cones");
    EXPECT_EQ(round->itemTextUIAr[1]->text(), "Ship's Wheel");
    EXPECT_TRUE(round->itemTextUIAr[0]->aktif);

    // Both members tapped before either flight ends: the counter falls once, at the last one.
    round->judgeTap(1);
    EXPECT_EQ(TSaveGame::currentPlayer.totalItemsArcade, 2);
    round->judgeTap(2);
    EXPECT_EQ(TSaveGame::currentPlayer.totalItemsArcade, 1);
    EXPECT_EQ(round->flightsInProgress(), 2);
    round->removeMultipleItem(1, 0);
    EXPECT_EQ(round->itemTextUIAr[0]->text(), "Pine cone");
    EXPECT_EQ(round->totalItems, 2);
    EXPECT_FALSE(round->allItemsFound());
    round->removeMultipleItem(2, 0);
    EXPECT_EQ(round->totalItems, 1);
    EXPECT_EQ(round->flightsInProgress(), 0);
    EXPECT_FALSE(round->itemTweening);
    round->Kill();
}

TEST(WordEntries, LabelsShowAsTheListShowsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"mortar and pestle", "Mortar and Pestle"},
        {"slice of bread", "Slice of Bread"},
        {"hangman_QUOTE_s knot", "Hangman's Knot"},
        {"CD player", "CD Player"},
    };
    for (const auto& [label, shown] : cases) EXPECT_EQ(HOClass::wordEntryText(label), shown) << label;
}

TEST(WordEntries, MysteryHidesLettersByWordLength) {
    platform::Random::seed(7);
    for (int i = 0; i < 50; ++i) {
        const std::string t = HOClass::maskMystery("Magnifying Glass of");
        ASSERT_EQ(t.size(), std::string("magnifying glass of").size());
        auto tildes = [&](std::size_t from, std::size_t n) {
            return std::count(t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(from + n), '~');
        };
        EXPECT_EQ(tildes(0, 10), 3) << t;
        EXPECT_EQ(tildes(11, 5), 1) << t;
        EXPECT_EQ(tildes(17, 2), 1) << t;
        EXPECT_EQ(t, [&] {
            std::string low = t;
            for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return low;
        }());
    }
}

TEST(WordEntries, AnagramsNeverShowTheWordUnchanged) {
    platform::Random::seed(3);
    EXPECT_EQ(HOClassClassic::scrambleWord("of"), "fo");
    for (int i = 0; i < 200; ++i) {
        const std::string w = HOClassClassic::scrambleWord("lantern");
        EXPECT_NE(w, "lantern");
        std::string a = w, b = "lantern";
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
        // One rule always holds: first and last kept, first two kept, or last two kept.
        const bool r1 = w.front() == 'l' && w.back() == 'n';
        const bool r2 = w.substr(0, 2) == "la";
        const bool r3 = w.substr(5) == "rn";
        EXPECT_TRUE(r1 || r2 || r3) << w;
    }
    // Words no rule can change come back as they are (and the scramble ends).
    EXPECT_EQ(HOClassClassic::scrambleWord("a"), "a");
    EXPECT_EQ(HOClassClassic::scrambleWord("ooo"), "ooo");
    EXPECT_EQ(HOClassClassic::scrambleText("Ice Cream").find_first_of("IC"), std::string::npos);
}

}  // namespace

namespace {

// Corners a damaged or modded file may hold: each makes the file unusable, and the reason names
// the item's row, its name and the field.
TEST(SceneItemFileCheck, ACornerThatIsNoWholeNumberInReachNamesItsRow) {
    struct Case {
        const char* locX;
        const char* locY;
        const char* field;
    } cases[] = {{"-2147483648", "10", "locX"}, {"2147483648", "10", "locX"}, {"10", "99999999999999999999", "locY"},
                 {"10001", "10", "locX"},       {"10", "-10001", "locY"},     {"1e3", "10", "locX"},
                 {"12.5", "10", "locX"},        {"", "10", "locX"},           {"10", "ten", "locY"}};
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const std::string xml = std::string(R"(<psd2xml><item name="vase,nm" locX="1" locY="2"/>)") +
                                R"(<item name="cup,nm" locX=")" + c.locX + R"(" locY=")" + c.locY + R"("/></psd2xml>)";
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        std::string why;
        EXPECT_FALSE(HOClass::validateItemFile(doc, &why)) << xml;
        EXPECT_NE(why.find("item 2 (\"cup,nm\")"), std::string::npos) << why;
        EXPECT_NE(why.find(c.field), std::string::npos) << why;
        // Read anyway, the round neither overflows nor takes the value.
        TGlobalClass::gameMode = ConstClass::MIRROR_MODE;
        HOClass round;
        round.init(&doc);
        ASSERT_EQ(round.itemPosXAr.size(), 2u);
        EXPECT_LE(std::abs(round.itemPosXAr[1]), 1224 + HOClass::MAX_ITEM_COORD);
        TGlobalClass::resetForTests();
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<psd2xml><item name="a,nm" locX="-10000" locY="10000"/></psd2xml>)"));
    EXPECT_TRUE(HOClass::validateItemFile(doc));
    ASSERT_TRUE(doc.load_string(R"(<other><item name="a,nm" locX="1" locY="1"/></other>)"));
    EXPECT_FALSE(HOClass::validateItemFile(doc));
}

}  // namespace

// The tag that keeps an item out of half pictures rides along with the others: the kind and the
// label stay what the other tags make them, and a damaged or stray tag neither counts nor crashes.
TEST_F(SceneItemFileTest, TheHalfPictureMarkLeavesKindAndLabelAlone) {
    struct Case {
        const char* name;
        unsigned int kind;
        const char* label;
        bool noHalf;
    };
    const Case cases[] = {
        {"toothbrush,nm,nohalf", HOClass::AS_HO_OBJECT_ID, "toothbrush", true},
        {"toothbrush,nm, nohalf ", HOClass::AS_HO_OBJECT_ID, "toothbrush", true},
        {"toothbrush,nohalf,nm", HOClass::AS_HO_OBJECT_ID, "toothbrush", true},
        {"toothbrush,nm", HOClass::AS_HO_OBJECT_ID, "toothbrush", false},
        {"toothbrush,nm,nohalfx", HOClass::AS_HO_OBJECT_ID, "toothbrush", false},
        {"toothbrush,nm,half", HOClass::AS_HO_OBJECT_ID, "toothbrush", false},
        {"tie_1,nm,mul,nohalf", HOClass::AS_MULTIPLE_ID, "tie", true},
        {"quillmoorlogo,nm,logo,nohalf", HOClass::AS_LOGO_ID, "quillmoorlogo", true},
        {"rock 1,bg,nohalf", HOClass::AS_BG_ID, "rock 1", true},
        {"nohalf", HOClass::AS_BG2_ID, "", true},
        {",nohalf", HOClass::AS_BG2_ID, "", true},
        {",,nm,,", HOClass::AS_HO_OBJECT_ID, "", false},
        {"", HOClass::AS_BG2_ID, "", false},
    };
    std::string xml = "<psd2xml>";
    for (const Case& c : cases) xml += std::string("<item name=\"") + c.name + "\" locX=\"300\" locY=\"10\"></item>";
    xml += "</psd2xml>";
    pugi::xml_document tagged;
    ASSERT_TRUE(tagged.load_string(xml.c_str()));
    HOClass round;
    round.init(&tagged);
    ASSERT_EQ(round.itemTypeAr.size(), std::size(cases));
    ASSERT_EQ(round.itemNoHalfAr.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("\"") + cases[i].name + "\"");
        EXPECT_EQ(round.itemTypeAr[i], cases[i].kind);
        EXPECT_EQ(round.itemNameAr[i], cases[i].label);
        EXPECT_EQ(round.itemNoHalfAr[i], cases[i].noHalf);
        EXPECT_EQ(round.halvesShown(static_cast<int>(i)), !cases[i].noHalf);
    }
    // Marked or not, normal items stay listable for every other mode.
    EXPECT_EQ(round.itemAsNormal, (std::vector<int>{0, 1, 2, 3, 4, 5, 11}));
    EXPECT_FALSE(round.halvesShown(-1));
    EXPECT_FALSE(round.halvesShown(static_cast<int>(std::size(cases))));
}
