/*
 * Works out which round to play and loads its files. Start takes scene, mode, difficulty and
 * timers from new-game defaults, the campaign's level list or the saved player, fills four
 * parallel lists of file names indexed by selectedPack, and hands over to enqueueFile. When the
 * load completes, initialize is called in a later frame. A failure leaves its message in
 * loadFailure_, which is shown on a cover that leads back to the title screen at a tap.
 * loadGeneration_ and built_ keep a late load callback from building the round twice.
 */
#include "GameScreen.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ConstClass.h"
#include "Game.h"
#include "GameScreenHelpers.h"
#include "HOClass.h"
#include "HOClassClassic.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"

using namespace GameScreenHelpers;

namespace {

// Levels count from 1. No document, a number below 1 or one past the end gives an empty node,
// which callers can test like a null.
pugi::xml_node levelAt(const pugi::xml_document* doc, int n) {
    if (!doc || n < 1) return {};
    int i = 0;
    for (pugi::xml_node level : doc->document_element().children("level"))
        if (++i == n) return level;
    return {};
}

// Text made up of white space alone comes back empty, so the validation treats it like a missing
// value.
std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A missing child gives an empty string, the same as an empty one.
std::string childText(const pugi::xml_node& level, const char* name) {
    return trimmed(level.child(name).text().as_string());
}

// Reads a whole file; empty with `ok` false when it cannot be read.
std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream ss;
    if (ok) ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Indexed by selectedPack, so the order has to follow the scene numbers in the file names: index
// 4, "Haunted Woods", goes with the HO5 files.
const std::vector<std::string> GameScreen::scenes = {
    "Balcony", "Hospital Room", "Woods Entrance", "Antique Shop", "Haunted Woods",
    "Well",    "Ruined House",  "Swamp",          "Bridge",       "Barn",
    "Riverbank", "Hallway",     "Crossroads",     "Cemetery",     "Cave"};

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() {
    // The registry goes away around us: only our own listeners are dropped here; the round's
    // destructor cancels what it left in the juggler.
    platform::EventDispatcher::removeAllListenersOf(this);
}

// ---- the level list ---------------------------------------------------------------------------

void GameScreen::readModeCode(const std::string& code, std::string& gameLetter, std::string& listLetter) {
    // The first character is the game letter, the second the list letter, with "P" when there is
    // none: "C" gives "C" and "P", an empty code gives "" and "P".
    gameLetter = code.empty() ? std::string() : code.substr(0, 1);
    listLetter = code.size() > 1 ? code.substr(1, 1) : std::string("P");
    // A leading "A" stands for game letter "C" with list letter "A". A second letter in the code
    // is then dropped, so "AP" also gives "C" and "A".
    if (gameLetter == "A") {
        gameLetter = "C";
        listLetter = "A";
    }
}

// Checks the whole list and stops at the first fault, naming the level. The error pointer may be
// null when only the verdict matters.
bool GameScreen::validateLevelList(const pugi::xml_document& doc, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "xml") return fail("the root element is not <xml>");
    int n = 0;
    for (pugi::xml_node level : root.children("level")) {
        ++n;
        const std::string where = "level " + std::to_string(n) + ": ";
        const std::string pack = childText(level, "pack"), sets = childText(level, "sets"),
                          code = childText(level, "HOmode");
        // Levels 4, 9, 14 and so on up to 149 are mini-game levels. They must exist to keep the
        // count right, but carry no values.
        if (n % 5 == 4) {
            if (!pack.empty() || !sets.empty() || !code.empty()) return fail(where + "a mini-game level must be empty");
            continue;
        }
        int scene = 0;
        // stoi accepts trailing text, reading "3x" as 3, so the used length is compared too.
        // Empty, non-numeric or overflowing text throws. Either way scene ends as 0, which the
        // range test below rejects.
        try {
            std::size_t used = 0;
            scene = std::stoi(pack, &used);
            if (used != pack.size()) scene = 0;
        } catch (...) {
            scene = 0;
        }
        if (scene < 1 || scene > SCENE_COUNT) return fail(where + "pack \"" + pack + "\" is not a scene 1-15");
        if (sets.empty()) return fail(where + "sets is empty");
        std::string g, l;
        readModeCode(code, g, l);
        // A mode of 0 means the letter is unknown. The match-3 mode is refused because its levels
        // are the empty ones handled above.
        if (TGlobalClass::getGameMode(g) == 0 || TGlobalClass::getGameMode(g) == ConstClass::MATCH3_MODE)
            return fail(where + "mode code \"" + code + "\" names no round");
        if (TGlobalClass::getHOMode(l) == 0) return fail(where + "mode code \"" + code + "\" names no list style");
    }
    // The count includes the mini-game levels.
    if (n != TPlayer::ARCADE_LEVELS) return fail("it holds " + std::to_string(n) + " levels, not 150");
    return true;
}

