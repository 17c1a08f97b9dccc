// The accelerated renderer draws what the software renderer draws: the same stages through
// both, compared pixel by pixel. Needs an X display: the test starts its own Xvfb (Mesa's
// OpenGL on the processor stands in for graphics hardware) and is skipped without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/RendererChoice.h"
#include "platform/display/Filter.h"
#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/tween/Juggler.h"
#include "support/HeadlessApp.h"

extern char** environ;
// The leak checker's switches, there only in sanitised builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

using namespace platform;
using testsupport::TempDir;

namespace {

// An Xvfb of the test's own on a display it picks itself (-displayfd), gone with the object.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        // No reset when the last client leaves: a test that opens the next window at that moment
        // would find no server.
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x600x24", "-nolisten", "tcp", "-noreset",
                              nullptr};
        const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (!started) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Empty when no server could be started.
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Mesa's OpenGL keeps a few allocations for the life of the process and is unloaded with the
// renderer, after which a leak checker cannot tell whose they were: what is allocated while the
// accelerated renderer is made, used and taken down is not checked (the software run checks ours).
class DriverAllocations {
public:
    DriverAllocations() {
        if (__lsan_disable) __lsan_disable();
    }
    ~DriverAllocations() {
        if (__lsan_enable) __lsan_enable();
    }
};

// Sets an environment variable for the length of a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A display of the test's own, which SDL is pointed at for the length of a scope.
class OwnDisplay {
public:
    OwnDisplay() {
        if (!up()) return;
        display_.emplace("DISPLAY", x_.name());
        driver_.emplace("SDL_VIDEODRIVER", "x11");
    }
    bool up() const { return !x_.name().empty(); }

private:
    VirtualDisplay x_;
    std::optional<ScopedEnv> display_, driver_;
};

// Stands in for a graphics device node in a device folder of the test's own.
void addDeviceNode(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "";
}

// Whether an OpenGL driver has been loaded into this process.
bool glDriverMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* driver : {"_dri.so", "libGLX_mesa", "libgallium", "libGLX_nvidia"})
            if (line.find(driver) != std::string::npos) return true;
    return false;
}

TexturePtr pattern(int w, int h, bool opaque) {
    auto b = std::make_shared<BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Smooth ramps: sampling between pixels (the accelerated renderer filters turned
            // pictures, the software one takes the nearest pixel) moves a value only a little.
            const uint32_t a = opaque ? 255u : static_cast<uint32_t>(90 + (x * 165) / std::max(1, w - 1));
            b->setPixel32(x, y, (a << 24) | (static_cast<uint32_t>(x * 255 / std::max(1, w - 1)) << 16) |
                                    (static_cast<uint32_t>(y * 255 / std::max(1, h - 1)) << 8) | 0x60u);
        }
    return Texture::fromBitmap(b);
}

template <class T>
std::shared_ptr<T> at(std::shared_ptr<T> o, float x, float y) {
    o->setPosition(x, y);
    return o;
}

