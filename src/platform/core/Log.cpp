#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace platform::log {
namespace {

struct State {
    std::mutex mutex;
    LogLevel level = LogLevel::INFO;
    std::FILE* file = nullptr;
    bool capture = false;
    std::string captured;
    std::unordered_set<std::string> seen;
};

// Never destroyed: the store's writer thread may still log while the program's statics go.
// Every line is flushed as it is written, so nothing is lost with the open file.
State& state() {
    static State* s = new State;
    return *s;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::DEBUG: return "debug";
        case LogLevel::INFO: return "info";
        case LogLevel::WARN: return "warning";
        case LogLevel::ERROR: return "error";
    }
    return "?";
}

}  // namespace

void setLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}

void setFile(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return;
    // The log lies in the save folder, where a named pipe of that name would hold the start for
    // ever: only a plain file is written, and opening never waits.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) s.file = ::fdopen(fd, "a");
    if (!s.file) {
        if (fd >= 0) ::close(fd);
        std::fprintf(stderr, "gloamstead [warning] cannot open log file %s\n", path.c_str());
    }
}

void write(LogLevel level, const std::string& message) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (static_cast<int>(level) < static_cast<int>(s.level)) return;
    std::fprintf(stderr, "gloamstead [%s] %s\n", levelName(level), message.c_str());
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", levelName(level), message.c_str());
        std::fflush(s.file);
    }
    if (s.capture) {
        s.captured += '[';
        s.captured += levelName(level);
        s.captured += "] ";
        s.captured += message;
        s.captured += '\n';
    }
}

void warnOnce(const std::string& m) {
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.seen.insert(m).second) return;
    }
    write(LogLevel::WARN, m);
}

void setCapture(bool on) {
    std::lock_guard lock(state().mutex);
    state().capture = on;
}

std::string captured() {
    std::lock_guard lock(state().mutex);
    return state().captured;
}

void clearCaptured() {
    std::lock_guard lock(state().mutex);
    state().captured.clear();
}

void resetForTests() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.level = LogLevel::INFO;
    s.capture = false;
    s.captured.clear();
    s.seen.clear();
}

}  // namespace platform::log