// ---- Start ------------------------------------------------------------------------------------

void GameScreen::Start() {
    languageXML = TGlobalClass::LanguageXMLList;
    if (platform::App::exists()) platform::App::instance().setFrameRate(60);
    vorn::Screen::Start();
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    _global->currentSceneID = vorn::Global::GAMESCREEN_ID;
    // Start can run again on the same object, so the previous round's failure and built state are
    // cleared first.
    loadFailure_.clear();
    built_ = false;

    // The lists are appended to below. Left uncleared, they would keep the names of the last
    // round's set at the front, where selectedPack would find them.
    packXMLDataAr.clear();
    vorn::assetPath::imageAr.clear();
    vorn::assetPath::xmlAr.clear();
    backgroundAr.clear();

    recoverTime = TGlobalClass::getHintRecoverTime();
    totalTime = TGlobalClass::getGameDuration();
    auto& player = TSaveGame::currentPlayer;
    const bool arcade = TGlobalClass::arcadeMode;

    if (TGlobalClass::newGame) {
        currentLevelSurvival = 1;
        if (arcade) {
            currentLevelArcade = 1;
            player.match3Level = 0;
            player.startedMatch3 = false;
            player.initScore = 0;
            // The save must never hold a campaign at level 0, even if the run ends right here.
            player.currentLevelArcade = 1;
            player.scoreArcade = 0;
            TSaveGame::save();
        }
        if (TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE) {
            // The scene index counts from 0, unlike the scene numbers in the files.
            selectedPack = TGlobalClass::RandomRange(0, SCENE_COUNT - 1);
            TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        } else {
            selectedPack = 0;
        }
        ScoreManager::totalScore = 0;
        ScoreManager::score = 0;
        hasHint = true;
        // A timer that has reached the recover time means the hint is available, the same test a
        // loaded game uses further down.
        hintTimer = recoverTime;
        gameDuration = TGlobalClass::getGameDuration();
    }
    // Keeps a stored level within the list: 0 becomes 1, and a number past the last level becomes
    // the last.
    if (TGlobalClass::loadGame) currentLevelArcade = std::clamp(player.currentLevelArcade, 1, TPlayer::ARCADE_LEVELS);

    // Read only in the campaign; it stays "A" when no level entry is found.
    std::string sets = "A";
    if (arcade) {
        // A list already set in arcadeXML wins. Otherwise the file is read once and kept in
        // ownLevelList_ for later starts.
        pugi::xml_document* list = arcadeXML;
        if (!list) {
            if (!ownLevelList_) {
                bool ok = false;
                const std::string path = platform::AssetManager::resolve("data/arcade.xml");
                const std::string xml = readFile(path, ok);
                auto doc = std::make_unique<pugi::xml_document>();
                std::string err;
                // Neither an unreadable nor an unparsable file is stored, so the next Start tries
                // to read it again.
                if (!ok) {
                    loadFailure_ = "The level list could not be read.";
                    platform::log::error(path + ": cannot be read");
                } else if (!platform::AssetManager::parseXml(xml, *doc, &err)) {
                    loadFailure_ = "The level list is damaged.";
                    platform::log::error(path + ": " + err);
                } else {
                    ownLevelList_ = std::move(doc);
                }
            }
            list = ownLevelList_.get();
        }
        std::string err;
        // A list that breaks the rules is treated as no list, so no level values are taken from it
        // and the failure text stops the load in enqueueFile.
        if (list && !validateLevelList(*list, &err)) {
            platform::log::error("data/arcade.xml: " + err);
            loadFailure_ = "The level list is damaged.";
            list = nullptr;
        }
        pugi::xml_node level = levelAt(list, currentLevelArcade);
        if (list && !level) loadFailure_ = "Level " + std::to_string(currentLevelArcade) + " is not in the level list.";
        if (level) {
            int pack = 1;
            try {
                // An empty or unreadable number throws and falls back to scene 1.
                pack = std::stoi(childText(level, "pack"));
            } catch (...) {
                pack = 1;
            }
            // The list counts scenes from 1 and selectedPack from 0: pack 5 becomes index 4.
            selectedPack = std::clamp(pack, 1, SCENE_COUNT) - 1;
            sets = childText(level, "sets");
            std::string g, l;
            readModeCode(childText(level, "HOmode"), g, l);
            TGlobalClass::gameMode = TGlobalClass::getGameMode(g);
            // A bonus round is played as classic mode with a flag set, so code that tests gameMode
            // sees classic.
            if (TGlobalClass::gameMode == ConstClass::CLASSIC_BONUS_MODE) {
                TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
                bonusLevel = true;
            } else {
                bonusLevel = false;
            }
            TGlobalClass::HOMode = TGlobalClass::getHOMode(l);
        }
        TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        // The timers are taken again, now that the level entry and the fixed campaign difficulty
        // are in place.
        gameDuration = TGlobalClass::getGameDuration();
        recoverTime = TGlobalClass::getHintRecoverTime();
        hintTimer = recoverTime;
        totalTime = TGlobalClass::getGameDuration();
    }
    // Restored before gameSet is worked out below, because the set depends on the difficulty.
    if (TGlobalClass::loadGame && !arcade) TGlobalClass::gameDifficulty = TSaveGame::loadGameDifficulty();

    const int diff = TGlobalClass::gameDifficulty;
    // Picks the item set: 1 is file letter A, 2 is B, 3 is C. The order of the lines matters:
    // difficulty decides first, the campaign's sets value overrides it, and special mode overrides
    // both.
    gameSet = diff == ConstClass::CHALLENGE_DIFFICULTY ? 2 : 1;
    if (arcade) gameSet = sets == "A" ? 1 : 2;
    if (TGlobalClass::gameMode == ConstClass::SPECIAL_MODE) gameSet = 3;

    if (TGlobalClass::gameMode == ConstClass::DEBUG_MODE) {
        // Debug mode lists the A and B sets in pairs: k 3 gives HO2 A and k 4 gives HO2 B. The C
        // sets follow from index 30 on.
        for (int k = 1; k <= 30; ++k) {
            const std::string n = std::to_string((k + 1) / 2), X = k % 2 ? "A" : "B";
            packXMLDataAr.push_back("HO" + n + "_data_" + X + ".xml");
            vorn::assetPath::imageAr.push_back("HO" + n + "_" + X + ".ean");
            vorn::assetPath::xmlAr.push_back("HO" + n + "_" + X + ".xml");
            backgroundAr.push_back("HO" + n + "_BG.eag");
        }
        for (int s = 1; s <= SCENE_COUNT; ++s) {
            const std::string n = std::to_string(s);
            packXMLDataAr.push_back("HO" + n + "_data_C.xml");
            vorn::assetPath::imageAr.push_back("HO" + n + "_C.ean");
            vorn::assetPath::xmlAr.push_back("HO" + n + "_C.xml");
            backgroundAr.push_back("HO" + n + "_BG.eag");
        }
    } else {
        const std::string X = gameSet == 1 ? "A" : (gameSet == 2 ? "B" : "C");
        // One entry per scene, so index and scene number differ by one.
        for (int s = 1; s <= SCENE_COUNT; ++s) {
            const std::string n = std::to_string(s);
            packXMLDataAr.push_back("HO" + n + "_data_" + X + ".xml");
            vorn::assetPath::imageAr.push_back("HO" + n + "_" + X + ".ean");
            vorn::assetPath::xmlAr.push_back("HO" + n + "_" + X + ".xml");
            backgroundAr.push_back("HO" + n + "_BG.eag");
        }
    }

    // Comes after the file lists are built. Outside the campaign the saved scene replaces the one
    // chosen above; in the campaign the scene from the level list stands.
    if (TGlobalClass::loadGame) {
        if (!arcade) {
            TGlobalClass::HOMode = TSaveGame::loadHOMode();
            selectedPack = TSaveGame::loadSelectedPack();
            // Empty lists stand in when the saved player has none, so the globals are not handed
            // null.
            if (!player.unusedItemAr) player.unusedItemAr = std::make_shared<PoolList>();
            if (!player.unusedItemArClassic) player.unusedItemArClassic = std::make_shared<IntList>();
            TGlobalClass::unusedItemAr = player.unusedItemAr;
            TGlobalClass::unusedItemArClassic = player.unusedItemArClassic;
        }
        ScoreManager::totalScore = ScoreManager::score = TSaveGame::loadScore();
        // A campaign level begun afresh keeps the full timers and the bonus flag set from the
        // level list instead of the saved values of a round under way.
        const bool fresh = arcade && player.forceNewGame;
        if (!fresh) {
            gameDuration = TSaveGame::loadGameDuration();
            hintTimer = TSaveGame::loadHintTimer();
        }
        hasHint = hintTimer >= TGlobalClass::getHintRecoverTime();
        currentLevelSurvival = player.currentLevelSurvival;
        recoverTime = TGlobalClass::getHintRecoverTime();
        totalTime = TGlobalClass::getGameDuration();
        if (!fresh) bonusLevel = TSaveGame::loadBonusLevel();
    } else {
        // A bonus level or a survival round keeps the gameDuration it comes in with; other rounds
        // start from the mode's full time.
        if (!bonusLevel && TGlobalClass::gameMode != ConstClass::SURVIVAL_MODE)
            gameDuration = TGlobalClass::getGameDuration();
        if (TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE) TGlobalClass::HOMode = TGlobalClass::RandomRange(30, 32);
    }
    // Placed after both branches, since each of them may have left a usable hint.
    if (TGlobalClass::gameMode == ConstClass::EXPRESS_MODE) {
        hintTimer = 0;
        hasHint = false;
    }
    const int lists = static_cast<int>(packXMLDataAr.size());
    // The index may come from a save, and enqueueFile uses it on four lists without a test of its
    // own.
    if (selectedPack < 0 || selectedPack >= lists) {
        platform::log::warn("scene index " + std::to_string(selectedPack) + " out of range; scene 1 is played");
        selectedPack = 0;
    }
    setLoadingTextForLevel();
    if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE) HOClassClassic::prepareNight();
    enqueueFile();
}

