/*
 * Builds, stacks, hides and tears down the widgets that the dialogs are made of. initializeWindow
 * runs on entry to a scene: shared widgets are made on the first successful call and only raised
 * on later ones, while title and game widgets are made anew each time. Kill has to run when such a
 * scene is left, or the next visit would add a second set. The order of adding to _gameS is the
 * drawing order, so the numbered sections cannot be shuffled freely. Buttons are also kept in
 * buttonAr, through which their touch listeners are attached and removed.
 */
#include "TWindowDisplay.h"

#include <algorithm>

#include "TGlobalClass.h"
#include "TWindowDisplayLayout.h"
#include "TWindowDisplayWidgets.h"
#include "vorn/Global.h"

using NB = TNonStateButton;
using namespace WindowWidgets;
using namespace WindowLayout;

namespace {

constexpr const char* FONT = "mulan";
// A light card behind the list-style samples, so the black silhouette reads on the dark frame;
// a little lower than a row, so it keeps clear of the rules above and below.
constexpr float SAMPLE_CARD = 56;
constexpr uint32_t SAMPLE_CARD_COLOUR = 0xEFE6D2;

}  // namespace

TWindowDisplay::TWindowDisplay() { _global = vorn::Global::getInstance(); }

TWindowDisplay::~TWindowDisplay() {
    // Takes away the handlers bound to this object, so a later event cannot call into a destroyed
    // dialog.
    platform::EventDispatcher::removeAllListenersOf(this);
    *alive_ = false;
}

std::string TWindowDisplay::lang(const std::string& key) { return TGlobalClass::getText(key); }

// Values in the language document lose their outer blanks on load, so the space before the name
// has to be added here. The closing text follows the name directly, without a space.
std::string TWindowDisplay::namedGreeting(const std::string& name) {
    return lang("T_welcome1_text") + " " + name + lang("T_tanda_seru");
}

std::string TWindowDisplay::plainGreeting() { return lang("T_welcome1_text") + " " + lang("T_welcome2_text"); }

// Picks a random tip from the elements of one name, avoiding the index last stored in the chosen
// history. The histories hold indices, not texts, and serve both lists: index 2 drawn from one
// list can also bar index 2 of the other.
std::string TWindowDisplay::chooseTip(bool arcade) {
    std::vector<std::string> tips;
    if (auto* doc = TGlobalClass::LanguageXMLList) {
        const char* name = arcade ? "Tips_text" : "Tips_text_extras";
        for (pugi::xml_node n : doc->child("data").children(name)) tips.emplace_back(n.text().as_string());
    }
    // Covers a missing document as well as a list without entries, and keeps RandomIndex from
    // being asked for an index into nothing.
    if (tips.empty()) return {};
    // Two histories, drawn at random for each tip, so a tip may follow itself once in a while.
    int& last = TGlobalClass::RandomRange(0, 1) == 1 ? lastTrivia : lastFunFact;
    // A single tip must leave here: once last is 0, the loop below could draw nothing but 0 and
    // would not end.
    if (tips.size() == 1) {
        last = 0;
        return tips[0];
    }
    int pick = TGlobalClass::RandomIndex(tips.size());
    // Draw again until the tip differs from the last one; with two or more tips this ends.
    while (pick == last) pick = TGlobalClass::RandomIndex(tips.size());
    // With three tips and last at 1, a draw of 1 is thrown away; a following draw of 2 is stored
    // here and returned.
    last = pick;
    return tips[pick];
}

// ---------------------------------------------------------------------------------------------
// Building

platform::TexturePtr TWindowDisplay::texture(const std::string& name) const {
    // Without an atlas the placeholder stands in, so the builders can still make and measure their
    // widgets.
    if (windowsAtlas) return windowsAtlas->getTexture(name);
    return platform::Texture::placeholder();
}

// The pivot is the middle of the box, so setPosition places the centre of the text. Touch is off
// so that a text lying on a slot does not take the touch meant for it. The field starts hidden and
// goes in front of what is already on the stage.
ExtendTextFieldPtr TWindowDisplay::makeText(float w, float h, const std::string& text, float size, uint32_t color) {
    auto t = std::make_shared<ExtendTextField>(static_cast<int>(w), static_cast<int>(h), text, FONT, size, color);
    t->setPivotX(w / 2);
    t->setPivotY(h / 2);
    t->setTouchable(false);
    t->setVisible(false);
    _global->_gameS->addChild(t);
    return t;
}

