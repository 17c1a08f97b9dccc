/*
 * Runs one connectivity probe at a time and shows either the promotion box or the review request.
 * initAds builds the displays hidden, checkConnection sends the request, and then its answer or
 * the count in checkTimeOut ends the probe, whichever comes first. Each request carries a
 * generation number, and a callback with an outdated number does nothing. All state is static, so
 * the dialogs that use the box share one set of displays and one probe.
 */
#include "AdsClass.h"

#include "Settings.h"
#include "vorn/Global.h"

std::string AdsClass::PING_WEBSITE_URL = "https://gloamstead.invalid/ping";
platform::QuadPtr AdsClass::redQuad;
ExtendTextFieldPtr AdsClass::adsInfo;
ExtendTextFieldPtr AdsClass::reviewText;
bool AdsClass::onCheckConnection = false;
int AdsClass::connectionProgressCount = 0;
platform::HttpRequestPtr AdsClass::loader;
bool AdsClass::displayingAds = false;
bool AdsClass::reshowAds = false;
vorn::Global* AdsClass::_global = nullptr;
int AdsClass::generation_ = 0;

void AdsClass::initAds(double x, double y) {
    _global = vorn::Global::getInstance();
    displayingAds = false;

    // Displays of an earlier build that was never killed must not linger.
    if (redQuad) redQuad->removeFromParent(true);
    if (adsInfo) adsInfo->removeFromParent(true);
    if (reviewText) reviewText->removeFromParent(true);

    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    redQuad = std::make_shared<platform::Quad>(300.0f, 250.0f, 0x008080);
    redQuad->setPosition(fx, fy);
    redQuad->setVisible(false);

    adsInfo = std::make_shared<ExtendTextField>(500, 200, "Like this game?\nWe have more awesome game:", "mulan", 20,
                                                0xFFFFFF);
    adsInfo->setPosition(fx - 100, fy - 125);
    adsInfo->setVisible(false);

    reviewText = std::make_shared<ExtendTextField>(
        300, 300, "If you like this game,\nplease consider to\ngive us a REVIEW!", "mulan", 30, 0xFFFFFF);
    reviewText->setPosition(fx, fy - 60);
    reviewText->setVisible(false);

    if (_global->_gameS) {
        _global->_gameS->addChild(redQuad);
        _global->_gameS->addChild(adsInfo);
        _global->_gameS->addChild(reviewText);
    }
}

// A call during a running probe is ignored, so neither its count nor its request starts over.
void AdsClass::checkConnection() {
    if (onCheckConnection) return;
    onCheckConnection = true;
    connectionProgressCount = 0;
    detachLoader();
    if (!Settings::probeAddress.empty()) PING_WEBSITE_URL = Settings::probeAddress;
    // detachLoader has already raised the number once. From 4 it goes to 5 there and to 6 here, so
    // callbacks holding 4 are stale and only the new request matches.
    const int gen = ++generation_;
    loader = platform::HttpRequest::get(
        PING_WEBSITE_URL, [gen](int) { onSuccess(gen); }, [gen](const std::string&) { onFailure(gen); },
        REQUEST_TIMEOUT_SECONDS);
}

// Counts calls, not time, so it has to be called once per tick. The test is strict: with a
// PING_DURATION of 240, the 241st call gives up.
void AdsClass::checkTimeOut() {
    if (!onCheckConnection) return;
    ++connectionProgressCount;
    if (connectionProgressCount > PING_DURATION) {
        onCheckConnection = false;
        detachLoader();
        ShowReview();
    }
}

// The answer of a dropped request must never reach us: bump the generation and cancel it.
void AdsClass::detachLoader() {
    // Raised before the cancel, so a callback set off by cancelling would already find its number
    // outdated.
    ++generation_;
    if (loader) loader->cancel();
}

void AdsClass::forceCancel() {
    onCheckConnection = false;
    detachLoader();
}

// Only hides the displays; ShowAds or ShowReview can bring them back until kill drops them.
void AdsClass::RemoveAds() {
    if (!displayingAds) return;
    if (redQuad) redQuad->setVisible(false);
    if (adsInfo) adsInfo->setVisible(false);
    if (reviewText) reviewText->setVisible(false);
    displayingAds = false;
}

void AdsClass::kill() {
    RemoveAds();
    if (redQuad) redQuad->removeFromParent(true);
    if (adsInfo) adsInfo->removeFromParent(true);
    if (reviewText) reviewText->removeFromParent(true);
    redQuad.reset();
    adsInfo.reset();
    reviewText.reset();
    onCheckConnection = false;
    detachLoader();
    loader.reset();
}

void AdsClass::onSuccess(int generation) {
    if (generation != generation_) return;
    onCheckConnection = false;
    detachLoader();
    ShowAds();
}

// A request that timed out leaves onCheckConnection set, so checkTimeOut goes on counting and
// shows the review request later. Other failures end the probe at once.
void AdsClass::onFailure(int generation) {
    if (generation != generation_) return;
    if (loader && loader->timedOut()) {
        // The request gives up to free the network, but the probe's ticks decide when the
        // player is told: nothing shows before it gives up too.
        detachLoader();
        return;
    }
    onCheckConnection = false;
    detachLoader();
    ShowReview();
}

// displayingAds is shared with ShowReview: whichever runs first wins, and the other does nothing
// until RemoveAds clears the flag.
void AdsClass::ShowAds() {
    if (displayingAds) return;
    displayingAds = true;
    if (redQuad) redQuad->setVisible(true);
    if (adsInfo) adsInfo->setVisible(true);
}

void AdsClass::ShowReview() {
    if (displayingAds) return;
    displayingAds = true;
    if (reviewText) reviewText->setVisible(true);
}

// The address is restored because checkConnection overwrites it with the settings' value, which
// would otherwise carry over into the next test.
void AdsClass::resetForTests() {
    kill();
    displayingAds = false;
    reshowAds = false;
    connectionProgressCount = 0;
    _global = nullptr;
    PING_WEBSITE_URL = "https://gloamstead.invalid/ping";
}
