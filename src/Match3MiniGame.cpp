#include "Match3MiniGame.h"

#include <algorithm>
#include <string>

#include "Achievement.h"
#include "ConstClass.h"
#include "Game.h"
#include "GameScreen.h"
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
using platform::TouchPhase;
using platform::TweenProperty;
namespace Transitions = platform::Transitions;

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t RED = 0xFF0000;
constexpr float BANNER_PARK_X = -500;
constexpr float BANNER_Y = 300;
constexpr float GAUGE_X = 17;
constexpr float GAUGE_Y = 520;
constexpr float GLASS_X = 101.5f;
constexpr float GLASS_Y = 531;

std::string text(const char* key) { return TGlobalClass::getText(key); }

TWindowDisplay* dialogs() { return TGlobalClass::_windowDisplay.get(); }

bool dialogOpen() {
    auto* wd = dialogs();
    return wd && wd->_blackScreen && wd->_blackScreen->visible();
}

void playSFX(const std::string& name) {
    if (auto& sa = vorn::Global::getInstance()->_soundAsset) sa->playSFX(name);
}

void dispose(platform::DisplayObjectPtr obj) {
    if (!obj) return;
    Juggler::main().removeTweens(obj.get());
    obj->removeFromParent(true);
}

}  // namespace

Match3MiniGame::Match3MiniGame() : board_([] { return platform::Random::next(); }) {}

Match3MiniGame::~Match3MiniGame() { platform::EventDispatcher::removeAllListenersOf(this); }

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
    if (!initVector) {
        tiles.reserve(Match3Board::TILE_COUNT);
        tileScoreTextAr.reserve(Match3Board::TILE_COUNT);
        initVector = true;
    }
    TGlobalClass::gameMode = ConstClass::MATCH3_MODE;

    TPlayer& player = TSaveGame::currentPlayer;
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

    life_ = std::make_shared<int>(0);
    loading_ = true;
    const std::string& gp = _global->graphicsPath;
    auto& am = _global->assetManager;
    am->enqueue(gp + "match3.ean", gp + "match3.xml");
    am->enqueue(gp + "game.ean", gp + "game.xml");
    am->enqueue(gp + "match3_BG.eag");
    std::weak_ptr<int> alive = life_;
    am->loadQueue([this, alive](double progress) {
        if (alive.lock()) onAssetProgress(progress);
    });
}

void Match3MiniGame::onAssetProgress(double progress) {
    if (progress >= 1 && loading_) initialize();
}

// ---- build ------------------------------------------------------------------------------------

