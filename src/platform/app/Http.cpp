/*
 * Runs HTTP GETs on one curl multi handle that moves on only when the main loop polls it. get()
 * sets up a transfer and puts the request on a shared open list. pumpAll() lets curl work, turns
 * answered, failed and overdue requests into outcomes, takes them off the list and only then runs
 * their callbacks. A request started under a fake skips curl and is answered through the same
 * outcome path. The shared state has no lock, so all calls belong on one thread.
 */
#include "platform/app/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

#include "platform/app/App.h"
#include "platform/core/Log.h"

namespace platform {

// curl keeps raw pointers to this struct (write data and private data), so it must not move or die
// before detachEasy() has run.
struct HttpRequest::Impl {
    std::string url;
    std::function<void(int)> onComplete;
    std::function<void(const std::string&)> onError;
    double timeout = 10, waited = 0;
    // `done` means the outcome is settled, though perhaps not yet delivered; `cancelled` then
    // tells the delivery loop to stay silent.
    bool done = false, cancelled = false, timedOut = false;
    // Fixed in get(). If the fake is removed while such a request is open, it has no curl handle
    // to fall back on and can only time out.
    bool faked = false;
    CURL* easy = nullptr;
    long bodyBytes = 0;
    bool capped = false;
};

namespace {

struct Network {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> open;
    HttpRequest::Fake fake;
    ~Network() {
        // Requests go first: the destructor of a request takes its easy handle out of `multi`,
        // which must still exist then.
        open.clear();
        if (multi) curl_multi_cleanup(multi);
        if (multi) curl_global_cleanup();
    }
    // curl starts with the first real request, so a run on fakes alone never initialises it. The
    // result may be null, which get() allows for.
    CURLM* ensureMulti() {
        if (!multi) {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            multi = curl_multi_init();
        }
        return multi;
    }
};

Network& net() {
    static Network n;
    return n;
}

// Counts the body without storing it. Returning less than was offered makes curl end the transfer
// with a write error, which pumpAll() reads as success when `capped` is set. In chunks of 16384
// bytes, the fourth reaches 65536 and still passes; the fifth stops the transfer.
size_t discardBody(char*, size_t size, size_t nmemb, void* user) {
    auto* impl = static_cast<HttpRequest::Impl*>(user);
    impl->bodyBytes += static_cast<long>(size * nmemb);
    if (impl->bodyBytes > HttpRequest::BODY_CAP) {
        impl->capped = true;
        return 0;  // enough: the answer is known, the rest is not wanted
    }
    return size * nmemb;
}

// May run repeatedly for one request, from cancel(), the delivery loop and the destructor; the
// null handle makes later runs do nothing. A handle must leave the multi before it is cleaned up.
void detachEasy(HttpRequest::Impl& impl) {
    if (!impl.easy) return;
    if (net().multi) curl_multi_remove_handle(net().multi, impl.easy);
    curl_easy_cleanup(impl.easy);
    impl.easy = nullptr;
}

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::get(const std::string& url, std::function<void(int status)> onComplete,
                                              std::function<void(const std::string& error)> onError,
                                              double timeoutSeconds) {
    std::shared_ptr<HttpRequest> req(new HttpRequest());
    req->impl_ = std::make_unique<Impl>();
    Impl& impl = *req->impl_;
    impl.url = url;
    impl.onComplete = std::move(onComplete);
    impl.onError = std::move(onError);
    // Zero or a negative time-out means 10 seconds, not "no limit".
    impl.timeout = timeoutSeconds > 0 ? timeoutSeconds : 10;
    impl.faked = static_cast<bool>(net().fake);
    if (!impl.faked) {
        CURLM* multi = net().ensureMulti();
        CURL* easy = multi ? curl_easy_init() : nullptr;
        if (easy) {
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");  // never file:// or others
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            // Keeps curl from using signals for its time-outs, which would disturb the rest of the
            // process.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // curl measures real time while `waited` adds up frame steps; whichever reaches the
            // limit first ends the request, and both set `timedOut`.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(impl.timeout * 1000));
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &impl);
            // Lets pumpAll() find the request again from the handle in a curl message.
            curl_easy_setopt(easy, CURLOPT_PRIVATE, &impl);
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "Gloamstead");
            if (curl_multi_add_handle(multi, easy) == CURLM_OK) impl.easy = easy;
            else curl_easy_cleanup(easy);
        }
        // Without a handle the request fails on the next poll, through the error path.
    }
    // The list shares ownership, so a caller may drop the returned pointer and still get its
    // callback.
    net().open.push_back(req);
    return req;
}

