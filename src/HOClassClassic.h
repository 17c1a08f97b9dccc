#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "HOClass.h"

// The round of Classic, its six variants and the bonus levels: draws the list through the
// classic pool, lists whole multiples groups in the word style, fills the slots (one in a bonus
// level) and scores bonus finds.
class HOClassClassic : public HOClass {
public:
    void initHOItems(int pack, int count, const platform::TextureAtlasPtr& atlas) override;
    void initUIObjects(const platform::TextureAtlasPtr& atlas, int listStyle, int gameMode) override;
    void setDisplayedItems() override;
    void addScore() override;
    void Kill() override;
    void setUnusedIfEmpty();

    // The Night darkness: its opacity and colour, and the light's size on screen at zoom 1.
    static constexpr float NIGHT_DARKNESS = 0.8f;
    static constexpr uint32_t NIGHT_COLOR = 0x000000;
    static constexpr float NIGHT_LIGHT = 200;
    // Has the light's first pictures made while the level loads (its darkness is built in one frame).
    static void prepareNight();

    // The light well behind each silhouette slot, when the picture for it is missing.
    static constexpr float LIST_WELL_W = 132;
    static constexpr float LIST_WELL_H = 108;
    static constexpr uint32_t LIST_WELL_COLOR = 0xE8D9B5;
    // The wells of a silhouette list, one per slot in use.
    std::vector<platform::DisplayObjectPtr> listWells;

    // One word of an anagram entry, shuffled by one of the three rules (never left unchanged
    // unless no rule can change it).
    static std::string scrambleWord(const std::string& word);
    static std::string scrambleText(const std::string& text);

private:
    bool onBonus() const;
    // Whether this round may list normal item k (Half Baked keeps out items without usable halves).
    bool listable(int k) const;
    void drawList(int count);
    void buildListWells();
    bool resumed_ = false;
};