// One stage with every kind of drawing the game does.
void buildStage(Stage& stage) {
    stage.addChild(at(std::make_shared<Image>(pattern(1024, 600, true)), 0, 0));
    // Tint, alpha, a silhouette, mirrored, scaled.
    const struct {
        uint32_t tint;
        float alpha, scaleX;
    } looks[] = {{0xFFFFFF, 1, 1}, {0xFF8040, 1, 1}, {0xFFFFFF, 0.45f, 1}, {0x000000, 1, 1}, {0xFFFFFF, 1, -1}, {0x80FF80, 0.8f, 1.5f}};
    float x = 20;
    for (const auto& l : looks) {
        auto img = at(std::make_shared<Image>(pattern(60, 50, false)), x, 20);
        img->setColor(l.tint);
        img->setAlpha(l.alpha);
        img->setScaleX(l.scaleX);
        if (l.scaleX < 0) img->setX(x + 60);
        stage.addChild(img);
        x += 100;
    }
    // Turned, and re-mapped corners.
    auto turned = at(std::make_shared<Image>(pattern(80, 60, false)), 760, 60);
    turned->setRotation(25);
    stage.addChild(turned);
    auto half = at(std::make_shared<Image>(pattern(80, 60, true)), 900, 30);
    half->setTexCoords(1, Point{0.5f, 0});
    half->setTexCoords(3, Point{0.5f, 1});
    stage.addChild(half);
    // A clip rectangle and a mask.
    auto lens = std::make_shared<Sprite>();
    lens->setClipRect(Rect{40, 140, 150, 100});
    lens->addChild(at(std::make_shared<Image>(pattern(300, 200, true)), 0, 100));
    stage.addChild(lens);
    auto gauge = at(std::make_shared<Sprite>(), 240, 150);
    gauge->addChild(std::make_shared<Quad>(200.0f, 30.0f, 0xFF8800));
    gauge->setMask(at(std::make_shared<Quad>(200.0f, 30.0f), -80, 0));
    stage.addChild(gauge);
    // A render texture with a soft hole erased from it, as the Night darkness is made.
    auto buffer = RenderTexture::create(200, 150);
    auto dark = std::make_shared<Quad>(200.0f, 150.0f, 0x000000);
    auto hole = at(std::make_shared<Image>(pattern(80, 80, false)), 60, 35);
    hole->setBlendMode(BlendMode::ERASE);
    buffer->drawBundled([&] {
        buffer->draw(*dark, 0.8f);
        buffer->draw(*hole);
    });
    stage.addChild(at(std::make_shared<Image>(buffer), 480, 140));
    // The invert filter on a picture and on a container.
    auto negative = std::make_shared<ColorMatrixFilter>();
    negative->invert();
    auto inverted = at(std::make_shared<Image>(pattern(70, 70, false)), 720, 200);
    inverted->setFilter(negative);
    stage.addChild(inverted);
    auto invertedGroup = std::make_shared<Sprite>();
    invertedGroup->setFilter(negative);
    invertedGroup->addChild(at(std::make_shared<Quad>(60.0f, 60.0f, 0x2060C0), 820, 210));
    stage.addChild(invertedGroup);
    // Every blend mode, pictures and quads.
    const BlendMode blends[] = {BlendMode::NORMAL, BlendMode::NONE, BlendMode::ADD, BlendMode::ERASE};
    x = 20;
    for (BlendMode b : blends) {
        auto img = at(std::make_shared<Image>(pattern(70, 60, false)), x, 320);
        img->setBlendMode(b);
        img->setAlpha(0.7f);
        stage.addChild(img);
        auto q = at(std::make_shared<Quad>(70.0f, 30.0f, 0x40A0FF), x, 390);
        q->setBlendMode(b);
        q->setAlpha(0.6f);
        stage.addChild(q);
        x += 110;
    }
    // A turned quad, a dim backdrop and text.
    auto bar = at(std::make_shared<Quad>(120.0f, 20.0f, 0xFFFFFF), 520, 360);
    bar->setRotation(-15);
    stage.addChild(bar);
    auto dim = at(std::make_shared<Quad>(300.0f, 120.0f, 0x000000), 700, 440);
    dim->setAlpha(0.8f);
    stage.addChild(dim);
    // More large translucent rectangles of different colours in one frame than are kept as pictures.
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    x = 20;
    for (uint32_t c : colours) {
        auto q = at(std::make_shared<Quad>(100.0f, 100.0f, c), x, 540);
        q->setAlpha(0.5f);
        stage.addChild(q);
        x += 170;
    }
    stage.addChild(at(std::make_shared<TextField>(300.0f, 50.0f, "Find the lantern 12,340", "mulan", 24.0f, 0xFFEE88), 40, 500));
    // A zoomed scene kept as a picture.
    auto scene = at(std::make_shared<Sprite>(), 400, 450);
    scene->addChild(std::make_shared<Image>(pattern(200, 100, true)));
    scene->addChild(at(std::make_shared<Image>(pattern(50, 40, false)), 40, 20));
    scene->setClipRect(Rect{0, 0, 150, 80});
    scene->setScale(1.5f);
    scene->setCacheAsPicture(true);
    stage.addChild(scene);
}

struct Drawn {
    std::string renderer;
    std::vector<uint32_t> pixels;
};

// The stage drawn by an app made for a real window with the given renderer level.
std::optional<Drawn> drawWith(int level, std::string* why) {
    AppConfig config;
    config.audio = false;
    config.rendererLevel = level;
    config.acceptSoftwareGl = true;
    if (!App::create(config, why)) return std::nullopt;
    Drawn d;
    {
        App& app = App::instance();
        d.renderer = app.rendererName() + (app.glRenderer().empty() ? "" : " (" + app.glRenderer() + ")");
        testsupport::registerDejaVu("mulan");
        buildStage(app.stage());
        app.stepFrames(2);
        d.pixels = app.readStagePixels();
    }
    App::destroy();
    Juggler::resetMainForTests();
    TextField::resetFonts();
    return d;
}

int channelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

}  // namespace

