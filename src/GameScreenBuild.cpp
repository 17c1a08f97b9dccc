// Building a level once its files are loaded: the scene, the round, the HUD and the opening dialog.
#include "GameScreen.h"

#include "Achievement.h"
#include "AdsClass.h"
#include "ConstClass.h"
#include "GameScreenHelpers.h"
#include "HOClass.h"
#include "HOClassClassic.h"
#include "HOClassDebug.h"
#include "HOClassExpress.h"
#include "HOClassMemory.h"
#include "HOClassMemoryFlash.h"
#include "HOClassSpecial.h"
#include "HOClassSurvival.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"
#include "vorn/assetPath.h"

using platform::Juggler;
using namespace GameScreenHelpers;

// ---- the build --------------------------------------------------------------------------------

void GameScreen::initialize() {
    if (built_) return;
    // After a failed load ready is still set, while built_ stays clear. That pair tells saveOnExit
    // that there is no level to record, and Kill that there are no score, ads or dialogs to end.
    if (!checkLoadedFiles()) {
        ready = true;
        return;
    }
    built_ = true;
    // Nothing of the level before may count down into this one.
    endMemorise();
    auto am = _global->assetManager;
    auto& layer = _global->_gameS;
    const int mode = TGlobalClass::gameMode;
    const bool classicFamily = ConstClass::isClassicFamily(mode);
    usingHint = false;

    // selectedPack indexes imageAr, packXMLDataAr and backgroundAr alike, so it must be in range
    // for all three and the lists have to keep the same order; otherwise a scene would get another
    // scene's items.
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
        flashLightBG->setAlpha(0.3f);
        flashLightBG->setTouchable(false);
        // Kept as a picture at the zoom's scale like the scene, so that it is not stretched
        // again in every frame the lens moves over it: the holder is what moves and zooms.
        dimScene = std::make_shared<platform::Sprite>();
        dimScene->setCacheAsPicture(true);
        dimScene->setLargestZoom(MAX_ZOOM);
        dimScene->setTouchable(false);
        // Right-aligned like _background below: a 1024 wide picture starts at x 0. The holder
        // joins the layer before zoomContainer does, so the dim copy lies behind the bright scene.
        dimScene->setPosition(1024 - flashLightBG->width(), 0);
        dimScene->addChild(flashLightBG);
        layer->addChild(dimScene);
    }
    zoomContainer = std::make_shared<platform::Sprite>();
    // The scene, zoomed or not, is drawn once and kept while it and its zoom and pan stand still.
    zoomContainer->setCacheAsPicture(true);
    zoomContainer->setLargestZoom(MAX_ZOOM);
    layer->addChild(zoomContainer);
    zoomContainer->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::zoomEvent);
    platform::Stage* stage = _global->_stage ? _global->_stage : (platform::App::exists() ? &platform::App::instance().stage() : nullptr);
    if (stage) {
        stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, this, &GameScreen::onKeyPressed);
        listeningKeys_ = true;
    }
    if (mode == ConstClass::MAGICLENS_MODE) {
        const float side = static_cast<float>(TGlobalClass::MagicLensSize);
        // The window is a square around (612, 300), the middle of the area from x 200 to 1024.
        // With a side of 200 it starts at (512, 200). The lens frame has its pivot in its centre
        // and takes the same point, and it hangs on the layer, where this clip cannot cut it.
        zoomContainer->setClipRect(platform::Rect{612 - side / 2, 300 - side / 2, side, side});
        lens = std::make_shared<platform::Image>(gameAtlas->getTexture("bingkaiSenter"));
        lens->setPivotX(lens->width() / 2);
        lens->setPivotY(lens->height() / 2);
        lens->setPosition(612, 300);
        lens->setTouchable(false);
        lens->setZoomed(true);
        layer->addChild(lens);
    }
    // Arcade keeps the value it has, and a classic-family game does so between levels, because
    // newGame is false by then; that is how the toggle made in onLevelComplete reaches this build.
    // The line has to come before wantMusic, which chooses by bonusLevel.
    if (!TGlobalClass::arcadeMode && (!classicFamily || TGlobalClass::newGame)) bonusLevel = false;
    wantMusic();

    _background = std::make_shared<platform::Image>(bgTexture);
    _background->setBlendMode(platform::BlendMode::NONE);
    _background->setPosition(1024 - _background->width(), 0);
    _backgroundWidth = _background->width();
    _background->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchBackground);
    if (mode == ConstClass::MIRROR_MODE) {
        _background->setScaleX(-1);
        // A scale of -1 draws the picture leftwards from its x, so column c lands at 1224 - c. For
        // a 1024 wide picture, column 200 then shows at 1024 and column 1024 at 200: the strip
        // beside the HUD holds the same part of the scene, reversed.
        _background->setX(1224);
    }
    zoomContainer->addChildAt(_background, 0);

    TGlobalClass::setMaxItems();
    TGlobalClass::difficultyMultiplier = TGlobalClass::getDifficultyMultiplier();
    MAX_ITEMS = TGlobalClass::maxItems;

    auto& player = TSaveGame::currentPlayer;
    // saveOnExit raises this after a failed arcade level. loadGame goes off before the round is
    // created and filled, and the flag is cleared so that it works for one build only.
    if (TGlobalClass::arcadeMode && player.forceNewGame) {
        TGlobalClass::loadGame = false;
        player.forceNewGame = false;
    }

    _HOClass = makeRound(mode);
    _HOClass->buildPixelHitArea(selectedPackBitmap);
    _HOClass->init(selectedPackItemData);
    // Debug takes its item count from the round instead of from TGlobalClass, so this has to sit
    // between init and initHOItems, which is given the number.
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
    // Moves the text from the middle of the scene to the middle of what the panel leaves free.
    // With a 1024 wide scene and a 200 wide panel, 512 + 100 = 612.
    penaltyText->setX(penaltyText->x() + BG_UI->width() / 2);

    _HOClass->initUIObjects(selectedPackAtlas, TGlobalClass::HOMode, mode);

    hintFill = std::make_shared<platform::Image>(gameAtlas->getTexture("hint_fill"));
    HINT_WIDTH = hintFill->width();
    hintPixelMask = std::make_shared<platform::Sprite>();
    hintPixelMask->addChild(hintFill);
    hintMask = std::make_shared<platform::Quad>(hintFill->width(), hintFill->height(), 0xFFFFFF);
    // The mask slides in from the left as the hint charges: at charge 0 it sits a full width to
    // the left and nothing shows, at half charge with a width of 160 it is at -80, and at full
    // charge it is at 0. recoverTime must be above zero before this runs, since it is the divisor.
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
    // This mask moves down as time runs out, so the fill drains from the top. With a height of 300
    // and 30 of 120 left it stands at 300 - 75 = 225 and the lowest 75 pixels show. totalTime must
    // be above zero.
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

    // A HUD icon centred on (x, y), and the invisible 50 x 50 square over it that takes the taps.
    auto centred = [&](const std::shared_ptr<platform::DisplayObject>& icon, float x, float y) {
        icon->setPivotX(icon->width() / 2);
        icon->setPivotY(icon->height() / 2);
        icon->setPosition(x, y);
        layer->addChild(icon);
    };
    auto tapSquare = [&](float x, float y, int id) {
        auto quad = std::make_shared<platform::Quad>(50.0f, 50.0f, 0xFFFFFF);
        // Alpha 0 and not setVisible(false): the square must stay visible to the touch handling,
        // or taps would pass it by.
        quad->setAlpha(0);
        quad->setPosition(x, y);
        quad->setName(std::to_string(id));
        layer->addChild(quad);
        return quad;
    };
    pauseIcon = std::make_shared<platform::Image>(gameAtlas->getTexture("pause"));
    centred(pauseIcon, 74, 574);
    pauseBtnQuad = tapSquare(50, 549, PAUSEBUTTON_ID);
    soundIcon = std::make_shared<cSprite>(gameAtlas->getTexture("sound"));
    centred(soundIcon, 131, 574);
    soundBtnQuad = tapSquare(106, 549, MUTEBUTTON_ID);
    muteIcon = std::make_shared<cSprite>(gameAtlas->getTexture("mute"));
    // This icon is added after soundBtnQuad and so lies on top of it; if it took touches, taps
    // while muted would stop here and not reach the button.
    muteIcon->setTouchable(false);
    centred(muteIcon, 131, 574);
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
    // openingDialog uses indexes up to 7, so a shorter list from the player record is filled up to
    // 8 with false, meaning that the help has not been seen.
    if (showHelp.size() < 8) showHelp.resize(8, false);

    // Both objects are held by _global and outlast the level, so the same ones are attached again
    // in each build, and stopped until something starts them. Either may be null.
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

    // The button touches and the frame update are connected only now, when the objects their
    // handlers use exist.
    for (auto& b : allButtonAr) b->addEventListener(platform::TouchEvent::TOUCH, this, &GameScreen::touchButton);
    layer->addEventListener(platform::EnterFrameEvent::ENTER_FRAME, this, &GameScreen::onUpdate, &GameScreen::onUpdateDueIn);

    _HOClass->allowedMissClick = TGlobalClass::getAllowedMissClick();
    memory2ItemCount = 0;
    bonusScore = 0;
    Achievement::countLevelBuilt();

    // Both flags have done their work for this build. If newGame stayed set, the next level would
    // lose its bonusLevel in the test above.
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
        // Classic itself and the rest of its family, such as Mirror and Magic Lens, come here;
        // those two differ in how initialize sets up the scene.
        default: return std::make_shared<HOClassClassic>();
    }
}

