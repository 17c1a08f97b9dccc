#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The rules of the match-3 board, kept apart from the screen that draws and animates it.
// Match3MiniGame owns one board for the whole program run, mirrors each tile's kind and
// position onto its Match3Object pictures, and runs the animations this model asks for
// (swap tweens, pops, rising texts, the reshuffle fall-off), reporting back when they end.
//
// Geometry: tileAr[col][row], column 0 at the left, row 0 at the top; a cell's index is
// col * 8 + row. Tiles are identified by a stable id (0..63, their slot in the tile pool) so
// that the screen can keep one picture per tile; `idx` is the game's tile number, renumbered
// to the cell after every settled cascade step.
//
// How the screen drives it:
//   build:   newPlay(L); restorePlay(saved) when a play is continued (false: keep the fresh deal);
//            after a restore, endDecision() once.
//   touch:   acceptsTouch(id) for every event; pressTile(id) on the press; on a drag past an edge,
//            canSwapWith(cell) then beginSwap(first, last) and tween both tiles for 0.2 s;
//            endSwap(first, last) when the second tween ends (SwapBack: tween again).
//   a step:  sound "click<combo>" when it had runs; tweenMoveText for each bonusMoves entry;
//            pop each Match3Pop (score popup when points > 0) and call popEnded(cell) when it ends.
//   tick:    unless paused: movePieces() (mirror x = slotX(col), y = tile.y for tiles not swapping),
//            animate its step, act on its decision; updateOutOfMoves(); idleTick() -> findHint().
//   end:     Complete -> completionBonus(); Rescue -> RESCUE dialog -> rescue(), then
//            needsReshuffle(); OutOfMoves -> endGame(); Reshuffle -> banner, startReshuffle(),
//            the fall-off tweens, finishReshuffle().
//   save:    toSavedPlay().

// Tile kinds, 1 to 10, in the order of their pictures.
enum Match3Kind : int {
    MATCH3_APPLE = 1,
    MATCH3_BAG,
    MATCH3_BOTTLE,
    MATCH3_BUCKET,
    MATCH3_CANDLE,
    MATCH3_FLOWER,
    MATCH3_FEATHER,
    MATCH3_DICE,
    MATCH3_MATCHES,
    MATCH3_TREASURE,
};

struct Match3Cell {
    int col = 0;
    int row = 0;
    int index() const { return col * 8 + row; }
    bool onBoard() const { return col >= 0 && col < 8 && row >= 0 && row < 8; }
    bool operator==(const Match3Cell&) const = default;
};

// One board tile's rule state (the picture lives in the screen's Match3Object).
struct Match3Tile {
    int idx = 0;
    int type = 0;
    int col = 0;
    int row = 0;
    int value = 1;     // items it counts toward its target when collected
    double y = 0;      // centre y in stage pixels, moved by the gravity step
    double vy = 0;     // fall speed; the tile moves 2 * vy pixels per frame
    bool removed = false;
    bool isDropping = false;
    bool isSwapping = false;
    bool onTween = false;  // popping
    bool asMatch3Part = false;
    bool asMatch4Part = false;
    bool asMatch5Part = false;
    bool asMatchMorePart = false;
    int refillRank = 0;  // k of its pop: 1 for the lowest popped tile of its column

    bool busy() const { return isDropping || isSwapping || onTween || removed; }
    bool idle() const { return !busy(); }
};

// The level parameters a play is built with.
struct Match3LevelParameters {
    int totalItems = 0;
    int maxChance = 0;
    int minTarget = 0;
    int totalMoves = 0;
};

// The saved play, field for field as the profile keeps it.
struct Match3SavedPlay {
    std::vector<int> tileSavedArMatch3;      // 64 kinds, index col * 8 + row
    std::vector<int> targetCurrentMatch3;    // 3
    std::vector<int> targetTotalMatch3;      // 3
    std::vector<int> targetTypeMatch3;       // 3
    std::vector<bool> targetFulfilledMatch3; // 3
    std::vector<int> availableTypeMatch3;    // 6
    int totalItemsMatch3 = 0;
    int maxChanceMatch3 = 0;
    int minTargetMatch3 = 0;
    int totalMoveLeft = 0;
};

// A removed tile that starts its pop in a cascade step.
struct Match3Pop {
    int tile = -1;         // tile id
    int idx = 0;           // its tile number (keys the score popup)
    Match3Cell cell;       // the slot it waits in; its rebirth is popEnded(cell)
    int k = 0;             // 1 for the lowest popped tile of the column
    int targetSlot = -1;   // the target its kind counts for, or -1
    int points = 0;        // points scored (only tiles of a target kind score)
};

// A tile that the gravity shift moved down its column.
struct Match3Fall {
    int tile = -1;
    int col = 0;
    int fromRow = 0;
    int toRow = 0;
};

