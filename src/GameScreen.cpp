#include "GameScreen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Achievement.h"
#include "AdsClass.h"
#include "ConstClass.h"
#include "Game.h"
#include "HOClass.h"
#include "HOClassClassic.h"
#include "HOClassDebug.h"
#include "HOClassExpress.h"
#include "HOClassMemory.h"
#include "HOClassMemoryFlash.h"
#include "HOClassSpecial.h"
#include "HOClassSurvival.h"
#include "MainMenuScreen.h"
#include "Match3MiniGame.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "platform/particles/ParticleSystem.h"
#include "utilities/Spotlight.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"
#include "vorn/assetPath.h"

using platform::Juggler;
namespace Transitions = platform::Transitions;

const std::vector<std::string> GameScreen::scenes = {
    "Balcony", "Hospital Room", "Woods Entrance", "Antique Shop", "Haunted Woods",
    "Well",    "Ruined House",  "Swamp",          "Bridge",       "Barn",
    "Riverbank", "Hallway",     "Crossroads",     "Cemetery",     "Cave"};

namespace {

constexpr int SCENE_COUNT = 15;
constexpr int ARCADE_LEVELS = 150;

std::string text(const std::string& key) { return TGlobalClass::getText(key); }

vorn::SoundAsset* sounds() { return vorn::Global::getInstance()->_soundAsset.get(); }

void playSFX(const std::string& name) {
    if (auto* s = sounds()) s->playSFX(name);
}

TWindowDisplay* dialogs() { return TGlobalClass::_windowDisplay.get(); }

bool backdropShown() {
    auto* wd = dialogs();
    return wd && wd->_blackScreen && wd->_blackScreen->visible();
}

void showWindow(unsigned int state) {
    if (auto* wd = dialogs()) wd->showWindow(state);
}

pugi::xml_node levelAt(const pugi::xml_document* doc, int n) {
    if (!doc || n < 1) return {};
    int i = 0;
    for (pugi::xml_node level : doc->document_element().children("level"))
        if (++i == n) return level;
    return {};
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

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

std::string stemOf(const std::string& file) { return platform::AssetManager::stemOf(file); }

}  // namespace

GameScreen::GameScreen() = default;

GameScreen::~GameScreen() {
    // The registry goes away around us: only our own listeners are dropped here; the round's
    // destructor cancels what it left in the juggler.
    platform::EventDispatcher::removeAllListenersOf(this);
}

// ---- the level list ---------------------------------------------------------------------------

void GameScreen::readModeCode(const std::string& code, std::string& gameLetter, std::string& listLetter) {
    gameLetter = code.empty() ? std::string() : code.substr(0, 1);
    listLetter = code.size() > 1 ? code.substr(1, 1) : std::string("P");
    if (gameLetter == "A") {
        gameLetter = "C";
        listLetter = "A";
    }
}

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
        if (n % 5 == 4) {
            if (!pack.empty() || !sets.empty() || !code.empty()) return fail(where + "a mini-game level must be empty");
            continue;
        }
        int scene = 0;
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
        if (TGlobalClass::getGameMode(g) == 0 || TGlobalClass::getGameMode(g) == ConstClass::MATCH3_MODE)
            return fail(where + "mode code \"" + code + "\" names no round");
        if (TGlobalClass::getHOMode(l) == 0) return fail(where + "mode code \"" + code + "\" names no list style");
    }
    if (n != ARCADE_LEVELS) return fail("it holds " + std::to_string(n) + " levels, not 150");
    return true;
}

// ---- Start ------------------------------------------------------------------------------------

void GameScreen::Start() {
    languageXML = TGlobalClass::LanguageXMLList;
    if (platform::App::exists()) platform::App::instance().setFrameRate(60);
    vorn::Screen::Start();
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    _global->currentSceneID = vorn::Global::GAMESCREEN_ID;
    loadFailure_.clear();
    built_ = false;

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
            selectedPack = TGlobalClass::RandomRange(0, SCENE_COUNT - 1);
            TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        } else {
            selectedPack = 0;
        }
        ScoreManager::totalScore = 0;
        ScoreManager::score = 0;
        hasHint = true;
        hintTimer = recoverTime;
        gameDuration = TGlobalClass::getGameDuration();
    }
    if (TGlobalClass::loadGame) currentLevelArcade = std::clamp(player.currentLevelArcade, 1, ARCADE_LEVELS);

    std::string sets = "A";
    if (arcade) {
        pugi::xml_document* list = arcadeXML;
        if (!list) {
            if (!ownLevelList_) {
                bool ok = false;
                const std::string path = platform::AssetManager::resolve("data/arcade.xml");
                const std::string xml = readFile(path, ok);
                auto doc = std::make_unique<pugi::xml_document>();
                std::string err;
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
                pack = std::stoi(childText(level, "pack"));
            } catch (...) {
                pack = 1;
            }
            selectedPack = std::clamp(pack, 1, SCENE_COUNT) - 1;
            sets = childText(level, "sets");
            std::string g, l;
            readModeCode(childText(level, "HOmode"), g, l);
            TGlobalClass::gameMode = TGlobalClass::getGameMode(g);
            if (TGlobalClass::gameMode == ConstClass::CLASSIC_BONUS_MODE) {
                TGlobalClass::gameMode = ConstClass::CLASSIC_MODE;
                bonusLevel = true;
            } else {
                bonusLevel = false;
            }
            TGlobalClass::HOMode = TGlobalClass::getHOMode(l);
        }
        TGlobalClass::gameDifficulty = ConstClass::NORMAL_DIFFICULTY;
        gameDuration = TGlobalClass::getGameDuration();
        recoverTime = TGlobalClass::getHintRecoverTime();
        hintTimer = recoverTime;
        totalTime = TGlobalClass::getGameDuration();
    }
    if (TGlobalClass::loadGame && !arcade) TGlobalClass::gameDifficulty = TSaveGame::loadGameDifficulty();

    const int diff = TGlobalClass::gameDifficulty;
    gameSet = diff == ConstClass::CHALLENGE_DIFFICULTY ? 2 : 1;
    if (arcade) gameSet = sets == "A" ? 1 : 2;
    if (TGlobalClass::gameMode == ConstClass::SPECIAL_MODE) gameSet = 3;

    if (TGlobalClass::gameMode == ConstClass::DEBUG_MODE) {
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
        for (int s = 1; s <= SCENE_COUNT; ++s) {
            const std::string n = std::to_string(s);
            packXMLDataAr.push_back("HO" + n + "_data_" + X + ".xml");
            vorn::assetPath::imageAr.push_back("HO" + n + "_" + X + ".ean");
            vorn::assetPath::xmlAr.push_back("HO" + n + "_" + X + ".xml");
            backgroundAr.push_back("HO" + n + "_BG.eag");
        }
    }

    if (TGlobalClass::loadGame) {
        if (!arcade) {
            TGlobalClass::HOMode = TSaveGame::loadHOMode();
            selectedPack = TSaveGame::loadSelectedPack();
            if (!player.unusedItemAr) player.unusedItemAr = std::make_shared<PoolList>();
            if (!player.unusedItemArClassic) player.unusedItemArClassic = std::make_shared<IntList>();
            TGlobalClass::unusedItemAr = player.unusedItemAr;
            TGlobalClass::unusedItemArClassic = player.unusedItemArClassic;
        }
        ScoreManager::totalScore = ScoreManager::score = TSaveGame::loadScore();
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
        if (!bonusLevel && TGlobalClass::gameMode != ConstClass::SURVIVAL_MODE)
            gameDuration = TGlobalClass::getGameDuration();
        if (TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE) TGlobalClass::HOMode = TGlobalClass::RandomRange(30, 32);
    }
    if (TGlobalClass::gameMode == ConstClass::EXPRESS_MODE) {
        hintTimer = 0;
        hasHint = false;
    }
    const int lists = static_cast<int>(packXMLDataAr.size());
    if (selectedPack < 0 || selectedPack >= lists) {
        platform::log::warn("scene index " + std::to_string(selectedPack) + " out of range; scene 1 is played");
        selectedPack = 0;
    }
    setLoadingTextForLevel();
    enqueueFile();
}

