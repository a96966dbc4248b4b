/*
 * Checks the lookup helpers against small node trees built by hand under a running scene: finding
 * a node by name or path, telling whether it is shown, locating its centre, and naming a scene.
 * Each test hangs nodes below the fixture's scene, changes their visibility, transform or names,
 * and asks again. The director and the clock are process-wide, so the fixture resets them around
 * the tests.
 */
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/transition.h"
#include "host/node_lookup.h"

#include <gtest/gtest.h>

namespace {
using namespace host;

class NodeLookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        director().reset();
        scene = eng::Scene::create();
        director().runWithScene(scene);
        // isShown judges a node against the running scene, so the scene is run and one frame
        // passed before a test body starts.
        director().advanceFixedFrames(1);
    }
    void TearDown() override { director().reset(); }
    static eng::Director& director() { return eng::Director::instance(); }

    // Returns the new child, so calls can be nested to build a branch from the top down.
    eng::Node* add(eng::Node* parent, const std::string& name) {
        eng::Node* node = eng::Node::create();
        node->setName(name);
        parent->addChild(node);
        return node;
    }

    eng::Scene* scene = nullptr;
};

TEST_F(NodeLookupTest, FindsByNameAndByPathPreferringShownNodes) {
    eng::Node* bar = add(scene, "bar");
    eng::Node* hiddenButton = add(bar, "btn");
    hiddenButton->setVisible(false);
    eng::Node* panel = add(scene, "panel");
    eng::Node* shownButton = add(panel, "btn");
    // Three nodes now share the name "btn", and only the first in the tree is hidden. A plain
    // "btn" skips it for the next one, while "inner/btn" may start below the root and still reach
    // the deepest.
    eng::Node* deep = add(add(panel, "inner"), "btn");

    EXPECT_EQ(findNode(scene, "btn"), shownButton) << "a hidden match yields to a shown one";
    EXPECT_EQ(findNode(scene, "bar/btn"), hiddenButton) << "a path narrows the search";
    EXPECT_EQ(findNode(scene, "inner/btn"), deep);
    EXPECT_EQ(findNode(scene, "panel/inner/btn"), deep);
    EXPECT_EQ(findNode(scene, "missing"), nullptr);
    EXPECT_EQ(findNode(scene, "bar/missing"), nullptr);
    EXPECT_EQ(findNode(scene, ""), nullptr);
    EXPECT_EQ(findNode(nullptr, "btn"), nullptr);

    panel->setVisible(false);
    EXPECT_EQ(findNode(scene, "btn"), hiddenButton) << "none shown: the first match";
    EXPECT_FALSE(isShown(shownButton)) << "a hidden parent hides its children";
    EXPECT_FALSE(isShown(nullptr));
    eng::Node* loose = eng::Node::create();
    EXPECT_FALSE(isShown(loose)) << "not in the running scene";
}

TEST_F(NodeLookupTest, TheCentreIsWhereTheContentIsOnScreen) {
    eng::Node* parent = add(scene, "parent");
    parent->setPosition(100, 200);
    parent->setScale(2);
    eng::Node* box = add(parent, "box");
    box->setContentSize({40, 20});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(10, 10);
    // The parent's position plus its scale times the box's position: 100 + 2 * 10 = 120 and 200 +
    // 2 * 10 = 220.
    EXPECT_EQ(nodeCentre(box), (eng::Vec2{120, 220}));
    // With the anchor in the middle the box turns about its own centre, so the answer stays the
    // same but for float rounding.
    box->setRotation(90);
    eng::Vec2 turned = nodeCentre(box);
    EXPECT_NEAR(turned.x, 120, 1e-3);
    EXPECT_NEAR(turned.y, 220, 1e-3);

    eng::Node* point = add(parent, "point");
    point->setPosition(5, -5);
    // 100 + 2 * 5 = 110 and 200 + 2 * -5 = 190.
    EXPECT_EQ(nodeCentre(point), (eng::Vec2{110, 190})) << "no size: its anchor point";
}

TEST_F(NodeLookupTest, ASceneIsNamedByItselfOrItsSceneNode) {
    EXPECT_FALSE(sceneHasName(scene, "P015Map"));
    EXPECT_EQ(sceneDescription(scene), "a scene without a name");
    add(scene, "P015Map");
    EXPECT_TRUE(sceneHasName(scene, "P015Map"));
    EXPECT_EQ(sceneDescription(scene), "a scene holding \"P015Map\"");
    // Both names match from here on, but the description prefers the scene's own name over the
    // node it holds.
    scene->setName("Outer");
    EXPECT_TRUE(sceneHasName(scene, "Outer"));
    EXPECT_TRUE(sceneHasName(scene, "P015Map"));
    EXPECT_EQ(sceneDescription(scene), "a scene named \"Outer\"");
    EXPECT_FALSE(sceneHasName(nullptr, "Outer"));
    EXPECT_EQ(sceneDescription(nullptr), "no scene");

    eng::Scene* next = eng::Scene::create();
    next->setName("Next");
    director().replaceScene(eng::TransitionScene::create(1.0f, next));
    director().advanceFixedFrames(1);
    eng::Scene* running = director().runningScene();
    EXPECT_FALSE(sceneHasName(running, "Next")) << "not before the transition is over";
    EXPECT_EQ(sceneDescription(running), "a transition to a scene named \"Next\"");
    // Long enough for the one-second transition to end and hand over to the next scene.
    director().advanceFixedFrames(70);
    EXPECT_TRUE(sceneHasName(director().runningScene(), "Next"));
}

} // namespace
