// Saves that fail are told to the player: the first failed save of a run of them and the first
// that works after them, over whatever screen shows and never in the way of a tap; the close path
// tries once more; a save folder that is full at start is called full; a save folder removed or
// replaced while the game runs is never written unless it is the one the game holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Game.h"
#include "GameProcess.h"
#include "Main.h"
#include "Match3MiniGame.h"
#include "NoticeBanner.h"
#include "PlaySupport.h"
#include "TSaveGame.h"
#include "platform/app/App.h"
#include "platform/core/Log.h"
#include "platform/display/TextField.h"
#include "platform/store/LocalStore.h"
#include "support/GameHarness.h"

namespace fs = std::filesystem;
using platform::LocalStore;

namespace {

constexpr const char* DISK_FULL = "Your progress can't be saved: the disk is full.";
constexpr const char* NOT_WRITABLE = "Your progress can't be saved: the save folder can't be written.";
constexpr const char* WORKS_AGAIN = "Saving works again: your progress is saved.";

bool shownUnder(const platform::DisplayObject& o, const std::string& text) {
    if (!o.visible() || o.alpha() <= 0) return false;
    if (const auto* t = dynamic_cast<const platform::TextField*>(&o)) {
        if (t->text() != text) return false;
        const platform::Rect r = o.getBounds(nullptr);
        return r.y + r.height > 0 && r.y < 600 && r.x + r.width > 0 && r.x < 1024;
    }
    if (const auto* c = dynamic_cast<const platform::DisplayObjectContainer*>(&o)) {
        for (int i = 0; i < c->numChildren(); ++i)
            if (shownUnder(*c->getChildAt(i), text)) return true;
    }
    return false;
}

// `text` is on the stage, in view.
bool shows(const std::string& text) { return shownUnder(platform::App::instance().stage(), text); }

// How often `text` comes into view while the game runs on for `seconds`, once the writer has
// finished what it was handed.
int appearances(GameHarness& h, const std::string& text, double seconds = 8) {
    LocalStore::waitForWrites();
    int count = 0;
    bool was = shows(text);
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
        h.step();
        const bool now = shows(text);
        count += now && !was;
        was = now;
    }
    return count;
}

// Leaving the app mid-level saves the round, as the play screen does.
void saveByLeaving(GameHarness& h) {
    h.deactivate();
    h.activate();
    LocalStore::waitForWrites();
}

int levelOnDisk(GameHarness& h) {
    const auto v = h.readStore(TSaveGame::MAIN_STORE_NAME)->get("currentLevelArcade");
    return v.asList().empty() ? -1 : v.asList()[0].asInt();
}

class SaveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(playsupport::bootWithProfile(h));
        playsupport::enterArcadeLevel(h, 7);
        playsupport::closeDialog();
        h.step(10);
        ASSERT_EQ(levelOnDisk(h), 0);
    }
    GameHarness h;
};

struct WriteFailure {
    const char* name;
    int err;
    const char* notice;
};
void PrintTo(const WriteFailure& c, std::ostream* os) { *os << c.name; }

class FailedSaveTest : public SaveNoticeTest, public ::testing::WithParamInterface<WriteFailure> {};

