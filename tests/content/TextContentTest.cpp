// Checks of the hand-written text content: the level list, the language file and the settings file.
// The files are read from the data folder the build fills (GLOAMSTEAD_DATA).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Settings.h"

namespace {

// The path hangs off GLOAMSTEAD_DATA when it is set; otherwise it is relative to the working
// directory, so the tests then need a "data" folder where they are started.
std::string dataPath(const std::string& name) {
    const char* dir = std::getenv("GLOAMSTEAD_DATA");
    return std::string(dir ? dir : "data") + "/" + name;
}

// Binary mode keeps the bytes as they lie on disk. A file that cannot be opened gives an empty
// string and no error, so a caller that depends on the content has to check for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

::testing::AssertionResult loadXml(pugi::xml_document& doc, const std::string& name) {
    // parse_default leaves comments and the XML declaration out of the tree, which is why tests
    // that care about the declaration read the raw text with readFile. The failure message carries
    // the offset where parsing stopped.
    pugi::xml_parse_result r = doc.load_file(dataPath(name).c_str(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) return ::testing::AssertionFailure() << dataPath(name) << ": " << r.description() << " at " << r.offset;
    return ::testing::AssertionSuccess();
}

// Keeps elements and drops other nodes, so text between tags never shifts the positions the tests
// index by. A null parent gives an empty list. The nodes are handles into the document, which must
// outlive them.
std::vector<pugi::xml_node> elementChildren(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Level list

struct LevelRow {
    // Copies of the text, not pointers into the XML, so rows stay valid after loadLevels lets its
    // document go.
    std::string pack, sets, code;
};

// Uses EXPECT because gtest's ASSERT macros need a void function. After a failed load it therefore
// carries on and returns no rows, so callers must assert the row count before they index. A
// missing child reads as "" here, the same as an empty one.
std::vector<LevelRow> loadLevels() {
    pugi::xml_document doc;
    EXPECT_TRUE(loadXml(doc, "arcade.xml"));
    std::vector<LevelRow> rows;
    for (pugi::xml_node level : elementChildren(doc.document_element())) {
        EXPECT_STREQ(level.name(), "level");
        rows.push_back({level.child("pack").text().get(), level.child("sets").text().get(),
                        level.child("HOmode").text().get()});
    }
    return rows;
}

// Levels count from 1: 4, 9, 14 and so on up to 149, which makes 30 of the 150.
bool isMatch3Level(int n) { return n % 5 == 4; }

// Rows the campaign's opening fixes: level, scene, item set ("" = not fixed), code.
struct FixedRow {
    // Counted from 1, so the row sits at index level - 1.
    int level;
    const char* pack;
    // An empty string here lifts the check. That differs from a match-3 row, where
    // EveryRowUsesAValidSceneSetAndCode demands that the fields really are empty.
    const char* sets;
    const char* code;
};
const FixedRow FIXED_ROWS[] = {
    {1, "1", "A", "CP"},  {2, "2", "A", "CP"},  {3, "3", "A", "CS"},  {5, "1", "B", "B"},
    {10, "2", "C", "H"},  {15, "3", "B", "E"},  {17, "", "A", "A"},   {20, "4", "C", "H"},
    {25, "5", "", "B"},   {27, "", "", "A"},    {30, "6", "C", "H"},  {33, "", "", "F"},
    {35, "7", "", "MP"},
};

const std::set<std::string> VALID_CODES = {"CP", "CS", "CW", "A", "B", "E", "H", "F", "MP", "MW"};

// Checks the shape that loadLevels takes for granted. It looks children up by name, so a swapped,
// doubled or extra child would go unnoticed there; here the count and the order are both fixed.
TEST(LevelList, HasOneHundredFiftyLevelsUnderRootXml) {
    pugi::xml_document doc;
    ASSERT_TRUE(loadXml(doc, "arcade.xml"));
    EXPECT_STREQ(doc.document_element().name(), "xml");
    std::vector<pugi::xml_node> levels = elementChildren(doc.document_element());
    ASSERT_EQ(levels.size(), 150u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::vector<pugi::xml_node> kids = elementChildren(levels[i]);
        // Fatal, because the next three lines index kids without looking at its size.
        ASSERT_EQ(kids.size(), 3u) << "level " << i + 1;
        EXPECT_STREQ(kids[0].name(), "pack") << "level " << i + 1;
        EXPECT_STREQ(kids[1].name(), "sets") << "level " << i + 1;
        EXPECT_STREQ(kids[2].name(), "HOmode") << "level " << i + 1;
    }
}

TEST(LevelList, OpeningRowsAreThoseOfTheCampaign) {
    std::vector<LevelRow> rows = loadLevels();
    ASSERT_EQ(rows.size(), 150u);
    for (const FixedRow& f : FIXED_ROWS) {
        const LevelRow& r = rows[f.level - 1];
        SCOPED_TRACE("level " + std::to_string(f.level));
        EXPECT_EQ(r.code, f.code);
        if (*f.pack) {
            EXPECT_EQ(r.pack, f.pack);
        }
        if (*f.sets) {
            EXPECT_EQ(r.sets, f.sets);
        }
    }
    // Covers the opening up to level 38; the share bands of SetAGivesWayToSetBBandByBand take over
    // at 39. Match-3 rows are left to the test that demands they be empty.
    for (int n = 1; n <= 38; ++n) {
        if (isMatch3Level(n)) continue;
        const LevelRow& r = rows[n - 1];
        SCOPED_TRACE("level " + std::to_string(n));
        // Special are the multiples of 5 and levels 17, 27 and 33. Level 16 must therefore have
        // one of the three C codes, while 17 is held to the "A" its fixed row gives.
        bool special = n % 5 == 0 || n == 17 || n == 27 || n == 33;
        if (!special) {
            EXPECT_TRUE(r.code == "CP" || r.code == "CS" || r.code == "CW") << r.code;
        }
        // Set A for the first twenty levels, apart from the special rounds and the Item Hunt levels.
        if (n <= 20 && n % 5 != 0) {
            // Level 17 passes this condition too, so it is held to set A, in agreement with its
            // fixed row.
            EXPECT_EQ(r.sets, "A");
        }
        // Special rounds and Item Hunt levels take the scene of their number divided by 5.
        if (n % 5 == 0) {
            // Level 35 must name scene "7". The comparison is on text, so "07" would fail.
            EXPECT_EQ(r.pack, std::to_string(n / 5));
        }
    }
}

TEST(LevelList, EveryRowUsesAValidSceneSetAndCode) {
    std::vector<LevelRow> rows = loadLevels();
    ASSERT_EQ(rows.size(), 150u);
    std::set<int> scenes;
    for (int n = 1; n <= 150; ++n) {
        const LevelRow& r = rows[n - 1];
        SCOPED_TRACE("level " + std::to_string(n));
        if (isMatch3Level(n)) {
            // A match-3 level has no scene, set or code, and must still keep its row: rows are
            // found by position, so leaving one out would shift every later level.
            EXPECT_EQ(r.pack, "");
            EXPECT_EQ(r.sets, "");
            EXPECT_EQ(r.code, "");
            continue;
        }
        EXPECT_EQ(VALID_CODES.count(r.code), 1u) << r.code;
        int pack = std::atoi(r.pack.c_str());
        // Turning the number back into text catches what atoi lets through: "07" comes back as
        // "7", "3x" as "3" and an empty field as "0", and none of them equals the original.
        EXPECT_EQ(std::to_string(pack), r.pack);
        EXPECT_GE(pack, 1);
        EXPECT_LE(pack, 15);
        scenes.insert(pack);
        // Ties set C to code H in both directions: H must use C, and any other code must use A or
        // B. setShare relies on this, since leaving out the H levels leaves a plain choice between
        // A and B.
        if (r.code == "H")
            EXPECT_EQ(r.sets, "C");
        else
            EXPECT_TRUE(r.sets == "A" || r.sets == "B") << r.sets;
    }
    // With the range check above, fifteen different values mean that each scene from 1 to 15 is
    // used at least once.
    EXPECT_EQ(scenes.size(), 15u);
}

TEST(LevelList, LastLevelCannotEndByTheClockAsACompletedLevel) {
    // A bonus or Memory Flash level that runs out of time counts as completed and advances the counter,
    // which at the last level would lead past the campaign's end.
    std::vector<LevelRow> rows = loadLevels();
    ASSERT_EQ(rows.size(), 150u);
    // Index 149 is level 150, the last one.
    EXPECT_NE(rows[149].code, "B");
    EXPECT_NE(rows[149].code, "F");
}

// The share of the levels from `from` to `to` played on item set `set`, among those whose set the
// list chooses (not the match-3 levels, not Item Hunt's set C).
double setShare(const std::vector<LevelRow>& rows, const char* set, int from, int to) {
    int on = 0, all = 0;
    // Both ends are included and count from 1, so the rows must already be known to reach `to`.
    for (int n = from; n <= to; ++n) {
        const LevelRow& r = rows[n - 1];
        if (isMatch3Level(n) || r.code == "H") continue;
        ++all;
        if (r.sets == set) ++on;
    }
    // The cast keeps this from being integer division. A range with no level left to count would
    // give 0.0 / 0, which is NaN; comparisons with NaN are false, so the calling expectation would
    // fail and not pass unnoticed.
    return double(on) / all;
}

// The share of set B must rise strictly over the three bands of fifty; equal shares fail. Since
// the counted levels use A or B, this also means that set A falls.
TEST(LevelList, LaterLevelsGetHarder) {
    std::vector<LevelRow> rows = loadLevels();
    ASSERT_EQ(rows.size(), 150u);
    EXPECT_LT(setShare(rows, "B", 1, 50), setShare(rows, "B", 51, 100));
    EXPECT_LT(setShare(rows, "B", 51, 100), setShare(rows, "B", 101, 150));
}

// Every scene comes back many times, so the campaign grows harder through its item sets: set A
// grows rarer band by band, is still met now and then after the opening, and hardly at all past
// level 75.
TEST(LevelList, SetAGivesWayToSetBBandByBand) {
    std::vector<LevelRow> rows = loadLevels();
    ASSERT_EQ(rows.size(), 150u);
    struct Stretch {
        int from, to;
        double lo, hi;  // share of set A
    };
    // Levels 39 to 75 are 37 levels, 8 of them match-3, which leaves 29 before Item Hunt levels
    // come off. With none of those, 0.10 to 0.35 means 3 to 10 levels on set A. For 76 to 150, 60
    // remain after the match-3 levels, and 0.05 allows at most 3.
    for (const Stretch& s : {Stretch{39, 75, 0.10, 0.35}, Stretch{76, 150, 0, 0.05}}) {
        SCOPED_TRACE("levels " + std::to_string(s.from) + "-" + std::to_string(s.to));
        EXPECT_GE(setShare(rows, "A", s.from, s.to), s.lo);
        EXPECT_LE(setShare(rows, "A", s.from, s.to), s.hi);
    }
    // Compares neighbouring bands of 25, first 26-50 against 1-25 and last 126-150 against
    // 101-125. Equal shares pass, so set A may stay at zero once it has gone.
    for (int from = 26; from <= 126; from += 25)
        EXPECT_LE(setShare(rows, "A", from, from + 24), setShare(rows, "A", from - 25, from - 1))
            << "set A comes back more often in levels " << from << "-" << from + 24 << " than before";
}

// ---------------------------------------------------------------------------------------------
// Language file

// Every key the game reads, apart from the two tip lists.
const char* const LANGUAGE_KEYS[] = {
    // title screen (18)
    "T_change_player1_text", "T_change_player2_text", "T_classic_text", "T_extras_notif", "T_extras_text",
    "T_flash_text", "T_half_text", "T_lens_text", "T_memory_text", "T_mirror_text", "T_mystery_text",
    "T_negative_text", "T_night_text", "T_play_text", "T_survival_text", "T_tanda_seru", "T_welcome1_text",
    "T_welcome2_text",
    // dialogs (103)
    "W_apple_word", "W_arcade_complete_all", "W_arcade_info", "W_arcade_level_failed",
    "W_arcade_level_failed_info", "W_arcade_title", "W_bonus_level_info", "W_bonus_level_title", "W_bonus_score",
    "W_by_picture", "W_by_silhouete", "W_by_word", "W_cancel_button", "W_casual_difficulty",
    "W_casual_flash_info", "W_casual_info", "W_challenging_difficulty", "W_challenging_flash_info",
    "W_challenging_info", "W_classic_info", "W_classic_title", "W_classic_unlocked", "W_close_button",
    "W_completed_title", "W_confirmation_title", "W_congrats_title", "W_continue_button", "W_continue_info",
    "W_continue_title", "W_create_button", "W_create_profile_info", "W_create_profile_title",
    "W_current_progress", "W_current_score", "W_delete_button", "W_delete_profile_info",
    "W_delete_profile_title", "W_done_button", "W_empty_text", "W_exit_title", "W_final_score_text_only",
    "W_finished_title", "W_flash_info", "W_flash_title", "W_flash_unlocked", "W_gamedifficulty_info",
    "W_gamedifficulty_title", "W_gamemode_info", "W_gamemode_title", "W_gotit_button", "W_howtoplay_title",
    "W_main_menu_button", "W_match3_complete", "W_match3_failed", "W_memorize_it_info", "W_memorize_it_title",
    "W_memory_info", "W_memory_title", "W_memory_unlocked", "W_minigame_info1", "W_minigame_info2",
    "W_minigame_info3", "W_minigame_info4", "W_moregames_button", "W_newgame_button", "W_next_button",
    "W_next_level_button", "W_no_button", "W_no_profile_selected", "W_normal_difficulty",
    "W_normal_flash_info", "W_normal_info", "W_off_button", "W_ok_button", "W_on_button", "W_pause_game_title",
    "W_prev_button", "W_profile_selected1", "W_profile_selected2", "W_ready_button", "W_relax_text_only",
    "W_resume_button", "W_same_name_info", "W_same_name_title", "W_savegame_detected", "W_score_text_only",
    "W_select_button", "W_select_profile_info", "W_select_profile_title", "W_skip_button", "W_skipgame_info",
    "W_skipgame_title", "W_sound_text_only", "W_start_button", "W_summary_title", "W_survival_info",
    "W_survival_title", "W_survival_unlocked", "W_timesup_title", "W_tips_memory", "W_tips_text_only",
    "W_try_again_button", "W_yes_button",
    // play screens (16)
    "G_hint_text", "G_loading_text1", "G_loading_text2", "G_loading_text_arcade", "G_loading_text_extras",
    "G_loading_text_match3_1", "G_loading_text_match3_2", "G_match3_collect_text",
    "G_match3_levelcomplete_text", "G_match3_moves_text", "G_match3_nopossiblemoves_text",
    "G_match3_outofmoves_text", "G_memory_itemsfound1", "G_memory_itemsfound2", "G_penalty_text",
    "G_start_memorize_text",
    // Item Hunt categories (15)
    "G_HO_Special_1", "G_HO_Special_2", "G_HO_Special_3", "G_HO_Special_4", "G_HO_Special_5", "G_HO_Special_6",
    "G_HO_Special_7", "G_HO_Special_8", "G_HO_Special_9", "G_HO_Special_10", "G_HO_Special_11",
    "G_HO_Special_12", "G_HO_Special_13", "G_HO_Special_14", "G_HO_Special_15",
    // help pages (13 + 13)
    "Help_Title_1", "Help_Title_2", "Help_Title_3", "Help_Title_4", "Help_Title_5", "Help_Title_6",
    "Help_Title_7", "Help_Title_8", "Help_Title_9", "Help_Title_10", "Help_Title_11", "Help_Title_12",
    "Help_Title_13", "Help_Text_1", "Help_Text_2", "Help_Text_3", "Help_Text_4", "Help_Text_5", "Help_Text_6",
    "Help_Text_7", "Help_Text_8", "Help_Text_9", "Help_Text_10", "Help_Text_11", "Help_Text_12",
    "Help_Text_13",
    // match-3 item kinds (10)
    "Match3_Items_1", "Match3_Items_2", "Match3_Items_3", "Match3_Items_4", "Match3_Items_5", "Match3_Items_6",
    "Match3_Items_7", "Match3_Items_8", "Match3_Items_9", "Match3_Items_10",
    // others (2)
    "now_loading", "percent",
};
// These names repeat in the file, one element a tip. They stay out of LANGUAGE_KEYS because the
// tests over that table demand exactly one element a key.
const char* const TIP_LISTS[] = {"Tips_text", "Tips_text_extras"};

// gtest builds a new fixture for every test, so the document is loaded afresh each time. The fatal
// assertion in SetUp keeps the test body from running on a document that failed to load.
class LanguageFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadXml(doc, "English.xml")); }
    // Takes the first element of that name and gives "" when there is none. A missing key and an
    // empty text look alike here, and a second element is hidden, which is why count exists.
    std::string value(const char* key) { return doc.document_element().child(key).text().get(); }
    int count(const char* key) {
        int n = 0;
        for (pugi::xml_node c = doc.document_element().child(key); c; c = c.next_sibling(key)) ++n;
        return n;
    }
    pugi::xml_document doc;
};

