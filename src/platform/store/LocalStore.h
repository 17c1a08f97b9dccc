#pragma once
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

// A named key-value store kept in one file in the save folder. `set` changes memory only;
// `flush` writes atomically (temporary file, fsync, rename, fsync of the folder), so a crash at
// any moment leaves the old or the new file whole. A file that cannot be parsed is moved aside
// under a timestamped name, reported, and the store opens empty.
class LocalStore {
public:
    // Opens (or creates in memory) the store `name` in the save folder.
    static std::shared_ptr<LocalStore> open(const std::string& name);
    // The folder all stores live in. Default: SDL's per-user folder; the command line or the
    // GLOAMSTEAD_SAVE_DIR environment variable override it.
    static void setSaveDir(const std::string& dir);
    static const std::string& saveDir();
    static void closeAll();  // tests: forget open stores
    // Tests: forget open stores, the save folder and the test hooks.
    static void resetForTests();

    const std::string& name() const { return name_; }
    std::string filePath() const;
    StoreValue get(const std::string& key) const;  // null when absent
    bool has(const std::string& key) const;
    void set(const std::string& key, StoreValue value);
    void remove(const std::string& key);
    void clear();
    std::vector<std::string> keys() const;
    bool flush();  // true when the file was written whole
    int flushCount() const { return flushCount_; }

    // Test hook: makes the next flush fail just before the rename.
    static void failNextRename(bool fail);
    // True when the file on disk could not be read and was left alone (moving it aside failed):
    // such a store never writes, so that nothing the player saved is overwritten.
    bool isWriteBlocked() const { return writeBlocked_; }
    // Where a damaged file was moved, empty when none was.
    const std::string& setAsidePath() const { return setAsidePath_; }

    // The encoding, for tools and tests: tagged JSON (ints and doubles kept apart, doubles exact).
    static std::string encode(const std::map<std::string, StoreValue>& values);
    static bool decode(const std::string& text, std::map<std::string, StoreValue>& out, std::string* error = nullptr);

    explicit LocalStore(std::string name);

private:
    void loadFromDisk();
    std::string name_;
    std::map<std::string, StoreValue> values_;
    int flushCount_ = 0;
    bool writeBlocked_ = false;
    std::string setAsidePath_;
};
using LocalStorePtr = std::shared_ptr<LocalStore>;

}  // namespace platform
