// Boots the real game headless and opens every screen, dialog and play screen with the longest
// texts it can show; fails when a text leaves its box or the stage, when two texts overlap, when
// a text runs into a picture, rule or button beside it, or when a dialog's parts leave its frame.
// GLOAMSTEAD_LAYOUT_SHOTS=<folder> keeps a picture of every screen checked.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Achievement.h"
#include "AdsClass.h"
#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "HOClass.h"
#include "HOClassClassic.h"
#include "HOClassExpress.h"
#include "HOClassMemoryFlash.h"
#include "HOClassSpecial.h"
#include "LayoutCheck.h"
#include "MainMenuScreen.h"
#include "Match3Board.h"
#include "Match3MiniGame.h"
#include "PlaySupport.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowDisplayLayout.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "support/GameHarness.h"
#include "vorn/Global.h"

using namespace layoutcheck;
using TS = TWindowState;

namespace {

// The widest name the name field lets a player type.
const std::string LONGEST_NAME = "WWWWWWWWWWWW";

// Dereferences the global without a null check, so it is usable only while the game has a window
// display; `SetUp` boots the game before any test body runs.
TWindowDisplay& wd() { return *TGlobalClass::_windowDisplay; }

// gtest builds a new fixture, and so a new harness, for each test. Much of the state the tests
// write is static, in `TSaveGame`, `TGlobalClass` and `ScoreManager`, so every test sets the
// profile and scores it relies on itself. The usual order is to set state, show a window, call
// `expectDialog` or `expectClean`, then close the window so that nothing visible leaks into the
// next check.
class LayoutTest : public ::testing::Test {
protected:
    // A fatal failure in `SetUp` makes gtest skip the test body, which uses screens and widgets
    // without checking that they exist.
    void SetUp() override { ASSERT_TRUE(h.boot()); }

    // Names for the widgets a failure message can point at.
    std::map<const platform::DisplayObject*, std::string> names() {
        // Keyed by raw address, so the map holds good only while the widgets live. `expectClean`
        // asks for a new one at each scan, which picks up texts created since the last; a text
        // missing from it is still checked and is reported as "a text".
        std::map<const platform::DisplayObject*, std::string> n;
        // A generic lambda, because the widgets come in different pointer types. Null ones are
        // passed over, so the map can be built on whichever screen is up.
        auto add = [&](const auto& obj, const std::string& name) {
            if (obj) n[obj.get()] = name;
        };
        auto& w = wd();
        add(w.widgetNotifMenu, "widgetNotifMenu");
        add(w.widgetNotifInfo, "widgetNotifInfo");
        add(w.notifMenu, "notifMenu");
        add(w.notifInfo, "notifInfo");
        add(w.arcadePercentageText, "arcadePercentageText");
        add(w.arcadeScoreText, "arcadeScoreText");
        add(w.arcadeBonusScoreText, "arcadeBonusScoreText");
        add(w.arcadeBonusScoreTextSmall, "arcadeBonusScoreTextSmall");
        add(w.smallWidgetNotifMenu, "smallWidgetNotifMenu");
        add(w.smallWidgetNotifInfo, "smallWidgetNotifInfo");
        add(w.starEarnedInfo, "starEarnedInfo");
        add(w.achievementNotifTitle, "achievementNotifTitle");
        add(w.achievementNotifInfo, "achievementNotifInfo");
        add(w.word, "word");
        add(w.redText, "redText");
        add(w.soundText, "soundText");
        add(w.relaxText, "relaxText");
        for (std::size_t i = 0; i < w.playerNameAr.size(); ++i) add(w.playerNameAr[i], "playerNameAr[" + std::to_string(i) + "]");
        for (std::size_t i = 0; i < w.modeTextAr.size(); ++i) add(w.modeTextAr[i], "modeTextAr[" + std::to_string(i) + "]");
        for (std::size_t i = 0; i < w.difficultyTextAr.size(); ++i)
            add(w.difficultyTextAr[i], "difficultyTextAr[" + std::to_string(i) + "]");
        for (std::size_t i = 0; i < w.difficultyInfoAr.size(); ++i)
            add(w.difficultyInfoAr[i], "difficultyInfoAr[" + std::to_string(i) + "]");
        // The label is named, not the button, because the scan records text fields. All these
        // labels share one name, and the quoted text in the failure message tells them apart.
        for (auto* b : {&w.buttonLeft, &w.buttonRight, &w.uniButton, &w.smallButtonLeft, &w.smallButtonRight,
                        &w.smallUniButton, &w.soundButton, &w.relaxButton, &w.classicButton, &w.memoryButton,
                        &w.survivalButton, &w.flashButton, &w.magicLensBtn, &w.mirrorBtn})
            if (*b) add((*b)->_text, "label of a dialog button");
        auto& g = h.global();
        if (auto& t = g._mainMenuScreen) {
            add(t->currentPlayerText, "currentPlayerText");
            add(t->changePlayerText, "changePlayerText");
            add(t->playText, "playText");
            add(t->extrasText, "extrasText");
            add(t->exitText, "exitText");
        }
        if (auto& s = g.gameScreen) {
            add(s->penaltyText, "penaltyText");
            add(s->hintText, "hintText");
            add(s->startText, "startText");
            // The find list belongs to the current round, and the screen may exist before a round
            // does.
            if (auto& r = s->_HOClass)
                for (std::size_t i = 0; i < r->itemTextUIAr.size(); ++i)
                    add(r->itemTextUIAr[i], "find-list entry " + std::to_string(i));
        }
        add(ScoreManager::scoreDisplayText, "score");
        if (auto& m = g._match3Screen) {
            for (std::size_t i = 0; i < m->targetPreviewTextAr.size(); ++i)
                add(m->targetPreviewTextAr[i], "target counter " + std::to_string(i));
            add(m->moveLeftText, "moveLeftText");
            add(m->plusMoveInfo, "plusMoveInfo");
            add(m->outOfMovesText, "outOfMovesText");
            add(m->noPossibleMovesText, "noPossibleMovesText");
            add(m->levelCompleteText, "levelCompleteText");
            for (auto& t : m->tileScoreTextAr) add(t, "score popup");
        }
        return n;
    }