// Counts the two characters backslash and n as they are written in the file, not real line breaks.
// Stepping on by 2 moves past the pair just found.
int countPairs(const std::string& s) {
    int n = 0;
    for (std::size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at + 2)) ++n;
    return n;
}

TEST_F(LanguageFile, IsUtf8XmlWithRootData) {
    // Read from the raw bytes because the parsed tree has no declaration. rfind with position 0 is
    // a prefix test: it fails if anything, even a byte order mark or a blank, comes first.
    EXPECT_EQ(readFile(dataPath("English.xml")).rfind("<?xml", 0), 0u);
    EXPECT_STREQ(doc.document_element().name(), "data");
}

// Guards the key table itself, not the file: a key dropped from the table would otherwise just
// stop being checked. When a key is added or removed, its family count and the total of 190 change
// together.
TEST_F(LanguageFile, KeyTableCoversEveryFamily) {
    std::map<std::string, int> families;
    for (const char* key : LANGUAGE_KEYS) {
        std::string k = key;
        // The order of the cases matters. "G_HO_Special_3" also has an underscore in second place,
        // so the longer prefix must be tried before the two-letter rule, or it would be counted
        // under "G_". "now_loading" and "percent" match none and fall to "other".
        std::string family = k.rfind("G_HO_Special_", 0) == 0 ? "G_HO_Special_"
                             : k.rfind("Help_", 0) == 0       ? "Help_"
                             : k.rfind("Match3_Items_", 0) == 0 ? "Match3_Items_"
                             : k.size() > 2 && k[1] == '_'    ? k.substr(0, 2)
                                                              : "other";
        ++families[family];
    }
    EXPECT_EQ(families["T_"], 18);
    EXPECT_EQ(families["W_"], 103);
    EXPECT_EQ(families["G_"], 16);
    EXPECT_EQ(families["G_HO_Special_"], 15);
    EXPECT_EQ(families["Help_"], 26);
    EXPECT_EQ(families["Match3_Items_"], 10);
    EXPECT_EQ(families["other"], 2);
    EXPECT_EQ(std::size(LANGUAGE_KEYS), 190u);
}

