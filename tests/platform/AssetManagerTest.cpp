/*
 * Runs AssetManager on real files in a temporary folder: assets are queued, loaded while frames
 * are pumped, then looked up by file stem, as are the errors. Files are decoded on other threads,
 * but progress is reported from pumpAll on the test's thread, so nothing may be heard before a
 * pump. The data folder, the log capture and the files decoded ahead are shared by all managers,
 * which is why the fixture resets them around its tests. The tests at the end need no fixture;
 * they cover the path and XML helpers and the search for the data folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/assets/AssetManager.h"
#include "platform/core/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder holding good, oddly written and damaged assets. Tests add or
// remove files freely, since the whole folder goes in TearDown.
class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/gloam-assets-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ + "/data/graphic");
        // Queued paths begin with "data/", and this folder is what that prefix stands for.
        AssetManager::setDataDir(dir_ + "/data");
        log::resetForTests();
        log::setCapture(true);

        BitmapData pic(8, 4, 0xFF336699);
        // One fully transparent pixel among opaque ones lets a test see that alpha survives saving
        // and loading.
        pic.setPixel32(0, 0, 0x00000000);
        ASSERT_TRUE(pic.savePng(dir_ + "/data/graphic/Tessaloop GDPR BG.eag"));
        ASSERT_TRUE(BitmapData(32, 16, 0xFFFFFFFF).savePng(dir_ + "/data/graphic/window.ean"));
        // The second name has a comma and a trailing space, both of which belong to the name and
        // must survive parsing.
        write("data/graphic/window.xml",
              "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\"window.ean\">\n"
              "  <SubTexture name=\"button\" x=\"0\" y=\"0\" width=\"16\" height=\"16\"/>\n"
              "  <SubTexture name=\"b, c \" x=\"16\" y=\"0\" width=\"16\" height=\"8\"/>\n"
              "</TextureAtlas>\n");
        // A second closing tag and loose markup follow the root element. The loader is expected to
        // ignore everything behind the root.
        write("data/arcade.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- levels -->\n"
              "<levels xmlns=\"http://example.invalid/levels\"><level id=\"1\" code=\"CP\"/><level id=\"2\"/></levels>\n"
              "</levels>\n<<trailing junk & more &&");
        // The tags are wrongly nested inside the root, so dropping what follows the root cannot
        // rescue this file.
        write("data/broken.xml", "<a><b></a>");
        write("data/graphic/notapicture.png", "hello");
    }
    void TearDown() override {
        AssetManager::resetForTests();
        log::resetForTests();
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is complete before a
    // loader opens the file. The folder must exist already, as a stream does not create it.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ + "/" + rel) << text; }
    // Steps frames until the load ends. The worker is a real thread, so this polls with a bound.
    bool stepUntilLoaded(AssetManager& m, int* frames = nullptr) {
        // After 20 seconds the helper gives up and returns false, so a stuck load fails its test
        // instead of hanging the run.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int n = 0;
        while (m.isLoading()) {
            if (std::chrono::steady_clock::now() > end) return false;
            AssetManager::pumpAll(0.008);
            ++n;
            // Gives the worker a chance to run, since this loop would otherwise spin without
            // pause.
            std::this_thread::yield();
        }
        if (frames) *frames = n;
        return true;
    }
    std::string dir_;
    std::vector<double> progress;
};

TEST_F(AssetManagerTest, LoadsPictureAtlasAndLenientXmlAcrossFrames) {
    AssetManager m(1.0f);
    m.enqueue("data/graphic/Tessaloop GDPR BG.eag");
    m.enqueue("data/graphic/window.ean", "data/graphic/window.xml");
    m.enqueue("data/arcade.xml");
    // The atlas picture and its XML are queued by one call and count as one asset, so three calls
    // make 3.
    EXPECT_EQ(m.numQueuedAssets(), 3);
    m.loadQueue([&](double p) { progress.push_back(p); });
    EXPECT_TRUE(m.isLoading());
    EXPECT_TRUE(progress.empty());  // reported from the frames, not from loadQueue
    ASSERT_TRUE(stepUntilLoaded(m));

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    // Together these say that progress never falls and reaches 1.0 once, as the last report. A
    // second 1.0 would make a caller finish twice.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(m.errors().empty());

    TexturePtr bg = m.getTexture("Tessaloop GDPR BG");
    ASSERT_TRUE(bg);
    EXPECT_FLOAT_EQ(bg->width(), 8);
    BitmapDataPtr bits = m.getBitmapData("Tessaloop GDPR BG");
    ASSERT_TRUE(bits);
    // Shifting right by 24 leaves the alpha byte alone, which must be 0 for the transparent pixel
    // from SetUp.
    EXPECT_EQ(bits->getPixel32(0, 0) >> 24, 0u);
    EXPECT_EQ(bits->getPixel32(1, 0), 0xFF336699u);
    // Only the pixel copy is given up; the texture made from it stays available under the same
    // name.
    m.releaseBitmapData("Tessaloop GDPR BG");
    EXPECT_FALSE(m.getBitmapData("Tessaloop GDPR BG"));
    EXPECT_TRUE(m.getTexture("Tessaloop GDPR BG"));

    TextureAtlasPtr atlas = m.getTextureAtlas("window");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->hasTexture("b, c "));
    EXPECT_FLOAT_EQ(atlas->getRegion("b, c ").x, 16);
    ASSERT_TRUE(m.getTexture("button"));  // sub-textures answer by name too
    EXPECT_FLOAT_EQ(m.getTexture("button")->width(), 16);

    pugi::xml_document* doc = m.getXml("arcade");
    ASSERT_TRUE(doc);
    pugi::xml_node root = doc->document_element();
    EXPECT_STREQ(root.name(), "levels");
    EXPECT_STREQ(root.child("level").attribute("code").value(), "CP");
    // Exactly the two level elements are found, so neither the comment before the root nor the
    // junk behind it got into the document.
    EXPECT_EQ(std::distance(root.children("level").begin(), root.children("level").end()), 2);

    // Textures outlive a purge while something still holds them.
    m.purge();
    // The manager forgets the name at once, while the texture itself lives on through bg.
    EXPECT_FALSE(m.getTexture("Tessaloop GDPR BG"));
    EXPECT_FALSE(bg->isDisposed());
}

TEST_F(AssetManagerTest, FailuresAreRecordedLoggedOnceAndProgressStillReachesOne) {
    AssetManager m(0.8f);
    m.enqueue("data/graphic/missing.eag");
    m.enqueue("data/graphic/notapicture.png");
    m.enqueue("data/broken.xml");
    // The picture exists and only its XML is missing, yet the pair fails as a whole and no atlas
    // is made.
    m.enqueue("data/graphic/window.ean", "data/graphic/nowhere.xml");
    m.enqueue("data/graphic/Tessaloop GDPR BG.eag");
    m.loadQueue([&](double p) { progress.push_back(p); });
    ASSERT_TRUE(stepUntilLoaded(m));
    EXPECT_EQ(progress.back(), 1.0);

    // Four entries answer to the five names below, because the failed atlas pair is found both as
    // "nowhere" and as "window".
    ASSERT_EQ(m.errors().size(), 4u);
    EXPECT_TRUE(m.hasError("missing"));
    EXPECT_TRUE(m.hasError("notapicture"));
    EXPECT_TRUE(m.hasError("broken"));
    EXPECT_TRUE(m.hasError("nowhere"));
    EXPECT_TRUE(m.hasError("window"));
    for (const auto& e : m.errors()) {
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(e.path.rfind(dir_, 0), 0u) << e.path;  // the full path
        EXPECT_FALSE(e.reason.empty());
        const std::string& log = log::captured();
        // The first and last occurrence being at the same place means the path is not in the log
        // twice.
        EXPECT_EQ(log.find(e.path), log.rfind(e.path)) << "logged once: " << e.path;
    }
    EXPECT_FALSE(m.getTextureAtlas("window"));
    EXPECT_FALSE(m.getXml("broken"));
    // The good file still loaded, at this manager's scale.
    ASSERT_TRUE(m.getTexture("Tessaloop GDPR BG"));
    // The picture is 8 pixels wide and the scale is 0.8, so the texture measures 8 / 0.8 = 10.
    EXPECT_FLOAT_EQ(m.getTexture("Tessaloop GDPR BG")->width(), 10);

    // An empty queue still answers 1, on a frame.
    progress.clear();
    m.loadQueue([&](double p) { progress.push_back(p); });
    EXPECT_TRUE(progress.empty());
    ASSERT_TRUE(stepUntilLoaded(m));
    EXPECT_EQ(progress, std::vector<double>{1.0});
}

TEST_F(AssetManagerTest, ManagerDestroyedOrPurgedMidLoadNeverCallsBack) {
    bool called = false;
    {
        auto m = std::make_unique<AssetManager>();
        // Twenty atlas pairs are meant to outlast the single pump below, so that the manager is
        // destroyed with work still open.
        for (int i = 0; i < 20; ++i) m->enqueue("data/graphic/window.ean", "data/graphic/window.xml");
        m->loadQueue([&](double) { called = true; });
        AssetManager::pumpAll(0.008);
        // That pump may rightly have reported progress. Clearing the flag makes only calls after
        // the destruction count.
        called = false;
    }
    AssetManager::pumpAll(0.008);
    EXPECT_FALSE(called);

    AssetManager m;
    m.enqueue("data/arcade.xml");
    m.loadQueue([&](double) { called = true; });
    // Purging before any pump ends the load at once, and the pumps that follow must not deliver
    // its progress.
    m.purge();
    EXPECT_FALSE(m.isLoading());
    for (int i = 0; i < 5; ++i) AssetManager::pumpAll(0.008);
    EXPECT_FALSE(called);

    // A callback may drop its own manager.
    auto owned = std::make_unique<AssetManager>();
    owned->enqueue("data/arcade.xml");
    // The manager is destroyed inside a call it is making, so the pump must not touch it once the
    // callback returns. Comparing with 1.0 is exact because the final report is exactly 1.0.
    owned->loadQueue([&](double p) {
        if (p == 1.0) owned.reset();
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (owned && std::chrono::steady_clock::now() < end) AssetManager::pumpAll(0.008);
    EXPECT_FALSE(owned);
}

TEST_F(AssetManagerTest, FilesDecodedAheadAreTakenOverByTheManagerThatQueuesThem) {
    // Needs no manager: the decoded files wait in shared storage until some manager queues the
    // same paths.
    AssetManager::decodeAhead("data/graphic/Tessaloop GDPR BG.eag");
    AssetManager::decodeAhead("data/graphic/window.ean", "data/graphic/window.xml");
    AssetManager::decodeAhead("data/graphic/missing.eag");
    AssetManager::decodeAhead("data/arcade.xml");  // nobody queues it: dropped at the end
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (AssetManager::decodingAhead() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // Tells a finished decode from a wait that ran out of time; removing the files is only fair
    // after this.
    ASSERT_FALSE(AssetManager::decodingAhead());
    // What was decoded ahead comes from memory: the files are gone by now.
    fs::remove(dir_ + "/data/graphic/Tessaloop GDPR BG.eag");
    fs::remove(dir_ + "/data/graphic/window.ean");

    AssetManager m(0.8f);
    m.enqueue("data/graphic/Tessaloop GDPR BG.eag");
    m.enqueue("data/graphic/window.ean", "data/graphic/window.xml");
    m.enqueue("data/graphic/missing.eag");
    m.enqueue("data/broken.xml");  // not decoded ahead: read by the manager's own worker
    m.loadQueue([&](double p) { progress.push_back(p); });
    EXPECT_TRUE(progress.empty());  // still answered from a frame
    ASSERT_TRUE(stepUntilLoaded(m));
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
    ASSERT_TRUE(m.getTexture("Tessaloop GDPR BG"));
    // Decoding ahead is given no scale, so it has to be applied at the takeover: 8 / 0.8 = 10.
    EXPECT_FLOAT_EQ(m.getTexture("Tessaloop GDPR BG")->width(), 10);  // at this manager's scale
    ASSERT_TRUE(m.getTextureAtlas("window"));
    EXPECT_TRUE(m.getTextureAtlas("window")->hasTexture("button"));
    // One failure comes from a file decoded ahead and one from the manager's own worker; both are
    // recorded alike. The unclaimed arcade file adds none.
    ASSERT_EQ(m.errors().size(), 2u);
    EXPECT_TRUE(m.hasError("missing"));
    EXPECT_TRUE(m.hasError("broken"));

    // Taken once: the next manager to ask reads the file itself, and it is gone now.
    AssetManager again;
    again.enqueue("data/graphic/Tessaloop GDPR BG.eag");
    again.loadQueue([](double) {});
    ASSERT_TRUE(stepUntilLoaded(again));
    EXPECT_TRUE(again.hasError("Tessaloop GDPR BG"));

    // A manager purged while what it took over is still decoding hears nothing more of it.
    ASSERT_TRUE(BitmapData(64, 64, 0xFF00FF00).savePng(dir_ + "/data/graphic/late.eag"));
    bool called = false;
    AssetManager purged;
    // Queued and purged right after the decode starts, so that the purge can overtake it.
    AssetManager::decodeAhead("data/graphic/late.eag");
    purged.enqueue("data/graphic/late.eag");
    purged.loadQueue([&](double) { called = true; });
    purged.purge();
    end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (AssetManager::decodingAhead() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // The decode is over by now, so these pumps give a stray answer every chance to show itself.
    for (int i = 0; i < 5; ++i) AssetManager::pumpAll(0.008);
    EXPECT_FALSE(called);
    EXPECT_FALSE(purged.getTexture("late"));
}

// A frame that waits for the loaders' next file also waits for one its manager took over while it
// was still being decoded ahead: on a busy machine frames must not run on without it.
TEST_F(AssetManagerTest, WaitingForTheNextFileCoversOneStillDecodedAhead) {
    // A large picture with a different colour from pixel to pixel keeps the decoder busy for a
    // while. Pixel (1, 0) gets 7919, which is 0xFF001EEF with its alpha. Larger sums run past 24
    // bits, but the OR keeps alpha at 255.
    BitmapData big(1500, 1500);
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1500; ++x) big.setPixel32(x, y, 0xFF000000u | static_cast<uint32_t>(x * 7919 + y * 104729));
    ASSERT_TRUE(big.savePng(dir_ + "/data/graphic/big.eag"));
    AssetManager m;
    AssetManager::decodeAhead("data/graphic/big.eag");
    m.enqueue("data/graphic/big.eag");
    m.loadQueue([](double) {});
    // No frame has been pumped yet, so the wait itself has to cover the decode that was begun
    // ahead.
    ASSERT_TRUE(AssetManager::waitForDecode(20.0));
    // A single pump must now finish the load. If the wait had returned too early, the texture
    // would be missing here.
    AssetManager::pumpAll(5.0);
    EXPECT_TRUE(m.getTexture("big"));
    EXPECT_FALSE(m.isLoading());
}

TEST(AssetPathsTest, StemsAndLenientCut) {
    // Folders and the extension are dropped, while spaces in the name stay.
    EXPECT_EQ(AssetManager::stemOf("data/graphic/hd/Tessaloop GDPR BG.png"), "Tessaloop GDPR BG");
    EXPECT_EQ(AssetManager::stemOf("HO1_data_A.xml"), "HO1_data_A");
    // The attribute holds a quoted ">" and the root contains an element of its own name; neither
    // may be taken for the root's end.
    EXPECT_EQ(AssetManager::cutAfterRoot("<?xml?><r a=\"x>y\"><r/><c/></r> junk <more>"),
              "<?xml?><r a=\"x>y\"><r/><c/></r>");
    // Markup inside a comment does not count as the root, and a root that closes itself ends at
    // its own tag.
    EXPECT_EQ(AssetManager::cutAfterRoot("<!-- <x> --><r/>tail"), "<!-- <x> --><r/>");
    pugi::xml_document doc;
    std::string err;
    // Text without any element is an error with a message, not an empty document.
    EXPECT_FALSE(AssetManager::parseXml("no markup", doc, &err));
    EXPECT_FALSE(err.empty());
}

TEST(DataFolderTest, AnyFolderNameAndTheProgramsOwnPlace) {
    // The environment names the data folder itself, whatever it is called.
    const char* before = std::getenv("GLOAMSTEAD_DATA");
    // Copied before setenv runs, because the pointer from getenv may no longer hold the old value
    // afterwards.
    const std::string saved = before ? before : "";
    setenv("GLOAMSTEAD_DATA", "/opt/game/content", 1);
    // Makes the next dataDir call look the folder up again, now with the variable set.
    AssetManager::resetForTests();
    EXPECT_EQ(AssetManager::dataDir(), "/opt/game/content");
    // The leading "data" is replaced by the folder rather than appended to it, and absolute paths
    // pass through unchanged.
    EXPECT_EQ(AssetManager::resolve("data/x.xml"), "/opt/game/content/x.xml");
    EXPECT_EQ(AssetManager::resolve("data"), "/opt/game/content");
    EXPECT_EQ(AssetManager::resolve("/abs/x.xml"), "/abs/x.xml");
    if (before) setenv("GLOAMSTEAD_DATA", saved.c_str(), 1);
    else unsetenv("GLOAMSTEAD_DATA");
    // The environment is restored first, so later tests do not inherit the folder named above.
    AssetManager::resetForTests();

    // Beside the program: a build tree holds data/ next to it, an install ../share/gloamstead/.
    char tmpl[] = "/tmp/gloam-layout-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root = tmpl;
    fs::create_directories(root / "build/data");
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "prefix/share/gloamstead");
    fs::create_directories(root / "bare/bin");
    // No program file is created in any of these layouts; the answer depends on the path given and
    // on which folders exist.
    EXPECT_EQ(AssetManager::dataDirBeside((root / "build/gloamstead").string()), (root / "build/data").string());
    EXPECT_EQ(AssetManager::dataDirBeside((root / "prefix/bin/gloamstead").string()),
              (root / "prefix/share/gloamstead").string());
    EXPECT_EQ(AssetManager::dataDirBeside((root / "bare/bin/gloamstead").string()),
              (root / "bare/share/gloamstead").string())
        << "with no data anywhere, the message names where an install keeps it";
    fs::remove_all(root);
}

}  // namespace
