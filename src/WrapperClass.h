#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn { class Global; }

// The one place the game talks to the analytics and consent SDK (a native extension). Every
// call is skipped silently when the extension is absent.
class WrapperClass {
public:
    static constexpr const char* PUBLISHER_NONE = "NONE";
    static constexpr const char* EXTENSION_ID = "com.gloamstead.services";

    static void Initialize();
    static void LogEvent(const std::string& name, const void* params = nullptr);
    static void ShowInterstitialAds();
    static void IsGDPRRequired(std::function<void()> onRequired, std::function<void()> onNotRequired);
    static void AcceptGDPROptIn();

    // Drops the SDK connection and the stored callbacks.
    static void resetForTests();

    static vorn::Global* _global;
    // Nothing assigns it in this build; it stays absent.
    static std::optional<std::string> Publisher;

private:
    static bool publisherIsNone();
    static void callNative(const std::string& name, const std::vector<std::string>& args);
};
