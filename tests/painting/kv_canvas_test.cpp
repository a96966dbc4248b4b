// The canvas: strokes from its own touches, its picture across resizing,
// copying and undo, and the stroke modes.
#include "engine/render_texture.h"
#include "painting/kv_canvas.h"
#include "painting/kv_pen.h"
#include "painting_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Color4B;
using eng::Vec2;
using paintingtest::at;

constexpr int kW = 60, kH = 40;
constexpr Vec2 kOrigin{200, 300}; // the canvas's bottom-left corner in the world

eng::Image stampsAt(const std::vector<Vec2>& points) {
    return paintingtest::stampsAt(kW, kH, points);
}

// Fixture with one canvas in the scene, a 2x2 white dot pen stamping every 10 pixels, and touch
// drawing on. The four touch callbacks append words to log, so a test can compare the order of
// events as one string.
class Canvas : public paintingtest::PaintingTest {
  protected:
    // The base set-up has to run first, since the canvas is added to its scene. The picture file
    // must also exist before the pen is created from it.
    void SetUp() override {
        PaintingTest::SetUp();
        writeSolid("dot.png", 2, 2);
        canvas = KVCanvas::create(kW, kH);
        ASSERT_TRUE(canvas);
        canvas->setPosition(kOrigin);
        scene->addChild(canvas);
        KVPen* pen = KVPen::create("dot.png");
        ASSERT_TRUE(pen);
        pen->setDrawStep(10);
        canvas->setPen(pen);
        canvas->setTouchDrawEnabled(true);
        canvas->setOnTouchDrawBegan([this](KVCanvas*, const eng::Touch*) { log += "began "; });
        canvas->setOnTouchDrawBeganAfter([this](KVCanvas*, const eng::Touch*) { log += "after "; });
        canvas->setOnTouchDrawing([this](KVCanvas*, const eng::Touch*) { log += "drawing "; });
        canvas->setOnTouchDrawEnd([this](KVCanvas*, const eng::Touch*) { log += "end "; });
    }
    // Touches are given in world points but pictures are checked in canvas pixels, so a touch at
    // canvas (10, 10) is sent at (210, 310).
    static Vec2 world(Vec2 p) { return p + kOrigin; }
    eng::Image picture() { return canvas->getCanvasImageNew(); }

    KVCanvas* canvas = nullptr;
    std::string log;
};

TEST_F(Canvas, FingersPaintOneStrokeAtATimeInsideTheTouchRectangle) {
    EXPECT_EQ(canvas->getTouchRect(), eng::Rect(0, 0, kW, kH));
    down(1, world({10, 10}));
    EXPECT_TRUE(canvas->isTouchDrawing());
    down(2, world({40, 30})); // a second finger during the stroke is ignored
    move(2, world({50, 30}));
    move(1, world({30, 10}));
    up(2, world({50, 30}));
    EXPECT_TRUE(canvas->isTouchDrawing());
    up(1, world({30, 10}));
    EXPECT_FALSE(canvas->isTouchDrawing());
    // One "drawing" for two moves: finger 2's move left no trace, and its lift did not end the
    // stroke.
    EXPECT_EQ(log, "began after drawing end ");
    EXPECT_TRUE(picture() == stampsAt({{10, 10}, {20, 10}, {30, 10}}));

    // Outside the touch rectangle a finger starts nothing, unless allowed to.
    log.clear();
    canvas->clear(0, 0, 0, 0);
    // The rectangle now ends at x = 30, so the stroke from x = 40 begins outside it and not even
    // "began" is logged.
    canvas->setCustomizeTouchRect({0, 0, 30, 40});
    stroke({world({40, 20}), world({50, 20})});
    EXPECT_EQ(log, "");
    canvas->setTouchDrawOutside(true);
    stroke({world({40, 20}), world({50, 20})});
    EXPECT_TRUE(picture() == stampsAt({{40, 20}, {50, 20}}));

    // Disabled, or without a pen, the canvas paints nothing.
    canvas->clear(0, 0, 0, 0);
    canvas->setEnabled(false);
    stroke({world({10, 20}), world({30, 20})});
    canvas->setEnabled(true);
    canvas->setPen(nullptr);
    stroke({world({10, 20}), world({30, 20})});
    // Drawing from code takes a different route from touches, so the missing pen is tried there as
    // well.
    canvas->beginDraw();
    canvas->drawLine({10, 20}, {30, 20});
    canvas->endDraw();
    EXPECT_TRUE(picture() == eng::Image(kW, kH, true));
}

