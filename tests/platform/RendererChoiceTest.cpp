// Which renderer a start tries first, from what it knows before any graphics driver is loaded:
// the device nodes, the remembered choice, a probe process's answer and the override.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/RendererChoice.h"
#include "support/HeadlessApp.h"

using namespace platform;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* STACK = "dri card0 simple-framebuffer -:-\ndri renderD128\n";
// The name Mesa's OpenGL gives when it draws on the processor. The word LLVM alone does not tell
// that, as the graphics hardware case further down has it in its name too.
constexpr const char* LLVMPIPE = "llvmpipe (LLVM 15.0.6, 256 bits)";

// Builds the text with the format function of the code under test, so these tests follow its
// layout. The key ties the choice to the given stack, and software also picks which GL name goes
// in.
std::string remembered(const std::string& stack, bool software) {
    return renderer::format({renderer::stackKey(stack), software ? LLVMPIPE : "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                             "4.5 (Compatibility Profile) Mesa 22.3.6", software});
}

renderer::Facts withDevice() {
    renderer::Facts f;
    f.graphicsDevice = true;
    f.stack = STACK;
    return f;
}

void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "";
}

}  // namespace

// Levels 0 and 1 try an accelerated renderer, 1 without vsync, and 2 is the software one. In these
// cases the probe is asked for where a device is there and nothing else settles the matter: no
// valid override, headless start, request for level 2, matching memory or earlier probe answer.
// Where asking is due, remembering is too.
TEST(RendererChoiceTest, TheFirstTryFollowsTheDevicesTheMemoryAndTheOverride) {
    // An empty Probe in the later cases is an answer, that no accelerated renderer could be made,
    // and leads to level 2. With probed left alone nobody has asked yet, and the plan is to ask.
    const struct Case {
        const char* what;
        std::function<void(renderer::Facts&)> facts;
        int firstLevel;
        bool anyAccelerated, askProbe, remember;
    } cases[] = {
        {"no graphics device node", [](renderer::Facts& f) { f.graphicsDevice = false; }, 2, false, false, false},
        {"no device node, but accelerated forced",
         [](renderer::Facts& f) {
             f.graphicsDevice = false;
             f.forced = "accelerated";
         },
         0, true, false, false},
        {"no device node, a software OpenGL accepted",
         [](renderer::Facts& f) {
             f.graphicsDevice = false;
             f.acceptSoftwareGl = true;
         },
         0, true, false, false},
        {"a device, software forced", [](renderer::Facts& f) { f.forced = "software"; }, 2, false, false, false},
        {"a device, an unknown override is ignored", [](renderer::Facts& f) { f.forced = "fast"; }, 0, false, true, true},
        {"a device, headless", [](renderer::Facts& f) { f.headless = true; }, 2, false, false, false},
        {"a device, the software renderer asked for", [](renderer::Facts& f) { f.level = 2; }, 2, false, false, false},
        {"a device, nothing remembered", [](renderer::Facts&) {}, 0, false, true, true},
        {"a device, nothing remembered, no vsync asked", [](renderer::Facts& f) { f.level = 1; }, 1, false, true, true},
        {"software remembered for this stack", [](renderer::Facts& f) { f.remembered = remembered(STACK, true); }, 2, false,
         false, false},
        {"accelerated remembered for this stack", [](renderer::Facts& f) { f.remembered = remembered(STACK, false); }, 0,
         false, false, true},
        {"software remembered, overridden",
         [](renderer::Facts& f) {
             // The memory alone gives level 2, as in the case for this stack above, and the
             // override turns that into 0. The plan does not ask for a forced choice to be
             // remembered.
             f.remembered = remembered(STACK, true);
             f.forced = "accelerated";
         },
         0, true, false, false},
        {"software remembered for another stack",
         [](renderer::Facts& f) { f.remembered = remembered(std::string(STACK) + "node nvidia0\n", true); }, 0, false,
         true, true},
        {"the probe process found only the processor",
         [](renderer::Facts& f) { f.probed = renderer::Probe{"opengl", LLVMPIPE, "4.5 Mesa 22.3.6"}; }, 2, false, false,
         true},
        {"the probe process could make no accelerated renderer",
         [](renderer::Facts& f) { f.probed = renderer::Probe{}; }, 2, false, false, true},
        {"the probe process found graphics hardware",
         [](renderer::Facts& f) { f.probed = renderer::Probe{"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6)", "4.6"}; },
         0, false, false, true},
        {"the probe process found a renderer that tells no GL name",
         [](renderer::Facts& f) { f.probed = renderer::Probe{"opengles2", "", ""}; }, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer::Facts f = withDevice();
        c.facts(f);
        const renderer::Plan p = renderer::plan(f);
        EXPECT_EQ(p.firstLevel, c.firstLevel);
        EXPECT_EQ(p.anyAccelerated, c.anyAccelerated);
        EXPECT_EQ(p.askProbe, c.askProbe);
        EXPECT_EQ(p.remember, c.remember);
    }
}

// A damaged, hostile or foreign memory is no memory: the start measures again, as on a first start.
TEST(RendererChoiceTest, ADamagedMemoryIsMeasuredAgain) {
    const std::string good = remembered(STACK, true);
    // If the undamaged text did not parse, the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(renderer::parseRemembered(good));
    std::string withNul = good;
    withNul[good.find("llvmpipe")] = '\0';
    std::string crlf;
    for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string upper = good;
    // Steps over the six characters of the word and its space to the key, which is 16 long. A
    // short key is put in at the same place below.
    const std::size_t stackAt = good.find("stack ") + 6;
    for (std::size_t i = stackAt; i < stackAt + 16; ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
    // Apart from the first, each text is the good one changed in a single respect, so a failure
    // points at the rule that let it through.
    const std::string texts[] = {
        "garbage",
        good.substr(0, good.size() - 1),                                              // its end cut off
        good.substr(0, good.rfind("choice")),                                         // a line missing
        good + "choice software\n",                                                   // a line too many
        "gloamstead-renderer 2" + good.substr(good.find('\n')),                       // another format
        good.substr(0, good.rfind("choice")) + "choice maybe\n",                      // no choice
        good.substr(0, stackAt) + "0123" + good.substr(stackAt + 16),                 // a short key
        upper,                                                                        // a key not as written
        good.substr(0, good.find("gl ")) + "gl " + std::string(300, 'x') + good.substr(good.find("\nversion")),  // too long
        withNul,
        crlf,
        good + std::string(2048, '\n'),  // larger than any memory
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(renderer::parseRemembered(text));
        renderer::Facts f = withDevice();
        // A refused text must lead to the same plan as none: level 0, the probe asked and the
        // result remembered.
        f.remembered = text;
        const renderer::Plan p = renderer::plan(f);
        EXPECT_EQ(p.firstLevel, 0);
        EXPECT_TRUE(p.askProbe);
        EXPECT_TRUE(p.remember);
    }
}

// What is written reads back; what stands in the file's place is read without waiting and never
// more than the cap; a new memory replaces the old whole, in a folder made for it.
TEST(RendererChoiceTest, TheMemoryFileIsReadBoundedAndWrittenWhole) {
    TempDir dir;
    const std::string path = dir / "save/renderer.txt";
    EXPECT_EQ(renderer::readFile(path), "");
    const std::string text = remembered(STACK, true);
    ASSERT_TRUE(renderer::writeFile(path, text));
    EXPECT_EQ(renderer::readFile(path), text);
    ASSERT_TRUE(renderer::writeFile(path, remembered(STACK, false)));
    EXPECT_EQ(renderer::readFile(path), remembered(STACK, false));
    // A helper file left beside the memory by either write would be found here.
    for (const auto& e : fs::directory_iterator(dir / "save")) EXPECT_EQ(e.path().filename(), "renderer.txt");

    const std::string fifo = dir / "fifo", folder = dir / "folder", big = dir / "big", device = dir / "device";
    // A pipe with no writer: a plain blocking open for reading would wait here for good. The link
    // to /dev/zero below has the opposite trouble, as its content does not end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(folder);
    // One byte over the cap is enough for an empty result, not a text cut to the cap.
    std::ofstream(big) << std::string(renderer::MAX_FILE_BYTES + 1, 'x');
    fs::create_symlink("/dev/zero", device);
    for (const std::string& p : {fifo, folder, big, device}) EXPECT_EQ(renderer::readFile(p), "") << p;
}

TEST(RendererChoiceTest, GraphicsDeviceNodesAreThoseOfDriAndNvidia) {
    // An empty dri folder is no device, and nvme0 shows that a name beginning with nv is not
    // enough.
    const struct Case {
        std::vector<std::string> entries;  // files in the device folder; a trailing / makes a folder
        bool device;
    } cases[] = {
        {{}, false},
        {{"dri/"}, false},
        {{"nvme0", "null", "fb0"}, false},
        {{"dri/card0"}, true},
        {{"dri/renderD128"}, true},
        {{"nvidia0"}, true},
        {{"nvidiactl"}, true},
    };
    for (const Case& c : cases) {
        TempDir dev;
        std::string listed;
        for (const std::string& e : c.entries) {
            listed += e + " ";
            if (e.back() == '/') fs::create_directories(dev / e);
            else touch(dev / e);
        }
        // The check goes by names here, as touch makes ordinary files where a real device folder
        // holds device nodes.
        EXPECT_EQ(renderer::hasGraphicsDevice(dev.path()), c.device) << listed;
    }
}

TEST(RendererChoiceTest, TheStackChangesWithItsDevices) {
    TempDir dev;
    touch(dev / "dri/card0");
    const std::string one = renderer::describeStack(dev.path());
    // The same devices must give the same text. Otherwise the key would differ at the next start
    // and the remembered choice would not be found to match.
    EXPECT_EQ(renderer::describeStack(dev.path()), one);
    touch(dev / "nvidia0");
    const std::string two = renderer::describeStack(dev.path());
    EXPECT_NE(two, one);
    touch(dev / "dri/card1");
    EXPECT_NE(renderer::describeStack(dev.path()), two);
    // The memory holds the key in place of the text, so it is the keys that must tell the two
    // stacks apart.
    EXPECT_NE(renderer::stackKey(one), renderer::stackKey(two));
}

// The probe process is believed only when it answers as a probe does, in time; whatever else it
// does, the start goes on.
TEST(RendererChoiceTest, AProbeProcessIsBelievedOnlyForAWholeAnswerInTime) {
    // The doubled backslashes leave a backslash and an n for the shell's printf, which turns them
    // into line ends.
    const std::string answer = std::string("renderer opengl\\ngl ") + LLVMPIPE + "\\nversion 4.5 Mesa 22.3.6\\n";
    // An expected nullopt means that the process is not believed, while an empty Probe is a whole
    // answer that names no renderer.
    const struct Case {
        const char* what;
        std::string script;
        std::optional<renderer::Probe> expected;
    } cases[] = {
        {"an answer", "printf '" + answer + "'", renderer::Probe{"opengl", LLVMPIPE, "4.5 Mesa 22.3.6"}},
        {"an answer, then it lingers", "printf '" + answer + "'; exec sleep 30",
         renderer::Probe{"opengl", LLVMPIPE, "4.5 Mesa 22.3.6"}},
        {"no accelerated renderer", "printf 'renderer \\ngl \\nversion \\n'", renderer::Probe{}},
        {"nothing", "exit 0", std::nullopt},
        {"half an answer, then a crash", "printf 'renderer opengl\\ngl '; kill -SEGV $$", std::nullopt},
        {"another answer", "printf 'gl x\\nrenderer opengl\\nversion 1\\n'", std::nullopt},
        {"endless output", "exec yes", std::nullopt},
        {"silence", "exec sleep 30", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Half a second is the limit for scripts that sleep for 30 or print without end. The
        // lingering one is still believed, since its answer is whole before the limit.
        const auto got = renderer::probeInChild({"/bin/sh", "-c", c.script}, 0.5);
        // ASSERT ends the test on a mismatch, so past this line both hold a value or neither does,
        // and after the continue expected can be read.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->renderer, c.expected->renderer);
        EXPECT_EQ(got->gl, c.expected->gl);
        EXPECT_EQ(got->version, c.expected->version);
    }
    // A program that cannot be started and an empty command count as no answer, just as silence
    // does.
    EXPECT_FALSE(renderer::probeInChild({"/nonexistent/probe"}, 0.5));
    EXPECT_FALSE(renderer::probeInChild({}, 0.5));
}
