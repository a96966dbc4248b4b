// Stamping: where a pen's stamps land along strokes from code and from fingers,
// and what each stamp does to the pixels under it with each blend.
#include "engine/render_texture.h"
#include "painting/kv_canvas.h"
#include "painting/kv_pen.h"
#include "painting/kv_pen_double.h"
#include "painting/stroke_geometry.h"
#include "painting_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using eng::Color4B;
using eng::Vec2;
using paintingtest::at;

constexpr int kW = 80, kH = 40;
// Canvas pixels (x, y) are world points (100 + x, 100 + y).
constexpr Vec2 kCanvasOrigin{100, 100};
const Color4B kWhite{255, 255, 255, 255}, kNone{0, 0, 0, 0};

Vec2 world(Vec2 canvasPoint) {
    return canvasPoint + kCanvasOrigin;
}

eng::Image stampsAt(const std::vector<Vec2>& points) {
    return paintingtest::stampsAt(kW, kH, points);
}

std::string describeStamps(const eng::Image& image) {
    // The top-right pixel of each lit block: where its stamp was centred.
    std::string out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(image, x, y).a && !at(image, x + 1, y).a && !at(image, x, y + 1).a)
                out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    return out;
}

class Stamping : public paintingtest::PaintingTest {
  protected:
    void SetUp() override {
        PaintingTest::SetUp();
        writeSolid("dot.png", 2, 2);
        canvas = KVCanvas::create(kW, kH);
        ASSERT_TRUE(canvas);
        canvas->setPosition(kCanvasOrigin);
        scene->addChild(canvas);
    }
    KVPen* pen(const std::string& file, int step) {
        KVPen* p = KVPen::create(file);
        EXPECT_TRUE(p) << file;
        if (!p) return nullptr;
        p->setDrawStep(step);
        canvas->setPen(p);
        return p;
    }

    KVCanvas* canvas = nullptr;
};

