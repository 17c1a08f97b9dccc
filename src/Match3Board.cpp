/*
 * Sets up a tile-matching play and converts it to and from its saved form. newPlay draws the kinds
 * in play, deals until validDeal accepts the board, then sets the level's numbers and draws the
 * targets. tileAr maps each column and row to an id in tiles_, so a board slot is read through
 * that map. restorePlay writes nothing until isValidSavedPlay has passed the record. Random draws
 * go through nextRandom, which uses the injected source unless dealing has switched to the
 * built-in generator.
 */
#include "Match3Board.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Splitmix64: only used when the injected source keeps failing to give a playable deal.
double splitmix(uint64_t& state) {
    // The state moves on by a fixed step per call, so the sequence depends only on the starting
    // state and can be repeated.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the upper 53 bits, the precision of a double, and scales them by 2 to the power of
    // -53. The result is at least 0 and always below 1.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

constexpr int DEAL_ATTEMPTS_BEFORE_FALLBACK = 2000;
constexpr int KIND_REDRAW_LIMIT = 1000;

}  // namespace

Match3Board::Match3Board(RandomSource random) : random_(std::move(random)) {
    // Slots are numbered column by column: column 2, row 3 has the id 2 * ROWS + 3. Saved boards
    // and setKinds use the same numbering.
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row) tileAr[col][row] = col * ROWS + row;
    availableTypeAr_ = {MATCH3_APPLE, MATCH3_BAG, MATCH3_BUCKET, MATCH3_CANDLE, MATCH3_FEATHER, MATCH3_MATCHES};
    resetTiles();
}

// ---- rule tables ------------------------------------------------------------------------------

Match3LevelParameters Match3Board::levelParameters(int match3Level) {
    // A damaged profile could hold a negative level; the rules start at 0.
    const int L = std::max(match3Level, 0);
    // Level 7 gives 60 + 10 * 3 = 90 items, a chance of 60 - 14 = 46, a minimum of 1 + 1 = 2 and
    // 35 + 7 - 2 = 40 moves. Items and chance reach their limits at level 18, the minimum at level
    // 12; moves grow by 5 every five levels without a limit.
    Match3LevelParameters p;
    p.totalItems = std::min(60 + 10 * (L / 2), 150);
    p.maxChance = std::max(60 - 2 * L, 24);
    p.minTarget = std::min(1 + L / 4, 4);
    p.totalMoves = 35 + L - (L % 5);
    return p;
}

int Match3Board::pointsFor(const Match3Tile& tile) {
    // The flags are tested low to high and the last one set wins.
    int points = 0;
    // Each test replaces the value instead of adding to it: a tile that is part of both a match of
    // 3 and a match of 5 earns 45, not 65.
    if (tile.asMatch3Part) points = 20;
    if (tile.asMatch4Part) points = 30;
    if (tile.asMatch5Part) points = 45;
    if (tile.asMatchMorePart) points = 60;
    return points;
}

const char* Match3Board::kindPicture(int kind) {
    static const char* const names[KIND_COUNT] = {"apple",  "bag",     "bottle", "bucket",  "candle",
                                                  "flower", "feather", "dice",   "matches", "treasure"};
    // Kinds count from 1, hence the shift by one below. Kind 0, which setKinds gives to slots
    // without a value, yields an empty name.
    if (kind < 1 || kind > KIND_COUNT) return "";
    return names[kind - 1];
}

double Match3Board::nextRandom() {
    double r = useFallback_ || !random_ ? splitmix(fallbackState_) : random_();
    if (!(r >= 0.0)) r = 0.0;  // also catches NaN
    // Pulls 1 or more down to the largest double below 1, so that RandomRange cannot step past its
    // upper end.
    if (r >= 1.0) r = std::nextafter(1.0, 0.0);
    return r;
}

// Both ends are included. For 2 to 5 the span is 4, and a draw of 0.6 gives floor(2.4) + 2 = 4.
// Each call uses exactly one draw, even when both ends are equal, which matters to a scripted
// source.
int Match3Board::RandomRange(int min, int max) {
    if (max < min) std::swap(min, max);
    // Computed in double, so that far-apart limits cannot overflow an int.
    const double span = 1.0 + static_cast<double>(max) - static_cast<double>(min);
    const int v = static_cast<int>(std::floor(nextRandom() * span) + min);
    return std::clamp(v, min, max);
}

// ---- a play -----------------------------------------------------------------------------------

void Match3Board::resetTiles() {
    for (int col = 0; col < COLS; ++col) {
        for (int row = 0; row < ROWS; ++row) {
            const int id = col * ROWS + row;
            tileAr[col][row] = id;
            Match3Tile t;
            t.idx = id;
            // The kind is the only thing carried over; the flags and marks return to their
            // defaults, and each tile goes back to the slot that matches its id.
            t.type = tiles_[id].type;
            t.col = col;
            t.row = row;
            t.y = slotY(row);
            tiles_[id] = t;
        }
    }
}

