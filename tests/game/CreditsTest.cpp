// The credits panel on the real title screen: opened by its button, closed by any tap, rebuilt
// closed at every title-screen visit.
#include "DialogTestSupport.h"

#include "AchievementScreen.h"
#include "Credits.h"
#include "Game.h"
#include "Settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace dialogtest;

namespace {

class CreditsTest : public DialogTest {
protected:
    Credits& credits() { return *h.global()._creditsScreen; }
    // The container is null while the title screen is not built, so it is tested before its
    // visibility.
    bool open() { return credits().creditsContainer && credits().creditsContainer->visible(); }
};

TEST_F(CreditsTest, ButtonOpensTheClosedPanelAndAnyTapClosesItWithoutReachingTheTitle) {
    auto& c = credits();
    ASSERT_TRUE(c.creditsContainer);
    EXPECT_FALSE(open());
    // Above the title screen's own displays, beneath the dialog backdrop.
    EXPECT_GT(layerIndex(c.creditsContainer), layerIndex(title().creditsButton));
    // Checked against two title displays, because the panel has to cover the texts as well as the
    // buttons.
    EXPECT_GT(layerIndex(c.creditsContainer), layerIndex(title().currentPlayerText));
    EXPECT_LT(layerIndex(c.creditsContainer), layerIndex(wd()._blackScreen));
    EXPECT_EQ(c.versionText->text(), Settings::Name + "  v. " + Settings::Version);
    EXPECT_EQ(c.creditsTitle->text(), "CREDITS");
    ASSERT_TRUE(c.logo);
    // The logo comes from the title screen's own atlas, so the texture pointers must be equal.
    EXPECT_EQ(c.logo->texture(), title().titleAtlas->getTexture("quillmoorlogo"));

    // Texts, picture and dark background are all tried, since a child that swallowed the tap would
    // keep the panel open.
    const platform::DisplayObjectPtr closers[] = {c.versionText, c.creditsTitle, c.logo, c.blackQuad};
    for (const auto& where : closers) {
        // The panel is opened afresh for each target, because the tap before has closed it.
        tapOn(h, title().creditsButton);
        ASSERT_TRUE(open());
        tapOn(h, where);
        EXPECT_FALSE(open());
    }
    // While open, a tap on PLAY only closes the panel.
    tapOn(h, title().creditsButton);
    tapOn(h, title().playButton);
    EXPECT_FALSE(open());
    // PLAY lies under the panel. A hidden backdrop and an active state of 0 show that the tap did
    // not get through and open a dialog.
    EXPECT_FALSE(backdropShown());
    EXPECT_EQ(wd().activeState, 0u);
}

TEST_F(CreditsTest, EveryLineFitsItsBoxAndTheSectionsKeepTheirLook) {
    auto& c = credits();
    const ExtendTextFieldPtr sections[] = {c.producerTitle, c.gameConceptTitle, c.leadArtistTitle,
                                           c.programmersTitle, c.graphicArtistTitle, c.BGM_SFXTitle};
    for (const auto& t : sections) {
        EXPECT_EQ(t->color(), Credits::RED) << t->text();
        EXPECT_FLOAT_EQ(t->fontSize(), 30) << t->text();
    }
    const ExtendTextFieldPtr all[] = {c.creditsTitle,    c.producerTitle,    c.producerText,       c.rightsText,
                                      c.gameConceptTitle, c.gameConceptText, c.leadArtistTitle,    c.leadArtistText,
                                      c.programmersTitle, c.programmersText, c.graphicArtistTitle, c.graphicArtisText,
                                      c.BGM_SFXTitle,    c.BGM_SFXText,      c.BGM_SFXInfo,        c.versionText};
    for (const auto& t : all) {
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->bold()) << t->text();
        // The heading is the one text left out of the alignment check.
        if (t != c.creditsTitle) {
            EXPECT_EQ(t->hAlign(), platform::HAlign::LEFT) << t->text();
        }
        // No credit wraps or is clipped.
        const auto lines = std::count(t->text().begin(), t->text().end(), '\n') + 1;
        // The line breaks written into the text plus one give the intended number of lines. A text
        // with one break must lay out as two; a third would mean that it wrapped.
        EXPECT_EQ(static_cast<long>(t->layoutLines().size()), lines) << t->text();
        const auto r = t->textBounds();
        // Measured in the field's own coordinates against its box, with half a pixel for rounding.
        EXPECT_LE(r.x + r.width, t->boxWidth() + 0.5f) << t->text();
        EXPECT_LE(r.y + r.height, t->boxHeight() + 0.5f) << t->text();
        const auto g = t->getBounds(nullptr);
        // Now measured with getBounds(nullptr) against 1024 by 600, since a text can fit its box
        // while the box itself reaches past the edge.
        EXPECT_LE(g.x + g.width, 1024.5f) << t->text();
        EXPECT_LE(g.y + g.height, 600.5f) << t->text();
    }
    EXPECT_EQ(c.programmersText->vAlign(), platform::VAlign::TOP);
    EXPECT_EQ(c.BGM_SFXText->vAlign(), platform::VAlign::TOP);
    EXPECT_TRUE(c.rightsText->italic());
}