    // The bounds are read at the moment of the call, so build a part after its window is shown and
    // laid out. `label` is needed where a button's text is not a child of the button: a text under
    // the object is exempt from the collision check anyway, any other only if it is given here.
    static Part part(const std::string& name, const platform::DisplayObjectPtr& obj,
                     const platform::DisplayObjectPtr& label = nullptr) {
        return Part{name, obj.get(), obj ? obj->getBounds(nullptr) : platform::Rect{}, label.get()};
    }
    // The frame's panel less its painted border: where a dialog's parts belong.
    static platform::Rect inner(const platform::DisplayObjectPtr& panel, float border = 20) {
        // The border comes off all four sides: a panel at (100, 50) of 400 x 300 with a border of
        // 20 gives (120, 70) and 360 x 260.
        platform::Rect r = panel->getBounds(nullptr);
        return {r.x + border, r.y + border, r.width - 2 * border, r.height - 2 * border};
    }
    // The frame buttons on show, as parts.
    std::vector<Part> shownButtons() {
        std::vector<Part> parts;
        auto& w = wd();
        // Holds the addresses of the button pointers, so the loop below can test each for null
        // before it uses it.
        const std::pair<const char*, TNonStateButtonPtr*> buttons[] = {
            {"buttonLeft", &w.buttonLeft},       {"buttonRight", &w.buttonRight},       {"uniButton", &w.uniButton},
            {"smallButtonLeft", &w.smallButtonLeft}, {"smallButtonRight", &w.smallButtonRight},
            {"smallUniButton", &w.smallUniButton}, {"soundButton", &w.soundButton}, {"relaxButton", &w.relaxButton},
        };
        // A child's index in this layer is its drawing order, so comparing indices tells which
        // buttons stand above the dimming screen. `Scan::onTop` makes the same choice for texts;
        // without it, the buttons of a dialog lying under another would be held to the upper one's
        // frame.
        auto& layer = *h.global()._gameS;
        const bool dimmed = w._blackScreen && w._blackScreen->visible();
        // With no backdrop the threshold is -1, which every real child index exceeds, so all
        // visible buttons count.
        const int backdrop = dimmed ? layer.getChildIndex(w._blackScreen.get()) : -1;
        for (const auto& [name, b] : buttons)
            if (*b && (*b)->visible() && layer.getChildIndex(b->get()) > backdrop) parts.push_back(part(name, *b));
        return parts;
    }

    // Row i of a list above its rule: the row's texts and sample stay in it.
    static Region row(std::size_t i, float step, std::vector<const platform::DisplayObject*> members) {
        // A rule closes its row from below, so the row reaches up from the rule's top edge by one
        // step less the thickness of the rule above. With a step of 100, a rule 4 thick and its
        // top at y 300, the row runs from 204 to 300, and 204 is where the previous rule, at 200,
        // ends.
        const platform::Rect rule = wd().underlineAr[i]->getBounds(nullptr);
        const float h = step - WindowLayout::RULE_H;
        return Region{"row " + std::to_string(i), {rule.x, rule.y - h, rule.width, h}, std::move(members)};
    }

    // Scans the stage and reports every fault of `check`.
    void expectClean(Check check) {
        // Texts are measured after these two frames, while the parts and frame in `check` keep the
        // bounds they had when the caller built them. The two agree only for things that stand
        // still.
        h.step(2);
        Scan scan(names());
        // The whole stage is scanned, dimmed texts included. Those are still checked against their
        // own box and the stage, but the overlap, part and frame checks use just the texts above
        // the backdrop.
        scan.run(platform::App::instance().stage(), wd()._blackScreen.get());
        if (const char* dir = std::getenv("GLOAMSTEAD_LAYOUT_SHOTS")) {
            std::string file = check.screen;
            // Anything but letters and digits becomes an underscore, so "time's up" is saved as
            // time_s_up.png. Screens whose names differ only in such characters would share a
            // file. The cast is needed because `isalnum` is undefined for negative char values.
            for (char& c : file)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            platform::App::instance().saveScreenshot(std::string(dir) + "/" + file + ".png");
        }
        // `ADD_FAILURE` does not stop the test, so one run lists every fault of every screen it
        // reaches.
        for (const std::string& f : faults(scan, check)) ADD_FAILURE() << f;
    }
    // A dialog on the big or small frame: its texts and buttons inside the frame.
    void expectDialog(const std::string& screen, const platform::DisplayObjectPtr& panel,
                      std::vector<Part> extra = {}, std::vector<const platform::DisplayObject*> outside = {},
                      std::vector<Region> regions = {}) {
        // Call this once the window is open: the buttons are chosen by what is visible now and the
        // frame is measured now.
        Check c{screen, shownButtons(), inner(panel), std::move(outside)};
        c.regions = std::move(regions);
        // Extra parts get the same treatment as the buttons: clear of foreign texts, clear of each
        // other and inside the frame.
        for (auto& p : extra) c.parts.push_back(p);
        // The close buttons are excused from the frame along with whatever hangs under them. A
        // null entry in this list excuses nothing, since `isAncestor` finds no match for it.
        c.outsideFrame.push_back(wd().closeButton.get());
        c.outsideFrame.push_back(wd().smallCloseButton.get());
        expectClean(c);
    }

