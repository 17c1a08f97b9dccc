#include "Match3Board.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Offset {
    int dx;
    int dy;
};

// A completing tile and the cell it is swapped into to finish the line.
struct Completion {
    Offset from;
    Offset into;
};

struct MovePattern {
    std::vector<Offset> required;
    std::vector<Completion> completing;
};

// The four shapes that one swap can turn into a line of three, scanned in this order.
const std::array<MovePattern, 4>& movePatterns() {
    static const std::array<MovePattern, 4> patterns = {{
        // a pair in a row; the third comes into the cell left or right of it
        {{{1, 0}},
         {{{-2, 0}, {-1, 0}}, {{-1, -1}, {-1, 0}}, {{-1, 1}, {-1, 0}},
          {{2, -1}, {2, 0}}, {{2, 1}, {2, 0}}, {{3, 0}, {2, 0}}}},
        // two in a row with a gap; the third comes into the gap from above or below
        {{{2, 0}}, {{{1, -1}, {1, 0}}, {{1, 1}, {1, 0}}}},
        // a pair in a column; the third comes into the cell above or below it
        {{{0, 1}},
         {{{0, -2}, {0, -1}}, {{-1, -1}, {0, -1}}, {{1, -1}, {0, -1}},
          {{-1, 2}, {0, 2}}, {{1, 2}, {0, 2}}, {{0, 3}, {0, 2}}}},
        // two in a column with a gap; the third comes into the gap from the side
        {{{0, 2}}, {{{-1, 1}, {0, 1}}, {{1, 1}, {0, 1}}}},
    }};
    return patterns;
}

// Splitmix64: only used when the injected source keeps failing to give a playable deal.
double splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

constexpr int DEAL_ATTEMPTS_BEFORE_FALLBACK = 2000;
constexpr int KIND_REDRAW_LIMIT = 1000;

}  // namespace

Match3Board::Match3Board(RandomSource random) : random_(std::move(random)) {
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row) tileAr[col][row] = col * ROWS + row;
    availableTypeAr_ = {MATCH3_APPLE, MATCH3_BAG, MATCH3_BUCKET, MATCH3_CANDLE, MATCH3_FEATHER, MATCH3_MATCHES};
    resetTiles();
}

// ---- rule tables ------------------------------------------------------------------------------

Match3LevelParameters Match3Board::levelParameters(int match3Level) {
    // A damaged profile could hold a negative level; the rules start at 0.
    const int L = std::max(match3Level, 0);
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
    if (tile.asMatch3Part) points = 20;
    if (tile.asMatch4Part) points = 30;
    if (tile.asMatch5Part) points = 45;
    if (tile.asMatchMorePart) points = 60;
    return points;
}

const char* Match3Board::kindPicture(int kind) {
    static const char* const names[KIND_COUNT] = {"apple",  "bag",     "bottle", "bucket",  "candle",
                                                  "flower", "feather", "dice",   "matches", "treasure"};
    if (kind < 1 || kind > KIND_COUNT) return "";
    return names[kind - 1];
}

double Match3Board::nextRandom() {
    double r = useFallback_ || !random_ ? splitmix(fallbackState_) : random_();
    if (!(r >= 0.0)) r = 0.0;  // also catches NaN
    if (r >= 1.0) r = std::nextafter(1.0, 0.0);
    return r;
}

int Match3Board::RandomRange(int min, int max) {
    if (max < min) std::swap(min, max);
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
    availableTypeAr_.push_back(MATCH3_BAG + RandomRange(0, 1));
    availableTypeAr_.push_back(MATCH3_BUCKET);
    availableTypeAr_.push_back(MATCH3_CANDLE + RandomRange(0, 1));
    availableTypeAr_.push_back(MATCH3_FEATHER + RandomRange(0, 1));
    availableTypeAr_.push_back(MATCH3_MATCHES + RandomRange(0, 1));
}

int Match3Board::drawPlayKind() {
    return availableTypeAr_[RandomRange(0, static_cast<int>(availableTypeAr_.size()) - 1)];
}

void Match3Board::drawTargets() {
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

    resetTiles();
    for (auto& t : tiles_) t.type = s.tileSavedArMatch3[t.idx];

    // A play saved in the step that met its last target completes at its first end decision.
    levelComplete_ = std::all_of(targetFulfilled_.begin(), targetFulfilled_.end(), [](bool b) { return b; });
    gameover_ = false;
    return true;
}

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
    return noRun && lookForPossibles();
}

