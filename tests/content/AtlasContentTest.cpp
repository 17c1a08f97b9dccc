// Checks that every screen atlas and picture holds the names and sizes the screens ask for.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFiles.h"

using namespace contentcheck;

namespace {

// One atlas to check: stem is the file name shared by its .xml and its .ean sheet, and names are
// the entries that must be present.
struct AtlasNames {
    const char* stem;
    std::vector<std::string> names;
};

// A screen that starts using a new atlas entry needs its name added here, or the test will not
// notice when it is absent.
const std::vector<AtlasNames>& screenAtlases() {
    static const std::vector<AtlasNames> table = {
        {"window", {"widget_BG", "small_widget_bg", "button", "close_button", "arrow", "star", "apple", "silhouette"}},
        {"title", {"play_button", "game_button", "mute", "sound", "help", "achievement", "credits", "quillmoorlogo"}},
        {"achievement",
         {"faboulus_fan", "bragging_right", "item_hunter", "get_smarter", "survivor", "hardcore", "puzzle_lover",
          "mission_accomplished", "grand_cup", "not_faboulus_fan", "not_bragging_right", "not_item_hunter",
          "not_get_smarter", "not_survivor", "not_hardcore", "not_puzzle_lover", "not_mission_accomplished",
          "not_grand_cup", "back_button"}},
        {"game",
         {"ui_bg", "hint_fill", "hint_glass", "timer_fill", "timer_glass", "skull_bg", "skull_lighting", "pause", "sound",
          "mute", "bingkaiSenter", "list_well"}},
        {"match3", {"apple", "bag", "bottle", "bucket", "candle", "flower", "feather", "dice", "matches", "treasure"}},
    };
    return table;
}

TEST(AtlasContent, EveryScreenAtlasHoldsTheNamesTheScreensUse) {
    // Both resolutions must offer the same names, so one table serves the two folders.
    for (const char* dir : {"hd", "sd"})
        for (const auto& a : screenAtlases()) {
            std::string base = dataDir() + "/graphic/" + dir + "/" + a.stem;
            std::map<std::string, Rect> atlas;
            std::string imagePath;
            // The ASSERT checks end the whole test at the first failure, because the later steps
            // need the loaded data; the EXPECT checks let it go on to the next name.
            ASSERT_TRUE(loadAtlas(base + ".xml", atlas, &imagePath)) << base;
            // The path inside the atlas is relative, a bare file name, so the same text is right
            // in hd and in sd.
            EXPECT_EQ(imagePath, std::string(a.stem) + ".ean");
            Picture sheet;
            ASSERT_TRUE(loadPicture(base + ".ean", sheet)) << base;
            for (const auto& n : a.names) {
                // The count comes before the lookup because operator[] on a map would insert an
                // empty entry for an absent name.
                ASSERT_EQ(atlas.count(n), 1u) << a.stem << " lacks \"" << n << "\"";
                const Rect& r = atlas[n];
                EXPECT_GT(r.w, 0);
                // A region may touch the right or bottom edge of the sheet but not cross it.
                EXPECT_LE(r.x + r.w, sheet.w) << n;
                EXPECT_LE(r.y + r.h, sheet.h) << n;
            }
        }
}

TEST(AtlasContent, SizesTheLayoutDependsOn) {
    std::map<std::string, Rect> game;
    ASSERT_TRUE(loadAtlas(dataDir() + "/graphic/hd/game.xml", game));
    EXPECT_EQ(game["ui_bg"].w, 200);
    EXPECT_EQ(game["ui_bg"].h, 600);
    // The lens frame is centred on the 200 x 200 window it leaves clear.
    Picture sheet;
    ASSERT_TRUE(loadPicture(dataDir() + "/graphic/hd/game.ean", sheet));
    const Rect& lens = game["bingkaiSenter"];
    // Half of what the frame has beyond 200 lies on each side: a 240 wide frame would put the
    // window 20 px in from its left edge.
    int x0 = lens.x + (lens.w - 200) / 2, y0 = lens.y + (lens.h - 200) / 2;
    // Counts pixels with any alpha at all, so even a faint one inside the window fails the test.
    int opaqueInside = 0;
    for (int y = y0; y < y0 + 200; ++y)
        for (int x = x0; x < x0 + 200; ++x) opaqueInside += sheet.a(x, y) > 0;
    EXPECT_EQ(opaqueInside, 0);
    // A point 4 px in from the left edge, half-way down, must be visible; without this a fully
    // transparent picture would pass the check above.
    EXPECT_GT(sheet.a(lens.x + 4, lens.y + lens.h / 2), 0);
    // The hint fill lies inside its glass: glass centred at 101.5 with the fill from x 17.
    EXPECT_LE(game["hint_fill"].w, game["hint_glass"].w);
    // The middle of the fill has to meet the middle of the glass: 17 + w / 2 = 101.5 gives a width
    // of 169, and the tolerance allows 167 to 171.
    EXPECT_NEAR(17 + game["hint_fill"].w / 2.0, 101.5, 1.0);

    // A slot's well sits between its neighbours, 120 apart, and inside the 200 px panel around x 100.
    EXPECT_LT(game["list_well"].h, 120);
    // Centred on x 100, a well 160 wide reaches from 20 to 180, which leaves at least 20 px of
    // panel on each side.
    EXPECT_LE(game["list_well"].w, 160);

    // sd pictures are the hd ones at 0.8.
    std::map<std::string, Rect> sdGame;
    ASSERT_TRUE(loadAtlas(dataDir() + "/graphic/sd/game.xml", sdGame));
    // 200 * 0.8 = 160, with one pixel allowed for rounding.
    EXPECT_NEAR(sdGame["ui_bg"].w, 160, 1);
}

TEST(AtlasContent, SinglePicturesAndFiles) {
    struct Pic {
        std::string path;
        int w, h;  // 0: any size
    };
    // The sd backgrounds follow the same 0.8 scale: 1024 x 600 becomes 819.2 x 480, stored as 819
    // x 480.
    std::vector<Pic> pics{{"graphic/hd/title_BG.eag", 1024, 600},       {"graphic/hd/achievement_BG.eag", 1024, 600},
                          {"graphic/hd/match3_BG.eag", 1024, 600},      {"graphic/sd/title_BG.eag", 819, 480},
                          {"graphic/sd/achievement_BG.eag", 819, 480},  {"graphic/sd/match3_BG.eag", 819, 480},
                          {"graphic/Tessaloop GDPR BG.png", 0, 0},      {"FireParticle.png", 0, 0},
                          {"spotlight_oval.png", 0, 0},                 {"contact_sheet.png", 0, 0},
                          {"contact_sheet_B.png", 0, 0},                {"contact_sheet_C.png", 0, 0}};
    for (const auto& p : pics) {
        Picture pic;
        ASSERT_TRUE(loadPicture(dataDir() + "/" + p.path, pic)) << p.path;
        // Only the width is tested for 0, so an entry with any size allowed needs 0 there; such a
        // picture just has to load.
        if (p.w) {
            EXPECT_EQ(pic.w, p.w) << p.path;
            EXPECT_EQ(pic.h, p.h) << p.path;
        }
    }
    pugi::xml_document fire;
    ASSERT_TRUE(fire.load_file((dataDir() + "/FireConfig.xml").c_str()));
    // If the root element is absent, pugixml returns a null node whose children are null as well,
    // so each field below is reported instead of a crash.
    auto root = fire.child("particleEmitterConfig");
    // Only the presence of each field is checked, not its value.
    for (const char* field : {"maxParticles", "lifespan", "startSize", "endSize", "emitAngle", "speed", "gravity",
                              "sourceVariance", "startColor", "endColor", "blend"})
        EXPECT_TRUE(root.child(field)) << field;
}

}  // namespace