TNonStateButtonPtr TWindowDisplay::makeButton(const std::string& picture, const std::string& label, float size) {
    auto b = std::make_shared<TNonStateButton>(texture(picture), label, FONT, size, WHITE);
    // Centred on the picture alone, so the extent of the label cannot shift the button's middle.
    b->setPivotX(b->_image->width() / 2);
    b->setPivotY(b->_image->height() / 2);
    b->setVisible(false);
    _global->_gameS->addChild(b);
    // Being in this list is what gets the button its touch listener at the end of
    // initializeWindow; dropButton has to undo it.
    buttonAr.push_back(b);
    return b;
}

cSpritePtr TWindowDisplay::makePicture(const std::string& name) {
    auto p = std::make_shared<cSprite>(texture(name));
    // The size is read while the scale is still 1. Callers that scale the picture, as is done for
    // the star, do so afterwards, and it then shrinks about its centre.
    p->setPivotX(p->width() / 2);
    p->setPivotY(p->height() / 2);
    p->setVisible(false);
    _global->_gameS->addChild(p);
    return p;
}

// Adding the widget again puts it in front of its siblings, so a run of raise calls sets the
// stacking from back to front.
void TWindowDisplay::raise(const platform::DisplayObjectPtr& obj) {
    if (obj && _global->_gameS) _global->_gameS->addChild(obj);
}

void TWindowDisplay::put(const platform::DisplayObjectPtr& obj, float x, float y, bool visible) {
    if (!obj) return;
    obj->setPosition(x, y);
    obj->setVisible(visible);
}

