/*
 * Shows a profile's trophies in their locked or unlocked state and explains the one that is
 * tapped. Start queues the textures and returns; the load's closing progress callback runs
 * initialize, which fills the game layer from the background upwards. From then on the touch
 * handlers change the two text fields or ask the game to fade to the title screen. Kill may come
 * during the load or after the build and handles both, and the callback checks that the screen and
 * the visit it was made for still exist. A trophy's id, kept in its idx, selects its picture, its
 * place and its texts.
 */
#include "AchievementScreen.h"

#include <string>

#include "Achievement.h"
#include "GDPRWindow.h"
#include "Game.h"
#include "MainMenuScreen.h"
#include "TSaveGame.h"
#include "vorn/Global.h"
#include "vorn/assetPath.h"

namespace {

// Indexed by achievement id, so the order must follow the constants in Achievement. The strings
// are looked up in the atlas as they stand: a changed spelling here asks for another texture.
const char* const TROPHY_NAMES[Achievement::COUNT] = {"faboulus_fan", "bragging_right", "item_hunter",
                                                      "get_smarter",  "survivor",       "hardcore",
                                                      "puzzle_lover", "mission_accomplished", "grand_cup"};

struct Point2 {
    float x, y;
};
// The two pictures of a trophy are not drawn alike, so each state has its own centre.
const Point2 UNLOCKED_AT[Achievement::COUNT] = {{211.5f, 209},   {794, 224.5f}, {677, 205.5f},
                                                {339.5f, 226.5f}, {301.5f, 407.5f}, {453.5f, 397},
                                                {586, 402},      {752.5f, 426.5f}, {530, 149.5f}};
// Both tables hold centres, not corners, because initialize moves each trophy's pivot to its
// middle before placing it.
const Point2 LOCKED_AT[Achievement::COUNT] = {{212.5f, 213.5f}, {792, 232.5f}, {660.5f, 205.5f},
                                              {342, 227},       {290, 402},    {456.5f, 401},
                                              {582.5f, 400},    {758, 418},    {517.5f, 156.5f}};

// After this, setPosition places the centre of the object. The size is read at the call, so the
// texture must already be set.
void centrePivot(platform::DisplayObject& obj) {
    obj.setPivotX(obj.width() / 2);
    obj.setPivotY(obj.height() / 2);
}

// Null is accepted, so teardown can pass members that were not built.
template <class T>
void dropDisplay(std::shared_ptr<T>& obj) {
    if (obj) obj->removeFromParent(true);
    obj.reset();
}

}  // namespace

AchievementScreen::AchievementScreen() = default;

// The touch listeners were registered with the raw `this` and must be gone before the object is.
// The load callback is stopped by its weak pointer, which expires together with alive_.
AchievementScreen::~AchievementScreen() {
    *alive_ = false;
    platform::EventDispatcher::removeAllListenersOf(this);
}

// Id 2 gives "item_hunter" when unlocked and "not_item_hunter" when locked; an id outside 0 to 8
// gives an empty name.
std::string AchievementScreen::textureName(int id, bool unlocked) {
    if (id < 0 || id >= Achievement::COUNT) return {};
    return unlocked ? std::string(TROPHY_NAMES[id]) : std::string("not_") + TROPHY_NAMES[id];
}

bool AchievementScreen::profileLoaded() { return !TSaveGame::currentPlayer.name.empty(); }

// Without a profile every trophy counts as locked, and so does an id beyond the end of a shorter
// list. The sign is tested before the cast, since -1 would turn into a huge index.
bool AchievementScreen::isUnlocked(int id) {
    const auto& u = TSaveGame::currentPlayer.unlocked;
    return profileLoaded() && id >= 0 && static_cast<std::size_t>(id) < u.size() && u[id];
}

void AchievementScreen::Start() {
    if (!_global) _global = vorn::Global::getInstance();
    vorn::Screen::Start();
    vorn::assetPath::start(_global->graphicsPath, _global->soundsPath);
    _global->currentSceneID = vorn::Global::ACHIEVEMENTSCREEN_ID;
    // Stays true until initialize runs; Kill reads it to tell a pending load from a built screen.
    // It must be set before loadQueue, because the callback refuses to build while it is false.
    onLoadProgress = true;

    auto& manager = *_global->assetManager;
    manager.enqueue(_global->graphicsPath + "achievement.ean", _global->graphicsPath + "achievement.xml");
    manager.enqueue(_global->graphicsPath + "achievement_BG.eag");
    std::weak_ptr<bool> alive = alive_;
    // Captured by value: if Kill raises visit_ from 0 to 1 during the load, the callback still
    // holds 0 and returns, even when a second Start has set onLoadProgress again.
    const uint64_t visit = visit_;
    manager.loadQueue([this, alive, visit](double progress) {
        // The weak pointer is tested before visit_ and onLoadProgress, as those are read through
        // `this`, which may no longer exist.
        if (progress < 1 || !alive.lock() || visit != visit_ || !onLoadProgress) return;
        initialize();
    });
}

