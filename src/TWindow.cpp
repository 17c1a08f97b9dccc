/*
 * Loads what the dialogs need in two stages, then either opens the way for the title screen or
 * quits. startLoad queues the level list and the language file, onFilesLoaded checks and publishes
 * them and queues the atlas, and init builds the backdrop and starts a waiting title screen. Both
 * later stages run from a load callback at progress 1. onLoadProgress stays true from startLoad
 * until init has the atlas, so a failed load leaves it set.
 */
#include "TWindow.h"

#include <pugixml.hpp>

#include "GameScreen.h"
#include "MainMenuScreen.h"
#include "TGlobalClass.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "vorn/Global.h"

namespace {
// Errors are looked up by stem, so data/arcade.xml is asked for as "arcade"; the first match wins.
std::string reasonFor(const platform::AssetManager& manager, const std::string& stem) {
    for (const auto& e : manager.errors())
        if (e.stem == stem) return e.reason;
    return "not found";
}

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}
}  // namespace

TWindow::TWindow() = default;
TWindow::~TWindow() = default;

void TWindow::trimLanguageValues(pugi::xml_document& doc) {
    for (pugi::xml_node key : doc.child("data").children()) {
        if (key.type() != pugi::node_element) continue;
        pugi::xml_text text = key.text();
        if (!text) continue;
        const std::string value = text.as_string();
        const std::string clean = trimmed(value);
        // An all-blank value ends up empty, and values without outer blanks are not rewritten.
        if (clean != value) text.set(clean.c_str());
    }
}

void TWindow::startLoad() {
    if (!_global) _global = vorn::Global::getInstance();
    onLoadProgress = true;
    auto manager = _global->unPurgedAsset;
    if (!manager) {
        fatal(ARCADE_FILE, "no asset manager");
        return;
    }
    manager->enqueue(ARCADE_FILE);
    manager->enqueue(LANGUAGE_FILE);
    // The callback holds a raw this, so it first locks the token, which fails once the object has
    // been destroyed.
    std::weak_ptr<bool> alive = alive_;
    manager->loadQueue([this, alive](double progress) {
        if (progress >= 1 && alive.lock()) onFilesLoaded();
    });
}

void TWindow::onFilesLoaded() {
    auto& manager = *_global->unPurgedAsset;
    pugi::xml_document* arcade = manager.getXml("arcade");
    if (!arcade || !arcade->document_element()) {
        fatal(ARCADE_FILE, reasonFor(manager, "arcade"));
        return;
    }
    pugi::xml_document* language = manager.getXml("English");
    if (!language || !language->child("data")) {
        fatal(LANGUAGE_FILE, language ? "no root element 'data'" : reasonFor(manager, "English"));
        return;
    }
    // Trimmed in place before the pointer is published, so readers of LanguageXMLList get the
    // trimmed values.
    trimLanguageValues(*language);
    if (_global->gameScreen) _global->gameScreen->arcadeXML = arcade;
    TGlobalClass::LanguageXMLList = language;

    manager.enqueue(_global->graphicsPath + "window.ean", _global->graphicsPath + "window.xml");
    std::weak_ptr<bool> alive = alive_;
    manager.loadQueue([this, alive](double progress) {
        if (progress >= 1 && alive.lock()) init();
    });
}

void TWindow::init() {
    windowsAtlas = _global->unPurgedAsset->getTextureAtlas("window");
    // An atlas pointer is not enough: an error recorded under the same stem also stops start-up.
    if (!windowsAtlas || _global->unPurgedAsset->hasError("window")) {
        fatal(_global->graphicsPath + "window.ean", reasonFor(*_global->unPurgedAsset, "window"));
        return;
    }
    platform::App::instance().requestGarbageCollection();
    onLoadProgress = false;
    _blackScreen = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    _blackScreen->setAlpha(0.8f);
    _blackScreen->setVisible(false);
    if (_global->_gameS) _global->_gameS->addChild(_blackScreen);
    _global->windowLoaded = true;
    // The title screen may have become current before the dialogs were ready: it builds now.
    if (_global->currentSceneID == vorn::Global::MAINMENU_ID && _global->_mainMenuScreen)
        _global->_mainMenuScreen->Start();
}

// Returns to its caller after asking the app to quit, so callers must return at once to avoid
// using the missing data.
void TWindow::fatal(const std::string& file, const std::string& reason) {
    loadError = "The game cannot start: " + file + " could not be loaded (" + reason + ").";
    platform::log::error(loadError);
    if (platform::App::exists()) platform::App::instance().quit();
}
