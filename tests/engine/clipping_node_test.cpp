#include "draw_fixtures.h"
#include "engine/clipping_node.h"
#include "engine/color_layer.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine_fixture.h"
#include "render_fixtures.h"

#include <gtest/gtest.h>

namespace {

using drawtest::picture;
using drawtest::renderTree;
using eng::Color4B;
using eng::RefPtr;

const Color4B kNone(0, 0, 0, 0), kContent(30, 160, 90, 255);

class ClippingNodeTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The stencil: 10 x 6, its alpha growing by 25 per column, missing in the top row.
        stencilTexture = eng::Texture::create(picture(10, 6, [](int x, int y) {
            const uint8_t a = y == 0 ? 0 : uint8_t(x * 25);
            return Color4B(a, a, a, a);
        }));
        stencilTexture->setFilter(eng::TextureFilter::Nearest);
        clip = eng::ClippingNode::create(makeStencil());
        clip->setPosition(2, 1);
        content = eng::ColorLayer::create(kContent, 20, 20);
        content->setPosition(-2, -1);
        clip->addChild(content);
        root->addChild(clip);
    }
    eng::Sprite* makeStencil() {
        eng::Sprite* s = eng::Sprite::createWithTexture(stencilTexture.get());
        s->setAnchorPoint({0, 0});
        return s;
    }
    // The stencil covers image columns 2..11 and rows 1..5 of a 14 x 8 picture (its
    // top texture row, without alpha, is image row 1).
    static bool inStencil(int x, int row, int minColumn) {
        return x >= 2 + minColumn && x < 12 && row >= 2 && row < 7;
    }

    RefPtr<eng::Node> root = eng::Node::create();
    RefPtr<eng::Texture> stencilTexture;
    eng::ClippingNode* clip = nullptr;
    eng::ColorLayer* content = nullptr;
};

TEST_F(ClippingNodeTest, ChildrenShowOnlyWhereTheStencilDraws) {
    // Threshold 1: every pixel the stencil covers, whatever its alpha.
    eng::Image out = renderTree(root.get(), 14, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(out.pixel(x, y), x >= 2 && x < 12 && y >= 1 && y < 7 ? kContent : kNone)
                << x << ", " << y;

    // Threshold 0.5: only where the stencil's alpha is above 127 (columns 6 and up).
    clip->setAlphaThreshold(0.5f);
    out = renderTree(root.get(), 14, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(out.pixel(x, y), inStencil(x, y, 6) ? kContent : kNone) << x << ", " << y;

    // Inverted: everywhere else.
    clip->setInverted(true);
    out = renderTree(root.get(), 14, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(out.pixel(x, y), inStencil(x, y, 6) ? kNone : kContent) << x << ", " << y;
}

TEST_F(ClippingNodeTest, WithoutAStencilNothingShowsUnlessInverted) {
    clip->setStencil(nullptr);
    EXPECT_EQ(renderTree(root.get(), 14, 8).pixel(5, 5), kNone);
    clip->setInverted(true);
    EXPECT_EQ(renderTree(root.get(), 14, 8).pixel(5, 5), kContent);
    clip->setInverted(false);
    clip->setStencil(makeStencil());
    clip->stencil()->setVisible(false);
    EXPECT_EQ(renderTree(root.get(), 14, 8).pixel(5, 5), kNone);
}

TEST_F(ClippingNodeTest, NestedClipsNarrowAndLaterDrawsAreFree) {
    clip->setAlphaThreshold(0.5f);
    // An inner clip of a 3 x 3 square at the stencil's origin area.
    auto square =
        eng::Texture::create(picture(3, 3, [](int, int) { return Color4B(255, 255, 255, 255); }));
    eng::Sprite* inner = eng::Sprite::createWithTexture(square);
    inner->setAnchorPoint({0, 0});
    inner->setPosition(5, 1);
    eng::ClippingNode* nested = eng::ClippingNode::create(inner);
    content->removeFromParent();
    nested->addChild(content);
    clip->addChild(nested);
    // A sibling drawn after the clipping node is not clipped.
    eng::ColorLayer* after = eng::ColorLayer::create({255, 0, 0, 255}, 1, 1);
    root->addChild(after);
    eng::Image out = renderTree(root.get(), 14, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 14; ++x) {
            // Both: columns 7..9 (inner) from 8 up (outer), rows 3..5 (inner).
            const bool both = inStencil(x, y, 6) && x >= 7 && x < 10 && y >= 3 && y < 6;
            Color4B want = both ? kContent : kNone;
            if (x == 0 && y == 7) want = {255, 0, 0, 255};
            ASSERT_EQ(out.pixel(x, y), want) << x << ", " << y;
        }
}

TEST_F(ClippingNodeTest, ACaptureIntoARenderTextureLooksAsOnScreen) {
    clip->setAlphaThreshold(0.5f);
    const eng::Image screen = renderTree(root.get(), 14, 8);
    eng::Renderer renderer;
    RefPtr<eng::RenderTexture> rt = eng::RenderTexture::create(14, 8);
    rt->setRenderer(&renderer);
    rt->beginWithClear(0, 0, 0, 0);
    rt->renderNode(root.get());
    rt->end();
    EXPECT_TRUE(rt->newImage() == screen);
}

TEST_F(ClippingNodeTest, TheStencilSharesTheLifeCycle) {
    RefPtr<eng::ClippingNode> hold(clip); // the scene's first tick empties the pool
    eng::Scene* scene = runScene();
    root->removeChild(clip, false);
    scene->addChild(clip);
    EXPECT_TRUE(clip->stencil()->isRunning());
    eng::Sprite* other = makeStencil();
    clip->setStencil(other);
    EXPECT_TRUE(other->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(other->isRunning());
}

} // namespace
