#pragma once
#include <functional>
#include <memory>
#include <string>

namespace vorn { class Global; }

// The entry object: probes the GPU capability levels, checks the save folder, then runs the
// start-up chain that ends with the root object on stage. A failure stops start-up with a
// message (`errorMessage`) and asks the app to quit.
class Main {
public:
    enum class State { PROBING, WAITING_PERMISSION, CHAIN_DONE, FAILED };

    Main();
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // Gives the window its icon, then starts the probe; the rest follows on later frames.
    void begin();
    // The game's icon file for the window: in the data folder or, once installed, beside it.
    // Empty when neither holds it.
    static std::string windowIconPath();

    State state() const { return state_; }
    bool failed() const { return state_ == State::FAILED; }
    const std::string& errorMessage() const { return error_; }
    // The capability level the probe accepted (0 richest), -1 before that.
    int acceptedProfile() const { return profile_; }

    // Takes the whole game down while the app still stands: adverts and the store connection,
    // the score display, the dialogs, the screens with the display list, the sounds. The program
    // calls it before it leaves `main`, so no game object is left for static destruction.
    static void shutDown();

    static std::function<void(bool)> supportsCallback;
    static std::string checkingProfile;
    static void resetForTests();
    // Tests stand in for the GPU capability request (empty: the platform's).
    using ProbeFn = std::function<void(int level, std::function<void(bool)> answer)>;
    static ProbeFn probeForTests;

    vorn::Global* _global = nullptr;

    static constexpr int NUM_PROFILES = 3;
    static constexpr double RETRY_DELAY_SECONDS = 0.1;

private:
    void probe(int level);
    // `tried`: the GPU was asked (false for a level the renderer in use is known not to offer).
    void onProbeAnswer(int level, bool ok, bool tried = true);
    void requestStorage();
    void startUpChain();
    void fail(const std::string& message);

    State state_ = State::PROBING;
    std::string error_;
    int profile_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