void GameScreen::setLoadingTextForLevel() {
    Game* game = _global->_game.get();
    if (!game) return;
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
        ready = true;
        return;
    }
    const std::string& g = _global->graphicsPath;
    am->enqueue(g + "game.ean", g + "game.xml");
    am->enqueue(g + vorn::assetPath::imageAr[selectedPack], g + vorn::assetPath::xmlAr[selectedPack]);
    am->enqueue(g + packXMLDataAr[selectedPack]);
    am->enqueue(g + backgroundAr[selectedPack]);
    const int generation = ++loadGeneration_;
    am->loadQueue([this, generation](double progress) {
        if (progress >= 1 && generation == loadGeneration_ && !built_) initialize();
    });
}

bool GameScreen::checkLoadedFiles() {
    auto am = _global->assetManager;
    const std::string atlas = stemOf(vorn::assetPath::imageAr[selectedPack]);
    const std::string data = stemOf(packXMLDataAr[selectedPack]);
    const std::string bg = stemOf(backgroundAr[selectedPack]);
    std::string missing;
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
    if (doc && missing.empty()) {
        pugi::xml_node root = doc->document_element();
        if (std::string(root.name()) != "psd2xml" || !root.child("item")) {
            platform::log::error("level file " + data + " failed: no psd2xml root with items");
            missing = data;
        }
    }
    if (missing.empty()) return true;
    loadFailure_ = "This level could not be loaded (" + missing + ").\nBack to the title screen.";
    return false;
}

void GameScreen::leaveAfterLoadFailure() {
    Game* game = _global->_game.get();
    if (!game || _global->_onFade) return;
    if (!failureText_ && _global->_gameS) {
        failureText_ = std::make_shared<ExtendTextField>(824, 200, loadFailure_, "mulan", 30, 0xFFFFFF);
        failureText_->setPosition(200, 200);
        failureText_->setTouchable(false);
        _global->_gameS->addChild(failureText_);
    }
    game->setLoadingText(loadFailure_);
    game->fadeToScreen(_global->_mainMenuScreen);
}

// ---- the build --------------------------------------------------------------------------------

