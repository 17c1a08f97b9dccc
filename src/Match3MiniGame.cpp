/*
 * Builds and tears down the match-3 screen and carries a play between the board and the player's
 * profile. Start queues the pictures, and when they are loaded initialize deals a board, makes the
 * tiles and the HUD over it, and then lets loadGame put a saved play in its place. life_ is a
 * token made for a build and dropped in Kill; delayed callbacks hold it weakly, so one that comes
 * late does nothing. initialize sets ready as its last step and Kill clears it; saveGame and
 * rescue return at once while it is false.
 */
#include "Match3MiniGame.h"

#include <algorithm>
#include <string>

#include "Achievement.h"
#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
#include "Match3MiniGameHelpers.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"
#include "vorn/assetPath.h"

using platform::Juggler;
using namespace Match3MiniGameHelpers;

namespace {

constexpr float GAUGE_X = 17;
constexpr float GAUGE_Y = 520;
constexpr float GLASS_X = 101.5f;
constexpr float GLASS_Y = 531;

// Tweens go first, so that none keeps driving an object that has left the display tree. Null is
// accepted, which lets Kill run over a screen whose build never took place. The pointer is taken
// by value and so keeps the object alive through both calls.
void dispose(platform::DisplayObjectPtr obj) {
    if (!obj) return;
    Juggler::main().removeTweens(obj.get());
    obj->removeFromParent(true);
}

}  // namespace

// The board gets its random numbers through this callable and does not depend on the platform's
// generator itself.
Match3MiniGame::Match3MiniGame() : board_([] { return platform::Random::next(); }) {}

// Covers a screen destroyed without Kill: a listener registered with this object would otherwise
// be called on freed memory.
Match3MiniGame::~Match3MiniGame() { platform::EventDispatcher::removeAllListenersOf(this); }

// Asks the board which tile id stands in the cell, because tiles is ordered by id and not by
// place. Null is returned for a cell off the grid, and also while the pool is not full, as before
// the build or after Kill.
Match3Object* Match3MiniGame::tileAt(int col, int row) const {
    if (tiles.size() != static_cast<size_t>(Match3Board::TILE_COUNT)) return nullptr;
    if (col < 0 || col >= Match3Board::COLS || row < 0 || row >= Match3Board::ROWS) return nullptr;
    return tiles[board_.tileIdAt(col, row)].get();
}

// ---- entry ------------------------------------------------------------------------------------

void Match3MiniGame::Start() {
    languageXML = TGlobalClass::LanguageXMLList;
    platform::App::instance().setFrameRate(30);
    vorn::Screen::Start();
    _global->currentSceneID = vorn::Global::MATCH3SCREEN_ID;
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    vorn::assetPath::imageAr.clear();
    vorn::assetPath::xmlAr.clear();
    vorn::assetPath::soundAr.clear();
    vorn::assetPath::soundNameAr.clear();
    // Needed once per object: clear() keeps a vector's capacity, so later starts find the room
    // still reserved.
    if (!initVector) {
        tiles.reserve(Match3Board::TILE_COUNT);
        tileScoreTextAr.reserve(Match3Board::TILE_COUNT);
        initVector = true;
    }
    TGlobalClass::gameMode = ConstClass::MATCH3_MODE;

    TPlayer& player = TSaveGame::currentPlayer;
    // The request to continue is used up here, so the next Start leaves the running score alone.
    // scoreArcade was filled from totalScore by writePlayIntoProfile, and both counters start from
    // it.
    if (TGlobalClass::loadGame) {
        if (auto& gs = _global->gameScreen) gs->currentLevelArcade = player.currentLevelArcade;
        ScoreManager::score = player.scoreArcade;
        ScoreManager::totalScore = player.scoreArcade;
        TGlobalClass::loadGame = false;
    }

    const int level = _global->gameScreen ? _global->gameScreen->currentLevelArcade : player.currentLevelArcade;
    if (_global->_game)
        _global->_game->setLoadingText(text("G_loading_text1") + " " + std::to_string(level) + " " +
                                       text("G_loading_text_match3_1") + " " + text("G_loading_text_match3_2"));

    // A new token for each Start. Callbacks of an earlier build hold the previous one, which
    // expires with this assignment.
    life_ = std::make_shared<int>(0);
    loading_ = true;
    const std::string& gp = _global->graphicsPath;
    auto& am = _global->assetManager;
    am->enqueue(gp + "match3.ean", gp + "match3.xml");
    am->enqueue(gp + "game.ean", gp + "game.xml");
    am->enqueue(gp + "match3_BG.eag");
    std::weak_ptr<int> alive = life_;
    // The token is tested before the screen is touched, since progress may still be reported after
    // Kill.
    am->loadQueue([this, alive](double progress) {
        if (alive.lock()) onAssetProgress(progress);
    });
}