TEST_F(LanguageFile, HoldsEveryKeyOnceWithATrimmedText) {
    for (const char* key : LANGUAGE_KEYS) {
        SCOPED_TRACE(key);
        EXPECT_EQ(count(key), 1);
        std::string v = value(key);
        EXPECT_FALSE(v.empty());
        // The game trims values; the file holds them already trimmed so what is written is what shows.
        if (!v.empty()) {
            // The cast matters because isspace is undefined for negative values, and a byte of a
            // non-ASCII UTF-8 character is negative where char is signed.
            EXPECT_EQ(std::isspace(static_cast<unsigned char>(v.back())), 0) << '"' << v << '"';
            EXPECT_EQ(std::isspace(static_cast<unsigned char>(v.front())), 0) << '"' << v << '"';
        }
    }
}

// Starts from the elements in the file, not from LANGUAGE_KEYS, so it also catches a doubled name
// that the table does not know.
TEST_F(LanguageFile, NoKeyOutsideTheListsAppearsTwice) {
    std::map<std::string, int> seen;
    for (pugi::xml_node c : elementChildren(doc.document_element())) ++seen[c.name()];
    for (const auto& [name, n] : seen) {
        if (name == TIP_LISTS[0] || name == TIP_LISTS[1]) continue;
        EXPECT_EQ(n, 1) << name;
    }
}

