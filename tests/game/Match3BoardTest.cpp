/*
 * Checks the rules of an 8 by 8 match-three board: the deal, targets, run scoring, gravity and
 * refill, swaps, end decisions and saved plays. Most tests build a Rig, whose board takes its
 * random numbers from a source the test can script, and then either deal with newPlay or lay exact
 * kinds over a background that holds no run and no move. From there they follow one cycle:
 * findAndRemoveOneMatch or endSwap yields a step, popEnded is called for its popped cells, and
 * movePieces runs frames until one carries another step or an end decision. Flat boards are
 * indexed col * 8 + row throughout.
 */
#include "Match3Board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>
#include <set>

namespace {

// A seeded source whose next draws can be scripted.
struct TestRandom {
    explicit TestRandom(uint64_t seed) : state(seed) {}
    // Scripted draws are used up first, front to back, and leave state untouched, so the seeded
    // sequence resumes where it stood once the script is empty.
    double operator()() {
        if (!script.empty()) {
            double r = script.front();
            script.pop_front();
            return r;
        }
        // This is the SplitMix64 mixer: state advances by a fixed odd constant and the output is a
        // scramble of it, so even neighbouring seeds such as 1 and 2 give unrelated sequences, and
        // a seed gives the same sequence on every platform.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeping the top 53 bits and scaling by 2 to the power -53 fits a double exactly and
        // gives values from 0 up to but not including 1.
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    uint64_t state;
    std::deque<double> script;
};

// Couples a board to a random source the test still holds. The lambda keeps its own shared_ptr
// copy, so the board and rig.rnd draw from the same object, and a script set through rnd is what
// the board reads next.
struct Rig {
    explicit Rig(uint64_t seed = 1)
        : rnd(std::make_shared<TestRandom>(seed)), board([r = rnd] { return (*r)(); }) {}
    // Must stay declared before board: members are initialised in declaration order, and the
    // board's lambda copies this pointer. In the other order it would copy a pointer not yet
    // constructed.
    std::shared_ptr<TestRandom> rnd;
    Match3Board board;
};

// Neither kind occurs in the background, which uses 5 to 8, so a run or move of A or B can only
// come from tiles a test placed.
constexpr int A = 1;
constexpr int B = 2;

// Kinds 5..8 laid so that no run stands and no single swap makes one.
int background(int col, int row) { return 5 + (col + 2 * row) % 4; }

struct Put {
    int col;
    int row;
    int kind;
};

// Lays the background, then overwrites single cells; a later put wins when two name the same cell.
// A is target slot 0, which is why tests read targetCurrent()[0] for runs of A, and the totals of
// 30 are well above what one run of up to eight tiles counts for, so a single run meets no target.
// Cells outside the 8 by 8 board are not checked here.
void layFixture(Match3Board& board, const std::vector<Put>& puts) {
    std::vector<int> kinds(64);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) kinds[col * 8 + row] = background(col, row);
    for (const Put& p : puts) kinds[p.col * 8 + p.row] = p.kind;
    board.setKinds(kinds);
    board.setAvailableTypes({1, 2, 4, 5, 7, 9});
    board.setTargets({A, B, 4}, {30, 30, 30});
}

// Places the kinds from left to right starting at col0. The caller keeps col0 plus the length
// within 8, since a larger column would index past the board in layFixture.
std::vector<Put> rowOf(int row, int col0, const std::vector<int>& kinds) {
    std::vector<Put> out;
    for (size_t i = 0; i < kinds.size(); ++i) out.push_back({col0 + static_cast<int>(i), row, kinds[i]});
    return out;
}

// Places n tiles of one kind downwards from row0, as row numbers grow towards the bottom: colOf(0,
// 5, 3, A) fills rows 5, 6 and 7 of column 0.
std::vector<Put> colOf(int col, int row0, int n, int kind) {
    std::vector<Put> out;
    for (int i = 0; i < n; ++i) out.push_back({col, row0 + i, kind});
    return out;
}

// Joins two placements so that fixtures read as shapes. The right side is appended, so its tiles
// win over the left side's on a shared cell.
std::vector<Put> operator+(std::vector<Put> a, const std::vector<Put>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Any swap of two neighbours that leaves a line of three through either of them.
bool bruteForceHasMove(const Match3Board& board) {
    // Trying only the right and the lower neighbour still covers each adjacent pair once, 56
    // sideways and 56 downwards. The board is const, so trySwap only tests the swap and the search
    // leaves the tiles in place.
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) {
            if (col < 7 && board.trySwap({col, row}, {col + 1, row})) return true;
            if (row < 7 && board.trySwap({col, row}, {col, row + 1})) return true;
        }
    return false;
}

int sumTargets(const Match3Board& b) {
    return std::accumulate(b.targetTotal().begin(), b.targetTotal().end(), 0);
}

// Pops every tile of a step and lets gravity run until the board has settled.
std::vector<Match3Frame> settle(Match3Board& board, const Match3Step& step, int maxFrames = 400) {
    // The caller's step must be finished first, because its popped tiles come back into play only
    // through popEnded. An empty step is allowed and simply runs frames.
    for (const Match3Pop& p : step.pops) board.popEnded(p.cell);
    std::vector<Match3Frame> frames;
    for (int i = 0; i < maxFrames; ++i) {
        frames.push_back(board.movePieces());
        const Match3Frame& f = frames.back();
        // A frame whose step had runs starts another round of pops, so these are ended at once and
        // the loop goes on. The loop stops at the first frame that brings a decision, or after
        // maxFrames without one, so callers check frames.back().decided.
        if (f.step && f.step->hadRuns()) {
            for (const Match3Pop& p : f.step->pops) board.popEnded(p.cell);
            continue;
        }
        if (f.decided) break;
    }
    return frames;
}

}  // namespace

// ---- level parameters and targets --------------------------------------------------------------

TEST(Match3Board, LevelParametersFollowTheLevel) {
    // The expected rows fit simple integer rules. Items are 60 + 10 * (L / 2) up to 150, the
    // chance is 60 - 2 * L down to 24, the smallest target is 1 + L / 4 up to 4, and moves are 35
    // + 5 * (L / 5). Level 17 gives 60 + 80 = 140 items, chance 26, 4 instead of 5, and 35 + 15 =
    // 50 moves. Level -3 is treated like level 0.
    struct Case {
        int L, items, chance, minTarget, moves;
    };
    const Case cases[] = {
        {0, 60, 60, 1, 35},  {4, 80, 52, 2, 35},   {5, 80, 50, 2, 40},  {12, 120, 36, 4, 45},
        {17, 140, 26, 4, 50}, {18, 150, 24, 4, 50}, {29, 150, 24, 4, 60}, {-3, 60, 60, 1, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        const Match3LevelParameters p = Match3Board::levelParameters(c.L);
        EXPECT_EQ(p.totalItems, c.items);
        EXPECT_EQ(p.maxChance, c.chance);
        EXPECT_EQ(p.minTarget, c.minTarget);
        EXPECT_EQ(p.totalMoves, c.moves);
    }
}

// Level 29 leaves every parameter far from its starting value, so anything newPlay merely adjusted
// instead of recomputing would show at level 3, where 70 items, chance 54 and 35 moves are due.
TEST(Match3Board, ParametersDoNotCarryOverFromAnEarlierPlay) {
    Rig rig;
    rig.board.newPlay(29);
    rig.board.newPlay(3);
    EXPECT_EQ(rig.board.totalItems(), 70);
    EXPECT_EQ(rig.board.minTarget(), 1);
    EXPECT_EQ(rig.board.maxChance(), 54);
    EXPECT_EQ(rig.board.totalMoveLeft(), 35);
    EXPECT_EQ(sumTargets(rig.board), 70);
}

// The six kinds sit in a fixed order: 1 and 4 are certain, and the other four positions each pick
// one of a pair. The order matters to the refill test, which addresses a kind by its position.
TEST(Match3Board, KindsInPlayTakeOneOfEachGroup) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        Rig rig(seed);
        rig.board.newPlay(0);
        const auto& k = rig.board.availableTypeAr();
        ASSERT_EQ(k.size(), 6u);
        EXPECT_EQ(k[0], 1);
        EXPECT_TRUE(k[1] == 2 || k[1] == 3);
        EXPECT_EQ(k[2], 4);
        EXPECT_TRUE(k[3] == 5 || k[3] == 6);
        EXPECT_TRUE(k[4] == 7 || k[4] == 8);
        EXPECT_TRUE(k[5] == 9 || k[5] == 10);
        seen.insert(k.begin(), k.end());
    }
    // All ten kinds turn up over the 200 seeds only if both members of each pair can be drawn.
    EXPECT_EQ(seen.size(), 10u);
}

