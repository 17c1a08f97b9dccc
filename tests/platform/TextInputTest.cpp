/*
 * Puts a native text input through two kinds of test: alone, with text, keys and focus given
 * straight to the object, and on a headless stage, where the app injects them and the drawn bitmap
 * is read back. Focus and its handler are static, shared by the inputs, so both fixtures reset
 * them before and after a test. Inserted text passes a character pattern and a length limit, and
 * the expected strings pin down how the two combine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/input/TextInput.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override { NativeTextInput::resetForTests(); }
    void TearDown() override { NativeTextInput::resetForTests(); }
};

// The profile-name entry as the game sets it up.
void nameEntry(NativeTextInput& input) {
    // The blank that ends the pattern is a permitted character, not padding: without it "Zoë Ann"
    // would come out as "ZoAnn".
    input.setMaxChars(12);
    input.setRestrict("A-Za-z ");
}

struct KeyListener {
    // First is true for key down, false for key up. Refused presses are in here too, because
    // onKeyDown records before it refuses.
    std::vector<std::pair<bool, uint32_t>> keys;
    bool refuseSpace = false;
    bool refuseBackspace = false;
    void onKeyDown(KeyboardEvent& e) {
        keys.push_back({true, e.keyCode()});
        if ((refuseSpace && e.keyCode() == Keyboard::SPACE) || (refuseBackspace && e.keyCode() == Keyboard::BACKSPACE))
            e.preventDefault();
    }
    void onKeyUp(KeyboardEvent& e) { keys.push_back({false, e.keyCode()}); }
};

// A headless app with the font "mulan" registered.
class TextInputOnStage : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        NativeTextInput::resetForTests();
        HeadlessAppTest::SetUp();
        // Registered by pointer and length, so the bytes are static and stay valid for as long as
        // a test may use the font. They are read once per process.
        static const std::vector<unsigned char> font = [] {
            std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
            return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
        }();
        TextField::resetFonts();
        TextField::registerFont("mulan", font.data(), font.size());
    }
    // Goes through SetUp backwards: the base fixture comes down before the fonts and the input
    // state are cleared.
    void TearDown() override {
        HeadlessAppTest::TearDown();
        TextField::resetFonts();
        NativeTextInput::resetForTests();
    }
};

}  // namespace

TEST_F(TextInputTest, FiltersTypedPastedAndComposedText) {
    struct Case {
        const char* restrict;
        int maxChars;
        const char* start;                 // text already there
        std::vector<std::string> inserts;  // one insert per typed key, paste or composed string
        const char* expected;
    };
    // A limit of 0 means no limit. In a pattern ^ turns to excluding: "^0-9" takes all but digits,
    // "A-Z^Q" the capitals without Q. A backslash makes the hyphen literal, so "a-c\-" turns
    // "abc-d-" into "abc--".
    const Case cases[] = {
        {"A-Za-z ", 12, "", {"Zoë Ann 42!"}, "Zo Ann "},
        {"A-Za-z ", 12, "", {"Z", "o", "ë", " ", "A", "n", "n", "4", "2", "!"}, "Zo Ann"},
        {"A-Za-z ", 12, "", {"abcdefghijklmnop"}, "abcdefghijkl"},
        {"A-Za-z ", 12, "Anna Mari", {"abcdefg"}, "Anna Mariabc"},
        {"A-Za-z ", 12, "", {"Line\nbreak\tand\r"}, "Linebreakand"},
        {"A-Za-z ", 12, "", {"\xff\xfe" "Ok" "\xc3"}, "Ok"},      // broken UTF-8 is dropped
        {"", 12, "", {"ÅÅÅÅÅÅÅÅÅÅÅÅÅÅ"}, "ÅÅÅÅÅÅÅÅÅÅÅÅ"},        // counted in characters, not bytes
        {"", 3, "", {"日本語です"}, "日本語"},
        {"", 0, "", {"no limit at all, any text"}, "no limit at all, any text"},
        {"^0-9", 0, "", {"R2D2 unit"}, "RD unit"},
        {"a-c\\-", 0, "", {"abc-d-"}, "abc--"},
        {"A-Z^Q", 0, "", {"QUIZ quiz"}, "UIZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        NativeTextInput input;
        input.setMaxChars(c.maxChars);
        // setText filters as well, so the start text goes in under an empty pattern and only the
        // inserts meet the pattern of the case.
        input.setRestrict("");
        input.setText(c.start);
        input.setRestrict(c.restrict);
        // An insert that is too long is cut, not refused: "Anna Mari" has nine characters, so
        // three of "abcdefg" still fit.
        for (const auto& s : c.inserts) input.insertText(s);
        EXPECT_EQ(input.text(), c.expected);
    }
}

TEST_F(TextInputTest, SetTextIsFilteredAndBackspaceRemovesWholeCharacters) {
    NativeTextInput input;
    nameEntry(input);
    input.setText("Zoë Ann 42! and more letters");
    // Filtered first, then cut to 12. The other way round, the first 12 raw characters "Zoë Ann
    // 42! " would leave only "Zo Ann" and two blanks.
    EXPECT_EQ(input.text(), "Zo Ann  and ");
    input.setRestrict("");
    input.setText("Zoë");
    input.backspace();
    EXPECT_EQ(input.text(), "Zo");
    input.backspace();
    input.backspace();
    input.backspace();  // on empty text: nothing happens
    EXPECT_EQ(input.text(), "");
}

TEST_F(TextInputTest, OnlyOneInputHasFocus) {
    // Declared before the inputs so that it outlives them: the handler holds it by reference and
    // is called while b is being destroyed.
    std::vector<NativeTextInput*> changes;
    NativeTextInput::setFocusHandler([&](NativeTextInput* now) { changes.push_back(now); });
    NativeTextInput a;
    {
        NativeTextInput b;
        a.assignFocus();
        EXPECT_TRUE(a.hasFocus());
        EXPECT_EQ(NativeTextInput::focused(), &a);
        b.assignFocus();
        EXPECT_FALSE(a.hasFocus());
        EXPECT_EQ(NativeTextInput::focused(), &b);
        a.releaseFocus();  // not a's to release
        EXPECT_EQ(NativeTextInput::focused(), &b);
    }
    EXPECT_EQ(NativeTextInput::focused(), nullptr);  // a destroyed input gives focus up
    a.assignFocus();
    a.setVisible(false);
    EXPECT_EQ(NativeTextInput::focused(), nullptr);
    a.assignFocus();  // hidden inputs take no focus
    EXPECT_EQ(NativeTextInput::focused(), nullptr);
    // The five calls are a, b, null as b dies, a, null as a is hidden. Going from a to b is one
    // change with no null between, and the refused release and assign report nothing.
    EXPECT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes.back(), nullptr);
}

TEST_F(TextInputTest, KeyListenersCanPreventTheDefault) {
    NativeTextInput input;
    nameEntry(input);
    KeyListener listener;
    input.addEventListener(KeyboardEvent::KEY_DOWN, &listener, &KeyListener::onKeyDown);
    input.addEventListener(KeyboardEvent::KEY_UP, &listener, &KeyListener::onKeyUp);

    // A refused SPACE also drops the blank its text event brings.
    listener.refuseSpace = true;
    // True says that a listener prevented the key. An accepted key gives false, even a backspace
    // that has just deleted something.
    EXPECT_TRUE(input.handleKey(true, Keyboard::SPACE));
    input.insertText(" ");
    EXPECT_FALSE(input.handleKey(false, Keyboard::SPACE));
    EXPECT_EQ(input.text(), "");
    EXPECT_FALSE(input.handleKey(true, 'A'));
    input.insertText("A");
    EXPECT_EQ(input.text(), "A");

    listener.refuseSpace = false;
    EXPECT_FALSE(input.handleKey(true, Keyboard::SPACE));
    input.insertText(" ");
    EXPECT_EQ(input.text(), "A ");

    // Backspace deletes inside handleKey itself; no text event follows as it does for a letter.
    EXPECT_FALSE(input.handleKey(true, Keyboard::BACKSPACE));
    EXPECT_EQ(input.text(), "A");
    listener.refuseBackspace = true;
    EXPECT_TRUE(input.handleKey(true, Keyboard::BACKSPACE));
    EXPECT_EQ(input.text(), "A");

    // SPACE down and up, A down, SPACE down, BACKSPACE down twice.
    ASSERT_EQ(listener.keys.size(), 6u);
    EXPECT_EQ(listener.keys[1], (std::pair<bool, uint32_t>{false, Keyboard::SPACE}));
}

TEST_F(TextInputOnStage, DrawsItsBoxOnceUntilItChanges) {
    NativeTextInput input;
    input.setMaxChars(12);
    input.setRestrict("A-Za-z ");
    input.setFont("mulan", 30, 0xFFFFFF);
    input.setBorder(true, 0xFF0000);
    input.setPosition(200, 100);
    input.setSize(300, 40);
    input.setScale(2, 2);
    input.assignFocus();
    app().injectText("Zoë Ann");
    app().stepFrames(3);
    EXPECT_EQ(input.text(), "Zo Ann");
    // The text arrived before the first frame, so setup and typing share one drawing and the later
    // frames reuse it.
    EXPECT_EQ(input.renderCount(), 1);
    auto bmp = input.renderedBitmap();
    ASSERT_TRUE(bmp);
    // The bitmap has the scaled size: 300 by 40 at scale 2.
    EXPECT_EQ(bmp->width(), 600);
    EXPECT_EQ(bmp->height(), 80);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFFF0000u);     // border
    EXPECT_EQ(bmp->getPixel32(599, 79), 0xFFFF0000u);
    // The scan leaves out a margin of four pixels so that the border does not count as ink.
    int ink = 0, left = 600, right = 0;
    for (int y = 4; y < 76; ++y)
        for (int x = 4; x < 596; ++x)
            if ((bmp->getPixel32(x, y) >> 24) > 128) {
                ++ink;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Needed for the next check too: with no ink, left 600 and right 0 would average exactly 300
    // and look centred.
    EXPECT_GT(ink, 100);
    EXPECT_NEAR((left + right) / 2.0, 300, 20);  // centred (caret included)

    app().injectKey(8, true);  // backspace
    app().injectKey(8, false);
    app().stepFrames(2);
    EXPECT_EQ(input.text(), "Zo An");
    EXPECT_EQ(input.renderCount(), 2);
}
