// The writer thread: commits applied one after another, in the order they were handed over.
#include "platform/store/LocalStoreWriter.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/FrameWake.h"
#include "platform/core/Log.h"
#include "platform/store/LocalStoreFiles.h"

namespace platform::storefiles {

namespace {

bool sameSet(const Commit& a, const Commit& b) {
    if (a.dir != b.dir || a.files.size() != b.files.size()) return false;
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        if (a.files[i].diskGeneration != b.files[i].diskGeneration || a.files[i].path != b.files[i].path) return false;
    }
    return true;
}

class Writer {
public:
    Writer() : thread_([this] { run(); }) {}
    // Writes what is still queued, then ends the thread.
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void handOver(Commit&& commit) {
        Commit replaced;  // freed outside the lock
        {
            std::lock_guard lock(mutex_);
            if (!queue_.empty() && sameSet(queue_.back(), commit)) {
                // A test hook set for the older commit stays with the one that is written.
                if (commit.stopAfterSteps < 0) {
                    commit.stopAfterSteps = queue_.back().stopAfterSteps;
                    commit.killAtStop = queue_.back().killAtStop;
                }
                replaced = std::move(queue_.back());
                queue_.back() = std::move(commit);
            } else {
                queue_.push_back(std::move(commit));
            }
        }
        wake_.notify_one();
    }

    bool wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
        return report_.fault == LocalStore::WriteFault::NONE;
    }

    LocalStore::WriteReport report() {
        std::lock_guard lock(mutex_);
        return report_;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            Commit commit = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            const LocalStore::WriteFault fault = writeCommit(commit);
            if (fault != LocalStore::WriteFault::NONE && !commit.failureNote.empty()) log::warn(commit.failureNote);
            commit = Commit();
            lock.lock();
            busy_ = false;
            ++report_.finished;
            report_.fault = fault;
            if (queue_.empty()) idle_.notify_all();
            lock.unlock();
            wakeMainLoop();  // the game tells the player what became of the save
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Commit> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    LocalStore::WriteReport report_;
    std::thread thread_;  // last: starts once everything above is set up
};

// Handed over to and waited for from the game's thread only.
Writer* current = nullptr;
Writer* leftByParent = nullptr;  // a forked child's copy of its parent's writer, kept, never used

void finishAtExit() {
    delete current;
    current = nullptr;
}

Writer& writer() {
    if (!current) {
        static const bool hooked = [] {
            // What the writer uses must outlive it: made before the exit hook is registered, so
            // destroyed after it has run.
            registry();
            std::atexit(finishAtExit);
            // A forked child has no writer thread, and the parent's lock may have been held when
            // it forked: the child leaves that writer alone (never freed) and starts its own.
            pthread_atfork(nullptr, nullptr, [] {
                if (current) leftByParent = current;
                current = nullptr;
            });
            return true;
        }();
        (void)hooked;
        current = new Writer();
    }
    return *current;
}

}  // namespace

void handOver(Commit&& commit) { writer().handOver(std::move(commit)); }

bool waitForWrites() { return current ? current->wait() : true; }

LocalStore::WriteReport lastWrite() { return current ? current->report() : LocalStore::WriteReport{}; }

}  // namespace platform::storefiles