TEST_F(Stamping, StampsLieAlongTheStrokeAtThePensSpacing) {
    struct Case {
        const char* name;
        int step;
        std::function<void()> draw;
        std::vector<Vec2> stamps;
    };
    auto fromCode = [this](std::vector<std::pair<Vec2, Vec2>> lines) {
        return [this, lines] {
            canvas->beginDraw();
            for (auto [a, b] : lines)
                canvas->drawLine(a, b);
            canvas->endDraw();
        };
    };
    auto byFinger = [this](std::vector<Vec2> points) {
        return [this, points] {
            canvas->setTouchDrawEnabled(true);
            std::vector<Vec2> w;
            for (Vec2 p : points)
                w.push_back(world(p));
            stroke(w);
        };
    };
    const std::vector<Case> cases = {
        {"a line from code stamps its first point, then every step up to its end",
         10,
         fromCode({{{10, 20}, {60, 20}}}),
         {{10, 20}, {20, 20}, {30, 20}, {40, 20}, {50, 20}, {60, 20}}},
        {"the walk stops at the last whole step before the end",
         10,
         fromCode({{{10, 20}, {65, 20}}}),
         {{10, 20}, {20, 20}, {30, 20}, {40, 20}, {50, 20}, {60, 20}}},
        {"each line from code outside a stroke starts afresh at its first point",
         10,
         fromCode({{{10, 10}, {30, 10}}, {{35, 10}, {55, 10}}}),
         {{10, 10}, {20, 10}, {30, 10}, {35, 10}, {45, 10}, {55, 10}}},
        {"a first segment shorter than the step leaves one stamp, at its end",
         10,
         fromCode({{{10, 20}, {17, 20}}}),
         {{17, 20}}},
        {"slow moves of 3 pixels stamp every 10 pixels of path, not every move",
         10,
         byFinger({{10, 20},
                   {13, 20},
                   {16, 20},
                   {19, 20},
                   {22, 20},
                   {25, 20},
                   {28, 20},
                   {31, 20},
                   {34, 20},
                   {37, 20},
                   {40, 20}}),
         {{10, 20}, {20, 20}, {30, 20}, {40, 20}}},
        {"the distance left over is measured straight from the last stamp",
         10,
         byFinger({{10, 20}, {16, 20}, {16, 28}}),
         {{10, 20}, {16, 28}}},
        {"a finger's stroke stamps where it lands, then from there",
         7,
         byFinger({{5, 5}, {40, 5}}),
         {{5, 5}, {12, 5}, {19, 5}, {26, 5}, {33, 5}, {40, 5}}},
        {"a tap without movement leaves exactly one stamp", 10, byFinger({{30, 30}}), {{30, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->clear(0, 0, 0, 0);
        canvas->setTouchDrawEnabled(false);
        ASSERT_TRUE(pen("dot.png", c.step));
        c.draw();
        const eng::Image picture = canvas->getCanvasImageNew();
        EXPECT_TRUE(picture == stampsAt(c.stamps)) << "stamps at " << describeStamps(picture);
    }
}

TEST_F(Stamping, AStrokeFromCodeContinuesAcrossItsSegments) {
    ASSERT_TRUE(pen("dot.png", 10));
    canvas->beginContinuousLine(false);
    EXPECT_TRUE(canvas->getTemporaryRender()->isVisible());
    canvas->beginDraw();
    canvas->drawLine({10, 20}, {25, 20});
    canvas->drawLine({25, 20}, {42, 20}); // on from the last stamp at 20: 30 and 40
    canvas->endDraw();
    EXPECT_TRUE(canvas->getCanvasImageNew() == stampsAt({{10, 20}, {20, 20}, {30, 20}, {40, 20}}));
    canvas->endContinuousLine(true);
    EXPECT_FALSE(canvas->getTemporaryRender()->isVisible());
    EXPECT_TRUE(canvas->getCanvasImageNew() == stampsAt({{10, 20}, {20, 20}, {30, 20}, {40, 20}}));

    // Outside begin and end a draw call does nothing, and the pen keeps no stroke.
    canvas->drawLine({10, 30}, {60, 30});
    EXPECT_TRUE(canvas->getCanvasImageNew() == stampsAt({{10, 20}, {20, 20}, {30, 20}, {40, 20}}));
}

TEST_F(Stamping, CurvesAndGuards) {
    KVPen* p = pen("dot.png", 1);
    ASSERT_TRUE(p);
    // A curve whose control polygon is shorter than 4 pixels still takes one step.
    canvas->beginDraw();
    canvas->drawBezier({10, 10}, {11, 10}, {12, 10}, {13, 10});
    canvas->endDraw();
    EXPECT_TRUE(canvas->getCanvasImageNew() == stampsAt({{10, 10}, {11, 10}, {12, 10}, {13, 10}}));
    EXPECT_EQ(p->getLastStamp(), Vec2(13, 10));

    // A longer curve ends at its end point and never leaves the hull of its points.
    canvas->clear(0, 0, 0, 0);
    p->setDrawStep(3);
    canvas->beginDraw();
    canvas->drawBezier({10, 5}, {30, 35}, {50, 35}, {70, 5});
    canvas->endDraw();
    EXPECT_TRUE(p->getLastStamp().nearly({70, 5}, 3.0f)) << p->getLastStamp().x;
    const eng::Image curve = canvas->getCanvasImageNew();
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(curve, x, y).a) {
                ++lit;
                EXPECT_TRUE(x >= 9 && x <= 70 && y >= 4 && y <= 28) << x << ", " << y;
            }
    EXPECT_GT(lit, 40);

    // A random rotation range of 0 is no rotation: the same stamps as without.
    writePicture("arrow.png", 6, 6, [](int x, int y) {
        return y < 2 ? Color4B{255, 0, 0, 255} : x < 3 ? Color4B{0, 255, 0, 255} : kNone;
    });
    auto draw = [&](bool randomRotate) {
        KVPen* arrow = pen("arrow.png", 9);
        arrow->setRandomPenRotate(randomRotate, 0);
        canvas->clear(0, 0, 0, 0);
        canvas->beginDraw();
        canvas->drawLine({10, 20}, {60, 20});
        canvas->endDraw();
        return canvas->getCanvasImageNew();
    };
    const eng::Image plain = draw(false);
    EXPECT_TRUE(draw(true) == plain);
    // With a range the stamps do turn.
    KVPen* turning = pen("arrow.png", 9);
    turning->setRandomPenRotate(true, 90);
    canvas->clear(0, 0, 0, 0);
    canvas->beginDraw();
    canvas->drawLine({10, 20}, {60, 20});
    canvas->endDraw();
    EXPECT_FALSE(canvas->getCanvasImageNew() == plain);
}

TEST_F(Stamping, EachStampBlendsItsPremultipliedPixelsUprightOntoThePicture) {
    // A brush whose alpha falls from the top row down, with a red top row, so
    // an upside-down stamp would show.
    writePicture("soft.png", 8, 8, [](int x, int y) {
        return Color4B{uint8_t(y == 0 ? 255 : 40 + 20 * x), 90, 200, uint8_t(255 - 30 * y)};
    });
    const eng::Image brush = loaded("soft.png");
    ASSERT_EQ(brush.width(), 8);
    // Painted and empty pixels side by side: x < 40 painted.
    const Color4B paint{100, 50, 25, 200};
    auto paintHalf = [&] {
        eng::Image under(kW, kH, true);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < 40; ++x)
                under.setPixel(x, y, paint);
        canvas->getRender()->setImage(under);
        return under;
    };
    struct Case {
        const char* name;
        bool eraser;
        std::function<Color4B(Color4B, Color4B)> blend;
    };
    for (const Case& c :
         {Case{"normal", false, paintingtest::over}, Case{"eraser", true, paintingtest::erase}}) {
        SCOPED_TRACE(c.name);
        KVPen* p = pen("soft.png", 100);
        p->setPenEraserMode(c.eraser);
        EXPECT_EQ(p->isPenEraserMode(), c.eraser);
        const eng::Image under = paintHalf();
        // Two single stamps, centred on pixel corners: one over paint, one over nothing.
        for (Vec2 centre : {Vec2{20, 20}, Vec2{60, 20}}) {
            canvas->beginDraw();
            canvas->drawPoint(centre);
            canvas->endDraw();
        }
        const eng::Image out = canvas->getCanvasImageNew();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Color4B expected = under.pixel(x, y);
                for (int sx : {20, 60}) {
                    // Stamp pixels: x in [sx - 4, sx + 4), upright rows [16, 24).
                    const int bx = x - (sx - 4), by = y - (kH - 24);
                    if (bx >= 0 && bx < 8 && by >= 0 && by < 8)
                        expected = c.blend(brush.pixel(bx, by), expected);
                }
                ASSERT_EQ(out.pixel(x, y), expected) << x << ", " << y;
            }
        // The eraser left nothing where there was nothing; its strongest alpha cleared paint.
        if (c.eraser) {
            EXPECT_EQ(out.pixel(60, kH - 24), kNone);
            EXPECT_EQ(out.pixel(20, kH - 24), kNone);
        }
    }
}