TEST_F(Canvas, TouchPointsTakeTheOffsetAndTheFlip) {
    struct Case {
        const char* name;
        Vec2 offset;
        bool inNodeSpace;
        bool flipY;
        Vec2 touched, painted;
    };
    // Flipping mirrors y within the canvas height: 40 - 10 = 30. At scale 1 both kinds of offset
    // give the same point, so these cases cannot tell them apart; the scaled stroke further down
    // does.
    for (const Case& c :
         {Case{"plain", {}, true, false, {10, 10}, {10, 10}},
          Case{"an offset in canvas space", {5, 7}, true, false, {10, 10}, {15, 17}},
          Case{"an offset before conversion", {5, 7}, false, false, {10, 10}, {15, 17}},
          Case{"flipped", {}, true, true, {10, 10}, {10, 30}}}) {
        SCOPED_TRACE(c.name);
        canvas->clear(0, 0, 0, 0);
        canvas->setTouchDrawOffset(c.offset, c.inNodeSpace);
        canvas->setTouchDrawFlipY(c.flipY);
        stroke({world(c.touched)});
        EXPECT_TRUE(picture() == stampsAt({c.painted}));
    }
    // With the canvas scaled, an offset before conversion is in world points.
    canvas->setAnchorPoint({0, 0});
    canvas->setScale(2);
    canvas->clear(0, 0, 0, 0);
    canvas->setTouchDrawFlipY(false);
    canvas->setTouchDrawOffset({10, 20}, false);
    // The touch is (20, 20) from the corner; the offset makes it (30, 40), and halving for the
    // scale gives (15, 20). Added after conversion, the same offset would give (20, 30).
    stroke({kOrigin + Vec2{20, 20}});
    EXPECT_TRUE(picture() == stampsAt({{15, 20}}));
}

