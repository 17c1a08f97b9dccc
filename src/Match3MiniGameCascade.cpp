// The cascade on screen, the end of a cascade and of a play, and the idle hint.
#include "Match3MiniGame.h"

#include <algorithm>
#include <string>

#include "Achievement.h"
#include "Match3MiniGameHelpers.h"
#include "ScoreManager.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"

using platform::Juggler;
using platform::TweenProperty;
namespace Transitions = platform::Transitions;
using namespace Match3MiniGameHelpers;

namespace {

constexpr uint32_t RED = 0xFF0000;

// Silent when there is no sound asset, so callers need not test for one.
void playSFX(const std::string& name) {
    if (auto& sa = vorn::Global::getInstance()->_soundAsset) sa->playSFX(name);
}

}  // namespace

// ---- cascade ----------------------------------------------------------------------------------

void Match3MiniGame::animateStep(const Match3Step& step) {
    // Shows one step of the cascade: sound, bonus moves, targets, score and the pop of each tile.
    // When a pop animation ends, onPopEnded reports the cell back to the board. The sound follows
    // the combo, so combo 3 plays "click3".
    if (step.hadRuns()) playSFX("click" + std::to_string(step.combo));
    // Each call restarts the same text, so with several bonuses in one step only the last one is
    // seen rising.
    for (int moves : step.bonusMoves) tweenMoveText(moves);
    if (!step.bonusMoves.empty() || step.hadRuns()) drawMoveDisplay();

    for (const Match3Pop& pop : step.pops) {
        // A tile that belongs to no target changes no counter here and brings no score.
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
        // A stopped pulse can leave the tile at any size between 1 and 1.2, so the scale is put
        // back before the pop starts from it.
        Juggler::main().removeTweens(tile.get());
        tile->setScale(1);
        // Copied, because the step may no longer exist when the animation ends.
        const Match3Cell cell = pop.cell;
        tile->pop(guarded([this, cell] { onPopEnded(cell); }));
    }
    colourMoveText();
}

void Match3MiniGame::onPopEnded(Match3Cell cell) {
    // The board answers with the id of the tile to redraw, or a negative number when there is
    // nothing to do.
    const int id = board_.popEnded(cell);
    if (id < 0) return;
    auto& tile = tiles[id];
    const Match3Tile& t = board_.tile(id);
    tile->setScale(1);
    tile->syncFrom(t);
    // Uses the tile's current y from the board and not the resting place of its row, as the tile
    // may still be on its way there.
    tile->setPosition(static_cast<float>(Match3Board::slotX(t.col)), static_cast<float>(t.y));
}

void Match3MiniGame::addScore(const Match3Pop& pop) {
    // The score is counted before the popup index is tested, so an index out of range costs only
    // the popup and no points.
    ScoreManager::updateScore(pop.points);
    if (pop.idx < 0 || pop.idx >= static_cast<int>(tileScoreTextAr.size())) return;
    auto& tile = tiles[pop.tile];
    tweenScoreText(pop.idx, pop.points, tile->x(), tile->y());
}

void Match3MiniGame::tweenScoreText(int number, int points, float x, float y) {
    auto& popup = tileScoreTextAr[number];
    // A popup may be used again while still rising. Without this the old tween's completion would
    // hide the new text too early.
    Juggler::main().removeTweens(popup.get());
    popup->setPosition(x, y);
    popup->setText("+" + std::to_string(points));
    popup->setVisible(true);
    std::weak_ptr<platform::DisplayObject> weak = popup;
    auto rise = Juggler::main().tween(weak, 0.7, Transitions::EASE_OUT_EXPO);
    // The rise stops at the pivot, 30 for these popups, so the 60 high field does not leave the
    // top of the screen.
    rise->animate(TweenProperty::Y, std::max(y - POPUP_RISE, popup->pivotY()));
    rise->onComplete([weak] {
        if (auto p = weak.lock()) {
            p->setPosition(-300, -300);
            p->setVisible(false);
        }
    });
}