TEST(Match3Board, TargetsAreTensThatSumToTheItemTotalAndAvoidThePreviousKinds) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Rig rig(seed);
        // Zero is not a kind, so the first play of each board has nothing to avoid. The same rig
        // is kept for all thirty levels because newPlay has to remember the kinds of the play
        // before.
        std::vector<int> previous(3, 0);
        for (int L = 0; L < 30; ++L) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " L " << L);
            rig.board.newPlay(L);
            const Match3Board& b = rig.board;
            EXPECT_EQ(sumTargets(b), Match3Board::levelParameters(L).totalItems);
            std::set<int> kinds;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(b.targetTotal()[i] % 10, 0);
                EXPECT_GE(b.targetTotal()[i], 10);
                EXPECT_EQ(b.targetCurrent()[i], 0);
                EXPECT_FALSE(b.targetFulfilled()[i]);
                const int kind = b.targetType()[i];
                EXPECT_NE(std::find(b.availableTypeAr().begin(), b.availableTypeAr().end(), kind),
                          b.availableTypeAr().end());
                kinds.insert(kind);
                // This slot and the later ones held these kinds in the previous play.
                for (int j = i; j < 3; ++j) EXPECT_NE(kind, previous[j]);
            }
            EXPECT_EQ(kinds.size(), 3u);
            previous = b.targetType();
        }
    }
}

TEST(Match3Board, FirstPlayAmountsFollowTheDrawRule) {
    // 60 items, minimum 1: slot 0 takes 10..30, slot 1 10..20 (10 when 30 are left), slot 2 the rest.
    std::set<int> slot0, slot2;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Rig rig(seed);
        rig.board.newPlay(0);
        const auto& t = rig.board.targetTotal();
        slot0.insert(t[0]);
        slot2.insert(t[2]);
        EXPECT_LE(t[1], t[0] == 30 ? 10 : 20);
    }
    // The three amounts for slot 2 follow from the limits on the others. 30 then 10 leaves 20,
    // while 10 then 10 leaves 40, the most there can be. Checking the exact sets shows that each
    // amount is reached as well as that none lies outside.
    EXPECT_EQ(slot0, (std::set<int>{10, 20, 30}));
    EXPECT_EQ(slot2, (std::set<int>{20, 30, 40}));
}

// ---- the deal and possible moves ---------------------------------------------------------------

TEST(Match3Board, DealHasNoRunAndAMove) {
    // Using seed % 30 as the level spreads the 300 deals over all thirty levels, so boards are
    // checked for many sets of kinds and targets.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Rig rig(seed);
        rig.board.newPlay(static_cast<int>(seed % 30));
        Match3Board& b = rig.board;
        EXPECT_TRUE(b.lookForMatches().empty()) << seed;
        EXPECT_TRUE(b.lookForPossibles()) << seed;
        for (int col = 0; col < 8; ++col)
            for (int row = 0; row < 8; ++row) {
                const Match3Tile& t = b.tileAt(col, row);
                // lookForMatches writes its marks into value, as the run tests below show. A value
                // of 1 after the search therefore confirms that a board without runs is left
                // unmarked.
                EXPECT_EQ(t.value, 1);
                EXPECT_EQ(t.idx, col * 8 + row);
                EXPECT_NE(std::find(b.availableTypeAr().begin(), b.availableTypeAr().end(), t.type),
                          b.availableTypeAr().end());
            }
    }
}