TEST_F(LanguageFile, EachTipListHoldsAtLeastTwoDistinctTips) {
    for (const char* list : TIP_LISTS) {
        SCOPED_TRACE(list);
        std::set<std::string> tips;
        int n = 0;
        for (pugi::xml_node c = doc.document_element().child(list); c; c = c.next_sibling(list)) {
            ++n;
            std::string t = c.text().get();
            EXPECT_FALSE(t.empty());
            tips.insert(t);
        }
        EXPECT_GE(n, 2);
        // The set drops repeats, so its size equals the number of elements only when all the tips
        // differ.
        EXPECT_EQ(tips.size(), static_cast<std::size_t>(n)) << "a tip is listed twice";
    }
}

TEST_F(LanguageFile, ValuesKeepTheFormsTheGameReliesOn) {
    // The campaign dialog replaces the first 150 with the number of levels.
    EXPECT_NE(value("W_arcade_info").find("150"), std::string::npos);
    // Shown raw: a line-break pair would appear as two characters.
    std::vector<std::string> raw = {"now_loading", "G_memory_itemsfound1", "G_memory_itemsfound2"};
    // The category names join the raw list because they too must hold no line-break pair.
    for (int n = 1; n <= 15; ++n) raw.push_back("G_HO_Special_" + std::to_string(n));
    for (const std::string& key : raw) EXPECT_EQ(countPairs(value(key.c_str())), 0) << key;
    // Only the first pair becomes a line break in these.
    EXPECT_LE(countPairs(value("G_penalty_text")), 1);
    EXPECT_LE(countPairs(value("G_start_memorize_text")), 1);
    // Fragments the game completes carry no placeholder.
    for (const char* key : LANGUAGE_KEYS) {
        // The search is for whole placeholder forms, so a lone percent sign in a text is still
        // allowed.
        std::string v = value(key);
        EXPECT_EQ(v.find('{'), std::string::npos) << key;
        EXPECT_EQ(v.find("%s"), std::string::npos) << key;
        EXPECT_EQ(v.find("%d"), std::string::npos) << key;
    }
}

