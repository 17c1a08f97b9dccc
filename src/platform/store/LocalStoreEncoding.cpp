// Stored values and their encoding in a file, read within bounds.
#include "platform/store/LocalStore.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>


namespace platform {

// ---- StoreValue --------------------------------------------------------------------------------

bool StoreValue::asBool(bool fallback) const {
    // Bools are not converted: a stored integer 1 or double 1.0 gives the fallback, not true.
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return fallback;
}

// Reads an integer as it stands, or converts a double by dropping its fraction. Bools and strings
// give the fallback.
int32_t StoreValue::asInt(int32_t fallback) const {
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // Truncate, but never into undefined behaviour for values an int cannot hold.
        if (std::isnan(*d)) return fallback;
        // Both limits are exact as doubles, so anything that passes the two checks fits the cast
        // below: 3e9 and positive infinity give the highest int, while -2.7 goes on and becomes
        // -2.
        if (*d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
        if (*d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(*d);
    }
    return fallback;
}

double StoreValue::asDouble(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    // Exact for all stored integers, since a double holds any 32-bit integer without rounding.
    if (auto* i = std::get_if<int32_t>(&v_)) return *i;
    return fallback;
}

std::string StoreValue::asString(const std::string& fallback) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return fallback;
}

// Hands out a reference, so nothing is copied. A value that is not a list shares one static empty
// list, which keeps the reference valid after the call.
const StoreValue::List& StoreValue::asList() const {
    static const List empty;
    if (auto* l = std::get_if<List>(&v_)) return *l;
    return empty;
}

// Write access turns any other kind of value into an empty list first, dropping what it held;
// asList leaves such a value alone. After that std::get cannot throw.
StoreValue::List& StoreValue::list() {
    if (!isList()) v_ = List{};
    return std::get<List>(v_);
}

bool StoreValue::operator==(const StoreValue& o) const {
    // The kind counts as well as the number: integer 1 and double 1.0 are not equal.
    if (v_.index() != o.v_.index()) return false;
    if (isDouble()) {
        double a = std::get<double>(v_), b = std::get<double>(o.v_);
        // NaN is unequal to itself in plain comparison, so a value holding one would never equal
        // its own copy. Lists compare element by element through this operator, so a NaN inside a
        // list is covered too.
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
    // to_chars writes no terminator, so the end of the text comes from res.ptr.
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
    // The whole text must be used up: "1.5" is taken, while "1.5x" stops early and " 1.5" fails at
    // the space. A number beyond double's range, such as "1e999", is refused by the error code.
    return res.ec == std::errc() && res.ptr == e;
}

// Calls itself for list elements. A double becomes a one-member object holding text, which keeps
// it apart from an integer and lets NaN and infinity through, for which JSON has no number: 1.0 is
// written as {"d":"1"}, integer 1 as plain 1.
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
    // Counts the brackets open at this point, not all of them: "[[],[]]" reaches 2. The root
    // object, the "values" object and the object around a tagged double each take a level.
    int depth = 0;
    bool inText = false, escaped = false;
    std::size_t textBytes = 0;
    for (char c : text) {
        if (inText) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // text and brackets behind it are not counted as nesting.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inText = false;
                continue;
            }
            // Counts raw bytes as written, so the escape \n counts as two. Keys are measured like
            // values, the quotes around a text are left out, and exactly MAX_TEXT_BYTES still
            // passes.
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
            // May drop below zero on unbalanced text; the parser refuses such text afterwards.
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
            // The parser gives integers without a minus sign this type and negative ones the
            // signed type. The range is checked on the 64-bit value, before the cast could change
            // it.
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
                // A bad element keeps its place as null, so those after it keep their index: [1,
                // 5000000000, 3] reads as 1, null, 3, with one fault noted.
                fromJson(e, sv, fault);
                l.push_back(std::move(sv));
            }
            out = StoreValue(std::move(l));
            return;
        }
        case json::value_t::object: {
            auto it = j.find("d");
            double d;
            // The order matters: the iterator is followed only once it is known not to be the end.
            // {"d":"1.5"} reads as 1.5, while {"d":1.5} or a second member makes the object
            // unusable.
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
    // Counted in bytes: a 65-byte key is shown as its first 64 and three dots.
    constexpr std::size_t MAX = 64;
    return key.size() <= MAX ? key : key.substr(0, MAX) + "...";
}

}  // namespace

// Keys come out sorted, so equal input gives equal text. Generation 0 and an empty commit are left
// out, and decode accepts a file without them. dump throws when a key or string is not valid
// UTF-8.
std::string LocalStore::encode(const std::map<std::string, StoreValue>& values, uint64_t generation,
                               const std::string& commit) {
    json vals = json::object();
    for (const auto& [k, v] : values) vals[k] = toJson(v);
    json root = {{"format", "gloamstead-store"}, {"version", 1}, {"values", vals}};
    if (generation > 0) root["generation"] = generation;
    if (!commit.empty()) root["commit"] = commit;
    return root.dump(1) + "\n";
}

// Fills a local result and moves it to `out` at the very end, so a failed decode leaves `out` as
// it was. A single unusable value does not fail the file: it is kept as null and reported in
// valueFaults.
bool LocalStore::decode(const std::string& text, Decoded& out, std::string* error) {
    std::string err;
    if (!withinBounds(text, err)) {
        if (error) *error = err;
        return false;
    }
    // With exceptions turned off, broken text gives a discarded value instead of throwing.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) err = "is not valid JSON";
    else if (!root.is_object() || !root.contains("values") || !root["values"].is_object())
        err = "holds no \"values\" object";
    if (!err.empty()) {
        if (error) *error = err;
        return false;
    }
    Decoded d;
    if (auto g = root.find("generation"); g != root.end()) {
        // The next save takes the generation after it: one that cannot be counted on from would
        // wrap, or pass for older than the files it follows.
        if (!g->is_number_unsigned() || g->get<uint64_t>() >= MAX_GENERATION) {
            if (error) *error = "holds a save generation that cannot go on growing";
            return false;
        }
        d.generation = g->get<uint64_t>();
    }
    // A commit that is not a string is passed over, unlike a bad generation, which fails the whole
    // file.
    if (auto c = root.find("commit"); c != root.end() && c->is_string()) d.commit = c->get<std::string>();
    for (auto it = root["values"].begin(); it != root["values"].end(); ++it) {
        StoreValue v;
        // Fresh for each key, so a key reports at most one fault, the first found in it.
        std::string fault;
        fromJson(it.value(), v, fault);
        if (!fault.empty()) d.valueFaults.push_back("key \"" + shown(it.key()) + "\" holds " + fault);
        d.values.emplace(it.key(), std::move(v));
    }
    out = std::move(d);
    return true;
}

// For callers that want the values alone: generation, commit and the list of value faults are
// dropped. On failure `out` is unchanged.
bool LocalStore::decode(const std::string& text, std::map<std::string, StoreValue>& out, std::string* error) {
    Decoded d;
    if (!decode(text, d, error)) return false;
    out = std::move(d.values);
    return true;
}

}  // namespace platform
