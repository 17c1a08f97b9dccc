// Files of the save folder: names, temporaries written whole, previous versions.
#include "platform/store/LocalStoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"

namespace platform::storefiles {

namespace {

// write may take only part of the bytes, so this goes on from where it stopped until nothing is
// left. On failure errno is still that of the write, and the caller reads it.
bool writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal came before any byte was written: the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Registry& registry() {
    static Registry r;
    return r;
}

void traceStep(const std::string& step) {
    auto& reg = registry();
    // The flag is read under the same lock as the list, so switching tracing on or off cannot fall
    // between the test and the push.
    std::lock_guard lock(reg.traceMutex);
    if (reg.tracing) reg.trace.push_back(step);
}

LocalStore::WriteFault faultOf(int err) {
    // A used-up disk quota counts as a full disk.
    return err == ENOSPC || err == EDQUOT ? LocalStore::WriteFault::DISK_FULL : LocalStore::WriteFault::NOT_WRITABLE;
}

std::string fileNameFor(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        // A dot is kept except at the start, so no name begins with one: ".." becomes "%2E..json"
        // and "a/b" becomes "a%2Fb.json". The percent sign is escaped too, as "%25", so it cannot
        // be taken for an escape.
        if (std::isalnum(c) || c == '_' || c == '-' || (c == '.' && !out.empty()))
            out += static_cast<char>(c);
        else {
            // Room for the percent sign, two hex digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    if (out.empty()) out = "%00";
    return out + ".json";
}

bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading slash: "/a/b" makes "/a", then "/a/b" on the
        // last round, when pos is npos and substr takes the whole path.
        pos = dir.find('/', pos + 1);
        cur = dir.substr(0, pos);
        if (cur.empty()) continue;
        // EEXIST is also given when a plain file has that name; the stat at the end settles
        // whether the full path is a folder.
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Looks without creating anything: with "a" and "a-1" present it returns "a-2", but the name is
// not reserved.
std::string freeName(const std::string& base) {
    std::string name = base;
    for (int n = 1; exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Local time, down to the second, so two calls within one second give the same text.
std::string stampNow() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

// A lone "/" is kept, as stripping it would leave an empty path: "/saves//" becomes "/saves".
std::string stripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Syncing a file does not secure its name in the folder; that takes a sync of the folder itself.
// Errors are not reported.
void syncDir(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::string writeTemp(const std::string& path, const std::string& text, std::string& error, int* err, bool sync) {
    auto& reg = registry();
    auto failed = [&](const std::string& what, int e) {
        error = what + ": " + std::strerror(e);
        if (err) *err = e;
        return std::string();
    };
    // A name already taken is no failure: the counter has moved on, so the next round tries
    // another one. Any other error ends the attempts at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tmp =
            path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++reg.tempCounter);
        // Checked before the open, so an injected failure leaves no file behind.
        if (const int injected = reg.failWritesWith.load()) return failed("writing " + tmp + " failed", injected);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failed("cannot write " + tmp, errno);
        }
        bool ok = writeAll(fd, text.data(), text.size()) && (!sync || ::fsync(fd) == 0);
        // Saved at once, because close may overwrite errno. It has meaning only when `ok` is
        // false.
        const int writeErr = errno;
        const bool closed = ::close(fd) == 0;
        const int closeErr = errno;
        // A failed close counts as a failed write, since some file systems report a late write
        // error only there.
        if (!ok || !closed) {
            ::unlink(tmp.c_str());
            return failed("writing " + tmp + " failed", ok ? closeErr : writeErr);
        }
        return tmp;
    }
    error = "no free temporary name beside " + path;
    if (err) *err = EEXIST;
    return "";
}

bool writeNew(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = writeTemp(path, text, error);
    if (tmp.empty()) return false;
    // The rename swaps the finished file in as one step, so a reader finds the old content or the
    // new, never a part. The folder is not synced here.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// `text` is to be used on OK only: other results may leave it untouched or partly filled. MISSING
// and TOO_LARGE set no `error`.
ReadResult readPlainFile(const std::string& path, std::size_t limit, bool noFollow, std::string& text,
                         std::string& error) {
    // Non-blocking: opening a named pipe would otherwise wait for a writer that never comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::MISSING;
        error = errno == ELOOP && noFollow ? "is a symbolic link" : std::strerror(errno);
        return errno == ELOOP && noFollow ? ReadResult::NOT_PLAIN : ReadResult::FAILED;
    }
    struct stat st;
    // Asked of the open descriptor, not the path, so the file checked is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a plain file";
        return ReadResult::NOT_PLAIN;
    }
    // Refused before memory is set aside for it.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return ReadResult::TOO_LARGE;
    }
    text.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            // The file may have grown since fstat: read on, within the limit.
            if (text.size() > limit) break;
            // With a limit of 10 and a file of 10 bytes, the buffer grows to 11 and the next read
            // finds the end: OK. Had the file grown, the 11th byte would fill the buffer, end the
            // loop and give TOO_LARGE.
            text.resize(std::min(limit + 1, text.size() + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return ReadResult::FAILED;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return got > limit ? ReadResult::TOO_LARGE : ReadResult::OK;
}

// The file stays under its own name throughout. link cannot replace an existing name, so the new
// link is made under a temporary one and renamed over the older ".prev".
void keepPrevious(const std::string& path) {
    const std::string prev = path + ".prev";
    if (!exists(path)) {
        ::unlink(prev.c_str());
        return;
    }
    // Carries no counter, so a leftover with the same process id is removed first; link would fail
    // on it.
    const std::string tmp = prev + ".tmp-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    if (::link(path.c_str(), tmp.c_str()) != 0) {
        // A folder without hard links: copy instead.
        std::string text, error;
        const bool read = readPlainFile(path, LocalStore::MAX_FILE_BYTES, false, text, error) == ReadResult::OK;
        const std::string copy = read ? writeTemp(prev, text, error) : std::string();
        // The copy takes the link's name, so both ways end in the same rename below.
        if (copy.empty() || ::rename(copy.c_str(), tmp.c_str()) != 0) {
            if (!copy.empty()) ::unlink(copy.c_str());
            log::warnOnce("store file " + path + ": its previous version could not be kept" +
                          (error.empty() ? "" : " (" + error + ")"));
            return;
        }
    }
    if (::rename(tmp.c_str(), prev.c_str()) != 0) ::unlink(tmp.c_str());
}

void removeStaleTemporaries(const std::vector<LocalStore*>& stores) {
    if (!LocalStore::holdsSaveDirLock()) return;
    std::error_code ec;
    std::vector<std::string> prefixes;
    for (auto* s : stores) {
        const std::string file = std::filesystem::path(s->filePath()).filename().string();
        // Two name patterns for each store: temporaries of the file itself, and those made while
        // its ".prev" was renewed. Files of stores not in the list stay.
        prefixes.push_back(file + ".tmp-");
        prefixes.push_back(file + ".prev.tmp-");
    }
    for (auto it = std::filesystem::directory_iterator(LocalStore::saveDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const auto& p : prefixes) {
            if (name.rfind(p, 0) == 0) {
                // A failure here does not end the scan, because increment sets `ec` anew.
                std::filesystem::remove(it->path(), ec);
                break;
            }
        }
    }
}

}  // namespace platform::storefiles