void GameScreen::setLoadingTextForLevel() {
    Game* game = _global->_game.get();
    if (!game) return;
    // In debug mode the index can lie past the scene names. The name is then left empty, and the
    // last branch below leaves the loading text as it was.
    const std::string sceneName =
        "\"" + (selectedPack >= 0 && selectedPack < SCENE_COUNT ? scenes[selectedPack] : std::string()) + "\"";
    if (TGlobalClass::arcadeMode) {
        game->setLoadingText(text("G_loading_text1") + " " + std::to_string(currentLevelArcade) + " " +
                             text("G_loading_text2") + " " + text("G_loading_text_arcade") + " " + sceneName);
    } else if (TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE) {
        game->setLoadingText(text("G_loading_text1") + " " + std::to_string(currentLevelSurvival) + " " +
                             text("G_loading_text2") + " " + TGlobalClass::getGameModeName() + " " +
                             text("G_loading_text_extras") + " " + sceneName);
    } else if (selectedPack < SCENE_COUNT) {
        game->setLoadingText(text("G_loading_text1") + " " + std::to_string(selectedPack + 1) + " " +
                             text("G_loading_text2") + " " + TGlobalClass::getGameModeName() + " " +
                             text("G_loading_text_extras") + " " + sceneName);
    }
}

void GameScreen::enqueueFile() {
    auto am = _global->assetManager;
    if (!am || !loadFailure_.empty()) {
        // Nothing to build: let the fade come in, then go back to the title screen.
        if (loadFailure_.empty()) loadFailure_ = "The level could not be loaded.";
        // The fade in Game waits for this flag; without it the screen would stay black.
        ready = true;
        return;
    }
    const std::string& g = _global->graphicsPath;
    am->enqueue(g + "game.ean", g + "game.xml");
    // The names at one index of the four lists belong to the same scene.
    am->enqueue(g + vorn::assetPath::imageAr[selectedPack], g + vorn::assetPath::xmlAr[selectedPack]);
    am->enqueue(g + packXMLDataAr[selectedPack]);
    am->enqueue(g + backgroundAr[selectedPack]);
    // Gives this load its own number. If Start runs again while load 1 is under way, the new load
    // is 2, and callbacks still carrying 1 do nothing.
    const int generation = ++loadGeneration_;
    am->loadQueue([this, generation](double progress) {
        // Progress below 1 is an intermediate report. built_ stops a repeated final report from
        // building again.
        if (progress < 1 || generation != loadGeneration_ || built_) return;
        // Built in a frame of its own: the frame that loaded the last file spent its time on it.
        if (!platform::App::exists()) return initialize();
        platform::App::instance().setTimeout(0, [this, generation] {
            // Tested again, because another Start may have come between the final report and this
            // call.
            if (generation == loadGeneration_ && !built_) initialize();
        });
    });
}

