/*
 * Decides whether to draw with graphics hardware or in software, and spares the driver a
 * measurement while an earlier result still fits. plan() makes the choice from given facts alone;
 * describeStack() and stackKey() tie a remembered result to the installed drivers. When nothing
 * fits, the plan asks for a probe: probeInChild() starts a process and reads the three lines that
 * runProbe() prints, so a driver that hangs or crashes takes only the child with it. The file and
 * the probe's answer share one strict "key value" format, written by line() and read by fields().
 */
#include "platform/app/RendererChoice.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string_view>

extern char** environ;

namespace platform {
namespace renderer {
namespace {

// The writer cuts values to this length and the reader rejects longer ones, so both must use the
// same limit.
constexpr std::size_t MAX_VALUE = 200;
// A file with another mark is treated as unreadable, which leads to a new measurement.
constexpr const char* FILE_MARK = "1";
// Must equal the number of lines runProbe() prints and of keys parseProbe() expects; with a
// smaller number the reading could stop before the answer is whole.
constexpr int ANSWER_LINES = 3;  // of a probe process

// Keeps a value on its one line: "a\nb" becomes "a?b", so a driver's text cannot add a line of its
// own. Bytes outside printable ASCII become '?' one by one.
std::string clean(const std::string& value) {
    std::string out;
    for (char c : value.substr(0, MAX_VALUE)) out += c >= 0x20 && c <= 0x7E ? c : '?';
    return out;
}

std::string line(const char* key, const std::string& value) { return std::string(key) + " " + clean(value) + "\n"; }

// The values of `text`, one "key value" line per key in exactly this order, or nothing.
std::optional<std::vector<std::string>> fields(const std::string& text, std::initializer_list<const char*> keys) {
    if (text.size() > MAX_FILE_BYTES) return std::nullopt;
    std::vector<std::string> out;
    std::size_t at = 0;
    for (const char* key : keys) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return std::nullopt;
        const std::string_view l(text.data() + at, end - at);
        const std::string_view k(key);
        // The key must be followed by a blank, so "gl" does not match "glx 1". The value may be
        // empty: "gl " passes and yields "".
        if (l.size() <= k.size() || l.substr(0, k.size()) != k || l[k.size()] != ' ') return std::nullopt;
        const std::string_view v = l.substr(k.size() + 1);
        if (v.size() > MAX_VALUE || !std::all_of(v.begin(), v.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
            return std::nullopt;
        out.emplace_back(v);
        at = end + 1;
    }
    // Text left over after the last key spoils the whole, so a result is complete or absent.
    if (at != text.size()) return std::nullopt;
    return out;
}

// At most `limit` bytes of a plain file, or nothing (also when it holds more).
std::optional<std::string> readSmall(const std::string& path, std::size_t limit) {
    // Non-blocking: a pipe put in a file's place must not hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string text;
    // Checked on the open descriptor, not the path, so the file examined is the file read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok) {
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only a true end of file counts; after a read error the part already read is thrown
            // away.
            ok = n == 0;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
        ok = text.size() <= limit;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return text;
}

// Directory order is not fixed. Sorting makes the same devices give the same text, and so the same
// stack key. A missing directory gives an empty list.
std::vector<std::string> sortedEntries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isNvidiaNode(const std::string& name) { return name.rfind("nvidia", 0) == 0; }

std::string fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// A file of more than 256 bytes gives "-", just as a missing one does, because readSmall() returns
// no partial text.
std::string firstLine(const std::string& path) {
    const std::string text = readSmall(path, 256).value_or("-");
    return clean(text.substr(0, text.find('\n')));
}

}  // namespace

// SDL can call a renderer accelerated although the OpenGL below it runs on the processor; the GL
// renderer string gives that away. An empty string counts as hardware.
bool drawsOnProcessor(const std::string& glRenderer) {
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR", "lavapipe"})
        if (glRenderer.find(soft) != std::string::npos) return true;
    return false;
}

// The first reason that applies wins, so the order matters: overrides, then the level asked for,
// the device nodes, the remembered choice and last the probe's answer.
Plan plan(const Facts& f) {
    Plan p;
    const int asked = std::clamp(f.level, 0, 2);
    // Software is marked for remembering only on a probe's verdict; the other reasons are found
    // again at once on the next start.
    auto software = [&](std::string why, bool remember = false) {
        p.why = std::move(why);
        p.remember = remember;
        return p;
    };
    auto accelerated = [&](std::string why) {
        p.firstLevel = asked;
        p.remember = true;
        p.why = std::move(why);
        return p;
    };
    if (f.headless) return software("headless");
    if (f.forced == "software") return software("GLOAMSTEAD_RENDERER=software");
    // Stands before the checks for level 2 and for a device node, so neither can overrule it, and
    // nothing remembered is consulted.
    if (f.forced == "accelerated" || f.acceptSoftwareGl) {
        p.firstLevel = asked;
        p.anyAccelerated = true;
        p.why = "any accelerated renderer";
        return p;
    }
    if (asked == 2) return software("the software renderer was asked for");
    if (!f.graphicsDevice) return software("no graphics device node: an OpenGL here could only draw on the processor");
    const std::optional<Remembered> r = parseRemembered(f.remembered);
    // A remembered choice counts only for the stack it was measured on; after a driver update the
    // keys differ and the probe decides anew.
    if (r && r->stack == stackKey(f.stack)) {
        if (r->software) return software("remembered for this graphics stack (" + r->gl + ")");
        return accelerated("remembered for this graphics stack (" + r->gl + ")");
    }
    if (f.probed) {
        // The probe did answer, but with an empty name: no renderer could be made. That differs
        // from no answer at all, which leaves `probed` unset and leads on to the measuring plan
        // below.
        if (f.probed->renderer.empty()) return software("no accelerated renderer can be made", true);
        if (drawsOnProcessor(f.probed->gl)) return software(f.probed->gl + " draws on the processor", true);
        return accelerated(f.probed->renderer + (f.probed->gl.empty() ? "" : " on " + f.probed->gl));
    }
    // Carries a full accelerated choice besides the request for a probe, so the plan still says
    // what to try if the probe brings no answer.
    Plan measuring = accelerated(f.remembered.empty() ? "no renderer remembered"
                                 : r                  ? "the graphics stack changed"
                                                      : "the remembered renderer is unreadable");
    measuring.askProbe = true;
    return measuring;
}

// Xors and multiplies byte by byte; unsigned overflow wraps, as the language defines. The result
// is always 16 lowercase hex digits with leading zeros, the form parseRemembered() demands.
// Changing a constant here makes every stored key miss.
std::string stackKey(const std::string& stack) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : stack) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// The order of lines must be that of the keys in parseRemembered(), since fields() accepts no
// other.
std::string format(const Remembered& r) {
    return line("gloamstead-renderer", FILE_MARK) + line("stack", r.stack) + line("gl", r.gl) +
           line("version", r.version) + line("choice", r.software ? "software" : "accelerated");
}

std::optional<Remembered> parseRemembered(const std::string& text) {
    const auto v = fields(text, {"gloamstead-renderer", "stack", "gl", "version", "choice"});
    if (!v || (*v)[0] != FILE_MARK) return std::nullopt;
    const std::string& stack = (*v)[1];
    if (stack.size() != 16 || !std::all_of(stack.begin(), stack.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return std::nullopt;
    const std::string& choice = (*v)[4];
    // An unknown word is rejected here, or the comparison below would take it for "accelerated".
    if (choice != "software" && choice != "accelerated") return std::nullopt;
    return Remembered{stack, (*v)[2], (*v)[3], choice == "software"};
}

// Missing, unreadable and oversized files all read as empty, which plan() takes as nothing
// remembered.
std::string readFile(const std::string& path) { return readSmall(path, MAX_FILE_BYTES).value_or(""); }

bool writeFile(const std::string& path, const std::string& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Written beside the target and then renamed over it, so a reader sees the old file or the
    // whole new one. The process id keeps two running copies from writing to the same temporary
    // file.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    // A short write, as on a full disk, counts as a failure and leaves the old file in place.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The close stands first so that it runs even after a failed write; it can itself report a
    // write error.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

bool hasGraphicsDevice(const std::string& devDir) {
    if (!sortedEntries(devDir + "/dri").empty()) return true;
    const std::vector<std::string> nodes = sortedEntries(devDir);
    return std::any_of(nodes.begin(), nodes.end(), isNvidiaNode);
}

// Builds the text that stackKey() hashes. Any change in it, even in order or spacing, makes the
// remembered choice void.
std::string describeStack(const std::string& devDir) {
    std::string s;
    for (const std::string& name : sortedEntries(devDir + "/dri")) {
        s += "dri " + name;
        if (name.rfind("card", 0) == 0) {
            const std::string device = "/sys/class/drm/" + name + "/device";
            char link[256];
            // readlink() adds no terminating zero, so the string is built from the returned
            // length.
            const ssize_t n = ::readlink((device + "/driver").c_str(), link, sizeof link - 1);
            const std::string driver = n > 0 ? std::string(link, static_cast<std::size_t>(n)) : "-";
            // Keeps the last part of the link: "../drivers/i915" gives "i915". For "-" there is no
            // slash; rfind() returns npos, plus one wraps to 0, and the whole string stays.
            s += " " + driver.substr(driver.rfind('/') + 1) + " " + firstLine(device + "/vendor") + ":" +
                 firstLine(device + "/device");
        }
        s += "\n";
    }
    for (const std::string& name : sortedEntries(devDir))
        if (isNvidiaNode(name)) s += "node " + name + "\n";
    s += "nvidia " + firstLine("/proc/driver/nvidia/version") + "\n";
    // The GL libraries are found where the system keeps SDL's own.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&SDL_Init), &info) && info.dli_fname) {
        const std::string dir = std::filesystem::path(info.dli_fname).parent_path().string();
        // A library that is absent is still listed, with "-", so installing it later changes the
        // key.
        for (const char* lib : {"libGL.so.1", "libGLX_mesa.so.0", "libGLX_nvidia.so.0", "libEGL_mesa.so.0", "dri"})
            s += std::string("lib ") + lib + " " + fileIdentity(dir + "/" + lib) + "\n";
    }
    return s;
}

// Blocks the caller for up to about `timeoutSeconds`. A failed start, a late answer and a
// malformed one all give nothing. The first element must be a path, as posix_spawn() does not
// search PATH.
std::optional<Probe> probeInChild(const std::vector<std::string>& command, double timeoutSeconds) {
    if (command.empty()) return std::nullopt;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the started program, except for the copy made as
    // its standard output.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // What a driver says on its way in is not the player's business.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    // The parent's own write end is closed next; while it stayed open, a child that died early
    // would never show as end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    if (started) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
        for (;;) {
            // Worked out anew each round, so interrupted calls and an answer that trickles in
            // cannot stretch the deadline.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fds[0], POLLIN, 0};
            const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) {
                text.clear();  // too late: whatever came is not an answer
                break;
            }
            char buf[256];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
            // Does not wait for end of file, since a driver may hang while the child exits. Lines
            // are counted over the whole text because one read may end in the middle of a line.
            if (text.size() > MAX_FILE_BYTES || std::count(text.begin(), text.end(), '\n') >= ANSWER_LINES) break;
        }
        // Its answer is in: whatever it still does is of no use.
        ::kill(pid, SIGKILL);
        // Reaps the child so that no zombie stays. Its id cannot be reused before that, so the
        // kill above cannot hit another process, even if the child had already ended.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fds[0]);
    return parseProbe(text);
}

std::optional<Probe> parseProbe(const std::string& text) {
    const auto v = fields(text, {"renderer", "gl", "version"});
    if (!v) return std::nullopt;
    return Probe{(*v)[0], (*v)[1], (*v)[2]};
}

// Needs a current GL context, which SDL's OpenGL renderers set up. The prefix also takes in
// "opengles2"; for any other renderer both strings stay empty.
void glStrings(const std::string& sdlName, std::string& gl, std::string& version) {
    gl.clear();
    version.clear();
    if (sdlName.rfind("opengl", 0) != 0) return;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so the program itself need not link to a GL library.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return;
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01, GL_VERSION_NAME = 0x1F02;
    if (const unsigned char* s = getString(GL_RENDERER_NAME)) gl = reinterpret_cast<const char*>(s);
    if (const unsigned char* s = getString(GL_VERSION_NAME)) version = reinterpret_cast<const char*>(s);
}

// Never returns. Whatever step fails, three lines are still printed, with an empty renderer name
// when none could be made.
void runProbe() {
    std::string name, gl, version;
    // Nothing is taken down: the process ends as soon as it has answered.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        if (SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16, SDL_WINDOW_HIDDEN))
            if (SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED)) {
                SDL_RendererInfo info{};
                if (SDL_GetRendererInfo(r, &info) == 0 && info.name) name = info.name;
                glStrings(name, gl, version);
            }
    const std::string answer = line("renderer", name) + line("gl", gl) + line("version", version);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    // _Exit() does not flush stdio buffers, so without this the answer could be lost.
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace renderer
}  // namespace platform
