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

// Returns the stores in the order of `names`. A name that is already open gives the same object
// without reading its file again, so its changes in memory stay.
std::vector<std::shared_ptr<LocalStore>> LocalStore::openTogether(const std::vector<std::string>& names) {
    auto& reg = registry();
    std::vector<std::shared_ptr<LocalStore>> out;
    std::vector<LocalStore*> fresh;
    // One stamp for the whole call, so files set aside or copied from stores opened together carry
    // the same mark.
    const std::string stamp = stampNow();
    // A store is read from its file: what was handed to the writer must be there first.
    for (const auto& name : names) {
        // One name that must be read is enough to wait, and one wait serves them all.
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
    // Only a set read entirely from disk in this call is brought to one commit. If one of its
    // stores was already open, its values in memory may have moved on from its file, and both
    // steps are skipped.
    if (fresh.size() == names.size()) {
        bringBackToOneCommit(fresh);
        removeStaleTemporaries(fresh);
    }
    return out;
}

void LocalStore::setSaveDir(const std::string& dir) {
    registry().saveDirOverride = dir.empty() ? std::string() : stripSlash(dir);
    // Forgets the resolved folder, so the next saveDir() works it out anew. Open stores follow,
    // since filePath() asks each time, but the lock does not move until lockSaveDir is called.
    registry().saveDir.clear();
}

const std::string& LocalStore::saveDir() {
    auto& reg = registry();
    // The first answer is kept, so later changes to the environment have no effect until
    // setSaveDir clears it. The order is override, environment variable, SDL's folder, then a path
    // under HOME.
    if (!reg.saveDir.empty()) return reg.saveDir;
    if (!reg.saveDirOverride.empty()) {
        reg.saveDir = reg.saveDirOverride;
    } else if (const char* env = std::getenv("GLOAMSTEAD_SAVE_DIR"); env && *env) {
        reg.saveDir = stripSlash(env);
    } else if (char* pref = SDL_GetPrefPath("Gloamstead", "Gloamstead")) {
        reg.saveDir = stripSlash(pref);
        // SDL allocated the string, so it is freed with SDL's own call once copied.
        SDL_free(pref);
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME the path starts at the current directory.
        reg.saveDir = std::string(home && *home ? home : ".") + "/.local/share/Gloamstead/Gloamstead";
    }
    return reg.saveDir;
}

namespace {

// Opens and locks the folder; the descriptor, or -1 with `err` (EWOULDBLOCK: another program has it).
int openLocked(const std::string& dir, int& err) {
    // Not inherited by programs the game starts (a browser), so the lock ends with the game.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // LOCK_NB makes a held lock fail at once instead of blocking the game until the other one
    // ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may change errno.
        err = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LocalStore::SaveDirLock LocalStore::lockSaveDir(std::string* error) {
    auto& reg = registry();
    const std::string dir = saveDir();
    std::lock_guard lock(reg.lockMutex);
    // More than a shortcut: flock treats a second descriptor of the same folder as a rival, even
    // within one process, so locking again would report our own lock as another game's.
    if (reg.lockFd >= 0 && reg.lockedDir == dir) return SaveDirLock::HELD;
    auto refuse = [&](SaveDirLock why, const std::string& text) {
        if (error) *error = text;
        return why;
    };
    if (!makeDirs(dir)) return refuse(SaveDirLock::UNAVAILABLE, "cannot create " + dir + ": " + std::strerror(errno));
    int err = 0;
    const int fd = openLocked(dir, err);
    if (fd < 0) {
        if (err == EWOULDBLOCK) return refuse(SaveDirLock::IN_USE, "another running game holds " + dir);
        return refuse(SaveDirLock::UNAVAILABLE, "cannot lock " + dir + ": " + std::strerror(err));
    }
    // The old lock goes only after the new one is held, so a failed move to another folder leaves
    // the old lock in place.
    if (reg.lockFd >= 0) ::close(reg.lockFd);
    reg.lockFd = fd;
    reg.lockedDir = dir;
    // A newly taken lock lets saving go on after checkLockedFolder had stopped it.
    reg.savingStopped = false;
    return SaveDirLock::HELD;
}

bool LocalStore::holdsSaveDirLock() {
    auto& reg = registry();
    const std::string& dir = saveDir();
    std::lock_guard lock(reg.lockMutex);
    // Both parts count: after setSaveDir names another folder, the descriptor is still open but
    // guards the old one.
    return reg.lockFd >= 0 && reg.lockedDir == dir;
}

namespace storefiles {

// Makes sure the lock still guards the folder found at this path. A lock belongs to the folder
// itself, not to its name: if the folder is deleted and made again, our lock stays on the old one
// and another game could lock the new one. In that case the folder is created if needed and locked
// afresh.
LocalStore::WriteFault checkLockedFolder(const std::string& dir, std::string& error) {
    auto& reg = registry();
    std::lock_guard lock(reg.lockMutex);
    // Once set, this refuses every later call, even if the other game has since ended, until
    // lockSaveDir takes a new lock.
    if (reg.savingStopped) {
        error = "another running game holds the save folder " + dir + "; this run saves no more";
        return LocalStore::WriteFault::NOT_WRITABLE;
    }
    // A folder that could not be locked at all has no lock to keep.
    if (reg.lockFd < 0 || reg.lockedDir != dir) return LocalStore::WriteFault::NONE;
    struct stat held, named;
    // Device and inode together identify a folder, so equal pairs mean the path still leads to the
    // one we locked. A failing stat, as when the folder is gone, counts as a difference.
    if (::fstat(reg.lockFd, &held) == 0 && ::stat(dir.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return LocalStore::WriteFault::NONE;
    log::warnOnce("the save folder " + dir + " was removed or replaced while the game ran; it is made again and locked");
    if (!makeDirs(dir)) {
        // Copied first, since building the message may change errno before faultOf reads it.
        const int err = errno;
        error = "cannot create the save folder " + dir + ": " + std::strerror(err);
        return faultOf(err);
    }
    int err = 0;
    const int fd = openLocked(dir, err);
    if (fd < 0) {
        if (err != EWOULDBLOCK) {
            error = "cannot lock the save folder " + dir + ": " + std::strerror(err);
            return LocalStore::WriteFault::NOT_WRITABLE;
        }
        // Another game started on the new folder: two games must never write into one.
        reg.savingStopped = true;
        error = "another running game holds the save folder " + dir + ", made anew while this one ran; this run saves no more";
        return LocalStore::WriteFault::NOT_WRITABLE;
    }
    ::close(reg.lockFd);
    // lockedDir needs no change: the path is the same, only the folder behind it is new.
    reg.lockFd = fd;
    return LocalStore::WriteFault::NONE;
}

}  // namespace storefiles

// Finds out by writing a small real file, so it reports the fault an actual write meets, such as a
// full disk, and not just what permissions promise. The probe is removed again.
LocalStore::WriteFault LocalStore::tryWriting(const std::string& dir, std::string* error) {
    std::string why;
    int err = 0;
    const std::string probe = writeTemp(stripSlash(dir) + "/.write-probe", "ok", why, &err, false);
    if (probe.empty()) {
        if (error) *error = why;
        return faultOf(err);
    }
    ::unlink(probe.c_str());
    return WriteFault::NONE;
}

void LocalStore::failWritesForTests(int err) { registry().failWritesWith = err; }

std::vector<std::string> LocalStore::traceCommitsForTests(bool on) {
    auto& reg = registry();
    std::lock_guard lock(reg.traceMutex);
    std::vector<std::string> last = std::move(reg.trace);
    // A moved-from vector has no promised content, so it is emptied before new steps are recorded.
    reg.trace.clear();
    reg.tracing = on;
    return last;
}

void LocalStore::closeAll() {
    // Waits before forgetting the stores, because the next open reads the files again. Callers may
    // still hold the old objects, and opening the same name then gives a separate one.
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
    reg.failWritesWith = 0;
    // Also throws away the steps recorded so far. It takes the trace mutex itself, and runs before
    // the lock mutex is taken below.
    traceCommitsForTests(false);
    std::lock_guard lock(reg.lockMutex);
    if (reg.lockFd >= 0) ::close(reg.lockFd);
    reg.lockFd = -1;
    reg.lockedDir.clear();
    reg.savingStopped = false;
}

// 0 stops before the first rename; -1 means no stop and is also what resetForTests restores.
void LocalStore::failNextRename(bool fail) { stopNextCommitForTests(fail ? 0 : -1); }

void LocalStore::stopNextCommitForTests(int steps, bool kill) {
    // 0 stands for "just before the first rename", whatever the number of stores.
    registry().stopAfterSteps = steps;
    registry().killAtStop = kill;
}

std::string LocalStore::filePath() const { return saveDir() + "/" + fileNameFor(name_); }

StoreValue LocalStore::get(const std::string& key) const {
    auto it = values_.find(key);
    // An absent key reads as a default StoreValue, not as an error.
    return it == values_.end() ? StoreValue() : it->second;
}

bool LocalStore::has(const std::string& key) const {
    auto it = values_.find(key);
    // A key holding null counts as absent here, although keys() still lists it.
    return it != values_.end() && !it->second.isNull();
}

// Like remove and clear, this changes only the values in memory; the file is untouched.
void LocalStore::set(const std::string& key, StoreValue value) { values_[key] = std::move(value); }
void LocalStore::remove(const std::string& key) { values_.erase(key); }
void LocalStore::clear() { values_.clear(); }

std::vector<std::string> LocalStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& kv : values_) out.push_back(kv.first);
    return out;
}

// Sorts the outcome by what loadFromDisk may do with the file: UNREADABLE says nothing about its
// content, so it must stay in place, while DAMAGED means it can be set aside. The raw text is
// handed back too, for a later copy.
LocalStore::FileRead LocalStore::readFile(const std::string& path, std::string& text, Decoded& out,
                                          std::string& error, bool noFollow) {
    switch (readPlainFile(path, MAX_FILE_BYTES, noFollow, text, error)) {
        case ReadResult::MISSING: return FileRead::MISSING;
        case ReadResult::FAILED: return FileRead::UNREADABLE;
        case ReadResult::NOT_PLAIN: return FileRead::DAMAGED;
        case ReadResult::TOO_LARGE:
            // Worded to follow "it" in the caller's log line. Shifting by 20 turns bytes into
            // megabytes: 8388608 gives 8.
            error = "is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB";
            return FileRead::DAMAGED;
        case ReadResult::OK: break;
    }
    return decode(text, out, &error) ? FileRead::OK : FileRead::DAMAGED;
}

void LocalStore::take(Decoded&& decoded, std::string&& text) {
    values_ = std::move(decoded.values);
    generation_ = decoded.generation;
    diskGeneration_->store(decoded.generation);
    commit_ = std::move(decoded.commit);
    // The text and the READ state must be in place before markRepaired below, which does nothing
    // in other states and copies this very text.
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
            // The content may be sound and only out of reach for now, so it is neither moved nor
            // replaced.
            state_ = OpenState::BLOCKED;
            log::error("store \"" + name_ + "\": cannot read " + path + ": " + error +
                       "; the file is left alone and this run will not save to it");
            return;
        case FileRead::DAMAGED: break;
    }
    // Never overwrite what we cannot read: keep it aside for the player (or us) to recover.
    const std::string aside = freeName(path + ".corrupt-" + stamp_);
    // Renaming keeps every byte and frees the path, so the store can start empty and save there
    // without touching the damaged file.
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        state_ = OpenState::SET_ASIDE;
        setAsidePath_ = aside;
        log::error("store \"" + name_ + "\": " + path + " is damaged (it " + error + "); it was moved to " + aside +
                   " and the store starts empty");
    } else {
        // The damaged file still holds the path, so a save would destroy it.
        state_ = OpenState::BLOCKED;
        log::error("store \"" + name_ + "\": " + path + " is damaged (it " + error + ") and could not be moved aside (" +
                   std::strerror(errno) + "); the file is left alone and this run will not save to it");
    }
}

void LocalStore::markRepaired() {
    // A BLOCKED or SET_ASIDE store keeps its state, since REPAIRED would hide what happened to its
    // file.
    if (state_ != OpenState::READ && state_ != OpenState::REPAIRED) return;
    state_ = OpenState::REPAIRED;
    keepCopyAsRead();
}

bool LocalStore::keepCopyAsRead() {
    // One copy per opening is enough: it holds the text as first read, whatever is repaired later.
    if (!keptCopyPath_.empty()) return true;
    if (readText_.empty()) {
        log::warn("store \"" + name_ + "\": no copy of the file as it was read could be kept");
        return false;
    }
    return keepCopy(readText_, filePath() + ".kept-" + stamp_, keptCopyPath_);
}

bool LocalStore::keepCopy(const std::string& text, const std::string& base, std::string& kept) {
    if (!kept.empty()) return true;
    const std::string copy = freeName(base);
    std::string error;
    if (!writeNew(copy, text, error)) {
        log::error("store \"" + name_ + "\": could not keep a copy beside " + filePath() + ": " + error);
        return false;
    }
    // Syncs the folder as well, so the new file's name survives a power cut and not only its
    // content.
    syncDir(saveDir());
    // Set only on success, so a failed attempt can be made again, while a later call after success
    // returns at once.
    kept = copy;
    log::warn("store \"" + name_ + "\": a copy of the file as it was found is kept at " + copy);
    return true;
}

}  // namespace platform