void GameScreen::initialize() {
    if (built_) return;
    if (!checkLoadedFiles()) {
        ready = true;
        return;
    }
    built_ = true;
    auto am = _global->assetManager;
    auto& layer = _global->_gameS;
    const int mode = TGlobalClass::gameMode;
    const bool classicFamily = ConstClass::isClassicFamily(mode);
    usingHint = false;

    const std::string atlasStem = stemOf(vorn::assetPath::imageAr[selectedPack]);
    selectedPackAtlas = am->getTextureAtlas(atlasStem);
    gameAtlas = am->getTextureAtlas("game");
    selectedPackBitmap = am->getBitmapData(atlasStem);
    if (!selectedPackBitmap && selectedPackAtlas && selectedPackAtlas->texture())
        selectedPackBitmap = selectedPackAtlas->texture()->rootBitmap();
    if (!selectedPackBitmap) platform::log::warnOnce("scene atlas " + atlasStem + ": no pixels; items hit by bounds");
    selectedPackItemData = am->getXml(stemOf(packXMLDataAr[selectedPack]));
    platform::TexturePtr bgTexture = am->getTexture(stemOf(backgroundAr[selectedPack]));

    if (mode == ConstClass::MAGICLENS_MODE) {
        flashLightBG = std::make_shared<platform::Image>(bgTexture);
        flashLightBG->setBlendMode(platform::BlendMode::NONE);
        flashLightBG->setPosition(1024 - flashLightBG->width(), 0);
        flashLightBG->setAlpha(0.3f);
        flashLightBG->setTouchable(false);
        layer->addChild(flashLightBG);
    }
    zoomContainer = std::make_shared<platform::Sprite>();
    layer->addChild(zoomContainer);
    zoomContainer->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::zoomEvent);
    platform::Stage* stage = _global->_stage ? _global->_stage : (platform::App::exists() ? &platform::App::instance().stage() : nullptr);
    if (stage) {
        stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &GameScreen::onKeyPressed);
        listeningKeys_ = true;
    }
    if (mode == ConstClass::MAGICLENS_MODE) {
        const float side = static_cast<float>(TGlobalClass::MagicLensSize);
        zoomContainer->setClipRect(platform::Rect{612 - side / 2, 300 - side / 2, side, side});
        lens = std::make_shared<platform::Image>(gameAtlas->getTexture("bingkaiSenter"));
        lens->setPivotX(lens->width() / 2);
        lens->setPivotY(lens->height() / 2);
        lens->setPosition(612, 300);
        lens->setTouchable(false);
        layer->addChild(lens);
    }
    if (!TGlobalClass::arcadeMode && (!classicFamily || TGlobalClass::newGame)) bonusLevel = false;
    wantMusic();

    _background = std::make_shared<platform::Image>(bgTexture);
    _background->setBlendMode(platform::BlendMode::NONE);
    _background->setPosition(1024 - _background->width(), 0);
    _backgroundWidth = _background->width();
    _background->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchBackground);
    if (mode == ConstClass::MIRROR_MODE) {
        _background->setScaleX(-1);
        _background->setX(1224);
    }
    zoomContainer->addChildAt(_background, 0);

    TGlobalClass::setMaxItems();
    TGlobalClass::difficultyMultiplier = TGlobalClass::getDifficultyMultiplier();
    MAX_ITEMS = TGlobalClass::maxItems;

    auto& player = TSaveGame::currentPlayer;
    if (TGlobalClass::arcadeMode && player.forceNewGame) {
        TGlobalClass::loadGame = false;
        player.forceNewGame = false;
    }

    _HOClass = makeRound(mode);
    _HOClass->buildPixelHitArea(selectedPackBitmap);
    _HOClass->init(selectedPackItemData);
    if (mode == ConstClass::DEBUG_MODE) MAX_ITEMS = _HOClass->itemCounting;
    _HOClass->initHOItems(selectedPack, MAX_ITEMS, selectedPackAtlas);

    penaltyQuad = std::make_shared<platform::Quad>(1024.0f, 600.0f, 0x000000);
    penaltyQuad->setAlpha(0.8f);
    penaltyQuad->setVisible(false);
    layer->addChild(penaltyQuad);
    penaltyText = std::make_shared<ExtendTextField>(550, 400, text("G_penalty_text"), "mulan", 40, 0xFFFFFF);
    penaltyText->setPivotX(250);
    penaltyText->setPivotY(200);
    penaltyText->setPosition(static_cast<float>(1024 - _backgroundWidth / 2), 300);
    penaltyText->setVisible(false);
    penaltyText->setTouchable(false);
    layer->addChild(penaltyText);
    whiteQuad = std::make_shared<platform::Quad>(824.0f, 600.0f, 0xFFFFFF);
    whiteQuad->setPosition(200, 0);
    whiteQuad->setAlpha(0);
    whiteQuad->setVisible(false);
    whiteQuad->setTouchable(false);
    layer->addChild(whiteQuad);

    BG_UI = std::make_shared<platform::Image>(gameAtlas->getTexture("ui_bg"));
    BG_UI->setTouchable(false);
    layer->addChild(BG_UI);
    penaltyText->setX(penaltyText->x() + BG_UI->width() / 2);

    _HOClass->initUIObjects(selectedPackAtlas, TGlobalClass::HOMode, mode);

    hintFill = std::make_shared<platform::Image>(gameAtlas->getTexture("hint_fill"));
    HINT_WIDTH = hintFill->width();
    hintPixelMask = std::make_shared<platform::Sprite>();
    hintPixelMask->addChild(hintFill);
    hintMask = std::make_shared<platform::Quad>(hintFill->width(), hintFill->height(), 0xFFFFFF);
    hintMask->setPosition(static_cast<float>(hintTimer / recoverTime * HINT_WIDTH - HINT_WIDTH), 0);
    hintPixelMask->setMask(hintMask);
    hintPixelMask->setPosition(17, 520);
    hintPixelMask->setTouchable(false);
    layer->addChild(hintPixelMask);
    hintGlass = std::make_shared<platform::Image>(gameAtlas->getTexture("hint_glass"));
    hintGlass->setPivotX(hintGlass->width() / 2);
    hintGlass->setPivotY(hintGlass->height() / 2);
    hintGlass->setPosition(101.5f, 531);
    hintGlass->setName(std::to_string(HINTBUTTON_ID));
    layer->addChild(hintGlass);
    hintText = std::make_shared<ExtendTextField>(static_cast<int>(hintGlass->width()),
                                                 static_cast<int>(hintGlass->height()), text("G_hint_text"), "mulan",
                                                 22, 0x000000);
    hintText->setHAlign(platform::HAlign::CENTER);
    hintText->setVAlign(platform::VAlign::CENTER);
    hintText->setPivotX(hintText->boxWidth() / 2);
    hintText->setPivotY(hintText->boxHeight() / 2);
    hintText->setPosition(101.5f, 534);
    hintText->setTouchable(false);
    hintText->setVisible(hasHint);
    layer->addChild(hintText);

    timerFill = std::make_shared<platform::Image>(gameAtlas->getTexture("timer_fill"));
    TIMER_HEIGH = timerFill->height();
    timerPixelMask = std::make_shared<platform::Sprite>();
    timerPixelMask->addChild(timerFill);
    timerMask = std::make_shared<platform::Quad>(timerFill->width(), timerFill->height(), 0xFFFFFF);
    timerMask->setPosition(0, static_cast<float>(TIMER_HEIGH - gameDuration / totalTime * TIMER_HEIGH));
    timerPixelMask->setMask(timerMask);
    timerPixelMask->setPosition(184, 132);
    timerPixelMask->setTouchable(false);
    layer->addChild(timerPixelMask);
    timerGlass = std::make_shared<platform::Image>(gameAtlas->getTexture("timer_glass"));
    timerGlass->setPosition(176, 129);
    timerGlass->setTouchable(false);
    layer->addChild(timerGlass);

    skull = std::make_shared<platform::Image>(gameAtlas->getTexture("skull_bg"));
    skull->setPosition(168, 69);
    skull->setTouchable(false);
    layer->addChild(skull);
    lighting = std::make_shared<platform::Image>(gameAtlas->getTexture("skull_lighting"));
    lighting->setPosition(167, 89);
    lighting->setTouchable(false);
    layer->addChild(lighting);
    tweenSkull();

    ScoreManager::initScore(30, 2);

    pauseIcon = std::make_shared<platform::Image>(gameAtlas->getTexture("pause"));
    pauseIcon->setPivotX(pauseIcon->width() / 2);
    pauseIcon->setPivotY(pauseIcon->height() / 2);
    pauseIcon->setPosition(74, 574);
    layer->addChild(pauseIcon);
    pauseBtnQuad = std::make_shared<platform::Quad>(50.0f, 50.0f, 0xFFFFFF);
    pauseBtnQuad->setAlpha(0);
    pauseBtnQuad->setPosition(50, 549);
    pauseBtnQuad->setName(std::to_string(PAUSEBUTTON_ID));
    layer->addChild(pauseBtnQuad);
    soundIcon = std::make_shared<cSprite>(gameAtlas->getTexture("sound"));
    soundIcon->setPivotX(soundIcon->width() / 2);
    soundIcon->setPivotY(soundIcon->height() / 2);
    soundIcon->setPosition(131, 574);
    layer->addChild(soundIcon);
    soundBtnQuad = std::make_shared<platform::Quad>(50.0f, 50.0f, 0xFFFFFF);
    soundBtnQuad->setAlpha(0);
    soundBtnQuad->setPosition(106, 549);
    soundBtnQuad->setName(std::to_string(MUTEBUTTON_ID));
    layer->addChild(soundBtnQuad);
    muteIcon = std::make_shared<cSprite>(gameAtlas->getTexture("mute"));
    muteIcon->setPivotX(muteIcon->width() / 2);
    muteIcon->setPivotY(muteIcon->height() / 2);
    muteIcon->setPosition(131, 574);
    muteIcon->setTouchable(false);
    layer->addChild(muteIcon);
    soundIcon->setVisible(!_global->Mute());
    muteIcon->setVisible(_global->Mute());
    allButtonAr = {hintGlass, pauseBtnQuad, soundBtnQuad};

    startText = std::make_shared<ExtendTextField>(170, 250, text("G_start_memorize_text"), "mulan", 30, 0xFFFFFF);
    startText->setPivotX(85);
    startText->setPivotY(125);
    startText->setPosition(100, 300);
    startText->setVisible(mode == ConstClass::MEMORYFLASH_MODE);
    startText->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::bonusTouch);
    layer->addChild(startText);
    cheatQuad = std::make_shared<platform::Quad>(170.0f, 50.0f, 0xFFFFFF);
    cheatQuad->setAlpha(0);
    cheatQuad->setPosition(15, 0);
    cheatQuad->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchCheat);
    layer->addChild(cheatQuad);

    showHelp = player.showHelp;
    if (showHelp.size() < 8) showHelp.resize(8, false);

    for (auto* ps : {_global->ps.get(), _global->psFound.get()}) {
        if (!ps) continue;
        layer->addChild(ps->sharedFromThis());
        ps->stop();
    }
    if (_global->ps) Juggler::main().add(_global->ps);
    if (_global->psFound) Juggler::main().add(_global->psFound);

    if (auto* wd = dialogs()) wd->initializeWindow(vorn::Global::GAMESCREEN_ID);
    openingDialog();
    AdsClass::initAds(362, 170);

    for (auto& b : allButtonAr) b->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchButton);
    layer->addEventListener(platform::EnterFrameEvent::ENTER_FRAME, this, &GameScreen::onUpdate);

    _HOClass->allowedMissClick = TGlobalClass::getAllowedMissClick();
    memory2ItemCount = 0;
    bonusScore = 0;
    Achievement::countLevelBuilt();

    TGlobalClass::newGame = false;
    TGlobalClass::loadGame = false;
    gameOver = false;
    paused = false;
    ready = true;
}

