// The cascade after a swap, and what happens when it settles: the next move, a reshuffle or the end.
#include "Match3Board.h"

#include <algorithm>
#include <utility>

#include "TPlayer.h"

// ---- cascade ----------------------------------------------------------------------------------

void Match3Board::awardMoves(int moves, Match3Step& step) {
    totalMoveLeft_ = TPlayer::grown(totalMoveLeft_, moves, TPlayer::MOVES_MAX);
    step.bonusMoves.push_back(moves);
}

// All standing runs go in one step, despite the name. endSwap calls this for a matched swap and
// movePieces calls it once a refill has settled.
Match3Step Match3Board::findAndRemoveOneMatch() {
    Match3Step step;
    step.runs = lookForMatches();
    if (!step.runs.empty()) {
        if (combo_ < COMBO_MAX) ++combo_;
        step.combo = combo_;
        highlightPossibleTile_ = false;
        idleDuration_ = 0;
        endDecisionPending_ = false;
    }

    // Filled before any tile is removed, so that a crossing can also count tiles of runs the next
    // loop has not reached yet.
    std::array<bool, TILE_COUNT> inStep{};
    for (const auto& run : step.runs)
        for (int n : run) {
            const int id = tileIdByNumber(n);
            if (id >= 0) inStep[id] = true;
        }

    // Tiles still popping from an earlier step are removed too, but their columns have already
    // shifted, so only this step's removals may trigger a shift.
    std::array<bool, TILE_COUNT> removedNow{};
    for (const auto& run : step.runs) {
        const size_t n = run.size();
        if (n >= 5) awardMoves(2, step);
        else if (n == 4) awardMoves(1, step);

        for (int number : run) {
            const int id = tileIdByNumber(number);
            if (id < 0) continue;
            Match3Tile& t = tiles_[id];
            if (!t.removed) {
                t.removed = true;
                if (n == 3) t.asMatch3Part = true;
                else if (n == 4) t.asMatch4Part = true;
                else if (n == 5) t.asMatch5Part = true;
                else t.asMatchMorePart = true;
                removedNow[id] = true;
                continue;
            }

            // A crossing: this tile already went with a row run of this step. Gather the tiles of
            // its kind that stand in line with it, counting only tiles of this step's runs.
            std::vector<int> gathered{id};
            int colCount = 1, rowCount = 1;
            auto walk = [&](int dc, int dr, int& count) {
                for (int c = t.col + dc, r = t.row + dr; c >= 0 && c < COLS && r >= 0 && r < ROWS;
                     c += dc, r += dr) {
                    const int other = tileAr[c][r];
                    if (!inStep[other] || tiles_[other].type != t.type) break;
                    gathered.push_back(other);
                    ++count;
                }
            };
            // A row of three crossing a column of three gives 3 and 3: two extra moves, and the
            // five tiles count 4 * 1 + 3 = 7 items. If either line is longer, the crossing tile
            // counts 4 instead.
            walk(0, -1, colCount);
            walk(0, 1, colCount);
            walk(-1, 0, rowCount);
            walk(1, 0, rowCount);

            const bool threeByThree = colCount == 3 && rowCount == 3;
            if (threeByThree || colCount > 3 || rowCount > 3) awardMoves(2, step);
            for (int g : gathered) {
                Match3Tile& gt = tiles_[g];
                gt.asMatch3Part = gt.asMatch4Part = false;
                gt.asMatch5Part = threeByThree;
                gt.asMatchMorePart = !threeByThree;
                gt.value = 1;
            }
            // Must follow the loop, because gathered includes this tile and the loop sets its
            // value back to 1.
            t.value = threeByThree ? 3 : 4;
        }
    }

    // Gravity shift, top row down in each column.
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row)
            if (removedNow[tileAr[col][row]]) affectAbove(col, row, step);

    // Runs after the shift, so each pop records the slot where the removed tile now waits, not the
    // one it was matched in.
    addNewPieces(step);

    // With a refill still to settle, another step will follow, so the end decision is armed only
    // when moveTile_ is clear.
    if (step.runs.empty() && !moveTile_) endDecisionPending_ = true;
    return step;
}