// A constant source never yields a different number on a redraw, so any loop that draws until the
// result fits would hang here. The values 1.0, -1.0 and NaN also lie outside the expected range
// and must not lead to an index outside a list. The sum is that of level 10: 60 + 10 * 5 = 110.
TEST(Match3Board, DegenerateSourcesStillDealAPlayableBoard) {
    for (double r : {0.0, 0.5, 0.999999, 1.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(r);
        Match3Board board([r] { return r; });
        board.newPlay(10);
        EXPECT_TRUE(board.lookForMatches().empty());
        EXPECT_TRUE(board.lookForPossibles());
        std::set<int> kinds(board.targetType().begin(), board.targetType().end());
        EXPECT_EQ(kinds.size(), 3u);
        EXPECT_EQ(sumTargets(board), 110);
    }
}

TEST(Match3Board, RandomRangeIsInclusive) {
    Rig rig;
    // The results match low + floor(r * (high - low + 1)). For 3 to 7, 0.999999 * 5 floors to 4
    // and gives 7. For 1 to 100, 0.34 * 100 gives 34 and so 35.
    rig.rnd->script = {0.0, 0.999999, 0.5, 0.34};
    EXPECT_EQ(rig.board.RandomRange(3, 7), 3);
    EXPECT_EQ(rig.board.RandomRange(3, 7), 7);
    EXPECT_EQ(rig.board.RandomRange(0, 1), 1);
    EXPECT_EQ(rig.board.RandomRange(1, 100), 35);
}

// Compares the board's own search for a move with trying every swap, over 6000 boards of two
// sorts: random boards without runs, and boards without a move that had a few cells changed.
TEST(Match3Board, PossibleMoveAgreesWithABruteForceSwapSearch) {
    TestRandom gen(77);
    int withMove = 0, without = 0;
    for (int n = 0; n < 6000; ++n) {
        std::vector<int> kinds(64);
        auto at = [&](int c, int r) { return kinds[c * 8 + r]; };
        if (n % 2 == 0) {
            // Random runless boards over few kinds.
            const int kindCount = 3 + n % 4;
            for (int col = 0; col < 8; ++col)
                for (int row = 0; row < 8; ++row) {
                    int k;
                    do k = 1 + static_cast<int>(gen() * kindCount);
                    while ((col >= 2 && at(col - 1, row) == k && at(col - 2, row) == k) ||
                           (row >= 2 && at(col, row - 1) == k && at(col, row - 2) == k));
                    kinds[col * 8 + row] = k;
                }
        } else {
            // A board without moves (or its transpose) with a few cells changed: near the edge.
            const bool transpose = n % 4 == 1;
            // The background is not symmetric: its kinds step by one along a row and by two down a
            // column. Swapping the roles of column and row lets horizontal and vertical patterns
            // both be tested close to a board without moves.
            for (int col = 0; col < 8; ++col)
                for (int row = 0; row < 8; ++row)
                    kinds[col * 8 + row] = transpose ? background(row, col) : background(col, row);
            const int changes = 1 + static_cast<int>(gen() * 4);
            for (int i = 0; i < changes; ++i)
                kinds[static_cast<int>(gen() * 64)] = 5 + static_cast<int>(gen() * 4);
        }
        Match3Board board([&gen] { return gen(); });
        board.setKinds(kinds);
        // The changed cells can complete a run by chance. Such boards are skipped, because with a
        // run already standing a swap could count as a move without having made the line itself.
        if (!board.lookForMatches().empty()) continue;
        const bool expected = bruteForceHasMove(board);
        ASSERT_EQ(board.lookForPossibles(), expected) << "board " << n;
        (expected ? withMove : without)++;
        // A hint must be playable as given, and its highlighted tiles must share one kind. They
        // are read before any swap, so the highlight covers the tiles where they stand now and not
        // the cell the moving tile goes to.
        if (auto hint = board.findHint()) {
            EXPECT_TRUE(board.trySwap(hint->from, hint->to)) << "board " << n;
            const int kind = board.tileAt(hint->highlight[0].col, hint->highlight[0].row).type;
            for (const Match3Cell& c : hint->highlight) EXPECT_EQ(board.tileAt(c.col, c.row).type, kind);
        }
    }
    // These counts keep the comparison meaningful: if the generated boards drifted towards always
    // or never having a move, agreement alone would prove little.
    EXPECT_GT(without, 200);
    EXPECT_GT(withMove, 200);
}

// Other tests rest on this: since the background has neither run nor move, whatever a fixture
// shows comes from its puts, and an empty fixture is a ready case for a reshuffle.
TEST(Match3Board, FixtureBackgroundHasNoMove) {
    Rig rig;
    layFixture(rig.board, {});
    EXPECT_TRUE(rig.board.lookForMatches().empty());
    EXPECT_FALSE(rig.board.lookForPossibles());
    EXPECT_FALSE(rig.board.findHint().has_value());
}

TEST(Match3Board, MovesAtTheEdgeAndHintOrder) {
    Rig rig;
    // A pair in columns 6 and 7 of row 0: only a tile on the left can finish it.
    layFixture(rig.board, rowOf(0, 6, {A, A}));
    EXPECT_FALSE(rig.board.lookForPossibles());
    // The A at (5, 1) moves up into (5, 0), beside the pair in columns 6 and 7. Without it no A is
    // near enough, and a search that looked past column 7 could report a false move.
    layFixture(rig.board, rowOf(0, 6, {A, A}) + std::vector<Put>{{5, 1, A}});
    ASSERT_TRUE(rig.board.lookForPossibles());
    auto hint = rig.board.findHint();
    EXPECT_EQ(hint->from, (Match3Cell{5, 1}));
    EXPECT_EQ(hint->to, (Match3Cell{5, 0}));

    // A vertical pair in column 0 is hinted before a horizontal pair further right.
    layFixture(rig.board, colOf(0, 4, 2, A) + std::vector<Put>{{0, 7, A}} + rowOf(2, 1, {B, B}) +
                              std::vector<Put>{{3, 3, B}});
    hint = rig.board.findHint();
    ASSERT_TRUE(hint.has_value());
    // The highlight names the pair first and then the tile to move, (0, 7), which goes up into the
    // gap at (0, 6). The B pair at (1, 2) and (2, 2) is playable too, through (3, 3), so the
    // result shows which of two valid hints is chosen.
    EXPECT_EQ(hint->highlight[0], (Match3Cell{0, 4}));
    EXPECT_EQ(hint->highlight[1], (Match3Cell{0, 5}));
    EXPECT_EQ(hint->highlight[2], (Match3Cell{0, 7}));
    EXPECT_EQ(hint->to, (Match3Cell{0, 6}));
}

// ---- runs, marks, bonus moves and items --------------------------------------------------------

TEST(Match3Board, RunsTheirMarksBonusMovesAndItems) {
    // Expected results for one straight run starting at column 0. A run's first tile is valued 1,
    // 2, 3 or 4 for a length of 3, 4, 5 or at least 6, and items equals the tiles plus that value
    // minus 1: six tiles count 6 + 3 = 9 and eight count 8 + 3 = 11. Bonus moves stop growing at 2
    // and points at 60.
    struct Case {
        const char* name;
        std::vector<int> row;
        std::vector<size_t> runSizes;
        int firstValue;
        int bonus;
        int items;
        int points;
    };
    const Case cases[] = {
        {"AAAB", {A, A, A, B}, {3}, 1, 0, 3, 20},
        {"AAAAB", {A, A, A, A, B}, {4}, 2, 1, 5, 30},
        {"AAAAA", {A, A, A, A, A}, {5}, 3, 2, 7, 45},
        {"AAAAAA", {A, A, A, A, A, A}, {6}, 4, 2, 9, 60},
        {"AAAAAAA", {A, A, A, A, A, A, A}, {7}, 4, 2, 10, 60},
        {"eight", {A, A, A, A, A, A, A, A}, {8}, 4, 2, 11, 60},
        {"AABAA", {A, A, B, A, A}, {}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        layFixture(rig.board, rowOf(4, 0, c.row));
        auto runs = rig.board.lookForMatches();
        ASSERT_EQ(runs.size(), c.runSizes.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].size(), c.runSizes[i]);
            EXPECT_EQ(runs[i][0], 0 * 8 + 4);  // the leftmost tile comes first
        }
        EXPECT_EQ(rig.board.tileAt(0, 4).value, c.firstValue);

        // The board is laid again because the search above has already written its marks into the
        // tiles, and the removal step does its own search.
        layFixture(rig.board, rowOf(4, 0, c.row));
        // A known start lets the bonus be read as a difference: four in a row must leave 11 moves.
        rig.board.setTotalMoveLeft(10);
        const Match3Step step = rig.board.findAndRemoveOneMatch();
        EXPECT_EQ(rig.board.totalMoveLeft(), 10 + c.bonus);
        EXPECT_EQ(rig.board.targetCurrent()[0], c.items);
        for (const Match3Pop& p : step.pops) EXPECT_EQ(p.points, c.points);
    }
    // The same in a column: the topmost tile carries the mark.
    Rig rig;
    layFixture(rig.board, colOf(3, 1, 5, A));
    auto runs = rig.board.lookForMatches();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][0], 3 * 8 + 1);
    EXPECT_EQ(rig.board.tileAt(3, 1).value, 3);
}

