// The masked drawing layer, driven as the rooms drive it: a tool sprite's
// touches forwarded to the layer on the fixed clock, the strokes applied to the
// render a few times a second, and the pixels compared with the blends.
#include "data/common_sound.h"
#include "data/config_data_template.h"
#include "data/m_utils.h"
#include "data/sound_template.h"
#include "engine/render_texture.h"
#include "framework/kv_sprite.h"
#include "painting/m_drawing.h"
#include "painting_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using eng::Color4B;
using eng::Vec2;
using paintingtest::at;

const Color4B kNone{0, 0, 0, 0};

// The face picture is 40 x 30, opaque (in its colour) only in x 8..31, y 6..23
// of the file (top row first); transparent around.
bool opaqueTexel(int x, int y) {
    return x >= 8 && x < 32 && y >= 6 && y < 24;
}

class Drawing : public paintingtest::PaintingTest {
  protected:
    void SetUp() override {
        PaintingTest::SetUp();
        soundFiles =
            SoundTemplate::splitFiles(ConfigDataTemplate<SoundTemplate>::Tem("Spa:006")->files);
        for (const std::string& file : soundFiles)
            writeClip(file, 0.5);
        writeSolid("pen/solid_32.png", 4, 4);
        writeSolid("pen/solid_brush.png", 4, 4);
        writePicture("face.png", 40, 30, [](int x, int y) {
            return opaqueTexel(x, y) ? Color4B{240, 200, 170, 255} : kNone;
        });
        writePicture("green.png", 40, 30, [](int x, int y) {
            return opaqueTexel(x, y) ? Color4B{0, 200, 60, 255} : kNone;
        });
        // The stroke brush: soft, so the blends show their arithmetic.
        writePicture("stroke.png", 6, 6, [](int x, int y) {
            return Color4B{255, 255, 255, uint8_t(40 + 20 * x + 10 * y)};
        });
        writeSolid("tool.png", 10, 10);

        // The heroine's layer at (100, 200); the face picture centred at (60, 50) in
        // it: its box is x 40..80, y 35..65, the drawing rectangle x 38..82, y 33..67,
        // so canvas pixels (x, y) are the world points (138 + x, 233 + y).
        model = eng::Node::create();
        model->setPosition(100, 200);
        scene->addChild(model);
        face = KVSprite::create("face.png");
        ASSERT_TRUE(face);
        face->setPosition(60, 50);
        model->addChild(face, 5);
        drawing = MDrawing::createWithSprite(face);
        ASSERT_TRUE(drawing);
        model->addChild(drawing, 5, "maskDrawNode");
        drawing->setSoundFile("Spa:006");

        // The tool, as the rooms build theirs: it arms the layer on touch-able and
        // forwards every move and the end.
        tool = KVSprite::create("tool.png");
        ASSERT_TRUE(tool);
        scene->addChild(tool);
        tool->setOnTouchAble([this](eng::Node*, KVTouchEvent* e) {
            if (arm) arm();
            drawing->setCanvasPen("stroke.png", tipOffset, 1);
            drawing->doCanvasTouchBegan(e->touch);
            return true;
        });
        tool->setOnWillMoveTo([this](eng::Node*, KVTouchEvent* e) {
            drawing->doCanvasTouchMoved(e->touch);
            effectiveWhileMoving.push_back(drawing->isEffectiveDrawing());
            return true;
        });
        tool->setOnTouchEnded([this](eng::Node*, KVTouchEvent* e) {
            effectiveAtEnd = drawing->isEffectiveDrawing();
            drawing->doCanvasTouchEnded(e->touch);
        });
    }
    void TearDown() override {
        Common::sound.stopAllExcept(std::vector<std::string>{});
        Common::sound.clearAllExcept();
        MUtils::resetAllData();
        PaintingTest::TearDown();
    }