std::shared_ptr<HOClass> GameScreen::makeRound(int mode) {
    switch (mode) {
        case ConstClass::MEMORY_MODE: return std::make_shared<HOClassMemory>();
        case ConstClass::MEMORYFLASH_MODE: return std::make_shared<HOClassMemoryFlash>();
        case ConstClass::SURVIVAL_MODE: return std::make_shared<HOClassSurvival>();
        case ConstClass::EXPRESS_MODE: return std::make_shared<HOClassExpress>();
        case ConstClass::SPECIAL_MODE: return std::make_shared<HOClassSpecial>();
        case ConstClass::DEBUG_MODE: return std::make_shared<HOClassDebug>();
        default: return std::make_shared<HOClassClassic>();
    }
}

void GameScreen::wantMusic() {
    const int mode = TGlobalClass::gameMode;
    const bool fast = (mode == ConstClass::CLASSIC_MODE && bonusLevel) || mode == ConstClass::EXPRESS_MODE ||
                      mode == ConstClass::MEMORYFLASH_MODE || mode == ConstClass::SPECIAL_MODE;
    auto* s = sounds();
    if (fast) {
        if (TGlobalClass::MusicSlowPlaying) {
            TGlobalClass::MusicSlowPlaying = false;
            if (s) s->playMusic("Minigame1");
        }
    } else if (!TGlobalClass::MusicSlowPlaying) {
        if (s) s->playMusic("hog1");
        TGlobalClass::MusicSlowPlaying = true;
    }
}

void GameScreen::openingDialog() {
    const int mode = TGlobalClass::gameMode;
    const bool arcade = TGlobalClass::arcadeMode;
    if (_HOClass->totalItems <= 0) {
        _HOClass->onLevelComplete();
        return;
    }
    if (!arcade && ConstClass::isClassicFamily(mode) && gameDuration > 0) {
        if (bonusLevel) showWindow(TWindowState::BONUS_LEVEL);
    } else if (!arcade && mode == ConstClass::MEMORY_MODE) {
        onMemorize = true;
        memorizeDuration = 3.0 * TGlobalClass::maxItems;
        showWindow(TWindowState::SETUP_MEMORY_ITEM);
    }
    if (!arcade) return;
    if (currentLevelArcade == 2) {
        showWindow(TWindowState::ZOOM_HELP);
        return;
    }
    if (currentLevelArcade == 3) {
        showWindow(TWindowState::HINT_HELP);
        return;
    }
    auto tryRow = [&](int helpFlag, int code) {
        if (helpFlag >= 0 && showHelp[helpFlag]) return false;  // seen: as if the test failed
        if (code != lastHelpShown) showWindow(static_cast<unsigned int>(code));
        return true;
    };
    const int style = TGlobalClass::HOMode;
    bool taken = false;
    if (mode == ConstClass::CLASSIC_MODE && bonusLevel) taken = tryRow(3, TWindowState::BONUS_HELP);
    if (!taken && style == ConstClass::WORDANAGRAM_MODE) taken = tryRow(6, TWindowState::WORDANAGRAM_HELP);
    if (!taken && mode == ConstClass::MEMORY_MODE && !showHelp[1]) {
        taken = true;
        if (lastHelpShown != TWindowState::MEMORY_HELP) {
            if (auto memory = std::dynamic_pointer_cast<HOClassMemory>(_HOClass)) memory->moveDisplayItems();
            showWindow(TWindowState::MEMORY_HELP);
        } else {
            onMemorize = true;
            memorizeDuration = 3.0 * TGlobalClass::maxItems;
            showWindow(TWindowState::SETUP_MEMORY_ITEM);
        }
    }
    if (!taken && mode == ConstClass::SPECIAL_MODE) taken = tryRow(2, TWindowState::SPECIAL_HELP);
    if (!taken && mode == ConstClass::EXPRESS_MODE) taken = tryRow(5, TWindowState::EXPRESS_HELP);
    if (!taken && mode == ConstClass::CLASSIC_MODE) {
        const int code = style == ConstClass::SILHOUETTE_MODE ? TWindowState::SILHOUETTE_HELP
                         : style == ConstClass::WORD_MODE     ? TWindowState::WORD_HELP
                                                              : TWindowState::CLASSIC_HELP;
        taken = tryRow(0, code);
    }
    if (!taken && mode == ConstClass::MEMORYFLASH_MODE) taken = tryRow(7, TWindowState::MEMORYFLASH_HELP);
    TSaveGame::currentPlayer.showHelp = showHelp;
}

// ---- the play loop ----------------------------------------------------------------------------

bool GameScreen::clockRuns() const {
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::EXPRESS_MODE && _HOClass && _HOClass->itemTweening) return false;
    if (TGlobalClass::relaxModeOn && TGlobalClass::arcadeMode && mode != ConstClass::EXPRESS_MODE && !bonusLevel)
        return false;
    if (TGlobalClass::gameDifficulty == ConstClass::CASUAL_DIFFICULTY) return false;
    // Entries, not items: a group listed as one entry must not stop the clock early.
    if (_HOClass && _HOClass->allItemsFound()) return false;
    return true;
}