// One cascade step, as data the screen animates.
struct Match3Step {
    std::vector<std::vector<int>> runs;  // tile numbers, row runs first, each from its first tile
    int combo = 0;                       // click sound "click<combo>" when runs is not empty
    std::vector<int> bonusMoves;         // each award in order (shown one by one)
    std::vector<Match3Fall> falls;
    std::vector<Match3Pop> pops;
    bool levelComplete = false;          // all targets are met after this step
    bool hadRuns() const { return !runs.empty(); }
};

// What the end of a cascade decides.
enum class Match3EndDecision {
    None,        // play goes on
    Complete,    // all targets met: the play completes
    Rescue,      // out of moves, the one rescue is due (the screen opens RESCUE, which calls rescue())
    OutOfMoves,  // out of moves after the rescue: the screen runs endGame()
    Reshuffle,   // no possible move: the banner, then startReshuffle()/finishReshuffle()
};

// What endGame() decides after the rescue has been used.
enum class Match3EndGame {
    GoesOn,    // the cascade won moves back
    Complete,  // all targets met after all
    Failed,
};

// What the end of a swap animation leads to.
enum class Match3SwapEnd {
    SwapBack,  // no run: the undo has begun (animate it, then endSwap again)
    Matched,   // a run: the step is in the result and a move is spent
    Done,      // the undo ended (or nothing to do)
};

struct Match3SwapResult {
    Match3SwapEnd outcome = Match3SwapEnd::Done;
    Match3Step step;
};

// A move found on the board: the tiles to pulse and the swap that makes the run.
struct Match3Move {
    std::array<Match3Cell, 3> highlight;  // the base, its partner in line, the tile to move
    Match3Cell from;                      // the tile to drag...
    Match3Cell to;                        // ...onto this neighbour
};

// What one gravity frame did.
struct Match3Frame {
    bool somethingFell = false;
    std::optional<Match3Step> step;  // the next cascade step, when the board settled after a refill
    Match3EndDecision decision = Match3EndDecision::None;  // a cascade ended this frame
    bool decided = false;
};

class Match3Board {
public:
    using RandomSource = std::function<double()>;  // uniform reals in [0, 1)

    static constexpr int COLS = 8;
    static constexpr int ROWS = 8;
    static constexpr int TILE_COUNT = 64;
    static constexpr int KIND_COUNT = 10;
    static constexpr int KINDS_IN_PLAY = 6;
    static constexpr int TARGET_COUNT = 3;
    static constexpr int RESCUE_MOVES = 35;
    static constexpr int IDLE_LIMIT = 300;
    static constexpr int COMBO_MAX = 8;
    static constexpr double GRAVITY = 0.2;
    static constexpr double PARKED_Y = -80;

    explicit Match3Board(RandomSource random);

    // ---- rule tables -------------------------------------------------------------------------
    static Match3LevelParameters levelParameters(int match3Level);
    static double slotX(int col) { return 395 + 68.5 * col; }
    static double slotY(int row) { return 57 + 69.2 * row; }
    static double refillStartY(int k) { return 60 - 70 - 69.0 * k; }
    static int pointsFor(const Match3Tile& tile);
    static const char* kindPicture(int kind);  // "apple" ... "treasure"; "" outside 1..10

    // floor(r * (1 + max - min)) + min, both ends included.
    int RandomRange(int min, int max);

    // ---- a play ------------------------------------------------------------------------------
    // A fresh play at match-3 level L: kinds in play, the deal, the parameters, the targets.
    // Per-play state is reset; the target kinds of the previous play are avoided.
    void newPlay(int match3Level);
    // Puts a saved play over the fresh one. An invalid record changes nothing and gives false.
    bool restorePlay(const Match3SavedPlay& saved);
    static bool isValidSavedPlay(const Match3SavedPlay& saved, std::string* reason = nullptr);
    // The record the profile keeps, built from the tiles as they stand.
    Match3SavedPlay toSavedPlay() const;
    std::vector<int> boardRecord() const;

    // The deal: shuffleTile() until no run stands and a move exists.
    void shuffleTile();
    void deal();

    // ---- moves and runs ----------------------------------------------------------------------
    bool matchType(int col, int row, int kind) const;
    bool lookForPossibles() const;
    bool hasPossibleMove() const { return lookForPossibles(); }
    std::optional<Match3Move> findHint() const;  // the first move in scan order
    // Whether swapping the kinds of two neighbouring cells makes a run through either of them.
    bool trySwap(Match3Cell a, Match3Cell b) const;
    std::vector<std::vector<int>> lookForMatches();  // a run of four or more makes its first tile count more
    std::vector<std::vector<int>> getMatches(int tileId) const;

    // ---- touch and swap ----------------------------------------------------------------------
    bool acceptsTouch(int tileId) const;  // play running, no swap animating, tile not popping/removed/swapping
    bool pressTile(int tileId);           // a press: arms a drag unless the tile is falling
    bool canSwapWith(Match3Cell neighbour) const;
    void beginSwap(int firstId, int lastId);  // exchanges the cells; the screen tweens both tiles
    Match3SwapResult endSwap(int firstId, int lastId);

