/*
 * Checks text layout and drawing on two levels. Some tests ask a lone field for its bounds, lines
 * and font size, or render it into a recorder that notes the textures drawn; others put the field
 * on the stage of a headless app, step frames and measure the pixels read back. The font registry
 * is static and shared by both kinds, so each fixture empties it before and after a test. Widths
 * are mostly judged by comparing one field with another, so the tests depend little on exact glyph
 * sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/display/RenderSupport.h"
#include "platform/display/TextField.h"
#include "support/HeadlessApp.h"

using namespace platform;
using testsupport::registerDejaVu;

namespace {

// Records what a text field draws, without a window.
class RecordingSupport : public RenderSupport {
public:
    // One drawn texture. The position is the translation of the current matrix, so scale or
    // rotation would not show in it.
    struct Draw {
        float x, y, w, h;
        uint32_t tint;
        float alpha;
    };
    // Grows over successive render calls and is not cleared, so tests read back() for the latest
    // draw.
    std::vector<Draw> draws;
    void drawTexture(const Texture&, float w, float h, const std::array<Point, 4>&, uint32_t tint, float alpha,
                     BlendMode) override {
        draws.push_back({matrix().tx, matrix().ty, w, h, tint, alpha});
    }
    // Quads, clips and masks are dropped without a record, so draws.size() counts textures alone.
    void drawQuad(float, float, uint32_t, float, BlendMode) override {}
    void pushClipRect(const Rect&) override {}
    void popClipRect() override {}
    void pushMask(const Rect&) override {}
    void popMask() override {}
};

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fonts left by an earlier test in the same process would otherwise take part in name
        // lookup and fallback.
        TextField::resetFonts();
        registerDejaVu("mulan");
        TextField::setDefaultFont("mulan");
    }
    void TearDown() override { TextField::resetFonts(); }
};

// A headless app with the font "mulan" registered.
class TextOnStage : public testsupport::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // Comes after the base set-up, so a font registered while the app starts is dropped as
        // well.
        TextField::resetFonts();
        registerDejaVu("mulan");
        TextField::setDefaultFont("mulan");
    }
    void TearDown() override {
        // The app goes down first, while the fonts its fields refer to are still registered.
        HeadlessAppTest::TearDown();
        TextField::resetFonts();
    }
    // Columns and rows of the stage area `box` where text is drawn (bright pixels).
    struct Ink {
        // The limits start inside out, so the first bright pixel replaces them all. With no bright
        // pixel in the box maxX stays -1, which is what tests check before they trust the other
        // numbers.
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        uint32_t brightest = 0;
        int outside = 0;  // bright pixels outside the box
    };
    // Scans the whole stage, not just the box, so that text spilling over an edge is counted in
    // `outside` instead of being missed. The box is in stage coordinates, and the limits returned
    // are inclusive pixel indices.
    Ink inkIn(const Rect& box) {
        auto px = app().readStagePixels();
        Ink ink;
        int best = -1;
        for (int y = 0; y < Stage::STAGE_HEIGHT; ++y) {
            for (int x = 0; x < Stage::STAGE_WIDTH; ++x) {
                uint32_t c = px[static_cast<std::size_t>(y) * Stage::STAGE_WIDTH + x];
                int sum = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
                // Skips the background and faint antialiased edges. The sum runs to 765, and the
                // limit is low enough for one full channel: 0xFF0000 gives 255 and counts,
                // 0x404040 gives 192 and does not.
                if (sum < 200) continue;
                // Tests the pixel's centre. For a box from 100 with width 400, pixel 499 (centre
                // 499.5) is inside and pixel 500 is outside.
                if (!box.contains(x + 0.5f, y + 0.5f)) {
                    ++ink.outside;
                    continue;
                }
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                // Being strict, this keeps the first of several equally bright pixels in scan
                // order.
                if (sum > best) {
                    best = sum;
                    ink.brightest = c & 0xFFFFFF;
                }
            }
        }
        return ink;
    }
};

}  // namespace

TEST_F(TextFieldTest, AlignsTextInsideTheBox) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {
        {HAlign::LEFT, VAlign::TOP},    {HAlign::CENTER, VAlign::CENTER}, {HAlign::RIGHT, VAlign::BOTTOM},
        {HAlign::LEFT, VAlign::BOTTOM}, {HAlign::RIGHT, VAlign::TOP},
    };
    for (const Case& c : cases) {
        TextField field(300, 120, "Gloam", "mulan", 24, 0xFFFFFF);
        field.setHAlign(c.h);
        field.setVAlign(c.v);
        // Bounds are in the field's own coordinates: the box runs from 0 to 300 across and 0 to
        // 120 down, wherever the field is placed.
        Rect b = field.textBounds();
        SCOPED_TRACE(testing::Message() << "h " << int(c.h) << " v " << int(c.v));
        // The width limits keep the alignments apart. A text under 150 wide has its middle below
        // 75 when set left, so it cannot pass for centred at 150.
        ASSERT_GT(b.width, 20);
        ASSERT_LT(b.width, 150);
        ASSERT_GT(b.height, 20);
        switch (c.h) {
            case HAlign::LEFT: EXPECT_EQ(b.x, 0); break;
            case HAlign::CENTER: EXPECT_NEAR(b.x + b.width / 2, 150, 1); break;
            case HAlign::RIGHT: EXPECT_EQ(b.right(), 300); break;
        }
        switch (c.v) {
            case VAlign::TOP: EXPECT_EQ(b.y, 0); break;
            case VAlign::CENTER: EXPECT_NEAR(b.y + b.height / 2, 60, 1); break;
            case VAlign::BOTTOM: EXPECT_EQ(b.bottom(), 120); break;
        }
    }
}

TEST_F(TextFieldTest, WrapsLongLinesAndBreaksAtNewlines) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;  // empty: only check that it wraps inside the box
    };
    // Empty lines count: two newlines in a row give an empty string between their neighbours, and
    // a newline at the end opens one last empty line. The long sentence has no list because where
    // it breaks depends on the font's widths.
    const Case cases[] = {
        {"one\ntwo", 300, {"one", "two"}},
        {"a\n\nb", 300, {"a", "", "b"}},
        {"ends with break\n", 300, {"ends with break", ""}},
        {"the quick brown fox jumps over the lazy dog", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextField field(c.width, 400, c.text, "mulan", 16, 0);
        std::vector<std::string> lines = field.layoutLines();
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
            continue;
        }
        EXPECT_GT(lines.size(), 2u);
        EXPECT_LE(field.textBounds().width, c.width);
        // Nothing is lost or doubled: the lines put together give the text back (blanks at breaks dropped).
        std::string joined, original;
        for (const auto& l : lines) joined += l;
        for (char ch : std::string(c.text)) if (ch != ' ') original += ch;
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, original);
        // Each line fits on its own, and wrapping is greedy: a line plus the next word would not.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The probe is 10000 wide so that it cannot wrap or shrink, and its bounds give the
            // line's natural width.
            TextField one(10000, 400, lines[i], "mulan", 16, 0);
            EXPECT_LE(one.textBounds().width, c.width) << lines[i];
            // The last line has no follower to borrow a word from. A next line without a blank is
            // passed over too, as the blank marks where its first word ends: "the quick" before
            // "brown fox" is tried as "the quick brown".
            if (i + 1 == lines.size() || lines[i + 1].find(' ') == std::string::npos) continue;
            TextField more(10000, 400, lines[i] + " " + lines[i + 1].substr(0, lines[i + 1].find(' ')), "mulan", 16, 0);
            EXPECT_GT(more.textBounds().width, c.width) << lines[i];
        }
    }
    TextField fits(100, 400, "short", "mulan", 16, 0);
    EXPECT_EQ(fits.layoutLines(), std::vector<std::string>{"short"});
}

TEST_F(TextFieldTest, UnknownFontFallsBackToTheDefaultFont) {
    // The fixture has already registered "mulan", so the registry is emptied to let "mono" come
    // first.
    TextField::resetFonts();
    registerDejaVu("mono", "DejaVuSansMono.ttf");  // registered first, so not chosen by order alone
    registerDejaVu("mulan");
    TextField::setDefaultFont("mulan");
    // Capture has to be on before the unknown font is looked up, and the log emptied, so that the
    // name found below stems from this lookup.
    log::setCapture(true);
    log::clearCaptured();
    TextField unknown(400, 60, "Hidden objects", "Fallback Test Font", 20, 0);
    TextField mulan(400, 60, "Hidden objects", "mulan", 20, 0);
    TextField mono(400, 60, "Hidden objects", "mono", 20, 0);
    Rect u = unknown.textBounds(), m = mulan.textBounds();
    EXPECT_EQ(u.width, m.width);
    EXPECT_EQ(u.height, m.height);
    // The control: if both fonts gave the same width, the match with "mulan" above would prove
    // nothing.
    EXPECT_NE(u.width, mono.textBounds().width);
    EXPECT_NE(log::captured().find("Fallback Test Font"), std::string::npos);
    // Capturing is shared state, so it is switched off before going on.
    log::setCapture(false);

    // With nothing registered at all the system font still lays text out.
    TextField::resetFonts();
    TextField bare(400, 60, "Hidden objects", "Verdana", 20, 0);
    EXPECT_GT(bare.textBounds().width, 50);
}

TEST_F(TextFieldTest, BitmapFontsFollowTheirTtfAndOutlineWidensThem) {
    TextField::registerBitmapFont("mulan 35", "mulan", 35, 0xFFFFFF);
    TextField::registerBitmapFont("mulan green outline", "mulan", 25, 0xFFFFFF, true, 0x003300);
    TextField plain(400, 100, "+20", "mulan", 35, 0xFFFFFF);
    TextField bitmap(400, 100, "+20", "mulan 35", 35, 0xFFFFFF);
    // Same text, same size and no outline, so the widths must agree exactly and not just roughly.
    EXPECT_EQ(bitmap.textBounds().width, plain.textBounds().width);
    TextField outlined(400, 100, "+20", "mulan green outline", 35, 0x00FF00);
    EXPECT_GT(outlined.textBounds().width, plain.textBounds().width);
    EXPECT_GT(outlined.textBounds().height, plain.textBounds().height);

    // Switching a field from a TTF to a bitmap font and back lays it out again.
    plain.setFontName("mulan green outline");
    EXPECT_EQ(plain.textBounds().width, outlined.textBounds().width);
    plain.setFontName("mulan");
    // `bitmap` was found equal to `plain` before the switch, so it stands in for the starting
    // width.
    EXPECT_EQ(plain.textBounds().width, bitmap.textBounds().width);
}

TEST_F(TextFieldTest, StylesAndSizeChangeTheLayout) {
    TextField field(600, 100, "Hidden objects", "mulan", 20, 0);
    const float regular = field.textBounds().width;
    field.setBold(true);
    const float bold = field.textBounds().width;
    EXPECT_GT(bold, regular);
    field.setBold(false);
    // An exact match shows that the bold layout leaves nothing behind once the style is off.
    EXPECT_EQ(field.textBounds().width, regular);
    field.setFontSize(40);
    // Twice the size gives about twice the width; 1.8 leaves room for glyph advances that do not
    // scale exactly.
    EXPECT_GT(field.textBounds().width, regular * 1.8f);
}

TEST_F(TextFieldTest, DrawsOnceUntilSomethingChanges) {
    auto field = std::make_shared<TextField>(200, 50, "Score 1,000", "mulan", 24, 0xFFFFFF);
    RecordingSupport support;
    for (int i = 0; i < 3; ++i) field->render(support, 1.0f);
    // renderCount() counts how often the text is drawn into its texture, while support.draws
    // counts how often that texture is put on screen: here 1 against 3.
    EXPECT_EQ(field->renderCount(), 1);
    ASSERT_EQ(support.draws.size(), 3u);
    EXPECT_EQ(support.draws[0].tint, 0xFFFFFFu);

    // The colour tints the drawn text; it does not draw it again.
    field->setColor(0xD8B71E);
    // Setting the same text again, or the alignment the field already has, must not count as a
    // change. The switch to LEFT further down does count.
    field->setText("Score 1,000");
    field->setHAlign(HAlign::CENTER);
    field->render(support, 0.5f);
    EXPECT_EQ(field->renderCount(), 1);
    EXPECT_EQ(support.draws.back().tint, 0xD8B71Eu);
    EXPECT_FLOAT_EQ(support.draws.back().alpha, 0.5f);
    field->setAlpha(0.5f);
    field->render(support, 0.5f);
    // The field's own alpha multiplies the one passed in: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(support.draws.back().alpha, 0.25f);
    EXPECT_EQ(field->renderCount(), 1);

    // The changes pile up on one field, so each entry must differ from the state the earlier ones
    // left, or the count would not rise. A new setter that affects layout belongs in this list.
    const auto changes = std::vector<std::function<void()>>{
        [&] { field->setText("Score 2,000"); },
        [&] { field->setFontSize(30); },
        [&] { field->setBold(true); },
        [&] { field->setItalic(true); },
        [&] { field->setUnderline(true); },
        [&] { field->setHAlign(HAlign::LEFT); },
        [&] { field->setVAlign(VAlign::BOTTOM); },
        [&] { field->setSize(250, 60); },
        [&] { field->setFontName("Verdana"); },
    };
    int expected = 1;
    for (const auto& change : changes) {
        change();
        // The first render must draw the text anew and the second must reuse it, so each change
        // adds exactly one. Nine changes take the count from 1 to 10.
        field->render(support, 1.0f);
        field->render(support, 1.0f);
        EXPECT_EQ(field->renderCount(), ++expected);
    }
}

TEST_F(TextFieldTest, EmptyTextDrawsNothingAndTouchesFollowTheBox) {
    auto field = std::make_shared<TextField>(100, 40, "", "mulan", 20, 0);
    RecordingSupport support;
    field->render(support, 1.0f);
    EXPECT_TRUE(support.draws.empty());

    EXPECT_EQ(field->hitTest({50, 20}), field.get());  // the box takes touches, text or not
    EXPECT_EQ(field->hitTest({99, 39}), field.get());
    // The right edge is exclusive: in a box 100 wide, x = 99 hits and x = 100 misses.
    EXPECT_EQ(field->hitTest({100, 20}), nullptr);
    EXPECT_EQ(field->hitTest({-1, 20}), nullptr);
    field->setTouchable(false);
    EXPECT_EQ(field->hitTest({50, 20}), nullptr);
    // Touch is turned back on so that being hidden is the sole cause of the next miss.
    field->setTouchable(true);
    field->setVisible(false);
    EXPECT_EQ(field->hitTest({50, 20}), nullptr);
}

TEST_F(TextOnStage, AlignmentPlacesTheDrawnText) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    const Case cases[] = {{HAlign::LEFT, VAlign::TOP}, {HAlign::CENTER, VAlign::CENTER}, {HAlign::RIGHT, VAlign::BOTTOM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h));
        auto field = std::make_shared<TextField>(400, 200, "HIDDEN", "mulan", 40, 0xFFFFFF);
        field->setHAlign(c.h);
        field->setVAlign(c.v);
        field->setPosition(100, 100);
        app().stage().addChild(field);
        // Pixels can be read back once a frame has been drawn with the field on the stage.
        app().stepFrames(1);
        Ink ink = inkIn({100, 100, 400, 200});
        // Stops here when nothing was drawn, since the limits below would then be mere starting
        // values.
        ASSERT_GE(ink.maxX, 0) << "no text drawn";
        EXPECT_EQ(ink.outside, 0);
        const int width = ink.maxX - ink.minX;
        EXPECT_GT(width, 100);
        // The box spans 100 to 500 across, with its middle at 300. The slack covers the blank
        // margin a glyph may carry at its side.
        switch (c.h) {
            case HAlign::LEFT: EXPECT_LT(ink.minX - 100, 8); break;
            case HAlign::CENTER: EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 300, 4); break;
            case HAlign::RIGHT: EXPECT_LT(500 - ink.maxX, 8); break;
        }
        // The box spans 100 to 300 down. The slack is wider than for columns because a line is
        // taller than its capitals, leaving blank rows above and below the ink.
        switch (c.v) {
            case VAlign::TOP: EXPECT_LT(ink.minY - 100, 16); break;
            case VAlign::CENTER: EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, 200, 8); break;
            case VAlign::BOTTOM: EXPECT_LT(300 - ink.maxY, 16); break;
        }
        // Clears the stage for the next case, whose `outside` count would otherwise include this
        // text.
        field->removeFromParent(true);
    }
}

// A one-line text changed again and again (a score counting up) draws exactly as a field made
// afresh with its text: nothing of an earlier, wider text stays in the texture it keeps.
TEST_F(TextOnStage, AChangingTextDrawsAsAFieldMadeWithItsText) {
    // Wide texts are followed by narrow ones, such as "98,765" by "7", so leftovers of the wider
    // text would show. The repeated "42" covers setting an unchanged text.
    const char* texts[] = {"1,234", "98,765", "7", "1,234,567", "42", "42"};
    for (HAlign align : {HAlign::LEFT, HAlign::CENTER, HAlign::RIGHT}) {
        SCOPED_TRACE(int(align));
        // Builds a field at the same place, size and alignment each time, so two fields with equal
        // text should give equal pixels.
        auto make = [&](const char* text) {
            auto f = std::make_shared<TextField>(220, 40, text, "mulan", 30, 0xFFFFFF);
            f->setHAlign(align);
            f->setPosition(100, 100);
            app().stage().addChild(f);
            return f;
        };
        auto changing = make("0");
        app().stepFrames(1);
        for (const char* text : texts) {
            changing->setText(text);
            app().stepFrames(1);
            const auto shown = app().readStagePixels();
            // Hidden, not removed, so that the same field and its texture carry on into the next
            // text while `fresh` is alone on the stage.
            changing->setVisible(false);
            auto fresh = make(text);
            app().stepFrames(1);
            EXPECT_TRUE(app().readStagePixels() == shown) << text;
            fresh->removeFromParent(true);
            changing->setVisible(true);
        }
        // The starting "0" and the six texts make seven. The second "42" changes nothing, so six
        // draws are enough, hence an upper limit.
        EXPECT_LE(changing->renderCount(), 7);  // each text drawn once
        changing->removeFromParent(true);
    }
}

TEST_F(TextOnStage, ColourTintsTextAndBitmapFontColourMultiplies) {
    TextField::registerBitmapFont("mulan yellow", "mulan", 40, 0xFFFF00);
    struct Case {
        const char* font;
        uint32_t colour;
        uint32_t expected;
    };
    // Colours multiply channel by channel: yellow 0xFFFF00 with cyan 0x00FFFF leaves just the
    // green they share, 0x00FF00. Each expected colour has at least one full channel, so it passes
    // the brightness limit in inkIn().
    const Case cases[] = {
        {"mulan", 0xFFFFFF, 0xFFFFFF},
        {"mulan", 0xFF0000, 0xFF0000},
        {"mulan yellow", 0xFFFFFF, 0xFFFF00},  // white leaves the font's colour as it is
        {"mulan yellow", 0x00FFFF, 0x00FF00},
    };
    // Broad strokes at size 40 leave some pixels fully covered, and those show the exact colour
    // without blending into the background.
    auto field = std::make_shared<TextField>(400, 100, "MMMM", "mulan", 40, 0xFFFFFF);
    field->setPosition(50, 50);
    app().stage().addChild(field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        field->setFontName(c.font);
        field->setColor(c.colour);
        app().stepFrames(1);
        EXPECT_EQ(inkIn({50, 50, 400, 100}).brightest, c.expected);
    }
}

TEST_F(TextFieldTest, TextThatDoesNotFitShrinksAndNeverBreaksAWord) {
    struct Case {
        const char* text;
        float width, height, size;
        std::vector<std::string> lines;  // the lines drawn
        // Whether the size drawn must come out below the size asked for; if false, the two must be
        // equal.
        bool shrinks;
    };
    // "Level\nComplete!" comes twice with only the width changed: at 500 it keeps size 80, at 300
    // it has to shrink. "Open File Folder" has no list, as its breaks depend on the font, but it
    // still goes through the word edge and box checks.
    const Case cases[] = {
        // One-line boxes never wrap, however long the text.
        {"Welcome, WWWWWWWWWWWW!", 420, 45, 35, {"Welcome, WWWWWWWWWWWW!"}, true},
        {"Find Home Items", 150, 40, 30, {"Find Home Items"}, true},
        {"Short", 420, 45, 35, {"Short"}, false},
        // Taller boxes wrap between words and shrink a word wider than the box.
        {"Level\nComplete!", 500, 200, 80, {"Level", "Complete!"}, false},
        {"Level\nComplete!", 300, 200, 80, {"Level", "Complete!"}, true},
        {"Open File Folder", 130, 90, 25, {}, false},
        // Lines that together are taller than the box shrink too.
        {"Too many wrong taps!\nWait a moment...", 550, 80, 40, {"Too many wrong taps!", "Wait a moment..."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextField field(c.width, c.height, c.text, "mulan", c.size, 0);
        const std::vector<std::string> lines = field.layoutLines();
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        // Every line starts and ends at a word's edge: no word is split.
        const std::string text = c.text;
        auto edge = [&](std::size_t at) { return at == 0 || at >= text.size() || text[at] == ' ' || text[at] == '\n'; };
        // The search resumes after the previous line, so a repeated word is matched in order and
        // not at its first occurrence.
        std::size_t from = 0;
        for (const std::string& line : lines) {
            const std::size_t at = text.find(line, from);
            // Lines must occur verbatim in the text, so an added ellipsis or a lost letter fails
            // here.
            ASSERT_NE(at, std::string::npos) << line;
            // edge(0) is true, so text[at - 1] is read just for at > 0. A start is good when it
            // follows a blank or a newline.
            EXPECT_TRUE(edge(at) || text[at - 1] == ' ' || text[at - 1] == '\n') << line;
            EXPECT_TRUE(edge(at + line.size())) << line;
            from = at + line.size();
        }
        const Rect b = field.textBounds();
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.right(), c.width);
        EXPECT_LE(b.bottom(), c.height);
        EXPECT_FALSE(field.cutShort());
        if (c.shrinks) {
            EXPECT_LT(field.drawnFontSize(), c.size);
            EXPECT_GE(field.drawnFontSize(), field.minimumFontSize());
            // The largest size that fits: one step more would not.
            TextField larger(c.width, c.height, c.text, "mulan", field.drawnFontSize() + 1, 0);
            // Asks for one more than the size reached and expects that to shrink as well. If 28
            // was drawn, a field asking for 29 must end below 29; if it kept 29, the first search
            // stopped too early.
            EXPECT_LT(larger.drawnFontSize(), field.drawnFontSize() + 1);
        } else {
            EXPECT_EQ(field.drawnFontSize(), c.size);
        }
    }
}

TEST_F(TextFieldTest, PastTheReadableFloorTextIsCutShortWithAnEllipsis) {
    // The ellipsis is one character but three bytes in UTF-8, so the end of a line is compared as
    // a run of bytes.
    const std::string dots = "\u2026";
    auto endsWithDots = [&](const std::string& s) {
        // The length check comes first because the unsigned subtraction would wrap round for a
        // shorter string.
        return s.size() >= dots.size() && s.compare(s.size() - dots.size(), dots.size(), dots) == 0;
    };
    // One line far too wide.
    TextField wide(120, 30, "Supercalifragilisticexpialidocious Postal Horn", "mulan", 24, 0);
    // Must hold before element 0 is read below.
    ASSERT_EQ(wide.layoutLines().size(), 1u);
    EXPECT_TRUE(wide.cutShort());
    EXPECT_TRUE(endsWithDots(wide.layoutLines()[0])) << wide.layoutLines()[0];
    // Cutting is the last resort: the text is first shrunk all the way to the floor.
    EXPECT_EQ(wide.drawnFontSize(), wide.minimumFontSize());
    EXPECT_LE(wide.textBounds().right(), 120);
    EXPECT_GE(wide.textBounds().x, 0);

    // More lines than the box holds: the last kept line ends in the ellipsis.
    const std::string story = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                              "fifteen sixteen seventeen eighteen nineteen twenty";
    TextField tall(200, 60, story, "mulan", 30, 0);
    const auto lines = tall.layoutLines();
    // Guards lines.back(), which is undefined on an empty vector.
    ASSERT_GE(lines.size(), 1u);
    EXPECT_TRUE(tall.cutShort());
    EXPECT_TRUE(endsWithDots(lines.back())) << lines.back();
    EXPECT_LE(tall.textBounds().bottom(), 60);
    EXPECT_LE(tall.textBounds().right(), 200);

    // A floor never lies above the field's own size.
    TextField small(10, 10, "tiny", "mulan", 8, 0);
    // At size 8 the floor equals the size, so the text cannot shrink at all; at 80 the floor is
    // 40, so it can shrink to half.
    EXPECT_EQ(small.minimumFontSize(), 8);
    TextField big(10, 10, "tiny", "mulan", 80, 0);
    EXPECT_EQ(big.minimumFontSize(), 40);
}

TEST_F(TextOnStage, FittedTextIsDrawnInsideItsBoxOnce) {
    auto field = std::make_shared<TextField>(120, 40, "one two three four five six seven", "mulan", 30, 0xFFFFFF);
    field->setPosition(300, 300);
    app().stage().addChild(field);
    // Three frames without a change, so the count of 1 below shows that fitting the text does not
    // make it draw again in each frame.
    app().stepFrames(3);
    EXPECT_EQ(field->layoutLines().size(), 1u);
    Ink ink = inkIn({300, 300, 120, 40});
    EXPECT_GE(ink.maxX, 0);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_EQ(field->renderCount(), 1);
    // Unlike textBounds(), these bounds are in stage coordinates: the field at 300, 300 spans 300
    // to 420 across and 300 to 340 down.
    const Rect drawn = field->drawnBounds(nullptr);
    EXPECT_GE(drawn.x, 300);
    EXPECT_LE(drawn.right(), 420);
    EXPECT_GE(drawn.y, 300);
    EXPECT_LE(drawn.bottom(), 340);
}

TEST_F(TextOnStage, DrawsSharpAtTheWindowsScale) {
    auto field = std::make_shared<TextField>(300, 60, "Hidden objects", "mulan", 24, 0xFFFFFF);
    app().stage().addChild(field);
    app().stepFrames(1);
    const Rect before = field->textBounds();
    // Pins the starting scale, so that the 2 below is known to come from the resize.
    EXPECT_EQ(field->pixelScale(), 1.0f);
    app().resizeWindow(2048, 1200);
    app().stepFrames(2);
    EXPECT_EQ(field->pixelScale(), 2.0f);
    // One draw at each scale: the second frame after the resize must reuse the texture made in the
    // first.
    EXPECT_EQ(field->renderCount(), 2);
    // Glyph sizes round differently on the finer pixel grid, so the logical size may move by a few
    // units.
    EXPECT_NEAR(field->textBounds().width, before.width, 3);  // same logical size, twice the pixels
    EXPECT_NEAR(field->textBounds().height, before.height, 3);
}