// Runs that share a tile are scored together. Two runs of three cover five tiles and count like a
// straight five: 5 + 2 = 7 items, 45 points and 2 bonus moves. A longer arm adds its own bonus, so
// the 4x3 shape earns 1 + 2 = 3 moves, and its six tiles count 6 + 3 = 9 items.
TEST(Match3Board, CrossingsCountAsLongRuns) {
    struct Case {
        const char* name;
        std::vector<Put> puts;
        Match3Cell crossing;
        int bonus;
        int items;
        int points;
        int crossingValue;
    };
    const Case cases[] = {
        {"L 3+3", rowOf(3, 0, {A, A, A}) + colOf(0, 4, 2, A), {0, 3}, 2, 7, 45, 3},
        {"L upward", rowOf(5, 2, {A, A, A}) + colOf(4, 3, 2, A), {4, 5}, 2, 7, 45, 3},
        {"T", rowOf(3, 0, {A, A, A}) + colOf(1, 4, 2, A), {1, 3}, 2, 7, 45, 3},
        {"cross of five", rowOf(3, 1, {A, A, A}) + std::vector<Put>{{2, 2, A}, {2, 4, A}}, {2, 3}, 2, 7, 45, 3},
        {"4x3", rowOf(3, 0, {A, A, A, A}) + colOf(0, 4, 2, A), {0, 3}, 1 + 2, 9, 60, 4},
        {"5x3 middle", rowOf(3, 0, {A, A, A, A, A}) + std::vector<Put>{{2, 2, A}, {2, 4, A}}, {2, 3}, 2 + 2, 10,
         60, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        layFixture(rig.board, c.puts);
        rig.board.setTotalMoveLeft(10);
        // The id has to be taken before the step, since gravity reassigns cells during it and
        // another tile may then stand at the crossing. Looking the tile up by id afterwards still
        // finds the one that carried the mark.
        const int crossingId = rig.board.tileIdAt(c.crossing.col, c.crossing.row);
        const Match3Step step = rig.board.findAndRemoveOneMatch();
        EXPECT_EQ(rig.board.totalMoveLeft(), 10 + c.bonus);
        EXPECT_EQ(rig.board.targetCurrent()[0], c.items);
        // The crossing tile belongs to both runs but may be popped only once, so the pops must
        // equal the number of tiles placed.
        EXPECT_EQ(step.pops.size(), c.puts.size());
        for (const Match3Pop& p : step.pops) EXPECT_EQ(p.points, c.points);
        EXPECT_EQ(rig.board.tile(crossingId).value, c.crossingValue);
    }
}

// With the tile at (3, 3) in the air the row run is only three long, so the shape is a plain L:
// five pops, 10 + 2 = 12 moves and 7 items. Wrongly gathering the falling tile would give the 4x3
// result of six pops, 13 moves and 9 items.
TEST(Match3Board, CrossingGathersOnlyTilesOfThisStepsRuns) {
    // An L whose row continues into a tile of its kind that is still falling.
    Rig rig;
    layFixture(rig.board, rowOf(3, 0, {A, A, A, A}) + colOf(0, 4, 2, A));
    Match3Tile& falling = rig.board.tile(rig.board.tileIdAt(3, 3));
    falling.isDropping = true;
    falling.y = Match3Board::slotY(3) - 30;
    rig.board.setTotalMoveLeft(10);
    const Match3Step step = rig.board.findAndRemoveOneMatch();
    EXPECT_EQ(step.pops.size(), 5u);
    EXPECT_EQ(rig.board.totalMoveLeft(), 12);
    EXPECT_EQ(rig.board.targetCurrent()[0], 7);
    EXPECT_FALSE(falling.removed);
    EXPECT_FALSE(falling.asMatch5Part || falling.asMatchMorePart);
    EXPECT_EQ(falling.value, 1);
}

TEST(Match3Board, PointsGoByTheHighestFlag) {
    Match3Tile t;
    EXPECT_EQ(Match3Board::pointsFor(t), 0);
    t.asMatch3Part = true;
    EXPECT_EQ(Match3Board::pointsFor(t), 20);
    t.asMatch4Part = true;
    EXPECT_EQ(Match3Board::pointsFor(t), 30);
    t.asMatch5Part = true;
    EXPECT_EQ(Match3Board::pointsFor(t), 45);
    t.asMatchMorePart = true;
    EXPECT_EQ(Match3Board::pointsFor(t), 60);
    // Flags 3 and 5 remain with a gap between them. The result of 45 shows that the highest flag
    // decides alone and that lower ones are neither required nor added.
    t.asMatch4Part = t.asMatchMorePart = false;
    EXPECT_EQ(Match3Board::pointsFor(t), 45);
}

TEST(Match3Board, OnlyTargetKindsScoreAndCountUpPastTheTotal) {
    // A target of 30 standing at 28 receives a run of 5 of its kind; a run of another kind scores nothing.
    Match3SavedPlay saved;
    // A saved record is used because it can start a target at 28. The board holds kinds 6 and 8,
    // which are not among the kinds in play, and the record is still accepted: only a tile's range
    // matters there, not whether its kind is in play.
    saved.tileSavedArMatch3.resize(64);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) saved.tileSavedArMatch3[col * 8 + row] = background(col, row);
    for (int col = 0; col < 5; ++col) saved.tileSavedArMatch3[col * 8 + 2] = A;
    for (int col = 0; col < 3; ++col) saved.tileSavedArMatch3[col * 8 + 6] = B;
    saved.availableTypeMatch3 = {1, 2, 4, 5, 7, 9};
    saved.targetTypeMatch3 = {A, 4, 9};
    saved.targetTotalMatch3 = {30, 20, 10};
    saved.targetCurrentMatch3 = {28, 0, 0};
    saved.targetFulfilledMatch3 = {false, false, false};
    saved.totalItemsMatch3 = 60;
    saved.maxChanceMatch3 = 60;
    saved.minTargetMatch3 = 1;
    saved.totalMoveLeft = 20;

    Rig rig;
    rig.board.newPlay(0);
    ASSERT_TRUE(rig.board.restorePlay(saved));
    const Match3Step step = rig.board.findAndRemoveOneMatch();
    // Five tiles count as 7 items, so 28 becomes 35 and is not cut back to the target of 30. The
    // level stays open because the other two targets are still at 0.
    EXPECT_EQ(rig.board.targetCurrent()[0], 35);
    EXPECT_TRUE(rig.board.targetFulfilled()[0]);
    EXPECT_FALSE(step.levelComplete);
    int scored = 0, unscored = 0;
    for (const Match3Pop& p : step.pops) {
        if (p.targetSlot == 0) {
            EXPECT_EQ(p.points, 45);
            ++scored;
        } else {
            // B is in play but is not a target in this record. Its tiles pop with slot -1 and no
            // points, though they are removed in the same step as the scoring run.
            EXPECT_EQ(p.targetSlot, -1);
            EXPECT_EQ(p.points, 0);
            ++unscored;
        }
    }
    EXPECT_EQ(scored, 5);
    EXPECT_EQ(unscored, 3);
}

// ---- gravity and refill ------------------------------------------------------------------------

