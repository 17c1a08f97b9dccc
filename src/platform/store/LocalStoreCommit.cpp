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
// their ".prev", which holds the commit the others are at.
void LocalStore::bringBackToOneCommit(const std::vector<LocalStore*>& stores) {
    bool anyAside = false;
    for (auto* s : stores) {
        if (s->state_ == OpenState::BLOCKED) return;  // the set will not write
        anyAside = anyAside || s->state_ == OpenState::SET_ASIDE;
    }
    if (anyAside) {
        // The damaged file's partners must stay restorable with it, from the same moment.
        for (auto* s : stores)
            if (s->state_ == OpenState::READ || s->state_ == OpenState::REPAIRED) s->keepCopyAsRead();
        return;
    }
    if (stores.size() < 2) return;
    auto lowest = [&] {
        const LocalStore* low = stores.front();
        for (auto* s : stores)
            if (s->generation_ < low->generation_) low = s;
        return low;
    };
    const LocalStore* high = stores.front();
    for (auto* s : stores)
        if (s->generation_ > high->generation_) high = s;
    if (lowest()->generation_ == high->generation_) return;

    const uint64_t newest = high->generation_;
    const std::string newestCommit = high->commit_;
    bool finished = true;
    for (auto* s : stores)
        if (s->generation_ != newest && !s->finishFromTemporary(newest, newestCommit)) finished = false;
    if (finished) {
        log::warn("store \"" + high->name_ + "\": save " + std::to_string(newest) +
                  " was cut short after some of its stores were written; it was finished from its temporary files");
        return;
    }
    const uint64_t target = lowest()->generation_;
    const std::string targetCommit = lowest()->commit_;
    bool mixed = false;
    for (auto* s : stores) {
        if (s->generation_ == target) continue;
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
    }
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
        if (readFile(tmp, text, decoded, error) != FileRead::OK || decoded.generation != generation ||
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

bool LocalStore::flushInBackground(std::string failureNote) {
    std::vector<std::shared_ptr<LocalStore>> held;
    std::vector<LocalStore*> stores;
    for (const auto& member : set_) {
        if (auto s = member.lock()) {
            stores.push_back(s.get());
            held.push_back(std::move(s));
        }
    }
    if (std::find(stores.begin(), stores.end(), this) == stores.end()) stores.assign(1, this);
    return commit(stores, std::move(failureNote));
}

bool LocalStore::waitForWrites() { return storefiles::waitForWrites(); }

bool LocalStore::commit(const std::vector<LocalStore*>& stores, std::string failureNote) {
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
        c.files.push_back({s->name_, s->filePath(), encode(s->values_, c.generation, commitId), s->diskGeneration_});
        s->generation_ = c.generation;
        s->commit_ = commitId;
        s->readText_ = std::string();
    }
    handOver(std::move(c));
    return true;
}

}  // namespace platform

namespace platform::storefiles {

bool writeCommit(const Commit& c) {
    const std::string& first = c.files.front().name;
    if (!makeDirs(c.dir)) {
        log::warnOnce("store \"" + first + "\": cannot create the save folder " + c.dir + ": " + std::strerror(errno));
        return false;
    }
    int step = 0;
    auto stopsHere = [&] {
        if (++step != c.stopAfterSteps) return false;
        if (c.killAtStop) ::raise(SIGKILL);
        log::warn("store \"" + first + "\": the commit stopped after step " + std::to_string(step) + " (test hook)");
        return true;
    };

    bool whole = true;
    for (const auto& f : c.files) whole = whole && f.diskGeneration->load() == c.files.front().diskGeneration->load();

    std::vector<std::string> temps(c.files.size());
    auto dropTemps = [&] {
        for (auto& t : temps)
            if (!t.empty()) ::unlink(t.c_str());
    };
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        std::string error;
        temps[i] = writeTemp(c.files[i].path, c.files[i].text, error);
        if (temps[i].empty()) {
            dropTemps();
            log::warnOnce("store \"" + c.files[i].name + "\": " + error);
            return false;
        }
        if (stopsHere()) return false;
    }
    // A rollback must land on a commit that every store reached: the previous versions are only
    // renewed from a set that is whole on disk. The folder sync after the first rename makes
    // them durable with it.
    if (whole) {
        for (const auto& f : c.files) keepPrevious(f.path);
    }
    if (stopsHere()) return false;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const CommitFile& f = c.files[i];
        if (::rename(temps[i].c_str(), f.path.c_str()) != 0) {
            const int err = errno;
            dropTemps();
            log::warnOnce("store \"" + f.name + "\": cannot replace " + f.path + ": " + std::strerror(err));
            return false;
        }
        temps[i].clear();
        // The rename itself must reach the disk before the next one.
        syncDir(c.dir);
        f.diskGeneration->store(c.generation);
        if (stopsHere()) return false;
    }
    return true;
}

}  // namespace platform::storefiles
