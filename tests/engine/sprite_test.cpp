/*
 * Renders sprites into small images and compares them with values computed from the source picture
 * or with a stored golden picture. Sprites hang under a bare root that renderTree() draws, usually
 * with nearest filtering so that one source pixel lands on one target pixel. Points have y up
 * while image rows run down, so many expectations convert between the two. The sheet tests write a
 * picture and a frame list to a temporary directory and load them into shared caches, which the
 * fixture empties again. A last test parses coordinate text without drawing.
 */
#include "draw_fixtures.h"
#include "engine/program.h"
#include "engine/sprite.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using drawtest::picture;
using drawtest::renderTree;
using eng::Color4B;
using eng::RefPtr;
using eng::Sprite;
using eng::Texture;

const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kClear{0, 0, 0, 0};

// Nearest filtering keeps neighbouring pixels from mixing, which is what lets the tests compare
// colours exactly.
RefPtr<Texture> nearestTexture(const eng::Image& image) {
    RefPtr<Texture> t = Texture::create(image);
    t->setFilter(eng::TextureFilter::Nearest);
    return t;
}

// A picture whose every pixel is different: (x * 40, y * 40, 100, 255).
eng::Image numbered(int w, int h) {
    // The coordinates fit a byte up to 6, where 6 * 40 = 240; wider pictures would wrap and repeat
    // colours.
    return picture(
        w, h, [](int x, int y) { return Color4B(uint8_t(x * 40), uint8_t(y * 40), 100, 255); });
}

class SpriteTest : public enginetest::EngineTest {
  protected:
    // The root stands outside any running scene and owns the sprites added to it, so the plain
    // pointers from add() stay valid until it drops them.
    RefPtr<eng::Node> root = eng::Node::create();
    Sprite* add(Sprite* s) {
        root->addChild(s);
        return s;
    }
};

TEST_F(SpriteTest, ShowsItsTextureAroundTheAnchorUpright) {
    RefPtr<Texture> t = nearestTexture(numbered(4, 2));
    Sprite* s = add(Sprite::createWithTexture(t.get()));
    EXPECT_EQ(s->contentSize(), eng::Size(4, 2));
    EXPECT_EQ(s->anchorPoint(), eng::Vec2(0.5f, 0.5f));
    s->setPosition(5, 4); // covers x 3..7, y 3..5 (y up)
    eng::Image out = renderTree(root.get(), 10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // Upright: row 0 is the top, y 5 in points is row 8 - 5 = 3.
            const bool inside = x >= 3 && x < 7 && y >= 3 && y < 5;
            // Rows and columns both carry their own colour, so a picture drawn upside down,
            // mirrored or one pixel off would fail here.
            const Color4B want = inside ? t->image().pixel(x - 3, y - 3) : kClear;
            ASSERT_EQ(out.pixel(x, y), want) << "at " << x << ", " << y;
        }
}

TEST_F(SpriteTest, TheVisitOffsetMovesWhatIsDrawn) {
    // A capture draws a node as it sits on screen by giving it a visit offset.
    RefPtr<Texture> t = nearestTexture(picture(2, 2, [](int, int) { return kRed; }));
    Sprite* s = add(Sprite::createWithTexture(t.get()));
    s->setAnchorPoint({0, 0});
    s->setVisitOffset({3, 1});
    eng::Image out = renderTree(root.get(), 6, 4);
    // Moved by (3, 1), the 2 x 2 picture covers columns 3 and 4 and rows 1 and 2 of the four rows.
    // Pixel (0, 3), checked below, is where its corner would be without the offset.
    EXPECT_EQ(out.pixel(3, 1), kRed);
    EXPECT_EQ(out.pixel(4, 2), kRed);
    EXPECT_EQ(out.pixel(0, 3), kClear);
    EXPECT_EQ(s->position(), eng::Vec2(0, 0)); // the node itself did not move
}

