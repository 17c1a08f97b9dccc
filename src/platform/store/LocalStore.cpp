// Opening stores, reading their files, setting damaged ones aside, and the save folder and its lock.
#include "platform/store/LocalStore.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/store/LocalStoreFiles.h"
#include "platform/store/LocalStoreWriter.h"

namespace platform {

using namespace storefiles;

// ---- LocalStore --------------------------------------------------------------------------------

LocalStore::LocalStore(std::string name) : name_(std::move(name)) {}

std::shared_ptr<LocalStore> LocalStore::open(const std::string& name) { return openTogether({name}).front(); }

std::vector<std::shared_ptr<LocalStore>> LocalStore::openTogether(const std::vector<std::string>& names) {
    auto& reg = registry();
    std::vector<std::shared_ptr<LocalStore>> out;
    std::vector<LocalStore*> fresh;
    const std::string stamp = stampNow();
    // A store is read from its file: what was handed to the writer must be there first.
    for (const auto& name : names) {
        if (!reg.open.count(name)) {
            storefiles::waitForWrites();
            break;
        }
    }
    for (const auto& name : names) {
        auto it = reg.open.find(name);
        if (it == reg.open.end()) {
            auto store = std::make_shared<LocalStore>(name);
            store->stamp_ = stamp;
            store->loadFromDisk();
            it = reg.open.emplace(name, store).first;
            fresh.push_back(store.get());
        }
        out.push_back(it->second);
    }
    // Opening one store of a set on its own again leaves it in its set. The set holds the stores
    // themselves, so it stays whole for whoever keeps them, also after closeAll.
    for (auto& store : out) {
        if (names.size() > 1 || store->set_.empty()) store->set_.assign(out.begin(), out.end());
    }
    if (fresh.size() == names.size()) {
        bringBackToOneCommit(fresh);
        removeStaleTemporaries(fresh);
    }
    return out;
}

void LocalStore::setSaveDir(const std::string& dir) {
    registry().saveDirOverride = dir.empty() ? std::string() : stripSlash(dir);
    registry().saveDir.clear();
}

const std::string& LocalStore::saveDir() {
    auto& reg = registry();
    if (!reg.saveDir.empty()) return reg.saveDir;
    if (!reg.saveDirOverride.empty()) {
        reg.saveDir = reg.saveDirOverride;
    } else if (const char* env = std::getenv("GLOAMSTEAD_SAVE_DIR"); env && *env) {
        reg.saveDir = stripSlash(env);
    } else if (char* pref = SDL_GetPrefPath("Gloamstead", "Gloamstead")) {
        reg.saveDir = stripSlash(pref);
        SDL_free(pref);
    } else {
        const char* home = std::getenv("HOME");
        reg.saveDir = std::string(home && *home ? home : ".") + "/.local/share/Gloamstead/Gloamstead";
    }
    return reg.saveDir;
}

LocalStore::SaveDirLock LocalStore::lockSaveDir(std::string* error) {
    auto& reg = registry();
    const std::string dir = saveDir();
    if (reg.lockFd >= 0 && reg.lockedDir == dir) return SaveDirLock::HELD;
    auto refuse = [&](SaveDirLock why, const std::string& text) {
        if (error) *error = text;
        return why;
    };
    if (!makeDirs(dir)) return refuse(SaveDirLock::UNAVAILABLE, "cannot create " + dir + ": " + std::strerror(errno));
    // Not inherited by programs the game starts (a browser), so the lock ends with the game.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse(SaveDirLock::UNAVAILABLE, "cannot open " + dir + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return refuse(SaveDirLock::IN_USE, "another running game holds " + dir);
        return refuse(SaveDirLock::UNAVAILABLE, "cannot lock " + dir + ": " + std::strerror(err));
    }
    if (reg.lockFd >= 0) ::close(reg.lockFd);
    reg.lockFd = fd;
    reg.lockedDir = dir;
    return SaveDirLock::HELD;
}

bool LocalStore::holdsSaveDirLock() {
    auto& reg = registry();
    return reg.lockFd >= 0 && reg.lockedDir == saveDir();
}

void LocalStore::closeAll() {
    storefiles::waitForWrites();
    registry().open.clear();
}

void LocalStore::resetForTests() {
    storefiles::waitForWrites();
    auto& reg = registry();
    reg.open.clear();
    reg.saveDirOverride.clear();
    reg.saveDir.clear();
    reg.stopAfterSteps = -1;
    reg.killAtStop = false;
    if (reg.lockFd >= 0) ::close(reg.lockFd);
    reg.lockFd = -1;
    reg.lockedDir.clear();
}

