/*
 * Logs each named call as a JSON line, in memory and in a file, and answers the consent question
 * with events. call() only queues the answers; a later pumpAll() dispatches them to the extension
 * that asked. Log, queue and consent override are one static state shared by all extensions.
 */
#include "platform/app/NativeExtension.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"

namespace platform {

namespace {

// The weak pointer keeps a queued answer from holding its extension alive; pumpAll() drops answers
// whose target is gone.
struct Pending {
    std::weak_ptr<NativeExtension> target;
    std::string code, level;
};

struct SdkState {
    std::vector<std::string> log;
    std::vector<Pending> queue;
    // Filled only during pumpAll(), so a listener that makes another call adds to `queue` and
    // leaves the running loop intact.
    std::vector<Pending> delivering;
    // Unset means the environment decides; a stored false wins even over
    // GLOAMSTEAD_CONSENT=required.
    std::optional<bool> consentOverride;
};

SdkState& sdk() {
    static SdkState s;
    return s;
}

}  // namespace

std::shared_ptr<NativeExtension> NativeExtension::create(const std::string& id) {
    // A variable that is set but empty counts as not set.
    if (const char* off = std::getenv("GLOAMSTEAD_NO_SDK"); off && *off) return nullptr;
    std::shared_ptr<NativeExtension> ext(new NativeExtension());
    ext->self_ = ext;
    return ext;
}

std::string NativeExtension::callLogPath() { return LocalStore::saveDir() + "/sdk-calls.jsonl"; }

bool NativeExtension::consentRequired() {
    if (sdk().consentOverride) return *sdk().consentOverride;
    const char* env = std::getenv("GLOAMSTEAD_CONSENT");
    return env && std::string(env) == "required";
}

void NativeExtension::setConsentRequired(bool required) { sdk().consentOverride = required; }

std::string NativeExtension::call(const std::string& name, const std::vector<std::string>& args) {
    nlohmann::json line = {{"name", name}, {"args", args}};
    std::string text = line.dump();
    sdk().log.push_back(text);
    const std::string path = callLogPath();
    ::mkdir(LocalStore::saveDir().c_str(), 0755);
    // Opened anew and closed for each call, so every line is handed to the system before call()
    // returns.
    std::ofstream out(path, std::ios::app);
    if (out) out << text << '\n';
    else log::warnOnce("sdk: cannot write the call log " + path);

    if (name == "requiresDataConsentOptIn") {
        const bool required = consentRequired();
        auto self = self_;
        // The SDK's own answer codes, and the question's code with the answer as payload.
        sdk().queue.push_back({self, required ? "onServiceOptInRequired" : "onServiceOptInNotRequired", ""});
        sdk().queue.push_back({self, "requiresDataConsentOptIn", required ? "true" : "false"});
    }
    return {};
}

bool NativeExtension::hasPending() { return !sdk().queue.empty(); }

void NativeExtension::pumpAll() {
    SdkState& s = sdk();
    if (s.queue.empty()) return;
    // Answers queued while delivering wait for the next frame.
    s.delivering.swap(s.queue);
    for (Pending& p : s.delivering) {
        if (auto target = p.target.lock()) {
            StatusEvent e(p.code, p.level);
            target->dispatchEvent(e);
        }
    }
    s.delivering.clear();
}

const std::vector<std::string>& NativeExtension::callLog() { return sdk().log; }
void NativeExtension::clearCallLog() { sdk().log.clear(); }

// The log file on disk keeps its lines; only the state in memory is reset.
void NativeExtension::resetForTests() {
    sdk().log.clear();
    sdk().queue.clear();
    sdk().consentOverride.reset();
}

}  // namespace platform
