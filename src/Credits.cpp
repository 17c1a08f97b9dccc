/*
 * Builds the credits overlay from fixed coordinates on a 1024 by 600 stage and works out how to
 * show the folder of the licence texts. init fills one container in drawing order and leaves it
 * hidden, so opening the panel means making creditsContainer visible; a tap hides it again and
 * Kill takes it apart. The folder line passes through three steps: licencesFolder finds the path,
 * shownFolder shortens the home part, and fitFolderName trims what is still too wide.
 */
#include "Credits.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "MainMenuScreen.h"
#include "Settings.h"
#include "platform/assets/AssetManager.h"
#include "vorn/Global.h"

namespace {

// The slant of the notes, in the display list's degrees (0.4 radians).
constexpr float SLANT = 0.4f * 57.29578f;

// With the widths below, the columns span 40 to 350, 362 to 672 and 690 to 1014, so a wider column
// would run into its neighbour.
constexpr float LEFT_X = 40, MIDDLE_X = 362, RIGHT_X = 690;
constexpr float COLUMN_W = 310, RIGHT_W = 324;
// Tops of the section titles. The names start TITLE_H lower, so the first row has its titles at
// 100 and its names at 140.
constexpr float FIRST_ROW_Y = 100, SECOND_ROW_Y = 250, THIRD_ROW_Y = 350;
constexpr float TITLE_H = 40, TEXT_SIZE = 20, TITLE_SIZE = 30;
// The field ends at 420 + 584 = 1004, which leaves the same margin of 20 on the right as the
// version line has on the left.
constexpr float LICENCES_X = 420, LICENCES_W = 584;

// With `left` false the field keeps its default alignment; the main title relies on that, and the
// licence line then sets its own.
ExtendTextFieldPtr addText(platform::Sprite& parent, float x, float y, float w, float h, const std::string& text,
                           float size, uint32_t color, bool left = true) {
    auto t = std::make_shared<ExtendTextField>(static_cast<int>(w), static_cast<int>(h), text, "mulan", size, color, true);
    if (left) t->setHAlign(platform::HAlign::LEFT);
    t->setPosition(x, y);
    parent.addChild(t);
    return t;
}

ExtendTextFieldPtr addSectionTitle(platform::Sprite& parent, float x, float y, float w, const std::string& text) {
    return addText(parent, x, y, w, TITLE_H, text, TITLE_SIZE, Credits::RED);
}

// Top alignment keeps the first name right under its title, however tall the box is.
ExtendTextFieldPtr addNames(platform::Sprite& parent, float x, float y, float w, float h, const std::string& text) {
    auto t = addText(parent, x, y, w, h, text, TEXT_SIZE, Credits::WHITE);
    t->setVAlign(platform::VAlign::TOP);
    return t;
}

// The folder shown as the player would type it: absolute, the home folder as "~".
std::string shownFolder(const std::string& dir) {
    // The error code makes these calls report failure instead of throwing; the folder is then
    // shown as it was given. weakly_canonical also accepts a path whose last parts do not exist.
    std::error_code ec;
    std::string shown = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec).string();
    if (ec || shown.empty()) shown = dir;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string h = std::string(home);
        // The home folder must match up to a separator: with /home/user as home, /home/user/data
        // becomes ~/data, while /home/user2/data stays whole.
        if (h != "/" && shown.compare(0, h.size(), h) == 0 && (shown.size() == h.size() || shown[h.size()] == '/'))
            shown = "~" + shown.substr(h.size());
    }
    return shown;
}

// Shows `folder` on one line of the field; a name too long loses its start to "...".
void fitFolderName(ExtendTextField& field, const std::string& folder) {
    std::string shown = folder;
    field.setText(shown);
    // Measures the text now in the field, so setText has to come before each check. Half a pixel
    // of overhang is tolerated on either side.
    auto fits = [&] {
        const auto r = field.textBounds();
        return field.layoutLines().size() == 1 && r.x >= -0.5f && r.x + r.width <= field.boxWidth() + 0.5f;
    };
    // Cuts from the front because the end of the path tells the most. It stops once eight bytes or
    // fewer are left, even if the text is still too wide, so the loop ends for any box.
    while (!fits() && shown.size() > 8) {
        // The first erase may take only the lead byte of a UTF-8 character; the inner loop then
        // drops its continuation bytes. For the two bytes C3 A9 it removes A9, so the text does
        // not start in the middle of a character.
        shown.erase(0, 1);
        while (!shown.empty() && (static_cast<unsigned char>(shown[0]) & 0xC0) == 0x80) shown.erase(0, 1);
        field.setText("..." + shown);
    }
}

template <class T>
void dropDisplay(std::shared_ptr<T>& obj) {
    if (obj) obj->removeFromParent(true);
    obj.reset();
}

}  // namespace

Credits::Credits() = default;

std::string Credits::licencesFolder() {
    return shownFolder((std::filesystem::path(platform::AssetManager::dataDir()) / "licenses").string());
}

// The container's listener holds the raw `this`, so it must not outlive the panel.
Credits::~Credits() { platform::EventDispatcher::removeAllListenersOf(this); }

