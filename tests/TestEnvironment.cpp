// Every test program starts with the headless drivers and the generated data folder, whether it
// runs under CTest or by hand. Values already in the environment win. Pictures drawn off the main
// thread are waited for in the frame that needs them, so that no frame depends on how busy the
// machine is.
#include <cstdlib>

#include "platform/app/App.h"

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("GLOAMSTEAD_DATA", GLOAM_TEST_DATA_DIR, 0);
        setenv("GLOAMSTEAD_TEST_FIXTURES", GLOAM_TEST_FIXTURES_DIR, 0);
        platform::App::finishPicturesInFrame(true);
    }
};
const TestEnvironment testEnvironment;
}  // namespace