    // Five profiles with the widest names; the first one active.
    void fiveProfiles() {
        for (int i = 0; i < TSaveGame::SLOTS; ++i) {
            TSaveGame::usedSlot[i] = true;
            // Slots 0 to 3 get 12, 11, 10 and 9 letters, and slot 4 gets all 12 again, so both the
            // first and the fifth row carry the widest name.
            TSaveGame::playerName[i] = LONGEST_NAME.substr(0, LONGEST_NAME.size() - (i == 4 ? 0 : i));
        }
        TSaveGame::lastPlayer = 1;
        TSaveGame::loadPlayer(0);
        // Set after the load, which fills `currentPlayer`, so that the active profile carries the
        // widest name whatever was loaded.
        TSaveGame::currentPlayer.name = LONGEST_NAME;
    }
    // Puts every title-screen dialog away.
    void closeAll() {
        auto& w = wd();
        // Two cancels, because one dialog can stand over another, as the delete question does over
        // the profile list.
        w.cancelWindow();
        w.cancelWindow();
        w.hideAllWindow(vorn::Global::MAINMENU_ID);
        // The Extras check picks its mode buttons by visibility, so a button left over from page 1
        // would be counted as part of page 2.
        for (auto* b : {&w.classicButton, &w.memoryButton, &w.survivalButton, &w.flashButton, &w.magicLensBtn,
                        &w.mirrorBtn})
            if (*b) (*b)->setVisible(false);
        for (const platform::DisplayObjectPtr& o :
             std::vector<platform::DisplayObjectPtr>{w.star, w.starEarnedInfo, w.redText, w.smallCloseButton,
                                                     w.closeButton})
            if (o) o->setVisible(false);
        // A backdrop left on show would drop the texts beneath it from the overlap and frame
        // checks of the next screen.
        if (w._blackScreen) w._blackScreen->setVisible(false);
    }
    // The fade takes many frames, so it has to settle before anything on the title screen is
    // measured. The assertion ends only this helper; it does not return from the calling test.
    void backToTitle() {
        h.game().fadeToScreen(h.global()._mainMenuScreen);
        ASSERT_TRUE(h.settle());
        h.step(30);
    }