void Match3MiniGame::onAssetProgress(double progress) {
    // Reports below 1 are of no interest, and loading_ drops those that come after the build has
    // begun.
    if (progress < 1 || !loading_) return;
    // Built in a frame of its own: the frame that loaded the last file spent its time on it.
    if (!platform::App::exists()) return initialize();
    std::weak_ptr<int> alive = life_;
    // Both tests matter. If the full load is reported twice, the second timeout finds loading_
    // already false. If Kill and a new Start come in between, loading_ is true again and only the
    // expired token stops the old timeout.
    platform::App::instance().setTimeout(0, [this, alive] {
        if (alive.lock() && loading_) initialize();
    });
}

// ---- build ------------------------------------------------------------------------------------

void Match3MiniGame::initialize() {
    loading_ = false;
    // Without a Start there is no token yet, and every callback wrapped by guarded() would then
    // silently do nothing.
    if (!life_) life_ = std::make_shared<int>(0);
    auto& layer = _global->_gameS;
    auto& am = _global->assetManager;
    TPlayer& player = TSaveGame::currentPlayer;

    Achievement::countMatch3Built();
    platform::App::instance().requestGarbageCollection();

    match3Atlas = am->getTextureAtlas("match3");
    UIAtlas = am->getTextureAtlas("game");
    // A missing atlas is logged and the build goes on; buildHud then makes its sprites with null
    // textures.
    if (!match3Atlas || !UIAtlas) platform::log::error("match-3 screen: the tile or HUD atlas did not load");

    if (TGlobalClass::MusicSlowPlaying) {
        TGlobalClass::MusicSlowPlaying = false;
        if (auto& sa = _global->_soundAsset) sa->playMusic("Minigame1");
    }

    // Everything of the last play is gone: flags of a swap, a reshuffle or a banner start anew.
    paused = false;
    tweenText = false;
    restored_ = false;
    restoreDecisionDue_ = false;
    reshuffling_ = false;
    reshuffleLeft_ = 0;
    touchFirstTile = false;
    touchedTile_ = firstTile = lastTile = -1;
    pulse_.fill(nullptr);

    match3Level = std::max(player.match3Level, 0);
    // A fresh board is dealt even when a saved play exists. loadGame replaces it only after the
    // saved one has passed its checks, so there is a playable board in either case.
    board_.newPlay(match3Level);

    _background = std::make_shared<cSprite>(am->getTexture("match3_BG"));
    // Aligned to the right edge of the 1024 wide stage; a picture 800 wide would start at x 224.
    _background->setX(1024 - _background->width());
    _background->setBlendMode(platform::BlendMode::NONE);
    _background->setTouchable(false);
    layer->addChild(_background);

    tiles.clear();
    for (int col = 0; col < Match3Board::COLS; ++col) {
        for (int row = 0; row < Match3Board::ROWS; ++row) {
            const int id = board_.tileIdAt(col, row);
            const Match3Tile& t = board_.tile(id);
            auto tile = std::make_shared<Match3Object>(id, match3Atlas, t.type);
            // The pictures follow the fresh deal here. A restored play changes the board
            // underneath them, which is why syncTiles runs again further down.
            tile->syncFrom(t);
            tile->setPosition(static_cast<float>(Match3Board::slotX(col)), static_cast<float>(Match3Board::slotY(row)));
            tile->addEventListener(platform::TouchEvent::TOUCH, this, &Match3MiniGame::touchTile);
            layer->addChild(tile);
            tiles.push_back(tile);
        }
    }
    // The pool is addressed by tile id; the board numbers its tiles col * 8 + row at a new play.
    std::sort(tiles.begin(), tiles.end(), [](const Match3ObjectPtr& a, const Match3ObjectPtr& b) {
        return a->tileId < b->tileId;
    });

    tileScoreTextAr.clear();
    for (int i = 0; i < Match3Board::TILE_COUNT; ++i) {
        // One popup per pool slot, reused for each score instead of being created during a
        // cascade. The pivot is the middle of the 100 by 60 field, so a popup can be placed
        // straight on a tile's position.
        auto popup = std::make_shared<ExtendTextField>(100, 60, "+20", "mulan 35", 35, WHITE);
        popup->setPivotX(50);
        popup->setPivotY(30);
        popup->setPosition(-200, 0);
        popup->setVisible(false);
        popup->setTouchable(false);
        layer->addChild(popup);
        tileScoreTextAr.push_back(popup);
    }

    buildHud();
    buildBanners();

    if (player.startedMatch3) loadGame();
    // Reached for a new play and for a saved one that was refused. The fresh board is stored at
    // once, so leaving before the first move continues this same deal, and a refused save is
    // overwritten.
    if (!restored_) {
        player.startedMatch3 = true;
        writePlayIntoProfile();
        TSaveGame::save(player.playerIdx);
    }

    // Copies for the dialogs. They must be taken after a restore, which may change them, and
    // before the start window below is shown.
    targetTotal = board_.targetTotal();
    targetType = board_.targetType();
    totalMoves = board_.totalMoves();
    syncTiles();
    showTargets();

    if (auto* wd = dialogs()) {
        wd->initializeWindow(vorn::Global::GAMESCREEN_ID);
        wd->showWindow(TWindowState::MATCH3_START);
    }

    for (auto& quad : allButtonAr) quad->addEventListener(platform::TouchEvent::TOUCH, this, &Match3MiniGame::touchButton);

    drawMoveDisplay();
    moveLeftText->setColor(BLACK);

    // A continued play may stand complete, out of moves or without a move: decide once the
    // start dialog has closed.
    restoreDecisionDue_ = restored_;
    ready = true;
}

