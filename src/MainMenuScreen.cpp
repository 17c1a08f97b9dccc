/*
 * Loads, builds, runs and tears down the title screen. Start queues the pictures and, the first
 * time, goes on to the sounds; both routes end in tryBuild, which calls initialize once the assets
 * are in and the dialogs have set windowLoaded. initialize puts the pictures, buttons and labels
 * under _global->_gameS, and touchButton turns a tap into a dialog, a screen change or a sound
 * switch by the button's idx. Kill undoes the build and clears loading_, assetsDone_ and ready, so
 * the next Start goes through loading again. Load callbacks check alive_ before they touch the
 * screen.
 */
#include "MainMenuScreen.h"

#include <fstream>
#include <sstream>

#include "AchievementScreen.h"
#include "ConstClass.h"
#include "Credits.h"
#include "GDPRWindow.h"
#include "Game.h"
#include "GameScreen.h"
#include "Settings.h"
#include "TGlobalClass.h"
#include "TSaveGame.h"
#include "TWindowDisplay.h"
#include "TWindowState.h"
#include "WrapperClass.h"
#include "platform/app/App.h"
#include "platform/assets/AssetManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Juggler.h"
#include "vorn/Global.h"
#include "vorn/SoundAsset.h"
#include "vorn/assetPath.h"

namespace {
// Ogg Vorbis keeps a sound's exact length, so the music loops without a gap.
const char* const SOUND_FILES[13] = {"HO1.ogg",
                                     "Minigame1.ogg",
                                     "02_SFX_gameplay_click_01.ogg",
                                     "03_SFX_gameplay_click_02.ogg",
                                     "03_SFX_level_level_complete.ogg",
                                     "04_SFX_gameplay_click_03.ogg",
                                     "05_SFX_gameplay_click_04.ogg",
                                     "05_SFX_level_level_fail.ogg",
                                     "06_SFX_gameplay_click_05.ogg",
                                     "07_SFX_gameplay_click_06.ogg",
                                     "08_SFX_gameplay_click_07.ogg",
                                     "09_SFX_gameplay_click_08.ogg",
                                     "10_SFX_gameplay_wrong_click.ogg"};
// Runs parallel to SOUND_FILES: entry i is the name under which file i is played, so both lists
// need the same length and order. Index 4, for example, pairs "level_complete" with
// "03_SFX_level_level_complete.ogg".
const char* const SOUND_NAMES[13] = {"hog1",   "Minigame1", "click1", "click2", "level_complete",
                                     "click3", "click4",    "level_fail", "click5", "click6",
                                     "click7", "click8",    "wrong_click"};

// Picture and description are queued as one pair, with graphicsPath in front; initialize then asks
// the asset manager for the atlas under the name "title".
constexpr const char* TITLE_ATLAS[2] = {"title.ean", "title.xml"};
constexpr const char* TITLE_BACKGROUND = "title_BG.eag";
// This path and the two below are used as they stand, without graphicsPath in front.
constexpr const char* CONSENT_BACKGROUND = "data/graphic/Tessaloop GDPR BG.png";
constexpr const char* FIRE_CONFIG = "data/FireConfig.xml";
constexpr const char* FIRE_PARTICLE = "data/FireParticle.png";

// Takes the pointer by reference, so the caller's own member ends up null. A null pointer is
// accepted, which lets Kill run on a screen that was not built.
void dropDisplay(std::shared_ptr<ExtendTextField>& t) {
    if (t) t->removeFromParent(true);
    t.reset();
}
}  // namespace

MainMenuScreen::MainMenuScreen() = default;

// Pending load callbacks hold only a weak reference to alive_. Once this member is gone their
// lock() fails, and they return before they use the dead object.
MainMenuScreen::~MainMenuScreen() {
    *alive_ = false;
    // Listeners are registered with this object as their owner; a display object that outlives the
    // screen would otherwise call a method on freed memory.
    platform::EventDispatcher::removeAllListenersOf(this);
}

