// Moves and runs on the board, and the touch and swap of two tiles.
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

}  // namespace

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
    // A landing refill clears the board's flag while an undo may still be under way; a press
    // then would reset the undo's mark and the pair would swap back again for free.
    if (std::any_of(tiles_.begin(), tiles_.end(), [](const Match3Tile& t) { return t.isSwapping; })) return false;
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