TEST_F(SpriteTest, FlipsMirrorThePicture) {
    RefPtr<Texture> t = nearestTexture(numbered(3, 2));
    struct Case {
        bool x, y;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        // Removes the sprite of the previous case, which would otherwise be drawn underneath.
        root->removeAllChildren();
        Sprite* s = add(Sprite::createWithTexture(t.get()));
        s->setAnchorPoint({0, 0});
        s->setFlippedX(c.x);
        s->setFlippedY(c.y);
        eng::Image out = renderTree(root.get(), 3, 2);
        // A flipped axis reads its source from the far end: column 0 shows source column 2, and
        // the middle column stays where it is. The sprite keeps its place, so a flip must not move
        // it off the 3 x 2 target.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(out.pixel(x, y), t->image().pixel(c.x ? 2 - x : x, c.y ? 1 - y : y))
                    << c.x << c.y << " at " << x << ", " << y;
    }
}

TEST_F(SpriteTest, OverlappingSpritesWithOpacityAndColour) {
    // Golden by computation: a blue sprite, half a red one over it at opacity 128, and
    // a white one tinted green at opacity 200 over both; premultiplied all the way.
    RefPtr<Texture> blue = nearestTexture(picture(4, 4, [](int, int) { return kBlue; }));
    RefPtr<Texture> red = nearestTexture(picture(4, 4, [](int, int) { return kRed; }));
    RefPtr<Texture> white =
        nearestTexture(picture(2, 2, [](int, int) { return Color4B(255, 255, 255, 255); }));
    // The order of adding is the order of drawing here: blue at the bottom, red above it, white on
    // top.
    Sprite* a = add(Sprite::createWithTexture(blue.get()));
    Sprite* b = add(Sprite::createWithTexture(red.get()));
    Sprite* c = add(Sprite::createWithTexture(white.get()));
    for (Sprite* s : {a, b, c})
        s->setAnchorPoint({0, 0});
    b->setPosition(2, 0);
    b->setOpacity(128);
    c->setPosition(1, 1);
    c->setColor({0, 255, 0});
    c->setOpacity(200);
    eng::Image out = renderTree(root.get(), 6, 4);

    using rendertest::blendReference;
    using rendertest::modulate;
    const eng::BlendFunc normal = eng::BlendFunc::premultipliedAlpha();
    // The factor is the tint already multiplied by the opacity. Its green and blue can be left at
    // 0 because a red texture has nothing in those channels.
    const Color4B redAt128 = modulate(kRed, {128, 0, 0, 128});
    // White takes on the tint as it is: green 255 at opacity 200 gives the factor (0, 200, 0,
    // 200).
    const Color4B greenAt200 = modulate({255, 255, 255, 255}, {0, 200, 0, 200});
    // Repeats the drawing for one pixel, bottom sprite first, feeding each result in as the next
    // destination. Blue covers x 0 to 3, red 2 to 5, and the small one 1 to 2 in both directions,
    // so the point (2, 1) goes through all three blends. Rounding happens at each step, so the
    // order matters for an exact match.
    auto expected = [&](int x, int yUp) {
        Color4B p = kClear;
        if (x < 4) p = blendReference(kBlue, p, normal);
        if (x >= 2) p = blendReference(redAt128, p, normal);
        if (x >= 1 && x < 3 && yUp >= 1 && yUp < 3) p = blendReference(greenAt200, p, normal);
        return p;
    };
    // The rows of the picture count down and the expected() function counts up, hence 3 - row.
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(out.pixel(x, row), expected(x, 3 - row)) << "at " << x << ", " << row;
    EXPECT_EQ(out.pixel(4, 0), Color4B(128, 0, 0, 128)); // the red half alone
}

TEST_F(SpriteTest, RotatedBilinearSpriteMatchesItsGoldenPicture) {
    RefPtr<Texture> t = Texture::create(picture(8, 8, [](int x, int y) -> Color4B {
        // Makes a checkerboard of 2 x 2 cells. The other cells change along both axes, so a
        // picture turned or mirrored the wrong way cannot match the golden one. Channel values
        // stay in range: 20 + 7 * 25 = 195 and 200 - 7 * 20 = 60.
        if ((x / 2 + y / 2) % 2 == 0) return {230, 40, 120, 255};
        return {0, uint8_t(20 + x * 25), uint8_t(200 - y * 20), 255};
    }));
    t->setFilter(eng::TextureFilter::Bilinear);
    Sprite* s = add(Sprite::createWithTexture(t.get()));
    s->setPosition(12, 12);
    s->setRotation(30);
    // The side grows to 14 and the diagonal to just under 20, so the turned sprite fits the 24 x
    // 24 target with all its corners.
    s->setScale(1.75f);
    s->setOpacity(230);
    drawtest::expectGolden(renderTree(root.get(), 24, 24), "sprite_rotated_bilinear.png");
}

