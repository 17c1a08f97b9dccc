// Checks the item catalogue's labels and plurals: plain words a child reads at a glance, each one
// fitting the find list's word slot the way the game lays it out.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ContentFiles.h"
#include "HOClass.h"
#include "platform/display/FontRegistry.h"
#include "platform/display/TextRasterizer.h"

extern "C" const unsigned char gloam_font_mulan[];
extern "C" const unsigned char gloam_font_mulan_end[];

using namespace contentcheck;

namespace {

struct Row {
    std::string label, category, plural;
};

std::vector<Row> catalogue() {
    std::vector<Row> rows;
    std::ifstream f(dataDir() + "/items.tsv");
    std::string line;
    std::getline(f, line);
    while (std::getline(f, line)) {
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string cps;
        Row r;
        std::getline(in, cps, '\t');
        std::getline(in, r.label, '\t');
        std::getline(in, r.category, '\t');
        std::getline(in, r.plural, '\t');
        rows.push_back(r);
    }
    return rows;
}

TEST(ItemLabels, AreOneOrTwoPlainWordsAndUnique) {
    auto rows = catalogue();
    ASSERT_GT(rows.size(), 300u);
    // Lower case only: the list capitalises each word itself, and the anagram and the masked
    // Mystery word show it lower-cased.
    const std::regex word("[a-z]+(-[a-z]+)?");
    const std::regex label("[a-z]+(-[a-z]+)?( [a-z]+(-[a-z]+)?)?");
    const std::regex plural("[a-z]+(-[a-z]+)?( [a-z]+){0,2}");
    std::set<std::string> seen;
    for (const Row& r : rows) {
        EXPECT_TRUE(std::regex_match(r.label, label)) << "\"" << r.label << "\"";
        EXPECT_TRUE(seen.insert(r.label).second) << "\"" << r.label << "\" is listed twice";
        EXPECT_LE(r.label.size(), 14u) << r.label;
        if (!r.plural.empty()) {
            EXPECT_TRUE(std::regex_match(r.plural, plural)) << r.label << ": \"" << r.plural << "\"";
        }
    }
}

class WordSlot : public testing::Test {
protected:
    void SetUp() override {
        auto& fonts = platform::FontRegistry::instance();
        fonts.registerFont("mulan", gloam_font_mulan, std::size_t(gloam_font_mulan_end - gloam_font_mulan));
        face_ = fonts.face("mulan", 25, 0);
        ASSERT_NE(face_.font, nullptr);
    }
    void TearDown() override { platform::FontRegistry::instance().reset(); }

    int width(const std::string& s) const {
        int w = 0, h = 0;
        TTF_SizeUTF8(face_.font, s.c_str(), &w, &h);
        return w;
    }
    // The word entry's own box: 130 x 90 at size 25, wrapped at blanks.
    ::testing::AssertionResult fits(const std::string& text) const {
        auto layout = platform::TextRasterizer::layout(face_, text, SLOT_W, 90, platform::HAlign::CENTER,
                                                       platform::VAlign::CENTER, true);
        std::string joined;
        for (const auto& line : layout.lines) {
            if (line.width > SLOT_W) return ::testing::AssertionFailure() << "\"" << line.text << "\" is too wide";
            joined += (joined.empty() ? "" : " ") + line.text;
        }
        if (joined != text) return ::testing::AssertionFailure() << "\"" << text << "\" breaks inside a word";
        if (layout.lines.size() > 2) return ::testing::AssertionFailure() << "\"" << text << "\" takes three lines";
        return ::testing::AssertionSuccess();
    }
    // Mystery shows each word lower-cased with up to three letters as "~": the widest such word.
    int widestMasked(const std::string& w) const {
        const int L = int(w.size()), m = L < 7 ? 1 : (L <= 9 ? 2 : 3);
        std::vector<int> gain;
        for (char c : w) gain.push_back(width("~") - width(std::string(1, c)));
        std::sort(gain.rbegin(), gain.rend());
        int wide = width(w);
        for (int i = 0; i < m && i < L; ++i) wide += std::max(0, gain[size_t(i)]);
        return wide;
    }

    static constexpr int SLOT_W = 130;
    platform::FontFace face_;
};

TEST_F(WordSlot, EveryLabelAndGroupEntryFitsItsListSlot) {
    for (const Row& r : catalogue()) {
        EXPECT_TRUE(fits(HOClass::wordEntryText(r.label)));
        // A group entry reads "<count> <plural>"; four is the most a group holds.
        if (!r.plural.empty()) {
            EXPECT_TRUE(fits(HOClass::wordEntryText("4 " + r.plural)));
        }
        std::istringstream words(r.label);
        // Two pixels spare: a scrambled anagram kerns differently from the word.
        for (std::string w; words >> w;) EXPECT_LE(widestMasked(w), SLOT_W - 2) << "masked \"" << w << "\"";
    }
}

}  // namespace