void MainMenuScreen::Start() {
    _global->currentSceneID = vorn::Global::MAINMENU_ID;
    vorn::Screen::Start();
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    // A second Start in the same visit (the dialogs finished loading) only builds what waits.
    if (loading_ || assetsDone_ || ready) {
        // tryBuild tests the conditions itself, so a repeated Start during loading, or after the
        // build, changes nothing.
        tryBuild();
        return;
    }
    if (!initVector) {
        buttonAr.clear();
        initVector = true;
    }
    // The file and name lists are refilled together and their counters go back to 0 together, so
    // that path and name stay in step.
    vorn::assetPath::soundAr.assign(std::begin(SOUND_FILES), std::end(SOUND_FILES));
    vorn::assetPath::soundNameAr.assign(std::begin(SOUND_NAMES), std::end(SOUND_NAMES));
    vorn::assetPath::soundArCnt = 0;
    vorn::assetPath::soundNameArCnt = 0;

    // The flag has to be up before loadQueue is called, because the callback ignores a report that
    // comes while loading_ is false.
    loading_ = true;
    auto& manager = *_global->assetManager;
    const std::string& g = _global->graphicsPath;
    manager.enqueue(g + TITLE_ATLAS[0], g + TITLE_ATLAS[1]);
    manager.enqueue(g + TITLE_BACKGROUND);
    manager.enqueue(CONSENT_BACKGROUND);
    std::weak_ptr<bool> alive = alive_;
    // Reports below 1 are partial and are skipped. At 1, the first visit goes on to the sounds,
    // while later ones find _udaLoad set and build at once.
    manager.loadQueue([this, alive](double progress) {
        if (progress < 1 || !alive.lock() || !loading_) return;
        if (!_udaLoad) {
            // Set before the first sound is requested. If the visit ends midway, the running chain
            // carries on and the next visit does not start a second one.
            _udaLoad = true;
            loadNextSound();
        } else {
            loading_ = false;
            assetsDone_ = true;
            tryBuild();
        }
    });
}

// Names the same pictures that Start queues, so a picture added there belongs here too; the sounds
// share one list. No visit flag changes, so Start still does its full load afterwards.
void MainMenuScreen::decodeAhead() {
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    const std::string& g = _global->graphicsPath;
    platform::AssetManager::decodeAhead(g + TITLE_ATLAS[0], g + TITLE_ATLAS[1]);
    platform::AssetManager::decodeAhead(g + TITLE_BACKGROUND);
    platform::AssetManager::decodeAhead(CONSENT_BACKGROUND);
    for (const char* file : SOUND_FILES) platform::Sound::decodeAhead(vorn::assetPath::soundFile(file));
}

// Loads one sound and calls itself again from the load callback, so the files are read one after
// another. An empty path marks the end of the list and leads to the build.
void MainMenuScreen::loadNextSound() {
    const std::string path = vorn::assetPath::getSounds();
    if (path.empty()) {
        if (!loading_) return;  // the visit ended meanwhile; the next one builds without waiting
        loading_ = false;
        assetsDone_ = true;
        tryBuild();
        return;
    }
    // Fetched before the load starts and captured by value, so the callback gets the name that
    // belongs to this path.
    const std::string name = vorn::assetPath::getSoundsName();
    std::weak_ptr<bool> alive = alive_;
    // The callback needs the pointer that load returns, which does not exist yet when the lambda
    // is made. Both sides share this box, filled by the assignment below.
    auto holder = std::make_shared<platform::SoundPtr>();
    *holder = platform::Sound::load(path, [this, alive, holder, path, name](bool ok) {
        if (!alive.lock()) return;
        // A sound that cannot be read still counts as loaded, so the title screen builds; its
        // name simply plays nothing.
        if (ok && _global->_soundAsset) _global->_soundAsset->addSound(name, *holder);
        else platform::log::warn("sound " + path + " could not be loaded; '" + name + "' stays silent");
        // Drops this reference to the sound. Should the sound keep its callback, the two would
        // otherwise hold each other alive through the box.
        holder->reset();
        loadNextSound();
    });
}

// Loading and the dialogs can finish in either order. Each side calls this when it is done, and
// the later one finds both conditions met; ready limits a visit to one build.
void MainMenuScreen::tryBuild() {
    if (assetsDone_ && !ready && _global->windowLoaded) initialize();
}