TEST_F(Stamping, TheLookAppliesToEveryStampAndClonesCarryIt) {
    writeSolid("solid.png", 4, 4);
    KVPen* p = pen("solid.png", 5);
    p->setPenColor({255, 0, 0});
    p->setPenOpacity(128);
    p->setPenSize(2.5f);
    p->setPenRotate(30);
    EXPECT_EQ(p->getPenTextureSize(), 10);
    EXPECT_FLOAT_EQ(p->getPenSize(), 2.5f);
    p->setPenSize(1);
    p->setPenRotate(0);
    p->setDrawStep(0); // ignored
    EXPECT_EQ(p->getDrawStep(), 5);
    canvas->beginDraw();
    canvas->drawPoint({10, 10});
    canvas->endDraw();
    // White brush tinted red at opacity 128, premultiplied.
    EXPECT_EQ(at(canvas->getCanvasImageNew(), 10, 10), Color4B(128, 0, 0, 128));

    eng::RefPtr<KVPen> copy = p->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getPenImageFileName(), "solid.png");
    EXPECT_EQ(copy->getPenColor(), eng::Color3B(255, 0, 0));
    EXPECT_EQ(copy->getPenOpacity(), 128);
    EXPECT_EQ(copy->getDrawStep(), 5);
    EXPECT_EQ(copy->getPenBlendMode(), p->getPenBlendMode());

    // A picture that cannot be read makes no pen.
    EXPECT_EQ(KVPen::create("missing.png"), nullptr);
}