TEST_F(SpriteTest, BlendFunctionsAndPrograms) {
    // Premultiplied: no channel is above the alpha of 128.
    RefPtr<Texture> half =
        nearestTexture(picture(2, 2, [](int, int) { return Color4B(100, 50, 0, 128); }));
    RefPtr<Texture> back = nearestTexture(picture(2, 2, [](int, int) { return kBlue; }));
    Sprite* under = add(Sprite::createWithTexture(back.get()));
    Sprite* over = add(Sprite::createWithTexture(half.get()));
    under->setAnchorPoint({0, 0});
    over->setAnchorPoint({0, 0});
    EXPECT_EQ(over->blendFunc(), eng::BlendFunc::premultipliedAlpha());
    EXPECT_TRUE(over->isOpacityModifyRGB());
    // Factors one and zero ignore the destination, so the blue below disappears and even the half
    // alpha is written as it is.
    over->setBlendFunc({eng::gl::kOne, eng::gl::kZero}); // a photo drawn opaque: replaces
    EXPECT_EQ(renderTree(root.get(), 2, 2).pixel(0, 0), Color4B(100, 50, 0, 128));

    over->setBlendFunc(eng::BlendFunc::premultipliedAlpha());
    over->setProgram(eng::ProgramCache::instance().gray());
    const Color4B shown = renderTree(root.get(), 2, 2).pixel(1, 1);
    // 29.9 + 29.35 is 59.25, so the grey is 59. The weights apply to the premultiplied channels,
    // with no division by alpha first.
    const int grey = int(0.299 * 100 + 0.587 * 50 + 0.5);
    EXPECT_NEAR(shown.r, grey, 1);
    EXPECT_EQ(shown.r, shown.g);
    EXPECT_EQ(shown.a, 255);
    // Alpha 128 lets 127 of the blue 255 through, so blue ends near 59 + 127 = 186 and the alpha
    // sums to 255.
    EXPECT_NEAR(shown.b, grey + 127, 1); // blue shows through the rest

    // A straight texture draws with straight blending and unmodified colour.
    eng::Image straight = picture(1, 1, [](int, int) { return Color4B(200, 0, 0, 128); });
    // This has to be set before the texture is made, because the sprite chooses its blend function
    // and its way of applying opacity from the texture.
    straight.setPremultiplied(false);
    Sprite* s = Sprite::createWithTexture(Texture::create(straight));
    EXPECT_EQ(s->blendFunc(), eng::BlendFunc::straightAlpha());
    EXPECT_FALSE(s->isOpacityModifyRGB());
    s->setOpacity(100);
    // The opacity goes into the alpha alone. With a premultiplied texture the colour channels
    // would be scaled down to 100 as well.
    EXPECT_EQ(s->vertexColor(), Color4B(255, 255, 255, 100));
}

TEST_F(SpriteTest, FromFilesThroughTheTextureCache) {
    testsupport::TempDir dir;
    ASSERT_TRUE(drawtest::writePicture(dir.file("p.png"), numbered(5, 3)));
    Sprite* s = Sprite::create(dir.file("p.png"));
    ASSERT_TRUE(s);
    // The sprite uses the very texture the cache holds under the file's path, not a second one
    // loaded from the same file.
    EXPECT_EQ(s->texture(), eng::TextureCache::instance().textureForKey(dir.file("p.png")));
    EXPECT_EQ(s->contentSize(), eng::Size(5, 3));
    // The rectangle picks part of the picture, and the sprite takes its size from that part
    // instead of from the texture.
    Sprite* part = Sprite::create(dir.file("p.png"), {1, 1, 2, 2});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->contentSize(), eng::Size(2, 2));

    Sprite* swap = Sprite::create();
    EXPECT_TRUE(swap->setTexture(dir.file("p.png")));
    // A sprite made without a picture takes on the whole new texture as its rectangle.
    EXPECT_EQ(swap->textureRect(), eng::Rect(0, 0, 5, 3));

    testsupport::LogCapture log;
    EXPECT_EQ(Sprite::create(dir.file("none.png")), nullptr);
    EXPECT_FALSE(swap->setTexture(dir.file("none.png")));
    // The failed load left the sprite as it was, still showing the whole 5 x 3 picture.
    EXPECT_EQ(swap->textureRect(), eng::Rect(0, 0, 5, 3));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
    EXPECT_TRUE(log.contains("no sprite frame \"no-such-frame\""));
    // The cache is shared and outlives this test, while the directory behind the key does not.
    eng::TextureCache::instance().removeTextureForKey(dir.file("p.png"));
}