void TWindowDisplay::initializeWindow(int sceneId) {
    // Create stays false on this way out, so the next call still does the full first build.
    if (!_global->_gameS) return;
    languageXML = TGlobalClass::LanguageXMLList;
    if (_global->unPurgedAsset) {
        // The atlas already held is kept when the manager has none to give.
        if (auto atlas = _global->unPurgedAsset->getTextureAtlas("window")) windowsAtlas = atlas;
    }
    // Read once at the start, because every "first" section below must agree; Create itself
    // changes only at the end.
    const bool first = !Create;
    const bool title = sceneId == vorn::Global::MAINMENU_ID;
    const bool game = sceneId == vorn::Global::GAMESCREEN_ID;

    if (first) {
        helpTitle.clear();
        helpInfo.clear();
        for (int i = 1; i <= 13; ++i) {
            helpTitle.push_back(lang("Help_Title_" + std::to_string(i)));
            helpInfo.push_back(lang("Help_Text_" + std::to_string(i)));
        }
        // Index 0 is a blank filler, so Match3_Items_1 sits at index 1 and Match3_Items_10 at
        // index 10. The help lists above have no filler: Help_Title_1 is at index 0.
        match3ItemType.assign(1, "");
        for (int i = 1; i <= 10; ++i) match3ItemType.push_back(lang("Match3_Items_" + std::to_string(i)));
    }

    if (_blackScreen) {
        // Raised before the rest, so the backdrop lies behind all the widgets that are added or
        // raised below.
        raise(_blackScreen);
        _blackScreen->setVisible(false);
    }

    // 1. The big frame.
    if (first) {
        widgetBG = makePicture("widget_BG");
        put(widgetBG, CX, CY, false);
        nextArrow = makeButton("arrow", "", 10);
        nextArrow->_text->setColor(0);
        nextArrow->idx = NB::NEXT_ARROW;
        prevArrow = makeButton("arrow", "", 10);
        prevArrow->_text->setColor(0);
        prevArrow->idx = NB::PREV_ARROW;
        // Mirroring both axes is a half turn about the centre pivot, so one arrow picture serves
        // both directions.
        prevArrow->setScaleX(-1);
        prevArrow->setScaleY(-1);
        star = makePicture("star");
        star->setScale(0.5f);
        star->setTouchable(false);
        // Made without makeText, so it gets no centre pivot: its position is that of a corner,
        // which suits the left-aligned text.
        starEarnedInfo = std::make_shared<ExtendTextField>(300, 150, "", FONT, 23, WHITE);
        starEarnedInfo->setHAlign(platform::HAlign::LEFT);
        starEarnedInfo->setTouchable(false);
        starEarnedInfo->setVisible(false);
        _global->_gameS->addChild(starEarnedInfo);
        buttonLeft = makeButton("button", lang("W_yes_button"), 30);
        buttonRight = makeButton("button", lang("W_no_button"), 30);
        uniButton = makeButton("button", lang("W_moregames_button"), 30);
        const float fw = widgetBG->width();
        widgetNotifMenu = makeText(fw, 50, lang("W_exit_title"), 40);
        widgetNotifInfo = makeText(fw - 100, 300, "", 30);
        notifMenu = makeText(fw, 70, lang("W_exit_title"), 40);
        notifInfo = makeText(fw, 150, "", 35);
    } else {
        // The frame comes first so that its buttons and texts land in front of it again.
        for (const platform::DisplayObjectPtr& w :
             widgets(widgetBG, buttonLeft, buttonRight, uniButton, widgetNotifMenu, widgetNotifInfo, notifMenu,
                     notifInfo, nextArrow, prevArrow, star, starEarnedInfo))
            raise(w);
    }

    // 2. The choice slots, samples and rows of the title screen.
    if (title) buildTitleWidgets();

    // 3. The achievement notice.
    if (first) {
        achievementNotif = std::make_shared<cSprite>(texture("small_widget_bg"));
        achievementNotif->setPivotX(achievementNotif->width() / 2);
        achievementNotif->setPivotY(achievementNotif->height() / 2);
        // The scale must be set before the size is read further down, because the texts are laid
        // out with the scaled size of the panel.
        achievementNotif->setScaleX(0.6f);
        achievementNotif->setScaleY(0.4f);
        achievementNotif->setTouchable(false);
        // The stage is 1024 wide, so x 1500 is off its right side. That is why the notice and its
        // texts can be left visible while parked here.
        achievementNotif->setPosition(1500, 200);
        _global->_gameS->addChild(achievementNotif);
        const float pw = achievementNotif->width(), ph = achievementNotif->height();
        // As an example, a scaled panel 120 high gives a title 40 high. Centred at y 170 it ends
        // at 190, where the info text begins; that text then runs down to 260 less the scaled
        // border.
        const float titleH = ph / 2 - 20;
        achievementNotifTitle = makeText(pw - 30, titleH, "", 30, GOLD);
        achievementNotifTitle->setPosition(1500, 200 - 30);
        achievementNotifTitle->setVisible(true);
        // The text takes the room between the title and the panel's border, so the two never
        // meet and the text stays on the panel.
        const float border = FRAME_BORDER * achievementNotif->scaleY();
        const float infoTop = 200 - 30 + titleH / 2, infoBottom = 200 + ph / 2 - border;
        achievementNotifInfo = makeText(pw - 110, infoBottom - infoTop, "", 20);
        achievementNotifInfo->setPosition(1500, (infoTop + infoBottom) / 2);
        achievementNotifInfo->setVisible(true);
    } else {
        raise(achievementNotif);
        raise(achievementNotifTitle);
        raise(achievementNotifInfo);
    }

    // 4. The pause dialog's rows.
    if (game) buildGameWidgets();

    // 5. The big frame's close button.
    if (first) {
        closeButton = makeButton("close_button", "", 30);
        // The frame's top right corner, moved inwards by the inset on both axes; y grows
        // downwards, so the top is CY minus half the height.
        put(closeButton, CX + BIG_W / 2 - CLOSE_INSET, CY - BIG_H / 2 + CLOSE_INSET, false);
    } else {
        raise(closeButton);
    }

    // 6. The campaign dialog's warning line.
    if (title) {
        // widgetBG can be used here because section 1 made it, in this call or an earlier one.
        redText = makeText(widgetBG->width() - 160, 150, "", 30, YELLOW);
    }

    // 7. The small frame.
    if (first) {
        const float fw = widgetBG->width();
        // These lines are added before the small frame, so the frame covers them where they
        // overlap. The raise branch below keeps the same order.
        arcadePercentageText = makeText(fw / 2 - 10, 100, "", 20);
        arcadeScoreText = makeText(fw / 2 - 20, 100, "", 20);
        arcadeBonusScoreText = makeText(fw / 2, 100, "", 20);
        arcadeBonusScoreTextSmall = makeText(fw / 2, 100, "", 20);
        smallWidgetBG = makePicture("small_widget_bg");
        put(smallWidgetBG, CX, CY, false);
        const float sw = smallWidgetBG->width();
        smallWidgetNotifMenu = makeText(sw, 50, lang("W_exit_title"), 40);
        smallWidgetNotifInfo = makeText(sw - 70, 150, "", 30);
        smallButtonLeft = makeButton("button", lang("W_yes_button"), 30);
        smallButtonRight = makeButton("button", lang("W_no_button"), 30);
        smallUniButton = makeButton("button", lang("W_moregames_button"), 27);
        smallCloseButton = makeButton("close_button", "", 30);
        put(smallCloseButton, CX + SMALL_W / 2 - CLOSE_INSET, CY - SMALL_H / 2 + CLOSE_INSET, false);
    } else {
        for (const platform::DisplayObjectPtr& w :
             widgets(arcadePercentageText, arcadeScoreText, arcadeBonusScoreText, arcadeBonusScoreTextSmall,
                     smallWidgetBG, smallWidgetNotifMenu, smallWidgetNotifInfo, smallButtonLeft, smallButtonRight,
                     smallUniButton, smallCloseButton))
            raise(w);
    }

    // 8. The score buttons, parked below the stage.
    if (game) {
        // Made on each game visit and dropped by killGameWidgets. Both labels are fixed text and
        // do not go through lang.
        leaderBoardBtn = makeButton("button", "Leaderboard", 27);
        leaderBoardBtn->idx = NB::LEADERBOARD_BUTTON;
        put(leaderBoardBtn, 400, 900, false);
        submitScoreBtn = makeButton("button", "Submit", 30);
        submitScoreBtn->idx = NB::SUBMIT_SCORE_BUTTON;
        put(submitScoreBtn, 624, 900, false);
    }

    // 9. The Extras page's mode buttons and the name entry.
    if (title) {
        classicButton = makeButton("button", lang("T_classic_text"), 25);
        classicButton->idx = NB::CLASSIC_BUTTON;
        memoryButton = makeButton("button", lang("T_memory_text"), 25);
        memoryButton->idx = NB::MEMORY_BUTTON;
        survivalButton = makeButton("button", lang("T_survival_text"), 25);
        survivalButton->idx = NB::SURVIVAL_BUTTON;
        flashButton = makeButton("button", lang("T_flash_text"), 23);
        flashButton->idx = NB::FLASH_BUTTON;
        magicLensBtn = makeButton("button", lang("T_lens_text"), 23);
        magicLensBtn->idx = NB::MAGICLENS_BUTTON;
        mirrorBtn = makeButton("button", lang("T_mirror_text"), 23);
        mirrorBtn->idx = NB::MIRRORED_BUTTON;

        // Still set only if the title widgets were not torn down since the last visit; the field
        // and its key listeners are then reused. Names are held to 12 characters out of unaccented
        // letters and the space.
        if (!inputName) {
            inputName = std::make_shared<platform::NativeTextInput>();
            inputName->setSize(NAME_FIELD_W, NAME_FIELD_H);
            inputName->setMaxChars(12);
            inputName->setRestrict("A-Za-z ");
            inputName->setBorder(true, WHITE);
            inputName->setFont(FONT, 30, WHITE);
            inputName->setVisible(false);
            inputName->addEventListener(platform::KeyboardEvent::KEY_UP, this, &TWindowDisplay::onKeyUp);
            inputName->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &TWindowDisplay::onKeyDown);
        }
    }

    // The listeners are keyed by owner and handler, so a second visit does not add them twice.
    for (auto& b : buttonAr) b->addEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::onButtonTouch);
    // The slots are quads outside buttonAr and have a handler of their own, so they are wired
    // separately, and only in the scene that builds them.
    if (title)
        for (auto& s : chooseSlotAr)
            s->addEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::chooseGameSetting);
    // Set last, once all the shared widgets exist; from now on they are raised instead of built.
    Create = true;
}

