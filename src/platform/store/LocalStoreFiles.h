#pragma once
// What the store's files share: the registry of open stores, and writing, syncing and naming
// files in the save folder. Private to the store.
#include <atomic>
#include <map>
#include <memory>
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
    int lockFd = -1;
    std::string lockedDir;
    std::atomic<unsigned> tempCounter{0};  // also counted on the writer thread
};
Registry& registry();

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
// Returns the temporary's name, empty (with `error`) when it could not be written whole.
std::string writeTemp(const std::string& path, const std::string& text, std::string& error);
// A new file with `text`, whole or not at all.
bool writeNew(const std::string& path, const std::string& text, std::string& error);
// The file's present version becomes its ".prev"; with no file, an older ".prev" must not stay.
void keepPrevious(const std::string& path);
// Temporary files left by a program that died while saving; only the lock holder may remove them.
void removeStaleTemporaries(const std::vector<LocalStore*>& stores);

}  // namespace platform::storefiles