void GameScreen::onUpdate(platform::EnterFrameEvent& event) {
    if (paused || !built_) return;
    if (ScoreManager::updatingScore) ScoreManager::updateDisplayedScore();
    if (gameOver) return;
    const double dt = event.passedTime();
    if (backdropShown() || (startText && startText->visible())) {
        auto* wd = dialogs();
        if (onMemorize && memorizeDuration >= 0) {
            memorizeDuration -= dt;
            if (wd && wd->widgetNotifInfo)
                wd->widgetNotifInfo->setText(text("W_memorize_it_info") + " " +
                                             std::to_string(static_cast<int>(memorizeDuration) + 1) + " 's");
        } else if (onMemorize && memorizeDuration < 0) {
            onMemorize = false;
            if (wd) {
                if (wd->_blackScreen) wd->_blackScreen->setVisible(false);
                if (wd->widgetBG) wd->widgetBG->setVisible(false);
                if (wd->uniButton) wd->uniButton->setVisible(false);
                if (wd->widgetNotifMenu) wd->widgetNotifMenu->setVisible(false);
                if (wd->widgetNotifInfo) wd->widgetNotifInfo->setVisible(false);
            }
            if (auto memory = std::dynamic_pointer_cast<HOClassMemory>(_HOClass)) memory->setMemoryList(false);
        }
        return;
    }
    AdsClass::checkTimeOut();
    if (gameDuration >= 0 && clockRuns()) {
        const bool extrasBonus = bonusLevel && !TGlobalClass::arcadeMode;
        gameDuration -= extrasBonus ? 3 * dt : dt;
        if (timerMask && totalTime > 0)
            timerMask->setY(static_cast<float>(TIMER_HEIGH * (1 - gameDuration / totalTime)));
    }
    if (gameDuration < 0) {
        timeOut();
        if (gameOver) return;
    }
    if (!hasHint && TGlobalClass::gameMode != ConstClass::EXPRESS_MODE) {
        hintTimer += dt;
        if (hintMask && recoverTime > 0)
            hintMask->setX(static_cast<float>(HINT_WIDTH * (hintTimer / recoverTime - 1)));
        if (hintTimer >= recoverTime) {
            hasHint = true;
            if (hintText) hintText->setVisible(true);
        }
    }
}

void GameScreen::timeOut() {
    // The outcome waits until no find is in the air, and a round that has ended stays ended.
    if (!_HOClass || _HOClass->flightsInProgress() > 0 || _HOClass->roundEnded()) return;
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::EXPRESS_MODE) {
        // The shown entry counts as missed and the next comes up; the round never fails.
        auto express = std::dynamic_pointer_cast<HOClassExpress>(_HOClass);
        if (!express || !express->timeOutCurrentItem()) gameDuration = totalTime;
        return;
    }
    gameOver = true;
    _HOClass->markRoundEnded();
    if (TGlobalClass::arcadeMode) {
        if (bonusLevel || mode == ConstClass::MEMORYFLASH_MODE) {
            showWindow(TWindowState::ARCADE_LEVEL_COMPLETE);
        } else {
            playSFX("level_fail");
            showWindow(TWindowState::ARCADE_LEVEL_FAILED);
        }
    } else if (bonusLevel) {
        playSFX("level_complete");
        const int last = static_cast<int>(backgroundAr.size()) - 1;
        showWindow(selectedPack == last ? TWindowState::CONGRATULATIONS : TWindowState::BONUS_LEVEL_COMPLETE);
    } else {
        playSFX("level_fail");
        showWindow(TWindowState::TIMES_UP);
    }
}

void GameScreen::Update() {
    if (!loadFailure_.empty() && ready) leaveAfterLoadFailure();
}

void GameScreen::pauseGame() {
    paused = true;
    if (memory2Tween) memory2Tween->pause();
}

void GameScreen::resumeGame() {
    paused = false;
    if (memory2Tween) memory2Tween->resume();
}

void GameScreen::tweenSkull() {
    if (!lighting) return;
    auto down = Juggler::main().tween(lighting, 2.0, Transitions::LINEAR);
    down->fadeTo(0.4f);
    std::weak_ptr<platform::Image> weak = lighting;
    down->onComplete([this, weak] {
        auto l = weak.lock();
        if (!l || l != lighting) return;
        auto up = Juggler::main().tween(l, 2.0, Transitions::LINEAR);
        up->fadeTo(1.0f);
        up->onComplete([this, weak] {
            auto l2 = weak.lock();
            if (l2 && l2 == lighting) tweenSkull();
        });
    });
}

void GameScreen::bonusTouch(platform::TouchEvent& event) {
    if (!startText || !event.getTouch(startText.get(), platform::TouchPhase::BEGAN)) return;
    startText->setVisible(false);
    if (auto flash = std::dynamic_pointer_cast<HOClassMemoryFlash>(_HOClass); flash && flash->itemsFoundText)
        flash->itemsFoundText->setVisible(true);
    bonusFlash();
}

void GameScreen::bonusFlash() {
    if (!whiteQuad || !_HOClass || memory2ItemCount >= MAX_ITEMS) return;
    whiteQuad->setVisible(true);
    auto in = Juggler::main().tween(whiteQuad, 0.4);
    in->fadeTo(1);
    memory2Tween = in;
    std::weak_ptr<platform::Quad> weak = whiteQuad;
    in->onComplete([this, weak] {
        auto q = weak.lock();
        if (!q || q != whiteQuad || !_HOClass) return;
        const auto& list = *_HOClass->listedItemAr;
        if (memory2ItemCount < static_cast<int>(list.size())) {
            const int k = list[memory2ItemCount];
            if (k >= 0 && k < static_cast<int>(_HOClass->itemDisplayAr.size()))
                _HOClass->itemDisplayAr[k]->setVisible(true);
        }
        ++memory2ItemCount;
        auto out = Juggler::main().tween(q, 0.4);
        out->fadeTo(0);
        memory2Tween = out;
        out->onComplete([weak] {
            if (auto q2 = weak.lock()) q2->setVisible(false);
        });
    });
}

// ---- zoom and pan -----------------------------------------------------------------------------

void GameScreen::clampScene(float dx, float dy, bool pinch) {
    if (!_background || !zoomContainer || !_global->_gameS) return;
    platform::Rect b = _background->getBounds(_global->_gameS.get());
    const float home = static_cast<float>(1024 - _backgroundWidth);
    if (pinch) {
        if (b.left() > home) {
            zoomContainer->setPivotX(home);
            zoomContainer->setX(home);
        } else if (b.right() < 1024) {
            zoomContainer->setPivotX(1024);
            zoomContainer->setX(1024);
        }
        if (b.top() > 0) {
            zoomContainer->setPivotY(0);
            zoomContainer->setY(0);
        } else if (b.bottom() < 600) {
            zoomContainer->setPivotY(600);
            zoomContainer->setY(600);
        }
        return;
    }
    if (b.left() > home + 0.001f || b.right() < 1024 - 0.001f) zoomContainer->setX(zoomContainer->x() - dx);
    if (b.top() > 0.001f || b.bottom() < 600 - 0.001f) zoomContainer->setY(zoomContainer->y() - dy);
}

platform::Point GameScreen::sceneToStage(platform::Point p) const {
    const platform::Point global = zoomContainer->localToGlobal(p);
    auto* layer = _global->_gameS.get();
    return layer ? layer->globalToLocal(global) : global;
}

void GameScreen::keepLensInPlayArea() {
    if (!zoomContainer || !zoomContainer->clipRect()) return;
    const platform::Rect clip = *zoomContainer->clipRect();
    // Both corners are taken before the layer moves, so opposite pushes add up.
    const platform::Point topLeft = sceneToStage({clip.x, clip.y});
    const platform::Point bottomRight = sceneToStage({clip.right(), clip.bottom()});
    float dx = 0, dy = 0;
    if (bottomRight.x > 1024) dx -= bottomRight.x - 1024;
    if (bottomRight.y > 600) dy -= bottomRight.y - 600;
    if (topLeft.x < 200) dx += 200 - topLeft.x;
    if (topLeft.y < 0) dy -= topLeft.y;
    if (dx != 0 || dy != 0) zoomContainer->setPosition(zoomContainer->x() + dx, zoomContainer->y() + dy);
}

