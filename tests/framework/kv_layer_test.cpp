// Framework layers: the touch area made of the framework children, texture
// loading through the tree, and clipping (nested, disjoint, restored after).
#include "engine/color_layer.h"
#include "framework/kv_layer.h"
#include "framework_fixture.h"

namespace {

using eng::Rect;
using eng::Vec2;
using frameworktest::FrameworkTest;
using frameworktest::Log;
using frameworktest::PictureTest;

class LayerTest : public FrameworkTest {};

TEST_F(LayerTest, TheContentRectangleIsTheFrameworkChildrenOrElseItsOwn) {
    KVLayer* layer = KVLayer::create();
    layer->setPosition({5, 5});
    layer->setContentSize({30, 40});
    scene->addChild(layer);
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(5, 5, 30, 40));

    // A 100 x 50 child at world (10, 20), whatever the layer's own size.
    KVSprite* child = box(layer, {55, 40}, {100, 50});
    eng::Node* plain = eng::Node::create(); // not a framework node: not counted
    plain->setContentSize({500, 500});
    layer->addChild(plain);
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 100, 50));
    EXPECT_EQ(layer->getContentRectInNode(), Rect(5, 15, 100, 50));
    EXPECT_EQ(layer->getContentScaleSize(), eng::Size(100, 50));

    // Hidden children count too.
    KVSprite* hidden = box(layer, {300, 300}, {10, 10});
    hidden->setVisible(false);
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 300, 290));

    // A tap anywhere in that box reaches the layer; outside it does not.
    int clicks = 0;
    layer->setOnClick([&](eng::Node*, KVTouchEvent*) { ++clicks; });
    child->setEnabled(false);
    tap({200, 200});
    tap({400, 400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(LayerTest, LoadingAndUnloadingShowAndHideTheLayer) {
    KVLayer* layer = KVLayer::create();
    KVLayer* inner = KVLayer::create();
    layer->addChild(inner);
    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(inner->isVisible());
    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(inner->isVisible());
}

// Counts the painted pixels of a picture.
int painted(const eng::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y).a > 0;
    return n;
}

TEST_F(LayerTest, NestedClipsDrawOnlyWhereBothOverlap) {
    struct Row {
        Rect outer, inner;
        int expected;
    };
    const Row rows[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 25}, // the 5 x 5 overlap
        {{0, 0, 10, 10}, {12, 12, 5, 5}, 0},  // apart: nothing
        {{0, 0, 20, 20}, {2, 3, 4, 5}, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.inner.origin.x << "," << r.inner.origin.y);
        eng::RefPtr<eng::Node> root = eng::Node::create();
        KVLayer* outer = KVLayer::create();
        outer->setClipArea(r.outer);
        root->addChild(outer);
        KVLayer* inner = KVLayer::create();
        inner->setClipArea(r.inner);
        outer->addChild(inner);
        inner->addChild(eng::ColorLayer::create({255, 0, 0, 255}, 20, 20));
        // Drawn after the clipped layers: the scissor is off again.
        eng::ColorLayer* after = eng::ColorLayer::create({0, 0, 255, 255}, 1, 1);
        after->setPosition({19, 19});
        root->addChild(after);
        const eng::Image out = frameworktest::renderTree(root, 20, 20);
        EXPECT_EQ(painted(out), r.expected + 1);
        EXPECT_EQ(out.pixel(19, 0), eng::Color4B(0, 0, 255, 255));
        EXPECT_EQ(outer->getScreenClipRect(), r.outer);
    }
}

TEST_F(LayerTest, AClipFollowsTheTargetItDrawsInto) {
    // A capture draws into a texture of its own scale and origin: the clip is the
    // same part of the picture there as on screen.
    eng::RefPtr<eng::Node> root = eng::Node::create();
    KVLayer* layer = KVLayer::create();
    layer->setClipArea({2, 2, 4, 4});
    root->addChild(layer);
    layer->addChild(eng::ColorLayer::create({255, 0, 0, 255}, 10, 10));
    eng::Renderer renderer;
    eng::RefPtr<eng::RenderTarget> target = eng::RenderTarget::create(20, 20);
    target->setProjection({2, {1, 1}}); // device = (point - (1, 1)) x 2
    renderer.beginWithClear(target.get(), {0, 0, 0, 0});
    root->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
    renderer.end();
    renderer.flush();
    const eng::Image out = target->readImage();
    EXPECT_EQ(painted(out), 64); // 4 x 4 points at 2 pixels each
    EXPECT_EQ(out.pixel(2, 19 - 2).a, 255);
    EXPECT_EQ(out.pixel(9, 19 - 9).a, 255);
    EXPECT_EQ(out.pixel(10, 19 - 10).a, 0);
    EXPECT_EQ(layer->getScreenClipRect(), Rect(2, 2, 8, 8));
}

TEST_F(LayerTest, AClipInTheParentsSpaceIgnoresTheLayersOwnPlace) {
    eng::RefPtr<eng::Node> root = eng::Node::create();
    eng::Node* parent = eng::Node::create();
    parent->setPosition({4, 4});
    root->addChild(parent);
    KVLayer* layer = KVLayer::create();
    layer->setPosition({6, 6});
    layer->setClipArea({0, 0, 3, 3}, true); // (4..7, 4..7) in the world
    parent->addChild(layer);
    eng::ColorLayer* fill = eng::ColorLayer::create({255, 0, 0, 255}, 20, 20);
    fill->setPosition({-10, -10});
    layer->addChild(fill);
    const eng::Image out = frameworktest::renderTree(root, 20, 20);
    EXPECT_EQ(painted(out), 9);
    EXPECT_EQ(out.pixel(4, 19 - 4).a, 255);
    EXPECT_EQ(out.pixel(7, 19 - 7).a, 0);
}

TEST_F(LayerTest, ClonesKeepTheirSizeAndProtectedChildren) {
    KVLayer* layer = KVLayer::create();
    layer->setContentSize({33, 44});
    layer->getProtectedNode()->addChild(eng::ColorLayer::create({1, 2, 3, 255}, 5, 5), 0, 11);
    box(layer, {0, 0});
    KVBase* copy = layer->clone(false, true);
    ASSERT_NE(copy, nullptr);
    auto* copied = static_cast<KVLayer*>(copy->nodeInstance());
    EXPECT_EQ(copied->contentSize(), eng::Size(33, 44));
    ASSERT_NE(copied->getProtectedNode()->childByTag(11), nullptr);
    EXPECT_EQ(copied->getProtectedNode()->childByTag(11)->color(), (eng::Color3B{1, 2, 3}));
    EXPECT_EQ(copied->childrenCount(), 2u); // the sprite and the protected node
}

} // namespace