    GameHarness h;
};

// Walks the title screen and then each dialog reachable from it. Progress is written into the
// profile before the title is entered, so that the screen is built with the longest values.
TEST_F(LayoutTest, TitleScreenAndItsDialogs) {
    fiveProfiles();
    // A reference to the live profile, so later changes such as `startedArcade` take effect for
    // the next window shown.
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = 150;
    p.scoreArcade = 999999;
    p.starEarned = 999999;
    backToTitle();
    auto& t = *h.global()._mainMenuScreen;
    // No frame is given here, so the title screen is checked for boxes, stage edge, overlaps and
    // collisions with its three buttons, but not for containment.
    expectClean({"title screen",
                 {part("EXTRAS", t.extrasButton, t.extrasText), part("EXIT", t.exitButton, t.exitText),
                  part("PLAY", t.playButton, t.playText)}});

    auto& w = wd();
    // The window must be open before the loop below, which reads the rules' positions to build
    // both the parts and the row areas.
    w.showWindow(TS::CHANGE_PLAYER);
    std::vector<Part> rules;
    std::vector<Region> rows;
    for (std::size_t i = 0; i < w.underlineAr.size(); ++i) {
        rules.push_back(part("rule " + std::to_string(i), w.underlineAr[i]));
        rows.push_back(row(i, WindowLayout::PROFILE_ROW_STEP, {w.playerNameAr[i].get()}));
    }
    // The rules are passed as parts, so no name may touch one, and the rows as regions, so each
    // name must also lie in its own row.
    expectDialog("profile list", w.widgetBG, rules, {}, rows);
    w.showWindow(TS::DELETE_PLAYER);
    expectDialog("delete profile", w.smallWidgetBG);
    // One cancel for the delete question and one for the profile list still open beneath it.
    w.cancelWindow();
    w.cancelWindow();
    w.showWindow(TS::CREATE_NEW_PLAYER);
    const auto& field = *w.inputName;  // headless, native pixels are stage pixels
    // The name field goes in as a bare rectangle with no object, its size multiplied by its scale.
    // With a null object no text counts as its child and no exemption applies, so it must stay
    // clear of all texts above the backdrop and lie within the frame.
    expectDialog("new profile", w.smallWidgetBG,
                 {Part{"name field", nullptr,
                       {field.x(), field.y(), field.width() * field.scaleX(), field.height() * field.scaleY()}}});
    // `closeAll` does not touch the input field, so it is hidden here by hand.
    w.inputName->setVisible(false);
    closeAll();

    // Each of these is expected on the small frame; a dialog moved to the big one has to be
    // checked separately, against `widgetBG`.
    const std::pair<const char*, unsigned> smallDialogs[] = {
        {"name already used", TS::USED_NAME_WARNING},
        {"quit window", TS::EXIT_WINDOW},
        {"campaign saved: new game?", TS::CONFIRMARCADE_NEWGAME},
        {"saved game of a mode", TS::CLASSIC_NEWGAME},
        {"star notice", TS::STAR_INFO},
        {"star purchase", TS::BUY_EXTRAS},
        {"classic unlocked", TS::JUSTUNLOCK_CLASSIC},
        {"memory unlocked", TS::JUSTUNLOCK_MEMORY},
        {"survival unlocked", TS::JUSTUNLOCK_SURVIVAL},
        {"memory flash unlocked", TS::JUSTUNLOCKED_FLASH},
    };
    for (const auto& [screen, code] : smallDialogs) {
        w.showWindow(code);
        expectDialog(screen, w.smallWidgetBG);
        closeAll();
    }
    // The campaign dialog comes in two forms, so the flag is cleared for the fresh start on the
    // small frame and set again for the saved game on the big one.
    p.startedArcade = false;
    w.showWindow(TS::SHOWARCADE_NO_SAVE);
    expectDialog("campaign start", w.smallWidgetBG);
    closeAll();
    p.startedArcade = true;
    w.showWindow(TS::SHOWARCADE_SAVED);
    expectDialog("campaign saved", w.widgetBG);
    closeAll();

    // The Extras page: its arrows stand outside the frame on purpose.
    for (bool second : {false, true}) {
        // Set before `showWindow`, so that the window opens on the page wanted; false and true
        // stand for pages 1 and 2.
        w.curExtrasPage = second;
        w.showWindow(TS::EXTRAS_WINDOW);
        std::vector<Part> modes;
        for (auto* b : {&w.classicButton, &w.memoryButton, &w.survivalButton, &w.flashButton, &w.magicLensBtn,
                        &w.mirrorBtn})
            if ((*b)->visible()) modes.push_back(part("mode button", *b));
        modes.push_back(part("star", w.star));
        expectDialog(second ? "extras page 2" : "extras page 1", w.smallWidgetBG, modes,
                     {w.nextArrow.get(), w.prevArrow.get()});
        closeAll();
    }

    // The choices: rows with their rules and samples.
    const std::pair<const char*, unsigned> choices[] = {
        {"list style: classic", TS::DEFAULT_GAME_MODE},       {"list style: memory", TS::MEMORY_GAME_MODE},
        {"list style: lens and mirror", TS::MAGICLENSMR_GAME_MODE}, {"difficulty", TS::CHOOSE_DIFFICULTY},
        {"difficulty: memory flash", TS::FLASH_DIFFICULTY},
    };
    for (const auto& [screen, code] : choices) {
        w.showWindow(code);
        std::vector<Part> parts;
        std::vector<Region> rows;
        for (std::size_t i = 0; i < 3; ++i) {
            // A choice may use fewer than three rows. A hidden rule marks an unused row, which
            // gets neither a part nor a region.
            if (!w.underlineAr[i]->visible()) continue;
            parts.push_back(part("rule " + std::to_string(i), w.underlineAr[i]));
            // Listing a hidden text here does no harm: `faults` skips a member that is neither a
            // scanned text nor visible.
            std::vector<const platform::DisplayObject*> members{w.modeTextAr[i].get(), w.difficultyTextAr[i].get(),
                                                                w.difficultyInfoAr[i].get()};
            // The samples stand in the row they show.
            const platform::Rect rule = w.underlineAr[i]->getBounds(nullptr);
            for (const platform::DisplayObjectPtr& sample :
                 std::vector<platform::DisplayObjectPtr>{w.picture, w.silhouette, w.word, w.pictureCard, w.silhouetteCard}) {
                const platform::Rect b = sample->getBounds(nullptr);
                // Any sample that touches the row's span joins it, even if it sticks out, so that
                // the region check can then report it. With a rule at y 300 and a step of 100, a
                // sample from 190 to 290 is taken in, since 290 is past 200, and is then faulted
                // for starting above the row. One that straddles a rule joins both rows.
                if (sample->visible() && b.y < rule.y && b.bottom() > rule.y - WindowLayout::CHOICE_ROW_STEP)
                    members.push_back(sample.get());
            }
            rows.push_back(row(i, WindowLayout::CHOICE_ROW_STEP, members));
        }
        expectDialog(screen, w.widgetBG, parts, {}, rows);
        closeAll();
    }

    // Every page of the how-to-play browser; its heading stands above the frame.
    for (int page = 0; page < 9; ++page) {
        // Pages count from 0 in the game and from 1 in the failure message. The page is chosen
        // before the window opens.
        w.helpPage = page;
        w.showWindow(TS::HOWTOPLAY);
        expectDialog("how to play, page " + std::to_string(page + 1), w.widgetBG, {}, {w.notifMenu.get()});
        closeAll();
    }
}

// Every achievement's notice, as it stands slid in, with its award and its progress text.
TEST_F(LayoutTest, AchievementNotices) {
    fiveProfiles();
    auto& p = TSaveGame::currentPlayer;
    // The largest counts a progress notice can show: one short of the target.
    p.achievementCounter.clear();
    for (int target : Achievement::ALL_TARGET) p.achievementCounter.push_back(target - 1);
    backToTitle();
    auto& w = wd();
    for (int id = 0; id < Achievement::COUNT; ++id) {
        // Each achievement is shown twice, first as an award and then as progress, since the two
        // notices carry different texts.
        for (bool award : {true, false}) {
            if (award) Achievement::tweenAchievementNotif(id);
            else Achievement::tweenAchievementProgress(id);
            h.step(70);  // slid in, not yet out
            Check c{std::string("achievement notice ") + Achievement::title[id] + (award ? "" : " (progress)")};
            // The panel's border, scaled with it.
            c.frame = inner(w.achievementNotif, 8);
            // Only the notice's own two texts are held to its frame. The title screen is still
            // showing around it, and its texts would otherwise all count as outside.
            c.inFrame = {w.achievementNotifTitle.get(), w.achievementNotifInfo.get()};
            expectClean(c);
            // Gives this notice time to leave before the next one starts, so that two never share
            // the screen.
            h.step(200);
        }
    }
}

// ---- the play screens --------------------------------------------------------------------------

// The widest of `texts` drawn in the font and size of `like`.
std::string widest(const std::vector<std::string>& texts, const platform::TextField& like) {
    // Returns an empty string for an empty list. Starting the best width at -1 lets the first text
    // win even if it measures 0, and on a tie the earlier text stays.
    std::string best;
    float bestW = -1;
    for (const std::string& t : texts) {
        // The probe field is made far larger than any entry, so that the measured width is that of
        // the unwrapped text. Measuring is needed because the longest string by letters need not
        // be the widest.
        platform::TextField probe(10000, 1000, t, like.fontName(), like.fontSize(), 0);
        if (probe.textBounds().width > bestW) {
            bestW = probe.textBounds().width;
            best = t;
        }
    }
    return best;
}

// Every word entry a find list can show, from every scene item file: labels, counted plurals and
// descriptions, written as the list writes them.
std::vector<std::string> everyWordEntry() {
    // Tries 15 packs with three sets each, 45 files in all, on every call.
    std::vector<std::string> out;
    for (int pack = 1; pack <= 15; ++pack) {
        for (const char* set : {"A", "B", "C"}) {
            pugi::xml_document doc;
            const std::string file = std::string(GLOAM_TEST_DATA_DIR) + "/graphic/hd/HO" + std::to_string(pack) +
                                     "_data_" + set + ".xml";
            // A file that is absent or does not parse is skipped, so a pack need not have all
            // three sets. If none loads the result is empty, and `widest` then gives an empty
            // text.
            if (!doc.load_file(file.c_str())) continue;
            HOClassClassic round;
            // A throwaway round does the parsing, so the names come out as the game itself reads
            // them. The item arrays run in parallel, with one index for name, type, plural and
            // description.
            round.init(&doc);
            for (std::size_t k = 0; k < round.itemNameAr.size(); ++k) {
                const unsigned type = round.itemTypeAr[k];
                if (type != HOClass::AS_HO_OBJECT_ID && type != HOClass::AS_MULTIPLE_ID) continue;
                out.push_back(HOClass::wordEntryText(round.itemNameAr[k]));
                // A plural is written behind a count, so it is measured with a digit in front.
                // Items without a plural or description add no entry for it.
                if (!round.itemPluralAr[k].empty()) out.push_back(HOClass::wordEntryText("9 " + round.itemPluralAr[k]));
                if (!round.itemDescriptionAr[k].empty()) out.push_back(HOClass::wordEntryText(round.itemDescriptionAr[k]));
            }
        }
    }
    return out;
}

// One parameter set for the play screen test. When `arcadeLevel` is above 0, `enter` goes by the
// level alone and does not use `gameMode` or `listStyle`.
struct PlayCase {
    const char* name;
    int gameMode, listStyle;
    int arcadeLevel;  // 0: an Extras game
};

// Adds what a running round needs to the base fixture. A test enters the round, closes its start
// dialog, swaps in the longest texts and then checks the left panel. The swap has to come last,
// because the game rewrites these texts as the round moves on.
class PlayLayoutTest : public LayoutTest, public ::testing::WithParamInterface<PlayCase> {
protected:
    GameScreen& gs() { return *h.global().gameScreen; }

