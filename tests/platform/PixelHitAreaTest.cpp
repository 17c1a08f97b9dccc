/*
 * Checks which picture a point on the stage hits, and how an atlas serves the regions that this
 * depends on. A PixelHitArea is built from the atlas bitmap and handed to the image; PixelImage
 * turns a point in its own space into atlas pixels and asks the area about its region, and a miss
 * leaves the point to what lies beneath. The atlas tests cover regions with bad numbers, scaled
 * sizes and names that are not there.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"

#include "platform/display/Image.h"
#include "platform/display/Stage.h"
#include "platform/input/PixelHitArea.h"
#include "support/HeadlessApp.h"

using namespace platform;

namespace {

// A scene item's image as the game builds it: hit where its own picture is opaque.
class PixelImage : public Image {
public:
    PixelImage(TexturePtr t, PixelHitAreaPtr area) : Image(std::move(t)), area_(std::move(area)) {}
    DisplayObject* hitTest(Point local) override {
        if (!visible() || !touchable()) return nullptr;
        const Texture& t = *texture();
        // Local units are logical, so the texture's scale converts them to pixels: at 0.8, x = 50
        // is pixel 40. A null result lets the search go on to the object behind.
        return area_->hitTest(t.region(), local.x * t.scale(), local.y * t.scale()) ? this : nullptr;
    }

private:
    PixelHitAreaPtr area_;
};

class PixelHitAreaTest : public testsupport::HeadlessAppTest {};

}  // namespace

// A region out of range is left out of the atlas: its name draws as a missing picture does.
TEST_F(PixelHitAreaTest, AnAtlasLeavesOutRegionsOutOfRangeAndNamesTheirRow) {
    auto bmp = std::make_shared<BitmapData>(64, 64, 0xFFFFFFFF);
    const char* bad[] = {R"(x="-1" y="0" width="8" height="8")", R"(x="0" y="nan" width="8" height="8")",
                         R"(x="0" y="0" width="inf" height="8")", R"(x="0" y="0" width="8" height="-3")",
                         R"(x="0" y="0" width="8" height="1e30")", R"(x="16000" y="0" width="1000" height="8")",
                         R"(x="0" y="0" width="8" height="ten")"};
    log::setCapture(true);
    for (const char* region : bad) {
        log::clearCaptured();
        TextureAtlas atlas(Texture::fromBitmap(bmp),
                           std::string(R"(<TextureAtlas><SubTexture name="good" x="0" y="0" width="8" height="8"/>)") +
                               R"(<SubTexture name="bad" )" + region + "/></TextureAtlas>",
                           "scene.xml");
        EXPECT_TRUE(atlas.hasTexture("good")) << region;
        EXPECT_FALSE(atlas.hasTexture("bad")) << region;
        EXPECT_TRUE(atlas.getTexture("bad")->isPlaceholder()) << region;
        EXPECT_NE(log::captured().find("atlas scene.xml: SubTexture 2 (\"bad\")"), std::string::npos)
            << log::captured();
    }
    log::setCapture(false);
}

TEST_F(PixelHitAreaTest, MirroredImageIsHitOnItsOpaquePixelsOnly) {
    // Atlas picture 100 x 40: the item at (20, 10), 40 x 20, opaque on its left half only.
    auto bmp = std::make_shared<BitmapData>(100, 40, 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x) bmp->setPixel32(x, y, 0xFF336699);
    // Alpha 0xFE is 254, one below the threshold of 255. Within the item this is (25, 2), which
    // mirroring puts at stage x 300 - 25 = 275, y 102, the last case below.
    bmp->setPixel32(45, 12, 0xFEFFFFFF);  // below the threshold: not opaque enough
    auto area = std::make_shared<PixelHitArea>(*bmp, 0.5f, 255);
    TextureAtlas atlas(Texture::fromBitmap(bmp),
                       R"(<TextureAtlas imagePath="scene.ean"><SubTexture name="vase,nm " x="20" y="10" width="40" height="20"/></TextureAtlas>)");
    ASSERT_TRUE(atlas.hasTexture("vase,nm "));  // the trailing blank is part of the name
    EXPECT_FALSE(atlas.hasTexture("vase,nm"));
    EXPECT_TRUE(area->hasOpaquePixels(atlas.getRegion("vase,nm ")));

    // Fills the stage behind the item, so a miss on the item comes back as background and not as
    // nothing.
    auto background = std::make_shared<Quad>(1024, 600);
    background->setName("background");
    stage().addChild(background);
    auto item = std::make_shared<PixelImage>(atlas.getTexture("vase,nm "), area);
    item->setName("item");
    item->setScaleX(-1);  // mirrored: now spans 260..300, opaque half on the right
    item->setPosition(300, 100);
    stage().addChild(item);

    struct Case {
        float x, y;
        const char* expected;
    } cases[] = {{290, 110, "item"}, {281, 119, "item"}, {270, 110, "background"}, {310, 110, "background"},
                 {290, 121, "background"}, {275, 102, "background"}};
    // The x within the picture is 300 minus the stage x. (281, 119) gives (19, 19), the last
    // opaque corner; (270, 110) gives x 30, in the transparent half; 310 gives -10 and y 121 gives
    // 21, both off the picture.
    for (auto& c : cases) {
        DisplayObject* hit = app().objectAt(c.x, c.y);
        EXPECT_EQ(hit ? hit->name() : "-", c.expected) << c.x << "," << c.y;
    }
}

TEST_F(PixelHitAreaTest, AtlasScaleGivesLogicalSizeAndMissingNamesAPlaceholder) {
    auto bmp = std::make_shared<BitmapData>(80, 80, 0xFFFFFFFF);
    TextureAtlas atlas(Texture::fromBitmap(bmp, 0.8f),
                       R"(<TextureAtlas imagePath="window.ean"><SubTexture name="button" x="0" y="0" width="40" height="16"/></TextureAtlas>)");
    auto t = atlas.getTexture("button");
    // Logical size is pixels over scale: 40 / 0.8 = 50 and 16 / 0.8 = 20.
    EXPECT_FLOAT_EQ(t->width(), 50);
    EXPECT_FLOAT_EQ(t->height(), 20);
    // A second lookup returns the same texture object, not an equal copy.
    EXPECT_EQ(atlas.getTexture("button"), t);
    auto missing = atlas.getTexture("nothing");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isPlaceholder());
}