TEST_F(Canvas, ThePictureSurvivesResizingAndCopying) {
    stroke({world({10, 10}), world({30, 10})});
    const eng::Image before = picture();
    eng::RenderTexture* render = canvas->getRender();
    EXPECT_TRUE(canvas->setCanvasSize(kW, kH)); // the same size: nothing changes
    // The same pointer shows that the render was kept, not rebuilt with an equal picture.
    EXPECT_EQ(canvas->getRender(), render);

    // Larger by 20 x 10: the picture is drawn centred, 10 and 5 pixels in.
    ASSERT_TRUE(canvas->setCanvasSize(kW + 20, kH + 10));
    EXPECT_NE(canvas->getRender(), render);
    EXPECT_EQ(canvas->getTouchRect(), eng::Rect(0, 0, kW + 20, kH + 10));
    EXPECT_EQ(canvas->contentSize(), eng::Size(kW + 20, kH + 10));
    const eng::Image grown = picture();
    ASSERT_EQ(grown.width(), kW + 20);
    // The expected image starts transparent, so the comparison also requires the new border to be
    // empty.
    eng::Image expected(kW + 20, kH + 10, true);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            expected.setPixel(x + 10, y + 5, before.pixel(x, y));
    EXPECT_TRUE(grown == expected);
    // Shrinking is centred too: it cuts off the same 10 and 5 pixels that growing added, so
    // nothing painted is lost.
    canvas->setCanvasSize(kW, kH);
    EXPECT_TRUE(picture() == before);

    // cloneTo replaces the target's picture entirely, transparent parts too.
    KVCanvas* target = KVCanvas::create(kW, kH);
    ASSERT_TRUE(target);
    // Opaque green would show through the transparent parts of the copied picture if it were
    // blended on rather than replacing what was there.
    target->clear(0, 1, 0, 1);
    // Changed after the stroke, so the picture keeps its white stamps while the pen has values
    // worth checking in the copy.
    canvas->getPen()->setPenColor({10, 20, 30});
    canvas->getPen()->setPenOpacity(99);
    canvas->cloneTo(target);
    EXPECT_TRUE(target->getCanvasImageNew() == before);
    ASSERT_TRUE(target->getPen());
    // The target gets a pen of its own with equal settings, not a shared pointer.
    EXPECT_NE(target->getPen(), canvas->getPen());
    EXPECT_EQ(target->getPen()->getPenColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(target->getPen()->getPenOpacity(), 99);
    EXPECT_EQ(target->getPen()->getDrawStep(), 10);

    // A clone is the same canvas again: size, settings, picture, pen, and callbacks when asked.
    canvas->setTouchDrawFlipY(true);
    KVBase* copy = canvas->clone(true, true);
    auto* twin = copy ? dynamic_cast<KVCanvas*>(copy->nodeInstance()) : nullptr;
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->getCanvasSize(), canvas->getCanvasSize());
    EXPECT_TRUE(twin->isTouchDrawEnabled());
    EXPECT_TRUE(twin->isTouchDrawFlipY());
    EXPECT_EQ(twin->position(), canvas->position());
    EXPECT_TRUE(twin->getCanvasImageNew() == before);
    // The original leaves the scene first, so that only the twin lies under the next touch.
    canvas->removeFromParent();
    scene->addChild(twin);
    twin->setTouchDrawFlipY(false);
    stroke({world({50, 30})});
    // The twin's callbacks write to the same log. Its stroke has a single point and so no move,
    // which is why the second group lacks "drawing".
    EXPECT_EQ(log, "began after drawing end began after end ");
}