void AchievementScreen::initialize() {
    onLoadProgress = false;
    auto& manager = *_global->assetManager;
    achievementAtlas = manager.getTextureAtlas("achievement");
    auto& layer = *_global->_gameS;
    // A consent window left open by the title screen stays above this screen.
    int at = layer.numChildren();
    if (auto& title = _global->_mainMenuScreen; title && title->_gdprWindow) {
        const int i = layer.getChildIndex(title->_gdprWindow.get());
        if (i >= 0) at = i;
    }
    // Each insertion moves the index on by one, so later objects lie above earlier ones. With the
    // consent window at index 3, the background takes 3 and the window shifts to 4, staying on top
    // through all the additions.
    auto add = [&layer, &at](const platform::DisplayObjectPtr& obj) { layer.addChildAt(obj, at++); };
    auto picture = [this](const std::string& name) {
        return achievementAtlas ? achievementAtlas->getTexture(name) : platform::Texture::placeholder();
    };

    auto bg = manager.getTexture("achievement_BG");
    _background = std::make_shared<cSprite>(bg ? bg : platform::Texture::placeholder());
    _background->setBlendMode(platform::BlendMode::NONE);
    _background->addEventListener(platform::TouchEvent::TOUCH, this, &AchievementScreen::onBackgroundTouch);
    add(_background);

    allAchivementAr.clear();
    for (int id = 0; id < Achievement::COUNT; ++id) {
        // Read once per build: picture and position do not follow an unlock that happens while the
        // screen is open.
        const bool unlocked = isUnlocked(id);
        auto trophy = std::make_shared<cSprite>(picture(textureName(id, unlocked)));
        centrePivot(*trophy);
        trophy->idx = id;
        const Point2 p = unlocked ? UNLOCKED_AT[id] : LOCKED_AT[id];
        trophy->setPosition(p.x, p.y);
        trophy->addEventListener(platform::TouchEvent::TOUCH, this, &AchievementScreen::onTrophyTouch);
        add(trophy);
        allAchivementAr.push_back(trophy);
    }

    backButton = std::make_shared<cSprite>(picture("back_button"));
    centrePivot(*backButton);
    backButton->setPosition(181, 558.5f);
    backButton->addEventListener(platform::TouchEvent::TOUCH, this, &AchievementScreen::onBackTouch);
    add(backButton);

    achievement = std::make_shared<ExtendTextField>(300, 50, "", "mulan", 25, GOLD);
    // Taking off half of the 300 by 50 box centres the field on (512, 540).
    achievement->setPosition(512 - 150, 540 - 25);
    // Lets a tap on the text reach whatever lies beneath it.
    achievement->setTouchable(false);
    add(achievement);
    achievementInfo = std::make_shared<ExtendTextField>(450, 50, "", "mulan", 20, WHITE);
    achievementInfo->setPosition(512 - 225, 575 - 25);
    achievementInfo->setTouchable(false);
    add(achievementInfo);

    // These texts stay for the whole visit, since both handlers that could replace them return
    // early without a profile.
    if (!profileLoaded()) {
        achievement->setText(NO_PROFILE_TITLE);
        achievementInfo->setText(NO_PROFILE_INFO);
    }
    ready = true;
}

void AchievementScreen::onTrophyTouch(platform::TouchEvent& e) {
    if (!profileLoaded() || !achievement || !achievementInfo) return;
    for (const auto& trophy : allAchivementAr) {
        if (!e.getTouch(trophy.get(), platform::TouchPhase::BEGAN)) continue;
        const int id = trophy->idx;
        achievement->setText(Achievement::title[id]);
        const bool unlocked = isUnlocked(id);
        const uint32_t colour = unlocked ? LIGHT_YELLOW : WHITE;
        achievement->setColor(colour);
        achievementInfo->setColor(colour);
        // The locked text can show the counter too, as both variants pass through fillValue.
        achievementInfo->setText(Achievement::fillValue(unlocked ? Achievement::info[id] : Achievement::infoProgress[id], id));
        return;
    }
}

void AchievementScreen::onBackgroundTouch(platform::TouchEvent& e) {
    if (!profileLoaded() || !_background || !e.getTouch(_background.get(), platform::TouchPhase::BEGAN)) return;
    if (achievement) achievement->setText("");
    if (achievementInfo) achievementInfo->setText("");
}

void AchievementScreen::onBackTouch(platform::TouchEvent& e) {
    if (!backButton || !e.getTouch(backButton.get(), platform::TouchPhase::BEGAN)) return;
    if (_global->_game) _global->_game->fadeToScreen(_global->_mainMenuScreen);
}

void AchievementScreen::Kill() {
    ready = false;
    ++visit_;
    vorn::assetPath::reset();
    // Nothing has been built yet in this case, so clearing the flag and raising visit_ is enough
    // to stop the pending callback.
    if (onLoadProgress) {
        onLoadProgress = false;
        return;
    }
    if (_background)
        _background->removeEventListener(platform::TouchEvent::TOUCH, this, &AchievementScreen::onBackgroundTouch);
    for (auto& trophy : allAchivementAr) {
        trophy->removeEventListener(platform::TouchEvent::TOUCH, this, &AchievementScreen::onTrophyTouch);
        trophy->removeFromParent(true);
    }
    allAchivementAr.clear();
    if (backButton) backButton->removeEventListener(platform::TouchEvent::TOUCH, this, &AchievementScreen::onBackTouch);
    dropDisplay(_background);
    dropDisplay(backButton);
    dropDisplay(achievement);
    dropDisplay(achievementInfo);
    // Released before the purge, so this member no longer holds the atlas when the manager runs
    // it.
    achievementAtlas.reset();
    if (_global && _global->assetManager) _global->assetManager->purge();
}