// Bubbles the removed tile at r0 up past the standing tiles. Taking holes from the top down
// matters: with holes at rows 2 and 5, the first rises to row 0 and the second then stops at row
// 1. Only row changes here; movePieces later brings y down to the new slot.
void Match3Board::affectAbove(int col, int r0, Match3Step& step) {
    for (int r = r0 - 1; r >= 0; --r) {
        const int above = tileAr[col][r];
        Match3Tile& t = tiles_[above];
        if (t.removed) continue;
        std::swap(tileAr[col][r], tileAr[col][r + 1]);
        ++t.row;
        t.isDropping = true;
        // A tile that drops past several holes keeps one entry, with its first fromRow and its
        // latest toRow.
        auto it = std::find_if(step.falls.begin(), step.falls.end(),
                               [above](const Match3Fall& f) { return f.tile == above; });
        if (it == step.falls.end()) step.falls.push_back({above, col, r, r + 1});
        else it->toRow = r + 1;
    }
}

void Match3Board::addNewPieces(Match3Step& step) {
    for (int col = 0; col < COLS; ++col) {
        int k = 0;
        for (int row = ROWS - 1; row >= 0; --row) {
            const int id = tileAr[col][row];
            Match3Tile& t = tiles_[id];
            // A tile already popping from an earlier step was counted then; taking it again would
            // score it twice.
            if (!t.removed || t.onTween) continue;
            ++k;
            Match3Pop pop;
            pop.tile = id;
            pop.idx = t.idx;
            pop.cell = {col, row};
            pop.k = k;
            for (int i = 0; i < TARGET_COUNT; ++i) {
                if (targetType_[i] != t.type) continue;
                // Counted as the pop starts, while the tile still has its old kind. A plain run of
                // four adds 5, since its first tile is worth 2.
                targetCurrent_[i] = TPlayer::grown(targetCurrent_[i], t.value);
                pop.targetSlot = i;
                pop.points += pointsFor(t);
                if (targetCurrent_[i] >= targetTotal_[i]) targetFulfilled_[i] = true;
            }
            t.onTween = true;
            t.refillRank = k;
            step.pops.push_back(pop);
        }
    }
    if (std::all_of(targetFulfilled_.begin(), targetFulfilled_.end(), [](bool b) { return b; }))
        levelComplete_ = true;
    step.levelComplete = levelComplete_;
}

int Match3Board::popEnded(Match3Cell cell) {
    if (!cell.onBoard()) return -1;
    const int id = tileAr[cell.col][cell.row];
    Match3Tile& t = tiles_[id];
    // A late call, such as one after startReshuffle has cleared the flags, finds no waiting tile
    // and changes nothing.
    if (!t.removed || !t.onTween) return -1;
    const int k = t.refillRank;
    t.removed = t.onTween = false;
    t.asMatch3Part = t.asMatch4Part = t.asMatch5Part = t.asMatchMorePart = false;
    t.value = 1;
    // Higher k starts further up, so refills of a column stay stacked: k = 1 starts at -79, k = 2
    // at -148.
    t.y = refillStartY(k);
    if (t.vy <= 0) t.vy = 1.5 * k;
    t.isDropping = true;
    t.col = cell.col;
    t.row = cell.row;
    // maxChance_ is a percentage: at 30, about 30 refills in 100 take a target kind, and at 0 none
    // are forced.
    if (RandomRange(1, 100) <= maxChance_) t.type = targetType_[RandomRange(0, TARGET_COUNT - 1)];
    else t.type = drawPlayKind();
    // Tells movePieces to look for runs again once nothing falls.
    moveTile_ = true;
    return id;
}

