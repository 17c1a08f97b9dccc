#pragma once
#include <memory>
#include <string>

#include "platform/display/Image.h"
#include "platform/display/Texture.h"

#include <pugixml.hpp>

namespace vorn { class Global; }

// Base of the dialog object: loads the level list, the language file and the dialog atlas, and
// owns the backdrop every dialog shares.
class TWindow {
public:
    TWindow();
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Queues the level list and the language file, then the atlas; `init` follows when it is in.
    void startLoad();
    // The atlas is in: builds the backdrop and tells the title screen the dialogs are ready.
    void init();

    // Drops the blanks around every value of the language file, as the file's rules ask.
    static void trimLanguageValues(pugi::xml_document& doc);

    vorn::Global* _global = nullptr;
    bool onLoadProgress = false;
    platform::TextureAtlasPtr windowsAtlas;
    // The backdrop: a black full-stage quad at alpha 0.8; a dialog is modal while it is visible.
    platform::QuadPtr _blackScreen;
    // Set when a file the dialogs cannot run without is missing; start-up stops with it.
    std::string loadError;

    static constexpr const char* ARCADE_FILE = "data/arcade.xml";
    static constexpr const char* LANGUAGE_FILE = "data/English.xml";

protected:
    // Keeps delayed load callbacks from reaching a dialog object that is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
    void onFilesLoaded();
    void fatal(const std::string& file, const std::string& reason);
};