void Match3MiniGame::buildHud() {
    auto& layer = _global->_gameS;
    // Gives a null texture when the HUD atlas is missing; the size guards further down exist for
    // that case.
    auto ui = [this](const char* name) { return UIAtlas ? UIAtlas->getTexture(name) : nullptr; };

    BG_UI = std::make_shared<cSprite>(ui("ui_bg"));
    BG_UI->setTouchable(false);
    layer->addChild(BG_UI);

    targetPreviewAr.clear();
    targetPreviewTextAr.clear();
    for (int i = 0; i < Match3Board::TARGET_COUNT; ++i) {
        // Slots stand 100 apart: slot 1 has y 300, and its 40 high label starts at 280 and ends at
        // 320, centred on that line.
        const float y = 200.0f + 100.0f * i;
        auto preview = std::make_shared<cSprite>(nullptr);
        preview->setPosition(70, y);
        preview->setTouchable(false);
        layer->addChild(preview);
        targetPreviewAr.push_back(preview);

        auto label = std::make_shared<ExtendTextField>(100, 40, "0/0", "mulan", 25, WHITE);
        label->setHAlign(platform::HAlign::LEFT);
        label->setPosition(90, y - 20);
        label->setTouchable(false);
        layer->addChild(label);
        targetPreviewTextAr.push_back(label);
    }

    hintFill = std::make_shared<cSprite>(ui("hint_fill"));
    hintFill->setTouchable(false);
    hintPixelMask = std::make_shared<platform::Sprite>();
    hintPixelMask->setPosition(GAUGE_X, GAUGE_Y);
    hintPixelMask->setTouchable(false);
    hintPixelMask->addChild(hintFill);
    // The mask has the size of the fill and sits on the same container, so both share the
    // container's coordinates. At least 1 by 1 keeps the quad from having no area when the texture
    // is missing.
    hintMask = std::make_shared<platform::Quad>(std::max(hintFill->width(), 1.0f), std::max(hintFill->height(), 1.0f),
                                                WHITE);
    hintPixelMask->setMask(hintMask);
    layer->addChild(hintPixelMask);

    hintGlass = std::make_shared<cSprite>(ui("hint_glass"));
    hintGlass->setPivotX(hintGlass->width() / 2);
    hintGlass->setPivotY(hintGlass->height() / 2);
    hintGlass->setPosition(GLASS_X, GLASS_Y);
    hintGlass->setTouchable(false);
    layer->addChild(hintGlass);

    plusMoveInfo = std::make_shared<ExtendTextField>(100, 50, "+1", "mulan", 35, WHITE);
    plusMoveInfo->setPivotX(50);
    plusMoveInfo->setPivotY(25);
    // Only x counts for the display: tweenMoveText sets y from the glass before it makes the text
    // visible.
    plusMoveInfo->setPosition(GLASS_X, 681);
    plusMoveInfo->setVisible(false);
    plusMoveInfo->setTouchable(false);
    layer->addChild(plusMoveInfo);

    // The pivot is taken from the same whole number as the field width, so the text stays centred
    // on the glass even after the width has been cut to an integer.
    const int glassW = std::max(1, static_cast<int>(hintGlass->width()));
    moveLeftText = std::make_shared<ExtendTextField>(glassW, 50, "", "mulan", 22, BLACK);
    moveLeftText->setPivotX(glassW / 2.0f);
    moveLeftText->setPivotY(25);
    moveLeftText->setPosition(GLASS_X, GLASS_Y);
    moveLeftText->setTouchable(false);
    layer->addChild(moveLeftText);

    const bool muted = _global->Mute();
    pauseIcon = std::make_shared<cSprite>(ui("pause"));
    pauseIcon->setPivotX(pauseIcon->width() / 2);
    pauseIcon->setPivotY(pauseIcon->height() / 2);
    pauseIcon->setPosition(74, 574);
    layer->addChild(pauseIcon);
    // The icon is only a picture; touches are listened for on this transparent quad, whose name
    // carries the button id as text.
    pauseBtnQuad = std::make_shared<platform::Quad>(50, 50, WHITE);
    pauseBtnQuad->setAlpha(0);
    pauseBtnQuad->setPosition(50, 549);
    pauseBtnQuad->setName(std::to_string(PAUSEBUTTON_ID));
    layer->addChild(pauseBtnQuad);

    soundIcon = std::make_shared<cSprite>(ui("sound"));
    soundIcon->setPivotX(soundIcon->width() / 2);
    soundIcon->setPivotY(soundIcon->height() / 2);
    soundIcon->setPosition(131, 574);
    soundIcon->setVisible(!muted);
    layer->addChild(soundIcon);
    // One quad serves both the sound and the mute icon: it spans x 106 to 156, and both icons are
    // centred at 131.
    soundBtnQuad = std::make_shared<platform::Quad>(50, 50, WHITE);
    soundBtnQuad->setAlpha(0);
    soundBtnQuad->setPosition(106, 549);
    soundBtnQuad->setName(std::to_string(MUTEBUTTON_ID));
    layer->addChild(soundBtnQuad);

    muteIcon = std::make_shared<cSprite>(ui("mute"));
    muteIcon->setPivotX(muteIcon->width() / 2);
    muteIcon->setPivotY(muteIcon->height() / 2);
    muteIcon->setPosition(131, 574);
    muteIcon->setTouchable(false);
    muteIcon->setVisible(muted);
    layer->addChild(muteIcon);

    // initialize attaches touchButton to what is in this list, so a further button has to be added
    // here to react.
    allButtonAr = {pauseBtnQuad, soundBtnQuad};

    ScoreManager::initScore(30, 2);

    _blackScreen = std::make_shared<platform::Quad>(1024, 600, BLACK);
    _blackScreen->setAlpha(0.5f);
    _blackScreen->setVisible(false);
    layer->addChild(_blackScreen);
}

