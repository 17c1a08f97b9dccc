#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Event.h"

namespace platform {

// Stand-in for the analytics and consent SDK: calls by name with arguments; answers come as
// STATUS events (StatusEvent with a code and a payload in `level`) on a later frame. Ours writes
// each call as one JSON line to a log file in the save folder and answers the consent question
// with "not required" unless GLOAMSTEAD_CONSENT=required or --consent-required asks otherwise.
class NativeExtension : public EventDispatcher {
public:
    // Null when the extension is absent (GLOAMSTEAD_NO_SDK set): callers skip silently.
    static std::shared_ptr<NativeExtension> create(const std::string& id);
    // Returns what a synchronous call answers (empty for none).
    std::string call(const std::string& name, const std::vector<std::string>& args = {});
    static void setConsentRequired(bool required);
    static void pumpAll();  // delivers queued status events
    static bool hasPending();  // answers wait for the next frame
    // Tests read what was called: one JSON line per call, as written to the log file.
    static const std::vector<std::string>& callLog();
    static void clearCallLog();
    static std::string callLogPath();  // <save folder>/sdk-calls.jsonl
    static bool consentRequired();
    static void resetForTests();       // drops queued answers, the log and the consent override

private:
    NativeExtension() = default;
    std::weak_ptr<NativeExtension> self_;  // answers go to a live extension only
};
using NativeExtensionPtr = std::shared_ptr<NativeExtension>;

}  // namespace platform
