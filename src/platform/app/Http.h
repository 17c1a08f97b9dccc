#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {

// An HTTP GET polled each frame (never blocks). The body is discarded beyond a small cap. A
// cancelled request never calls back; a request that does not answer in `timeoutSeconds` takes
// the error path.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static std::shared_ptr<HttpRequest> get(const std::string& url, std::function<void(int status)> onComplete,
                                            std::function<void(const std::string& error)> onError,
                                            double timeoutSeconds = 10);
    ~HttpRequest();
    void cancel();
    bool isDone() const;
    // The request ended because no answer came in time (its own time-out or the transfer's).
    bool timedOut() const;
    static void pumpAll();  // the app calls this each frame (advances by the frame's step)
    // One poll that counts `seconds` toward the time-outs (tests step by hand).
    static void pumpAll(double seconds);
    // Tests replace the network: the fake decides each request's outcome. It is asked on every
    // poll while the request is open: true means answered (an `error` text takes the error path,
    // otherwise `status` completes it); false means no answer yet, so the time-out can strike.
    using Fake = std::function<bool(const std::string& url, int& status, std::string& error)>;
    static void setFake(Fake fake);  // empty restores the real network
    static int numOpen();            // requests still waiting for an answer
    static void resetForTests();     // cancels every request and restores the real network
    // Bytes of a body that are counted before the transfer is cut short; nothing is stored.
    static constexpr long BODY_CAP = 64 * 1024;

    struct Impl;

private:
    HttpRequest() = default;
    std::unique_ptr<Impl> impl_;
};
using HttpRequestPtr = std::shared_ptr<HttpRequest>;

}  // namespace platform