void Match3MiniGame::tweenMoveText(int moves) {
    // Ends a rise that is still running, whose completion would otherwise hide the new number.
    Juggler::main().removeTweens(plusMoveInfo.get());
    const float startY = hintGlass->y();
    plusMoveInfo->setText("+" + std::to_string(moves));
    plusMoveInfo->setY(startY);
    plusMoveInfo->setVisible(true);
    std::weak_ptr<platform::DisplayObject> weak = plusMoveInfo;
    auto rise = Juggler::main().tween(weak, 0.7, Transitions::EASE_OUT_EXPO);
    // From the glass at y 531 the text rises to 381.
    rise->animate(TweenProperty::Y, startY - 150);
    rise->onComplete([weak, startY] {
        // Animates nothing and serves as a timer: the text stands for another 0.5 seconds after
        // its 0.7 second rise, then hides and goes back to the glass.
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
            // Not final yet: endGame asks the board once more, and the play may still go on or
            // count as complete.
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
    // Slides in for 1.5 seconds, runs arrived, slides out for 1 second, hides the banner and then
    // runs gone. Either callback may be empty. Both stages are guarded, so after Kill neither
    // callback runs.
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
        // gone is moved from the outer closure into this one, which is why the lambdas are mutable
        // and the arrival can run just once.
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
    // Cleared and saved together with the new level before the banner starts, so leaving during
    // the banner keeps the level gained and the next build deals a new board.
    player.startedMatch3 = false;
    convertedBonus = board_.completionBonus();
    ScoreManager::updateScore(convertedBonus);
    match3Level = TPlayer::grown(match3Level, 1, TPlayer::MATCH3_LEVELS);
    player.match3Level = match3Level;
    TSaveGame::save(player.playerIdx);

    _blackScreen->setVisible(true);
    // Lets one end banner run per play; initialize clears the flag.
    if (!tweenText) {
        tweenText = true;
        slideBanner(levelCompleteText, 612, nullptr, [this] {
            _blackScreen->setVisible(false);
            TPlayer& p = TSaveGame::currentPlayer;
            // The total already holds the completion bonus added above.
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

    // The board has the last word. GoesOn returns to the play, after a reshuffle if no move is
    // possible; Failed leaves the switch for the code below.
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
    // Done before the tweenText test, so the failed play is closed in the profile even when a
    // banner is already running.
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
    // Set at once, although the board is reshuffled only when the banner arrives 1.5 seconds
    // later. Until the last tile has fallen, further requests are turned away.
    reshuffling_ = true;
    _blackScreen->setVisible(true);
    slideBanner(
        noPossibleMovesText, 512,
        [this] {
            // The board goes first, because tweenAllDown reads the tiles' cells from it.
            board_.startReshuffle();
            tweenAllDown();
        },
        nullptr);
}

void Match3MiniGame::tweenAllDown() {
    stopPulses();
    // Counts the falls still running. Each tile's callback takes one off, and the one that reaches
    // zero finishes the reshuffle for the whole board.
    reshuffleLeft_ = Match3Board::TILE_COUNT;
    for (auto& tile : tiles) {
        tile->killTweens();
        tile->setScale(1);
        const Match3Tile& t = board_.tile(tile->tileId);
        tile->syncFrom(t);
        tile->setPosition(static_cast<float>(Match3Board::slotX(t.col)), static_cast<float>(Match3Board::slotY(t.row)));
        // Higher rows start sooner and fall faster: row 7 waits 0.16 seconds and takes 0.65, row 0
        // waits 0.72 and takes a full second.
        const double delay = 0.08 * (9 - t.row);
        const double seconds = 1 - t.row * 0.05;
        std::weak_ptr<platform::DisplayObject> weak = tile;
        tile->fallOff(delay, seconds, guarded([this, weak] {
            if (auto p = weak.lock()) p->setY(static_cast<float>(Match3Board::PARKED_Y));
            if (--reshuffleLeft_ > 0) return;
            // The board must be done before reshuffling_ is cleared and syncTiles draws the tiles
            // from it.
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
    // No hint, no pulse.
    if (!move) return;
    for (const Match3Cell& c : move->highlight) tweenHighlighted(c.index());
}

void Match3MiniGame::tweenHighlighted(int cellIndex) {
    // A cell index is column times ROWS plus row; with 8 rows, index 10 is column 1, row 2.
    Match3Object* tile = tileAt(cellIndex / Match3Board::ROWS, cellIndex % Match3Board::ROWS);
    if (!tile) return;
    // Grow, shrink, and again, always on the tile that stands in the cell at that moment.
    auto half = [this, cellIndex](Match3Object* target, float scale, auto& self) -> void {
        // The lambda receives itself as an argument, since it cannot name itself, and the
        // completion keeps a copy because this function has long returned by then.
        auto tween = Juggler::main().tween(std::static_pointer_cast<platform::DisplayObject>(target->shared_from_this()),
                                           0.4, Transitions::LINEAR);
        tween->scaleTo(scale);
        pulse_[cellIndex] = tween;
        tween->onComplete(guarded([this, cellIndex, scale, self]() mutable {
            pulse_[cellIndex] = nullptr;
            Match3Object* next = tileAt(cellIndex / Match3Board::ROWS, cellIndex % Match3Board::ROWS);
            // The pulse of this cell ends here; its entry has just been cleared, so no finished
            // tween stays behind.
            if (!next || next->isDisposed()) return;
            // After growing to 1.2 it goes back to 1, and after that to 1.2 again, one round
            // taking 0.8 seconds.
            self(next, scale > 1 ? 1.0f : 1.2f, self);
        }));
    };
    // A second pulse on the same cell would fight the first over the scale.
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
        // A tile the board marks as being in a tween is left to that animation; the others may
        // have been stopped halfway and get their normal size back.
        if (t.onTween) continue;
        tile->setScale(1);
    }
}