TEST(Match3Board, GravityShiftsTheColumnAndRefillsFromAbove) {
    Rig rig;
    layFixture(rig.board, colOf(0, 5, 3, A));
    // Taken before the step, as afterwards these cells belong to other tiles. The run occupies
    // rows 5 to 7, so the five tiles above must each move down three rows, keeping their order.
    const std::vector<int> aboveIds = {rig.board.tileIdAt(0, 0), rig.board.tileIdAt(0, 1), rig.board.tileIdAt(0, 2),
                                       rig.board.tileIdAt(0, 3), rig.board.tileIdAt(0, 4)};
    const Match3Step step = rig.board.findAndRemoveOneMatch();
    ASSERT_EQ(step.falls.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rig.board.tileIdAt(0, i + 3), aboveIds[i]);
        EXPECT_EQ(rig.board.tile(aboveIds[i]).row, i + 3);
        EXPECT_TRUE(rig.board.tile(aboveIds[i]).isDropping);
    }
    ASSERT_EQ(step.pops.size(), 3u);
    // Each further refill tile starts 69 higher than the one before, from -79 to -148 to -217, and
    // with 1.5 more speed. The first pop refills row 2, the lowest freed cell, and the third
    // refills row 0, so the new tiles arrive in order without overlapping.
    const double startY[] = {-79, -148, -217};
    for (int k = 1; k <= 3; ++k) {
        const Match3Pop& p = step.pops[k - 1];
        EXPECT_EQ(p.k, k);
        EXPECT_EQ(p.cell, (Match3Cell{0, 3 - k}));
        // popEnded reuses the popped tile itself: it returns the same id, now with a fresh mark,
        // above the board and falling towards its new cell.
        const int id = rig.board.popEnded(p.cell);
        ASSERT_EQ(id, p.tile);
        const Match3Tile& t = rig.board.tile(id);
        EXPECT_DOUBLE_EQ(t.y, startY[k - 1]);
        EXPECT_DOUBLE_EQ(t.vy, 1.5 * k);
        EXPECT_TRUE(t.isDropping);
        EXPECT_FALSE(t.removed || t.onTween);
        EXPECT_EQ(t.value, 1);
    }
    EXPECT_TRUE(rig.board.moveTile());
    EXPECT_EQ(rig.board.popEnded({0, 0}), -1);  // reborn once only

    // Frames until the board settles: every tile lands exactly on its slot, then the next step runs.
    bool stepRan = false;
    // The step may run only in a frame in which nothing fell, so a cascade never tests tiles still
    // in the air. The limit of 200 frames turns a board that does not settle into a failure
    // instead of a hang.
    for (int frame = 0; frame < 200 && !stepRan; ++frame) {
        const Match3Frame f = rig.board.movePieces();
        if (f.step) {
            stepRan = true;
            EXPECT_FALSE(f.somethingFell);
        }
    }
    ASSERT_TRUE(stepRan);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) {
            const Match3Tile& t = rig.board.tileAt(col, row);
            // The refill is random and may have made a new run, whose tiles the step has just
            // removed. They no longer rest on a slot and are left out of the check.
            if (t.removed) continue;
            EXPECT_EQ(t.y, Match3Board::slotY(row));
            EXPECT_EQ(t.idx, col * 8 + row);
        }
}

// The tile is only lifted, not flagged as dropping, so movePieces must notice by position that it
// is above its slot. The speed grows by 0.4 a frame and the tile moves by twice the speed: 0.8 in
// the first frame and 1.6 in the second.
TEST(Match3Board, GravityAcceleratesByTwiceTheGravityPerFrame) {
    Rig rig;
    layFixture(rig.board, {});
    Match3Tile& t = rig.board.tile(rig.board.tileIdAt(2, 6));
    t.y = Match3Board::slotY(6) - 100;
    t.vy = 0;
    rig.board.movePieces();
    EXPECT_NEAR(t.vy, 0.4, 1e-9);
    EXPECT_NEAR(t.y, Match3Board::slotY(6) - 100 + 0.8, 1e-9);
    EXPECT_TRUE(t.isDropping);
    rig.board.movePieces();
    EXPECT_NEAR(t.y, Match3Board::slotY(6) - 100 + 0.8 + 1.6, 1e-9);
}

// Each refill takes two draws, one against maxChance and one for the kind, so the script is read
// in pairs and one extra draw in popEnded would shift the rest. In the first pair 0.9 * 3 floors
// to slot 2 of the targets, kind 4. In the last, 0.5 * 6 gives position 3 of the kinds in play,
// kind 5.
TEST(Match3Board, RefillDrawFavoursTargetKindsByMaxChance) {
    Rig rig;
    layFixture(rig.board, colOf(0, 5, 3, A));
    rig.board.setTargets({7, 9, 4}, {30, 30, 30});
    rig.board.setMaxChance(60);
    const Match3Step step = rig.board.findAndRemoveOneMatch();
    ASSERT_EQ(step.pops.size(), 3u);
    // 0.59 draws 60 (a target kind, slot 2); 0.60 draws 61 (a kind in play, position 0).
    rig.rnd->script = {0.59, 0.9, 0.60, 0.0, 0.0, 0.5};
    EXPECT_EQ(rig.board.tile(rig.board.popEnded(step.pops[0].cell)).type, 4);
    EXPECT_EQ(rig.board.tile(rig.board.popEnded(step.pops[1].cell)).type, 1);
    // With no bias, 0.0 draws 1 (above 0) and 0.5 picks position 3 of the kinds in play.
    rig.board.setMaxChance(0);
    EXPECT_EQ(rig.board.tile(rig.board.popEnded(step.pops[2].cell)).type, 5);
}

// ---- swaps and the end of a cascade ------------------------------------------------------------

TEST(Match3Board, SwapWithoutRunIsUndoneAndCostsNothing) {
    Rig rig;
    layFixture(rig.board, {});
    rig.board.setTotalMoveLeft(10);
    const int a = rig.board.tileIdAt(3, 3), b = rig.board.tileIdAt(4, 3);
    ASSERT_TRUE(rig.board.pressTile(a));
    ASSERT_TRUE(rig.board.canSwapWith({4, 3}));
    rig.board.beginSwap(a, b);
    EXPECT_FALSE(rig.board.acceptsTouch(rig.board.tileIdAt(0, 0)));
    Match3SwapResult r = rig.board.endSwap(a, b);
    EXPECT_EQ(r.outcome, Match3SwapEnd::SwapBack);
    EXPECT_TRUE(rig.board.isSwapping());
    r = rig.board.endSwap(a, b);
    EXPECT_EQ(r.outcome, Match3SwapEnd::Done);
    EXPECT_EQ(rig.board.tileIdAt(3, 3), a);
    EXPECT_EQ(rig.board.tileIdAt(4, 3), b);
    EXPECT_EQ(rig.board.totalMoveLeft(), 10);
    EXPECT_FALSE(rig.board.isSwapping());
}

// A swap costs one move and the run's bonus is added on top. Finishing three leaves 6 - 1 = 5,
// while extending three to four earns one back, so 6 - 1 + 1 = 6.
TEST(Match3Board, SwapThatMakesARunSpendsAMove) {
    struct Case {
        std::vector<Put> puts;
        int moves;  // moves left after the swap, from 6
    };
    // Tile (3,4) swaps up into (3,3), finishing a row run.
    const Case cases[] = {
        {rowOf(3, 1, {A, A}) + std::vector<Put>{{3, 4, A}}, 5},
        {rowOf(3, 0, {A, A, A}) + std::vector<Put>{{3, 4, A}}, 6},
    };
    for (const Case& c : cases) {
        Rig rig;
        layFixture(rig.board, c.puts);
        rig.board.setTotalMoveLeft(6);
        const int a = rig.board.tileIdAt(3, 4), b = rig.board.tileIdAt(3, 3);
        ASSERT_TRUE(rig.board.trySwap({3, 4}, {3, 3}));
        ASSERT_TRUE(rig.board.pressTile(a));
        rig.board.beginSwap(a, b);
        const Match3SwapResult r = rig.board.endSwap(a, b);
        EXPECT_EQ(r.outcome, Match3SwapEnd::Matched);
        EXPECT_TRUE(r.step.hadRuns());
        EXPECT_EQ(rig.board.totalMoveLeft(), c.moves);
    }
}