void Match3MiniGame::buildBanners() {
    // The pivot is the centre of the 500 by 200 field. Banners wait invisible at the parking
    // place, where slideBanner starts them and returns them.
    auto make = [this](const char* key) {
        auto banner = std::make_shared<ExtendTextField>(500, 200, text(key), "mulan", 80, WHITE);
        banner->setPivotX(250);
        banner->setPivotY(100);
        banner->setPosition(BANNER_PARK_X, BANNER_Y);
        banner->setVisible(false);
        banner->setTouchable(false);
        _global->_gameS->addChild(banner);
        return banner;
    };
    outOfMovesText = make("G_match3_outofmoves_text");
    noPossibleMovesText = make("G_match3_nopossiblemoves_text");
    levelCompleteText = make("G_match3_levelcomplete_text");
}

// ---- saved play -------------------------------------------------------------------------------

void Match3MiniGame::loadGame() {
    // Copies the play out of the profile and has it checked before the board is touched. On a
    // refusal restored_ stays false, the fresh deal stands, and initialize writes that deal into
    // the profile.
    const TPlayer& p = TSaveGame::currentPlayer;
    Match3SavedPlay saved;
    saved.tileSavedArMatch3 = p.tileSavedArMatch3;
    saved.targetCurrentMatch3 = p.targetCurrentMatch3;
    saved.targetTotalMatch3 = p.targetTotalMatch3;
    saved.targetTypeMatch3 = p.targetTypeMatch3;
    saved.targetFulfilledMatch3 = p.targetFulfilledMatch3;
    saved.availableTypeMatch3 = p.availableTypeMatch3;
    saved.totalItemsMatch3 = p.totalItemsMatch3;
    saved.maxChanceMatch3 = p.maxChanceMatch3;
    saved.minTargetMatch3 = p.minTargetMatch3;
    saved.totalMoveLeft = p.totalMoveLeft;
    std::string reason;
    if (!Match3Board::isValidSavedPlay(saved, &reason)) {
        platform::log::warn("match-3 screen: the saved board of profile " + std::to_string(p.playerIdx) +
                            " cannot be continued (" + reason + "); a fresh board is dealt");
        return;
    }
    restored_ = board_.restorePlay(saved);
}

