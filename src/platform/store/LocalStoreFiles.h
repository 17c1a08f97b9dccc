#pragma once
// What the store's files share: the registry of open stores, and writing, syncing and naming
// files in the save folder. Private to the store.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/store/LocalStore.h"

namespace platform::storefiles {

struct Registry {
    std::map<std::string, std::shared_ptr<LocalStore>> open;
    std::string saveDirOverride;
    std::string saveDir;
    int stopAfterSteps = -1;
    bool killAtStop = false;
    // The save folder's lock: taken on the game's thread, taken anew by the writer when the
    // folder was replaced under it.
    std::mutex lockMutex;
    int lockFd = -1;
    std::string lockedDir;
    bool savingStopped = false;  // the folder was replaced and another program holds it
    std::atomic<unsigned> tempCounter{0};  // also counted on the writer thread
    std::atomic<int> failWritesWith{0};    // test hook: every file written fails with this errno
    std::mutex traceMutex;
    bool tracing = false;  // test hook: the disk steps of commits are written down in `trace`
    std::vector<std::string> trace;
};
Registry& registry();
// Test hook: writes down one disk step of a commit.
void traceStep(const std::string& step);

// What the player is told about an error of a file written: a full disk, or anything else.
LocalStore::WriteFault faultOf(int err);
// Before a commit: the folder the lock is held on must still be the one the path names. One
// that was removed or replaced is made again and locked anew; NOT_WRITABLE (with `error`) when
// that fails, and for good once another program holds the new folder.
LocalStore::WriteFault checkLockedFolder(const std::string& dir, std::string& error);

// File names come from store names: keep letters and digits, escape the rest, so a name can
// never point outside the save folder.
std::string fileNameFor(const std::string& name);
bool makeDirs(const std::string& dir);
bool exists(const std::string& path);
// `base`, or `base-1`, `base-2`... whichever is free.
std::string freeName(const std::string& base);
std::string stampNow();
std::string stripSlash(std::string s);
void syncDir(const std::string& dir);
// Temporary files carry the process id and a counter, and are never opened over an existing
// file: a second program on the same folder can never truncate one that is being written.
// Returns the temporary's name, empty (with `error`, and its errno in `err`) when it could not
// be written whole. Synced unless `sync` is false.
std::string writeTemp(const std::string& path, const std::string& text, std::string& error, int* err = nullptr,
                      bool sync = true);
// A new file with `text`, whole or not at all.
bool writeNew(const std::string& path, const std::string& text, std::string& error);
// Reads a plain file whole, within `limit` bytes (one more is read, to tell a larger file). A file
// of another kind (a named pipe, a device, a folder) is never waited on nor read, and with
// `noFollow` a symbolic link is not followed either.
enum class ReadResult { MISSING, OK, FAILED, NOT_PLAIN, TOO_LARGE };
ReadResult readPlainFile(const std::string& path, std::size_t limit, bool noFollow, std::string& text,
                         std::string& error);
// The file's present version becomes its ".prev"; with no file, an older ".prev" must not stay.
void keepPrevious(const std::string& path);
// Temporary files left by a program that died while saving; only the lock holder may remove them.
void removeStaleTemporaries(const std::vector<LocalStore*>& stores);

}  // namespace platform::storefiles