void MainMenuScreen::makeParticles() {
    // Kill leaves the particle systems in place, so without this test a second build would add
    // another pair to the juggler and the stage.
    if (_global->ps) return;
    platform::ParticleConfig config;
    std::ifstream in(platform::AssetManager::resolve(FIRE_CONFIG), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // If the stream failed, parse is not called and error stays empty, which is why an empty error
    // is logged as "missing".
    if (!in || !platform::ParticleConfig::parse(text.str(), config, &error, FIRE_CONFIG))
        platform::log::warn(std::string(FIRE_CONFIG) + " could not be read (" + (error.empty() ? "missing" : error) +
                            "); the particles use their defaults");
    platform::TexturePtr texture;
    // A missing particle picture does not stop the build: a placeholder texture takes its place,
    // and both systems share whichever texture results.
    if (auto bitmap = platform::BitmapData::load(platform::AssetManager::resolve(FIRE_PARTICLE), &error)) {
        texture = platform::Texture::fromBitmap(bitmap, 1.0f, true);
    } else {
        platform::log::warn(std::string(FIRE_PARTICLE) + " could not be read (" + error + ")");
        texture = platform::Texture::placeholder();
    }
    _global->ps = std::make_shared<platform::ParticleSystem>(config, texture);
    _global->ps->emitterX = 20;
    _global->ps->emitterY = 40;
    _global->psFound = std::make_shared<platform::ParticleSystem>(config, texture);
    // 3 radians expressed in degrees: 3 * 180 / 3.14159265 is about 171.9.
    _global->psFound->emitAngleVariance() = 3.0f * 180.0f / 3.14159265f;
    _global->psFound->speed() = 70;
    _global->psFound->startColorVariance().r = 1;
    _global->psFound->startColorVariance().g = 1;
    _global->psFound->startColorVariance().b = 1;
    platform::Juggler::main().add(_global->ps);
    platform::Juggler::main().add(_global->psFound);
    _global->_gameS->addChild(_global->ps);
    _global->_gameS->addChild(_global->psFound);
}

// The pivot moves to the middle of the picture, so x and y give the button's centre, not its
// corner. The id lands in idx, which touchButton switches on. Touch listeners are not added here
// but in one loop at the end of initialize.
cSpritePtr MainMenuScreen::addButton(const std::string& picture, int id, float x, float y) {
    auto b = std::make_shared<cSprite>(titleAtlas ? titleAtlas->getTexture(picture) : platform::Texture::placeholder());
    b->setPivotX(b->width() / 2);
    b->setPivotY(b->height() / 2);
    b->setPosition(x, y);
    b->idx = id;
    _global->_gameS->addChild(b);
    buttonAr.push_back(b);
    return b;
}

// The text box has the button's size and the same centre, so the label of PLAY also sits at 512,
// 370. It is a sibling of the button, not its child: hiding or moving the button does not affect
// it. Being untouchable, it lets taps through to the button.
ExtendTextFieldPtr MainMenuScreen::addLabel(const cSpritePtr& button, const std::string& text, float size) {
    const float w = button->width(), h = button->height();
    auto t = std::make_shared<ExtendTextField>(static_cast<int>(w), static_cast<int>(h), text, "mulan", size, GOLD);
    t->setPivotX(w / 2);
    t->setPivotY(h / 2);
    t->setPosition(button->x(), button->y());
    t->setTouchable(false);
    _global->_gameS->addChild(t);
    return t;
}

void MainMenuScreen::initialize() {
    platform::App::instance().requestGarbageCollection();
    // The flag lives outside the screen and outlasts it, so a return to the title leaves music
    // that is already playing alone instead of starting it over.
    if (!TGlobalClass::MusicSlowPlaying) {
        if (_global->_soundAsset) _global->_soundAsset->playMusic("hog1");
        TGlobalClass::MusicSlowPlaying = true;
    }
    makeParticles();

    titleAtlas = _global->assetManager->getTextureAtlas("title");
    languageXML = TGlobalClass::LanguageXMLList;

    auto bg = _global->assetManager->getTexture("title_BG");
    _background = std::make_shared<cSprite>(bg ? bg : platform::Texture::placeholder());
    // Drawn without blending, the picture simply overwrites what is beneath it.
    _background->setBlendMode(platform::BlendMode::NONE);
    _global->_gameS->addChild(_background);

    playButton = addButton("play_button", PLAY_BUTTON, 512, 370);
    playText = addLabel(playButton, "PLAY", 55);
    extrasButton = addButton("game_button", EXTRAS_BUTTON, 387, 470);
    extrasText = addLabel(extrasButton, "EXTRAS", 40);
    // Has to follow the creation of extrasButton, since the method returns at once while that
    // pointer is null.
    setExtrasEnabled(TSaveGame::lastPlayer > 0);
    moregamesButton = addButton("game_button", MOREGAMES_BUTTON, 137, 470);
    moreGameText = addLabel(moregamesButton, "MORE GAMES", 30);
    // The hidden button still belongs to buttonAr, so it gets its listener and Kill removes it
    // like the others. Its label has to be hidden separately.
    moregamesButton->setVisible(false);
    moreGameText->setVisible(false);
    exitButton = addButton("game_button", EXIT_BUTTON, 637, 470);
    exitText = addLabel(exitButton, "EXIT", 35);
    soundButton = addButton(_global->Mute() ? "mute" : "sound", SOUND_BUTTON, 975, 552);
    helpButton = addButton("help", HELP_BUTTON, 895, 552);
    achievementButton = addButton("achievement", ACHIEVEMENT_BUTTON, 975, 472);
    creditsButton = addButton("credits", CREDITS_BUTTON, 895, 472);

    // Kill does not touch this window but does purge the asset manager. Later builds therefore
    // keep the attached window and only have its picture refreshed.
    if (!_gdprWindow) {
        _gdprWindow = std::make_shared<GDPRWindow>();
        _gdprWindow->attach();
    } else {
        _gdprWindow->refreshPicture();
    }

    const auto& player = TSaveGame::currentPlayer;
    // The greeting goes by lastPlayer, where 0 means no active profile; the line below it goes by
    // whether the stored name is empty.
    currentPlayerText = std::make_shared<ExtendTextField>(
        420, 45,
        TSaveGame::lastPlayer != 0 ? TWindowDisplay::namedGreeting(player.name) : TWindowDisplay::plainGreeting(),
        "mulan", 35, 0xFFFFFF);
    currentPlayerText->setHAlign(platform::HAlign::LEFT);
    currentPlayerText->setPosition(20, 505);
    currentPlayerText->setTouchable(false);
    _global->_gameS->addChild(currentPlayerText);
    changePlayerText = std::make_shared<ExtendTextField>(
        420, 30, TWindowDisplay::lang(player.name.empty() ? "T_change_player2_text" : "T_change_player1_text"),
        "mulan", 22, GOLD);
    changePlayerText->setHAlign(platform::HAlign::LEFT);
    changePlayerText->setPosition(20, 550);
    changePlayerText->setTouchable(false);
    _global->_gameS->addChild(changePlayerText);
    // One nearly transparent area takes the taps for both texts. It spans y 495 to 600, which
    // covers the greeting (505 to 550) and the line below it (550 to 580). The texts themselves
    // are untouchable.
    changePlayerQuad = std::make_shared<platform::Quad>(420, 45 + 60, 0xFFFFFF);
    changePlayerQuad->setAlpha(0.01f);
    changePlayerQuad->setPosition(20, 495);
    changePlayerQuad->setName(std::to_string(CHANGE_PLAYER));
    _global->_gameS->addChild(changePlayerQuad);
    changePlayerQuad->addEventListener(platform::TouchEvent::TOUCH, this, &MainMenuScreen::changePlayer);

    if (_global->_creditsScreen) _global->_creditsScreen->init();
    if (auto& wd = TGlobalClass::_windowDisplay) wd->initializeWindow(vorn::Global::MAINMENU_ID);

    // Hooks up whatever addButton has collected so far; a button added after this loop would not
    // react to taps.
    for (auto& b : buttonAr) b->addEventListener(platform::TouchEvent::TOUCH, this, &MainMenuScreen::touchButton);
    // Opens the gate that touchButton checks. A tap on the achievement button closes it, and only
    // a new build opens it again.
    _bolehKlik = true;
    ready = true;
    // Back from a game that unlocked a mode: tell the player now, one notice after another.
    if (TSaveGame::lastPlayer > 0)
        if (auto& wd = TGlobalClass::_windowDisplay) wd->showPendingNotice();

    // The answer may come after the screen has gone, so the callback holds the window weakly and
    // does nothing if it no longer exists.
    std::weak_ptr<GDPRWindow> window = _gdprWindow;
    WrapperClass::IsGDPRRequired(
        [window] {
            if (auto w = window.lock()) w->show();
        },
        nullptr);
}

// Without a built screen there is no button and the call has no effect; the next build works out
// the state from lastPlayer by itself.
void MainMenuScreen::setExtrasEnabled(bool on) {
    if (!extrasButton) return;
    extrasButton->setTouchable(on);
    extrasButton->setAlpha(on ? 1.0f : 0.5f);
}

void MainMenuScreen::Update() {}

// Reacts when the finger goes down, not when it lifts. The cast recovers the button the listener
// was attached to, whose idx selects the action.
void MainMenuScreen::touchButton(platform::TouchEvent& e) {
    auto* button = dynamic_cast<cSprite*>(e.currentTarget());
    if (!button || !e.getTouch(button, platform::TouchPhase::BEGAN) || !_bolehKlik) return;
    auto& wd = TGlobalClass::_windowDisplay;
    switch (button->idx) {
        case PLAY_BUTTON:
            if (!wd) break;
            // Without a profile PLAY opens the profile list, and the dialog for a new player as
            // well if no slot is in use. With one, startedArcade decides between the dialogs for a
            // fresh and a saved game.
            if (TSaveGame::lastPlayer < 1) {
                wd->showWindow(TWindowState::CHANGE_PLAYER);
                bool anyUsed = false;
                for (bool used : TSaveGame::usedSlot) anyUsed = anyUsed || used;
                if (!anyUsed) wd->showWindow(TWindowState::CREATE_NEW_PLAYER);
            } else if (!TSaveGame::currentPlayer.startedArcade) {
                wd->showWindow(TWindowState::SHOWARCADE_NO_SAVE);
            } else {
                wd->showWindow(TWindowState::SHOWARCADE_SAVED);
            }
            break;
        case EXTRAS_BUTTON:
            if (wd) wd->showWindow(TWindowState::EXTRAS_WINDOW);
            break;
        case MOREGAMES_BUTTON:
            // The setting is a text, and anything other than "false" lets this branch run. The
            // mode fields are filled in before the fade so that they are in place when the play
            // screen takes over.
            if (Settings::trainingMode != "false") {
                TGlobalClass::gameMode = ConstClass::DEBUG_MODE;
                TGlobalClass::HOMode = ConstClass::PICTURE_MODE;
                TGlobalClass::gameDifficulty = ConstClass::CASUAL_DIFFICULTY;
                TGlobalClass::newGame = true;
                TGlobalClass::arcadeMode = false;
                if (_global->_game) _global->_game->fadeToScreen(_global->gameScreen);
            }
            break;
        case EXIT_BUTTON:
            if (wd) wd->showWindow(TWindowState::EXIT_WINDOW);
            break;
        case SOUND_BUTTON:
            _global->setMute(!_global->Mute());
            // Read after the switch above, so the icon shows the new state; initialize picks the
            // picture by the same rule.
            if (titleAtlas) soundButton->setTexture(titleAtlas->getTexture(_global->Mute() ? "mute" : "sound"));
            break;
        case ACHIEVEMENT_BUTTON:
            // Blocks further button taps during the fade, so a second one cannot start another
            // screen change.
            _bolehKlik = false;
            if (_global->_game) _global->_game->fadeToScreen(_global->_achievementScreen);
            break;
        case HELP_BUTTON:
            if (wd) wd->showWindow(TWindowState::HOWTOPLAY);
            break;
        case CREDITS_BUTTON:
            // initialize has already called init on the credits screen; here its container is only
            // made visible.
            if (_global->_creditsScreen && _global->_creditsScreen->creditsContainer)
                _global->_creditsScreen->creditsContainer->setVisible(true);
            break;
        default:
            break;
    }
}

void MainMenuScreen::changePlayer(platform::TouchEvent& e) {
    if (!changePlayerQuad || !e.getTouch(changePlayerQuad.get(), platform::TouchPhase::BEGAN)) return;
    if (auto& wd = TGlobalClass::_windowDisplay) wd->showWindow(TWindowState::CHANGE_PLAYER);
}

void MainMenuScreen::setStarted(bool flag) {
    // Without an active profile there is no record to mark, and nothing may reach the store.
    if (TSaveGame::lastPlayer == 0) return;
    auto& p = TSaveGame::currentPlayer;
    // Arcade mode takes precedence: gameMode is then ignored and only startedArcade changes.
    // Outside it, a mode without a case leaves the flags as they are, though the save below still
    // runs.
    if (TGlobalClass::arcadeMode) {
        p.startedArcade = flag;
    } else {
        switch (TGlobalClass::gameMode) {
            case ConstClass::CLASSIC_MODE: p.startedClassic = flag; break;
            case ConstClass::MEMORY_MODE: p.startedMemory = flag; break;
            case ConstClass::SURVIVAL_MODE: p.startedSurvival = flag; break;
            case ConstClass::MEMORYFLASH_MODE: p.startedMemoryFlash = flag; break;
            case ConstClass::MAGICLENS_MODE: p.startedMagicLens = flag; break;
            case ConstClass::MIRROR_MODE: p.startedMirror = flag; break;
            case ConstClass::HALFBAKED_MODE: p.startedHalfBaked = flag; break;
            case ConstClass::MYSTERY_MODE: p.startedMystery = flag; break;
            case ConstClass::NEGATIVE_MODE: p.startedNegative = flag; break;
            case ConstClass::NIGHT_MODE: p.startedNight = flag; break;
            default: break;
        }
    }
    TSaveGame::saveStarted();
}

// Takes the build apart: listeners and display objects first, then the pointers, and the textures
// last. Null checks let it run when loading had not yet led to a build.
void MainMenuScreen::Kill() {
    for (auto& b : buttonAr) {
        b->removeEventListener(platform::TouchEvent::TOUCH, this, &MainMenuScreen::touchButton);
        b->removeFromParent(true);
    }
    buttonAr.clear();
    if (_background) _background->removeFromParent(true);
    _background.reset();
    // Goes through pointers to the members, so that dropDisplay clears the members themselves and
    // not copies.
    for (auto* t : {&playText, &extrasText, &moreGameText, &exitText, &currentPlayerText, &changePlayerText})
        dropDisplay(*t);
    if (changePlayerQuad) {
        changePlayerQuad->removeEventListener(platform::TouchEvent::TOUCH, this, &MainMenuScreen::changePlayer);
        changePlayerQuad->removeFromParent(true);
    }
    changePlayerQuad.reset();
    // The loop over buttonAr has already taken the buttons off the stage. Releasing these second
    // references is what makes setExtrasEnabled see a null button afterwards.
    for (auto* b : {&playButton, &extrasButton, &moregamesButton, &exitButton, &soundButton, &helpButton,
                    &achievementButton, &creditsButton})
        b->reset();
    if (_global->_creditsScreen) _global->_creditsScreen->Kill();
    if (auto& wd = TGlobalClass::_windowDisplay) {
        wd->hideAllWindow(vorn::Global::MAINMENU_ID);
        wd->Kill(vorn::Global::MAINMENU_ID);
    }
    titleAtlas.reset();
    languageXML = nullptr;
    // Comes after the sprites and the atlas have been released, so the screen no longer holds on
    // to the pictures being purged; the next Start queues them again.
    if (_global->assetManager) _global->assetManager->purge();
    // With loading_ down, a late picture report is ignored. _udaLoad keeps its value on purpose of
    // the sound chain: later visits do not load the sounds again.
    loading_ = false;
    assetsDone_ = false;
    ready = false;
}