    // ---- cascade -----------------------------------------------------------------------------
    Match3Step findAndRemoveOneMatch();
    int popEnded(Match3Cell cell);  // rebirth of the tile in that slot; returns its id or -1
    Match3Frame movePieces();       // one gravity frame (not while noMoreMoves)
    void setIdx();

    // ---- end of a cascade and of a play ------------------------------------------------------
    Match3EndDecision endDecision();
    Match3EndGame endGame();
    void rescue();
    bool needsReshuffle() const { return !lookForPossibles() && totalMoveLeft_ > 0; }
    void startReshuffle();   // gravity pauses, every tile's state is cleared
    void finishReshuffle();  // tiles parked above the board, a new deal, gravity resumes
    bool updateOutOfMoves(); // the tick's test: sets gameover at 0 moves or fewer
    // The idle counter, one tick; true when the hint is due (then show findHint()).
    bool idleTick();
    int completionBonus() const { return totalMoveLeft_ * 100; }

    // ---- state -------------------------------------------------------------------------------
    const Match3Tile& tile(int id) const { return tiles_[id]; }
    Match3Tile& tile(int id) { return tiles_[id]; }
    int tileIdAt(int col, int row) const { return tileAr[col][row]; }
    const Match3Tile& tileAt(int col, int row) const { return tiles_[tileAr[col][row]]; }
    int tileIdByNumber(int idx) const;
    void setKinds(const std::vector<int>& kindsByIndex);  // fixtures: kinds by cell index

    int match3Level() const { return match3Level_; }
    int totalMoves() const { return totalMoves_; }
    int totalMoveLeft() const { return totalMoveLeft_; }
    void setTotalMoveLeft(int moves) { totalMoveLeft_ = moves; }
    int totalItems() const { return totalItems_; }
    int maxChance() const { return maxChance_; }
    void setMaxChance(int chance) { maxChance_ = chance; }
    int minTarget() const { return minTarget_; }
    const std::vector<int>& availableTypeAr() const { return availableTypeAr_; }
    void setAvailableTypes(const std::vector<int>& kinds) { availableTypeAr_ = kinds; }
    const std::vector<int>& targetType() const { return targetType_; }
    const std::vector<int>& targetTotal() const { return targetTotal_; }
    const std::vector<int>& targetCurrent() const { return targetCurrent_; }
    const std::vector<bool>& targetFulfilled() const { return targetFulfilled_; }
    void setTargets(const std::vector<int>& types, const std::vector<int>& totals);  // fixtures

    bool gameover() const { return gameover_; }
    bool levelComplete() const { return levelComplete_; }
    bool rescued() const { return rescued_; }
    bool ended() const { return ended_; }
    bool isSwapping() const { return isSwapping_; }
    bool moveTile() const { return moveTile_; }
    bool noMoreMoves() const { return noMoreMoves_; }
    int combo() const { return combo_; }
    int idleDuration() const { return idleDuration_; }
    bool highlightPossibleTile() const { return highlightPossibleTile_; }
    bool anyTileBusy() const;
    bool endDecisionPending() const { return endDecisionPending_; }

    // tileAr[col][row] holds tile ids.
    std::array<std::array<int, ROWS>, COLS> tileAr{};

private:
    std::vector<int> getMatchHoriz(int col, int row);
    std::vector<int> getMatchVert(int col, int row);
    // The run of one kind that starts at (col, row) and goes on in steps of (dCol, dRow).
    std::vector<int> getMatchRun(int col, int row, int dCol, int dRow);
    void drawAvailableTypes();
    void drawTargets();
    void resetTiles();
    void affectAbove(int col, int r0, Match3Step& step);
    void addNewPieces(Match3Step& step);
    void awardMoves(int moves, Match3Step& step);
    int drawPlayKind();
    bool validDeal();
    double nextRandom();

    RandomSource random_;
    uint64_t fallbackState_ = 0x2545F4914F6CDD1Dull;
    bool useFallback_ = false;

    std::array<Match3Tile, TILE_COUNT> tiles_{};
    std::vector<int> availableTypeAr_;
    std::vector<int> targetType_ = std::vector<int>(TARGET_COUNT, 0);
    std::vector<int> targetTotal_ = std::vector<int>(TARGET_COUNT, 0);
    std::vector<int> targetCurrent_ = std::vector<int>(TARGET_COUNT, 0);
    std::vector<bool> targetFulfilled_ = std::vector<bool>(TARGET_COUNT, false);

    int match3Level_ = 0;
    int totalMoves_ = 0;
    int totalMoveLeft_ = 0;
    int totalItems_ = 0;
    int maxChance_ = 0;
    int minTarget_ = 0;

    bool gameover_ = false;
    bool levelComplete_ = false;
    bool rescued_ = false;
    bool ended_ = false;
    bool isSwapping_ = false;
    bool swapBack_ = false;
    bool matched_ = false;
    bool moveTile_ = false;
    bool noMoreMoves_ = false;
    bool endDecisionPending_ = false;
    bool highlightPossibleTile_ = false;
    int idleDuration_ = 0;
    int combo_ = 0;
};