void Match3Board::drawAvailableTypes() {
    // One kind from each group: 1; 2 or 3; 4; 5 or 6; 7 or 8; 9 or 10.
    availableTypeAr_.clear();
    availableTypeAr_.push_back(MATCH3_APPLE);
    // Relies on the two kinds of a group having consecutive values. As the groups do not overlap,
    // the six kinds are always different.
    availableTypeAr_.push_back(MATCH3_BAG + RandomRange(0, 1));
    availableTypeAr_.push_back(MATCH3_BUCKET);
    availableTypeAr_.push_back(MATCH3_CANDLE + RandomRange(0, 1));
    availableTypeAr_.push_back(MATCH3_FEATHER + RandomRange(0, 1));
    availableTypeAr_.push_back(MATCH3_MATCHES + RandomRange(0, 1));
}

// Needs a filled list: the constructor, drawAvailableTypes and the size check on saved plays
// provide one.
int Match3Board::drawPlayKind() {
    return availableTypeAr_[RandomRange(0, static_cast<int>(availableTypeAr_.size()) - 1)];
}

void Match3Board::drawTargets() {
    // With 90 items and a minimum of 2, the first target draws 2 to 4 tens. If it takes 40, 50 are
    // left, the second can only be 20, and the last takes the remaining 30.
    int left = totalItems_;
    for (int i = 0; i < TARGET_COUNT; ++i) {
        targetCurrent_[i] = 0;
        targetFulfilled_[i] = false;

        int amount;
        if (i == TARGET_COUNT - 1) {
            amount = left;
        } else {
            const double q = left / 20.0;
            const int t = static_cast<int>(q);
            // The smaller limit goes first. With a minimum of 4 and 60 items left, t is 3, so the
            // draw runs from 3 to 4 and gives 30 or 40.
            amount = minTarget_ < q ? 10 * RandomRange(minTarget_, t) : 10 * RandomRange(t, minTarget_);
            // Every target asks for at least 10 items and leaves at least 10 for each later one.
            const int slotsAfter = TARGET_COUNT - 1 - i;
            amount = std::min(amount, left - 10 * slotsAfter);
        }
        amount = std::max(amount, 10);
        left -= amount;
        targetTotal_[i] = amount;

        // A new kind differs from this play's earlier slots and from what this slot and the later
        // ones held in the previous play.
        int kind = drawPlayKind();
        // Searches the whole list, whose slots from i on still hold the previous play's kinds
        // because targetType_[i] is written only after the loop. At most three of the six kinds
        // are barred, so a free one exists.
        for (int tries = 0; std::find(targetType_.begin(), targetType_.end(), kind) != targetType_.end(); ++tries) {
            if (tries < KIND_REDRAW_LIMIT) {
                kind = drawPlayKind();
                continue;
            }
            // A degenerate random source: take the first kind that is free.
            for (int k : availableTypeAr_)
                if (std::find(targetType_.begin(), targetType_.end(), k) == targetType_.end()) {
                    kind = k;
                    break;
                }
            break;
        }
        targetType_[i] = kind;
    }
}

void Match3Board::newPlay(int match3Level) {
    match3Level_ = match3Level;
    gameover_ = levelComplete_ = rescued_ = ended_ = false;
    isSwapping_ = swapBack_ = matched_ = false;
    moveTile_ = noMoreMoves_ = endDecisionPending_ = false;
    highlightPossibleTile_ = false;
    idleDuration_ = 0;

    // The kinds come first because dealing draws from them. The order of these steps also fixes
    // which values of a scripted source go to kinds, board and targets.
    drawAvailableTypes();
    resetTiles();
    deal();

    const Match3LevelParameters p = levelParameters(match3Level);
    totalItems_ = p.totalItems;
    maxChance_ = p.maxChance;
    minTarget_ = p.minTarget;
    totalMoves_ = p.totalMoves;
    totalMoveLeft_ = p.totalMoves;

    drawTargets();
}

bool Match3Board::isValidSavedPlay(const Match3SavedPlay& s, std::string* reason) {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    auto isKind = [](int k) { return k >= 1 && k <= KIND_COUNT; };
    if (s.tileSavedArMatch3.size() != TILE_COUNT) return fail("board record does not hold 64 tiles");
    if (!std::all_of(s.tileSavedArMatch3.begin(), s.tileSavedArMatch3.end(), isKind))
        return fail("board record holds a kind outside 1..10");
    // The list sizes are settled before the loops below, which index all the target lists by the
    // same position.
    if (s.targetTypeMatch3.size() != TARGET_COUNT || s.targetTotalMatch3.size() != TARGET_COUNT ||
        s.targetCurrentMatch3.size() != TARGET_COUNT || s.targetFulfilledMatch3.size() != TARGET_COUNT)
        return fail("targets are not three");
    if (s.availableTypeMatch3.size() != KINDS_IN_PLAY) return fail("kinds in play are not six");
    for (size_t i = 0; i < s.availableTypeMatch3.size(); ++i) {
        const int k = s.availableTypeMatch3[i];
        if (!isKind(k)) return fail("a kind in play is outside 1..10");
        if (std::count(s.availableTypeMatch3.begin(), s.availableTypeMatch3.end(), k) != 1)
            return fail("kinds in play repeat");
    }
    for (int i = 0; i < TARGET_COUNT; ++i) {
        const int k = s.targetTypeMatch3[i];
        if (std::find(s.availableTypeMatch3.begin(), s.availableTypeMatch3.end(), k) == s.availableTypeMatch3.end())
            return fail("a target kind is not in play");
        if (std::count(s.targetTypeMatch3.begin(), s.targetTypeMatch3.end(), k) != 1)
            return fail("target kinds repeat");
        if (s.targetTotalMatch3[i] < 10) return fail("a target asks for fewer than 10 items");
        if (s.targetCurrentMatch3[i] < 0) return fail("a target count is negative");
    }
    return true;
}

