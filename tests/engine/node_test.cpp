#include "engine/action_composite.h"
#include "engine/action_interval.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/touch.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using eng::Node;
using eng::Vec2;
using enginetest::EngineTest;
using enginetest::ProbeNode;

void expectNear(Vec2 actual, Vec2 expected, float eps = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
}

class NodeTest : public EngineTest {};

TEST_F(NodeTest, NodeToParentFollowsPositionAnchorScaleAndClockwiseRotation) {
    struct Case {
        const char* name;
        Vec2 position, anchor;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Vec2 local, expectedInParent;
    };
    // Content 40 x 20 in every case.
    const Case cases[] = {
        {"plain", {100, 50}, {0, 0}, 1, 1, 0, false, {0, 0}, {100, 50}},
        {"anchor centre", {100, 50}, {0.5f, 0.5f}, 1, 1, 0, false, {0, 0}, {80, 40}},
        {"anchor ignored", {100, 50}, {0.5f, 0.5f}, 1, 1, 0, true, {0, 0}, {100, 50}},
        {"scaled around anchor", {100, 50}, {0.5f, 0.5f}, 2, 2, 0, false, {0, 0}, {60, 30}},
        {"mirrored", {100, 50}, {0.5f, 0.5f}, -1, 1, 0, false, {40, 0}, {80, 40}},
        // 90 degrees clockwise: a point right of the anchor ends up below it.
        {"rotated", {100, 50}, {0.5f, 0.5f}, 2, 2, 90, false, {40, 0}, {80, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setContentSize({40, 20});
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(node->nodeToParentTransform().apply(c.local), c.expectedInParent);
        expectNear(node->parentToNodeTransform().apply(c.expectedInParent), c.local);
    }
}

TEST_F(NodeTest, WorldConversionsRoundTripThroughNestedNodes) {
    Node* root = Node::create();
    root->setPosition(10, 20);
    root->setScale(2);
    Node* child = Node::create();
    child->setContentSize({30, 30});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(50, 0);
    child->setRotation(-90); // counter-clockwise
    root->addChild(child);

    // The child's anchor sits at its parent's (50, 0), so in the world at 10 + 2*50.
    expectNear(child->convertToWorldSpaceAR({0, 0}), {110, 20});
    expectNear(child->convertToWorldSpace({15, 15}), {110, 20});
    // Its local +x axis points up in the world after a quarter turn the other way.
    expectNear(child->convertToWorldSpaceAR({10, 0}), {110, 40});
    expectNear(child->convertToNodeSpaceAR({110, 40}), {10, 0});
    for (Vec2 p : {Vec2{0, 0}, Vec2{3, 7}, Vec2{-12, 40}})
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);

    eng::Touch touch(0, {110, 40}, {});
    expectNear(child->convertTouchToNodeSpaceAR(touch), {10, 0});
}

TEST_F(NodeTest, BoundingBoxAndSkewAndVisitOffset) {
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    node->setRotation(90);
    eng::Rect box = node->boundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
    expectNear(box.center(), {100, 100});

    // A shear along x moves the top edge sideways by height * tan(angle).
    Node* sheared = Node::create();
    sheared->setContentSize({10, 10});
    sheared->setSkewX(45);
    expectNear(sheared->nodeToParentTransform().apply(Vec2{0, 10}), {10, 10});
    // Different x and y rotations skew the axes separately.
    Node* rotSkew = Node::create();
    rotSkew->setRotationSkewX(90);
    expectNear(rotSkew->nodeToParentTransform().apply(Vec2{1, 0}), {1, 0});
    expectNear(rotSkew->nodeToParentTransform().apply(Vec2{0, 1}), {1, 0});

    ProbeNode* probe = ProbeNode::make("p", &log);
    probe->setPosition(5, 5);
    probe->setVisitOffset({-5, 100});
    probe->visit(enginetest::testRenderer(), eng::AffineTransform::translation(1, 1),
                 eng::kFlagTransformDirty);
    expectNear(probe->lastDrawTransform.apply(Vec2{0, 0}), {1, 106});
}

TEST_F(NodeTest, VisitDrawsNegativeZThenSelfThenTheRestStableAmongEquals) {
    ProbeNode* parent = ProbeNode::make("parent", &log);
    parent->addChild(ProbeNode::make("a0", &log), 0, std::string("a0"));
    parent->addChild(ProbeNode::make("bNeg", &log), -1);
    parent->addChild(ProbeNode::make("c0", &log), 0);
    parent->addChild(ProbeNode::make("d2", &log), 2);
    ProbeNode* hidden = ProbeNode::make("hidden", &log);
    hidden->addChild(ProbeNode::make("underHidden", &log));
    hidden->setVisible(false);
    parent->addChild(hidden, 1);

    parent->visit(enginetest::testRenderer(), {}, eng::kFlagTransformDirty);
    EXPECT_EQ(log, (std::vector<std::string>{"bNeg:draw", "parent:draw", "a0:draw", "c0:draw",
                                             "d2:draw"}));

    // A z-order change re-sorts, and counts as the latest arrival among equals.
    log.clear();
    parent->childByName("a0")->setLocalZOrder(0);
    parent->visit(enginetest::testRenderer(), {}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"bNeg:draw", "parent:draw", "c0:draw", "a0:draw",
                                             "d2:draw"}));
}