// A sheet with one picture twice: upright at (0, 0), and turned a quarter clockwise
// at (4, 0); plus a trimmed frame.
class SpriteSheetTest : public SpriteTest {
  protected:
    void SetUp() override {
        SpriteTest::SetUp();
        eng::Image sprite = numbered(3, 2);
        eng::Image sheet(8, 4, true);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // The second copy takes up 2 columns and 3 rows from (4, 0): picture pixel (0, 0)
                // lands on (5, 0) and pixel (2, 1) on (4, 2). The frame list still gives its size
                // as {3,2}, the size before turning.
                sheet.setPixel(x, y, sprite.pixel(x, y));
                // Clockwise: (x, y) of the picture goes to (h - 1 - y, x) of the region.
                sheet.setPixel(4 + (1 - y), x, sprite.pixel(x, y));
            }
        sheet.setPixel(7, 3, kGreen); // the trimmed frame: one pixel of a 4 x 4 picture
        ASSERT_TRUE(drawtest::writePicture(dir.file("sheet.png"), sheet));
        // The stream is a temporary, so it is closed at the end of this statement and the list is
        // complete on disk before it is loaded below. Offsets in it run from the picture's centre
        // with y up, which puts the dot at {1.5,-1.5}.
        std::ofstream(dir.file("sheet.plist")) << R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>upright</key><dict>
    <key>frame</key><string>{{0,0},{3,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{3,2}</string></dict>
  <key>turned</key><dict>
    <key>frame</key><string>{{4,0},{3,2}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceSize</key><string>{3,2}</string></dict>
  <key>dot</key><dict>
    <key>frame</key><string>{{7,3},{1,1}}</string><key>offset</key><string>{1.5,-1.5}</string>
    <key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
        auto& frames = eng::SpriteFrameCache::instance();
        // A name already in the cache wins over a new frame of the same name, so leftovers from
        // another test would hide the ones loaded here.
        frames.removeSpriteFrames();
        ASSERT_TRUE(frames.addSpriteFramesWithFile(dir.file("sheet.plist")));
        // The frames of the sheet share one texture, so setting the filter through one of them
        // covers them all.
        eng::SpriteFrameCache::instance().spriteFrameByName("turned")->texture()->setFilter(
            eng::TextureFilter::Nearest);
    }
    // Empties the shared caches while the directory member, whose path forms the texture key,
    // still exists. The base class is torn down last, the reverse of the set-up.
    void TearDown() override {
        eng::SpriteFrameCache::instance().removeSpriteFrames();
        eng::TextureCache::instance().removeTextureForKey(dir.file("sheet.png"));
        SpriteTest::TearDown();
    }
    testsupport::TempDir dir;
};

TEST_F(SpriteSheetTest, ARotatedFrameShowsLikeTheUprightOne) {
    // The flipped round matters because the picture lies on its side in the sheet: mirroring it on
    // screen left to right means swapping top and bottom in the texture.
    for (bool flipX : {false, true}) {
        root->removeAllChildren();
        Sprite* up = add(Sprite::createWithSpriteFrameName("upright"));
        Sprite* turned = add(Sprite::createWithSpriteFrameName("turned"));
        ASSERT_TRUE(up && turned);
        EXPECT_TRUE(turned->isTextureRectRotated());
        // The size is that of the upright picture, although the region in the sheet is 2 wide and
        // 3 high.
        EXPECT_EQ(turned->contentSize(), eng::Size(3, 2));
        up->setAnchorPoint({0, 0});
        turned->setAnchorPoint({0, 0});
        // Puts the second sprite right beside the first, so columns 3 to 5 must repeat columns 0
        // to 2.
        turned->setPosition(3, 0);
        up->setFlippedX(flipX);
        turned->setFlippedX(flipX);
        eng::Image out = renderTree(root.get(), 6, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(out.pixel(x + 3, y), out.pixel(x, y))
                    << flipX << " at " << x << ", " << y;
        // Comparing the two halves alone would also pass if both were wrong in the same way. This
        // ties them to the source: its pixel (0, 0) is at the top left, or at the top right when
        // flipped.
        EXPECT_EQ(out.pixel(flipX ? 2 : 0, 0), Color4B(0, 0, 100, 255));
    }
}

TEST_F(SpriteSheetTest, ATrimmedFrameKeepsItsPlaceAndSize) {
    Sprite* dot = add(Sprite::createWithSpriteFrameName("dot"));
    ASSERT_TRUE(dot);
    // The size comes from the whole picture before trimming, not from the single pixel that was
    // kept, so the anchor and layout behave as if nothing had been cut off.
    EXPECT_EQ(dot->contentSize(), eng::Size(4, 4));
    dot->setAnchorPoint({0, 0});
    // The kept pixel's centre is 1.5 right of and 1.5 below the picture's centre: the
    // bottom-right pixel of the 4 x 4 picture.
    EXPECT_EQ(dot->offsetPosition(), eng::Vec2(3, 0));
    eng::Image out = renderTree(root.get(), 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(out.pixel(x, y), x == 3 && y == 3 ? kGreen : kClear) << x << ", " << y;
    dot->setFlippedX(true); // the picture mirrors, with the kept part
    out = renderTree(root.get(), 4, 4);
    // The empty margin is mirrored too: 3 free columns on the left become 3 on the right, and the
    // pixel moves from column 3 to column 0.
    EXPECT_EQ(out.pixel(0, 3), kGreen);
    EXPECT_TRUE(dot->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName("dot")));
    EXPECT_FALSE(
        dot->isFrameDisplayed(eng::SpriteFrameCache::instance().spriteFrameByName("upright")));
    // A new frame brings its own size and offset, so nothing of the dot's trimming may remain.
    dot->setSpriteFrame("upright");
    EXPECT_EQ(dot->contentSize(), eng::Size(3, 2));
    EXPECT_EQ(dot->offsetPosition(), eng::Vec2(0, 0));
}

TEST_F(SpriteSheetTest, FrameListFormatsAndTheCacheRules) {
    auto& frames = eng::SpriteFrameCache::instance();
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded(dir.file("sheet.plist")));
    EXPECT_EQ(frames.frameCount(), 3u);

    // Format 0 and format 3 (with an alias) on the same picture.
    std::ofstream(dir.file("old.plist")) << R"(<plist><dict><key>frames</key><dict>
  <key>upright</key><dict><key>x</key><real>9</real></dict>
  <key>zero</key><dict><key>x</key><integer>4</integer><key>y</key><integer>0</integer>
    <key>width</key><integer>2</integer><key>height</key><integer>3</integer>
    <key>offsetX</key><real>0.5</real><key>offsetY</key><real>0</real>
    <key>originalWidth</key><integer>-3</integer><key>originalHeight</key><integer>3</integer></dict>
  <key>three</key><dict><key>textureRect</key><string>{{0,0},{3,2}}</string>
    <key>textureRotated</key><true/><key>spriteOffset</key><string>{1,2}</string>
    <key>spriteSourceSize</key><string>{5,6}</string>
    <key>aliases</key><array><string>three-alias</string></array></dict>
</dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>)";
    // The text is kept in memory because the same list is parsed twice, the second time with its
    // format number changed.
    std::string text;
    {
        std::ifstream in(dir.file("old.plist"));
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The list names no picture of its own, so the texture that is already loaded is handed in
    // with it.
    eng::Texture* sheet = frames.spriteFrameByName("upright")->texture();
    ASSERT_TRUE(frames.addSpriteFramesWithDictionary(eng::parsePlist(text), sheet, "old"));
    eng::SpriteFrame* zero = frames.spriteFrameByName("zero");
    ASSERT_TRUE(zero);
    // Format 0 gives every number under its own key: x 4, y 0, width 2, height 3.
    EXPECT_EQ(zero->rect(), eng::Rect(4, 0, 2, 3));
    EXPECT_EQ(zero->offset(), eng::Vec2(0.5f, 0));
    // The list says -3 for the width; the sign is dropped.
    EXPECT_EQ(zero->originalSize(), eng::Size(3, 3));
    // The first frame of a name stays.
    EXPECT_EQ(frames.spriteFrameByName("upright")->rect(), eng::Rect(0, 0, 3, 2));

    const std::string format0 = "<key>format</key><integer>0</integer>";
    // Only the format number changes, so the entry written with textureRect and the other format 3
    // keys is now read by the matching rules.
    text.replace(text.find(format0), format0.size(), "<key>format</key><integer>3</integer>");
    // Both names were taken when the list was read as format 0. Since an existing name is kept,
    // they must go before the second reading can fill them in.
    frames.removeSpriteFrameByName("zero");
    frames.removeSpriteFrameByName("three");
    ASSERT_TRUE(frames.addSpriteFramesWithDictionary(eng::parsePlist(text), sheet, "three"));
    eng::SpriteFrame* three = frames.spriteFrameByName("three-alias");
    ASSERT_TRUE(three);
    // An alias is a second name for the same frame object, not a copy.
    EXPECT_EQ(three, frames.spriteFrameByName("three"));
    EXPECT_TRUE(three->isRotated());
    EXPECT_EQ(three->offset(), eng::Vec2(1, 2));
    EXPECT_EQ(three->originalSize(), eng::Size(5, 6));

    // Unused frames go with the purge; a held one stays.
    RefPtr<eng::SpriteFrame> held = frames.spriteFrameByName("turned");
    eng::AutoreleasePool::current().drain(); // new frames are held until the frame ends
    frames.removeUnusedSpriteFrames();
    EXPECT_EQ(frames.frameCount(), 1u);
    EXPECT_EQ(frames.spriteFrameByName("turned"), held.get());
    EXPECT_FALSE(frames.isSpriteFramesWithFileLoaded(dir.file("sheet.plist")));
    // Losing some of its frames makes the list count as not loaded, so it can be read again. That
    // restores upright and dot beside the turned frame that stayed, three in all.
    EXPECT_TRUE(frames.addSpriteFramesWithFile(dir.file("sheet.plist"))); // read again
    EXPECT_EQ(frames.frameCount(), 3u);
    frames.removeSpriteFramesFromFile(dir.file("sheet.plist"));
    // Removing by file takes every frame the list names, including the one still held here. The
    // holder keeps its object, but the cache no longer finds it.
    EXPECT_EQ(frames.frameCount(), 0u);

    testsupport::LogCapture log;
    std::ofstream(dir.file("lost.plist"))
        << "<plist><dict><key>frames</key><dict/><key>metadata</key><dict>"
           "<key>textureFileName</key><string>lost.png</string></dict></dict></plist>";
    // The list itself parses, but the picture it names does not exist. The call reports failure
    // and writes a log line.
    EXPECT_FALSE(frames.addSpriteFramesWithFile(dir.file("lost.plist")));
    EXPECT_TRUE(log.contains("has no picture"));
    EXPECT_FALSE(frames.addSpriteFramesWithFile(dir.file("nothing.plist")));
}

TEST(FrameListText, PointsSizesAndRectangles) {
    EXPECT_EQ(eng::parsePointText("{1.5,-2}"), eng::Vec2(1.5f, -2));
    // Spaces around the numbers are accepted.
    EXPECT_EQ(eng::parseSizeText("{ 30 , 40 }"), eng::Size(30, 40));
    EXPECT_EQ(eng::parseRectText("{{1,2},{3,4}}"), eng::Rect(1, 2, 3, 4));
    // A rectangle with only one of its two pairs gives an empty one; the pair that could be read
    // is not kept. Junk text likewise gives a zero point.
    EXPECT_EQ(eng::parseRectText("{{1,2}}"), eng::Rect());
    EXPECT_EQ(eng::parsePointText("junk"), eng::Vec2());
}

} // namespace