TEST_F(LanguageFile, ButtonLabelsAreShort) {
    // Dialog buttons are about 200 pixels wide in a 23 to 35 pixel font.
    for (const char* key : LANGUAGE_KEYS) {
        std::string k = key;
        // Picks out "W_ok_button" and "T_play_text", but not "W_classic_info" or "T_extras_notif".
        // The size test keeps k.size() - 7 from wrapping round on a short key, which would make
        // compare throw. Welcome and player-change texts end in "_text" as well, but are exempt
        // from the limit.
        bool label = (k.rfind("W_", 0) == 0 && k.size() > 7 && k.compare(k.size() - 7, 7, "_button") == 0) ||
                     (k.rfind("T_", 0) == 0 && k.compare(k.size() - 5, 5, "_text") == 0 &&
                      k.find("welcome") == std::string::npos && k.find("change_player") == std::string::npos);
        if (label) {
            // size() counts bytes, so an accented letter in UTF-8 uses up more than one of the
            // twelve.
            EXPECT_LE(value(key).size(), 12u) << key << ": " << value(key);
        }
    }
}

TEST_F(LanguageFile, MatchThreeNamesFollowTheTileKinds) {
    // The order is the contract: entry k - 1 belongs to key Match3_Items_k. Only the start of the
    // name is compared, and case counts, so "apples" passes for kind 1 and "Apple" does not.
    const char* kinds[] = {"apple", "bag", "bottle", "bucket", "candle",
                           "flower", "feather", "dice", "matches", "treasure"};
    for (int k = 1; k <= 10; ++k) {
        std::string name = value(("Match3_Items_" + std::to_string(k)).c_str());
        EXPECT_EQ(name.rfind(kinds[k - 1], 0), 0u) << "kind " << k << ": " << name;
    }
}

