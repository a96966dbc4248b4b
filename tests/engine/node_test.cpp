/*
 * Checks the scene tree: transforms, drawing order, look-ups, colour and opacity cascades, life
 * cycle and removal during a walk. Probe nodes write what happens to them into a shared log, and
 * the tests compare that log with the exact order expected. Counters of living probes show when a
 * node is really destroyed, with autorelease pools opened where a creation reference has to go
 * early. For the cascades, a simple model runs beside the real nodes through random changes, and
 * both must agree after each one.
 */
#include "engine/action_composite.h"
#include "engine/action_interval.h"
#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/touch.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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
    // The anchor is a fraction of the content, here (20, 10) for one half, and is the point placed
    // at the position. In the rotated case, local (40, 0) lies (20, -10) from the anchor, scales
    // to (40, -20), turns clockwise to (-20, -40) and lands at (100 - 20, 50 - 40) = (80, 10).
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
        // The same pair backwards, so the inverse is tested in the mirrored and scaled cases too.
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
    // In a 30 x 30 node with a centred anchor, (15, 15) from the corner is the anchor itself, so
    // both conversions must meet.
    expectNear(child->convertToWorldSpace({15, 15}), {110, 20});
    // Its local +x axis points up in the world after a quarter turn the other way.
    expectNear(child->convertToWorldSpaceAR({10, 0}), {110, 40});
    expectNear(child->convertToNodeSpaceAR({110, 40}), {10, 0});
    for (Vec2 p : {Vec2{0, 0}, Vec2{3, 7}, Vec2{-12, 40}})
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);

    // The touch lies at the world point used above, so it has to give the same local point.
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
    // A quarter turn swaps the sides, 40 x 20 becoming 20 x 40, and the box stays centred on the
    // anchor at (100, 100).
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
    // Turning just the x skew leaves the x axis alone and swings the y axis clockwise onto it, so
    // both unit vectors end at (1, 0).
    expectNear(rotSkew->nodeToParentTransform().apply(Vec2{1, 0}), {1, 0});
    expectNear(rotSkew->nodeToParentTransform().apply(Vec2{0, 1}), {1, 0});

    ProbeNode* probe = ProbeNode::make("p", &log);
    probe->setPosition(5, 5);
    probe->setVisitOffset({-5, 100});
    probe->visit(enginetest::testRenderer(), eng::AffineTransform::translation(1, 1),
                 eng::kFlagTransformDirty);
    // The visit offset adds to the position and the parent's transform: x is 1 + 5 - 5 = 1, y is 1
    // + 5 + 100 = 106.
    expectNear(probe->lastDrawTransform.apply(Vec2{0, 0}), {1, 106});
}