    void enter(const PlayCase& c) {
        fiveProfiles();
        if (c.arcadeLevel > 0) {
            playsupport::enterArcadeLevel(h, c.arcadeLevel);
        } else {
            // The mode, list style and difficulty are globals, so they are set before `enterPlay`
            // builds the round from them.
            TGlobalClass::arcadeMode = false;
            TGlobalClass::gameMode = c.gameMode;
            TGlobalClass::HOMode = c.listStyle;
            TGlobalClass::gameDifficulty = ConstClass::CHALLENGE_DIFFICULTY;
            TGlobalClass::newGame = true;
            playsupport::enterPlay(h);
        }
        h.step(2);
    }

    // The longest texts the screen can show: a six-digit score, the widest entries and counts.
    void longestTexts() {
        if (ScoreManager::scoreDisplayText) ScoreManager::scoreDisplayText->setText(TGlobalClass::addCommas(999999));
        auto& round = *gs()._HOClass;
        if (!round.itemTextUIAr.empty()) {
            // Picked once, in the font of the first entry, and then written into all entries, so
            // neighbours are tested at full width side by side.
            std::string text = widest(everyWordEntry(), *round.itemTextUIAr.front());
            // Asks the live game mode rather than the case, and masks after choosing, because a
            // mystery list shows its entries masked.
            if (TGlobalClass::gameMode == ConstClass::MYSTERY_MODE) text = HOClass::maskMystery(text);
            for (auto& entry : round.itemTextUIAr) entry->setText(text);
        }
        if (auto* hunt = dynamic_cast<HOClassSpecial*>(&round)) {
            const std::string category = widest(hunt->sceneCategories, *hunt->itemsFoundText);
            // Every category is replaced, so whichever ones the round has on show,
            // `setDisplayedItems` writes the widest.
            for (auto& c : hunt->sceneCategories) c = category;
            hunt->setDisplayedItems();
        }
    }