TEST_F(Canvas, UndoKeepsAPictureAtEveryStrokeStartUpToItsLimit) {
    std::vector<int> events;
    canvas->setOnUndoChanged([&](KVCanvas*, CanvasUndoType type) { events.push_back(int(type)); });
    canvas->setEnableUndo(true, 2);
    EXPECT_FALSE(canvas->isUndoAble());
    // pictures[0] is the blank canvas and pictures[n] is the canvas after stroke n. The state
    // saved at the start of stroke n is therefore pictures[n - 1].
    std::vector<eng::Image> pictures{picture()};
    for (float y : {10.0f, 20.0f, 30.0f}) {
        stroke({world({10, y}), world({50, y})});
        pictures.push_back(picture());
    }
    // Three stroke starts, two kept: the oldest went at the third.
    EXPECT_EQ(events, (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(canvas->getUndoSize(), 2);
    // The two states left are pictures[1] and pictures[2], handed back newest first. The blank
    // canvas was dropped, so a third undo fails and sends no event.
    ASSERT_TRUE(canvas->undo());
    EXPECT_TRUE(picture() == pictures[2]);
    ASSERT_TRUE(canvas->undo());
    EXPECT_TRUE(picture() == pictures[1]);
    EXPECT_FALSE(canvas->undo());
    EXPECT_EQ(events, (std::vector<int>{1, 1, 3, 2, 2}));

    // A stroke after undo paints on the restored picture.
    stroke({world({10, 35})});
    EXPECT_EQ(at(picture(), 10, 35), Color4B(255, 255, 255, 255));
    // The row at y = 10 belongs to the first stroke and survives; the row at y = 20 was undone.
    EXPECT_EQ(at(picture(), 10, 10), Color4B(255, 255, 255, 255));
    EXPECT_EQ(at(picture(), 10, 20), Color4B(0, 0, 0, 0));
    canvas->clearUndo(true);
    EXPECT_EQ(events.back(), 0);
    EXPECT_FALSE(canvas->isUndoAble());
    canvas->setEnableUndo(false);
    stroke({world({30, 35})});
    EXPECT_EQ(canvas->getUndoSize(), 0);
}

TEST_F(Canvas, PreviewStrokesAreDiscardedAndSmoothStrokesRedrawnThroughTheirBends) {
    // The three flags after the first choose preview, smooth and dots-only strokes, in that order;
    // each part of this test turns on one.
    canvas->setTouchDrawEnabled(true, true, false, false);
    down(1, world({10, 10}));
    move(1, world({40, 10}));
    // While the finger is down the stroke shows in the temporary render only.
    EXPECT_TRUE(canvas->getTemporaryRender()->isVisible());
    EXPECT_EQ(paintingtest::at(canvas->getTemporaryRender()->newImage(), 40, 10).a, 255);
    up(1, world({40, 10}));
    EXPECT_TRUE(picture() == eng::Image(kW, kH, true));

    // Smooth: the finger's points go through their key points once more.
    canvas->getPen()->setDrawStep(1);
    canvas->setTouchDrawEnabled(true, false, true, false);
    std::vector<Vec2> path;
    for (int x = 5; x <= 47; x += 6)
        path.push_back(world({float(x), 8}));
    // This point is 2 pixels from (47, 8). The next one, (47, 14), is 6 away from that same kept
    // point and so stays.
    path.push_back(world({47, 10})); // closer than 5 pixels: dropped
    for (int y = 14; y <= 32; y += 6)
        path.push_back(world({47, float(y)}));
    stroke(path);
    EXPECT_EQ(canvas->getTouchDrawPoints().size(), path.size() - 1);
    // Of the 12 points kept, only the two ends and the corner of the L remain as key points.
    const std::vector<Vec2>& keys = canvas->getTouchDrawSmoothPoints();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], Vec2(5, 8));
    EXPECT_EQ(keys[1], Vec2(47, 8));
    EXPECT_EQ(keys[2], Vec2(47, 32));
    const eng::Image smooth = picture();
    EXPECT_EQ(at(smooth, 5, 8).a, 255);
    // The path is 42 + 24 = 66 pixels long, so more than 60 lit pixels rules out a mostly missing
    // stroke. The bounds leave the curve a few pixels to swing past the corner at (47, 8).
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(smooth, x, y).a) {
                ++lit;
                EXPECT_TRUE(x >= 3 && x <= 51 && y >= 1 && y <= 33) << x << ", " << y;
            }
    EXPECT_GT(lit, 60);
    EXPECT_EQ(at(smooth, 25, 20).a, 0); // inside the bend: the curve keeps to the path
    EXPECT_FALSE(canvas->getTemporaryRender()->isVisible());

    // Dots only: the finger stamps where it lands and nowhere else.
    canvas->clear(0, 0, 0, 0);
    canvas->setTouchDrawEnabled(true, false, false, true);
    stroke({world({10, 30}), world({40, 30})});
    EXPECT_TRUE(picture() == stampsAt({{10, 30}}));
}

TEST_F(Canvas, SizesNobodyCanDrawMakeNoCanvas) {
    // The capture has to exist before the refused calls, or their messages would be missed.
    testsupport::LogCapture logs;
    EXPECT_EQ(KVCanvas::create(0, 10), nullptr);
    EXPECT_EQ(KVCanvas::create(10, -1), nullptr);
    // A refused resize returns false and leaves the canvas at its old size.
    EXPECT_FALSE(canvas->setCanvasSize(0, 0));
    EXPECT_EQ(canvas->getCanvasSize(), eng::Size(kW, kH));
    EXPECT_TRUE(logs.contains("at least one pixel"));
}

} // namespace
