#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A stored value: null, Boolean, 32-bit int, 64-bit double, string, or a list of values (nested
// lists are the item pools). Ints and doubles stay distinct; doubles round-trip exactly.
class StoreValue {
public:
    using List = std::vector<StoreValue>;
    StoreValue() = default;  // null
    StoreValue(std::nullptr_t) {}
    StoreValue(bool b) : v_(b) {}
    StoreValue(int32_t i) : v_(i) {}
    StoreValue(double d) : v_(d) {}
    StoreValue(const char* s) : v_(std::string(s)) {}
    StoreValue(std::string s) : v_(std::move(s)) {}
    StoreValue(List l) : v_(std::move(l)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int32_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isList() const { return std::holds_alternative<List>(v_); }

    // Typed reads with a fallback when the value is of another type.
    bool asBool(bool fallback = false) const;
    int32_t asInt(int32_t fallback = 0) const;        // doubles are truncated
    double asDouble(double fallback = 0) const;       // ints widen
    std::string asString(const std::string& fallback = "") const;
    const List& asList() const;                       // empty list when not a list
    List& list();                                     // makes it a list if it is not

    bool operator==(const StoreValue& o) const;

private:
    std::variant<std::monostate, bool, int32_t, double, std::string, List> v_;
};

// A named key-value store kept in one file in the save folder. `set` changes memory only; a flush
// writes atomically (a temporary file of this process, fsync, rename, fsync of the folder), so a
// crash at any moment leaves the old or the new file whole. The disk work runs on one writer
// thread: a flush encodes the values on the caller's thread and hands the text over, and commits
// reach the disk in the order they were made. Opening a store, closeAll and resetForTests wait for
// the writes handed over before them; so must anything else that reads the files.
//
// Stores opened together (`openTogether`) are committed as one: every flush writes the same
// generation number and commit id into all of them, writes every temporary file before it
// renames the first, and keeps each file's previous version beside it (".prev"). Opening a set
// that a crash left between two renames finishes that commit from its temporary files, or else
// takes the stores that are ahead back to their previous versions. Stores of one generation but
// different commits are no more one save than stores of different generations.
//
// Reading is bounded (file size, nesting depth, text length), and only plain files are read. A
// file that does not parse is moved aside under a timestamped name; the others of its set are
// copied aside under the same time stamp before anything is written over them. The set is then
// put back together from the previous versions where they make one save with it (a lost file
// too), or else the store opens empty and its previous version is left alone until the player
// has saved on top of it. A value that cannot be held (an integer out of range, an unknown
// tagged value) reads as null on its own, and a copy of the file as it was read is kept.
class LocalStore {
public:
    enum class OpenState {
        NEW,        // no file yet
        READ,       // read whole
        REPAIRED,   // read, but some values could not be used; the file as read is kept (keptCopyPath)
        SET_ASIDE,  // did not parse: moved to setAsidePath, the store opened empty
        RESTORED,   // did not parse (moved to setAsidePath) or was lost: its previous version was
                    // taken, with the rest of its set, from the save before
        BLOCKED,    // could not be read or moved aside: left alone, and its set never writes
    };

    static constexpr std::size_t MAX_FILE_BYTES = 4u << 20;
    static constexpr int MAX_DEPTH = 32;
    static constexpr std::size_t MAX_TEXT_BYTES = 64u << 10;
    // Far beyond any number of saves: a file that holds a larger generation did not come from
    // one, and could not be counted on from.
    static constexpr uint64_t MAX_GENERATION = uint64_t(1) << 53;

    // Why the disk work of a commit failed, as far as the player is concerned.
    enum class WriteFault { NONE, DISK_FULL, NOT_WRITABLE };
    struct WriteReport {
        uint64_t finished = 0;  // commits the writer has finished, written whole or not
        WriteFault fault = WriteFault::NONE;  // of the last one
    };
    // What the writer has done so far; safe to ask every frame.
    static WriteReport lastWrite();
    // Writes and removes a small file in `dir`: NONE when the folder takes it.
    static WriteFault tryWriting(const std::string& dir, std::string* error = nullptr);

    // Opens (or creates in memory) the store `name` in the save folder, committed on its own.
    static std::shared_ptr<LocalStore> open(const std::string& name);
    // Opens stores that are always committed as one, in this order.
    static std::vector<std::shared_ptr<LocalStore>> openTogether(const std::vector<std::string>& names);
    // The folder all stores live in. Default: SDL's per-user folder; the command line or the
    // GLOAMSTEAD_SAVE_DIR environment variable override it.
    static void setSaveDir(const std::string& dir);
    static const std::string& saveDir();

    // One running program per save folder: an exclusive lock held for the rest of the run and
    // dropped by the system when the program ends, however it ends.
    enum class SaveDirLock { HELD, IN_USE, UNAVAILABLE };
    static SaveDirLock lockSaveDir(std::string* error = nullptr);
    static bool holdsSaveDirLock();

    static void closeAll();  // tests: forget open stores
    // Tests: forget open stores, the save folder, its lock and the test hooks.
    static void resetForTests();