    // World points of canvas pixels.
    static Vec2 world(Vec2 canvasPixel) { return canvasPixel + Vec2{138, 233}; }
    // The finger lands on the tool (placed there) and moves through the points.
    void strokeDown(const std::vector<Vec2>& points) {
        tool->setPosition(points.front());
        down(1, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            move(1, points[i]);
    }
    eng::Image render() { return drawing->getRender()->newImage(); }
    eng::Image canvasPicture() { return drawing->getCanvas()->getCanvasImageNew(); }
    // Starts of the drawing sound's files.
    int drawingSoundStarts() const {
        int n = 0;
        for (const auto& e : events(Kind::Start))
            for (const std::string& file : soundFiles)
                if (e.file.ends_with(file)) {
                    ++n;
                    break;
                }
        return n;
    }

    eng::Node* model = nullptr;
    KVSprite* face = nullptr;
    MDrawing* drawing = nullptr;
    KVSprite* tool = nullptr;
    Vec2 tipOffset;
    std::function<void()> arm;
    std::vector<bool> effectiveWhileMoving;
    bool effectiveAtEnd = false;
    std::vector<std::string> soundFiles;
};

TEST_F(Drawing, TheLayerLiesOverItsPictureInTheTargetsParent) {
    EXPECT_EQ(drawing->getDrawingRect(), eng::Rect(38, 33, 44, 34));
    KVCanvas* canvas = drawing->getCanvas();
    EXPECT_EQ(canvas->parent(), model);
    EXPECT_EQ(canvas->localZOrder(), MDrawing::kCanvasZ);
    EXPECT_EQ(canvas->getCanvasSize(), eng::Size(44, 34));
    EXPECT_FALSE(canvas->isVisible());
    EXPECT_EQ(canvas->getPen()->getPenImageFileName(), MDrawing::kDefaultPenFile);
    EXPECT_FLOAT_EQ(canvas->getPen()->getPenSize(), 0.5f);
    EXPECT_EQ(drawing->getEffectRender()->parent(), model);
    EXPECT_FALSE(drawing->isEnabled());
    EXPECT_EQ(MDrawing::compositeIntervalMs(1.0f / 60), 216);
    EXPECT_EQ(MDrawing::compositeIntervalMs(0.001f), 200);
    EXPECT_EQ(MDrawing::compositeIntervalMs(1.0f / 30), 633);

    drawing->initRender("face", "face.png", false);
    EXPECT_FALSE(face->isVisible());
    ASSERT_TRUE(drawing->getRender());
    EXPECT_EQ(drawing->getRender()->parent(), model);
    EXPECT_EQ(drawing->getRender()->localZOrder(), 5);
    // The render shows the picture where the sprite was: 2 pixels in on every side.
    const eng::Image picture = render();
    const eng::Image file = loaded("face.png");
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 44; ++x) {
            const Color4B expected = file.contains(x - 2, y - 2) ? file.pixel(x - 2, y - 2) : kNone;
            ASSERT_EQ(picture.pixel(x, y), expected) << x << ", " << y;
        }
    EXPECT_EQ(MDrawing::createWithSprite(nullptr), nullptr);
    EXPECT_EQ(MDrawing::createWithSprite(KVSprite::create("face.png")), nullptr); // no parent
}

