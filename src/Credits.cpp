#include "Credits.h"

#include "MainMenuScreen.h"
#include "Settings.h"
#include "vorn/Global.h"

namespace {
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED = 0xFF0000;

ExtendTextFieldPtr addText(platform::Sprite& parent, float x, float y, float w, float h, const std::string& text,
                           float size, uint32_t color, bool left = true) {
    auto t = std::make_shared<ExtendTextField>(static_cast<int>(w), static_cast<int>(h), text, "mulan", size, color, true);
    if (left) t->setHAlign(platform::HAlign::LEFT);
    t->setPosition(x, y);
    t->setTouchable(false);
    parent.addChild(t);
    return t;
}
}  // namespace

Credits::Credits() = default;

Credits::~Credits() { platform::EventDispatcher::removeAllListenersOf(this); }

void Credits::init() {
    if (!_global) _global = vorn::Global::getInstance();
    if (creditsContainer) Kill();
    creditsContainer = std::make_shared<platform::Sprite>();
    _global->_gameS->addChild(creditsContainer);
    creditsContainer->addEventListener(platform::TouchEvent::TOUCH, this, &Credits::onTouch);
    auto& c = *creditsContainer;

    blackQuad = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    blackQuad->setAlpha(0.85f);
    c.addChild(blackQuad);
    creditsTitle = addText(c, 0, 10, 1024, 70, "CREDITS", 60, WHITE, false);

    addText(c, 60, 100, 280, 40, "PRODUCERS", 30, RED);
    addText(c, 60, 140, 280, 60, "Mara Quill\nTobias Fenwright", 24, WHITE);
    if (auto& title = _global->_mainMenuScreen; title && title->titleAtlas) {
        auto logo = std::make_shared<platform::Image>(title->titleAtlas->getTexture("quillmoorlogo"));
        logo->setPosition(402, 90);
        logo->setTouchable(false);
        c.addChild(logo);
    }
    auto rights = addText(c, 362, 225, 300, 30, "All rights reserved.", 22, WHITE);
    rights->setItalic(true);
    rights->setSkewX(0.4f * 57.29578f);
    addText(c, 60, 230, 280, 40, "GAME CONCEPT", 30, RED);
    addText(c, 60, 270, 280, 30, "Elsbeth Varrow", 24, WHITE);
    addText(c, 380, 260, 280, 40, "LEAD ARTIST", 30, RED);
    addText(c, 380, 300, 280, 30, "Corwin Ashdale", 24, WHITE);
    addText(c, 60, 340, 280, 40, "PROGRAMMERS", 30, RED);
    auto programmers = addText(c, 60, 380, 280, 100, "Idris Hallam\nPenny Mortlake\nJonas Reeve", 24, WHITE);
    programmers->setVAlign(platform::VAlign::TOP);
    addText(c, 380, 340, 300, 40, "GRAPHIC ARTISTS", 30, RED);
    addText(c, 380, 380, 300, 60, "Lena Brook      Otto Vane\nSara Kell      Finn Dorr", 24, WHITE);
    addText(c, 700, 260, 300, 40, "BGM and SFX", 30, RED);
    auto music = addText(c, 700, 300, 300, 200,
                         "Lantern Road - Ada Moss\nQuiet Hollow - Ada Moss\n\n\nRowan Pike\n(Pike Sound Works)", 22, WHITE);
    music->setVAlign(platform::VAlign::TOP);
    auto note = addText(c, 700, 350, 300, 50, "Music licensed from the composer.", 20, WHITE);
    note->setSkewX(0.4f * 57.29578f);
    versionText = addText(c, 20, 560, 600, 30, Settings::Name + "  v. " + Settings::Version, 20, WHITE);
    creditsContainer->setVisible(false);
}

void Credits::onTouch(platform::TouchEvent& e) {
    if (creditsContainer && e.getTouch(creditsContainer.get(), platform::TouchPhase::BEGAN))
        creditsContainer->setVisible(false);
}

void Credits::Kill() {
    if (!creditsContainer) return;
    creditsContainer->removeEventListener(platform::TouchEvent::TOUCH, this, &Credits::onTouch);
    creditsContainer->removeFromParent(true);
    creditsContainer.reset();
    blackQuad.reset();
    creditsTitle.reset();
    versionText.reset();
}
