#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "ExtendTextField.h"
#include "Match3Board.h"
#include "Match3Object.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/input/TouchEvent.h"
#include "platform/tween/Juggler.h"
#include "vorn/cSprite.h"
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }

// The match-3 mini-game played at every fifth Arcade level. The board's rules are Match3Board's;
// this screen draws the board and the HUD, turns touches into swaps, animates what each cascade
// step did, and routes the end of a play to the dialogs.
class Match3MiniGame : public vorn::Screen {
public:
    Match3MiniGame();
    ~Match3MiniGame() override;

    void Start() override;
    // Builds the play once the pictures have loaded; sets `ready`.
    void initialize();
    void Update() override;
    double updateDueIn() const override;  // every frame while the play runs
    void Kill() override;

    void resumeGame();
    void saveGame();
    void rescue();
    void endGame();

    static constexpr int PAUSEBUTTON_ID = 1;
    static constexpr int MUTEBUTTON_ID = 2;

    vorn::Global* _global = nullptr;
    pugi::xml_document* languageXML = nullptr;

    // Read by the dialogs.
    int match3Level = 0;
    std::vector<int> targetTotal = std::vector<int>(3, 0);
    std::vector<int> targetType = std::vector<int>(3, 0);
    int totalMoves = 0;
    int convertedBonus = 0;
    cSpritePtr muteIcon;
    cSpritePtr soundIcon;

    // The HUD and the board, public for the dialogs and tests to look at.
    platform::TextureAtlasPtr match3Atlas;
    platform::TextureAtlasPtr UIAtlas;
    std::vector<Match3ObjectPtr> tiles;  // by tile id (Match3Board's pool slot)
    std::vector<ExtendTextFieldPtr> tileScoreTextAr;
    std::vector<cSpritePtr> targetPreviewAr;
    std::vector<ExtendTextFieldPtr> targetPreviewTextAr;
    std::vector<platform::QuadPtr> allButtonAr;
    cSpritePtr _background;
    cSpritePtr BG_UI;
    cSpritePtr hintFill;
    cSpritePtr hintGlass;
    std::shared_ptr<platform::Sprite> hintPixelMask;
    platform::QuadPtr hintMask;
    ExtendTextFieldPtr moveLeftText;
    ExtendTextFieldPtr plusMoveInfo;
    cSpritePtr pauseIcon;
    platform::QuadPtr pauseBtnQuad;
    platform::QuadPtr soundBtnQuad;
    platform::QuadPtr _blackScreen;
    ExtendTextFieldPtr outOfMovesText;
    ExtendTextFieldPtr noPossibleMovesText;
    ExtendTextFieldPtr levelCompleteText;

    // The tile now in a cell (null before the build).
    Match3Object* tileAt(int col, int row) const;
    const Match3Board& board() const { return board_; }
    Match3Board& board() { return board_; }

    bool isPaused() const { return paused; }
    bool isReshuffling() const { return reshuffling_; }
    bool restoredPlay() const { return restored_; }

private:
    void onAssetProgress(double progress);
    void buildHud();
    void buildBanners();
    void loadGame();
    void writePlayIntoProfile();
    void showTargets();
    void showTarget(int slot);
    void drawMoveDisplay();
    void colourMoveText();

    void touchTile(platform::TouchEvent& e);
    void touchButton(platform::TouchEvent& e);
    void swapTile(int first, int last);
    void onSwapEnded(int first, int last);

    void animateStep(const Match3Step& step);
    void onPopEnded(Match3Cell cell);
    void addScore(const Match3Pop& pop);
    void tweenScoreText(int number, int points, float x, float y);
    void tweenMoveText(int moves);
    void syncTiles();
    void actOnDecision(Match3EndDecision decision);
    void nextLevel();
    void startReshuffle();
    void tweenAllDown();
    void slideBanner(const ExtendTextFieldPtr& banner, float stopX, std::function<void()> arrived,
                     std::function<void()> gone);

    void highlightPossible();
    void tweenHighlighted(int cellIndex);
    void stopPulses();

    // Runs `fn` only while this build is alive (tween callbacks outlive nothing of the screen).
    template <class F>
    std::function<void()> guarded(F fn) {
        std::weak_ptr<int> alive = life_;
        return [alive, fn = std::move(fn)]() mutable {
            if (alive.lock()) fn();
        };
    }

    Match3Board board_;
    std::shared_ptr<int> life_;
    bool initVector = false;
    bool loading_ = false;
    bool paused = false;
    bool tweenText = false;
    bool restored_ = false;
    bool restoreDecisionDue_ = false;
    bool reshuffling_ = false;
    int reshuffleLeft_ = 0;
    bool touchFirstTile = false;
    int touchedTile_ = -1;
    int firstTile = -1;
    int lastTile = -1;
    // The idle hint's pulse belongs to a cell: the tile then in the cell takes it up.
    std::array<platform::TweenPtr, Match3Board::TILE_COUNT> pulse_{};
};
