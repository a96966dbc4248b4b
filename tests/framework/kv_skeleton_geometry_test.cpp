// Slot and bone positions, nodes carried along by bones, and the node's bounds.
#include "engine/scene.h"
#include "framework/kv_skeleton_animation.h"
#include "skeleton_fixture.h"

#include <cmath>

namespace {
using frameworktest::KVSkeletonTest;

// The default tolerance absorbs float rounding from sines and cosines; checks that pass through
// several transforms ask for a wider one.
void expectNear(eng::Vec2 got, eng::Vec2 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

void expectNear(const eng::Rect& got, const eng::Rect& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.origin.x, want.origin.x, eps);
    EXPECT_NEAR(got.origin.y, want.origin.y, eps);
    EXPECT_NEAR(got.size.width, want.size.width, eps);
    EXPECT_NEAR(got.size.height, want.size.height, eps);
}

// Puts one rig node straight into a scene at the origin, so that until a test moves it, skeleton
// space and world space agree.
class GeometryTest : public KVSkeletonTest {
  protected:
    void SetUp() override {
        KVSkeletonTest::SetUp();
        scene = eng::Scene::create();
        node = KVSkeletonAnimation::createWithFile(json(), atlas());
        // A fatal failure in SetUp keeps the test body from running, so the tests may use node
        // without checking it.
        ASSERT_TRUE(node);
        scene->addChild(node.get());
    }
    eng::RefPtr<eng::Scene> scene;
    eng::RefPtr<KVSkeletonAnimation> node;
};

TEST_F(GeometryTest, SlotAndBonePositionsAnchorsAndInfo) {
    // Moving the node must change just the world results: bone z stays at (0, 50) in the skeleton
    // and lands at (0 + 100, 50 + 200) in the world.
    node->setPosition(100, 200);
    expectNear(node->getBonePosition("z"), {0, 50});
    expectNear(node->getSlotPosition("arm"), {10, 30});
    expectNear(node->getBoneWorldPosition("z"), {100, 250});
    expectNear(node->getSlotWorldPosition("body"), {100, 220});
    // Unknown names give the zero vector, so a caller cannot tell them from a bone that really
    // sits at the origin.
    expectNear(node->getBonePosition("nope"), {0, 0});
    expectNear(node->getSlotPosition("nope"), {0, 0});

    // body: a 16 x 32 region centred 16 above its bone: the bone sits at the bottom middle.
    expectNear(node->getSlotAnchorPoint("body"), {0.5f, 0});
    // head: centred at (3, 4) and turned 30 degrees.
    const float r = eng::degreesToRadians(30), c = std::cos(r), s = std::sin(r);
    // The anchor is the bone's place inside the picture, as a fraction of its size. The offset
    // (-3, -4) is turned back by 30 degrees, divided by 16 and moved by one half: about (0.213,
    // 0.377).
    expectNear(node->getSlotAnchorPoint("head"),
               {(-3 * c - 4 * s) / 16 + 0.5f, (3 * s - 4 * c) / 16 + 0.5f});
    // arm: scaled 1.5 across.
    expectNear(node->getSlotAnchorPoint("arm"),
               {(-12 * 0 - 2 * -1) / (8 * 1.5f) + 0.5f, (12 * -1 - 2 * 0) / 24.0f + 0.5f});
    // No slot, a mesh, and a slot showing nothing: without a region there is no picture to measure
    // an anchor in.
    for (const char* slot : {"nope", "cape", "hat"})
        expectNear(node->getSlotAnchorPoint(slot), {0, 0});

    eng::Vec2 anchor, position;
    eng::Size size;
    float rotation = 0;
    ASSERT_TRUE(node->getSlotInfo("arm", &anchor, &position, &size, &rotation));
    expectNear(anchor, node->getSlotAnchorPoint("arm"));
    // A world position: (10, 30) in the skeleton plus the node's (100, 200).
    expectNear(position, {110, 230});
    // The region's own size: the 1.5 scale across is not applied, or the width would be 12.
    EXPECT_EQ(size, (eng::Size{8, 24}));
    // The rotation of the arm bone; the region's own -90 degrees are not added.
    EXPECT_EQ(rotation, 90);
    EXPECT_FALSE(node->getSlotInfo("cape", &anchor, &position, &size, &rotation));
    // With no slot to report on, null outputs are accepted and the call just returns false.
    EXPECT_FALSE(node->getSlotInfo("nope", nullptr, nullptr, nullptr, nullptr));
}

TEST_F(GeometryTest, ABoundNodeFollowsItsBoneFromAnotherBranch) {
    // The skeleton sits in a moved, turned and scaled branch; the bound node in another one.
    eng::Node* holder = eng::Node::create();
    scene->addChild(holder);
    holder->setPosition(300, 400);
    holder->setRotation(30);
    holder->setScale(2);
    // The node has to leave its old parent before it gets a new one; the fixture's reference keeps
    // it alive in between.
    scene->removeChild(node.get());
    holder->addChild(node.get());
    node->setPosition(10, 0);

    eng::Node* other = eng::Node::create();
    scene->addChild(other);
    other->setPosition(-50, 20);
    other->setRotation(-10);
    // Different scales across and up, so that a mix-up of the two axes would show in the scale
    // checks below.
    other->setScale(0.5f, 4);
    eng::Node* star = eng::Node::create();
    other->addChild(star);

    ASSERT_TRUE(node->bindNodeToBone(star, "arm", {1, 2}, true, 5, true, 3));
    // Both refusals come after a good binding, which must survive them: star still follows the arm
    // below.
    EXPECT_FALSE(node->bindNodeToBone(star, "nope"));
    EXPECT_FALSE(node->bindNodeToBone(nullptr, "arm"));
    node->playAnimation("walk", false);
    node->update(0.5f); // the hip turns by 15 degrees, and the arm with it

    const skel::Bone* arm = node->findBone("arm");
    // The offset is added along the skeleton's axes and is not turned with the bone, although the
    // arm stands at 105 degrees.
    const eng::Vec2 inSkeleton = arm->worldPosition() + eng::Vec2{1, 2};
    // The two nodes have no common parent but the scene, so they are compared in world space. The
    // wider tolerance allows for the chain of transforms.
    expectNear(star->convertToWorldSpace({0, 0}), node->convertToWorldSpace(inSkeleton), 1e-2f);
    EXPECT_NEAR(arm->worldRotationX(), 105, 1e-3);
    // Bones turn counter-clockwise and nodes clockwise, hence -105. Add the binding's 5 and the
    // holder's 30, then take away the -10 of star's own parent: -60.
    EXPECT_NEAR(star->rotation(), -105 + 5 + 30 - (-10), 1e-3);
    // Bone scale 1, holder 2 and binding 3 make 6, divided by the parent's 0.5: 12. The other axis
    // gives 6 / 4 = 1.5.
    EXPECT_NEAR(star->scaleX(), 1 * 2 * 3 / 0.5f, 1e-4);
    EXPECT_NEAR(star->scaleY(), 1 * 2 * 3 / 4.0f, 1e-4);

    // Every frame again.
    node->update(0.25f);
    expectNear(star->convertToWorldSpace({0, 0}),
               node->convertToWorldSpace(arm->worldPosition() + eng::Vec2{1, 2}), 1e-2f);

    // Binding again replaces the binding; removing it stops the following.
    ASSERT_TRUE(node->bindNodeToBone(star, "z"));
    // Still one, since a node has at most one binding; two would both write star's position on
    // each update.
    EXPECT_EQ(node->bindNodeCount(), 1u);
    // A step of zero moves no animation but still places the bound nodes.
    node->update(0);
    expectNear(star->convertToWorldSpace({0, 0}), node->convertToWorldSpace({0, 50}), 1e-2f);
    node->removeBindNode(star);
    EXPECT_EQ(node->bindNodeCount(), 0u);
    star->setPosition(7, 7);
    // A binding left over would overwrite the position just set.
    node->update(0.1f);
    EXPECT_EQ(star->position(), (eng::Vec2{7, 7}));
}

TEST_F(GeometryTest, ANodeBoundThroughAnAttachmentFollowsItsPlacement) {
    eng::Node* badge = eng::Node::create();
    scene->addChild(badge);
    ASSERT_TRUE(node->bindNodeToSlotAttachment(badge, "head", true, false));
    node->update(0);
    // The head region is centred at (3, 4) of bone z (at (0, 50)) and turned 30 degrees.
    expectNear(badge->position(), {3, 54});
    // The region's 30 degrees counter-clockwise are -30 for a node, which counts clockwise.
    EXPECT_NEAR(badge->rotation(), -30, 1e-3);

    // A name given as a literal is a name, not a flag.
    ASSERT_TRUE(node->bindNodeToSlotAttachment(badge, "head", "head2"));
    // In C++ a string literal converts to bool more readily than to std::string, so without a
    // fitting overload "head2" would silently become true.
    ASSERT_TRUE(node->bindNodeToSlotAttachment(badge, "head", "head2", false, false, {1, 1}));
    node->update(0);
    // Bone z at (0, 50) plus the offset {1, 1}. The (3, 4) of the region head plays no part once
    // head2 is named.
    expectNear(badge->position(), {1, 51});
    EXPECT_FALSE(node->bindNodeToSlotAttachment(badge, "cape")); // a mesh
    EXPECT_FALSE(node->bindNodeToSlotAttachment(badge, "hat"));  // nothing shown
    EXPECT_FALSE(node->bindNodeToSlotAttachment(badge, "nope"));
}

TEST_F(GeometryTest, ABoundNodeThatDiesIsDropped) {
    eng::WeakPtr<eng::Node> weak;
    {
        // Ends the factory's own reference at the closing brace, which leaves the scene as the
        // star's one owner.
        eng::AutoreleasePool pool;
        eng::Node* star = eng::Node::create();
        scene->addChild(star);
        weak = star;
        ASSERT_TRUE(node->bindNodeToBone(star, "z"));
    }
    node->update(0.1f);
    ASSERT_TRUE(weak);
    weak->removeFromParent(); // its last owner lets go
    // Proves that a binding does not own its node: had it kept a reference, the star would still
    // be alive here.
    EXPECT_FALSE(weak);
    node->update(0.1f); // writes to no freed node (ASan)
    EXPECT_EQ(node->bindNodeCount(), 0u);
}

TEST_F(GeometryTest, BoundsWithMirroringAndRotation) {
    node->setPosition(100, 50);
    // Measured in skeleton space, so the node's position does not enter; it is the yardstick for
    // all later checks.
    const eng::Rect local = node->skeletonBounds();
    // cape (-16..16, 12..52), body, arm and head (up to 58 + ...) in skeleton space.
    EXPECT_GT(local.size.width, 30);
    EXPECT_GT(local.size.height, 40);
    expectNear(node->getBoundingBox(),
               {100 + local.origin.x, 50 + local.origin.y, local.size.width, local.size.height});

    // Plain, mirrored across, mirrored upright, and mirrored both ways with uneven factors.
    const struct { float sx, sy; } scales[] = {{2, 1}, {-2, 1}, {1, -0.5f}, {-1.5f, -3}};
    for (auto s : scales) {
        node->setScale(s.sx, s.sy);
        const eng::Rect box = node->getBoundingBox();
        // A negative scale must not give a negative size: with {-2, 1} the width is twice the
        // local one and still positive.
        EXPECT_GT(box.size.width, 0);
        EXPECT_NEAR(box.size.width, local.size.width * std::fabs(s.sx), 1e-3);
        EXPECT_NEAR(box.size.height, local.size.height * std::fabs(s.sy), 1e-3);
        // Mirroring undone: the same local rectangle whatever the signs.
        expectNear(node->getContentRectInNode(), local);
        EXPECT_EQ(node->getContentScaleSize(), box.size);
    }

    // Undoes the last {-1.5, -3} of the loop; otherwise the turned box would be scaled as well.
    node->setScale(1);
    node->setRotation(90);
    const eng::Rect turned = node->getBoundingBox();
    // A quarter turn makes width and height trade places, while the rectangle in the node's own
    // space stays as it was.
    EXPECT_NEAR(turned.size.width, local.size.height, 1e-3);
    EXPECT_NEAR(turned.size.height, local.size.width, 1e-3);
    expectNear(node->getContentRectInNode(), local);

    eng::Node* holder = eng::Node::create();
    scene->addChild(holder);
    holder->setPosition(5, 6);
    node->setRotation(0);
    scene->removeChild(node.get());
    holder->addChild(node.get());
    // The node is still at (100, 50) and its new parent at (5, 6), so the world box starts from
    // (105, 56).
    const eng::Rect world = node->getContentRectInWorld();
    expectNear(world,
               {105 + local.origin.x, 56 + local.origin.y, local.size.width, local.size.height});
}

} // namespace