// The player hears of it the first time a save fails, not at every save after; play goes on, the
// next save tries again, and the one that works is told too.
TEST_P(FailedSaveTest, TheFirstFailedSaveIsShownAndSoIsTheSaveThatWorksAgain) {
    LocalStore::failWritesForTests(GetParam().err);
    saveByLeaving(h);
    EXPECT_EQ(appearances(h, GetParam().notice), 1);
    EXPECT_EQ(levelOnDisk(h), 0);
    saveByLeaving(h);
    EXPECT_EQ(appearances(h, GetParam().notice), 0) << "told once";
    EXPECT_EQ(h.currentScreen(), h.global().gameScreen.get());

    LocalStore::failWritesForTests(0);
    saveByLeaving(h);
    EXPECT_EQ(appearances(h, WORKS_AGAIN), 1);
    EXPECT_EQ(levelOnDisk(h), 7);
    saveByLeaving(h);
    EXPECT_EQ(appearances(h, WORKS_AGAIN), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSaveTest,
                         ::testing::Values(WriteFailure{"NoSpace", ENOSPC, DISK_FULL},
                                           WriteFailure{"OverQuota", EDQUOT, DISK_FULL},
                                           WriteFailure{"NoPermission", EACCES, NOT_WRITABLE},
                                           WriteFailure{"ReadOnly", EROFS, NOT_WRITABLE},
                                           WriteFailure{"DiskError", EIO, NOT_WRITABLE}),
                         [](const ::testing::TestParamInfo<WriteFailure>& info) { return std::string(info.param.name); });

enum class Where { TITLE, PLAY, MATCH3 };
void PrintTo(Where w, std::ostream* os) { *os << (w == Where::TITLE ? "title" : w == Where::PLAY ? "play" : "match-3"); }

class NoticeOverScreenTest : public ::testing::TestWithParam<Where> {};

// Over the title, the play screen and the match-3 screen alike, the notice is drawn above all
// else, and a tap where it stands reaches what lies under it.
TEST_P(NoticeOverScreenTest, TheNoticeIsDrawnOverTheScreenAndLetsTapsThrough) {
    GameHarness h;
    ASSERT_TRUE(playsupport::bootWithProfile(h));
    if (GetParam() == Where::PLAY) playsupport::enterArcadeLevel(h, 7);
    if (GetParam() == Where::MATCH3) {
        TGlobalClass::arcadeMode = true;
        h.game().fadeToScreen(h.global()._match3Screen);
        ASSERT_TRUE(h.settle());
        ASSERT_EQ(h.currentScreen(), h.global()._match3Screen.get());
    }
    h.step(30);
    // A point of the notice's panel, left of its text.
    const float x = (1024 - NoticeBanner::WIDTH) / 2 + 10, y = NoticeBanner::SHOWN_Y + NoticeBanner::HEIGHT / 2;
    auto& app = platform::App::instance();
    platform::DisplayObject* under = app.objectAt(x, y);
    LocalStore::failWritesForTests(ENOSPC);
    TSaveGame::save();
    LocalStore::waitForWrites();
    h.step(60);
    ASSERT_TRUE(shows(DISK_FULL));
    EXPECT_EQ(app.stagePixel(static_cast<int>(x), static_cast<int>(y)), 0xFF3C303Cu) << "the notice's slate";
    EXPECT_EQ(app.objectAt(x, y), under);
}

INSTANTIATE_TEST_SUITE_P(Screens, NoticeOverScreenTest, ::testing::Values(Where::TITLE, Where::PLAY, Where::MATCH3),
                         [](const ::testing::TestParamInfo<Where>& info) {
                             return std::string(info.param == Where::TITLE ? "Title" : info.param == Where::PLAY ? "Play" : "Match3");
                         });

class CloseAfterFailedSaveTest : public SaveNoticeTest, public ::testing::WithParamInterface<bool> {};

// Progress whose save failed is written once more as the game closes, here from the title,
// where closing saves nothing of its own; when that fails too, the log says the run's progress
// could not be saved.
TEST_P(CloseAfterFailedSaveTest, ClosingTheGameTriesOnceMoreToSaveWhatCouldNotBeSaved) {
    const bool roomAgain = GetParam();
    LocalStore::failWritesForTests(ENOSPC);
    saveByLeaving(h);
    h.game().fadeToScreen(h.global()._mainMenuScreen);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(levelOnDisk(h), 0);
    if (roomAgain) LocalStore::failWritesForTests(0);
    platform::log::setCapture(true);
    h.closeWindow();
    ASSERT_TRUE(platform::App::instance().quitRequested());
    LocalStore::failWritesForTests(0);
    EXPECT_EQ(levelOnDisk(h), roomAgain ? 7 : 0);
    const bool toldLost = platform::log::captured().find("closes with progress") != std::string::npos;
    EXPECT_EQ(toldLost, !roomAgain) << platform::log::captured();
}

INSTANTIATE_TEST_SUITE_P(Disk, CloseAfterFailedSaveTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "RoomAgain" : "StillFull"); });

