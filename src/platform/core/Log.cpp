#include "platform/core/Log.h"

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
    if (!path.empty()) {
        s.file = std::fopen(path.c_str(), "a");
        if (!s.file) std::fprintf(stderr, "gloamstead [warning] cannot open log file %s\n", path.c_str());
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
