#pragma once
#include <string>

namespace vorn {

// File-name helpers and the inclusive random range of the in-house library.
class maxCrypto {
    struct Token;

public:
    explicit maxCrypto(const Token&) {}
    static maxCrypto* getInstance();

    // A uniform whole number from lo to hi, both ends included.
    int RandomRange(int lo, int hi);

    static std::string StripExt(const std::string& path);
    static std::string ExtractExt(const std::string& path);
    static std::string StripDir(const std::string& path);
    static std::string ExtractDir(const std::string& path);
    static std::string StripAll(const std::string& path);
};

}  // namespace vorn

using vorn::maxCrypto;
