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
    static void pumpAll();  // the app calls this each frame
    // Tests replace the network: the fake decides each request's outcome.
    using Fake = std::function<bool(const std::string& url, int& status, std::string& error)>;
    static void setFake(Fake fake);  // empty restores the real network

    struct Impl;

private:
    HttpRequest() = default;
    std::unique_ptr<Impl> impl_;
};
using HttpRequestPtr = std::shared_ptr<HttpRequest>;

}  // namespace platform