TEST_F(CreditsTest, TheLicencesLineNamesTheFolderOfTheDataTheGameFound) {
    auto& c = credits();
    ASSERT_TRUE(c.licencesText);
    const std::string shown = c.licencesText->text();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(c.licencesText->layoutLines().size(), 1u) << shown;
    const auto r = c.licencesText->textBounds();
    // The left edge is checked too, because a name that is too long could stick out on either
    // side.
    EXPECT_GE(r.x, -0.5f) << shown;
    EXPECT_LE(r.x + r.width, c.licencesText->boxWidth() + 0.5f) << shown;
    EXPECT_LE(c.licencesText->getBounds(nullptr).right(), 1024.5f);
    // A long name loses only its start; what is left is the end of the real folder's name.
    const std::string full = Credits::licencesFolder();
    // A search that may start only at position 0 is a test for a prefix. The three dots are cut
    // off, so ".../a/b" leaves "/a/b"; a name without them is compared whole.
    const std::string tail = shown.rfind("...", 0) == 0 ? shown.substr(3) : shown;
    EXPECT_TRUE(shown.rfind("...", 0) == 0 || shown == full) << shown;
    // Has to hold before the subtraction below. The sizes are unsigned, so a longer tail would
    // wrap round to a huge start index and substr would throw.
    ASSERT_LE(tail.size(), full.size());
    EXPECT_EQ(full.substr(full.size() - tail.size()), tail);
    std::string folder = full;
    // The filesystem library does not expand "~", so the home directory is put in its place before
    // the lookup.
    if (folder.rfind("~", 0) == 0 && std::getenv("HOME")) folder = std::getenv("HOME") + folder.substr(1);
    // Looking for a known file proves more than looking for the folder, which could exist and be
    // empty.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "fonts-noto-color-emoji.txt")) << folder;
}

TEST_F(CreditsTest, LeavingTheTitleEndsThePanelAndComingBackShowsANewClosedOne) {
    tapOn(h, title().creditsButton);
    ASSERT_TRUE(open());
    // Weak pointers watch the first panel without keeping it alive. Members that are merely
    // cleared would not show whether another owner still holds it.
    std::weak_ptr<platform::Sprite> first = credits().creditsContainer;
    std::weak_ptr<ExtendTextField> firstVersion = credits().versionText;
    // The open panel is not in the way of a screen change started elsewhere.
    h.game().fadeToScreen(h.global()._achievementScreen);
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(credits().creditsContainer);
    EXPECT_FALSE(credits().versionText || credits().blackQuad || credits().logo);
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstVersion.expired());

    h.game().fadeToScreen(h.global()._mainMenuScreen);
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(credits().creditsContainer);
    // The previous visit was left with the panel open, and that state must not carry over.
    EXPECT_FALSE(open());
    int panels = 0;
    // Each comparison adds 0 or 1, so the sum is the number of times the panel hangs in the layer.
    for (const auto& child : h.global()._gameS->children()) panels += child == credits().creditsContainer;
    EXPECT_EQ(panels, 1);
    // Opening and closing once more shows that the new panel has working handlers of its own.
    tapOn(h, title().creditsButton);
    EXPECT_TRUE(open());
    tapOn(h, credits().versionText);
    EXPECT_FALSE(open());
}

}  // namespace