TEST_F(NodeTest, LookUpsAndUserObject) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, std::string("bee"));
    EXPECT_EQ(parent->childByTag(7), a);
    EXPECT_EQ(parent->childByTag(8), nullptr);
    EXPECT_EQ(parent->childByName("bee"), b);
    EXPECT_EQ(parent->childByName(""), nullptr);
    EXPECT_EQ(parent->childByName<eng::Scene>("bee"), nullptr);

    int alive = 0;
    {
        eng::AutoreleasePool pool;
        a->setUserObject(ProbeNode::make("user", nullptr, &alive));
    }
    EXPECT_EQ(alive, 1) << "the user object is retained";
    a->setUserObject(nullptr);
    EXPECT_EQ(alive, 0);

    // Adding a node that has a parent, or an ancestor, is refused.
    Node* other = Node::create();
    other->addChild(a);
    EXPECT_EQ(a->parent(), parent);
    a->addChild(parent);
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(200);
    parent->setOpacity(128);
    EXPECT_EQ(child->displayedOpacity(), 200);

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->displayedOpacity(), 200 * 128 / 255);
    EXPECT_EQ(child->opacity(), 200);
    parent->setColor({255, 0, 128});
    child->setColor({100, 100, 100});
    EXPECT_EQ(child->displayedColor(), (eng::Color3B{100, 100, 100}));
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->displayedColor(), (eng::Color3B{100, 0, 50}));

    // A child added later picks up the cascade at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->displayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->displayedOpacity(), 200);
}

TEST_F(NodeTest, LifeCycleOrderAndCleanupDropsActionsAndJobs) {
    eng::Scene* scene = runScene();
    ProbeNode* parent = ProbeNode::make("parent", &log);
    parent->addChild(ProbeNode::make("child", &log));
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"child:enter", "parent:enter", "child:enterDone",
                                             "parent:enterDone"}));
    EXPECT_TRUE(parent->isRunning());

    parent->runAction(eng::DelayTime::create(10));
    parent->schedule([](float) {}, 0.5f, "job");
    log.clear();
    eng::RefPtr<Node> keep(parent);
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"child:exitStart", "parent:exitStart", "child:exit",
                                             "parent:exit", "child:cleanup", "parent:cleanup"}));
    EXPECT_FALSE(parent->isRunning());
    EXPECT_EQ(parent->numberOfRunningActions(), 0u);
    EXPECT_FALSE(parent->isScheduled("job"));

    // Removed without clean-up, actions stay and pause; they resume on re-entry.
    scene->addChild(parent);
    parent->runAction(eng::MoveBy::create(1, {60, 0}));
    frames(1);
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(parent->numberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(parent->positionX(), 1, 1e-3);
    scene->addChild(parent);
    frames(59);
    EXPECT_NEAR(parent->positionX(), 60, 1e-3);
}

TEST_F(NodeTest, ChildRemovedDuringVisitIsDetachedAtOnceAndDiesAfterTheWalk) {
    int alive = 0;
    Node* parent = Node::create();

    // The first child's draw removes its sibling, as a careless subclass might.
    class Remover : public ProbeNode {
      public:
        using ProbeNode::ProbeNode;
        Node* victim = nullptr;
        size_t countSeen = 0;
        Node* newHome = nullptr;
        void draw(eng::Renderer& r, const eng::AffineTransform& t, uint32_t f) override {
            ProbeNode::draw(r, t, f);
            if (victim) {
                Node* parent = victim->parent();
                victim->removeFromParent();
                countSeen = parent->childrenCount();
                newHome->addChild(victim); // re-added elsewhere in the same call
                newHome->removeChild(victim);
                victim = nullptr;
            }
        }
    };
    auto* remover = eng::createNode<Remover>("remover", &log, &alive);
    parent->addChild(remover);
    {
        eng::AutoreleasePool pool;
        remover->victim = ProbeNode::make("victim", &log, &alive);
        remover->newHome = Node::create();
        remover->newHome->retain();
        parent->addChild(remover->victim);
    }
    Node* home = remover->newHome;
    ASSERT_EQ(alive, 2);

    struct AliveAfterWalk : Node {
        int* alive;
        int seen = -1;
        void draw(eng::Renderer&, const eng::AffineTransform&, uint32_t) override { seen = *alive; }
    };
    auto* witness = eng::createNode<AliveAfterWalk>();
    witness->alive = &alive;
    parent->addChild(witness);

    parent->visit(enginetest::testRenderer(), {}, eng::kFlagTransformDirty);
    EXPECT_EQ(remover->countSeen, 2u) << "the count drops at once";
    EXPECT_EQ(witness->seen, 2) << "the removed node lives while the walk goes on";
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:draw"), 0)
        << "the removed node is not drawn";
    EXPECT_EQ(alive, 1) << "and dies when the walk ends";
    home->release();
}

} // namespace