    const std::string& name() const { return name_; }
    std::string filePath() const;
    StoreValue get(const std::string& key) const;  // null when absent
    bool has(const std::string& key) const;
    void set(const std::string& key, StoreValue value);
    void remove(const std::string& key);
    void clear();
    std::vector<std::string> keys() const;
    // Commits this store's whole set and waits for the writer: true when every file was written whole.
    bool flush();
    // Commits this store's whole set without waiting for the disk. False when it was refused at
    // once (a store of the set is blocked); a write that fails later is logged by the writer, with
    // `failureNote` when given, reported by lastWrite, and the values stay in memory for the next
    // flush. A commit that only writes back what was found (not `playersOwn`) never ends the
    // protection of a previous version kept from a damaged opening.
    bool flushInBackground(std::string failureNote = {}, bool playersOwn = true);
    // Blocks until the writer has finished every commit handed to it. True when the last commit
    // that finished was written whole.
    static bool waitForWrites();
    int flushCount() const { return flushCount_; }
    // The generation of the last commit read or handed to the writer (0: none, or a file from before
    // them).
    uint64_t generation() const { return generation_; }

    OpenState openState() const { return state_; }
    bool isWriteBlocked() const { return state_ == OpenState::BLOCKED; }
    // Where a damaged file was moved, empty when none was.
    const std::string& setAsidePath() const { return setAsidePath_; }
    // Where a copy of the file as it was read was kept, empty when none was.
    const std::string& keptCopyPath() const { return keptCopyPath_; }
    // Where a copy of the previous version was kept when it could not be used to restore the
    // store (it is renewed once the player saves again), empty when none was.
    const std::string& keptPreviousPath() const { return keptPreviousPath_; }
    // The last commit had not reached every store of the set when the program stopped, and this
    // one was taken back to the commit before it.
    bool wasRolledBack() const { return rolledBack_; }
    // The stores of the set come from different saves and could not be brought back to one: each
    // is used as it is, and a copy of each file as it was read is kept (keptCopyPath).
    bool fromDifferentSaves() const { return mixed_; }
    // A reader had to reset values it could not use: keeps a copy of the file as it was read
    // (before anything is written over it) and marks the store repaired.
    void markRepaired();

    // Tests: makes the next flush fail just before its first rename.
    static void failNextRename(bool fail);
    // Tests: the next commit stops after `steps` of its steps (each temporary file written, the
    // previous versions kept, each file renamed) as if the program died there; with `kill` it
    // really dies, by SIGKILL.
    static void stopNextCommitForTests(int steps, bool kill = false);
    static int commitStepsForTests(int stores) { return 2 * stores + 1; }
    // Tests: every file the store writes fails as with `err` (ENOSPC, EACCES...); 0 ends it.
    static void failWritesForTests(int err);
    // Tests: writes down the disk steps of the commits from now on ("temp F", "prev F", "sync",
    // "rename F" for file names F), until the next call; returns those of the last recording.
    static std::vector<std::string> traceCommitsForTests(bool on);

    // The encoding, for tools and tests: tagged JSON (ints and doubles kept apart, doubles exact).
    struct Decoded {
        std::map<std::string, StoreValue> values;
        uint64_t generation = 0;
        std::string commit;  // the same in every file of one commit
        // One line per key holding a value that could not be used (it reads as null there).
        std::vector<std::string> valueFaults;
    };
    static std::string encode(const std::map<std::string, StoreValue>& values, uint64_t generation = 0,
                              const std::string& commit = "");
    static bool decode(const std::string& text, Decoded& out, std::string* error = nullptr);
    static bool decode(const std::string& text, std::map<std::string, StoreValue>& out, std::string* error = nullptr);

    explicit LocalStore(std::string name);

private:
    enum class FileRead { MISSING, OK, UNREADABLE, DAMAGED };
    static FileRead readFile(const std::string& path, std::string& text, Decoded& out, std::string& error,
                             bool noFollow = false);
    static bool commit(const std::vector<LocalStore*>& stores, std::string failureNote, bool playersOwn);
    static void bringBackToOneCommit(const std::vector<LocalStore*>& stores);
    static bool restoreFromPrevious(const std::vector<LocalStore*>& stores, const std::vector<LocalStore*>& lost);
    bool sameSave(const LocalStore& other) const { return generation_ == other.generation_ && commit_ == other.commit_; }
    void loadFromDisk();
    bool finishFromTemporary(uint64_t generation, const std::string& commit);
    bool rollBackTo(uint64_t generation, const std::string& commit);
    bool keepCopyAsRead();
    // Keeps `text` in a new file named from `base`, noted in `kept` (once).
    bool keepCopy(const std::string& text, const std::string& base, std::string& kept);
    void take(Decoded&& decoded, std::string&& text);

    std::string name_;
    std::vector<std::weak_ptr<LocalStore>> set_;  // the stores committed with this one, itself included
    std::map<std::string, StoreValue> values_;
    int flushCount_ = 0;
    uint64_t generation_ = 0;      // of the values in memory
    std::string commit_;           // id of the commit the values in memory come from
    // Of the file on disk now: set here when the file is read, by the writer after each rename.
    std::shared_ptr<std::atomic<uint64_t>> diskGeneration_ = std::make_shared<std::atomic<uint64_t>>(0);
    // The ".prev" is not renewed from this store's file until the player's own save is on disk
    // (set when the store opened from a damaged or lost file; cleared by the writer).
    std::shared_ptr<std::atomic<bool>> previousHeld_ = std::make_shared<std::atomic<bool>>(false);
    OpenState state_ = OpenState::NEW;
    bool rolledBack_ = false;
    bool mixed_ = false;
    std::string stamp_;     // names files kept aside at this opening
    std::string readText_;  // the file as read, until the first commit is handed over
    std::string setAsidePath_, keptCopyPath_, keptPreviousPath_;
};
using LocalStorePtr = std::shared_ptr<LocalStore>;

}  // namespace platform
