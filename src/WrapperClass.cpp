#include "WrapperClass.h"

#include <memory>

#include "platform/app/NativeExtension.h"
#include "vorn/Global.h"

vorn::Global* WrapperClass::_global = nullptr;
std::optional<std::string> WrapperClass::Publisher;

namespace {
// The SDK connection: opened by the first call that reaches the SDK, kept for the run.
struct Connection {
    bool opened = false;
    platform::NativeExtensionPtr context;
    std::function<void()> onRequired;
    std::function<void()> onNotRequired;
};

Connection& connection() {
    static Connection c;
    return c;
}

const int statusOwner = 0;  // identifies our status listener on the extension

void onStatus(platform::Event& e) {
    auto& status = static_cast<platform::StatusEvent&>(e);
    // Copy first: the callback may ask the question again and replace the stored ones.
    if (status.code == "onServiceOptInRequired") {
        auto fn = connection().onRequired;
        if (fn) fn();
    } else if (status.code == "onServiceOptInNotRequired") {
        auto fn = connection().onNotRequired;
        if (fn) fn();
    }
}

platform::NativeExtension* context() {
    Connection& c = connection();
    if (!c.opened) {
        c.opened = true;
        c.context = platform::NativeExtension::create(WrapperClass::EXTENSION_ID);
        if (c.context) c.context->addEventListener(platform::EventType::STATUS, &statusOwner, &onStatus);
    }
    return c.context.get();
}
}  // namespace

bool WrapperClass::publisherIsNone() { return Publisher && *Publisher == PUBLISHER_NONE; }

void WrapperClass::callNative(const std::string& name, const std::vector<std::string>& args) {
    if (auto* ctx = context()) ctx->call(name, args);
}

void WrapperClass::Initialize() {
    if (publisherIsNone()) return;
    _global = vorn::Global::getInstance();
}

void WrapperClass::LogEvent(const std::string& name, const void* params) {
    if (publisherIsNone()) return;
    // The SDK gets every event twice; the parameter key and value are absent.
    for (int i = 0; i < 2; ++i) callNative("logEvent", {name, "", ""});
}

void WrapperClass::ShowInterstitialAds() {
    if (publisherIsNone()) return;
}

void WrapperClass::IsGDPRRequired(std::function<void()> onRequired, std::function<void()> onNotRequired) {
    connection().onRequired = std::move(onRequired);
    connection().onNotRequired = std::move(onNotRequired);
    callNative("requiresDataConsentOptIn", {});
}

void WrapperClass::AcceptGDPROptIn() { callNative("serviceTermsOptIn", {}); }

void WrapperClass::resetForTests() {
    Connection& c = connection();
    if (c.context) c.context->removeEventListenersOf(&statusOwner);
    c = Connection{};
    _global = nullptr;
    Publisher.reset();
}