void Match3MiniGame::writePlayIntoProfile() {
    // Changes the profile in memory only; both callers follow it with TSaveGame::save. The level
    // comes from the screen, the rest of the play from one snapshot of the board, so that its
    // fields fit together.
    TPlayer& p = TSaveGame::currentPlayer;
    const Match3SavedPlay s = board_.toSavedPlay();
    p.match3Level = match3Level;
    p.totalItemsMatch3 = s.totalItemsMatch3;
    p.maxChanceMatch3 = s.maxChanceMatch3;
    p.minTargetMatch3 = s.minTargetMatch3;
    p.tileSavedArMatch3 = s.tileSavedArMatch3;
    p.targetCurrentMatch3 = s.targetCurrentMatch3;
    p.targetTotalMatch3 = s.targetTotalMatch3;
    p.targetFulfilledMatch3 = s.targetFulfilledMatch3;
    p.targetTypeMatch3 = s.targetTypeMatch3;
    p.totalMoveLeft = s.totalMoveLeft;
    p.availableTypeMatch3 = s.availableTypeMatch3;
    p.scoreArcade = ScoreManager::totalScore;
}

void Match3MiniGame::saveGame() {
    // Only a play that can still go on is stored. A finished board must not replace what nextLevel
    // or endGame has recorded.
    if (!ready || board_.levelComplete() || board_.gameover() || board_.ended()) return;
    writePlayIntoProfile();
    TSaveGame::save(TSaveGame::currentPlayer.playerIdx);
}