void GameScreen::placeLensFrame() {
    if (!lens || !zoomContainer || !zoomContainer->clipRect()) return;
    const platform::Rect clip = *zoomContainer->clipRect();
    const platform::Point topLeft = sceneToStage({clip.x, clip.y});
    const float half = static_cast<float>(TGlobalClass::MagicLensSize) / 2;
    lens->setPosition(topLeft.x + half * lens->scaleX(), topLeft.y + half * lens->scaleY());
}

void GameScreen::placeDimScene() {
    if (!flashLightBG || !_background || !zoomContainer) return;
    const platform::Point global = _background->localToGlobal({0, 0});
    auto* layer = _global->_gameS.get();
    const platform::Point at = layer ? layer->globalToLocal(global) : global;
    flashLightBG->setPosition(at.x, at.y);
    flashLightBG->setScale(zoomContainer->scaleX());
}

void GameScreen::zoomEvent(platform::TouchEvent& event) {
    if (!zoomContainer) return;
    auto* zc = zoomContainer.get();
    auto* layer = _global->_gameS.get();
    const bool magicLens = TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE && zc->clipRect().has_value();
    const float lensSide = static_cast<float>(TGlobalClass::MagicLensSize);
    const float half = lensSide / 2;
    const auto began = event.getTouches(zc, platform::TouchPhase::BEGAN);
    if (began.size() == 2) touchDragged = false;
    if (began.size() == 1) {
        beganLocX = began[0]->globalX;
        beganLocY = began[0]->globalY;
        touchDragged = false;
        if (magicLens) {
            // The lens keeps the finger where it took hold of it.
            touchOffsetX = static_cast<int>(beganLocX - (zc->clipRect()->x + half));
            touchOffsetY = static_cast<int>(beganLocY - (zc->clipRect()->y + half));
        }
    }
    const auto moved = event.getTouches(zc, platform::TouchPhase::MOVED);
    const bool scaleBack = _HOClass && _HOClass->onScaleBack;
    if (moved.size() == 2) {
        touchDragged = true;
        if (scaleBack) return;
        const platform::Point a = moved[0]->getLocation(layer), b = moved[1]->getLocation(layer);
        const platform::Point pa = moved[0]->getPreviousLocation(layer), pb = moved[1]->getPreviousLocation(layer);
        const float before = std::hypot(pa.x - pb.x, pa.y - pb.y);
        const float now = std::hypot(a.x - b.x, a.y - b.y);
        // Two fingers that stood on one point give no ratio: the zoom stays.
        const float ratio = before > 0 ? now / before : 1.0f;
        const float zoom = std::clamp(zc->scaleX() * ratio, 1.0f, 2.0f);
        zc->setScale(zoom);
        const platform::Point prevMid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
        const platform::Point pivot = zc->globalToLocal(layer ? layer->localToGlobal(prevMid) : prevMid);
        zc->setPivotX(pivot.x);
        zc->setPivotY(pivot.y);
        zc->setPosition((a.x + b.x) / 2, (a.y + b.y) / 2);
        clampScene(0, 0, true);
        if (magicLens) {
            keepLensInPlayArea();
            if (lens) lens->setScale(zoom);
            placeLensFrame();
        }
        if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE && _HOClass && _HOClass->spotFx &&
            _HOClass->spotFx->mSpot) {
            // The light keeps its place (the overlay holds it at half size) and grows with the zoom.
            const auto& spot = *_HOClass->spotFx->mSpot;
            _HOClass->spotFx->updateSpot(spot.x() * 2, spot.y() * 2, 200 * zoom, 200 * zoom);
        }
    } else if (moved.size() == 1) {
        const auto* t = moved[0];
        if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE && _HOClass && _HOClass->spotFx) {
            // The light sits just left of the finger, so the finger does not hide what it shows.
            const float zoom = zc->scaleX();
            _HOClass->spotFx->updateSpot(t->globalX - 224, t->globalY, 200 * zoom, 200 * zoom);
        }
        if (std::fabs(t->globalX - beganLocX) > 25 || std::fabs(t->globalY - beganLocY) > 25) touchDragged = true;
        if (scaleBack) return;
        if (!magicLens) {
            const platform::Point m = t->getMovement(layer);
            zc->setPosition(zc->x() + m.x, zc->y() + m.y);
            clampScene(m.x, m.y, false);
        } else {
            // One finger moves the lens, never the scene; the window stays right of the HUD.
            zc->setClipX(std::clamp(t->globalX - half - touchOffsetX, 200.0f, 1024 - lensSide));
            zc->setClipY(std::clamp(t->globalY - half - touchOffsetY, 0.0f, 600 - lensSide));
            placeLensFrame();
            keepLensInPlayArea();
        }
    }
    if (magicLens && !moved.empty()) placeDimScene();
}

// ---- buttons, misses and the penalty ----------------------------------------------------------

void GameScreen::touchButton(platform::TouchEvent& event) {
    auto* target = dynamic_cast<platform::DisplayObject*>(event.currentTarget());
    if (!target || !event.getTouch(target, platform::TouchPhase::BEGAN) || !_HOClass) return;
    int role = 0;
    try {
        role = std::stoi(target->name());
    } catch (...) {
        return;
    }
    if (role == HINTBUTTON_ID) {
        if (cheatTouchCount == -4) {
            _HOClass->totalItems = 0;
            _HOClass->onLevelComplete();
            cheatTouchCount = 0;
            return;
        }
        cheatTouchCount = 0;
        if (bonusLevel && _HOClass->itemTweening) return;
        if (!hasHint) return;
        usingHint = true;
        _HOClass->revealItem();
        if (TGlobalClass::gameMode == ConstClass::NIGHT_MODE && !hasHint && _HOClass->revealedItem &&
            _HOClass->spotFx && _HOClass->revealedIdx < _HOClass->itemDisplayAr.size()) {
            // The light jumps onto the hinted item.
            auto& d = _HOClass->itemDisplayAr[_HOClass->revealedIdx];
            _HOClass->spotFx->updateSpot(d->x() - 224, d->y(), 200, 200);
        }
        if (TGlobalClass::gameMode == ConstClass::MAGICLENS_MODE && !hasHint && _HOClass->revealedItem &&
            zoomContainer && zoomContainer->clipRect() && _HOClass->revealedIdx < _HOClass->itemDisplayAr.size()) {
            // Glide the lens onto the revealed item while the zoom goes back to the whole scene.
            auto& d = _HOClass->itemDisplayAr[_HOClass->revealedIdx];
            const float x = d->x(), y = d->y();
            const float side = static_cast<float>(TGlobalClass::MagicLensSize), half = side / 2;
            auto clip = Juggler::main().tween(zoomContainer, 0.5);
            clip->animate(platform::TweenProperty::CLIP_X, std::clamp(x - half, 200.0f, 1024 - side));
            clip->animate(platform::TweenProperty::CLIP_Y, std::clamp(y - half, 0.0f, 600 - side));
            if (lens)
                Juggler::main().tween(lens, 0.5)->moveTo(std::clamp(x, 200 + half, 1024 - half),
                                                         std::clamp(y, half, 600 - half));
        }
    } else if (role == PAUSEBUTTON_ID) {
        showWindow(TWindowState::PAUSE_GAME);
        pauseGame();
        cheatTouchCount = 0;
    } else if (role == MUTEBUTTON_ID) {
        _global->setMute(!_global->Mute());
        if (muteIcon) muteIcon->setVisible(_global->Mute());
        if (soundIcon) soundIcon->setVisible(!_global->Mute());
        cheatTouchCount = cheatTouchCount == 3 ? -1 : (cheatTouchCount == -1 ? -2 : 0);
    }
}

