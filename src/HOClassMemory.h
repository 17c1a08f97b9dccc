#pragma once
#include <memory>

#include "HOClass.h"
#include "platform/display/TextField.h"

// The Memory round: the whole list is laid out large while the player memorises it, then hidden;
// every listed item can be found at any time, and a counter in the list panel shows the finds.
class HOClassMemory : public HOClass {
public:
    void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) override;
    void setListedItems() override;
    // true: the memorise layout above the dialog backdrop; false: every entry hidden at the list's
    // centre (still shown to tap judging, so every item stays findable).
    void setMemoryList(bool show);
    // Every entry out of sight below the stage (while a help page is up).
    void moveDisplayItems();
    void setDisplayedItems() override;
    void Kill() override;
    void reload() override { setDisplayedItems(); }

    std::shared_ptr<platform::TextField> itemsFoundText;

private:
    bool wordList() const;
};