TEST_F(NodeTest, VisitDrawsNegativeZThenSelfThenTheRestStableAmongEquals) {
    ProbeNode* parent = ProbeNode::make("parent", &log);
    parent->addChild(ProbeNode::make("a0", &log), 0, std::string("a0"));
    parent->addChild(ProbeNode::make("bNeg", &log), -1);
    parent->addChild(ProbeNode::make("c0", &log), 0);
    parent->addChild(ProbeNode::make("d2", &log), 2);
    // An invisible node hides its children as well, so neither name may turn up in the log.
    ProbeNode* hidden = ProbeNode::make("hidden", &log);
    hidden->addChild(ProbeNode::make("underHidden", &log));
    hidden->setVisible(false);
    parent->addChild(hidden, 1);

    parent->visit(enginetest::testRenderer(), {}, eng::kFlagTransformDirty);
    EXPECT_EQ(log, (std::vector<std::string>{"bNeg:draw", "parent:draw", "a0:draw", "c0:draw",
                                             "d2:draw"}));

    // A z-order change re-sorts, and counts as the latest arrival among equals.
    log.clear();
    // The value is the same 0 as before, yet setting it moves a0 behind c0.
    parent->childByName("a0")->setLocalZOrder(0);
    // The flags are 0 this time, so the new order must not depend on a transform being marked as
    // changed.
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
    // The typed look-up also checks the type: "bee" is a plain node, so asking for a scene finds
    // nothing.
    EXPECT_EQ(parent->childByName<eng::Scene>("bee"), nullptr);

    int alive = 0;
    {
        // The pool drops the creation reference when the block ends. After that the node lives
        // solely because a holds it.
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
    // parent is above a, so accepting it as a child of a would close the tree into a ring.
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
    // Whole-number division: 200 * 128 / 255 = 100. The child's own opacity stays 200, so
    // switching the cascade off can bring it back.
    EXPECT_EQ(child->displayedOpacity(), 200 * 128 / 255);
    EXPECT_EQ(child->opacity(), 200);
    parent->setColor({255, 0, 128});
    child->setColor({100, 100, 100});
    EXPECT_EQ(child->displayedColor(), (eng::Color3B{100, 100, 100}));
    parent->setCascadeColorEnabled(true);
    // Channel by channel: 100 * 255 / 255 = 100, 100 * 0 / 255 = 0, 100 * 128 / 255 = 50.
    EXPECT_EQ(child->displayedColor(), (eng::Color3B{100, 0, 50}));

    // A child added later picks up the cascade at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->displayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->displayedOpacity(), 200);
}

// The cascade as first written: every change walks the whole subtree, whether
// anything changed or not. The nodes must answer what it answers, detached ones too.
struct CascadeModel {
    // A node as plain data. Parent and children are indices into items, -1 meaning no parent. The
    // own values are what was set; the shown ones are what a node displays after the cascade.
    struct Item {
        int parent = -1;
        std::vector<int> children;
        uint8_t opacity = 255, shownOpacity = 255;
        eng::Color3B color = eng::Color3B::white(), shownColor = eng::Color3B::white();
        bool cascadeOpacity = false, cascadeColor = false;
    };
    std::vector<Item> items;

    // Recomputes the shown opacity from what the parent passes down and goes on to the children
    // while cascading is on. The division cuts off, so 200 under 128 shows 100, and the nodes must
    // round the same way.
    void showOpacity(int i, uint8_t parentOpacity) {
        Item& n = items[i];
        n.shownOpacity = static_cast<uint8_t>(n.opacity * parentOpacity / 255);
        if (n.cascadeOpacity)
            for (int c : n.children)
                showOpacity(c, n.shownOpacity);
    }
    // Starts the walk at a node. A parent that does not cascade, or no parent at all, counts as
    // 255, which leaves the own value unchanged.
    void cascadeOpacityOf(int i) {
        const int p = items[i].parent;
        showOpacity(i, p >= 0 && items[p].cascadeOpacity ? items[p].shownOpacity : 255);
    }
    void showColor(int i, eng::Color3B parentColor) {
        Item& n = items[i];
        n.shownColor = {static_cast<uint8_t>(n.color.r * parentColor.r / 255),
                        static_cast<uint8_t>(n.color.g * parentColor.g / 255),
                        static_cast<uint8_t>(n.color.b * parentColor.b / 255)};
        if (n.cascadeColor)
            for (int c : n.children)
                showColor(c, n.shownColor);
    }
    // The colour twin of cascadeOpacityOf(), with white as the neutral value.
    void cascadeColorOf(int i) {
        const int p = items[i].parent;
        showColor(i, p >= 0 && items[p].cascadeColor ? items[p].shownColor : eng::Color3B::white());
    }
    void setOpacity(int i, uint8_t v) {
        items[i].opacity = items[i].shownOpacity = v;
        cascadeOpacityOf(i);
    }
    void setColor(int i, eng::Color3B v) {
        items[i].color = items[i].shownColor = v;
        cascadeColorOf(i);
    }
    // Switching on recomputes from the parent downwards. Switching off makes the node show its own
    // opacity, even under a parent that cascades, and hands its children a neutral 255. Setting
    // the present state again does nothing.
    void setCascadeOpacity(int i, bool on) {
        if (items[i].cascadeOpacity == on) return;
        items[i].cascadeOpacity = on;
        if (on) return cascadeOpacityOf(i);
        items[i].shownOpacity = items[i].opacity;
        for (int c : items[i].children)
            showOpacity(c, 255);
    }
    void setCascadeColor(int i, bool on) {
        if (items[i].cascadeColor == on) return;
        items[i].cascadeColor = on;
        if (on) return cascadeColorOf(i);
        items[i].shownColor = items[i].color;
        for (int c : items[i].children)
            showColor(c, eng::Color3B::white());
    }
    // Links the two and lets the child take up the cascade at once. The caller makes sure that the
    // child has no parent yet and that no ring arises.
    void add(int parent, int child) {
        items[parent].children.push_back(child);
        items[child].parent = parent;
        cascadeOpacityOf(child);
        cascadeColorOf(child);
    }
    // Unlinks the child but leaves its shown values alone, so a detached node keeps what it last
    // displayed. The child must have a parent, since its index is used without a check.
    void remove(int child) {
        auto& siblings = items[items[child].parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), child));
        items[child].parent = -1;
    }
    // Climbs from node to the top looking for ancestor. A node counts as within itself, which also
    // rules out adding it to itself.
    bool within(int node, int ancestor) const {
        for (int n = node; n >= 0; n = items[n].parent)
            if (n == ancestor) return true;
        return false;
    }
};