// Appends to the row lists without clearing them, so killTitleWidgets must have emptied them
// before a repeat visit; otherwise five rows would become ten. The single members, such as
// chooseSlot and playerName, are left pointing at the last item built.
void TWindowDisplay::buildTitleWidgets() {
    for (int i = 0; i < 5; ++i) {
        const float y = rowY(PROFILE_ROW_TOP, PROFILE_ROW_STEP, i);
        chooseSlot = std::make_shared<platform::Quad>(SLOT_W, SLOT_H, WHITE);
        chooseSlot->setPivotX(SLOT_W / 2);
        chooseSlot->setPivotY(SLOT_H / 2);
        // The slot starts see-through and serves as the touch area of its row, with the player
        // name drawn over it.
        chooseSlot->setAlpha(0);
        put(chooseSlot, CX, y, false);
        _global->_gameS->addChild(chooseSlot);
        chooseSlotAr.push_back(chooseSlot);
        playerName = makeText(SLOT_W - 60, 50, "", 30);
        playerName->setPosition(CX, y);
        playerNameAr.push_back(playerName);
        underline = std::make_shared<platform::Quad>(SLOT_W, RULE_H, 0x000000);
        underline->setPivotX(SLOT_W / 2);
        underline->setTouchable(false);
        // The rule has no vertical pivot, so y is its top edge. With a row centre at 200, a step
        // of 60 and a rule 2 high, it covers 228 to 230 and ends exactly half a step below the
        // centre.
        put(underline, CX, y + PROFILE_ROW_STEP / 2 - RULE_H, false);
        _global->_gameS->addChild(underline);
        underlineAr.push_back(underline);
    }
    // The cards are added before the two samples, so each sample is drawn in front of its card.
    // Looping over the members' addresses lets one body fill both.
    for (platform::QuadPtr* card : {&pictureCard, &silhouetteCard}) {
        *card = std::make_shared<platform::Quad>(SAMPLE_CARD, SAMPLE_CARD, SAMPLE_CARD_COLOUR);
        (*card)->setPivotX(SAMPLE_CARD / 2);
        (*card)->setPivotY(SAMPLE_CARD / 2);
        (*card)->setTouchable(false);
        (*card)->setVisible(false);
        _global->_gameS->addChild(*card);
    }
    picture = makePicture("apple");
    picture->setTouchable(false);
    silhouette = makePicture("silhouette");
    silhouette->setTouchable(false);
    word = makeText(100, 40, lang("W_apple_word"), 40);
    // The three key tables share one index with the three lists filled below, so entry i of
    // difficultyInfoAr explains entry i of difficultyTextAr. Reordering one table alone would mix
    // up the texts.
    const char* modeKeys[3] = {"W_by_picture", "W_by_silhouete", "W_by_word"};
    const char* diffKeys[3] = {"W_casual_difficulty", "W_normal_difficulty", "W_challenging_difficulty"};
    const char* infoKeys[3] = {"W_casual_info", "W_normal_info", "W_challenging_info"};
    for (int i = 0; i < 3; ++i) {
        modeText = makeText(200, 40, lang(modeKeys[i]), 30);
        modeTextAr.push_back(modeText);
        difficultyText = makeText(200, 40, lang(diffKeys[i]), 35);
        difficultyText->setHAlign(platform::HAlign::LEFT);
        difficultyTextAr.push_back(difficultyText);
        difficultyInfo = makeText(DIFFICULTY_INFO_W, DIFFICULTY_INFO_H, lang(infoKeys[i]), 25);
        difficultyInfo->setHAlign(platform::HAlign::LEFT);
        difficultyInfoAr.push_back(difficultyInfo);
    }
}