void Match3MiniGame::resumeGame() { paused = false; }

void Match3MiniGame::rescue() {
    // The dialog calls this in answer to RESCUE. A board that has already ended takes no more
    // moves.
    if (!ready || board_.ended()) return;
    board_.rescue();
    drawMoveDisplay();
    moveLeftText->setColor(WHITE);
    // The end decision goes on with its test for a possible move.
    if (!reshuffling_ && board_.needsReshuffle()) startReshuffle();
}


// ---- tear-down --------------------------------------------------------------------------------

void Match3MiniGame::Kill() {
    vorn::assetPath::reset();
    // Dropped before the tweens and objects below, so that a guarded callback that still fires
    // during the tear-down finds the token gone.
    life_.reset();
    loading_ = false;
    platform::EventDispatcher::removeAllListenersOf(this);

    // Pulses are held per cell, apart from the tiles, and are ended while their tiles still exist.
    for (auto& p : pulse_) {
        if (p) p->kill();
        p = nullptr;
    }
    // The quads are shared with pauseBtnQuad and soundBtnQuad, so clearing the list does not free
    // them; that takes the named pointers below as well.
    for (auto& quad : allButtonAr) dispose(quad);
    allButtonAr.clear();
    for (auto& tile : tiles) dispose(tile);
    tiles.clear();
    for (auto& popup : tileScoreTextAr) dispose(popup);
    tileScoreTextAr.clear();
    for (auto& preview : targetPreviewAr) dispose(preview);
    targetPreviewAr.clear();
    for (auto& label : targetPreviewTextAr) dispose(label);
    targetPreviewTextAr.clear();

    dispose(_background);
    dispose(BG_UI);
    dispose(hintFill);
    dispose(hintMask);
    dispose(hintPixelMask);
    dispose(hintGlass);
    dispose(pauseIcon);
    dispose(soundIcon);
    dispose(muteIcon);
    dispose(pauseBtnQuad);
    dispose(soundBtnQuad);
    dispose(moveLeftText);
    dispose(plusMoveInfo);
    dispose(_blackScreen);
    dispose(outOfMovesText);
    dispose(noPossibleMovesText);
    dispose(levelCompleteText);
    // Grouped by pointer type, because a chained assignment hands the shared pointer on from right
    // to left.
    _background = BG_UI = hintFill = hintGlass = pauseIcon = soundIcon = muteIcon = nullptr;
    hintMask = pauseBtnQuad = soundBtnQuad = _blackScreen = nullptr;
    hintPixelMask = nullptr;
    moveLeftText = plusMoveInfo = outOfMovesText = noPossibleMovesText = levelCompleteText = nullptr;

    ScoreManager::Kill();
    if (auto* wd = dialogs()) {
        wd->hideAllWindow(vorn::Global::GAMESCREEN_ID);
        wd->Kill(vorn::Global::GAMESCREEN_ID);
    }

    match3Atlas = nullptr;
    UIAtlas = nullptr;
    // Purged only after the sprites and both atlas pointers have been let go, so the screen no
    // longer holds on to the pictures being dropped.
    if (_global->assetManager) _global->assetManager->purge();
    paused = false;
    reshuffling_ = false;
    ready = false;
}
