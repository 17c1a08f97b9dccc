#include "platform/store/LocalStore.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"

namespace platform {

// ---- StoreValue --------------------------------------------------------------------------------

bool StoreValue::asBool(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return fallback;
}

int32_t StoreValue::asInt(int32_t fallback) const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // Truncate, but never into undefined behaviour for values an int cannot hold.
        if (std::isnan(*d)) return fallback;
        if (*d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
        if (*d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(*d);
    }
    return fallback;
}

double StoreValue::asDouble(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    return fallback;
}

std::string StoreValue::asString(const std::string& fallback) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return fallback;
}

const StoreValue::List& StoreValue::asList() const {
    static const List empty;
    if (auto* l = std::get_if<List>(&v_)) return *l;
    return empty;
}

StoreValue::List& StoreValue::list() {
    if (!isList()) v_ = List{};
    return std::get<List>(v_);
}

bool StoreValue::operator==(const StoreValue& o) const {
    if (v_.index() != o.v_.index()) return false;
    if (isDouble()) {
        double a = std::get<double>(v_), b = std::get<double>(o.v_);
        return (std::isnan(a) && std::isnan(b)) || a == b;
    }
    return v_ == o.v_;
}

// ---- encoding ----------------------------------------------------------------------------------

namespace {

using nlohmann::json;

std::string doubleText(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);  // shortest text that reads back exactly
    return std::string(buf, res.ptr);
}

