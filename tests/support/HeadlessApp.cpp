/*
 * Lets a test drive the app by hand: helpers inject input and then step frames, so the effect can
 * be checked as soon as a helper returns. SetUp makes the folders and resets the shared platform
 * state before it creates the app; TearDown destroys the app first, then clears that state and
 * deletes the folders. Font registration and the temporary folder class stand outside the fixture.
 */
#include "support/HeadlessApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Random.h"
#include "platform/display/TextField.h"
#include "platform/store/LocalStore.h"
#include "platform/tween/Juggler.h"

namespace testsupport {

void registerDejaVu(const std::string& name, const std::string& file) {
    // The bytes must outlive the registration: kept for the whole run.
    static std::vector<std::pair<std::string, std::vector<unsigned char>>> loaded;
    // Looked up by file, not by font name, so one file registered under two names is read once.
    // When the outer vector grows, its entries move but their byte buffers stay put, so pointers
    // handed out earlier remain valid.
    auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& f) { return f.first == file; });
    if (it == loaded.end()) {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/" + file, std::ios::binary);
        loaded.emplace_back(file, std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
        it = std::prev(loaded.end());
    }
    // An unreadable file leaves an empty entry and stops here, before registerFont. The assertion
    // ends only this function, not the calling test.
    ASSERT_FALSE(it->second.empty()) << file;
    platform::TextField::registerFont(name, it->second.data(), it->second.size());
}

TempDir::TempDir() {
    char pattern[] = "/tmp/gloamstead-test-XXXXXX";
    // On failure mkdtemp returns null and path_ stays empty, which the destructor checks before it
    // deletes.
    if (const char* made = mkdtemp(pattern)) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

using platform::App;
using platform::TouchPhase;

platform::AppConfig HeadlessAppTest::appConfig() const {
    platform::AppConfig c;
    c.headless = true;
    c.audio = false;
    c.rendererLevel = 2;
    return c;
}

void HeadlessAppTest::SetUp() {
    if (App::exists()) App::destroy();
    char pattern[] = "/tmp/gloamstead-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    rootDir_ = made;
    saveDir_ = rootDir_ + "/save";
    std::filesystem::create_directories(saveDir_);
    // Stores are closed before the folder changes, so none stays open on the previous test's
    // files.
    platform::LocalStore::closeAll();
    platform::LocalStore::setSaveDir(saveDir_);
    platform::Random::seed(1);
    platform::Juggler::resetMainForTests();
    std::string error;
    ASSERT_TRUE(App::create(appConfig(), &error)) << error;
}

void HeadlessAppTest::TearDown() {
    App::destroy();
    platform::Juggler::resetMainForTests();
    platform::LocalStore::closeAll();
    // With an error code, a failed delete is ignored instead of throwing out of the teardown.
    std::error_code ec;
    if (!rootDir_.empty()) std::filesystem::remove_all(rootDir_, ec);
}

void HeadlessAppTest::stepFrames(int frames, double seconds) { app().stepFrames(frames, seconds); }

void HeadlessAppTest::tap(float x, float y, int id) {
    touchBegin(x, y, id);
    touchEnd(x, y, id);
}

void HeadlessAppTest::touchBegin(float x, float y, int id) {
    app().injectTouch(id, TouchPhase::BEGAN, x, y);
    stepFrames();
}

void HeadlessAppTest::touchMove(float x, float y, int id) {
    app().injectTouch(id, TouchPhase::MOVED, x, y);
    stepFrames();
}

void HeadlessAppTest::touchEnd(float x, float y, int id) {
    app().injectTouch(id, TouchPhase::ENDED, x, y);
    stepFrames();
}

void HeadlessAppTest::drag(float x0, float y0, float x1, float y1, int steps, int id) {
    touchBegin(x0, y0, id);
    // From x 0 to 100 in 5 steps the moves land on 20, 40, 60, 80 and 100, so the lift adds no
    // movement of its own.
    for (int i = 1; i <= steps; ++i) touchMove(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, id);
    touchEnd(x1, y1, id);
}

void HeadlessAppTest::multiBegin(const std::vector<TouchAt>& touches) {
    // Everything is injected before the single step; stepping inside the loop would spread the
    // touches over several frames.
    for (auto& t : touches) app().injectTouch(t.id, TouchPhase::BEGAN, t.x, t.y);
    stepFrames();
}

void HeadlessAppTest::multiMove(const std::vector<TouchAt>& touches) {
    for (auto& t : touches) app().injectTouch(t.id, TouchPhase::MOVED, t.x, t.y);
    stepFrames();
}

void HeadlessAppTest::multiEnd(const std::vector<TouchAt>& touches) {
    for (auto& t : touches) app().injectTouch(t.id, TouchPhase::ENDED, t.x, t.y);
    stepFrames();
}

void HeadlessAppTest::pressKey(uint32_t keyCode) {
    app().injectKey(keyCode, true);
    stepFrames();
    app().injectKey(keyCode, false);
    stepFrames();
}

void HeadlessAppTest::typeText(const std::string& utf8) {
    app().injectText(utf8);
    stepFrames();
}

uint32_t HeadlessAppTest::pixel(int x, int y) { return app().stagePixel(x, y); }
std::vector<uint32_t> HeadlessAppTest::pixels() { return app().readStagePixels(); }

std::string HeadlessAppTest::screenshot(const std::string& name) {
    // The picture goes when TearDown deletes rootDir_, so read it within the test.
    std::string path = rootDir_ + "/" + name + ".png";
    return app().saveScreenshot(path) ? path : std::string();
}

}  // namespace testsupport