void GameScreen::useHint() {
    hasHint = false;
    hintTimer = 0;
    if (hintText) hintText->setVisible(false);
}

void GameScreen::touchBackground(platform::TouchEvent& event) {
    if (!_background || !_HOClass || !event.getTouch(_background.get(), platform::TouchPhase::ENDED)) return;
    if (_HOClass->allItemsFound() || touchDragged || (startText && startText->visible())) return;
    playSFX("wrong_click");
    onMissClick();
    ++_HOClass->missClickCount;
}

void GameScreen::onMissClick() {
    if (!_HOClass) return;
    _HOClass->soundCombo = 0;
    if (_HOClass->missClickCount <= _HOClass->allowedMissClick) return;
    int dur = 0;
    const int d = TGlobalClass::gameDifficulty;
    if (TGlobalClass::gameMode == ConstClass::SURVIVAL_MODE)
        dur = 3;
    else if (d == ConstClass::NORMAL_DIFFICULTY)
        dur = bonusLevel ? 1 : 3;
    else if (d == ConstClass::CHALLENGE_DIFFICULTY)
        dur = bonusLevel ? 2 : 4;
    if (dur > 0) showPenalty(dur);
    _HOClass->missClickCount = 0;
}

void GameScreen::showPenalty(int dur) {
    if (!penaltyQuad || !penaltyText) return;
    penaltyQuad->setVisible(true);
    penaltyText->setVisible(true);
    if (penaltyCall) penaltyCall->kill();
    std::weak_ptr<platform::Quad> q = penaltyQuad;
    std::weak_ptr<ExtendTextField> t = penaltyText;
    penaltyCall = Juggler::main().delayedCall(dur, [q, t] {
        if (auto a = q.lock()) a->setVisible(false);
        if (auto b = t.lock()) b->setVisible(false);
    });
}

void GameScreen::touchCheat(platform::TouchEvent& event) {
    if (!cheatQuad || !event.getTouch(cheatQuad.get(), platform::TouchPhase::BEGAN)) return;
    int& c = cheatTouchCount;
    if (c >= 0 && c <= 2)
        ++c;
    else if (c == 3)
        c = 3;
    else if (c == -2 || c == -3)
        --c;
    else
        c = 1;
}

void GameScreen::onKeyPressed(platform::KeyboardEvent& event) {
    if (event.keyCode() != platform::Keyboard::ESCAPE) return;
    ++escPressed;
    if (escPressed >= 3 && ready && _HOClass) {
        _HOClass->totalItems = 0;
        _HOClass->onLevelComplete();
        escPressed = 0;
    }
}

// ---- level advance, resume record and tear-down -----------------------------------------------

void GameScreen::onLevelComplete() {
    const int mode = TGlobalClass::gameMode;
    const bool arcade = TGlobalClass::arcadeMode;
    auto& player = TSaveGame::currentPlayer;
    ++currentLevelSurvival;
    // The mini-game never counts toward the no-hint achievements.
    Achievement::countLevelAdvance(arcade, mode, usingHint || mode == ConstClass::MATCH3_MODE, currentLevelSurvival);
    if (!arcade && ConstClass::isClassicFamily(mode) && TGlobalClass::gameDifficulty != ConstClass::CASUAL_DIFFICULTY)
        bonusLevel = !bonusLevel;
    else if (!arcade && mode == ConstClass::MEMORY_MODE)
        player.scoreMemory = ScoreManager::totalScore;
    else if (!arcade && mode == ConstClass::MEMORYFLASH_MODE)
        player.scoreMemoryFlash = ScoreManager::totalScore;
    else if (arcade)
        player.scoreArcade = ScoreManager::totalScore;
    if (!bonusLevel) ++selectedPack;
    if (mode == ConstClass::SURVIVAL_MODE) {
        const int last = static_cast<int>(backgroundAr.empty() ? SCENE_COUNT : backgroundAr.size()) - 1;
        int next;
        do {
            next = TGlobalClass::RandomRange(0, last);
        } while (next == selectedPack - 1 && last > 0);
        selectedPack = next;
        if (currentLevelSurvival == 8 && !player.memoryFlashUnlock) {
            TGlobalClass::memoryFlashJustUnlocked = true;
            player.memoryFlashUnlock = true;
        }
    }
    Game* game = _global->_game.get();
    if (!game) return;
    if (arcade && currentLevelArcade % 5 == 4 && _global->_match3Screen)
        game->fadeToScreen(_global->_match3Screen);
    else
        game->fadeToScreen(static_cast<vorn::Screen*>(this));
}

void GameScreen::setBonusScore() {
    const int mode = TGlobalClass::gameMode;
    if (mode == ConstClass::EXPRESS_MODE || mode == ConstClass::MATCH3_MODE || TGlobalClass::relaxModeOn) return;
    bonusScore = gameDuration > 1 ? static_cast<int>(gameDuration * 20) : 0;
    ScoreManager::totalScore += bonusScore;
    ScoreManager::updatingScore = true;
    TSaveGame::save();
}

