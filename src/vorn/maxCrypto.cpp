/*
 * Splits paths by plain text search, without looking at the disk, and draws random whole numbers.
 * The Strip and Extract pairs share extDot and dirSep, so both halves of a pair cut at the same
 * place.
 */
#include "vorn/maxCrypto.h"

#include <cmath>
#include <memory>

#include "platform/core/Random.h"

namespace vorn {

struct maxCrypto::Token {};

maxCrypto* maxCrypto::getInstance() {
    // Holds no state, so there is nothing to reset between tests.
    static maxCrypto instance{Token{}};
    return &instance;
}

int maxCrypto::RandomRange(int lo, int hi) {
    // The ends are widened to double before subtracting, so a wide range cannot overflow int. For
    // 1 to 3 the span is 3, and a draw of 0.99 gives floor(2.97) + 1 = 3.
    double span = 1.0 + static_cast<double>(hi) - static_cast<double>(lo);
    return static_cast<int>(std::floor(platform::Random::next() * span) + lo);
}

namespace {
// The last dot counts only when no separator follows it.
std::string::size_type extDot(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return dot;
    // In "v1.2/readme" the last dot belongs to the folder, so the path counts as having no
    // extension.
    if (path.find_first_of("/\\", dot + 1) != std::string::npos) return std::string::npos;
    return dot;
}

// A forward slash wins over a later backslash.
std::string::size_type dirSep(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash != std::string::npos) return slash;
    return path.rfind('\\');
}
}  // namespace

std::string maxCrypto::StripExt(const std::string& path) {
    auto dot = extDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string maxCrypto::ExtractExt(const std::string& path) {
    auto dot = extDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string maxCrypto::StripDir(const std::string& path) {
    auto sep = dirSep(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string maxCrypto::ExtractDir(const std::string& path) {
    auto sep = dirSep(path);
    return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

// "snd/hit.wav" becomes "snd/hit" and then "hit".
std::string maxCrypto::StripAll(const std::string& path) { return StripDir(StripExt(path)); }

}  // namespace vorn