bool parseDoubleText(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (s == "nan" || s == "-nan") {
        out = s[0] == '-' ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (s == "inf" || s == "-inf") {
        out = s[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    auto res = std::from_chars(b, e, out);
    return res.ec == std::errc() && res.ptr == e;
}

json toJson(const StoreValue& v) {
    if (v.isNull()) return nullptr;
    if (v.isBool()) return v.asBool();
    if (v.isInt()) return v.asInt();
    if (v.isDouble()) return json{{"d", doubleText(v.asDouble())}};
    if (v.isString()) return v.asString();
    json arr = json::array();
    for (const StoreValue& e : v.asList()) arr.push_back(toJson(e));
    return arr;
}

// Nesting and text length are checked on the raw text, before the parser builds anything.
bool withinBounds(const std::string& text, std::string& error) {
    int depth = 0;
    bool inText = false, escaped = false;
    std::size_t textBytes = 0;
    for (char c : text) {
        if (inText) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inText = false;
                continue;
            }
            if (++textBytes > LocalStore::MAX_TEXT_BYTES) {
                error = "holds a text longer than " + std::to_string(LocalStore::MAX_TEXT_BYTES) + " bytes";
                return false;
            }
            continue;
        }
        if (c == '"') {
            inText = true;
            textBytes = 0;
        } else if (c == '[' || c == '{') {
            if (++depth > LocalStore::MAX_DEPTH) {
                error = "is nested deeper than " + std::to_string(LocalStore::MAX_DEPTH) + " levels";
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// A value the store cannot hold reads as null where it stands; `fault` keeps the first reason.
// Depth is bounded by withinBounds.
void fromJson(const json& j, StoreValue& out, std::string& fault) {
    auto unusable = [&](const char* why) {
        out = StoreValue();
        if (fault.empty()) fault = why;
    };
    switch (j.type()) {
        case json::value_t::null: out = StoreValue(); return;
        case json::value_t::boolean: out = StoreValue(j.get<bool>()); return;
        case json::value_t::number_unsigned:
            if (j.get<uint64_t>() > 2147483647u) return unusable("an integer out of the 32-bit range");
            out = StoreValue(static_cast<int32_t>(j.get<uint64_t>()));
            return;
        case json::value_t::number_integer: {
            const int64_t i = j.get<int64_t>();
            if (i > 2147483647 || i < -2147483648LL) return unusable("an integer out of the 32-bit range");
            out = StoreValue(static_cast<int32_t>(i));
            return;
        }
        case json::value_t::number_float: out = StoreValue(j.get<double>()); return;  // edited by hand
        case json::value_t::string: out = StoreValue(j.get<std::string>()); return;
        case json::value_t::array: {
            StoreValue::List l;
            l.reserve(j.size());
            for (const json& e : j) {
                StoreValue sv;
                fromJson(e, sv, fault);
                l.push_back(std::move(sv));
            }
            out = StoreValue(std::move(l));
            return;
        }
        case json::value_t::object: {
            auto it = j.find("d");
            double d;
            if (j.size() != 1 || it == j.end() || !it->is_string() || !parseDoubleText(it->get<std::string>(), d))
                return unusable("an object that is not a tagged number");
            out = StoreValue(d);
            return;
        }
        default: return unusable("a value of no known type");
    }
}

// Key names go into log lines; a hostile one must not flood them.
std::string shown(const std::string& key) {
    constexpr std::size_t MAX = 64;
    return key.size() <= MAX ? key : key.substr(0, MAX) + "...";
}

// File names come from store names: keep letters and digits, escape the rest, so a name can
// never point outside the save folder.
std::string fileNameFor(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '_' || c == '-' || (c == '.' && !out.empty()))
            out += static_cast<char>(c);
        else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    if (out.empty()) out = "%00";
    return out + ".json";
}

bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        cur = dir.substr(0, pos);
        if (cur.empty()) continue;
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// `base`, or `base-1`, `base-2`... whichever is free.
std::string freeName(const std::string& base) {
    std::string name = base;
    for (int n = 1; exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string stampNow() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

struct Registry {
    std::map<std::string, std::shared_ptr<LocalStore>> open;
    std::string saveDirOverride;
    std::string saveDir;
    int stopAfterSteps = -1;
    bool killAtStop = false;
    int lockFd = -1;
    std::string lockedDir;
    unsigned tempCounter = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::string stripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

void syncDir(const std::string& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Temporary files carry the process id and a counter, and are never opened over an existing
// file: a second program on the same folder can never truncate one that is being written.
std::string writeTemp(const std::string& path, const std::string& text, std::string& error) {
    auto& reg = registry();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string tmp =
            path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++reg.tempCounter);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            return "";
        }
        bool ok = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
        int err = errno;
        ok = (::close(fd) == 0) && ok;
        if (!ok) {
            ::unlink(tmp.c_str());
            error = "writing " + tmp + " failed: " + std::strerror(err);
            return "";
        }
        return tmp;
    }
    error = "no free temporary name beside " + path;
    return "";
}

// A new file with `text`, whole or not at all.
bool writeNew(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = writeTemp(path, text, error);
    if (tmp.empty()) return false;
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The file's present version becomes its ".prev"; with no file, an older ".prev" must not stay,
// since a missing one is what tells a set's first commit.
void keepPrevious(const std::string& path) {
    const std::string prev = path + ".prev";
    if (!exists(path)) {
        ::unlink(prev.c_str());
        return;
    }
    const std::string tmp = prev + ".tmp-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    if (::link(path.c_str(), tmp.c_str()) != 0) {
        // A folder without hard links: copy instead.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        const std::string copy = in ? writeTemp(prev, ss.str(), error) : std::string();
        if (copy.empty() || ::rename(copy.c_str(), tmp.c_str()) != 0) {
            if (!copy.empty()) ::unlink(copy.c_str());
            log::warnOnce("store file " + path + ": its previous version could not be kept" +
                          (error.empty() ? "" : " (" + error + ")"));
            return;
        }
    }
    if (::rename(tmp.c_str(), prev.c_str()) != 0) ::unlink(tmp.c_str());
}

// Temporary files left by a program that died while saving; only the lock holder may remove them.
void removeStaleTemporaries(const std::vector<LocalStore*>& stores) {
    if (!LocalStore::holdsSaveDirLock()) return;
    std::error_code ec;
    std::vector<std::string> prefixes;
    for (auto* s : stores) {
        const std::string file = std::filesystem::path(s->filePath()).filename().string();
        prefixes.push_back(file + ".tmp-");
        prefixes.push_back(file + ".prev.tmp-");
    }
    for (auto it = std::filesystem::directory_iterator(LocalStore::saveDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const auto& p : prefixes) {
            if (name.rfind(p, 0) == 0) {
                std::filesystem::remove(it->path(), ec);
                break;
            }
        }
    }
}

}  // namespace

std::string LocalStore::encode(const std::map<std::string, StoreValue>& values, uint64_t generation,
                               const std::string& commit) {
    json vals = json::object();
    for (const auto& [k, v] : values) vals[k] = toJson(v);
    json root = {{"format", "gloamstead-store"}, {"version", 1}, {"values", vals}};
    if (generation > 0) root["generation"] = generation;
    if (!commit.empty()) root["commit"] = commit;
    return root.dump(1) + "\n";
}

bool LocalStore::decode(const std::string& text, Decoded& out, std::string* error) {
    std::string err;
    if (!withinBounds(text, err)) {
        if (error) *error = err;
        return false;
    }
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) err = "is not valid JSON";
    else if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
        err = "holds no \"values\" object";
    if (!err.empty()) {
        if (error) *error = err;
        return false;
    }
    Decoded d;
    if (auto g = root.find("generation"); g != root.end() && g->is_number_unsigned()) d.generation = g->get<uint64_t>();
    if (auto c = root.find("commit"); c != root.end() && c->is_string()) d.commit = c->get<std::string>();
    for (auto it = root["values"].begin(); it != root["values"].end(); ++it) {
        StoreValue v;
        std::string fault;
        fromJson(it.value(), v, fault);
        if (!fault.empty()) d.valueFaults.push_back("key \"" + shown(it.key()) + "\" holds " + fault);
        d.values.emplace(it.key(), std::move(v));
    }
    out = std::move(d);
    return true;
}

bool LocalStore::decode(const std::string& text, std::map<std::string, StoreValue>& out, std::string* error) {
    Decoded d;
    if (!decode(text, d, error)) return false;
    out = std::move(d.values);
    return true;
}

// ---- LocalStore --------------------------------------------------------------------------------

LocalStore::LocalStore(std::string name) : name_(std::move(name)) {}

std::shared_ptr<LocalStore> LocalStore::open(const std::string& name) { return openTogether({name}).front(); }

std::vector<std::shared_ptr<LocalStore>> LocalStore::openTogether(const std::vector<std::string>& names) {
    auto& reg = registry();
    std::vector<std::shared_ptr<LocalStore>> out;
    std::vector<LocalStore*> fresh;
    const std::string stamp = stampNow();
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

void LocalStore::closeAll() { registry().open.clear(); }

void LocalStore::resetForTests() {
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
    generation_ = diskGeneration_ = decoded.generation;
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
    std::vector<std::shared_ptr<LocalStore>> held;
    std::vector<LocalStore*> stores;
    for (const auto& member : set_) {
        if (auto s = member.lock()) {
            stores.push_back(s.get());
            held.push_back(std::move(s));
        }
    }
    if (std::find(stores.begin(), stores.end(), this) == stores.end()) stores.assign(1, this);
    return commit(stores);
}

bool LocalStore::commit(const std::vector<LocalStore*>& stores) {
    auto& reg = registry();
    for (auto* s : stores) ++s->flushCount_;
    for (auto* s : stores) {
        if (s->isWriteBlocked()) {
            log::warnOnce("store \"" + stores.front()->name_ + "\": not saved, " + s->filePath() +
                          " could not be read and is kept as it was");
            return false;
        }
    }
    const std::string dir = saveDir();
    if (!makeDirs(dir)) {
        log::warnOnce("store \"" + stores.front()->name_ + "\": cannot create the save folder " + dir + ": " +
                      std::strerror(errno));
        return false;
    }
    int stopAt = reg.stopAfterSteps;
    if (stopAt == 0) stopAt = static_cast<int>(stores.size()) + 1;
    const bool kill = reg.killAtStop;
    reg.stopAfterSteps = -1;
    int step = 0;
    auto stopsHere = [&] {
        if (++step != stopAt) return false;
        if (kill) ::raise(SIGKILL);
        log::warn("store \"" + stores.front()->name_ + "\": the commit stopped after step " + std::to_string(step) +
                  " (test hook)");
        return true;
    };

    uint64_t generation = 0;
    bool whole = true;
    for (auto* s : stores) {
        generation = std::max(generation, s->generation_);
        whole = whole && s->diskGeneration_ == stores.front()->diskGeneration_;
    }
    ++generation;
    const std::string commitId = std::to_string(::getpid()) + "-" + std::to_string(++reg.tempCounter) + "-" +
                                 std::to_string(static_cast<long long>(std::time(nullptr)));

    std::vector<std::string> temps(stores.size());
    auto dropTemps = [&] {
        for (auto& t : temps)
            if (!t.empty()) ::unlink(t.c_str());
    };
    for (std::size_t i = 0; i < stores.size(); ++i) {
        std::string error;
        temps[i] = writeTemp(stores[i]->filePath(), encode(stores[i]->values_, generation, commitId), error);
        if (temps[i].empty()) {
            dropTemps();
            log::warnOnce("store \"" + stores[i]->name_ + "\": " + error);
            return false;
        }
        if (stopsHere()) return false;
    }
    // A rollback must land on a commit that every store reached: the previous versions are only
    // renewed from a set that is whole on disk. The folder sync after the first rename makes
    // them durable with it.
    if (whole) {
        for (auto* s : stores) keepPrevious(s->filePath());
    }
    if (stopsHere()) return false;
    for (std::size_t i = 0; i < stores.size(); ++i) {
        LocalStore& s = *stores[i];
        const std::string path = s.filePath();
        if (::rename(temps[i].c_str(), path.c_str()) != 0) {
            const int err = errno;
            dropTemps();
            log::warnOnce("store \"" + s.name_ + "\": cannot replace " + path + ": " + std::strerror(err));
            return false;
        }
        temps[i].clear();
        // The rename itself must reach the disk before the next one.
        syncDir(dir);
        s.generation_ = s.diskGeneration_ = generation;
        s.commit_ = commitId;
        s.readText_ = std::string();
        if (stopsHere()) return false;
    }
    return true;
}

}  // namespace platform