void Credits::init() {
    if (!_global) _global = vorn::Global::getInstance();
    // A repeated init takes the old panel down first, so two never lie on the layer together.
    if (creditsContainer) Kill();
    // Without a game layer creditsContainer stays null, which Kill and onTouch both accept.
    if (!_global->_gameS) return;
    creditsContainer = std::make_shared<platform::Sprite>();
    _global->_gameS->addChild(creditsContainer);
    creditsContainer->addEventListener(platform::TouchEvent::TOUCH, this, &Credits::onTouch);
    auto& c = *creditsContainer;

    // The quad covers the whole stage, so any tap lands on the panel and none reaches the title.
    blackQuad = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    blackQuad->setAlpha(0.85f);
    c.addChild(blackQuad);
    creditsTitle = addText(c, 0, 10, 1024, 80, "CREDITS", 60, WHITE, false);

    producerTitle = addSectionTitle(c, LEFT_X, FIRST_ROW_Y, COLUMN_W, "PRODUCERS");
    producerText = addNames(c, LEFT_X, FIRST_ROW_Y + TITLE_H, COLUMN_W, 60,
                            "The Gloamstead Developers\nwith free software from Debian");

    // The logo comes from the title screen's atlas; without it the panel is built with no logo,
    // and that member stays null.
    if (auto& title = _global->_mainMenuScreen; title && title->titleAtlas) {
        logo = std::make_shared<platform::Image>(title->titleAtlas->getTexture("quillmoorlogo"));
        logo->setPosition(512 - logo->width() / 2, 85);
        c.addChild(logo);
    }
    rightsText = addText(c, MIDDLE_X, 218, COLUMN_W, 30, "Licences in the data folder", 22, WHITE);
    rightsText->setItalic(true);
    rightsText->setSkewX(SLANT);

    gameConceptTitle = addSectionTitle(c, LEFT_X, SECOND_ROW_Y, COLUMN_W, "GAME CONCEPT");
    gameConceptText = addNames(c, LEFT_X, SECOND_ROW_Y + TITLE_H, COLUMN_W, 30, "The Gloamstead Developers");
    leadArtistTitle = addSectionTitle(c, MIDDLE_X, SECOND_ROW_Y, COLUMN_W, "LEAD ARTIST");
    leadArtistText = addNames(c, MIDDLE_X, SECOND_ROW_Y + TITLE_H, COLUMN_W, 30, "Gloamstead content generator");

    programmersTitle = addSectionTitle(c, LEFT_X, THIRD_ROW_Y, COLUMN_W, "PROGRAMMERS");
    programmersText = addNames(c, LEFT_X, THIRD_ROW_Y + TITLE_H, COLUMN_W, 100,
                               "The Gloamstead Developers\nSDL2 family - zlib licence\npugixml, nlohmann/json - MIT");
    graphicArtistTitle = addSectionTitle(c, MIDDLE_X, THIRD_ROW_Y, COLUMN_W, "GRAPHIC ARTISTS");
    graphicArtisText = addNames(c, MIDDLE_X, THIRD_ROW_Y + TITLE_H, COLUMN_W, 60,
                                "Noto Color Emoji     Cabin\nLobster Two     Quicksand");

    BGM_SFXTitle = addSectionTitle(c, RIGHT_X, SECOND_ROW_Y, RIGHT_W, "BGM and SFX");
    BGM_SFXText = addNames(c, RIGHT_X, SECOND_ROW_Y + TITLE_H, RIGHT_W, 150,
                           "Lantern Calm - contentgen\nTile Chase - contentgen\n\n\n"
                           "The Gloamstead Developers\n(effects finished with SoX)");
    // Set in the two empty lines under the music credits.
    BGM_SFXInfo = addText(c, RIGHT_X + 12, SECOND_ROW_Y + TITLE_H + 50, RIGHT_W - 12, 50,
                          "Synthesised by our own content\ngenerator; no outside music.", 20, WHITE);
    BGM_SFXInfo->setSkewX(SLANT);

    versionText = addText(c, 20, 562, 600, 30, Settings::Name + "  v. " + Settings::Version, 20, WHITE);
    // Where the licence texts of the data folder this game runs from really are.
    licencesText = addText(c, LICENCES_X, 562, LICENCES_W, 30, "", 20, WHITE, false);
    // Right alignment keeps the end of the path at the margin while fitFolderName shortens its
    // start.
    licencesText->setHAlign(platform::HAlign::RIGHT);
    fitFolderName(*licencesText, licencesFolder());
    creditsContainer->setVisible(false);
}

// Only hides the panel, so it can be shown again without another init.
void Credits::onTouch(platform::TouchEvent& e) {
    if (creditsContainer && e.getTouch(creditsContainer.get(), platform::TouchPhase::BEGAN))
        creditsContainer->setVisible(false);
}

void Credits::Kill() {
    if (!creditsContainer) return;
    creditsContainer->removeEventListener(platform::TouchEvent::TOUCH, this, &Credits::onTouch);
    dropDisplay(blackQuad);
    dropDisplay(logo);
    // Goes through pointers to the members, so dropDisplay resets the members themselves and not
    // copies. A new text field has to be added here, or its member keeps the field after Kill.
    for (auto* t : {&creditsTitle, &producerTitle, &producerText, &rightsText, &gameConceptTitle, &gameConceptText,
                    &leadArtistTitle, &leadArtistText, &programmersTitle, &programmersText, &graphicArtistTitle,
                    &graphicArtisText, &BGM_SFXTitle, &BGM_SFXText, &BGM_SFXInfo, &versionText, &licencesText})
        dropDisplay(*t);
    dropDisplay(creditsContainer);
}