TEST_F(NodeTest, CascadedColourAndOpacityAnswerWhatAFullWalkAnswers) {
    constexpr int kNodes = 9;
    // Both ends of the range and their neighbours, plus two middle values, where cut-off divisions
    // show most easily.
    const uint8_t levels[] = {0, 1, 128, 200, 254, 255};
    // A fixed seed repeats the same steps on each run, so the run and step named in a failure can
    // be replayed.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto level = [&] { return levels[pick(6)]; };
    for (int run = 0; run < 40; ++run) {
        CascadeModel model;
        model.items.resize(kNodes);
        // The references keep nodes alive while they are detached, when no parent holds them.
        std::vector<eng::RefPtr<Node>> nodes;
        for (int i = 0; i < kNodes; ++i)
            nodes.emplace_back(Node::create());
        for (int step = 0; step < 200; ++step) {
            const int i = pick(kNodes);
            const int op = pick(7);
            SCOPED_TRACE(testing::Message()
                         << "run " << run << " step " << step << " op " << op << " node " << i);
            if (op == 0) {
                const uint8_t v = level();
                model.setOpacity(i, v);
                nodes[i]->setOpacity(v);
            } else if (op == 1) {
                // Braces evaluate from left to right, so the three random draws come in a fixed
                // order.
                const eng::Color3B v{level(), level(), level()};
                model.setColor(i, v);
                nodes[i]->setColor(v);
            } else if (op == 2) {
                // On in two draws out of three, so that chains of cascading nodes form often
                // enough to matter.
                const bool on = pick(3) != 0;
                model.setCascadeOpacity(i, on);
                nodes[i]->setCascadeOpacityEnabled(on);
            } else if (op == 3) {
                const bool on = pick(3) != 0;
                model.setCascadeColor(i, on);
                nodes[i]->setCascadeColorEnabled(on);
            } else if (op == 4 && model.items[i].parent >= 0) {
                model.remove(i);
                nodes[i]->removeFromParent();
            } else if (op >= 5) {
                const int parent = pick(kNodes);
                // Only a node without a parent may be added, and not below itself. A skipped step
                // changes nothing, so it needs no comparison either.
                if (model.items[i].parent >= 0 || model.within(parent, i)) continue;
                model.add(parent, i);
                nodes[parent]->addChild(nodes[i].get());
            }
            // All nodes are compared, not just the one changed, so a stale value anywhere in a
            // subtree shows at the step that caused it.
            for (int n = 0; n < kNodes; ++n) {
                ASSERT_EQ(nodes[n]->displayedOpacity(), model.items[n].shownOpacity) << n;
                ASSERT_EQ(nodes[n]->displayedColor(), model.items[n].shownColor) << n;
                ASSERT_EQ(nodes[n]->opacity(), model.items[n].opacity) << n;
            }
        }
    }
}

