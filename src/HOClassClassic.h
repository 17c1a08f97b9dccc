#pragma once
#include <string>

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
    void setUnusedIfEmpty();

    // One word of an anagram entry, shuffled by one of the three rules (never left unchanged
    // unless no rule can change it).
    static std::string scrambleWord(const std::string& word);
    static std::string scrambleText(const std::string& text);

private:
    bool onBonus() const;
    void drawList(int count);
    bool resumed_ = false;
};