TEST(Match3Board, TouchesAreRefusedOnBusyTilesAndEndedPlays) {
    Rig rig;
    rig.board.newPlay(0);
    const int id = rig.board.tileIdAt(2, 2);
    rig.board.tile(id).isDropping = true;
    // A falling tile still accepts the touch but cannot be pressed or swapped with, while a tile
    // in a tween already refuses the touch. Callers therefore have to check the result of
    // pressTile even after acceptsTouch said yes.
    EXPECT_TRUE(rig.board.acceptsTouch(id));
    EXPECT_FALSE(rig.board.pressTile(id));
    EXPECT_FALSE(rig.board.canSwapWith({2, 2}));
    rig.board.tile(id).isDropping = false;
    rig.board.tile(id).onTween = true;
    EXPECT_FALSE(rig.board.acceptsTouch(id));
    rig.board.tile(id).onTween = false;
    rig.board.setTotalMoveLeft(0);
    // Setting the moves to 0 is followed by this call because it is what notices that they ran
    // out; the touch is refused after that, although the tile itself is idle again.
    EXPECT_TRUE(rig.board.updateOutOfMoves());
    EXPECT_FALSE(rig.board.acceptsTouch(id));
}

TEST(Match3Board, EndDecisions) {
    // Out of moves: one rescue, then endGame fails the play.
    {
        Rig rig;
        rig.board.newPlay(0);
        rig.board.setTotalMoveLeft(0);
        // Asking for the decision already uses up the one rescue, as rescued() is true before
        // rescue() has run. rescue() then restores the level's full allowance, 35 at level 0, and
        // the next time the moves run out the play fails.
        EXPECT_EQ(rig.board.endDecision(), Match3EndDecision::Rescue);
        EXPECT_TRUE(rig.board.rescued());
        rig.board.rescue();
        EXPECT_EQ(rig.board.totalMoveLeft(), 35);
        EXPECT_FALSE(rig.board.gameover());
        rig.board.setTotalMoveLeft(0);
        EXPECT_EQ(rig.board.endDecision(), Match3EndDecision::OutOfMoves);
        EXPECT_EQ(rig.board.endGame(), Match3EndGame::Failed);
        EXPECT_TRUE(rig.board.gameover());
        EXPECT_EQ(rig.board.endDecision(), Match3EndDecision::None);
    }
    // After the rescue, moves won back let play go on.
    {
        Rig rig;
        rig.board.newPlay(0);
        rig.board.setTotalMoveLeft(0);
        rig.board.endDecision();
        rig.board.rescue();
        rig.board.setTotalMoveLeft(0);
        // This records that the moves ran out while they are at 0. The two moves added next do not
        // change the decision, which is still OutOfMoves; endGame looks at the moves again and
        // lets play go on.
        rig.board.updateOutOfMoves();
        rig.board.setTotalMoveLeft(2);
        EXPECT_EQ(rig.board.endDecision(), Match3EndDecision::OutOfMoves);
        EXPECT_EQ(rig.board.endGame(), Match3EndGame::GoesOn);
        EXPECT_FALSE(rig.board.gameover());
    }
    // No move left on the board: a reshuffle, which deals a playable board parked above.
    {
        Rig rig;
        rig.board.newPlay(0);
        layFixture(rig.board, {});
        rig.board.setTotalMoveLeft(5);
        // Moves must be left here, or running out of them would be decided instead. A reshuffle
        // has two halves: startReshuffle marks the board as out of possible moves, and
        // finishReshuffle deals the new one and clears the mark.
        EXPECT_EQ(rig.board.endDecision(), Match3EndDecision::Reshuffle);
        rig.board.startReshuffle();
        EXPECT_TRUE(rig.board.noMoreMoves());
        rig.board.finishReshuffle();
        EXPECT_FALSE(rig.board.noMoreMoves());
        EXPECT_TRUE(rig.board.lookForMatches().empty());
        EXPECT_TRUE(rig.board.lookForPossibles());
        EXPECT_EQ(rig.board.tileAt(3, 3).y, Match3Board::PARKED_Y);
        // Gravity brings them down; no cascade step follows.
        for (int i = 0; i < 200; ++i) EXPECT_FALSE(rig.board.movePieces().step.has_value());
        EXPECT_EQ(rig.board.tileAt(3, 7).y, Match3Board::slotY(7));
    }
}

TEST(Match3Board, CascadeCompletesThePlayWhenTheLastTargetIsMet) {
    Rig rig;
    rig.board.newPlay(0);
    layFixture(rig.board, rowOf(2, 0, {A, A, A}));
    // These totals are replaced by the record below, which sets the state that matters: target A
    // at 7 of 10 and the other two already met. The run of three then brings A to exactly 10 and
    // completes the level.
    rig.board.setTargets({A, B, 4}, {3, 3, 3});
    Match3SavedPlay s = rig.board.toSavedPlay();
    s.targetCurrentMatch3 = {0, 10, 10};
    s.targetTotalMatch3 = {10, 10, 10};
    s.targetFulfilledMatch3 = {false, true, true};
    s.targetCurrentMatch3[0] = 7;
    s.totalMoveLeft = 1;
    ASSERT_TRUE(rig.board.restorePlay(s));
    rig.board.setMaxChance(0);
    const Match3Step step = rig.board.findAndRemoveOneMatch();
    EXPECT_TRUE(step.levelComplete);
    EXPECT_FALSE(rig.board.acceptsTouch(rig.board.tileIdAt(7, 7)));
    // With no moves left as well, both completion and running out apply. Completion has to win,
    // and the bonus is 0 because no moves remain.
    rig.board.setTotalMoveLeft(0);  // the last move met the last target
    const auto frames = settle(rig.board, step);
    ASSERT_TRUE(frames.back().decided);
    EXPECT_EQ(frames.back().decision, Match3EndDecision::Complete);
    EXPECT_EQ(rig.board.completionBonus(), 0);
    EXPECT_TRUE(rig.board.ended());
}

// Finding no run only makes the decision pending. It is given once the lifted tile has landed,
// since a tile in the air could still be part of what happens next. The background has no move, so
// the decision is a reshuffle.
TEST(Match3Board, EndDecisionWaitsUntilNoTileIsBusy) {
    Rig rig;
    rig.board.newPlay(0);
    layFixture(rig.board, {});
    rig.board.setTotalMoveLeft(5);
    Match3Tile& t = rig.board.tile(rig.board.tileIdAt(5, 5));
    t.y = Match3Board::slotY(5) - 60;
    t.isDropping = true;
    const Match3Step step = rig.board.findAndRemoveOneMatch();
    EXPECT_FALSE(step.hadRuns());
    EXPECT_TRUE(rig.board.endDecisionPending());
    int framesUntilDecision = 0;
    Match3Frame f;
    do {
        f = rig.board.movePieces();
        ++framesUntilDecision;
    } while (!f.decided && framesUntilDecision < 100);
    EXPECT_GT(framesUntilDecision, 5);
    EXPECT_EQ(t.y, Match3Board::slotY(5));
    EXPECT_EQ(f.decision, Match3EndDecision::Reshuffle);
}

