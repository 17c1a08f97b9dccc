// A program that saves in a loop is killed (SIGKILL) at every step of a save and at random
// moments, also while the store's writer thread is in the middle of a commit or one waits for its
// turn. After every kill both stores parse, come from one save, and no save that reached the disk
// is lost.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "StateTestFixture.h"

namespace {

using platform::LocalStore;

constexpr int RANDOM_KILLS = 40;
constexpr int MAX_PAUSE_MICROSECONDS = 6000;  // about two saves

bool readValue(int fd, int32_t& v) {
    char* p = reinterpret_cast<char*>(&v);
    std::size_t got = 0;
    while (got < sizeof v) {
        const ssize_t n = ::read(fd, p + got, sizeof v - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

class SaveGameCrashTest : public StateTest {
protected:
    // The child: the game's own save code in a loop, holding the folder as the game does. Each
    // save raises the Arcade score (main store) and the stars (second store) to one new value.
    // Every second save it waits for the writer and reports the value, which is then on disk; the
    // save between is handed over and left to the writer. With `stopStep`, the commit of its third
    // save (or of the fourth, which may take its place while it waits) kills it there.
    [[noreturn]] void saveInALoop(int report, int stopStep) {
        resetAll();
        LocalStore::setSaveDir(dir_);
        if (LocalStore::lockSaveDir() != LocalStore::SaveDirLock::HELD) ::_exit(2);
        startUp();
        if (TSaveGame::lastPlayer == 0) createProfile("Ann");
        int32_t v = TSaveGame::currentPlayer.scoreArcade;
        for (int i = 0; i < 100000; ++i) {
            ++v;
            TSaveGame::currentPlayer.scoreArcade = v;
            TSaveGame::currentPlayer.starEarned = v;
            if (i == 2 && stopStep > 0) LocalStore::stopNextCommitForTests(stopStep, true);
            TSaveGame::save();
            if (i % 2 == 0) continue;
            if (!LocalStore::waitForWrites()) ::_exit(4);
            if (::write(report, &v, sizeof v) != sizeof v) ::_exit(3);
        }
        ::_exit(0);
    }

    // One child, killed after `saves` reported saves and a pause (or at its own stop step); then
    // the folder is checked the way the next start of the game finds it.
    void killAndCheck(int stopStep, int saves, int pauseMicroseconds) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveInALoop(fds[1], stopStep);
        }
        ::close(fds[1]);
        int32_t v = 0;
        for (int got = 0; got < saves && readValue(fds[0], v); ++got) finished_ = v;
        if (stopStep <= 0) {
            // Only picks where in the next save the kill lands; nothing waits on it.
            std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        while (readValue(fds[0], v)) finished_ = v;  // saves on disk before the kill
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        for (const char* name : {TSaveGame::MAIN_STORE_NAME, TSaveGame::SECOND_STORE_NAME}) {
            std::ifstream in(LocalStore(name).filePath(), std::ios::binary);
            if (!in) continue;
            std::stringstream text;
            text << in.rdbuf();
            LocalStore::Decoded d;
            EXPECT_TRUE(LocalStore::decode(text.str(), d)) << name << " after kill " << kills_;
        }
        resetAll();
        LocalStore::setSaveDir(dir_);
        ASSERT_EQ(LocalStore::lockSaveDir(), LocalStore::SaveDirLock::HELD);
        startUp();
        EXPECT_EQ(TSaveGame::_saveGame->generation(), TSaveGame::_saveGameNewFeature->generation()) << kills_;
        EXPECT_EQ(TSaveGame::scoreArcade[0], TSaveGame::starEarned[0]) << "one save, after kill " << kills_;
        EXPECT_GE(TSaveGame::scoreArcade[0], finished_) << "a finished save lost, after kill " << kills_;
        // At most the two saves handed over since the last one reported.
        EXPECT_LE(TSaveGame::scoreArcade[0], finished_ + 2) << kills_;
        EXPECT_EQ(TSaveGame::_saveGame->openState(), LocalStore::OpenState::READ);
        finished_ = TSaveGame::scoreArcade[0];
        resetAll();
        ++kills_;
    }

    int32_t finished_ = 0;
    int kills_ = 0;
};

}  // namespace

TEST_F(SaveGameCrashTest, SavesKilledAtAnyMomentComeBackAsOneSaveWithNothingFinishedLost) {
    for (int step = 1; step <= LocalStore::commitStepsForTests(2); ++step) {
        killAndCheck(step, 2, 0);
        if (HasFatalFailure()) return;
    }
    std::mt19937 random(20261213);
    for (int k = 0; k < RANDOM_KILLS; ++k) {
        const int saves = static_cast<int>(random() % 4);
        killAndCheck(0, saves, static_cast<int>(random() % MAX_PAUSE_MICROSECONDS));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(kills_, LocalStore::commitStepsForTests(2) + RANDOM_KILLS);
    EXPECT_GT(finished_, 0);
}