    // The texts on the left panel stay on it, clear of the clock gauge.
    Check panelCheck(const std::string& screen) {
        auto& g = gs();
        Check c{screen,
                {part("clock gauge", g.timerGlass), part("skull", g.skull), part("hint button", g.hintGlass, g.hintText)}};
        // Left of the gauge, one margin in from the panel's edge.
        c.frame = platform::Rect{6, 0, g.timerGlass->x() - 6, 600};
        // Naming these in `inFrame` limits the frame check to them; the score, hint and other
        // texts may lie elsewhere. The count text exists only in the item hunt and memory flash
        // rounds, hence the casts.
        auto& round = *g._HOClass;
        for (auto& e : round.itemTextUIAr) c.inFrame.push_back(e.get());
        if (auto* hunt = dynamic_cast<HOClassSpecial*>(&round)) c.inFrame.push_back(hunt->itemsFoundText.get());
        if (auto* flash = dynamic_cast<HOClassMemoryFlash*>(&round)) c.inFrame.push_back(flash->itemsFoundText.get());
        c.inFrame.push_back(g.startText.get());
        return c;
    }
};

TEST_P(PlayLayoutTest, EveryTextFitsThePlayScreen) {
    const PlayCase& c = GetParam();
    enter(c);
    ASSERT_TRUE(gs()._HOClass);
    if (c.gameMode == ConstClass::MEMORY_MODE) {
        // The list laid out to be memorised, then Start.
        longestTexts();
        // Confirms that the memorising dialog is really open, since the check and the tap on its
        // button below depend on it.
        ASSERT_EQ(wd().activeState, TS::SETUP_MEMORY_ITEM);
        expectDialog(std::string(c.name) + ", memorising", wd().widgetBG);
        const platform::Rect start = wd().uniButton->getBounds(nullptr);
        // Taps the middle of the button: one at (400, 500) of 120 x 40 is tapped at (460, 520).
        h.tap(start.x + start.width / 2, start.y + start.height / 2);
    }
    playsupport::closeDialog();
    h.step(2);
    // Repeated for memory rounds, since leaving the memorising dialog may have rewritten the list.
    longestTexts();
    if (auto* express = dynamic_cast<HOClassExpress*>(gs()._HOClass.get())) {
        // Let entries time out until one comes as a word.
        for (int i = 0; i < 15 && express->randMode != 2; ++i) express->timeOutCurrentItem();
        // Each new entry brings its own text, so the longest one has to be put back after the
        // timeouts.
        longestTexts();
    }
    expectClean(panelCheck(c.name));
    if (c.gameMode == ConstClass::MEMORYFLASH_MODE) {
        // Started: the count takes the start text's place.
        h.tap(gs().startText->x(), gs().startText->y());
        h.step(30);
        expectClean(panelCheck(std::string(c.name) + ", started"));
    }
    gs().showPenalty(3);
    h.step(2);
    // With no parts and no frame, this covers boxes, the stage edge and overlaps between texts.
    expectClean({std::string(c.name) + ", miss penalty"});
}

// The dialogs of the play screen, on an Arcade level, with a six-digit score: pause, help,
// round starts and every result, the tripled-stars notice included.
TEST_F(LayoutTest, PlayScreenDialogs) {
    fiveProfiles();
    playsupport::enterArcadeLevel(h, 6);
    auto& g = *h.global().gameScreen;
    auto& w = wd();
    // Hides the fixture's `closeAll` inside this test: these windows belong to the game screen,
    // and the advert's own texts have to go too.
    auto closeAll = [&] {
        w.hideAllWindow(vorn::Global::GAMESCREEN_ID);
        for (const platform::DisplayObjectPtr& o : std::vector<platform::DisplayObjectPtr>{
                 w._blackScreen, w.relaxText, w.relaxButton, w.starEarnedInfo, w.arcadeBonusScoreTextSmall,
                 AdsClass::reviewText, AdsClass::adsInfo, AdsClass::redQuad})
            if (o) o->setVisible(false);
        AdsClass::RemoveAds();
        AdsClass::forceCancel();
    };
    // Waits for the advert area to come up, for at most 600 frames. The outcome is not asserted,
    // so after a timeout the dialog is checked as it then stands.
    auto probeAnswered = [&] { h.stepUntil([] { return AdsClass::displayingAds; }, 600); };
    // Clears whatever entering the level opened, so that the first check sees only the pause
    // window.
    closeAll();

    w.showWindow(TS::PAUSE_GAME);
    expectDialog("pause", w.widgetBG);
    closeAll();
    // Twelve help windows, opened by their numeric codes.
    for (unsigned code = 42; code <= 53; ++code) {
        w.showWindow(code);
        expectDialog("help window " + std::to_string(code), w.widgetBG);
        closeAll();
    }
    w.showWindow(TS::BONUS_LEVEL);
    expectDialog("bonus level start", w.smallWidgetBG);
    closeAll();

    ScoreManager::totalScore = 999999;
    for (auto [name, code] : {std::pair{"level complete", TS::LEVEL_COMPLETE},
                              std::pair{"bonus level complete", TS::BONUS_LEVEL_COMPLETE}}) {
        w.showWindow(code);
        expectDialog(name, w.smallWidgetBG);
        closeAll();
    }
    // These two dialogs have their heading above the frame, so `notifMenu` is excused from it.
    for (auto [name, code] : {std::pair{"time's up", TS::TIMES_UP}, std::pair{"congratulations", TS::CONGRATULATIONS}}) {
        w.showWindow(code);
        probeAnswered();
        expectDialog(name, w.widgetBG, {}, {w.notifMenu.get()});
        closeAll();
    }

    // Level 6 won with time left: a bonus line, and the stars tripled.
    ScoreManager::totalScore = 990000;
    g.gameDuration = 100;
    w.showWindow(TS::ARCADE_LEVEL_COMPLETE);
    // Called after `showWindow`, because it changes the text of the dialog already open.
    g._HOClass->checkLevelCompleteStar();
    // Guards the check below: without the tripled line the dialog would hold a shorter text and
    // could pass without testing the longest one.
    ASSERT_NE(w.widgetNotifInfo->text().find("Tripled"), std::string::npos);
    expectDialog("level summary with tripled stars", w.widgetBG);
    closeAll();

    // Every tenth level: the compact summary with the star line and the review request.
    g.currentLevelArcade = 10;
    w.showWindow(TS::ARCADE_LEVEL_COMPLETE_ADS);
    g._HOClass->checkLevelCompleteStar();
    probeAnswered();
    expectDialog("tenth-level summary", w.widgetBG);
    closeAll();

    w.showWindow(TS::ARCADE_LEVEL_FAILED);
    expectDialog("level failed", w.widgetBG);
    closeAll();
    // The last level: the final score with the star line the award writes beside it.
    g.currentLevelArcade = 150;
    w.showWindow(TS::ARCADE_COMPLETE_ALL);
    g._HOClass->checkLevelCompleteStar();
    // A hidden text is left out of the scan, so without this assertion a missing star line would
    // go unnoticed.
    ASSERT_TRUE(w.starEarnedInfo->visible());
    expectDialog("campaign complete", w.widgetBG);
    closeAll();
}

// The mini-game at its first level: the start dialog, the board with the largest counters, the
// score popups of a run along the top row, the banners where they stop, and the skip dialogs.
TEST_F(LayoutTest, MiniGame) {
    fiveProfiles();
    auto& p = TSaveGame::currentPlayer;
    p.startedArcade = true;
    p.currentLevelArcade = 4;
    // A board whose one possible move makes a run along the top row: kind 1 at columns 0 and 1
    // of row 0 and at column 2 of row 1.
    const int background[4] = {5, 7, 9, 2};
    // 64 cells for the 8 x 8 board, stored column by column: row r of column c is at c * 8 + r.
    p.tileSavedArMatch3.assign(64, 0);
    // Going down a column moves the index by 2 and going right moves it by 1, both modulo 4, so no
    // two neighbours match and the background holds no run. Column 0 reads 5, 9, 5, 9 and column 1
    // reads 7, 2, 7, 2.
    for (int col = 0; col < 8; ++col)
        for (int r = 0; r < 8; ++r) p.tileSavedArMatch3[col * 8 + r] = background[(col + 2 * r) % 4];
    // Index 0 is column 0, row 0; index 8 is column 1, row 0; index 17 is column 2, row 1. Lifting
    // the last one by a row completes three in the top row.
    p.tileSavedArMatch3[0] = p.tileSavedArMatch3[8] = p.tileSavedArMatch3[2 * 8 + 1] = 1;
    p.startedMatch3 = true;
    // The target lists run in parallel, one entry per target kind. The 90 items in all are the
    // three targets of 30.
    p.targetTypeMatch3 = {1, 2, 4};
    p.targetTotalMatch3 = {30, 30, 30};
    p.targetCurrentMatch3 = {0, 0, 0};
    p.targetFulfilledMatch3 = {false, false, false};
    p.availableTypeMatch3 = {1, 2, 4, 5, 7, 9};
    p.totalItemsMatch3 = 90;
    p.maxChanceMatch3 = 60;
    p.minTargetMatch3 = 1;
    p.totalMoveLeft = 20;
    TGlobalClass::arcadeMode = true;
    // Makes the screen take up the board saved above instead of dealing its own, so it has to be
    // set before the fade begins.
    TGlobalClass::loadGame = true;
    auto& m = *h.global()._match3Screen;
    h.game().fadeToScreen(h.global()._match3Screen);
    // Both conditions are needed: the board must be set up and the fade over before the start
    // dialog is measured.
    ASSERT_TRUE(h.stepUntil([&] { return m.ready && !h.fading(); }, 900));
    auto& w = wd();
    ASSERT_EQ(w.activeState, TS::MATCH3_START);
    expectDialog("mini-game start", w.widgetBG);
    // Opened while the start dialog is still up, so this also tests one dialog standing over
    // another.
    w.showWindow(TS::CONFIRM_SKIP);
    expectDialog("mini-game skip", w.smallWidgetBG);
    w.hideAllWindow(vorn::Global::GAMESCREEN_ID);
    w._blackScreen->setVisible(false);
    h.step(2);

    // The largest counts: far past the target, and two-digit targets.
    std::vector<Part> icons;
    const char* counts[3] = {"148/120", "99/99", "0/10"};
    for (int i = 0; i < 3; ++i) {
        m.targetPreviewTextAr[i]->setText(counts[i]);
        icons.push_back(part("target picture " + std::to_string(i), m.targetPreviewAr[i]));
    }
    if (m.moveLeftText) m.moveLeftText->setText(TGlobalClass::getText("G_match3_moves_text") + " : 99");
    ScoreManager::scoreDisplayText->setText(TGlobalClass::addCommas(999999));
    Check board{"mini-game board", icons};
    // Runs from x 6 to x 194. Only the counters are held to it, as they are the ones named in
    // `inFrame`; the target pictures serve as obstacles.
    board.frame = platform::Rect{6, 0, 194 - 6, 600};
    for (auto& t : m.targetPreviewTextAr) board.inFrame.push_back(t.get());
    expectClean(board);

    // A run along the top row: its popups rise without leaving the stage.
    auto& app = platform::App::instance();
    const float x = static_cast<float>(Match3Board::slotX(2)), y = static_cast<float>(Match3Board::slotY(1));
    // The drag starts on the piece at column 2, row 1 and goes upwards. A frame is stepped between
    // the phases so that the board sees each one separately.
    app.injectTouch(0, platform::TouchPhase::BEGAN, x, y);
    h.step();
    app.injectTouch(0, platform::TouchPhase::MOVED, x, y - 69.2f);
    h.step();
    app.injectTouch(0, platform::TouchPhase::ENDED, x, y);
    // Counts sightings, not popups: one popup visible for 20 frames adds 20. It only has to prove
    // that the run happened, as the stage check would pass trivially with no popup.
    int seen = 0;
    // Keyed by popup, so one that stays off the stage for many frames is reported once, with the
    // last place it was seen outside.
    std::map<const platform::TextField*, std::string> offStage;
    for (int frame = 0; frame < 90; ++frame) {
        h.step();
        for (auto& popup : m.tileScoreTextAr) {
            if (!popup->visible()) continue;
            ++seen;
            // Measured in every frame, because the popups move and may leave the stage only for
            // part of their way.
            const platform::Rect r = popup->drawnBounds(nullptr);
            if (!inside(r, {0, 0, 1024, 600})) offStage[popup.get()] = popup->text() + " at " + describe(r);
        }
    }
    EXPECT_GT(seen, 0) << "the run showed no popup";
    for (const auto& [popup, where] : offStage) ADD_FAILURE() << "mini-game: score popup " << where << " leaves the stage";

    // Each banner where it stops, every line of it whole.
    for (auto* banner : {&m.levelCompleteText, &m.outOfMovesText, &m.noPossibleMovesText}) {
        auto& b = **banner;
        b.setPosition(612, 300);
        b.setVisible(true);
        std::vector<std::string> lines;
        std::string rest = b.text();
        // Cuts the text at its own line breaks, so "A\nB" gives the lines A and B, and a text
        // without a break gives one line.
        for (std::size_t nl; (nl = rest.find('\n')) != std::string::npos; rest = rest.substr(nl + 1))
            lines.push_back(rest.substr(0, nl));
        lines.push_back(rest);
        // The field's layout must break only where the text does; a line wrapped for lack of width
        // would add an entry and fail.
        EXPECT_EQ(b.layoutLines(), lines) << b.text();
        expectClean({"banner " + b.text()});
        // All three banners are placed on the same spot, so one left visible would overlap the
        // next.
        b.setVisible(false);
    }

    // The dialogs the board opens over itself, with a six-digit score.
    ScoreManager::totalScore = 999999;
    for (auto [name, code] : {std::pair{"mini-game pause", TS::PAUSE_GAME},
                              std::pair{"mini-game won", TS::ARCADE_LEVEL_COMPLETE},
                              std::pair{"mini-game lost", TS::ARCADE_LEVEL_FAILED}}) {
        w.showWindow(code);
        expectDialog(name, w.widgetBG);
        // The title screen's `closeAll` is not used here, since these windows belong to a game
        // screen; the leftovers they show are hidden by hand.
        w.hideAllWindow(vorn::Global::GAMESCREEN_ID);
        for (const platform::DisplayObjectPtr& o :
             std::vector<platform::DisplayObjectPtr>{w._blackScreen, w.starEarnedInfo, w.arcadeBonusScoreTextSmall})
            if (o) o->setVisible(false);
    }
}

// Names must stay distinct after their spaces turn into underscores, because they become test
// names. The last two rows leave mode and style at 0, as their Arcade level decides both.
const PlayCase PLAY_CASES[] = {
    {"classic by picture", ConstClass::CLASSIC_MODE, ConstClass::PICTURE_MODE, 0},
    {"classic by silhouette", ConstClass::CLASSIC_MODE, ConstClass::SILHOUETTE_MODE, 0},
    {"classic by word", ConstClass::CLASSIC_MODE, ConstClass::WORD_MODE, 0},
    {"classic by anagram", ConstClass::CLASSIC_MODE, ConstClass::WORDANAGRAM_MODE, 0},
    {"magic lens", ConstClass::MAGICLENS_MODE, ConstClass::PICTURE_MODE, 0},
    {"mirrored", ConstClass::MIRROR_MODE, ConstClass::PICTURE_MODE, 0},
    {"half baked", ConstClass::HALFBAKED_MODE, ConstClass::HALFBAKED_MODE, 0},
    {"mystery", ConstClass::MYSTERY_MODE, ConstClass::MYSTERY_MODE, 0},
    {"negative", ConstClass::NEGATIVE_MODE, ConstClass::NEGATIVE_MODE, 0},
    {"night", ConstClass::NIGHT_MODE, ConstClass::NIGHT_MODE, 0},
    {"memory by word", ConstClass::MEMORY_MODE, ConstClass::WORD_MODE, 0},
    {"memory flash", ConstClass::MEMORYFLASH_MODE, ConstClass::PICTURE_MODE, 0},
    {"survival", ConstClass::SURVIVAL_MODE, ConstClass::PICTURE_MODE, 0},
    {"express", 0, 0, 15},
    {"item hunt", 0, 0, 10},
};

// gtest accepts only letters, digits and underscores in a parameter name, so "classic by picture"
// runs as classic_by_picture.
INSTANTIATE_TEST_SUITE_P(Modes, PlayLayoutTest, ::testing::ValuesIn(PLAY_CASES),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