void Match3MiniGame::initialize() {
    loading_ = false;
    if (!life_) life_ = std::make_shared<int>(0);
    auto& layer = _global->_gameS;
    auto& am = _global->assetManager;
    TPlayer& player = TSaveGame::currentPlayer;

    Achievement::countMatch3Built();
    platform::App::instance().requestGarbageCollection();

    match3Atlas = am->getTextureAtlas("match3");
    UIAtlas = am->getTextureAtlas("game");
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
    board_.newPlay(match3Level);

    _background = std::make_shared<cSprite>(am->getTexture("match3_BG"));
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
    if (!restored_) {
        player.startedMatch3 = true;
        writePlayIntoProfile();
        TSaveGame::save(player.playerIdx);
    }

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
    auto ui = [this](const char* name) { return UIAtlas ? UIAtlas->getTexture(name) : nullptr; };

    BG_UI = std::make_shared<cSprite>(ui("ui_bg"));
    BG_UI->setTouchable(false);
    layer->addChild(BG_UI);

    targetPreviewAr.clear();
    targetPreviewTextAr.clear();
    for (int i = 0; i < Match3Board::TARGET_COUNT; ++i) {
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
    plusMoveInfo->setPosition(GLASS_X, 681);
    plusMoveInfo->setVisible(false);
    plusMoveInfo->setTouchable(false);
    layer->addChild(plusMoveInfo);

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

    allButtonAr = {pauseBtnQuad, soundBtnQuad};

    ScoreManager::initScore(30, 2);

    _blackScreen = std::make_shared<platform::Quad>(1024, 600, BLACK);
    _blackScreen->setAlpha(0.5f);
    _blackScreen->setVisible(false);
    layer->addChild(_blackScreen);
}

void Match3MiniGame::buildBanners() {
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
    if (!ready || board_.levelComplete() || board_.gameover() || board_.ended()) return;
    writePlayIntoProfile();
    TSaveGame::save(TSaveGame::currentPlayer.playerIdx);
}

void Match3MiniGame::resumeGame() { paused = false; }

void Match3MiniGame::rescue() {
    if (!ready || board_.ended()) return;
    board_.rescue();
    drawMoveDisplay();
    moveLeftText->setColor(WHITE);
    // The end decision goes on with its test for a possible move.
    if (!reshuffling_ && board_.needsReshuffle()) startReshuffle();
}

// ---- HUD --------------------------------------------------------------------------------------

void Match3MiniGame::showTargets() {
    for (int i = 0; i < Match3Board::TARGET_COUNT; ++i) showTarget(i);
}

void Match3MiniGame::showTarget(int slot) {
    auto& label = targetPreviewTextAr[slot];
    label->setText(std::to_string(board_.targetCurrent()[slot]) + "/" + std::to_string(board_.targetTotal()[slot]));
    if (board_.targetFulfilled()[slot]) {
        label->setFontName("mulan green outline");
        label->setColor(GREEN);
    } else {
        label->setFontName("mulan");
        label->setColor(WHITE);
    }
    auto& preview = targetPreviewAr[slot];
    if (match3Atlas) preview->setTexture(match3Atlas->getTexture(Match3Board::kindPicture(board_.targetType()[slot])));
    preview->readjustSize();
    preview->setPivotX(preview->localBounds().width / 2);
    preview->setPivotY(preview->localBounds().height / 2);
}

void Match3MiniGame::drawMoveDisplay() {
    const int moves = board_.totalMoveLeft();
    moveLeftText->setText(text("G_match3_moves_text") + " : " + std::to_string(moves));
    const int full = Match3Board::levelParameters(match3Level).totalMoves;
    const float w = hintMask->localBounds().width;
    hintMask->setX(moves >= full ? 0.0f : static_cast<float>(moves) / static_cast<float>(full) * w - w);
}

void Match3MiniGame::colourMoveText() { moveLeftText->setColor(board_.totalMoveLeft() <= 5 ? WHITE : BLACK); }

// ---- tick -------------------------------------------------------------------------------------

void Match3MiniGame::Update() {
    if (!ready || paused) return;

    if (restoreDecisionDue_ && !dialogOpen() && !board_.anyTileBusy()) {
        restoreDecisionDue_ = false;
        actOnDecision(board_.endDecision());
    }

    if (!board_.noMoreMoves()) {
        Match3Frame frame = board_.movePieces();
        if (frame.step) animateStep(*frame.step);
        syncTiles();
        if (frame.decided) actOnDecision(frame.decision);
    }

    if (ScoreManager::updatingScore) ScoreManager::updateDisplayedScore();

    if (board_.gameover()) return;
    board_.updateOutOfMoves();
    if (board_.idleTick()) highlightPossible();
}

void Match3MiniGame::syncTiles() {
    if (tiles.size() != static_cast<size_t>(Match3Board::TILE_COUNT) || reshuffling_) return;
    for (auto& tile : tiles) {
        const Match3Tile& t = board_.tile(tile->tileId);
        tile->syncFrom(t);
        if (t.isSwapping) continue;  // its swap tween moves it
        tile->setPosition(static_cast<float>(Match3Board::slotX(t.col)), static_cast<float>(t.y));
    }
}

// ---- touches ----------------------------------------------------------------------------------

void Match3MiniGame::touchTile(platform::TouchEvent& e) {
    if (!ready || paused) return;
    auto* tile = dynamic_cast<Match3Object*>(e.currentTarget());
    if (!tile) return;
    const int id = tile->tileId;
    if (!board_.acceptsTouch(id)) return;

    if (e.getTouch(tile, TouchPhase::BEGAN)) {
        if (!board_.pressTile(id)) return;
        stopPulses();
        touchFirstTile = true;
        touchedTile_ = id;
        return;
    }
    if (const platform::Touch* moved = e.getTouch(tile, TouchPhase::MOVED)) {
        if (!touchFirstTile || touchedTile_ != id) return;
        const Match3Tile& t = board_.tile(id);
        const float x = tile->x(), y = tile->y();
        const float w = tile->baseWidth(), h = tile->baseHeight();
        const float tx = moved->globalX, ty = moved->globalY;
        Match3Cell n{-1, -1};
        if (tx >= x + w / 2 && t.col < 7) n = {t.col + 1, t.row};
        else if (tx <= x - w / 2 && t.col > 0) n = {t.col - 1, t.row};
        else if (ty >= y + h / 2 && t.row < 7) n = {t.col, t.row + 1};
        else if (ty <= y - h / 2 && t.row > 0) n = {t.col, t.row - 1};
        if (!n.onBoard() || !board_.canSwapWith(n)) return;
        touchFirstTile = false;
        Juggler::main().removeTweens(tile);
        tile->setScale(1);
        firstTile = id;
        lastTile = board_.tileIdAt(n.col, n.row);
        swapTile(firstTile, lastTile);
        return;
    }
    if (e.getTouch(tile, TouchPhase::ENDED)) touchFirstTile = false;
}

void Match3MiniGame::touchButton(platform::TouchEvent& e) {
    if (!ready) return;
    auto* quad = dynamic_cast<platform::DisplayObject*>(e.currentTarget());
    if (!quad || !e.getTouch(quad, TouchPhase::BEGAN)) return;
    const int which = std::atoi(quad->name().c_str());
    if (which == PAUSEBUTTON_ID) {
        paused = true;
        if (auto* wd = dialogs()) wd->showWindow(TWindowState::PAUSE_GAME);
    } else if (which == MUTEBUTTON_ID) {
        _global->setMute(!_global->Mute());
        const bool muted = _global->Mute();
        soundIcon->setVisible(!muted);
        muteIcon->setVisible(muted);
    }
}

// ---- swap -------------------------------------------------------------------------------------

void Match3MiniGame::swapTile(int first, int last) {
    board_.beginSwap(first, last);
    auto& a = tiles[first];
    auto& b = tiles[last];
    const float ax = a->x(), ay = a->y(), bx = b->x(), by = b->y();
    a->moveTo(bx, by, 0.2, nullptr);
    b->moveTo(ax, ay, 0.2, guarded([this, first, last] { onSwapEnded(first, last); }));
}

void Match3MiniGame::onSwapEnded(int first, int last) {
    Match3SwapResult result = board_.endSwap(first, last);
    if (result.outcome == Match3SwapEnd::SwapBack) {
        auto& a = tiles[first];
        auto& b = tiles[last];
        const float ax = a->x(), ay = a->y(), bx = b->x(), by = b->y();
        a->moveTo(bx, by, 0.2, nullptr);
        b->moveTo(ax, ay, 0.2, guarded([this, first, last] { onSwapEnded(first, last); }));
        return;
    }
    if (result.outcome == Match3SwapEnd::Matched) {
        animateStep(result.step);
        drawMoveDisplay();
        colourMoveText();
    }
    syncTiles();
}

// ---- cascade ----------------------------------------------------------------------------------

void Match3MiniGame::animateStep(const Match3Step& step) {
    if (step.hadRuns()) playSFX("click" + std::to_string(step.combo));
    for (int moves : step.bonusMoves) tweenMoveText(moves);
    if (!step.bonusMoves.empty() || step.hadRuns()) drawMoveDisplay();

    for (const Match3Pop& pop : step.pops) {
        if (pop.targetSlot >= 0) {
            showTarget(pop.targetSlot);
            if (pop.points > 0) addScore(pop);
        }
        Achievement::countTileRemoved();

        auto& tile = tiles[pop.tile];
        // A pulse of the idle hint on this tile would fight the pop.
        for (auto& p : pulse_)
            if (p && p->target() == tile.get()) {
                p->kill();
                p = nullptr;
            }
        Juggler::main().removeTweens(tile.get());
        tile->setScale(1);
        const Match3Cell cell = pop.cell;
        tile->pop(guarded([this, cell] { onPopEnded(cell); }));
    }
    colourMoveText();
}

void Match3MiniGame::onPopEnded(Match3Cell cell) {
    const int id = board_.popEnded(cell);
    if (id < 0) return;
    auto& tile = tiles[id];
    const Match3Tile& t = board_.tile(id);
    tile->setScale(1);
    tile->syncFrom(t);
    tile->setPosition(static_cast<float>(Match3Board::slotX(t.col)), static_cast<float>(t.y));
}

void Match3MiniGame::addScore(const Match3Pop& pop) {
    ScoreManager::updateScore(pop.points);
    if (pop.idx < 0 || pop.idx >= static_cast<int>(tileScoreTextAr.size())) return;
    auto& tile = tiles[pop.tile];
    tweenScoreText(pop.idx, pop.points, tile->x(), tile->y());
}

void Match3MiniGame::tweenScoreText(int number, int points, float x, float y) {
    auto& popup = tileScoreTextAr[number];
    Juggler::main().removeTweens(popup.get());
    popup->setPosition(x, y);
    popup->setText("+" + std::to_string(points));
    popup->setVisible(true);
    std::weak_ptr<platform::DisplayObject> weak = popup;
    auto rise = Juggler::main().tween(weak, 0.7, Transitions::EASE_OUT_EXPO);
    rise->animate(TweenProperty::Y, y - 70);
    rise->onComplete([weak] {
        if (auto p = weak.lock()) {
            p->setPosition(-300, -300);
            p->setVisible(false);
        }
    });
}

void Match3MiniGame::tweenMoveText(int moves) {
    Juggler::main().removeTweens(plusMoveInfo.get());
    const float startY = hintGlass->y();
    plusMoveInfo->setText("+" + std::to_string(moves));
    plusMoveInfo->setY(startY);
    plusMoveInfo->setVisible(true);
    std::weak_ptr<platform::DisplayObject> weak = plusMoveInfo;
    auto rise = Juggler::main().tween(weak, 0.7, Transitions::EASE_OUT_EXPO);
    rise->animate(TweenProperty::Y, startY - 150);
    rise->onComplete([weak, startY] {
        auto hide = Juggler::main().tween(weak, 0.5, Transitions::LINEAR);
        hide->onComplete([weak, startY] {
            if (auto p = weak.lock()) {
                p->setVisible(false);
                p->setY(startY);
            }
        });
    });
}

// ---- end of a cascade and of a play -----------------------------------------------------------

void Match3MiniGame::actOnDecision(Match3EndDecision decision) {
    switch (decision) {
        case Match3EndDecision::Complete:
            nextLevel();
            break;
        case Match3EndDecision::Rescue:
            // The dialog object answers RESCUE by calling rescue() at once.
            if (auto* wd = dialogs()) wd->showWindow(TWindowState::RESCUE);
            break;
        case Match3EndDecision::OutOfMoves:
            endGame();
            break;
        case Match3EndDecision::Reshuffle:
            startReshuffle();
            break;
        case Match3EndDecision::None:
            break;
    }
}

void Match3MiniGame::slideBanner(const ExtendTextFieldPtr& banner, float stopX, std::function<void()> arrived,
                                 std::function<void()> gone) {
    std::weak_ptr<platform::DisplayObject> weak = banner;
    Juggler::main().removeTweens(banner.get());
    banner->setPosition(BANNER_PARK_X, BANNER_Y);
    banner->setVisible(true);
    auto in = Juggler::main().tween(weak, 1.5, Transitions::EASE_OUT_EXPO);
    in->animate(TweenProperty::X, stopX);
    in->onComplete(guarded([this, weak, arrived = std::move(arrived), gone = std::move(gone)]() mutable {
        if (arrived) arrived();
        auto out = Juggler::main().tween(weak, 1.0, Transitions::EASE_IN_EXPO);
        out->animate(TweenProperty::X, 1050);
        out->onComplete(guarded([weak, gone = std::move(gone)]() mutable {
            if (auto b = weak.lock()) {
                b->setX(BANNER_PARK_X);
                b->setVisible(false);
            }
            if (gone) gone();
        }));
    }));
}

void Match3MiniGame::nextLevel() {
    TPlayer& player = TSaveGame::currentPlayer;
    player.startedMatch3 = false;
    convertedBonus = board_.completionBonus();
    ScoreManager::updateScore(convertedBonus);
    ++match3Level;
    player.match3Level = match3Level;
    TSaveGame::save(player.playerIdx);

    _blackScreen->setVisible(true);
    if (!tweenText) {
        tweenText = true;
        slideBanner(levelCompleteText, 612, nullptr, [this] {
            _blackScreen->setVisible(false);
            TPlayer& p = TSaveGame::currentPlayer;
            p.initScore = ScoreManager::totalScore;
            TSaveGame::save(p.playerIdx);
            if (auto* wd = dialogs()) wd->showWindow(TWindowState::ARCADE_LEVEL_COMPLETE);
        });
    }
    playSFX("level_complete");
}

void Match3MiniGame::endGame() {
    if (!ready) return;
    auto markOpenTargets = [this] {
        for (int i = 0; i < Match3Board::TARGET_COUNT; ++i)
            if (!board_.targetFulfilled()[i]) targetPreviewTextAr[i]->setColor(RED);
    };
    markOpenTargets();

    switch (board_.endGame()) {
        case Match3EndGame::GoesOn:
            if (!reshuffling_ && board_.needsReshuffle()) startReshuffle();
            return;
        case Match3EndGame::Complete:
            nextLevel();
            return;
        case Match3EndGame::Failed:
            break;
    }

    TPlayer& player = TSaveGame::currentPlayer;
    player.startedMatch3 = false;
    TSaveGame::save(player.playerIdx);
    if (tweenText) return;
    tweenText = true;
    _blackScreen->setVisible(true);
    slideBanner(outOfMovesText, 612, nullptr, [this, markOpenTargets] {
        markOpenTargets();
        _blackScreen->setVisible(false);
        if (auto* wd = dialogs()) wd->showWindow(TWindowState::ARCADE_LEVEL_FAILED);
    });
}

void Match3MiniGame::startReshuffle() {
    if (reshuffling_) return;
    reshuffling_ = true;
    _blackScreen->setVisible(true);
    slideBanner(
        noPossibleMovesText, 512,
        [this] {
            board_.startReshuffle();
            tweenAllDown();
        },
        nullptr);
}

void Match3MiniGame::tweenAllDown() {
    stopPulses();
    reshuffleLeft_ = Match3Board::TILE_COUNT;
    for (auto& tile : tiles) {
        tile->killTweens();
        tile->setScale(1);
        const Match3Tile& t = board_.tile(tile->tileId);
        tile->syncFrom(t);
        tile->setPosition(static_cast<float>(Match3Board::slotX(t.col)), static_cast<float>(Match3Board::slotY(t.row)));
        const double delay = 0.08 * (9 - t.row);
        const double seconds = 1 - t.row * 0.05;
        std::weak_ptr<platform::DisplayObject> weak = tile;
        tile->fallOff(delay, seconds, guarded([this, weak] {
            if (auto p = weak.lock()) p->setY(static_cast<float>(Match3Board::PARKED_Y));
            if (--reshuffleLeft_ > 0) return;
            board_.finishReshuffle();
            reshuffling_ = false;
            for (auto& t : tiles) t->setScale(1);
            _blackScreen->setVisible(false);
            syncTiles();
        }));
    }
}

// ---- idle hint --------------------------------------------------------------------------------

void Match3MiniGame::highlightPossible() {
    const std::optional<Match3Move> move = board_.findHint();
    if (!move) return;
    for (const Match3Cell& c : move->highlight) tweenHighlighted(c.index());
}

void Match3MiniGame::tweenHighlighted(int cellIndex) {
    Match3Object* tile = tileAt(cellIndex / Match3Board::ROWS, cellIndex % Match3Board::ROWS);
    if (!tile) return;
    // Grow, shrink, and again, always on the tile that stands in the cell at that moment.
    auto half = [this, cellIndex](Match3Object* target, float scale, auto& self) -> void {
        auto tween = Juggler::main().tween(std::static_pointer_cast<platform::DisplayObject>(target->shared_from_this()),
                                           0.4, Transitions::LINEAR);
        tween->scaleTo(scale);
        pulse_[cellIndex] = tween;
        tween->onComplete(guarded([this, cellIndex, scale, self]() mutable {
            pulse_[cellIndex] = nullptr;
            Match3Object* next = tileAt(cellIndex / Match3Board::ROWS, cellIndex % Match3Board::ROWS);
            if (!next || next->isDisposed()) return;
            self(next, scale > 1 ? 1.0f : 1.2f, self);
        }));
    };
    if (pulse_[cellIndex]) pulse_[cellIndex]->kill();
    half(tile, 1.2f, half);
}

void Match3MiniGame::stopPulses() {
    for (auto& p : pulse_) {
        if (p) p->kill();
        p = nullptr;
    }
    for (auto& tile : tiles) {
        const Match3Tile& t = board_.tile(tile->tileId);
        if (t.onTween) continue;
        tile->setScale(1);
    }
}

// ---- tear-down --------------------------------------------------------------------------------

void Match3MiniGame::Kill() {
    vorn::assetPath::reset();
    life_.reset();
    loading_ = false;
    platform::EventDispatcher::removeAllListenersOf(this);

    for (auto& p : pulse_) {
        if (p) p->kill();
        p = nullptr;
    }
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
    if (_global->assetManager) _global->assetManager->purge();
    paused = false;
    reshuffling_ = false;
    ready = false;
}
