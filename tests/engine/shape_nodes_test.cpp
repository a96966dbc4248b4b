// Colour and gradient layers, nine-slice sprites, progress timers and draw nodes.
#include "draw_fixtures.h"
#include "engine/action_interval.h"
#include "engine/color_layer.h"
#include "engine/draw_node.h"
#include "engine/nine_slice_sprite.h"
#include "engine/progress_timer.h"
#include "engine_fixture.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using drawtest::picture;
using drawtest::renderTree;
using eng::Color4B;
using eng::RefPtr;

// What an untouched pixel reads as in a rendered picture.
const Color4B kNone(0, 0, 0, 0);

class ShapeNodesTest : public enginetest::EngineTest {
  protected:
    // The root is not part of a running scene; tests draw it directly with renderTree(). It also
    // owns whatever add() hangs under it, so the plain pointers stay valid.
    RefPtr<eng::Node> root = eng::Node::create();
    template <class T>
    T* add(T* node) {
        root->addChild(node);
        return node;
    }
    // Counts the pixels with any alpha at all, even the faintest edge, so it measures covered area
    // and not brightness.
    int countInk(const eng::Image& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y).a > 0;
        return n;
    }
};

TEST_F(ShapeNodesTest, AColourLayerFillsItsRectanglePremultiplied) {
    auto* layer = add(eng::ColorLayer::create({200, 100, 50, 128}, 4, 2));
    layer->setPosition(1, 1);
    eng::Image out = renderTree(root.get(), 6, 4);
    // Each channel is scaled by the opacity as a fraction of 255, so red 200 at opacity 128 is
    // stored as about 100. The alpha itself stays 128.
    const Color4B fill{eng::mulUn8(200, 128), eng::mulUn8(100, 128), eng::mulUn8(50, 128), 128};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(out.pixel(x, y), (x >= 1 && x < 5 && y >= 1 && y < 3) ? fill : kNone)
                << x << ", " << y;
    layer->setOpacity(255);
    // Setting the colour leaves the opacity set just before in place, so the fill comes out fully
    // opaque.
    layer->setColor({0, 0, 255});
    EXPECT_EQ(renderTree(root.get(), 6, 4).pixel(1, 1), Color4B(0, 0, 255, 255));
    layer->setOpacity(0);
    EXPECT_EQ(countInk(renderTree(root.get(), 6, 4)), 0);
}

TEST_F(ShapeNodesTest, AGradientRunsAlongItsVectorWithBothOpacities) {
    auto* g = add(eng::GradientLayer::create({255, 0, 0, 255}, {0, 0, 255, 255}));
    g->setContentSize({1, 10});
    // The default direction points down, so the start colour is at the top.
    EXPECT_EQ(g->vector(), eng::Vec2(0, -1));
    eng::Image out = renderTree(root.get(), 1, 10);
    for (int row = 0; row < 10; ++row) {
        // Pixel centres from the bottom: the share of the start colour is y / 10.
        const double share = (9 - row + 0.5) / 10.0;
        const Color4B p = out.pixel(0, row);
        // Row 0 is the top and has a share of 0.95: red near 242, blue near 13. The last row has
        // 0.05, the other way round. The tolerance leaves room for rounding.
        EXPECT_NEAR(p.r, 255 * share, 1.5) << row;
        EXPECT_NEAR(p.b, 255 * (1 - share), 1.5) << row;
        EXPECT_EQ(p.a, 255);
    }
    // Left to right, the end transparent.
    g->setVector({1, 0});
    g->setEndOpacity(0);
    g->setContentSize({10, 1});
    out = renderTree(root.get(), 10, 1);
    // The first pixel centre lies 5% along the gradient, so its alpha is about 242, and the last
    // lies at 95%, about 13. The ends never reach exactly 255 or 0.
    EXPECT_GT(out.pixel(0, 0).a, 240);
    EXPECT_LT(out.pixel(9, 0).a, 15);
    EXPECT_LE(out.pixel(9, 0).r, out.pixel(9, 0).a); // premultiplied
}

// A 6 x 6 picture in nine parts of 2 x 2, each its own colour.
eng::Image ninePart() {
    return picture(6, 6, [](int x, int y) {
        // Integer division groups pixels in pairs, numbering the parts 0 to 8 from the top left.
        // Part 8 gives (220, 40, 80), so no channel leaves the byte range.
        const int part = (y / 2) * 3 + x / 2;
        return Color4B(uint8_t(20 + part * 25), uint8_t(200 - part * 20), uint8_t(part * 10), 255);
    });
}

TEST_F(ShapeNodesTest, NineSliceDrawsThroughItsProgram) {
    eng::Image red(2, 2);
    red.fill({255, 0, 0, 255});
    RefPtr<eng::Texture> t = eng::Texture::create(std::move(red));
    auto* s = add(eng::NineSliceSprite::createWithTexture(t.get()));
    s->setAnchorPoint({0, 0});
    s->setProgram(eng::ProgramCache::instance().gray());
    const uint8_t grey = renderTree(root.get(), 2, 2).pixel(0, 0).r;
    // Pure red keeps only the red weight of the grey formula: 0.299 * 255 is about 76.
    EXPECT_NEAR(grey, 0.299 * 255, 1);
    // Null goes back to drawing the texture's own colours.
    s->setProgram(nullptr);
    EXPECT_EQ(renderTree(root.get(), 2, 2).pixel(0, 0), Color4B(255, 0, 0, 255));
}