TEST_F(Drawing, AStrokeThatLandsOnThePictureCountsAndOneBesideItDoesNot) {
    drawing->initRender("mask", "", false);
    // Beside the picture: no effective drawing, no sound.
    strokeDown({{300, 500}, {320, 500}, {340, 500}});
    up(1, {340, 500});
    EXPECT_EQ(effectiveWhileMoving, (std::vector<bool>{false, false}));
    EXPECT_FALSE(effectiveAtEnd);
    EXPECT_EQ(drawingSoundStarts(), 0);

    // Across it: effective from the first move inside the drawing rectangle on,
    // and the drawing sound plays (once while it sounds).
    effectiveWhileMoving.clear();
    strokeDown(
        {world({-20, 17}), world({-5, 17}), world({10, 17}), world({20, 17}), world({30, 17})});
    EXPECT_EQ(effectiveWhileMoving, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(drawingSoundStarts(), 1);
    up(1, world({30, 17}));
    EXPECT_TRUE(effectiveAtEnd);
    EXPECT_FALSE(drawing->isEffectiveDrawing()); // cleared by the end of the stroke

    // The tip offset counts: a finger beside the picture whose tip is on it.
    effectiveWhileMoving.clear();
    tipOffset = {0, -60};
    strokeDown({world({10, 77}), world({20, 77})});
    EXPECT_EQ(effectiveWhileMoving, (std::vector<bool>{true}));
    EXPECT_EQ(drawing->getDrawingOffset(), Vec2(0, -60));
    up(1, world({20, 77}));
    EXPECT_EQ(drawing->getDrawingOffset(), Vec2(0, 0));

    // Set from outside, at once or after a delay.
    drawing->setEffectiveDrawing(true, 0.5f);
    EXPECT_FALSE(drawing->isEffectiveDrawing());
    seconds(0.6);
    EXPECT_TRUE(drawing->isEffectiveDrawing());
}

TEST_F(Drawing, ErasingKeepsOneMinusTheStrokeAlphaAndDeepensAtEveryApplication) {
    drawing->initRender("face", "face.png", false);
    arm = [this] { drawing->eraseOnly = true; };
    strokeDown({world({4, 17}), world({40, 17})});
    const eng::Image stroke = canvasPicture();
    const eng::Image before = render();
    // Overlapping soft stamps add up along the line; nothing beside it.
    EXPECT_GT(at(stroke, 20, 17).a, 200);
    EXPECT_EQ(at(stroke, 20, 21).a, 0);

    // The first frame applies the stroke; the next one within 216 ms does not.
    frames(1);
    eng::Image once = render();
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 44; ++x)
            ASSERT_EQ(once.pixel(x, y), paintingtest::erase(stroke.pixel(x, y), before.pixel(x, y)))
                << x << ", " << y;
    EXPECT_FALSE(once == before);
    frames(12); // 200 ms
    EXPECT_TRUE(render() == once);
    frames(2); // 233 ms after the first: applied once more
    const eng::Image twice = render();
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 44; ++x)
            ASSERT_EQ(twice.pixel(x, y), paintingtest::erase(stroke.pixel(x, y), once.pixel(x, y)))
                << x << ", " << y;

    // Lifting the finger clears the canvas and every stroke setting.
    up(1, world({40, 17}));
    EXPECT_TRUE(canvasPicture() == eng::Image(44, 34, true));
    EXPECT_FALSE(drawing->eraseOnly);
    EXPECT_FALSE(drawing->isDrawingActive());
    EXPECT_FALSE(drawing->isEnabled());
    frames(30);
    EXPECT_TRUE(render() == twice);

    // reset() gives back the whole picture.
    drawing->reset();
    EXPECT_TRUE(render() == before);
}

TEST_F(Drawing, PaintingThroughAddsThePictureOnlyUnderTheStrokesAndOnlyWhereItIsOpaque) {
    drawing->initRender("mask", "", false);
    const eng::Image green = loaded("green.png");
    arm = [this] {
        KVSprite* colour = drawing->getSpriteClone();
        ASSERT_TRUE(colour);
        EXPECT_TRUE(colour->isVisible());
        EXPECT_EQ(colour->getSavedPosition(), Vec2(60, 50));
        colour->loadSpriteTexture("green.png", false, true);
        drawing->setCurSpriteImage(colour);
    };
    // A stroke right across the rectangle, over transparent and opaque texels.
    strokeDown({world({1, 12}), world({43, 12}), world({43, 20}), world({1, 20})});
    const eng::Image stroke = canvasPicture();
    frames(1);
    const eng::Image once = render();
    int painted = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 44; ++x) {
            const Color4B s = green.contains(x - 2, y - 2) ? green.pixel(x - 2, y - 2) : kNone;
            const Color4B through = paintingtest::mask(stroke.pixel(x, y), s);
            ASSERT_EQ(once.pixel(x, y), paintingtest::over(through, kNone)) << x << ", " << y;
            if (!opaqueTexel(x - 2, y - 2)) {
                ASSERT_EQ(once.pixel(x, y), kNone) << x << ", " << y;
            }
            painted += once.pixel(x, y).a > 0;
        }
    EXPECT_GT(painted, 100);
    // The colour builds up while the finger keeps drawing.
    frames(14);
    const eng::Image twice = render();
    const int row = 34 - 1 - 20;
    for (int x = 0; x < 44; ++x) {
        const Color4B s = green.contains(x - 2, row - 2) ? green.pixel(x - 2, row - 2) : kNone;
        const Color4B through = paintingtest::mask(stroke.pixel(x, row), s);
        EXPECT_EQ(twice.pixel(x, row),
                  paintingtest::over(through,
                                     paintingtest::erase(stroke.pixel(x, row), once.pixel(x, row))))
            << x;
    }
    up(1, world({1, 20}));
    EXPECT_EQ(drawing->getCurSpriteImage(), nullptr);
    EXPECT_TRUE(drawing->getEffectRender()->newImage() == eng::Image(44, 34, true));

    // With eraseOnly a current sprite image is ignored: nothing is added.
    arm = [this] {
        KVSprite* colour = drawing->getSpriteClone();
        colour->loadSpriteTexture("green.png", false, true);
        drawing->setCurSpriteImage(colour);
        drawing->eraseOnly = true;
    };
    drawing->getRender()->clear(0, 0, 0, 0);
    strokeDown({world({1, 12}), world({43, 12})});
    frames(1);
    EXPECT_TRUE(render() == eng::Image(44, 34, true));
    up(1, world({43, 12}));
}