// Needs widgetBG for its width, so it can only run after section 1 of initializeWindow.
void TWindowDisplay::buildGameWidgets() {
    const float half = widgetBG->width() / 2;
    soundText = makeText(half, 40, lang("W_sound_text_only"), 25);
    soundButton = makeButton("button", lang("W_on_button"), 35);
    relaxText = makeText(half, 40, lang("W_relax_text_only"), 25);
    // The label is taken from the setting at build time; a later change of relaxModeOn does not
    // reach it from here.
    relaxButton = makeButton("button", lang(TGlobalClass::relaxModeOn ? "W_on_button" : "W_off_button"), 35);
}

// ---------------------------------------------------------------------------------------------
// Hiding and teardown

void TWindowDisplay::hideAllWindow(int sceneId) {
    const bool title = sceneId == vorn::Global::MAINMENU_ID;
    const bool game = sceneId == vorn::Global::GAMESCREEN_ID;
    // For other scene ids nothing is touched.
    if (!title && !game) return;
    hideAll(widgetBG, smallWidgetBG, buttonLeft, buttonRight, uniButton, closeButton, widgetNotifMenu, widgetNotifInfo,
            notifMenu, notifInfo, smallWidgetNotifMenu, smallWidgetNotifInfo, smallButtonLeft, smallButtonRight,
            smallUniButton, smallCloseButton, arcadePercentageText, arcadeScoreText, arcadeBonusScoreText);
    // The title scene also hides the arrows and the backdrop. In the game scene these keep their
    // state, so a backdrop that is showing stays until something else hides it.
    if (title) {
        hide(nextArrow);
        hide(prevArrow);
        hide(_blackScreen);
    } else {
        hide(arcadeBonusScoreTextSmall);
        hide(soundText);
        hide(soundButton);
        hide(starEarnedInfo);
    }
}

