#include "platform/store/LocalStore.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

bool fromJson(const json& j, StoreValue& out, std::string& error) {
    switch (j.type()) {
        case json::value_t::null: out = StoreValue(); return true;
        case json::value_t::boolean: out = StoreValue(j.get<bool>()); return true;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: {
            if (j.is_number_unsigned() ? j.get<uint64_t>() > 2147483647u
                                       : (j.get<int64_t>() > 2147483647 || j.get<int64_t>() < -2147483648LL)) {
                error = "integer out of range: " + j.dump();
                return false;
            }
            out = StoreValue(static_cast<int32_t>(j.get<int64_t>()));
            return true;
        }
        case json::value_t::number_float: out = StoreValue(j.get<double>()); return true;  // edited by hand
        case json::value_t::string: out = StoreValue(j.get<std::string>()); return true;
        case json::value_t::array: {
            StoreValue::List l;
            l.reserve(j.size());
            for (const json& e : j) {
                StoreValue sv;
                if (!fromJson(e, sv, error)) return false;
                l.push_back(std::move(sv));
            }
            out = StoreValue(std::move(l));
            return true;
        }
        case json::value_t::object: {
            auto it = j.find("d");
            double d;
            if (j.size() != 1 || it == j.end() || !it->is_string() || !parseDoubleText(it->get<std::string>(), d)) {
                error = "unknown tagged value: " + j.dump();
                return false;
            }
            out = StoreValue(d);
            return true;
        }
        default: error = "unexpected JSON value"; return false;
    }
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

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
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

struct Registry {
    std::map<std::string, std::shared_ptr<LocalStore>> open;
    std::string saveDirOverride;
    std::string saveDir;
    bool failNextRename = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

std::string stripSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::string LocalStore::encode(const std::map<std::string, StoreValue>& values) {
    json vals = json::object();
    for (const auto& [k, v] : values) vals[k] = toJson(v);
    json root = {{"format", "gloamstead-store"}, {"version", 1}, {"values", vals}};
    return root.dump(1) + "\n";
}

bool LocalStore::decode(const std::string& text, std::map<std::string, StoreValue>& out, std::string* error) {
    std::string err;
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) err = "not valid JSON";
    else if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
        err = "no \"values\" object";
    else {
        std::map<std::string, StoreValue> vals;
        for (auto it = root["values"].begin(); it != root["values"].end(); ++it) {
            StoreValue v;
            if (!fromJson(it.value(), v, err)) {
                err = "key \"" + it.key() + "\": " + err;
                break;
            }
            vals.emplace(it.key(), std::move(v));
        }
        if (err.empty()) {
            out = std::move(vals);
            return true;
        }
    }
    if (error) *error = err;
    return false;
}

// ---- LocalStore --------------------------------------------------------------------------------

LocalStore::LocalStore(std::string name) : name_(std::move(name)) {}

std::shared_ptr<LocalStore> LocalStore::open(const std::string& name) {
    auto& reg = registry();
    auto it = reg.open.find(name);
    if (it != reg.open.end()) return it->second;
    auto store = std::make_shared<LocalStore>(name);
    store->loadFromDisk();
    reg.open.emplace(name, store);
    return store;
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

void LocalStore::closeAll() { registry().open.clear(); }

void LocalStore::resetForTests() {
    auto& reg = registry();
    reg.open.clear();
    reg.saveDirOverride.clear();
    reg.saveDir.clear();
    reg.failNextRename = false;
}

void LocalStore::failNextRename(bool fail) { registry().failNextRename = fail; }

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

void LocalStore::loadFromDisk() {
    const std::string path = filePath();
    if (::access(path.c_str(), F_OK) != 0) return;  // a first start
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("store \"" + name_ + "\": cannot read " + path + ": " + std::strerror(errno) +
                   "; the file is left alone and this run will not save to it");
        writeBlocked_ = true;
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (decode(ss.str(), values_, &error)) return;

    // Never overwrite what we cannot read: keep it aside for the player (or us) to recover.
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".corrupt-" + stamp;
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
    values_.clear();
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        setAsidePath_ = aside;
        log::error("store \"" + name_ + "\": " + path + " is damaged (" + error + "); it was moved to " + aside +
                   " and the store starts empty");
    } else {
        writeBlocked_ = true;
        log::error("store \"" + name_ + "\": " + path + " is damaged (" + error + ") and could not be moved aside (" +
                   std::strerror(errno) + "); the file is left alone and this run will not save to it");
    }
}

bool LocalStore::flush() {
    ++flushCount_;
    const std::string path = filePath();
    if (writeBlocked_) {
        log::warnOnce("store \"" + name_ + "\": not saved, " + path + " is kept as it was");
        return false;
    }
    const std::string dir = saveDir();
    if (!makeDirs(dir)) {
        log::warnOnce("store \"" + name_ + "\": cannot create the save folder " + dir + ": " + std::strerror(errno));
        return false;
    }
    const std::string text = encode(values_);
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log::warnOnce("store \"" + name_ + "\": cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        log::warnOnce("store \"" + name_ + "\": writing " + tmp + " failed: " + std::strerror(err));
        return false;
    }
    auto& reg = registry();
    if (reg.failNextRename) {
        // Behaves like a crash between writing and renaming: the temporary file stays behind.
        reg.failNextRename = false;
        log::warn("store \"" + name_ + "\": rename of " + tmp + " failed (test hook)");
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        log::warnOnce("store \"" + name_ + "\": cannot replace " + path + ": " + std::strerror(err));
        return false;
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace platform
