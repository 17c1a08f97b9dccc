#pragma once
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "HOClass.h"
#include "platform/display/TextField.h"

// The Item Hunt round: the first 20 normal items of the scene's category set, all wanted at
// once in any order; the list panel shows "Find <category>" and the count in place of pictures.
class HOClassSpecial : public HOClass {
public:
    static constexpr int SCENES = 15;

    void initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) override;
    void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) override;
    void setListedItems() override;
    void setDisplayedItems() override;
    void Kill() override;
    void reload() override { setDisplayedItems(); }

    // The counter's text for the current numbers.
    std::string counterText() const;

    std::vector<std::string> sceneCategories;
    std::shared_ptr<platform::TextField> itemsFoundText;
    const pugi::xml_document* languageXML = nullptr;
};