void GameScreen::wantMusic() {
    const int mode = TGlobalClass::gameMode;
    const bool fast = (mode == ConstClass::CLASSIC_MODE && bonusLevel) || mode == ConstClass::EXPRESS_MODE ||
                      mode == ConstClass::MEMORYFLASH_MODE || mode == ConstClass::SPECIAL_MODE;
    auto* s = sounds();
    if (fast) {
        // MusicSlowPlaying remembers which of the two tracks was asked for last, so a track is
        // started on a change of pace only. From an Express level to a Memory Flash level the flag
        // is already false and the music runs on without a restart.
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
    // These two arcade levels have a fixed help window and return before the rows below, whatever
    // was seen earlier.
    if (currentLevelArcade == 2) {
        showWindow(TWindowState::ZOOM_HELP);
        return;
    }
    if (currentLevelArcade == 3) {
        showWindow(TWindowState::HINT_HELP);
        return;
    }
    // Returns true when this row settles the matter, even if no window is opened because the same
    // help was the last one shown; later rows are then skipped. A row already seen gives false and
    // lets the next ones try: a Classic bonus level with showHelp[3] set can go on to the classic
    // row.
    auto tryRow = [&](int helpFlag, int code) {
        if (helpFlag >= 0 && showHelp[helpFlag]) return false;  // seen: as if the test failed
        if (code != lastHelpShown) showWindow(static_cast<unsigned int>(code));
        return true;
    };
    const int style = TGlobalClass::HOMode;
    bool taken = false;
    // The order of the rows is the priority: bonus help comes before anagram help, and both before
    // the help of the mode itself.
    if (mode == ConstClass::CLASSIC_MODE && bonusLevel) taken = tryRow(3, TWindowState::BONUS_HELP);
    if (!taken && style == ConstClass::WORDANAGRAM_MODE) taken = tryRow(6, TWindowState::WORDANAGRAM_HELP);
    // Memory cannot use tryRow, because when its help was the last one shown it must start the
    // memorise phase instead of doing nothing.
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
        // All three styles share seen flag 0, so once it is set none of these windows is opened
        // from here again.
        const int code = style == ConstClass::SILHOUETTE_MODE ? TWindowState::SILHOUETTE_HELP
                         : style == ConstClass::WORD_MODE     ? TWindowState::WORD_HELP
                                                              : TWindowState::CLASSIC_HELP;
        taken = tryRow(0, code);
    }
    if (!taken && mode == ConstClass::MEMORYFLASH_MODE) taken = tryRow(7, TWindowState::MEMORYFLASH_HELP);
    TSaveGame::currentPlayer.showHelp = showHelp;
}
