// The real program run as a player or a terminal starts it: its exit and what it wrote to
// standard error, for tests of what only a whole process shows (stop signals, hangs, mounts).
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace gameprocess {

struct Options {
    double seconds = 60;  // then the program is killed: it hung
    // Runs in the child before the program starts; only calls that are safe after a fork.
    std::function<void()> inChild;
    // Runs in the test right after the fork.
    std::function<void(pid_t)> started;
    // Sent once the program has logged `whenLogged`, or `signalAfter` seconds in if it never does.
    int signal = 0;
    std::string whenLogged;
    double signalAfter = 0;
};

struct Result {
    bool ended = false;  // by itself, before the time ran out
    int status = 0;      // as waitpid gives it
    std::string output;
    bool exitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

inline Result run(const std::vector<std::string>& args, const Options& o = {}) {
    Result r;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int err[2];
    if (::pipe(err) != 0) return r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        if (o.inChild) o.inChild();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    if (o.started) o.started(pid);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration<double>(o.seconds);
    const auto signalAt = start + std::chrono::duration<double>(o.signalAfter);
    bool signalled = o.signal == 0;
    auto send = [&] {
        ::kill(pid, o.signal);
        signalled = true;
    };
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) break;
        if (!signalled && o.signalAfter > 0 && now >= signalAt) send();
        const auto until = signalled || o.signalAfter <= 0 ? deadline : std::min(deadline, signalAt);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        pollfd p{err[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(err[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            r.ended = true;  // it closed its end: the program is ending
            break;
        }
        r.output.append(buf, static_cast<std::size_t>(n));
        if (!signalled && !o.whenLogged.empty() && r.output.find(o.whenLogged) != std::string::npos) send();
    }
    ::close(err[0]);
    if (!r.ended) ::kill(pid, SIGKILL);
    ::waitpid(pid, &r.status, 0);
    return r;
}

}  // namespace gameprocess