// The first 300 ticks return false and the next one true, which also resets the combo. After that
// the hint stays up without firing again until pressTile clears it and sets the idle time back to
// 0.
TEST(Match3Board, IdleHintFiresAfter300TicksOnce) {
    Rig rig;
    rig.board.newPlay(0);
    layFixture(rig.board, rowOf(2, 0, {A, A, A}));
    rig.board.findAndRemoveOneMatch();
    EXPECT_EQ(rig.board.combo(), 1);
    rig.board.newPlay(0);
    EXPECT_EQ(rig.board.combo(), 1);  // the click counter carries over between plays
    for (int i = 0; i < 300; ++i) EXPECT_FALSE(rig.board.idleTick());
    EXPECT_TRUE(rig.board.idleTick());
    EXPECT_EQ(rig.board.combo(), 0);
    EXPECT_TRUE(rig.board.highlightPossibleTile());
    for (int i = 0; i < 400; ++i) EXPECT_FALSE(rig.board.idleTick());
    ASSERT_TRUE(rig.board.pressTile(rig.board.tileIdAt(0, 0)));
    EXPECT_FALSE(rig.board.highlightPossibleTile());
    EXPECT_EQ(rig.board.idleDuration(), 0);
}

// Plays whole games by always taking the hint, so dealing, swaps, cascades, refills and end
// decisions run in the sequence a game uses. After each move the board must be ready for the next
// one or the play must be over.
TEST(Match3Board, WholePlaysAlwaysReachAnEnd) {
    // Plays driven by the hint move, with every cascade run to its end decision.
    int completed = 0, failed = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Rig rig(seed);
        Match3Board& b = rig.board;
        const int L = static_cast<int>(seed % 30);
        b.newPlay(L);
        if (seed % 3 == 0) b.setTotalMoveLeft(3);  // short plays reach the rescue and the failure
        bool over = false;
        int rescues = 0;
        for (int move = 0; move < 400 && !over; ++move) {
            auto hint = b.findHint();
            ASSERT_TRUE(hint.has_value());
            const int first = b.tileIdAt(hint->from.col, hint->from.row);
            const int last = b.tileIdAt(hint->to.col, hint->to.row);
            ASSERT_TRUE(b.pressTile(first));
            ASSERT_TRUE(b.canSwapWith(hint->to));
            b.beginSwap(first, last);
            Match3SwapResult r = b.endSwap(first, last);
            ASSERT_EQ(r.outcome, Match3SwapEnd::Matched);
            std::vector<Match3Frame> frames = settle(b, r.step);
            // Frames go on after the swap; the tick's out-of-moves test runs with them.
            b.updateOutOfMoves();
            // settle gives up after its frame limit, so it is repeated with an empty step, which
            // pops nothing, until a frame carries a decision.
            for (bool decided = frames.back().decided; !decided;) {
                frames = settle(b, Match3Step{});
                decided = frames.back().decided;
            }
            Match3EndDecision d = frames.back().decision;
            // One decision can lead to another: a rescue or a play that goes on may still sit on a
            // board without a move. A few rounds are enough, as a reshuffle, the last in such a
            // chain, ends with None.
            for (int guard = 0; guard < 4 && d != Match3EndDecision::None; ++guard) {
                if (d == Match3EndDecision::Complete) {
                    ++completed;
                    over = true;
                    break;
                }
                if (d == Match3EndDecision::Rescue) {
                    ++rescues;
                    b.rescue();
                    // The end decision names one outcome at a time, so running out of moves can
                    // hide that the board also has no move left. It is asked here separately, or
                    // the next findHint could come back empty.
                    d = b.needsReshuffle() ? Match3EndDecision::Reshuffle : Match3EndDecision::None;
                    continue;
                }
                if (d == Match3EndDecision::OutOfMoves) {
                    const Match3EndGame e = b.endGame();
                    if (e != Match3EndGame::GoesOn) {
                        (e == Match3EndGame::Complete ? completed : failed)++;
                        over = true;
                        break;
                    }
                    d = b.needsReshuffle() ? Match3EndDecision::Reshuffle : Match3EndDecision::None;
                    continue;
                }
                // Reshuffle
                b.startReshuffle();
                b.finishReshuffle();
                // A reshuffled board must fall into place without starting a cascade. These frames
                // also bring its tiles to rest, which the checks on the settled board below need.
                for (int i = 0; i < 100; ++i) EXPECT_FALSE(b.movePieces().step.has_value());
                d = Match3EndDecision::None;
            }
            if (over) break;
            // A settled board: every tile idle on its slot, numbered by its cell, no run, a move.
            for (int col = 0; col < 8; ++col)
                for (int row = 0; row < 8; ++row) {
                    // A tile left busy, off its slot, wrongly numbered or still marked would spoil
                    // the next swap or score. The checks run after each move, so a failure appears
                    // close to the move that caused it.
                    const Match3Tile& t = b.tileAt(col, row);
                    ASSERT_TRUE(t.idle());
                    ASSERT_EQ(t.y, Match3Board::slotY(row));
                    ASSERT_EQ(t.idx, col * 8 + row);
                    ASSERT_EQ(t.value, 1);
                }
            ASSERT_TRUE(b.lookForMatches().empty());
            ASSERT_TRUE(b.lookForPossibles());
        }
        EXPECT_TRUE(over);
        // The rescue is granted once per play, so a second one would mean the board forgot it had
        // been used.
        EXPECT_LE(rescues, 1);
    }
    // Both endings must occur among the 60 plays. The short plays that start with 3 moves are
    // there to produce failures, and the longer ones have the full allowance to meet their
    // targets.
    EXPECT_GT(completed, 0);
    EXPECT_GT(failed, 0);
}

// ---- the saved play ----------------------------------------------------------------------------