// At start a full disk is called full, not unwritable; the game does not start on either.
TEST(SaveFolderAtStartTest, AFullSaveFolderIsToldAsFull) {
    for (const auto& [err, told] : std::map<int, std::string>{{ENOSPC, "is full"}, {EACCES, "is not writable"}}) {
        GameHarness h;
        LocalStore::failWritesForTests(err);
        h.startOnly();
        ASSERT_TRUE(h.stepUntil([&] { return h.entry().failed(); }, 120)) << told;
        EXPECT_NE(h.entry().errorMessage().find(told), std::string::npos) << h.entry().errorMessage();
    }
}

// The same on a real full disk: a tiny memory disk, mounted where only the program started on it
// sees it. Skipped where the test may not mount one.
TEST(SaveFolderAtStartTest, OnARealFullDiskTheGameSaysTheDiskIsFull) {
    const std::string dir = GameHarness::makeTempDir("full");
    const std::string save = dir + "/save", filler = dir + "/filler";
    gameprocess::Options o;
    o.inChild = [&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0 || ::mkdir(save.c_str(), 0755) != 0)
            ::_exit(77);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
        static const char block[4096] = {};
        while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
        }
    };
    const auto run = gameprocess::run({GLOAM_GAME_BINARY, "--headless", "--frames", "60", "--save-dir", save}, o);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (run.exitedWith(77)) GTEST_SKIP() << "no memory disk may be mounted here";
    EXPECT_TRUE(run.exitedWith(1)) << run.output;
    EXPECT_NE(run.output.find("the disk it is on is full"), std::string::npos) << run.output;
}

// ---- The save folder removed or replaced while the game runs -------------------------------------

std::map<std::string, std::string> listing(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files[e.path().filename()] = ss.str();
    }
    return files;
}

// Another program's hold on the folder: -1 when it cannot have it.
int lockAsAnotherGame(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Removed: the game makes it again and takes its lock before it writes, so no second game can
// start on it and share it.
TEST_F(SaveNoticeTest, ASaveFolderRemovedWhileTheGameRunsIsMadeAgainAndHeldBeforeItIsWritten) {
    const std::string gone = h.saveDir() + ".gone";
    fs::rename(h.saveDir(), gone);
    fs::remove_all(gone);
    saveByLeaving(h);
    EXPECT_EQ(levelOnDisk(h), 7);
    const int other = lockAsAnotherGame(h.saveDir());
    EXPECT_LT(other, 0) << "the new folder is held by the game";
    if (other >= 0) ::close(other);
    EXPECT_EQ(appearances(h, NOT_WRITABLE, 2), 0);
}

// Replaced by a folder another game holds: nothing is written into it, now or later in the run,
// and the player is told saving stopped.
TEST_F(SaveNoticeTest, ASaveFolderReplacedAndHeldByAnotherGameIsNeverWritten) {
    const std::string gone = h.saveDir() + ".gone";
    fs::rename(h.saveDir(), gone);
    fs::create_directories(h.saveDir());
    std::ofstream(fs::path(h.saveDir()) / "Gloamstead.json") << LocalStore::encode({{"lastPlayer", 0}});
    const auto theirs = listing(h.saveDir());
    const int other = lockAsAnotherGame(h.saveDir());
    ASSERT_GE(other, 0);
    saveByLeaving(h);
    EXPECT_EQ(appearances(h, NOT_WRITABLE), 1);
    EXPECT_EQ(listing(h.saveDir()), theirs);
    ::close(other);  // even once the other game ends, this run's saves stay out
    saveByLeaving(h);
    EXPECT_EQ(listing(h.saveDir()), theirs);
    std::error_code ec;
    fs::remove_all(gone, ec);
}

}  // namespace