TEST_F(NodeTest, RoomForChildrenChangesNeitherOrderNorZ) {
    // The same children, with ties and negative z, added with and without room made first.
    const int zs[] = {3, -1, 0, 3, -1, 7, 0, 0, -5, 3, 2, 1};
    std::vector<std::vector<int>> orders;
    // No room, too little, nearly enough and more than enough for the 13 children.
    for (size_t room : {size_t{0}, size_t{4}, size_t{12}, size_t{40}}) {
        SCOPED_TRACE(room);
        Node* parent = Node::create();
        Node* first = Node::create();
        parent->addChild(first, 9, 100); // one before the room is made
        parent->reserveChildren(room);
        EXPECT_EQ(parent->childrenCount(), 1u);
        EXPECT_EQ(parent->children().front().get(), first);
        for (int i = 0; i < 12; ++i)
            parent->addChild(Node::create(), zs[i], i);
        parent->reserveChildren(2); // less than there are: nothing changes
        EXPECT_EQ(parent->childrenCount(), 13u);
        parent->sortAllChildren();
        std::vector<int> order;
        for (const auto& child : parent->children()) {
            order.push_back(child->tag());
            EXPECT_EQ(child->parent(), parent);
            // The first child has tag 100, which is not an index into zs.
            if (child->tag() < 12) {
                EXPECT_EQ(child->localZOrder(), zs[child->tag()]);
            }
        }
        orders.push_back(order);
    }
    // By z: tag 8 at -5, then 1 and 4 at -1, then 2, 6 and 7 at 0, then 11, 10, then 0, 3 and 9 at
    // 3, then 5 at 7 and the first child at 9. Equal z keeps the order of adding.
    EXPECT_EQ(orders[0], (std::vector<int>{8, 1, 4, 2, 6, 7, 11, 10, 0, 3, 9, 5, 100}));
    for (const auto& order : orders)
        EXPECT_EQ(order, orders[0]);
}

TEST_F(NodeTest, LifeCycleOrderAndCleanupDropsActionsAndJobs) {
    eng::Scene* scene = runScene();
    ProbeNode* parent = ProbeNode::make("parent", &log);
    // The child is attached before the parent joins the running scene, so a single addChild()
    // brings both in, child first at each stage.
    parent->addChild(ProbeNode::make("child", &log));
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"child:enter", "parent:enter", "child:enterDone",
                                             "parent:enterDone"}));
    EXPECT_TRUE(parent->isRunning());

    parent->runAction(eng::DelayTime::create(10));
    parent->schedule([](float) {}, 0.5f, "job");
    log.clear();
    // Keeps the node alive after its removal so that it can still be asked and added again.
    eng::RefPtr<Node> keep(parent);
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"child:exitStart", "parent:exitStart", "child:exit",
                                             "parent:exit", "child:cleanup", "parent:cleanup"}));
    EXPECT_FALSE(parent->isRunning());
    EXPECT_EQ(parent->numberOfRunningActions(), 0u);
    EXPECT_FALSE(parent->isScheduled("job"));

    // Removed without clean-up, actions stay and pause; they resume on re-entry.
    scene->addChild(parent);
    // 60 units in one second make one unit a frame, as the check for 1 after a single frame shows.
    parent->runAction(eng::MoveBy::create(1, {60, 0}));
    frames(1);
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(parent->numberOfRunningActions(), 1u);
    // The action must not advance while the node is out of the scene, so x is still 1 after these
    // 30 frames.
    frames(30);
    EXPECT_NEAR(parent->positionX(), 1, 1e-3);
    scene->addChild(parent);
    // The remaining 59 frames complete the move: 1 + 59 = 60.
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
        // Acts once, because victim is cleared at the end. The parent has to be fetched before the
        // removal, which cuts the link to it.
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
        // When the pool ends, the tree holds the one remaining reference to the victim, so its
        // removal is what decides when it dies.
        eng::AutoreleasePool pool;
        remover->victim = ProbeNode::make("victim", &log, &alive);
        remover->newHome = Node::create();
        // newHome has no parent to hold it, so this reference carries it past the pool; the
        // release at the end of the test gives it back.
        remover->newHome->retain();
        parent->addChild(remover->victim);
    }
    Node* home = remover->newHome;
    // The remover and the victim are counted; newHome is a plain node and is not.
    ASSERT_EQ(alive, 2);

    // Notes how many probes are alive at the moment it is drawn. As the last child with equal z it
    // comes after the remover, and -1 would mean that it was not drawn at all.
    struct AliveAfterWalk : Node {
        int* alive;
        int seen = -1;
        void draw(eng::Renderer&, const eng::AffineTransform&, uint32_t) override { seen = *alive; }
    };
    auto* witness = eng::createNode<AliveAfterWalk>();
    witness->alive = &alive;
    parent->addChild(witness);

    parent->visit(enginetest::testRenderer(), {}, eng::kFlagTransformDirty);
    // The remover and the witness are left.
    EXPECT_EQ(remover->countSeen, 2u) << "the count drops at once";
    EXPECT_EQ(witness->seen, 2) << "the removed node lives while the walk goes on";
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:draw"), 0)
        << "the removed node is not drawn";
    EXPECT_EQ(alive, 1) << "and dies when the walk ends";
    home->release();
}

} // namespace