// True when the four assets are present without errors and the item file passes its validation.
// Otherwise loadFailure_ holds the text for the player and the log has the details.
bool GameScreen::checkLoadedFiles() {
    auto am = _global->assetManager;
    const std::string atlas = stemOf(vorn::assetPath::imageAr[selectedPack]);
    const std::string data = stemOf(packXMLDataAr[selectedPack]);
    const std::string bg = stemOf(backgroundAr[selectedPack]);
    std::string missing;
    // An asset may be present and still carry a load error, so both are tested. Each failure is
    // logged, but the player is told just the first.
    auto need = [&](bool present, const std::string& stem) {
        if (present && !am->hasError(stem)) return;
        std::string reason = "not loaded";
        for (const auto& e : am->errors())
            if (e.stem == stem) reason = e.path + ": " + e.reason;
        platform::log::error("level file " + stem + " failed: " + reason);
        if (missing.empty()) missing = stem;
    };
    need(am->getTextureAtlas("game") != nullptr, "game");
    need(am->getTextureAtlas(atlas) != nullptr, atlas);
    need(am->getTexture(bg) != nullptr, bg);
    pugi::xml_document* doc = am->getXml(data);
    need(doc != nullptr, data);
    std::string why;
    // The content is validated once the assets are known to have loaded, so a load failure is
    // reported in preference to a damaged item file.
    if (doc && missing.empty() && !HOClass::validateItemFile(*doc, &why)) {
        platform::log::error("level file " + packXMLDataAr[selectedPack] + " failed: " + why);
        loadFailure_ = "The scene item file " + packXMLDataAr[selectedPack] + " is damaged.";
        return false;
    }
    if (missing.empty()) return true;
    loadFailure_ = "This level could not be loaded (" + missing + ").";
    return false;
}