TEST_F(ShapeNodesTest, NineSliceKeepsItsCornersAndStretchesTheRest) {
    RefPtr<eng::Texture> t = eng::Texture::create(ninePart());
    // Bilinear filtering would mix neighbouring parts along the stretched edges, and the exact
    // comparison below would fail there.
    t->setFilter(eng::TextureFilter::Nearest);
    auto* s = add(eng::NineSliceSprite::createWithTexture(t.get(), {2, 2, 2, 2}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->contentSize(), eng::Size(6, 6));
    EXPECT_EQ(s->insetLeft(), 2);
    EXPECT_EQ(s->insetBottom(), 2);
    s->setAnchorPoint({0, 0});
    s->setPreferredSize({12, 8});
    eng::Image out = renderTree(root.get(), 12, 8);
    const eng::Image& src = t->image();
    // Columns 0-1 | 2-9 | 10-11 and rows 0-1 | 2-5 | 6-7 take parts 0 | 1 | 2 of the picture.
    auto part = [](int v, int size) { return v < 2 ? 0 : v >= size - 2 ? 2 : 1; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            // Turns a part number into the first source pixel of that part: column 5 is in part 1
            // and reads source column 2. Any pixel of the part would do, since a part has one
            // colour. Both images count rows from the top, so nothing is flipped.
            const int px = part(x, 12) * 2, py = part(y, 8) * 2;
            ASSERT_EQ(out.pixel(x, y), src.pixel(px, py)) << x << ", " << y;
        }

    // Smaller than its caps: the caps shrink and nothing spills over.
    s->setPreferredSize({2, 2});
    out = renderTree(root.get(), 12, 8);
    // The two caps want 2 pixels each on a side that is only 2 long, so each gets one and the
    // middle gets none. That leaves four pixels, one from each corner part.
    EXPECT_EQ(countInk(out), 4);
    EXPECT_EQ(out.pixel(0, 7), src.pixel(0, 5)); // bottom-left corner part
    EXPECT_EQ(out.pixel(1, 6), src.pixel(5, 0)); // top-right corner part

    // Switched off: the whole picture stretched.
    s->setNineSliceEnabled(false);
    s->setPreferredSize({12, 12});
    out = renderTree(root.get(), 12, 12);
    // 6 pixels are stretched to 12, so each source pixel covers two: column 3 shows source column
    // 1 and column 8 shows column 4. With slices on, column 3 would belong to the middle part.
    EXPECT_EQ(out.pixel(3, 3), src.pixel(1, 1));
    EXPECT_EQ(out.pixel(8, 3), src.pixel(4, 1));

    // Empty insets cut the picture in thirds.
    auto* thirds = eng::NineSliceSprite::createWithTexture(t.get());
    EXPECT_EQ(thirds->insetLeft(), 2);
    EXPECT_EQ(thirds->insetTop(), 2);
}

class ProgressTimerTest : public ShapeNodesTest {
  protected:
    // The picture is 10 x 10 and sits at the origin, so one percent equals one pixel of area and
    // ten percent of a bar is one row or column. The timer is owned by the root.
    eng::ProgressTimer* timer(eng::ProgressTimer::Type type) {
        auto white = eng::Texture::create(
            picture(10, 10, [](int, int) { return Color4B(255, 255, 255, 255); }));
        white->setFilter(eng::TextureFilter::Nearest);
        auto* t = add(eng::ProgressTimer::create(eng::Sprite::createWithTexture(white)));
        t->setType(type);
        t->setAnchorPoint({0, 0});
        return t;
    }
    // Which pixels are drawn, by quadrant (top-left, top-right, bottom-left, bottom-right).
    std::array<int, 4> quadrants(const eng::Image& out) {
        std::array<int, 4> q{};
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (out.pixel(x, y).a > 128) ++q[size_t((y >= 5) * 2 + (x >= 5))];
        return q;
    }
};

TEST_F(ProgressTimerTest, ABarFillsFromItsMidpointAlongItsRate) {
    auto* t = timer(eng::ProgressTimer::Type::Bar);
    // The bar grows out of the left edge, and the rate lets only its width change, so 30 percent
    // is columns 0 to 2 at full height.
    t->setMidpoint({0, 0.5f});
    t->setBarChangeRate({1, 0});
    t->setPercentage(30);
    eng::Image out = renderTree(root.get(), 10, 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(out.pixel(x, 5).a, x < 3 ? 255 : 0) << x;
    t->setPercentage(150); // kept at 100
    EXPECT_EQ(t->percentage(), 100);
    EXPECT_EQ(countInk(renderTree(root.get(), 10, 10)), 100);
    // From the top down: midpoint at the top, rate (0, 1).
    t->setMidpoint({0.5f, 1});
    t->setBarChangeRate({0, 1});
    t->setPercentage(20);
    out = renderTree(root.get(), 10, 10);
    // 20 percent of ten rows is rows 0 and 1. The midpoint has y pointing up, so 1 is the top
    // edge.
    EXPECT_EQ(out.pixel(5, 1).a, 255);
    EXPECT_EQ(out.pixel(5, 2).a, 0);
}

TEST_F(ProgressTimerTest, ARadialPieGrowsClockwiseFromTwelve) {
    auto* t = timer(eng::ProgressTimer::Type::Radial);
    // A new timer stands at zero and draws nothing.
    EXPECT_EQ(countInk(renderTree(root.get(), 10, 10)), 0);
    t->setPercentage(25);
    // Each 25 percent is a quarter turn, filling one whole quadrant and touching no other.
    EXPECT_EQ(quadrants(renderTree(root.get(), 10, 10)), (std::array<int, 4>{0, 25, 0, 0}));
    t->setPercentage(50);
    EXPECT_EQ(quadrants(renderTree(root.get(), 10, 10)), (std::array<int, 4>{0, 25, 0, 25}));
    t->setPercentage(75);
    EXPECT_EQ(quadrants(renderTree(root.get(), 10, 10)), (std::array<int, 4>{0, 25, 25, 25}));
    // Reversed, the pie still starts at twelve but grows to the left, so the first quarter is the
    // top-left quadrant.
    t->setReverseDirection(true);
    t->setPercentage(25);
    EXPECT_EQ(quadrants(renderTree(root.get(), 10, 10)), (std::array<int, 4>{25, 0, 0, 0}));
    t->setReverseDirection(false);
    t->setPercentage(12.5f); // an eighth: half of the top-right quadrant, above its diagonal
    eng::Image out = renderTree(root.get(), 10, 10);
    // Seen from the centre, pixel (6, 0) lies about 18 degrees past twelve, inside the 45 degree
    // slice, and pixel (9, 4) about 84 degrees, outside it.
    EXPECT_EQ(out.pixel(6, 0).a, 255);
    EXPECT_EQ(out.pixel(9, 4).a, 0);
    t->setPercentage(100);
    EXPECT_EQ(countInk(renderTree(root.get(), 10, 10)), 100);
}

TEST_F(ProgressTimerTest, TheProgressActionsDriveIt) {
    eng::Scene* scene = runScene();
    RefPtr<eng::ProgressTimer> t = timer(eng::ProgressTimer::Type::Bar);
    // The timer has to leave its old parent before it joins the scene. The RefPtr keeps it alive
    // in between, when no parent holds it.
    root->removeChild(t, false);
    scene->addChild(t);
    t->runAction(eng::ProgressTo::create(0.5f, 80));
    frames(16);
    // Half of 0.5 s is 15 frames, which gives 40. One frame adds about 2.7, so the tolerance
    // allows for being one frame off.
    EXPECT_NEAR(t->percentage(), 40, 3);
    frames(20);
    // 36 frames are past the 30 the action needs, and it ends on the exact target value.
    EXPECT_EQ(t->percentage(), 80);
}

TEST_F(ShapeNodesTest, DrawNodeShapes) {
    auto* d = add(eng::DrawNode::create());
    // The second point is the opposite corner, not a size: 3 wide and 2 high makes the 6 pixels
    // counted below.
    d->drawSolidRect({1, 1}, {4, 3}, {1, 0, 0, 1});
    eng::Image out = renderTree(root.get(), 20, 20);
    EXPECT_EQ(countInk(out), 6);
    EXPECT_EQ(out.pixel(1, 17), Color4B(255, 0, 0, 255)); // (1, 2) in points, y up

    d->clear();
    EXPECT_EQ(countInk(renderTree(root.get(), 20, 20)), 0);
    d->drawDot({10, 10}, 5, {0, 1, 0, 0.5f});
    out = renderTree(root.get(), 20, 20);
    // The area of a circle of radius 5 is about 78.5; the tolerance covers how the edge falls on
    // whole pixels.
    EXPECT_NEAR(countInk(out), eng::kPi * 25, 8);
    EXPECT_EQ(out.pixel(10, 10), Color4B(0, 128, 0, 128)); // premultiplied

    d->clear();
    // A radius of 1 makes the line two pixels thick, y 9 to 11. Row 9 of the picture is y 10 to 11
    // and is inside; row 12 is y 7 to 8 and is outside.
    d->drawSegment({2, 10}, {18, 10}, 1, {0, 0, 1, 1});
    d->drawTriangle({0, 0}, {3, 0}, {0, 3}, {1, 1, 1, 1});
    out = renderTree(root.get(), 20, 20);
    EXPECT_EQ(out.pixel(10, 9).b, 255);
    EXPECT_EQ(out.pixel(10, 12).a, 0);
    EXPECT_EQ(out.pixel(0, 19), Color4B(255, 255, 255, 255));
    // The node's opacity applies to shapes that were drawn before it was set, so the triangle need
    // not be added again.
    d->setOpacity(128);
    EXPECT_EQ(renderTree(root.get(), 20, 20).pixel(0, 19).a, 128);
    EXPECT_GT(d->vertexCount(), 0u);
}

} // namespace