Match3Frame Match3Board::movePieces() {
    Match3Frame frame;
    if (noMoreMoves_) return frame;  // the reshuffle moves the tiles itself
    for (auto& t : tiles_) {
        if (t.removed) continue;
        const double s = slotY(t.row);
        if (t.y < s) {
            // endSwap clears only isSwapping, so a swapping tile marked as dropping could stay
            // busy and be left out of runs.
            if (!t.isSwapping) t.isDropping = true;
            // The test uses the old speed but the move uses the new one: from vy = 1.5 it checks 3
            // pixels and moves 3.8, hence the second check below.
            if (t.y + 2 * t.vy < s) {
                t.vy += 2 * GRAVITY;
                t.y += 2 * t.vy;
                // Never overshoot the slot: a tile that reaches it lands there.
                if (t.y >= s) {
                    t.y = s;
                    t.isDropping = false;
                }
            } else {
                t.y = s;
                t.isDropping = false;
            }
            // Set on the landing frame too, so the next step waits for a frame in which no tile
            // moves.
            frame.somethingFell = true;
        } else {
            t.vy = 0;
            t.isDropping = false;
            if (!t.isSwapping) t.y = s;
        }
    }

    if (!frame.somethingFell && moveTile_) {
        // Cleared before the search, which reads it to decide whether the cascade is over.
        moveTile_ = false;
        isSwapping_ = false;
        frame.step = findAndRemoveOneMatch();
        // Renumbering comes last because the step's runs and pops are built from the old tile
        // numbers.
        setIdx();
    }

    // A cascade ends only once nothing on the board is still moving or popping.
    if (endDecisionPending_ && !moveTile_ && !anyTileBusy()) {
        endDecisionPending_ = false;
        frame.decision = endDecision();
        frame.decided = true;
    }
    return frame;
}

void Match3Board::setIdx() {
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row) {
            Match3Tile& t = tiles_[tileAr[col][row]];
            t.idx = col * ROWS + row;
            t.col = col;
            t.row = row;
        }
}

// ---- end of a cascade and of a play -----------------------------------------------------------

Match3EndDecision Match3Board::endDecision() {
    if (ended_) return Match3EndDecision::None;
    // Completion is tested after this and clears the flag, so meeting the targets on the last move
    // wins.
    if (totalMoveLeft_ <= 0) gameover_ = true;
    if (levelComplete_) {
        gameover_ = false;
        levelComplete_ = false;
        ended_ = true;
        return Match3EndDecision::Complete;
    }
    if (gameover_) {
        if (!rescued_) {
            // Spent when offered, not in rescue(), so a second shortage gives OutOfMoves even if
            // the first offer was not taken up.
            rescued_ = true;
            return Match3EndDecision::Rescue;
        }
        return Match3EndDecision::OutOfMoves;
    }
    if (needsReshuffle()) return Match3EndDecision::Reshuffle;
    return Match3EndDecision::None;
}

Match3EndGame Match3Board::endGame() {
    // Checked first, so moves won since the decision keep the play alive.
    if (totalMoveLeft_ > 0) {
        gameover_ = false;
        return Match3EndGame::GoesOn;
    }
    if (std::all_of(targetFulfilled_.begin(), targetFulfilled_.end(), [](bool b) { return b; })) {
        gameover_ = false;
        levelComplete_ = false;
        ended_ = true;
        return Match3EndGame::Complete;
    }
    gameover_ = true;
    ended_ = true;
    return Match3EndGame::Failed;
}

void Match3Board::rescue() {
    gameover_ = false;
    // Replaces the count rather than adding to it.
    totalMoveLeft_ = RESCUE_MOVES;
}

void Match3Board::startReshuffle() {
    // Stops movePieces and touches until finishReshuffle.
    noMoreMoves_ = true;
    for (auto& t : tiles_) {
        t.removed = t.isDropping = t.onTween = t.isSwapping = false;
        t.asMatch3Part = t.asMatch4Part = t.asMatch5Part = t.asMatchMorePart = false;
    }
}

void Match3Board::finishReshuffle() {
    // Every slot lies below this height, so gravity drops the new deal into place once
    // noMoreMoves_ is cleared.
    for (auto& t : tiles_) t.y = PARKED_Y;
    deal();
    noMoreMoves_ = false;
}

bool Match3Board::updateOutOfMoves() {
    if (!gameover_ && !ended_ && totalMoveLeft_ <= 0) gameover_ = true;
    return gameover_;
}

bool Match3Board::idleTick() {
    if (gameover_ || ended_ || highlightPossibleTile_) return false;
    ++idleDuration_;
    // The hint is due on tick 301. The flag set below then stops the count until a press or a run
    // clears it.
    if (idleDuration_ <= IDLE_LIMIT) return false;
    // A swap does not reset the combo, so quick play carries it from one move to the next.
    combo_ = 0;
    highlightPossibleTile_ = true;
    idleDuration_ = 0;
    return true;
}
