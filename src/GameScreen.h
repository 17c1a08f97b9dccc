#pragma once
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ExtendTextField.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"
#include "platform/input/KeyboardEvent.h"
#include "platform/input/TouchEvent.h"
#include "platform/tween/Juggler.h"
#include "vorn/cSprite.h"
#include "vorn/screen/Screen.h"

namespace vorn { class Global; }
namespace platform { class EnterFrameEvent; }
class HOClass;

// The play screen: sets a hidden-object level up from the game state and the level list, runs
// the clock, the hint charge and the penalty, and routes the end of the level. One object lives
// for the whole run; its level-state fields outlive Kill and are what the next Start reads.
class GameScreen : public vorn::Screen {
public:
    GameScreen();
    ~GameScreen() override;

    void Kill() override;
    void Start() override;
    void Update() override;
    double updateDueIn() const override;

    void enqueueFile();
    void initialize();
    void onUpdate(platform::EnterFrameEvent& event);
    // When onUpdate next changes something: every frame while the score counts up, else when a
    // gauge moves a drawn pixel, the clock runs out, the hint is charged or the countdown ticks.
    double onUpdateDueIn() const;
    void pauseGame();
    void resumeGame();
    // Ends the memorise countdown at once and hides the memorised list (when it ran).
    void endMemorise();
    void tweenSkull();
    void bonusTouch(platform::TouchEvent& event);
    void bonusFlash();
    void zoomEvent(platform::TouchEvent& event);
    void touchButton(platform::TouchEvent& event);
    void useHint();
    void touchBackground(platform::TouchEvent& event);
    void onMissClick();
    void showPenalty(int dur);
    void touchCheat(platform::TouchEvent& event);
    void onKeyPressed(platform::KeyboardEvent& event);
    void onLevelComplete();
    void setBonusScore();
    void saveOnExit();

    // The level list's shape: one `level` per Arcade level with `pack`, `sets` and `HOmode`,
    // hidden-object levels naming a scene 1-15 and a known code, mini-game levels empty.
    // False with the first fault in `error`.
    static bool validateLevelList(const pugi::xml_document& doc, std::string* error = nullptr);
    // The game and list letters of a level-list mode code ("CP" -> "C","P"; "A" -> "C","A").
    static void readModeCode(const std::string& code, std::string& gameLetter, std::string& listLetter);
    // The message shown when a level's files could not be loaded (empty while none failed).
    const std::string& loadFailure() const { return loadFailure_; }
    // The message shown for it, standing until the player taps (null when none shows).
    const ExtendTextFieldPtr& failureMessage() const { return failureText_; }
    bool isPaused() const { return paused; }

    static constexpr int HINTBUTTON_ID = 1;
    static constexpr int PAUSEBUTTON_ID = 2;
    static constexpr int MUTEBUTTON_ID = 3;
    // A pinch zooms the scene from 1 up to this.
    static constexpr float MAX_ZOOM = 2.0f;

    vorn::Global* _global = nullptr;
    std::vector<std::shared_ptr<platform::DisplayObject>> allButtonAr;
    platform::TextureAtlasPtr gameAtlas;
    int gameSet = 0;
    int selectedPack = 0;
    platform::TextureAtlasPtr selectedPackAtlas;
    pugi::xml_document* selectedPackItemData = nullptr;
    platform::BitmapDataPtr selectedPackBitmap;
    std::shared_ptr<HOClass> _HOClass;
    platform::ImagePtr _background;
    platform::ImagePtr BG_UI;
    std::shared_ptr<platform::Sprite> hintPixelMask;
    platform::QuadPtr hintMask;
    platform::ImagePtr hintGlass;
    platform::ImagePtr hintFill;
    ExtendTextFieldPtr hintText;
    std::shared_ptr<platform::Sprite> timerPixelMask;
    platform::QuadPtr timerMask;
    platform::ImagePtr timerGlass;
    platform::ImagePtr timerFill;
    platform::ImagePtr skull;
    platform::ImagePtr lighting;
    platform::ImagePtr pauseIcon;
    cSpritePtr soundIcon;
    platform::QuadPtr pauseBtnQuad;
    platform::QuadPtr soundBtnQuad;
    cSpritePtr muteIcon;
    platform::QuadPtr penaltyQuad;
    ExtendTextFieldPtr penaltyText;
    platform::DelayedCallPtr penaltyCall;
    double zoomContainerWidth = 0, zoomContainerHeight = 0, bottomDifference = 0;
    bool touchDragged = false;
    double beganLocX = 0, beganLocY = 0;
    double _backgroundWidth = 1024;
    int MAX_ITEMS = 0;
    bool gameOver = false;
    bool paused = false;
    bool bonusLevel = false;
    double gameDuration = 0;
    double totalTime = 0;
    double recoverTime = 0;
    double hintTimer = 0;
    bool hasHint = false;
    int currentLevelSurvival = 0;
    int currentLevelArcade = 0;
    bool onMemorize = false;
    double memorizeDuration = 0;
    platform::QuadPtr whiteQuad;
    ExtendTextFieldPtr startText;
    std::shared_ptr<platform::Animatable> memory2Tween;
    int memory2ItemCount = 0;
    pugi::xml_document* arcadeXML = nullptr;  // owned by the never-purged asset manager
    std::vector<bool> showHelp;
    int bonusScore = 0;
    int lastHelpShown = 0;
    platform::QuadPtr cheatQuad;
    int cheatTouchCount = 0;
    int escPressed = 0;
    double TIMER_HEIGH = 0;
    double HINT_WIDTH = 0;
    pugi::xml_document* languageXML = nullptr;
    int touchOffsetX = 0, touchOffsetY = 0;
    std::shared_ptr<platform::Sprite> zoomContainer;
    platform::ImagePtr lens;
    platform::ImagePtr flashLightBG;
    std::shared_ptr<platform::Sprite> dimScene;  // holds flashLightBG; placed and zoomed with the scene
    bool usingHint = false;
    std::vector<std::string> packXMLDataAr;
    std::vector<std::string> backgroundAr;
    static const std::vector<std::string> scenes;

private:
    // The round class of a game mode (modes without a round of their own play the Classic one).
    static std::shared_ptr<HOClass> makeRound(int mode);
    void setLoadingTextForLevel();
    void openingDialog();
    void timeOut();
    bool clockRuns() const;
    // The files of the level could not all be loaded: tell the player, go back to the title.
    bool checkLoadedFiles();
    // Once the fade has come in, the message stays over the screen until the player taps; the tap
    // goes back to the title screen.
    void leaveAfterLoadFailure();
    void onFailureTouch(platform::TouchEvent& e);
    void wantMusic();
    void clampScene(float dx, float dy, bool pinch);
    // Magic Lens: a point of the scene layer on the game layer; the layer moved so the lens
    // window stays right of the HUD and on the stage; the frame put on the window; the dim copy
    // put under the zoomed scene.
    platform::Point sceneToStage(platform::Point p) const;
    void keepLensInPlayArea();
    void placeLensFrame();
    void placeDimScene();
    // Level list of this run when no dialog object handed one over.
    std::unique_ptr<pugi::xml_document> ownLevelList_;
    std::string loadFailure_;
    ExtendTextFieldPtr failureText_;
    platform::QuadPtr failureCover_;  // takes the tap that leaves
    bool leavingAfterFailure_ = false;
    bool built_ = false;
    bool listeningKeys_ = false;
    int loadGeneration_ = 0;
};