void LocalStore::failNextRename(bool fail) { stopNextCommitForTests(fail ? 0 : -1); }

void LocalStore::stopNextCommitForTests(int steps, bool kill) {
    // 0 stands for "just before the first rename", whatever the number of stores.
    registry().stopAfterSteps = steps;
    registry().killAtStop = kill;
}

std::string LocalStore::filePath() const { return saveDir() + "/" + fileNameFor(name_); }

StoreValue LocalStore::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? StoreValue() : it->second;
}

bool LocalStore::has(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && !it->second.isNull();
}

void LocalStore::set(const std::string& key, StoreValue value) { values_[key] = std::move(value); }
void LocalStore::remove(const std::string& key) { values_.erase(key); }
void LocalStore::clear() { values_.clear(); }

std::vector<std::string> LocalStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
}

LocalStore::FileRead LocalStore::readFile(const std::string& path, std::string& text, Decoded& out,
                                          std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::MISSING;
        error = std::strerror(errno);
        return FileRead::UNREADABLE;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "is not a plain file";
        return FileRead::DAMAGED;
    }
    const std::string tooLarge = "is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB";
    if (static_cast<uint64_t>(st.st_size) > MAX_FILE_BYTES) {
        ::close(fd);
        error = tooLarge;
        return FileRead::DAMAGED;
    }
    text.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            // The file may have grown since fstat: read on, within the cap.
            if (text.size() > MAX_FILE_BYTES) break;
            text.resize(std::min(MAX_FILE_BYTES + 1, text.size() + 4096));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return FileRead::UNREADABLE;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    if (got > MAX_FILE_BYTES) {
        error = tooLarge;
        return FileRead::DAMAGED;
    }
    return decode(text, out, &error) ? FileRead::OK : FileRead::DAMAGED;
}

void LocalStore::take(Decoded&& decoded, std::string&& text) {
    values_ = std::move(decoded.values);
    generation_ = decoded.generation;
    diskGeneration_->store(decoded.generation);
    commit_ = std::move(decoded.commit);
    readText_ = std::move(text);
    state_ = OpenState::READ;
    for (const auto& fault : decoded.valueFaults) {
        log::warn("store \"" + name_ + "\": " + fault + "; that value reads as absent");
    }
    if (!decoded.valueFaults.empty()) markRepaired();
}

void LocalStore::loadFromDisk() {
    const std::string path = filePath();
    std::string text, error;
    Decoded decoded;
    switch (readFile(path, text, decoded, error)) {
        case FileRead::MISSING: return;  // a first start
        case FileRead::OK: take(std::move(decoded), std::move(text)); return;
        case FileRead::UNREADABLE:
            state_ = OpenState::BLOCKED;
            log::error("store \"" + name_ + "\": cannot read " + path + ": " + error +
                       "; the file is left alone and this run will not save to it");
            return;
        case FileRead::DAMAGED: break;
    }
    // Never overwrite what we cannot read: keep it aside for the player (or us) to recover.
    const std::string aside = freeName(path + ".corrupt-" + stamp_);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        state_ = OpenState::SET_ASIDE;
        setAsidePath_ = aside;
        log::error("store \"" + name_ + "\": " + path + " is damaged (it " + error + "); it was moved to " + aside +
                   " and the store starts empty");
    } else {
        state_ = OpenState::BLOCKED;
        log::error("store \"" + name_ + "\": " + path + " is damaged (it " + error + ") and could not be moved aside (" +
                   std::strerror(errno) + "); the file is left alone and this run will not save to it");
    }
}

void LocalStore::markRepaired() {
    if (state_ != OpenState::READ && state_ != OpenState::REPAIRED) return;
    state_ = OpenState::REPAIRED;
    keepCopyAsRead();
}

bool LocalStore::keepCopyAsRead() {
    if (!keptCopyPath_.empty()) return true;
    if (readText_.empty()) {
        log::warn("store \"" + name_ + "\": no copy of the file as it was read could be kept");
        return false;
    }
    const std::string copy = freeName(filePath() + ".kept-" + stamp_);
    std::string error;
    if (!writeNew(copy, readText_, error)) {
        log::error("store \"" + name_ + "\": could not keep a copy of " + filePath() + ": " + error);
        return false;
    }
    syncDir(saveDir());
    keptCopyPath_ = copy;
    log::warn("store \"" + name_ + "\": the file as it was read is kept at " + copy);
    return true;
}

}  // namespace platform
