#pragma once
#include <memory>
#include <string>

#include "ExtendTextField.h"
#include "platform/app/Http.h"
#include "platform/display/Image.h"

namespace vorn { class Global; }

// The promotion box over some result dialogs: a connectivity probe decides whether the box
// (online) or the review request (offline, or no answer in time) shows.
class AdsClass {
public:
    static constexpr int PING_DURATION = 240;
    // The probe address: the settings' value, or this default; fixed once the first probe ran.
    static std::string PING_WEBSITE_URL;
    // A request that never answers is closed after this long; the probe still waits for its ticks.
    static constexpr double REQUEST_TIMEOUT_SECONDS = 10;

    static void initAds(double x = 0, double y = 0);
    static void checkConnection();
    static void checkTimeOut();
    static void forceCancel();
    static void RemoveAds();
    static void kill();
    static void ShowAds();
    static void ShowReview();
    static void resetForTests();

    static platform::QuadPtr redQuad;
    static ExtendTextFieldPtr adsInfo;
    static ExtendTextFieldPtr reviewText;
    static bool onCheckConnection;
    static int connectionProgressCount;
    static platform::HttpRequestPtr loader;
    static bool displayingAds;
    // Whether a result dialog asked for the box again; the play screen clears it at teardown.
    static bool reshowAds;
    static vorn::Global* _global;

private:
    static void onSuccess(int generation);
    static void onFailure(int generation);
    static void detachLoader();
    static int generation_;
};