void GameScreen::saveOnExit() {
    if (!ready || !built_ || !_HOClass) return;
    auto& p = TSaveGame::currentPlayer;
    const int mode = TGlobalClass::gameMode;
    const int score = ScoreManager::totalScore;
    auto found = _HOClass->itemFoundAr;
    auto listed = _HOClass->listedItemAr;
    if (TGlobalClass::arcadeMode) {
        p.currentLevelArcade = currentLevelArcade;
        p.bonusLevelArcade = bonusLevel;
        p.itemFoundArArcade = found;
        p.listedItemArArcade = listed;
        p.selectedPackArcade = selectedPack;
        if (mode != ConstClass::MEMORY_MODE && mode != ConstClass::MEMORYFLASH_MODE) {
            p.gameDurationArcade = gameDuration;
            p.hintTimerArcade = hintTimer;
            p.scoreArcade = score;
        }
        // A lost level's record has next to no time left; continuing it would fail at once.
        // Continue sets it up afresh from the score it began with instead, however the level
        // was left (Main Menu, a deactivation, a closed window).
        const auto& dialogs = TGlobalClass::_windowDisplay;
        if (gameOver && dialogs && dialogs->activeState == TWindowState::ARCADE_LEVEL_FAILED) {
            p.forceNewGame = true;
            p.scoreArcade = p.initScore;
        }
        if (currentLevelArcade > 50 && !p.classicUnlock) {
            TGlobalClass::classicJustUnlocked = true;
            p.classicUnlock = true;
        }
        if (currentLevelArcade > 75 && !p.memoryUnlock) {
            TGlobalClass::memoryJustUnlocked = true;
            p.memoryUnlock = true;
        }
    } else if (ConstClass::isClassicFamily(mode)) {
        auto pool = [](IntListPtr& l) -> IntListPtr {
            if (!l) l = std::make_shared<IntList>();
            return l;
        };
        const double dur = gameDuration, hint = hintTimer;
        const int diff = TGlobalClass::gameDifficulty, style = TGlobalClass::HOMode, pack = selectedPack;
        const bool bonus = bonusLevel;
#define GLOAM_SAVE_CLASSIC(Suffix, Pool)              \
    p.gameDuration##Suffix = dur;                     \
    p.gameDifficulty##Suffix = diff;                  \
    p.hintTimer##Suffix = hint;                       \
    p.HOMode##Suffix = style;                         \
    p.score##Suffix = score;                          \
    p.selectedPack##Suffix = pack;                    \
    p.itemFoundAr##Suffix = found;                    \
    p.listedItemAr##Suffix = listed;                  \
    p.unusedItemAr##Suffix = pool(TGlobalClass::Pool); \
    p.bonusLevel##Suffix = bonus;
        switch (mode) {
            case ConstClass::CLASSIC_MODE: GLOAM_SAVE_CLASSIC(Classic, unusedItemArClassic) break;
            case ConstClass::MAGICLENS_MODE: GLOAM_SAVE_CLASSIC(MagicLens, unusedItemArMagicLens) break;
            case ConstClass::MIRROR_MODE: GLOAM_SAVE_CLASSIC(Mirror, unusedItemArMirror) break;
            case ConstClass::HALFBAKED_MODE: GLOAM_SAVE_CLASSIC(HalfBaked, unusedItemArHalfBaked) break;
            case ConstClass::MYSTERY_MODE: GLOAM_SAVE_CLASSIC(Mystery, unusedItemArMystery) break;
            case ConstClass::NEGATIVE_MODE: GLOAM_SAVE_CLASSIC(Negative, unusedItemArNegative) break;
            case ConstClass::NIGHT_MODE: GLOAM_SAVE_CLASSIC(Night, unusedItemArNight) break;
            default: break;
        }
#undef GLOAM_SAVE_CLASSIC
    } else if (mode == ConstClass::MEMORY_MODE) {
        p.gameDifficultyMemory = TGlobalClass::gameDifficulty;
        p.HOModeMemory = TGlobalClass::HOMode;
        p.selectedPackMemory = selectedPack;
    } else if (mode == ConstClass::SURVIVAL_MODE) {
        p.gameDurationSurvival = gameDuration;
        p.hintTimerSurvival = hintTimer;
        p.HOModeSurvival = TGlobalClass::HOMode;
        p.scoreSurvival = score;
        p.selectedPackSurvival = selectedPack;
        p.itemFoundArSurvival = found;
        p.listedItemArSurvival = listed;
        p.currentLevelSurvival = currentLevelSurvival;
        if (!TGlobalClass::unusedItemAr) TGlobalClass::unusedItemAr = std::make_shared<PoolList>();
        p.unusedItemAr = TGlobalClass::unusedItemAr;
    } else if (mode == ConstClass::MEMORYFLASH_MODE) {
        p.selectedPackMemoryFlash = selectedPack;
        p.gameDifficultyMemoryFlash = TGlobalClass::gameDifficulty;
    }
    p.classicJustUnlocked = TGlobalClass::classicJustUnlocked;
    p.memoryJustUnlocked = TGlobalClass::memoryJustUnlocked;
    p.survivalJustUnlocked = TGlobalClass::survivalJustUnlocked;
    p.memoryFlashJustUnlocked = TGlobalClass::memoryFlashJustUnlocked;
    TSaveGame::save();
}

void GameScreen::Kill() {
    ++loadGeneration_;
    vorn::assetPath::reset();
    auto* layer = _global->_gameS.get();
    for (auto* ps : {_global->ps.get(), _global->psFound.get()})
        if (ps) Juggler::main().removeTweens(ps);
    if (cheatQuad) cheatQuad->removeEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchCheat);
    if (zoomContainer) zoomContainer->removeEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::zoomEvent);
    if (layer) layer->removeEventListener(platform::EnterFrameEvent::ENTER_FRAME, this, &GameScreen::onUpdate);
    if (listeningKeys_) {
        platform::Stage* stage =
            _global->_stage ? _global->_stage : (platform::App::exists() ? &platform::App::instance().stage() : nullptr);
        if (stage) stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, this, &GameScreen::onKeyPressed);
        listeningKeys_ = false;
    }
    if (memory2Tween) memory2Tween->kill();
    memory2Tween.reset();
    if (penaltyCall) penaltyCall->kill();
    penaltyCall.reset();
    for (auto* ps : {_global->ps.get(), _global->psFound.get()})
        if (ps) ps->stop();
    for (auto& b : allButtonAr) {
        b->removeEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchButton);
        b->removeFromParent(true);
    }
    allButtonAr.clear();
    hintGlass.reset();
    pauseBtnQuad.reset();
    soundBtnQuad.reset();
    auto release = [](auto& obj) {
        if (!obj) return;
        obj->removeFromParent(true);
        obj.reset();
    };
    release(_background);
    release(BG_UI);
    release(hintFill);
    release(hintPixelMask);
    hintMask.reset();
    release(hintText);
    release(timerFill);
    release(timerGlass);
    timerMask.reset();
    release(timerPixelMask);
    release(skull);
    if (lighting) Juggler::main().removeTweens(lighting.get());
    release(lighting);
    release(pauseIcon);
    release(soundIcon);
    release(muteIcon);
    release(penaltyQuad);
    release(penaltyText);
    release(whiteQuad);
    release(startText);
    release(cheatQuad);
    release(failureText_);
    release(zoomContainer);
    if (_HOClass) {
        if (auto& spot = _HOClass->spotFx) {
            spot->removeFromParent(true);
            spot.reset();
        }
        _HOClass->Kill();
        _HOClass.reset();
    }
    release(flashLightBG);
    release(lens);
    if (built_) {
        ScoreManager::Kill();
        AdsClass::kill();
    }
    AdsClass::reshowAds = false;
    selectedPackAtlas.reset();
    selectedPackItemData = nullptr;
    selectedPackBitmap.reset();
    gameAtlas.reset();
    if (auto* wd = dialogs(); wd && built_) {
        wd->hideAllWindow(vorn::Global::GAMESCREEN_ID);
        wd->Kill(_global->currentSceneID);
    }
    if (_global->assetManager) _global->assetManager->purge();
    platform::EventDispatcher::removeAllListenersOf(this);
    built_ = false;
    loadFailure_.clear();
    ready = false;
}
