#pragma once
// The store's writer thread: a commit is encoded on the game's thread and handed over here, where
// its files are written, synced and renamed, so that no frame waits on the disk. Private to the
// store.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/LocalStore.h"

namespace platform::storefiles {

// One store's part of a commit: its file and the text that replaces it.
struct CommitFile {
    std::string name;  // the store's, for messages
    std::string path;
    std::string text;  // encoded with the commit's generation and id
    // The generation of the file on disk now: set when the store is read, then by the writer alone.
    std::shared_ptr<std::atomic<uint64_t>> diskGeneration;
    // While set, the file's previous version is not renewed; a commit of the player's own that
    // reached the disk clears it.
    std::shared_ptr<std::atomic<bool>> previousHeld;
    bool playersOwn = true;
};

// A set's whole commit, with all the disk work needs: the writer never touches a store.
struct Commit {
    std::vector<CommitFile> files;  // in the set's order
    std::string dir;
    uint64_t generation = 0;
    int stopAfterSteps = -1;  // test hook: stop (or die, with killAtStop) after this step
    bool killAtStop = false;
    std::string failureNote;  // logged as well when the commit does not reach the disk whole
};

// The commit's disk steps, in the order that keeps the set restorable at any moment: the folder
// checked to be the locked one, every temporary file written and synced, the previous versions
// kept and the folder synced, then each file renamed into place with a folder sync after each
// rename. NONE when every file was written whole.
LocalStore::WriteFault writeCommit(const Commit& commit);

// Queues the commit behind those handed over before it. One still waiting for its turn is
// replaced when a newer one of the same set comes: the newer snapshot holds everything.
void handOver(Commit&& commit);
// Blocks until every commit handed over has been written or has failed. Returns whether the last
// commit that finished was written whole (true when there was none).
bool waitForWrites();
LocalStore::WriteReport lastWrite();

}  // namespace platform::storefiles
