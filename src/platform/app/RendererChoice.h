#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Which renderer a start tries first. Whether an OpenGL renderer draws on graphics hardware or on
// the processor is known only once its driver is loaded, which costs a tenth of a second and
// stays mapped for the life of the process. So a machine without any graphics device node is not
// asked at all, a fresh graphics stack is asked by a short-lived process of its own, and what it
// answered is remembered for that stack.
namespace renderer {

// What a probe process found: SDL's name of the accelerated renderer it made (empty: none could
// be made) and, for OpenGL, GL_RENDERER and GL_VERSION.
struct Probe {
    std::string renderer, gl, version;
};

// What a start knows before it loads any graphics driver.
struct Facts {
    std::string forced;  // GLOAMSTEAD_RENDERER: "software", "accelerated" or anything else (ignored)
    bool headless = false;
    bool acceptSoftwareGl = false;
    int level = 0;  // the richest renderer level asked for (AppConfig::rendererLevel)
    bool graphicsDevice = false;
    std::string stack;       // describeStack
    std::string remembered;  // the remembered choice as read (empty: none)
    std::optional<Probe> probed;
};

struct Plan {
    int firstLevel = 2;           // 0 accelerated + vsync, 1 accelerated, 2 software
    bool anyAccelerated = false;  // an OpenGL that draws on the processor counts as accelerated
    bool askProbe = false;        // ask a probe process first; without its answer, measure here
    bool remember = false;        // what this start finds is remembered for the stack
    std::string why;              // for the log
};

Plan plan(const Facts& facts);

// Mesa's and others' rasterisers on the processor: no graphics hardware behind them.
bool drawsOnProcessor(const std::string& glRenderer);
// GL_RENDERER and GL_VERSION of the OpenGL renderer just made (SDL's name `sdlName`; its context
// is current); both empty for any other renderer.
void glStrings(const std::string& sdlName, std::string& gl, std::string& version);

// What a measuring start found, as remembered.
struct Remembered {
    std::string stack;  // stackKey of the description
    std::string gl, version;
    bool software = false;  // the software renderer was chosen
};

// The key of a stack description in the remembered file.
std::string stackKey(const std::string& stack);
std::string format(const Remembered& r);
// Nothing unless the text is exactly what format writes.
std::optional<Remembered> parseRemembered(const std::string& text);

// At most this much of a file is ever read; a larger one counts as damaged.
constexpr std::size_t MAX_FILE_BYTES = 1024;
// The text of a plain file of at most MAX_FILE_BYTES; empty otherwise (missing, larger, a device,
// a pipe or a folder: opening them never waits).
std::string readFile(const std::string& path);
// Replaces the file whole: a new file renamed over it. Its folder is made if need be.
bool writeFile(const std::string& path, const std::string& text);

// Whether `devDir` (normally /dev) holds a graphics device node: anything in dri/, or nvidia*.
bool hasGraphicsDevice(const std::string& devDir);
// The graphics stack as the kernel and the file system tell it without a driver loaded: the
// device nodes, the kernel driver and PCI ids behind each card, and the size and time of the GL
// libraries and driver folder beside SDL's own library. A new device, driver or driver version
// changes it.
std::string describeStack(const std::string& devDir);

// The argument that makes the program a probe process (main hands it to runProbe).
constexpr const char* PROBE_ARGUMENT = "--probe-renderer";
// A probe process's answer: "renderer", "gl" and "version" lines in `format`'s fashion.
std::optional<Probe> parseProbe(const std::string& text);
// Runs `command` and reads its answer (parseProbe).
// Nothing when it cannot be started, answers otherwise or not within `timeoutSeconds` (then it
// is killed).
std::optional<Probe> probeInChild(const std::vector<std::string>& command, double timeoutSeconds);
// The probe process: makes an accelerated renderer on a hidden window, writes its answer to
// standard output and ends the process.
[[noreturn]] void runProbe();

}  // namespace renderer
}  // namespace platform