// Works on the owner's pointer itself, so that it ends up null. Pass a member, not an element of
// buttonAr: the erase would shift or end the element the reference stands for.
void TWindowDisplay::dropButton(TNonStateButtonPtr& button) {
    if (!button) return;
    // Left in the list, the button would be given a listener again at the next initializeWindow.
    buttonAr.erase(std::remove(buttonAr.begin(), buttonAr.end(), button), buttonAr.end());
    button->removeEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::onButtonTouch);
    button->removeFromParent(true);
    button.reset();
}

// Undoes buildTitleWidgets and the title sections of initializeWindow, leaving null pointers and
// empty lists for the next visit.
void TWindowDisplay::killTitleWidgets() {
    for (auto& s : chooseSlotAr) {
        s->removeEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::chooseGameSetting);
        s->removeFromParent(true);
    }
    for (auto& t : playerNameAr) t->removeFromParent(true);
    for (auto& u : underlineAr) u->removeFromParent(true);
    for (auto* list : {&modeTextAr, &difficultyTextAr, &difficultyInfoAr})
        for (auto& t : *list) t->removeFromParent(true);
    chooseSlotAr.clear();
    playerNameAr.clear();
    underlineAr.clear();
    modeTextAr.clear();
    difficultyTextAr.clear();
    difficultyInfoAr.clear();
    for (TNonStateButtonPtr* b : {&classicButton, &memoryButton, &survivalButton, &flashButton, &magicLensBtn, &mirrorBtn})
        dropButton(*b);
    // playerName, modeText, difficultyText and difficultyInfo still hold the last item of their
    // lists, which was taken off the stage above. redText and word are in no list, so this is
    // where they leave it.
    for (ExtendTextFieldPtr* t : {&redText, &word, &playerName, &modeText, &difficultyText, &difficultyInfo}) {
        if (*t) (*t)->removeFromParent(true);
        t->reset();
    }
    for (cSpritePtr* p : {&picture, &silhouette}) {
        if (*p) (*p)->removeFromParent(true);
        p->reset();
    }
    for (platform::QuadPtr* card : {&pictureCard, &silhouetteCard}) {
        if (*card) (*card)->removeFromParent(true);
        card->reset();
    }
    // Both were taken off the stage through their lists, so only these last references remain to
    // be dropped.
    chooseSlot.reset();
    underline.reset();
    if (inputName) {
        inputName->removeEventListener(platform::KeyboardEvent::KEY_UP, this, &TWindowDisplay::onKeyUp);
        inputName->removeEventListener(platform::KeyboardEvent::KEY_DOWN, this, &TWindowDisplay::onKeyDown);
        // Focus is given up while the field still exists. The null pointer afterwards makes
        // initializeWindow create a new field.
        inputName->releaseFocus();
        inputName.reset();
    }
}

// Undoes buildGameWidgets and section 8. Null entries are skipped, so it may also run when the
// game widgets were never built.
void TWindowDisplay::killGameWidgets() {
    for (ExtendTextFieldPtr* t : {&soundText, &relaxText}) {
        if (*t) (*t)->removeFromParent(true);
        t->reset();
    }
    for (TNonStateButtonPtr* b : {&soundButton, &relaxButton, &leaderBoardBtn, &submitScoreBtn}) dropButton(*b);
}

void TWindowDisplay::Kill(int sceneId) {
    // While start-up loading is under way the call does nothing, for listeners as well as widgets.
    if (onLoadProgress) return;
    // Shared buttons lose only their listener and stay on the stage; the next initializeWindow
    // attaches it again. This loop must end before the calls below, because dropButton erases from
    // the list it walks.
    for (auto& b : buttonAr) b->removeEventListener(platform::TouchEvent::TOUCH, this, &TWindowDisplay::onButtonTouch);
    if (sceneId == vorn::Global::MAINMENU_ID) killTitleWidgets();
    if (sceneId == vorn::Global::GAMESCREEN_ID) killGameWidgets();
}

// Passing through an empty text makes the second setText a real change, even though the final
// string is the old one. The copy has to be taken before the field is emptied.
void TWindowDisplay::reloadText(const ExtendTextFieldPtr& field) {
    if (!field) return;
    const std::string old = field->text();
    field->setText("");
    field->setText(old);
}
