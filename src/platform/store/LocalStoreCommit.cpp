// Committing a set of stores as one save, and bringing a set that a crash cut short back to one.
#include "platform/store/LocalStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/store/LocalStoreFiles.h"
#include "platform/store/LocalStoreWriter.h"

namespace platform {

using namespace storefiles;

// After a crash between the renames of one commit, the stores renamed already are a generation
// ahead. Every temporary file was written whole before the first rename, so the others are
// finished from theirs; where one is missing (a rename that failed), the stores ahead go back to
// their ".prev", which holds the commit the others are at. A store that was damaged or lost is
// taken back to its ".prev" where that makes one save with the others.
void LocalStore::bringBackToOneCommit(const std::vector<LocalStore*>& stores) {
    std::vector<LocalStore*> lost;
    for (auto* s : stores) {
        if (s->state_ == OpenState::BLOCKED) return;  // the set will not write
        if (s->state_ == OpenState::SET_ASIDE || (s->state_ == OpenState::NEW && exists(s->filePath() + ".prev")))
            lost.push_back(s);
    }
    if (!lost.empty()) {
        // The damaged file's partners must stay restorable with it, from the same moment.
        for (auto* s : stores)
            if (s->state_ == OpenState::READ || s->state_ == OpenState::REPAIRED) s->keepCopyAsRead();
        if (restoreFromPrevious(stores, lost)) return;
        for (auto* s : lost) {
            // What may be the only whole copy of this store stays as it is until the player has
            // saved on top of the empty store, and a copy of it is kept beyond that.
            s->previousHeld_->store(true);
            std::string text, error;
            if (readPlainFile(s->filePath() + ".prev", MAX_FILE_BYTES, false, text, error) == ReadResult::OK &&
                !text.empty())
                s->keepCopy(text, s->filePath() + ".prev.kept-" + s->stamp_, s->keptPreviousPath_);
        }
        return;
    }
    if (stores.size() < 2) return;
    const LocalStore* high = stores.front();
    for (auto* s : stores)
        if (s->generation_ > high->generation_) high = s;
    if (std::all_of(stores.begin(), stores.end(), [&](const LocalStore* s) { return s->sameSave(*high); })) return;

    const uint64_t newest = high->generation_;
    const std::string newestCommit = high->commit_;
    bool finished = true;
    for (auto* s : stores)
        if (!s->sameSave(*high) && !s->finishFromTemporary(newest, newestCommit)) finished = false;
    if (finished) {
        log::warn("store \"" + high->name_ + "\": save " + std::to_string(newest) +
                  " was cut short after some of its stores were written; it was finished from its temporary files");
        return;
    }
    const LocalStore* low = stores.front();
    for (auto* s : stores)
        if (s->generation_ < low->generation_) low = s;
    const uint64_t target = low->generation_;
    const std::string targetCommit = low->commit_;
    bool mixed = false;
    for (auto* s : stores) {
        if (s->generation_ == target && s->commit_ == targetCommit) continue;
        const uint64_t ahead = s->generation_;
        if (s->rollBackTo(target, targetCommit)) {
            log::warn("store \"" + s->name_ + "\": its save " + std::to_string(ahead) +
                      " did not reach the other stores saved with it; it is back at save " + std::to_string(target));
        } else {
            mixed = true;
        }
    }
    if (mixed) {
        std::string names;
        for (auto* s : stores) names += (names.empty() ? "\"" : ", \"") + s->name_ + "\" (" + std::to_string(s->generation_) + ")";
        log::error("stores " + names + " come from different saves and cannot be brought back to one; each is used as it is");
        // The player is told; what each file held stays at hand.
        for (auto* s : stores) {
            s->mixed_ = true;
            s->keepCopyAsRead();
        }
    }
}

// The newest save that every store of the set can give: the one the readable stores are at, when
// the previous version of each lost store holds it, or else the one all previous versions hold.
bool LocalStore::restoreFromPrevious(const std::vector<LocalStore*>& stores, const std::vector<LocalStore*>& lost) {
    struct Previous {
        bool whole = false;
        Decoded decoded;
        std::string text;
    };
    std::vector<Previous> prev(stores.size());
    for (std::size_t i = 0; i < stores.size(); ++i) {
        std::string error;
        prev[i].whole = readFile(stores[i]->filePath() + ".prev", prev[i].text, prev[i].decoded, error) == FileRead::OK;
    }
    auto isLost = [&](const LocalStore* s) { return std::find(lost.begin(), lost.end(), s) != lost.end(); };
    auto holds = [](const Previous& p, uint64_t generation, const std::string& commit) {
        return p.whole && p.decoded.generation == generation && p.decoded.commit == commit;
    };
    // A save every store can give, from its file or from its previous version; lost ones only
    // from the latter.
    auto everyStoreGives = [&](uint64_t generation, const std::string& commit) {
        for (std::size_t i = 0; i < stores.size(); ++i) {
            const LocalStore* s = stores[i];
            const bool fromFile = !isLost(s) && s->generation_ == generation && s->commit_ == commit;
            if (!fromFile && !holds(prev[i], generation, commit)) return false;
        }
        return true;
    };
    const LocalStore* readable = nullptr;
    for (auto* s : stores)
        if (!isLost(s)) readable = s;
    uint64_t generation = 0;
    std::string commit;
    if (readable && everyStoreGives(readable->generation_, readable->commit_)) {
        generation = readable->generation_;
        commit = readable->commit_;
    } else if (prev.front().whole && everyStoreGives(prev.front().decoded.generation, prev.front().decoded.commit)) {
        generation = prev.front().decoded.generation;
        commit = prev.front().decoded.commit;
    } else {
        return false;
    }

    for (std::size_t i = 0; i < stores.size(); ++i) {
        LocalStore* s = stores[i];
        if (!isLost(s) && s->generation_ == generation && s->commit_ == commit) continue;
        // Put back on disk at once, the previous version staying beside it: a crash before the
        // next save finds the set whole.
        const uint64_t onDisk = s->diskGeneration_->load();
        std::string error;
        const bool written = writeNew(s->filePath(), prev[i].text, error);
        if (written) syncDir(saveDir());
        else log::error("store \"" + s->name_ + "\": " + error + "; its previous version is used from memory");
        s->take(std::move(prev[i].decoded), std::move(prev[i].text));
        if (!written) s->diskGeneration_->store(isLost(s) ? 0 : onDisk);
        if (isLost(s)) s->state_ = OpenState::RESTORED;
        else s->rolledBack_ = true;
        s->previousHeld_->store(true);
        log::warn("store \"" + s->name_ + "\": " + (isLost(s) ? "its file was damaged or lost; " : "") +
                  "it is back at save " + std::to_string(generation) + " from its previous version, with the other stores of that save");
    }
    return true;
}

bool LocalStore::finishFromTemporary(uint64_t generation, const std::string& commit) {
    const std::string path = filePath();
    const std::string prefix = std::filesystem::path(path).filename().string() + ".tmp-";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(saveDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        const std::string tmp = it->path().string();
        std::string text, error;
        Decoded decoded;
        if (readFile(tmp, text, decoded, error, true) != FileRead::OK || decoded.generation != generation ||
            decoded.commit != commit)
            continue;
        // The present file stays as the previous version, as a finished commit would have left it.
        keepPrevious(path);
        if (::rename(tmp.c_str(), path.c_str()) != 0) return false;
        syncDir(saveDir());
        take(std::move(decoded), std::move(text));
        return true;
    }
    return false;
}

bool LocalStore::rollBackTo(uint64_t generation, const std::string& commit) {
    const std::string path = filePath();
    const std::string prev = path + ".prev";
    std::string text, error;
    Decoded decoded;
    if (readFile(prev, text, decoded, error) != FileRead::OK || decoded.generation != generation ||
        decoded.commit != commit)
        return false;
    if (::rename(prev.c_str(), path.c_str()) != 0) return false;
    syncDir(saveDir());
    take(std::move(decoded), std::move(text));
    rolledBack_ = true;
    return true;
}

bool LocalStore::flush() {
    if (!flushInBackground()) return false;
    return storefiles::waitForWrites();
}

LocalStore::WriteReport LocalStore::lastWrite() { return storefiles::lastWrite(); }

bool LocalStore::flushInBackground(std::string failureNote, bool playersOwn) {
    std::vector<std::shared_ptr<LocalStore>> held;
    std::vector<LocalStore*> stores;
    for (const auto& member : set_) {
        if (auto s = member.lock()) {
            stores.push_back(s.get());
            held.push_back(std::move(s));
        }
    }
    if (std::find(stores.begin(), stores.end(), this) == stores.end()) stores.assign(1, this);
    return commit(stores, std::move(failureNote), playersOwn);
}

bool LocalStore::waitForWrites() { return storefiles::waitForWrites(); }

bool LocalStore::commit(const std::vector<LocalStore*>& stores, std::string failureNote, bool playersOwn) {
    auto& reg = registry();
    for (auto* s : stores) ++s->flushCount_;
    for (auto* s : stores) {
        if (s->isWriteBlocked()) {
            log::warnOnce("store \"" + stores.front()->name_ + "\": not saved, " + s->filePath() +
                          " could not be read and is kept as it was");
            return false;
        }
    }
    Commit c;
    c.dir = saveDir();
    c.stopAfterSteps = reg.stopAfterSteps == 0 ? static_cast<int>(stores.size()) + 1 : reg.stopAfterSteps;
    c.killAtStop = reg.killAtStop;
    reg.stopAfterSteps = -1;
    c.failureNote = std::move(failureNote);

    // The values in memory are this commit's from now on: a commit that fails is followed by a
    // newer one, never by the same generation twice.
    for (auto* s : stores) c.generation = std::max(c.generation, s->generation_);
    ++c.generation;
    const std::string commitId = std::to_string(::getpid()) + "-" + std::to_string(++reg.tempCounter) + "-" +
                                 std::to_string(static_cast<long long>(std::time(nullptr)));
    c.files.reserve(stores.size());
    for (auto* s : stores) {
        c.files.push_back({s->name_, s->filePath(), encode(s->values_, c.generation, commitId), s->diskGeneration_,
                           s->previousHeld_, playersOwn});
        s->generation_ = c.generation;
        s->commit_ = commitId;
        s->readText_ = std::string();
    }
    handOver(std::move(c));
    return true;
}

}  // namespace platform