void Match3Board::deal() {
    int attempts = 0;
    do {
        // A source that cannot give a playable board (a scripted one) must not hang the game.
        useFallback_ = ++attempts > DEAL_ATTEMPTS_BEFORE_FALLBACK;
        shuffleTile();
    } while (!validDeal());
    useFallback_ = false;
    // Rejected boards may have left value marks; the accepted one has none.
    for (auto& t : tiles_) t.value = 1;
}

void Match3Board::setKinds(const std::vector<int>& kindsByIndex) {
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row) {
            Match3Tile& t = tiles_[tileAr[col][row]];
            const size_t i = static_cast<size_t>(col * ROWS + row);
            t.type = i < kindsByIndex.size() ? kindsByIndex[i] : 0;
            t.value = 1;
        }
}

void Match3Board::setTargets(const std::vector<int>& types, const std::vector<int>& totals) {
    for (int i = 0; i < TARGET_COUNT; ++i) {
        targetType_[i] = i < static_cast<int>(types.size()) ? types[i] : 0;
        targetTotal_[i] = i < static_cast<int>(totals.size()) ? totals[i] : 10;
        targetCurrent_[i] = 0;
        targetFulfilled_[i] = false;
    }
}

// ---- moves and runs ---------------------------------------------------------------------------

bool Match3Board::matchType(int col, int row, int kind) const {
    if (col < 0 || col >= COLS || row < 0 || row >= ROWS) return false;
    return tileAt(col, row).type == kind;
}

bool Match3Board::lookForPossibles() const { return findHint().has_value(); }

std::optional<Match3Move> Match3Board::findHint() const {
    for (int col = 0; col < COLS; ++col) {
        for (int row = 0; row < ROWS; ++row) {
            const int kind = tileAt(col, row).type;
            for (const MovePattern& p : movePatterns()) {
                bool required = true;
                for (const Offset& o : p.required)
                    if (!matchType(col + o.dx, row + o.dy, kind)) required = false;
                if (!required) continue;
                for (const Completion& c : p.completing) {
                    if (!matchType(col + c.from.dx, row + c.from.dy, kind)) continue;
                    Match3Move m;
                    m.highlight[0] = {col, row};
                    m.highlight[1] = {col + p.required[0].dx, row + p.required[0].dy};
                    m.highlight[2] = {col + c.from.dx, row + c.from.dy};
                    m.from = m.highlight[2];
                    m.to = {col + c.into.dx, row + c.into.dy};
                    return m;
                }
            }
        }
    }
    return std::nullopt;
}

bool Match3Board::trySwap(Match3Cell a, Match3Cell b) const {
    if (!a.onBoard() || !b.onBoard()) return false;
    if (std::abs(a.col - b.col) + std::abs(a.row - b.row) != 1) return false;
    auto kindAt = [&](int col, int row) {
        int k = tileAt(col, row).type;
        if (col == a.col && row == a.row) k = tileAt(b.col, b.row).type;
        else if (col == b.col && row == b.row) k = tileAt(a.col, a.row).type;
        return k;
    };
    auto lineThrough = [&](Match3Cell c) {
        const int k = kindAt(c.col, c.row);
        int across = 1, down = 1;
        for (int x = c.col + 1; x < COLS && kindAt(x, c.row) == k; ++x) ++across;
        for (int x = c.col - 1; x >= 0 && kindAt(x, c.row) == k; --x) ++across;
        for (int y = c.row + 1; y < ROWS && kindAt(c.col, y) == k; ++y) ++down;
        for (int y = c.row - 1; y >= 0 && kindAt(c.col, y) == k; --y) ++down;
        return across >= 3 || down >= 3;
    };
    return lineThrough(a) || lineThrough(b);
}

std::vector<int> Match3Board::getMatchHoriz(int col, int row) { return getMatchRun(col, row, 1, 0); }

std::vector<int> Match3Board::getMatchVert(int col, int row) { return getMatchRun(col, row, 0, 1); }