TEST_F(Stamping, PaletteColoursWalkFromStampToStampAndATurningPenStillLeavesItsTap) {
    KVPen* p = pen("dot.png", 10);
    p->setPenColorArray({{255, 0, 0}, {0, 0, 255}});
    p->setSmoothPenColorEveryPoint(true, 2);
    p->backupPenColor();
    canvas->beginDraw();
    canvas->drawLine({10, 20}, {60, 20});
    canvas->endDraw();
    // Two stamps from each colour to the next, wrapping round.
    const eng::Image walk = canvas->getCanvasImageNew();
    const std::vector<Color4B> expected = {{255, 0, 0, 255}, {128, 0, 128, 255},
                                           {0, 0, 255, 255}, {128, 0, 128, 255},
                                           {255, 0, 0, 255}, {128, 0, 128, 255}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(at(walk, 10 + 10 * i, 20), expected[size_t(i)]) << i;
    EXPECT_EQ(p->getSmoothIndex(), 1);
    EXPECT_EQ(p->getSmoothStep(), 0);
    p->restorePenColor();
    EXPECT_EQ(p->getSmoothIndex(), 0);
    // Random colours come from the palette; the pen's own colour stays.
    p->setSmoothPenColorEveryPoint(false, 1);
    p->setRandomPenColorEveryPoint(true);
    canvas->clear(0, 0, 0, 0);
    canvas->beginDraw();
    canvas->drawLine({10, 20}, {60, 20});
    canvas->endDraw();
    const eng::Image random = canvas->getCanvasImageNew();
    for (int i = 0; i < 6; ++i) {
        const Color4B c = at(random, 10 + 10 * i, 20);
        EXPECT_TRUE(c == Color4B(255, 0, 0, 255) || c == Color4B(0, 0, 255, 255)) << i;
    }
    EXPECT_EQ(p->getPenColor(), eng::Color3B(255, 255, 255));

    // A pen turning with the stroke waits for a direction; a tap still leaves one stamp.
    p->setRandomPenColorEveryPoint(false);
    p->setPenAutoRotate(true);
    canvas->clear(0, 0, 0, 0);
    canvas->setTouchDrawEnabled(true);
    stroke({world({30, 30})});
    const eng::Image tap = canvas->getCanvasImageNew();
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(tap, x, y).a) {
                ++lit;
                EXPECT_TRUE(std::abs(x - 30) <= 2 && std::abs(y - 30) <= 2) << x << ", " << y;
            }
    EXPECT_GT(lit, 0);
}

TEST_F(Stamping, ADoublePenLaysItsInnerStrokeOverTheWholeOuterOne) {
    writeSolid("outer.png", 6, 6, {0, 0, 255, 255});
    writeSolid("inner.png", 2, 2, {255, 0, 0, 255});
    KVPenDouble* p = KVPenDouble::create("outer.png", 255, "inner.png");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isDoublePen());
    p->setDrawStep(2);
    EXPECT_EQ(p->getInnerPen()->getDrawStep(), 2);
    canvas->setPen(p);
    canvas->setTouchDrawEnabled(true);
    stroke({world({10, 20}), world({30, 20})});
    const eng::Image out = canvas->getCanvasImageNew();
    // Every stamp of the inner brush is on top, even where later outer stamps fell.
    for (int x = 10; x < 30; ++x)
        EXPECT_EQ(at(out, x, 20), Color4B(255, 0, 0, 255)) << x;
    EXPECT_EQ(at(out, 20, 22), Color4B(0, 0, 255, 255));
    EXPECT_EQ(at(out, 20, 24), kNone);
    EXPECT_FALSE(canvas->getTemporaryRender()->isVisible());
}

TEST(StrokeGeometry, KeyPointsKeepTheEndsAndTheBends) {
    // An L: along x to (40, 0), then up to (40, 40), in 2-pixel steps.
    std::vector<Vec2> path;
    for (int x = 0; x <= 40; x += 2)
        path.push_back({float(x), 0});
    for (int y = 2; y <= 40; y += 2)
        path.push_back({40, float(y)});
    const std::vector<Vec2> keys = stroke::keyPoints(path);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.front(), Vec2(0, 0));
    EXPECT_EQ(keys[1], Vec2(40, 0));
    EXPECT_EQ(keys.back(), Vec2(40, 40));
    // A straight path keeps only its ends; two points stay as they are.
    EXPECT_EQ(stroke::keyPoints({{0, 0}, {5, 0}, {10, 0}, {30, 0}}).size(), 2u);
    EXPECT_EQ(stroke::keyPoints({{0, 0}, {1, 1}}).size(), 2u);

    // No turn, no tension: the controls sit on the point; a right angle rounds it.
    const stroke::Controls straight = stroke::controlPoints({0, 0}, {10, 0}, {20, 0}, 0);
    EXPECT_EQ(straight.before, Vec2(10, 0));
    EXPECT_EQ(straight.after, Vec2(10, 0));
    EXPECT_NEAR(stroke::turnDegrees({0, 0}, {10, 0}, {10, 10}), 90, 1e-3);
    const stroke::Controls corner = stroke::controlPoints({0, 0}, {10, 0}, {10, 10}, 0);
    const float k = (90.0f - 15) / 90 / 3;
    EXPECT_TRUE(corner.before.nearly(Vec2{10, 0} + Vec2{-10, -10} * (k / 2)));
    EXPECT_TRUE(corner.after.nearly(Vec2{10, 0} - Vec2{-10, -10} * (k / 2)));
}

} // namespace