namespace platform::storefiles {

LocalStore::WriteFault writeCommit(const Commit& c) {
    using Fault = LocalStore::WriteFault;
    const std::string& first = c.files.front().name;
    std::string error;
    if (const Fault fault = checkLockedFolder(c.dir, error); fault != Fault::NONE) {
        log::warnOnce("store \"" + first + "\": " + error);
        return fault;
    }
    if (!makeDirs(c.dir)) {
        const int err = errno;
        log::warnOnce("store \"" + first + "\": cannot create the save folder " + c.dir + ": " + std::strerror(err));
        return faultOf(err);
    }
    int step = 0;
    auto stopsHere = [&] {
        if (++step != c.stopAfterSteps) return false;
        if (c.killAtStop) ::raise(SIGKILL);
        log::warn("store \"" + first + "\": the commit stopped after step " + std::to_string(step) + " (test hook)");
        return true;
    };
    auto name = [](const CommitFile& f) { return std::filesystem::path(f.path).filename().string(); };

    bool whole = true;
    for (const auto& f : c.files) whole = whole && f.diskGeneration->load() == c.files.front().diskGeneration->load();

    std::vector<std::string> temps(c.files.size());
    auto dropTemps = [&] {
        for (auto& t : temps)
            if (!t.empty()) ::unlink(t.c_str());
    };
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        int err = 0;
        temps[i] = writeTemp(c.files[i].path, c.files[i].text, error, &err);
        if (temps[i].empty()) {
            dropTemps();
            log::warnOnce("store \"" + c.files[i].name + "\": " + error);
            return faultOf(err);
        }
        traceStep("temp " + name(c.files[i]));
        if (stopsHere()) return Fault::NOT_WRITABLE;
    }
    // A rollback must land on a commit that every store reached: the previous versions are only
    // renewed from a set that is whole on disk, and they reach the disk before any file they
    // stand in for is replaced.
    if (whole) {
        bool kept = false;
        for (const auto& f : c.files) {
            if (f.previousHeld->load()) continue;
            keepPrevious(f.path);
            traceStep("prev " + name(f));
            kept = true;
        }
        if (kept) {
            syncDir(c.dir);
            traceStep("sync");
        }
    }
    if (stopsHere()) return Fault::NOT_WRITABLE;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const CommitFile& f = c.files[i];
        if (::rename(temps[i].c_str(), f.path.c_str()) != 0) {
            const int err = errno;
            dropTemps();
            log::warnOnce("store \"" + f.name + "\": cannot replace " + f.path + ": " + std::strerror(err));
            return faultOf(err);
        }
        temps[i].clear();
        traceStep("rename " + name(f));
        // The rename itself must reach the disk before the next one.
        syncDir(c.dir);
        traceStep("sync");
        f.diskGeneration->store(c.generation);
        if (f.playersOwn) f.previousHeld->store(false);
        if (stopsHere()) return Fault::NOT_WRITABLE;
    }
    return Fault::NONE;
}

}  // namespace platform::storefiles
