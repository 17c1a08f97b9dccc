/*
 * Checks a native extension whose calls are logged as JSON lines and answered later. A test
 * creates the extension, listens for STATUS events through the fixture and makes calls; the
 * answers reach onStatus when pumpAll runs and gather in answers as code=level. The extension and
 * the store keep static state and the environment belongs to the process, so the fixture clears
 * them for each test and gives each its own save directory.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/app/NativeExtension.h"
#include "platform/store/LocalStore.h"

using namespace platform;

namespace {

class NativeExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gloam-sdk-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and is copied to dir_ only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        LocalStore::resetForTests();
        LocalStore::setSaveDir(dir_);
        NativeExtension::resetForTests();
        unsetenv("GLOAMSTEAD_CONSENT");
        unsetenv("GLOAMSTEAD_NO_SDK");
    }
    void TearDown() override {
        NativeExtension::resetForTests();
        LocalStore::resetForTests();
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;

public:
    // Public because a test body is a class derived from the fixture, and C++ refuses it
    // &NativeExtensionTest::onStatus on a protected member.
    void onStatus(StatusEvent& e) { answers.push_back(e.code + "=" + e.level); }
    std::vector<std::string> answers;
};

TEST_F(NativeExtensionTest, CallsAreLoggedAsJsonLinesAndConsentIsAnsweredOnALaterFrame) {
    auto sdk = NativeExtension::create("com.gloamstead.sdk");
    ASSERT_TRUE(sdk);
    sdk->addEventListener(EventType::STATUS, static_cast<NativeExtensionTest*>(this), &NativeExtensionTest::onStatus);
    sdk->call("logEvent", {"level_complete", "", ""});
    sdk->call("requiresDataConsentOptIn");
    sdk->call("serviceTermsOptIn");
    EXPECT_TRUE(answers.empty());  // never answered inside the call

    NativeExtension::pumpAll();
    // Both answers come from requiresDataConsentOptIn, the one with the level true or false last;
    // serviceTermsOptIn adds none.
    EXPECT_EQ(answers, (std::vector<std::string>{"onServiceOptInNotRequired=", "requiresDataConsentOptIn=false"}));
    NativeExtension::pumpAll();
    EXPECT_EQ(answers.size(), 2u);

    std::ifstream in(NativeExtension::callLogPath());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "logEvent");
    EXPECT_EQ(lines[0]["args"], nlohmann::json({"level_complete", "", ""}));
    EXPECT_EQ(lines[1]["name"], "requiresDataConsentOptIn");
    EXPECT_EQ(lines[2]["args"].size(), 0u);
    EXPECT_EQ(NativeExtension::callLog().size(), 3u);
}

TEST_F(NativeExtensionTest, ConsentRequiredByEnvironmentOrSwitchAndAbsentExtension) {
    setenv("GLOAMSTEAD_CONSENT", "required", 1);
    auto sdk = NativeExtension::create("x");
    sdk->addEventListener(EventType::STATUS, static_cast<NativeExtensionTest*>(this), &NativeExtensionTest::onStatus);
    sdk->call("requiresDataConsentOptIn");
    NativeExtension::pumpAll();
    EXPECT_EQ(answers, (std::vector<std::string>{"onServiceOptInRequired=", "requiresDataConsentOptIn=true"}));

    NativeExtension::setConsentRequired(false);
    answers.clear();
    sdk->call("requiresDataConsentOptIn");
    sdk.reset();  // the asker went away: its answer goes nowhere
    NativeExtension::pumpAll();
    EXPECT_TRUE(answers.empty());

    setenv("GLOAMSTEAD_NO_SDK", "1", 1);
    EXPECT_EQ(NativeExtension::create("x"), nullptr);
    unsetenv("GLOAMSTEAD_NO_SDK");
}

}  // namespace