TEST_F(Drawing, ACachedRenderIsReusedWithItsPictureAndAddedOnce) {
    drawing->initRender("makeup:face", "face.png", true);
    eng::RenderTexture* first = drawing->getRender();
    ASSERT_EQ(MUtils::getRenderData("makeup:face"), first);
    arm = [this] { drawing->eraseOnly = true; };
    strokeDown({world({4, 17}), world({40, 17})});
    frames(1);
    up(1, world({40, 17}));
    const eng::Image painted = render();

    // The same key again: the same render, still one child of the parent, its
    // picture as painted.
    drawing->initRender("makeup:face", "face.png", true);
    EXPECT_EQ(drawing->getRender(), first);
    int children = 0;
    for (const auto& child : model->children())
        children += child.get() == first;
    EXPECT_EQ(children, 1);
    EXPECT_TRUE(render() == painted);

    // In another scene's layer the cached render moves over with its picture.
    eng::Node* other = eng::Node::create();
    scene->addChild(other);
    KVSprite* legs = KVSprite::create("face.png");
    other->addChild(legs);
    MDrawing* second = MDrawing::createWithSprite(legs);
    ASSERT_TRUE(second);
    second->initMakeupRender("makeup:face", KVSprite::create("green.png"));
    EXPECT_EQ(second->getRender(), first);
    EXPECT_EQ(first->parent(), other);
    EXPECT_TRUE(first->newImage() == painted);
}

TEST_F(Drawing, WashingStampsWhereTheFingerRestsAndAStrokeBeforeTheRenderDoesNothing) {
    testsupport::LogCapture logs;
    // No render yet: the stroke is ignored, nothing composited, nothing counted.
    strokeDown({world({10, 17}), world({20, 17})});
    frames(20);
    EXPECT_FALSE(drawing->isEffectiveDrawing());
    EXPECT_TRUE(canvasPicture() == eng::Image(44, 34, true));
    up(1, world({20, 17}));
    EXPECT_TRUE(logs.contains("before initRender"));

    drawing->initRender("face", "face.png", false);
    const eng::Image before = render();
    arm = [this] {
        drawing->eraseOnly = true;
        drawing->setWashModeEnable(true);
    };
    strokeDown({world({20, 17}), world({21, 17})});
    ASSERT_TRUE(drawing->getWashSprite());
    EXPECT_EQ(drawing->getWashSprite()->position(), Vec2(59, 50)); // under the finger
    const int alphaBefore = at(canvasPicture(), 15, 17).a;
    seconds(0.25);
    // The wash brush (4 pixels at scale 8: 32 wide) stamped around the finger.
    EXPECT_GT(at(canvasPicture(), 15, 17).a, alphaBefore);
    EXPECT_EQ(at(canvasPicture(), 15, 17).a, 50);
    seconds(0.2);
    EXPECT_GT(at(canvasPicture(), 15, 17).a, 50);
    EXPECT_FALSE(render() == before);
    up(1, world({21, 17}));
    EXPECT_FALSE(drawing->isWashModeEnable());
    EXPECT_EQ(drawing->getWashSprite()->position(), Vec2(-1000, -1000));
    EXPECT_FALSE(drawing->getWashSprite()->isVisible());
    seconds(0.5);
    EXPECT_TRUE(canvasPicture() == eng::Image(44, 34, true));
}

} // namespace