TEST(Match3Board, SavedPlayRoundTrip) {
    Rig rig(5);
    rig.board.newPlay(7);
    // Play a few moves so that the targets and the board have moved on.
    for (int move = 0; move < 5; ++move) {
        auto hint = rig.board.findHint();
        ASSERT_TRUE(hint.has_value());
        const int a = rig.board.tileIdAt(hint->from.col, hint->from.row);
        const int b = rig.board.tileIdAt(hint->to.col, hint->to.row);
        ASSERT_TRUE(rig.board.pressTile(a));
        rig.board.beginSwap(a, b);
        const Match3SwapResult r = rig.board.endSwap(a, b);
        ASSERT_EQ(r.outcome, Match3SwapEnd::Matched);
        const auto frames = settle(rig.board, r.step);
        ASSERT_TRUE(frames.back().decided);
        // The next round starts with findHint, which needs a playable board. The 200 frames let
        // the new tiles fall from their parked height before anything is pressed.
        if (frames.back().decision == Match3EndDecision::Reshuffle) {
            rig.board.startReshuffle();
            rig.board.finishReshuffle();
            for (int i = 0; i < 200; ++i) rig.board.movePieces();
        }
    }
    const Match3SavedPlay saved = rig.board.toSavedPlay();
    EXPECT_EQ(saved.tileSavedArMatch3, rig.board.boardRecord());

    // Another seed deals a different game, so the equal records below must come from restorePlay
    // and not from two boards that started alike. newPlay comes first because it sets what the
    // record does not carry, such as the move allowance: 35 + 5 * (7 / 5) = 40.
    Rig other(99);
    other.board.newPlay(7);
    ASSERT_TRUE(other.board.restorePlay(saved));
    const Match3SavedPlay again = other.board.toSavedPlay();
    EXPECT_EQ(again.tileSavedArMatch3, saved.tileSavedArMatch3);
    EXPECT_EQ(again.targetCurrentMatch3, saved.targetCurrentMatch3);
    EXPECT_EQ(again.targetTotalMatch3, saved.targetTotalMatch3);
    EXPECT_EQ(again.targetTypeMatch3, saved.targetTypeMatch3);
    EXPECT_EQ(again.targetFulfilledMatch3, saved.targetFulfilledMatch3);
    EXPECT_EQ(again.availableTypeMatch3, saved.availableTypeMatch3);
    EXPECT_EQ(again.totalItemsMatch3, saved.totalItemsMatch3);
    EXPECT_EQ(again.maxChanceMatch3, saved.maxChanceMatch3);
    EXPECT_EQ(again.minTargetMatch3, saved.minTargetMatch3);
    EXPECT_EQ(again.totalMoveLeft, saved.totalMoveLeft);
    EXPECT_EQ(other.board.totalMoves(), 40);  // the allowance follows the level, not the record
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) EXPECT_EQ(other.board.tileAt(col, row).value, 1);
}

// One record is altered step by step and restored into a new board each time, so later cases
// inherit earlier changes. A restored play must reach its decision from the record alone, with no
// swap or cascade before it.
TEST(Match3Board, RestoredPlayReachesItsEndDecision) {
    Rig rig;
    rig.board.newPlay(2);
    Match3SavedPlay s = rig.board.toSavedPlay();

    // Saved with no moves left: the rescue is offered.
    s.totalMoveLeft = 0;
    Rig a;
    a.board.newPlay(2);
    ASSERT_TRUE(a.board.restorePlay(s));
    EXPECT_EQ(a.board.endDecision(), Match3EndDecision::Rescue);

    // Saved on a board without a move: reshuffled.
    s.totalMoveLeft = 9;
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) s.tileSavedArMatch3[col * 8 + row] = background(col, row);
    Rig b;
    b.board.newPlay(2);
    ASSERT_TRUE(b.board.restorePlay(s));
    EXPECT_EQ(b.board.endDecision(), Match3EndDecision::Reshuffle);

    // Saved with every target met: completes.
    s.targetFulfilledMatch3 = {true, true, true};
    Rig c;
    c.board.newPlay(2);
    ASSERT_TRUE(c.board.restorePlay(s));
    EXPECT_EQ(c.board.endDecision(), Match3EndDecision::Complete);
    EXPECT_EQ(c.board.completionBonus(), 900);
}

TEST(Match3Board, ReshuffledBoardIsWhatGetsSaved) {
    Rig rig;
    rig.board.newPlay(0);
    layFixture(rig.board, {});
    rig.board.startReshuffle();
    rig.board.finishReshuffle();
    // The tiles are still parked above the board at this point. The record goes by cell and kind,
    // not by height, so saving before they have landed already stores the new board.
    EXPECT_EQ(rig.board.toSavedPlay().tileSavedArMatch3, rig.board.boardRecord());
    EXPECT_TRUE(rig.board.lookForPossibles());
    std::vector<int> fixture(64);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row) fixture[col * 8 + row] = background(col, row);
    EXPECT_NE(rig.board.boardRecord(), fixture);
}

TEST(Match3Board, InvalidSavedPlaysAreRejected) {
    Rig rig;
    rig.board.newPlay(4);
    const Match3SavedPlay good = rig.board.toSavedPlay();
    ASSERT_TRUE(Match3Board::isValidSavedPlay(good));

    // Each case breaks one rule of a good record, so a rejection can be put down to that rule
    // alone. Tile kinds must lie in 1 to 10, and the lists must have their full length without
    // repeats. For the kind not in play the lambda takes the other of 2 and 3, since a play holds
    // just one of them.
    struct Case {
        const char* name;
        std::function<void(Match3SavedPlay&)> spoil;
    };
    const Case cases[] = {
        {"empty (a profile that never saved)", [](Match3SavedPlay& s) { s = Match3SavedPlay{}; }},
        {"63 tiles", [](Match3SavedPlay& s) { s.tileSavedArMatch3.pop_back(); }},
        {"kind 0", [](Match3SavedPlay& s) { s.tileSavedArMatch3[10] = 0; }},
        {"kind 11", [](Match3SavedPlay& s) { s.tileSavedArMatch3[63] = 11; }},
        {"two targets", [](Match3SavedPlay& s) { s.targetTypeMatch3.pop_back(); }},
        {"fulfilled missing", [](Match3SavedPlay& s) { s.targetFulfilledMatch3.clear(); }},
        {"target kind repeated", [](Match3SavedPlay& s) { s.targetTypeMatch3[1] = s.targetTypeMatch3[0]; }},
        {"target kind not in play", [](Match3SavedPlay& s) { s.targetTypeMatch3[2] = s.availableTypeMatch3[1] == 2 ? 3 : 2; }},
        {"target of 0", [](Match3SavedPlay& s) { s.targetTotalMatch3[1] = 0; }},
        {"negative target", [](Match3SavedPlay& s) { s.targetTotalMatch3[2] = -20; }},
        {"negative count", [](Match3SavedPlay& s) { s.targetCurrentMatch3[0] = -1; }},
        {"five kinds in play", [](Match3SavedPlay& s) { s.availableTypeMatch3.pop_back(); }},
        {"kind in play repeated", [](Match3SavedPlay& s) { s.availableTypeMatch3[5] = s.availableTypeMatch3[4]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spoils its own copy, so no damage carries over to the next one.
        Match3SavedPlay bad = good;
        c.spoil(bad);
        std::string reason;
        EXPECT_FALSE(Match3Board::isValidSavedPlay(bad, &reason));
        EXPECT_FALSE(reason.empty());

        Rig fresh(3);
        fresh.board.newPlay(4);
        // restorePlay has to check the whole record before it changes anything. The tiles and
        // target totals are compared with those from before the refused call, because a
        // half-restored board would mix two plays.
        const Match3SavedPlay before = fresh.board.toSavedPlay();
        EXPECT_FALSE(fresh.board.restorePlay(bad));
        EXPECT_EQ(fresh.board.toSavedPlay().tileSavedArMatch3, before.tileSavedArMatch3);
        EXPECT_EQ(fresh.board.targetTotal(), before.targetTotalMatch3);
    }
}

TEST(Match3Board, KindPictures) {
    EXPECT_STREQ(Match3Board::kindPicture(1), "apple");
    EXPECT_STREQ(Match3Board::kindPicture(7), "feather");
    EXPECT_STREQ(Match3Board::kindPicture(10), "treasure");
    // A kind outside the set gives an empty string rather than a null pointer, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(Match3Board::kindPicture(0), "");
}