TEST_F(LanguageFile, ItemHuntCategoriesMatchTheSceneCatalogue) {
    // The scene catalogue sits beside this file's sources; the build copies only the XML files.
    std::filesystem::path tsv = std::filesystem::path(__FILE__).parent_path() / "../../data/scenes.tsv";
    std::ifstream in(tsv);
    // The path is built from where the source stood at compile time, so a test run away from the
    // source tree skips instead of failing.
    if (!in) GTEST_SKIP() << "no scene catalogue at " << tsv;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string n, theme, category;
        std::getline(cols, n, '\t');
        std::getline(cols, theme, '\t');
        std::getline(cols, category, '\t');
        // getline removes the line feed only; with Windows line endings the last column would keep
        // a carriage return and never equal the XML text.
        if (!category.empty() && category.back() == '\r') category.pop_back();
        // Passes over rows whose first column does not start with a digit, such as a line of
        // column titles.
        if (n.empty() || !std::isdigit(static_cast<unsigned char>(n[0]))) continue;
        ++rows;
        // The number is pasted into the key as text, so "3" finds G_HO_Special_3, while "03" would
        // find nothing and compare as "".
        EXPECT_EQ(value(("G_HO_Special_" + n).c_str()), category) << "scene " << n << " (" << theme << ")";
    }
    // Without this count, a catalogue that is empty or cut short would pass with few or no
    // comparisons made.
    EXPECT_EQ(rows, 15);
}

