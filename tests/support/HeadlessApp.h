#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/App.h"

namespace testsupport {

// A folder of the test's own under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Registers a DejaVu face (fonts-dejavu-core) under `name`, as the game registers its own fonts.
void registerDejaVu(const std::string& name, const std::string& file = "DejaVuSans.ttf");

// Base fixture for tests that need the app: a headless window (offscreen video, software
// renderer, manual clock), a fixed random seed and a fresh save folder. The app is destroyed
// after every test so the next one starts clean.
class HeadlessAppTest : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;
    // Override to change the window or other settings before the app is made.
    virtual platform::AppConfig appConfig() const;

    platform::App& app() { return platform::App::instance(); }
    platform::Stage& stage() { return app().stage(); }
    const std::string& saveDir() const { return saveDir_; }

    void stepFrames(int frames = 1, double seconds = STEP);
    // A touch down and up at a stage point, one frame each.
    void tap(float x, float y, int id = 0);
    void touchBegin(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchEnd(float x, float y, int id = 0);
    // Down at (x0, y0), `steps` moves to (x1, y1), up there; one frame per change.
    void drag(float x0, float y0, float x1, float y1, int steps = 5, int id = 0);
    struct TouchAt {
        int id;
        float x, y;
    };
    // Several touches changing in the same frame.
    void multiBegin(const std::vector<TouchAt>& touches);
    void multiMove(const std::vector<TouchAt>& touches);
    void multiEnd(const std::vector<TouchAt>& touches);
    // Key down, a frame, key up, a frame.
    void pressKey(uint32_t keyCode);
    void typeText(const std::string& utf8);
    uint32_t pixel(int x, int y);  // 0xAARRGGBB of the rendered stage
    std::vector<uint32_t> pixels();
    // Writes <name>.png into the test's save folder's parent; returns the path (empty on failure).
    std::string screenshot(const std::string& name);

private:
    std::string saveDir_, rootDir_;
};

}  // namespace testsupport
