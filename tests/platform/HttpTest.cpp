/*
 * Drives HttpRequest without a server by installing a fake that decides, poll by poll, whether a
 * URL has an answer. Requests opened through the fixture append their outcome to one shared list,
 * so the tests check both what was called back and in which order. Time moves only by the seconds
 * passed to pumpAll, which is also where callbacks run. The last test installs no fake and goes
 * through the real path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Http.h"

using namespace platform;

namespace {

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { HttpRequest::resetForTests(); }
    void TearDown() override { HttpRequest::resetForTests(); }
    // One entry per callback, in call order: "url status" on success, "url error" on failure,
    // without the error text.
    std::vector<std::string> heard;
    HttpRequestPtr request(const std::string& url, double timeout = 10) {
        return HttpRequest::get(
            url, [this, url](int status) { heard.push_back(url + " " + std::to_string(status)); },
            [this, url](const std::string& e) { heard.push_back(url + " error"); }, timeout);
    }
};

TEST_F(HttpTest, FakeAnswersCompleteFailOrTimeOutOnALaterPoll) {
    int polls = 0;
    // Returning true means answered, with either status or error filled in; false leaves the
    // request open until its timeout.
    HttpRequest::setFake([&](const std::string& url, int& status, std::string& error) {
        ++polls;
        if (url == "http://ok") {
            status = 204;
            return true;
        }
        if (url == "http://down") {
            error = "could not resolve host";
            return true;
        }
        return false;  // http://silent never answers
    });
    auto ok = request("http://ok");
    auto down = request("http://down");
    auto silent = request("http://silent", 10);
    EXPECT_TRUE(heard.empty());  // never answered inside get()
    EXPECT_EQ(HttpRequest::numOpen(), 3);

    HttpRequest::pumpAll(1.0 / 60);
    EXPECT_EQ(heard, (std::vector<std::string>{"http://ok 204", "http://down error"}));
    EXPECT_TRUE(ok->isDone());
    EXPECT_FALSE(silent->isDone());

    for (int i = 0; i < 9 * 60; ++i) HttpRequest::pumpAll(1.0 / 60);
    EXPECT_EQ(heard.size(), 2u);  // 9 s: still waiting
    // 1 + 540 + 61 pumps make 602/60, about 10.03 s, just past the 10 s limit.
    for (int i = 0; i < 61; ++i) HttpRequest::pumpAll(1.0 / 60);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2], "http://silent error");
    EXPECT_EQ(HttpRequest::numOpen(), 0);
    // Only the request that got no answer in time says so.
    EXPECT_TRUE(silent->timedOut());
    EXPECT_FALSE(down->timedOut());
    EXPECT_FALSE(ok->timedOut());

    // Done requests are not asked again and never call back twice.
    int before = polls;
    HttpRequest::pumpAll(1.0);
    EXPECT_EQ(polls, before);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(HttpTest, CancelledRequestNeverCallsBackEvenFromAnotherCallback) {
    HttpRequest::setFake([](const std::string&, int& status, std::string&) {
        status = 200;
        return true;
    });
    auto first = request("http://a");
    HttpRequestPtr second;
    // The lambda holds second by reference, so it may be assigned afterwards, as long as that
    // happens before the first pump.
    auto canceller = HttpRequest::get(
        "http://c", [&](int) { second->cancel(); }, [](const std::string&) {});
    second = request("http://b");
    first->cancel();
    HttpRequest::pumpAll(0.016);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->isDone());

    // A request started by a callback runs on its own.
    auto chained = HttpRequest::get(
        "http://d", [&](int) { request("http://e"); }, [](const std::string&) {});
    // This pump answers d, whose callback opens e; e gets its answer only in the next pump.
    HttpRequest::pumpAll(0.016);
    EXPECT_TRUE(heard.empty());
    HttpRequest::pumpAll(0.016);
    EXPECT_EQ(heard, std::vector<std::string>{"http://e 200"});
}

TEST_F(HttpTest, RealNetworkRefusesOtherSchemesThroughTheErrorPath) {
    auto req = request("file:///etc/passwd", 5);
    // 600 pumps cover 10 s, twice the timeout, so the loop is bounded.
    for (int i = 0; i < 600 && !req->isDone(); ++i) HttpRequest::pumpAll(1.0 / 60);
    ASSERT_TRUE(req->isDone());
    EXPECT_EQ(heard, std::vector<std::string>{"file:///etc/passwd error"});
}

}  // namespace