// ---------------------------------------------------------------------------------------------
// Settings file

struct SettingRow {
    const char* group;
    const char* name;
    const char* value;  // nullptr: any non-empty value
};
// The order is part of the check: the rows are walked in step with the file, 7 for Product, 4 for
// Publishing, 2 for Debug and 3 for Support. A new setting must be entered here at the same place
// as in the file.
const SettingRow SETTINGS_ROWS[] = {
    {"Product", "Name", "Hidden Objects Gloamstead"},
    {"Product", "Version", "1.1.0"},
    {"Product", "PackageName", "org.gloamstead.game"},
    {"Product", "TextureSize", "hd"},
    {"Product", "EmbedAssets", "false"},
    {"Product", "EncryptAssets", "false"},
    {"Product", "handleDeactivateEvent", "true"},
    {"Publishing", "Platform", nullptr},
    {"Publishing", "Publisher", "2"},
    {"Publishing", "NetworkAds", "NONE"},
    {"Publishing", "ExternalAds", "NONE"},
    {"Debug", "ShowStats", "false"},
    {"Debug", "TrainingMode", "true"},
    {"Support", "DevName", nullptr},
    {"Support", "DevWebsite", nullptr},
    {"Support", "DevSupport", nullptr},
};

TEST(SettingsFile, GroupsAndValuesStandInTheirPositions) {
    std::string text = readFile(dataPath("settings.xml"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    // The parser drops the declaration, so its text up to the closing mark is searched by hand.
    // The word has to be there; its value is not checked.
    EXPECT_NE(text.substr(0, text.find("?>")).find("standalone"), std::string::npos);

    pugi::xml_document doc;
    ASSERT_TRUE(loadXml(doc, "settings.xml"));
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Settings");
    std::vector<pugi::xml_node> groups = elementChildren(root);
    // More groups may follow, but only the first four are compared. Fewer would make the indexing
    // below run past the end.
    ASSERT_GE(groups.size(), 4u);
    // Runs on across the groups and does not restart, so a value moved to another group puts every
    // row after it out of step.
    std::size_t row = 0;
    for (std::size_t g = 0; g < 4; ++g) {
        std::vector<pugi::xml_node> values = elementChildren(groups[g]);
        for (std::size_t i = 0; i < values.size(); ++i, ++row) {
            // Must come before the table is indexed: a value too many would otherwise read past
            // the end of SETTINGS_ROWS.
            ASSERT_LT(row, std::size(SETTINGS_ROWS)) << "extra value " << values[i].name();
            const SettingRow& want = SETTINGS_ROWS[row];
            EXPECT_STREQ(groups[g].name(), want.group);
            EXPECT_STREQ(values[i].name(), want.name);
            if (want.value)
                EXPECT_STREQ(values[i].text().get(), want.value) << want.name;
            else
                EXPECT_STRNE(values[i].text().get(), "") << want.name;
        }
    }
    // Catches the opposite case, a file with values missing at the end, which the loop would
    // simply finish early on.
    EXPECT_EQ(row, std::size(SETTINGS_ROWS));
}

TEST(SettingsFile, CompiledInCopyReadsAsShipped) {
    // The settings are reached through the class itself, not an object, so they are shared by all
    // tests in the program. The reset here and the one at the end keep this test from depending on
    // others or leaking into them.
    Settings::resetForTests();
    Settings::initSetting();
    EXPECT_EQ(Settings::Name, "Hidden Objects Gloamstead");
    EXPECT_EQ(Settings::Version, "1.1.0");
    EXPECT_EQ(Settings::packageName, "org.gloamstead.game");
    EXPECT_EQ(Settings::textureSize, "hd");
    EXPECT_EQ(Settings::embedAssets, "false");
    EXPECT_EQ(Settings::encryptAssets, "false");
    EXPECT_EQ(Settings::handleDeactivate, "true");
    EXPECT_EQ(Settings::publisher, "2");
    EXPECT_EQ(Settings::networkAds, "NONE");
    EXPECT_EQ(Settings::externalAds, "NONE");
    EXPECT_EQ(Settings::showStats, "false");
    EXPECT_EQ(Settings::trainingMode, "true");
    // These four are the ones SETTINGS_ROWS marks with nullptr, so here too any non-empty text
    // will do.
    EXPECT_FALSE(Settings::platform.empty());
    EXPECT_FALSE(Settings::devName.empty());
    EXPECT_FALSE(Settings::devWeb.empty());
    EXPECT_FALSE(Settings::devSupport.empty());
    // The compiled-in bytes are the same file the build copies.
    std::string copied = readFile(dataPath("settings.xml"));
    // Loads the settings a second time, now from the text in the data folder, so the next check
    // speaks for that copy and not for the compiled-in one.
    Settings::initSettingFrom(copied);
    EXPECT_EQ(Settings::devSupport, "support@gloamstead.invalid");
    Settings::resetForTests();
}

}  // namespace