bool Match3Board::restorePlay(const Match3SavedPlay& s) {
    // Checked before the first assignment, so a rejected record leaves the current play untouched.
    if (!isValidSavedPlay(s)) return false;
    totalItems_ = s.totalItemsMatch3;
    maxChance_ = s.maxChanceMatch3;
    minTarget_ = s.minTargetMatch3;
    targetCurrent_ = s.targetCurrentMatch3;
    targetTotal_ = s.targetTotalMatch3;
    targetFulfilled_ = s.targetFulfilledMatch3;
    targetType_ = s.targetTypeMatch3;
    availableTypeAr_ = s.availableTypeMatch3;
    totalMoveLeft_ = s.totalMoveLeft;

    // Puts the tiles back in slot order first; only then does a tile's idx equal its position in
    // the saved record.
    resetTiles();
    for (auto& t : tiles_) t.type = s.tileSavedArMatch3[t.idx];

    // A play saved in the step that met its last target completes at its first end decision.
    levelComplete_ = std::all_of(targetFulfilled_.begin(), targetFulfilled_.end(), [](bool b) { return b; });
    gameover_ = false;
    return true;
}

// Records kinds by slot, not by tile id, so the result stays right when tileAr no longer follows
// id order.
std::vector<int> Match3Board::boardRecord() const {
    std::vector<int> record(TILE_COUNT, 0);
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row) record[col * ROWS + row] = tileAt(col, row).type;
    return record;
}

Match3SavedPlay Match3Board::toSavedPlay() const {
    Match3SavedPlay s;
    s.tileSavedArMatch3 = boardRecord();
    s.targetCurrentMatch3 = targetCurrent_;
    s.targetTotalMatch3 = targetTotal_;
    s.targetTypeMatch3 = targetType_;
    s.targetFulfilledMatch3 = targetFulfilled_;
    s.availableTypeMatch3 = availableTypeAr_;
    s.totalItemsMatch3 = totalItems_;
    s.maxChanceMatch3 = maxChance_;
    s.minTargetMatch3 = minTarget_;
    s.totalMoveLeft = totalMoveLeft_;
    return s;
}

// Draws a new kind for each slot instead of moving tiles around, so the number of tiles of a kind
// can change.
void Match3Board::shuffleTile() {
    for (int col = 0; col < COLS; ++col) {
        for (int row = 0; row < ROWS; ++row) {
            Match3Tile& t = tiles_[tileAr[col][row]];
            t.type = drawPlayKind();
            t.value = 1;
        }
    }
}

bool Match3Board::validDeal() {
    const bool noRun = lookForMatches().empty();
    // The search for possible moves runs only on a board that has no ready match.
    return noRun && lookForPossibles();
}

void Match3Board::deal() {
    int attempts = 0;
    do {
        // A source that cannot give a playable board (a scripted one) must not hang the game.
        useFallback_ = ++attempts > DEAL_ATTEMPTS_BEFORE_FALLBACK;
        // The first 2000 boards come from the injected source; from attempt 2001 on the draws use
        // the built-in generator.
        shuffleTile();
    } while (!validDeal());
    // Hands the draws back to the injected source, which the targets then use.
    useFallback_ = false;
    // Rejected boards may have left value marks; the accepted one has none.
    for (auto& t : tiles_) t.value = 1;
}

void Match3Board::setKinds(const std::vector<int>& kindsByIndex) {
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row) {
            Match3Tile& t = tiles_[tileAr[col][row]];
            const size_t i = static_cast<size_t>(col * ROWS + row);
            // A list that is too short leaves the remaining slots at 0, which is not a kind;
            // surplus entries are ignored.
            t.type = i < kindsByIndex.size() ? kindsByIndex[i] : 0;
            t.value = 1;
        }
}

void Match3Board::setTargets(const std::vector<int>& types, const std::vector<int>& totals) {
    for (int i = 0; i < TARGET_COUNT; ++i) {
        // Missing entries become kind 0 with a total of 10, and progress starts from zero for each
        // target.
        targetType_[i] = i < static_cast<int>(types.size()) ? types[i] : 0;
        targetTotal_[i] = i < static_cast<int>(totals.size()) ? totals[i] : 10;
        targetCurrent_[i] = 0;
        targetFulfilled_[i] = false;
    }
}