void GameScreen::leaveAfterLoadFailure() {
    // Does nothing during a fade or once the cover is up, so repeated calls do not stack covers.
    if (!_global->_game || _global->_onFade || failureCover_ || !_global->_gameS) return;
    failureCover_ = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    failureCover_->setAlpha(0.85f);
    failureCover_->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::onFailureTouch);
    _global->_gameS->addChild(failureCover_);
    failureText_ = std::make_shared<ExtendTextField>(824, 240, loadFailure_ + "\n\nTap to go back to the title screen.",
                                                     "mulan", 30, 0xFFFFFF);
    failureText_->setPosition(100, 180);
    // Lets a tap on the text reach the cover, which has the listener.
    failureText_->setTouchable(false);
    _global->_gameS->addChild(failureText_);
}

void GameScreen::onFailureTouch(platform::TouchEvent& e) {
    Game* game = _global->_game.get();
    // Acts when the touch is released. leavingAfterFailure_ keeps further taps from asking for the
    // change again.
    if (!game || leavingAfterFailure_ || _global->_onFade || !failureCover_ ||
        !e.getTouch(failureCover_.get(), platform::TouchPhase::ENDED))
        return;
    leavingAfterFailure_ = true;
    // Shows the reason on the fade overlay as well; Game puts the default text back when the fade
    // ends.
    game->setLoadingText(loadFailure_);
    game->fadeToScreen(_global->_mainMenuScreen);
}
