// The match-3 play: the HUD, the tick, touches on the tiles and buttons, and the swap.
#include "Match3MiniGame.h"

#include <algorithm>
#include <string>

#include "Match3MiniGameHelpers.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "vorn/Global.h"

using platform::Juggler;
using platform::TouchPhase;
using namespace Match3MiniGameHelpers;

namespace {

constexpr uint32_t GREEN = 0x00FF00;

// Stays false when the dialog window or its black screen is missing, so a missing window counts as
// a closed one and doesn't hold up the tick.
bool dialogOpen() {
    auto* wd = dialogs();
    return wd && wd->_blackScreen && wd->_blackScreen->visible();
}

}  // namespace

// ---- HUD --------------------------------------------------------------------------------------

void Match3MiniGame::showTargets() {
    for (int i = 0; i < Match3Board::TARGET_COUNT; ++i) showTarget(i);
}

// Refreshes one target from the board: counter text, colour and picture. The label shows collected
// over wanted, so 3 of 10 reads "3/10". Both colour branches set font and colour together, so a
// slot that goes back to unfulfilled loses its green.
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
    // The size has to follow the new texture before it is measured, or the pivot and scale below
    // would be worked out from the previous kind's picture.
    preview->readjustSize();
    const platform::Rect size = preview->localBounds();
    preview->setPivotX(size.width / 2);
    preview->setPivotY(size.height / 2);
    const float largest = std::max(size.width, size.height);
    // Only shrinks: a 76 by 50 picture gets 38 / 76 = 0.5, while a 30 by 20 one stays at 1.
    preview->setScale(largest > TARGET_PICTURE_MAX ? TARGET_PICTURE_MAX / largest : 1.0f);
}

void Match3MiniGame::drawMoveDisplay() {
    const int moves = board_.totalMoveLeft();
    moveLeftText->setText(text("G_match3_moves_text") + " : " + std::to_string(moves));
    const int full = Match3Board::levelParameters(match3Level).totalMoves;
    const float w = hintMask->localBounds().width;
    // Slides the mask left as moves run out: with 5 of 20 moves and a width of 200 it sits at 0.25
    // * 200 - 200 = -150, and with none left at -200. A count at or above the level's total is
    // pinned to 0, so the mask can't go past its full position.
    hintMask->setX(moves >= full ? 0.0f : static_cast<float>(moves) / static_cast<float>(full) * w - w);
}

void Match3MiniGame::colourMoveText() { moveLeftText->setColor(board_.totalMoveLeft() <= 5 ? WHITE : BLACK); }

// ---- tick -------------------------------------------------------------------------------------

void Match3MiniGame::Update() {
    // While paused or not ready nothing below runs, so the falls, the score count-up and the idle
    // counter all stand still together.
    if (!ready || paused) return;

    // A due decision waits until no dialog is open and no tile is busy. The flag is cleared before
    // acting, so the decision is taken once and a new request raised while acting isn't lost.
    if (restoreDecisionDue_ && !dialogOpen() && !board_.anyTileBusy()) {
        restoreDecisionDue_ = false;
        actOnDecision(board_.endDecision());
    }

    // The board moves first, then its step is animated and the pictures are synced. The decision
    // comes last, when the tiles have already been brought in line with the board.
    if (!board_.noMoreMoves()) {
        Match3Frame frame = board_.movePieces();
        if (frame.step) animateStep(*frame.step);
        syncTiles();
        if (frame.decided) actOnDecision(frame.decision);
    }

    // Placed ahead of the game-over return so that the shown score can finish counting up after
    // play has ended.
    if (ScoreManager::updatingScore) ScoreManager::updateDisplayedScore();

    if (board_.gameover()) return;
    board_.updateOutOfMoves();
    if (board_.idleTick()) highlightPossible();
}

// Falls, cascades and the idle hint's counter all go by frames.
double Match3MiniGame::updateDueIn() const { return ready && !paused ? 0 : platform::NO_FRAME_DUE; }

// Copies the board's state onto the pictures, one way only. Does nothing until the full set of
// tiles exists, or while a reshuffle is running, when setting positions here would disturb the
// pictures.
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
    // A swap is one drag spread over several events: BEGAN remembers the pressed tile, MOVED looks
    // for the neighbour and starts the swap, ENDED forgets the press. touchFirstTile is true only
    // between a press and its swap or release.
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
        // Moves count only for the tile that took the press.
        if (!touchFirstTile || touchedTile_ != id) return;
        const Match3Tile& t = board_.tile(id);
        const float x = tile->x(), y = tile->y();
        const float w = tile->baseWidth(), h = tile->baseHeight();
        const float tx = moved->globalX, ty = moved->globalY;
        Match3Cell n{-1, -1};
        // The tile's position is its centre, so the finger must pass an edge: at x 100 and width
        // 50 the right neighbour is chosen from 125 on. Sideways is tested first, so a drag past
        // both the right and the lower edge goes right. At the board's rim that direction is
        // skipped and the vertical tests still run.
        if (tx >= x + w / 2 && t.col < 7) n = {t.col + 1, t.row};
        else if (tx <= x - w / 2 && t.col > 0) n = {t.col - 1, t.row};
        else if (ty >= y + h / 2 && t.row < 7) n = {t.col, t.row + 1};
        else if (ty <= y - h / 2 && t.row > 0) n = {t.col, t.row - 1};
        // The press stays alive here, so the same drag can still go on to a neighbour that may be
        // swapped.
        if (!n.onBoard() || !board_.canSwapWith(n)) return;
        // Cleared before the swap starts, so further moves of the same drag can't start a second
        // one.
        touchFirstTile = false;
        // Old tweens must go before swapTile adds its own, or the swap's move would be removed
        // too. The scale is put back because a tween cut short can leave the tile at an in-between
        // size.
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
    // The button's id is carried as a number in its display name.
    const int which = std::atoi(quad->name().c_str());
    if (which == PAUSEBUTTON_ID) {
        paused = true;
        if (auto* wd = dialogs()) wd->showWindow(TWindowState::PAUSE_GAME);
    } else if (which == MUTEBUTTON_ID) {
        _global->setMute(!_global->Mute());
        // Read back after the change, so the icons follow the state that is in force.
        const bool muted = _global->Mute();
        soundIcon->setVisible(!muted);
        muteIcon->setVisible(muted);
    }
}

// ---- swap -------------------------------------------------------------------------------------

void Match3MiniGame::swapTile(int first, int last) {
    // The board is told before the tweens start. While it marks a tile as swapping, syncTiles
    // leaves that picture's position to its tween.
    board_.beginSwap(first, last);
    auto& a = tiles[first];
    auto& b = tiles[last];
    const float ax = a->x(), ay = a->y(), bx = b->x(), by = b->y();
    a->moveTo(bx, by, 0.2, nullptr);
    // Both moves last equally long, so one callback, on the second, is enough to end the swap
    // once.
    b->moveTo(ax, ay, 0.2, guarded([this, first, last] { onSwapEnded(first, last); }));
}

// For SwapBack the pictures travel back and this method runs again when they arrive, so endSwap is
// asked anew for the same pair. Other outcomes finish with a sync, and a match also plays its step
// and redraws the move count.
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