TEST(RendererParityTest, TheAcceleratedRendererDrawsWhatTheSoftwareOneDraws) {
    OwnDisplay x;
    if (!x.up()) GTEST_SKIP() << "Xvfb could not be started (package xvfb): no display to compare the renderers on";
    std::string why;
    std::optional<Drawn> accelerated;
    {
        DriverAllocations unchecked;
        accelerated = drawWith(0, &why);
    }
    ASSERT_TRUE(accelerated) << why;
    if (accelerated->renderer.rfind("opengl", 0) != 0)
        GTEST_SKIP() << "no accelerated renderer on this display (got " << accelerated->renderer
                     << "; packages libgl1-mesa-dri, libglx-mesa0)";
    auto software = drawWith(2, &why);
    ASSERT_TRUE(software) << why;
    ASSERT_EQ(software->renderer, "software");
    ASSERT_EQ(accelerated->pixels.size(), software->pixels.size());

    // Equal but for rounding, and for the edges of turned pictures, which one renderer filters.
    int off = 0, far = 0;
    long long sum = 0;
    for (std::size_t i = 0; i < software->pixels.size(); ++i) {
        const int d = channelDifference(accelerated->pixels[i], software->pixels[i]);
        sum += d;
        off += d > 3;
        far += d > 48;
    }
    const double n = static_cast<double>(software->pixels.size());
    SCOPED_TRACE(accelerated->renderer);
    EXPECT_LT(sum / n, 0.5) << "mean difference per pixel";
    EXPECT_LT(off / n, 0.01) << off << " pixels differ by more than 3";
    EXPECT_LT(far / n, 0.001) << far << " pixels differ by more than 48";
}

TEST(RendererParityTest, AnOpenGlThatDrawsOnTheProcessorIsPassedOverForTheSoftwareRenderer) {
    OwnDisplay x;
    if (!x.up()) GTEST_SKIP() << "Xvfb could not be started (package xvfb)";
    AppConfig config;
    config.audio = false;
    std::string why, gl;
    {
        DriverAllocations unchecked;
        config.acceptSoftwareGl = true;
        ASSERT_TRUE(App::create(config, &why)) << why;
        gl = App::instance().glRenderer();
        App::destroy();
    }
    if (gl.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "the OpenGL here is not Mesa's llvmpipe (" << gl << ")";
    // Asked for the richest level as the game asks, on a machine with a graphics device node:
    // measured, SDL's software renderer draws this game at a fraction of the processor time
    // Mesa's rasteriser takes.
    config.acceptSoftwareGl = false;
    TempDir dev;
    addDeviceNode(dev / "dri/card0");
    config.deviceDir = dev.path();
    {
        DriverAllocations unchecked;
        ASSERT_TRUE(App::create(config, &why)) << why;
        EXPECT_EQ(App::instance().rendererName(), "software");
        EXPECT_EQ(App::instance().rendererLevel(), 2);
        App::destroy();
    }
    Juggler::resetMainForTests();
}

// The OpenGL driver is loaded only where it may draw on graphics hardware: not where there is no
// graphics device node, not where a probe process found that only the processor draws, and not
// on later starts on the same graphics stack, which remember that.
TEST(RendererParityTest, NoOpenGlDriverIsLoadedWhereOnlyTheProcessorWouldDraw) {
    OwnDisplay x;
    if (!x.up()) GTEST_SKIP() << "Xvfb could not be started (package xvfb)";
    TempDir dir;
    const std::string memory = dir / "save/renderer.txt";
    AppConfig config;
    config.audio = false;
    config.deviceDir = dir / "dev";
    config.rendererMemory = memory;
    auto start = [&](const std::string& answer) {
        config.rendererProbe = {"/bin/sh", "-c", "printf '" + answer + "'"};
        std::string why;
        EXPECT_TRUE(App::create(config, &why)) << why;
        const std::string name = App::exists() ? App::instance().rendererName() : "";
        App::destroy();
        return name;
    };
    auto rememberedChoice = [&] { return renderer::parseRemembered(renderer::readFile(memory)); };
    const std::string processor = "renderer opengl\\ngl llvmpipe (LLVM 15.0.6, 256 bits)\\nversion 4.5 Mesa 22.3.6\\n";
    const std::string hardware = "renderer opengl\\ngl AMD Radeon RX 6600 (navi23)\\nversion 4.6 Mesa 22.3.6\\n";
    // In a process that loaded no driver yet, none is loaded below until the last start.
    const bool unloaded = !glDriverMapped();
    auto expectNoDriver = [&](const char* when) {
        if (!unloaded) return;
        EXPECT_FALSE(glDriverMapped()) << when;
    };

    EXPECT_EQ(start(hardware), "software") << "no graphics device node";
    expectNoDriver("no graphics device node");
    EXPECT_FALSE(rememberedChoice());

    addDeviceNode(dir / "dev/dri/card0");
    EXPECT_EQ(start(processor), "software") << "the probe process found only the processor";
    auto r = rememberedChoice();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->software);
    EXPECT_EQ(r->gl, "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(start(hardware), "software") << "remembered: the probe process is not asked";
    expectNoDriver("a device node, the choice probed and then remembered");

    // A new device: asked again. The probe process answers hardware, so OpenGL is made here, and
    // what it shows (Mesa on the processor, here) is what is remembered.
    addDeviceNode(dir / "dev/dri/card1");
    {
        DriverAllocations unchecked;
        EXPECT_EQ(start(hardware), "software");
    }
    r = rememberedChoice();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->software);
    EXPECT_NE(r->gl.find("llvmpipe"), std::string::npos) << r->gl;
    Juggler::resetMainForTests();
}