std::vector<int> Match3Board::getMatchRun(int col, int row, int dCol, int dRow) {
    std::vector<int> list;
    Match3Tile& start = tiles_[tileAr[col][row]];
    if (start.busy()) return list;
    list.push_back(start.idx);
    for (int c = col + dCol, r = row + dRow; c < COLS && r < ROWS; c += dCol, r += dRow) {
        const Match3Tile& t = tileAt(c, r);
        if (t.type != start.type || t.busy()) break;
        list.push_back(t.idx);
    }
    if (list.size() == 4) start.value = 2;
    else if (list.size() == 5) start.value = 3;
    else if (list.size() > 5) start.value = 4;
    return list;
}

std::vector<std::vector<int>> Match3Board::lookForMatches() {
    std::vector<std::vector<int>> runs;
    for (int row = 0; row < ROWS; ++row) {
        for (int col = 0; col < COLS - 2; ++col) {
            if (tileAt(col, row).busy()) continue;
            std::vector<int> run = getMatchHoriz(col, row);
            if (run.size() >= 3) {
                col += static_cast<int>(run.size()) - 1;
                runs.push_back(std::move(run));
            }
        }
    }
    for (int col = 0; col < COLS; ++col) {
        for (int row = 0; row < ROWS - 2; ++row) {
            if (tileAt(col, row).busy()) continue;
            std::vector<int> run = getMatchVert(col, row);
            if (run.size() >= 3) {
                row += static_cast<int>(run.size()) - 1;
                runs.push_back(std::move(run));
            }
        }
    }
    return runs;
}

std::vector<std::vector<int>> Match3Board::getMatches(int tileId) const {
    std::vector<std::vector<int>> result;
    const Match3Tile& t = tiles_[tileId];
    // The tile's place in tileAr, which a swap has already updated.
    const int col = t.col, row = t.row;
    std::vector<int> line{t.idx};
    for (int c = col + 1; c < COLS && tileAt(c, row).type == t.type && tileAt(c, row).idle(); ++c)
        line.push_back(tileAt(c, row).idx);
    for (int c = col - 1; c >= 0 && tileAt(c, row).type == t.type && tileAt(c, row).idle(); --c)
        line.push_back(tileAt(c, row).idx);
    if (line.size() >= 3) result.push_back(line);
    line.assign(1, t.idx);
    for (int r = row + 1; r < ROWS && tileAt(col, r).type == t.type && tileAt(col, r).idle(); ++r)
        line.push_back(tileAt(col, r).idx);
    for (int r = row - 1; r >= 0 && tileAt(col, r).type == t.type && tileAt(col, r).idle(); --r)
        line.push_back(tileAt(col, r).idx);
    if (line.size() >= 3) result.push_back(line);
    return result;
}

int Match3Board::tileIdByNumber(int idx) const {
    for (int id = 0; id < TILE_COUNT; ++id)
        if (tiles_[id].idx == idx) return id;
    return -1;
}

bool Match3Board::anyTileBusy() const {
    return std::any_of(tiles_.begin(), tiles_.end(), [](const Match3Tile& t) { return t.busy(); });
}

// ---- touch and swap ---------------------------------------------------------------------------

bool Match3Board::acceptsTouch(int tileId) const {
    if (levelComplete_ || gameover_ || ended_ || isSwapping_ || noMoreMoves_) return false;
    const Match3Tile& t = tiles_[tileId];
    return !(t.onTween || t.removed || t.isSwapping);
}

bool Match3Board::pressTile(int tileId) {
    if (!acceptsTouch(tileId) || tiles_[tileId].isDropping) return false;
    matched_ = false;
    swapBack_ = false;
    highlightPossibleTile_ = false;
    idleDuration_ = 0;
    return true;
}

bool Match3Board::canSwapWith(Match3Cell neighbour) const {
    return neighbour.onBoard() && tileAt(neighbour.col, neighbour.row).idle();
}

void Match3Board::beginSwap(int firstId, int lastId) {
    Match3Tile& a = tiles_[firstId];
    Match3Tile& b = tiles_[lastId];
    a.isSwapping = b.isSwapping = true;
    isSwapping_ = true;
    std::swap(a.col, b.col);
    std::swap(a.row, b.row);
    tileAr[a.col][a.row] = firstId;
    tileAr[b.col][b.row] = lastId;
}