HttpRequest::~HttpRequest() {
    if (impl_) detachEasy(*impl_);
}

void HttpRequest::cancel() {
    if (!impl_) return;
    // Also when the answer is in but not yet delivered (another callback of this poll cancels).
    impl_->cancelled = impl_->done = true;
    // Dropping the callbacks also frees whatever they captured.
    impl_->onComplete = nullptr;
    impl_->onError = nullptr;
    detachEasy(*impl_);
}

bool HttpRequest::isDone() const { return !impl_ || impl_->done; }

bool HttpRequest::timedOut() const { return impl_ && impl_->timedOut; }

void HttpRequest::setFake(Fake fake) { net().fake = std::move(fake); }

int HttpRequest::numOpen() {
    return static_cast<int>(std::count_if(net().open.begin(), net().open.end(),
                                          [](const auto& r) { return !r->isDone(); }));
}

void HttpRequest::resetForTests() {
    auto open = std::move(net().open);
    net().open.clear();
    for (auto& r : open) r->cancel();
    net().fake = nullptr;
}

void HttpRequest::pumpAll() { pumpAll(App::exists() ? App::instance().frameTime() : 1.0 / 60.0); }

void HttpRequest::pumpAll(double seconds) {
    Network& n = net();
    if (n.open.empty()) return;

    if (n.multi) {
        int running = 0;
        curl_multi_perform(n.multi, &running);  // non-blocking: only what is ready now
    }
    // Holds the request alive after it has left the open list, until its callback has run.
    struct Outcome {
        std::shared_ptr<HttpRequest> req;
        bool ok;
        int status;
        std::string error;
    };
    std::vector<Outcome> outcomes;
    if (n.multi) {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(n.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Impl* impl = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&impl));
            // The pointer from curl is only compared until it matches a listed request; only then
            // is it followed.
            for (auto& r : n.open)
                if (r->impl_.get() == impl && !impl->done) {
                    long code = 0;
                    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &code);
                    CURLcode res = msg->data.result;
                    // Any HTTP status counts as an answer, so a 404 goes to onComplete. A transfer
                    // cut at the body cap does too, provided a status had arrived.
                    if (res == CURLE_OK || (res == CURLE_WRITE_ERROR && impl->capped && code > 0))
                        outcomes.push_back({r, true, static_cast<int>(code), {}});
                    else
                        outcomes.push_back({r, false, 0, curl_easy_strerror(res)});
                    impl->timedOut = res == CURLE_OPERATION_TIMEDOUT;
                    impl->done = true;
                }
        }
    }
    // The second pass settles what curl did not report: faked requests, those that never started
    // and those overdue.
    for (auto& r : n.open) {
        Impl& impl = *r->impl_;
        if (impl.done) continue;
        impl.waited += seconds;
        if (impl.faked) {
            int status = 0;
            std::string error;
            // The fake is asked before the time-out is checked, so an answer on the very last poll
            // still wins.
            if (n.fake && n.fake(impl.url, status, error)) {
                impl.done = true;
                outcomes.push_back({r, error.empty(), status, error});
                continue;
            }
        } else if (!impl.easy) {
            impl.done = true;
            outcomes.push_back({r, false, 0, "the request could not be started"});
            continue;
        }
        // At steps of 1/60 s, a limit of 10 s is reached after about 600 polls. A real transfer
        // may still be running here; the delivery loop detaches it.
        if (impl.waited >= impl.timeout) {
            impl.done = impl.timedOut = true;
            outcomes.push_back({r, false, 0, "timed out after " + std::to_string(impl.timeout) + " s"});
        }
    }
    // Finished requests leave the list before anyone hears of them; a callback may start another.
    n.open.erase(std::remove_if(n.open.begin(), n.open.end(), [](const auto& r) { return r->isDone(); }),
                 n.open.end());
    for (Outcome& o : outcomes) {
        Impl& impl = *o.req->impl_;
        detachEasy(impl);
        if (impl.cancelled) continue;  // cancelled by an earlier callback of this poll
        // Moved into locals so that a callback that cancels its own request does not destroy the
        // function being run.
        auto complete = std::move(impl.onComplete);
        auto error = std::move(impl.onError);
        impl.onComplete = nullptr;
        impl.onError = nullptr;
        if (o.ok) {
            if (complete) complete(o.status);
        } else {
            log::info("http: " + impl.url + ": " + o.error);
            if (error) error(o.error);
        }
    }
}

}  // namespace platform