Match3SwapResult Match3Board::endSwap(int firstId, int lastId) {
    Match3SwapResult result;
    Match3Tile& a = tiles_[firstId];
    Match3Tile& b = tiles_[lastId];
    a.isSwapping = b.isSwapping = false;
    isSwapping_ = false;
    // The tweens have carried both tiles onto their new slots.
    a.y = slotY(a.row);
    b.y = slotY(b.row);

    const bool inRun = !getMatches(firstId).empty() || !getMatches(lastId).empty();
    if (!inRun && !swapBack_) {
        swapBack_ = true;
        beginSwap(firstId, lastId);
        result.outcome = Match3SwapEnd::SwapBack;
        return result;
    }
    if (inRun) {
        matched_ = true;
        result.step = findAndRemoveOneMatch();
        result.outcome = Match3SwapEnd::Matched;
    }
    if (matched_) --totalMoveLeft_;
    return result;
}

// ---- cascade ----------------------------------------------------------------------------------

void Match3Board::awardMoves(int moves, Match3Step& step) {
    totalMoveLeft_ += moves;
    step.bonusMoves.push_back(moves);
}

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

    std::array<bool, TILE_COUNT> inStep{};
    for (const auto& run : step.runs)
        for (int n : run) {
            const int id = tileIdByNumber(n);
            if (id >= 0) inStep[id] = true;
        }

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
            t.value = threeByThree ? 3 : 4;
        }
    }

    // Gravity shift, top row down in each column.
    for (int col = 0; col < COLS; ++col)
        for (int row = 0; row < ROWS; ++row)
            if (removedNow[tileAr[col][row]]) affectAbove(col, row, step);

    addNewPieces(step);

    if (step.runs.empty() && !moveTile_) endDecisionPending_ = true;
    return step;
}

void Match3Board::affectAbove(int col, int r0, Match3Step& step) {
    for (int r = r0 - 1; r >= 0; --r) {
        const int above = tileAr[col][r];
        Match3Tile& t = tiles_[above];
        if (t.removed) continue;
        std::swap(tileAr[col][r], tileAr[col][r + 1]);
        ++t.row;
        t.isDropping = true;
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
            if (!t.removed || t.onTween) continue;
            ++k;
            Match3Pop pop;
            pop.tile = id;
            pop.idx = t.idx;
            pop.cell = {col, row};
            pop.k = k;
            for (int i = 0; i < TARGET_COUNT; ++i) {
                if (targetType_[i] != t.type) continue;
                targetCurrent_[i] += t.value;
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
    if (!t.removed || !t.onTween) return -1;
    const int k = t.refillRank;
    t.removed = t.onTween = false;
    t.asMatch3Part = t.asMatch4Part = t.asMatch5Part = t.asMatchMorePart = false;
    t.value = 1;
    t.y = refillStartY(k);
    if (t.vy <= 0) t.vy = 1.5 * k;
    t.isDropping = true;
    t.col = cell.col;
    t.row = cell.row;
    if (RandomRange(1, 100) <= maxChance_) t.type = targetType_[RandomRange(0, TARGET_COUNT - 1)];
    else t.type = drawPlayKind();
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
            if (!t.isSwapping) t.isDropping = true;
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
            frame.somethingFell = true;
        } else {
            t.vy = 0;
            t.isDropping = false;
            if (!t.isSwapping) t.y = s;
        }
    }

    if (!frame.somethingFell && moveTile_) {
        moveTile_ = false;
        isSwapping_ = false;
        frame.step = findAndRemoveOneMatch();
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
    if (totalMoveLeft_ <= 0) gameover_ = true;
    if (levelComplete_) {
        gameover_ = false;
        levelComplete_ = false;
        ended_ = true;
        return Match3EndDecision::Complete;
    }
    if (gameover_) {
        if (!rescued_) {
            rescued_ = true;
            return Match3EndDecision::Rescue;
        }
        return Match3EndDecision::OutOfMoves;
    }
    if (needsReshuffle()) return Match3EndDecision::Reshuffle;
    return Match3EndDecision::None;
}

Match3EndGame Match3Board::endGame() {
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
    totalMoveLeft_ = RESCUE_MOVES;
}

void Match3Board::startReshuffle() {
    noMoreMoves_ = true;
    for (auto& t : tiles_) {
        t.removed = t.isDropping = t.onTween = t.isSwapping = false;
        t.asMatch3Part = t.asMatch4Part = t.asMatch5Part = t.asMatchMorePart = false;
    }
}

void Match3Board::finishReshuffle() {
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
    if (idleDuration_ <= IDLE_LIMIT) return false;
    combo_ = 0;
    highlightPossibleTile_ = true;
    idleDuration_ = 0;
    return true;
}
