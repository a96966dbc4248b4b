/*
 * Builds a small fixed tree of nodes and checks the KVUtils queries on it. Searches go down from
 * the given node, while visibility, scale and rotation are gathered upwards through the parents.
 * Each test makes its own tree, so a changed scale or a hidden node does not leak into the next
 * one.
 */
#include "engine/node.h"
#include "platform/kv_utils_nodes.h"

#include <gtest/gtest.h>

namespace {

eng::Node* child(eng::Node* parent, const char* name, int tag = eng::kInvalidTag) {
    eng::Node* node = eng::Node::create();
    node->setName(name);
    node->setTag(tag);
    parent->addChild(node);
    return node;
}

// root
//   a         (tag 1)
//     a1      "particle_deep" (tag 7)
//   b         "particle_b"
//   c
//     c1      (tag 7)
struct Tree {
    // Members initialise in declaration order and the lines below use root, a and c as parents, so
    // a parent must stay above its children.
    eng::RefPtr<eng::Node> root{eng::Node::create()};
    eng::Node* a = child(root, "a", 1);
    eng::Node* a1 = child(a, "particle_deep", 7);
    eng::Node* b = child(root, "particle_b");
    eng::Node* c = child(root, "c");
    eng::Node* c1 = child(c, "c1", 7);
};

TEST(NodeSearch, DirectChildrenComeBeforeDeeperOnes) {
    Tree t;
    // a1 matches too and lies in an earlier subtree, yet b wins because it is a direct child of
    // the root.
    EXPECT_EQ(KVUtils::findChildByNameStartWith(t.root, "particle"), t.b);
    EXPECT_EQ(KVUtils::findChildByNameStartWith(t.root, "c1"), t.c1);
    EXPECT_EQ(KVUtils::findChildByNameStartWith(t.root, "zzz"), nullptr);
    EXPECT_EQ(KVUtils::findChildByNameStartWith(nullptr, "a"), nullptr);
    // Depth first among the children: a's subtree before c's.
    EXPECT_EQ(KVUtils::findChildByTag(t.root, 7), t.a1);
    EXPECT_EQ(KVUtils::findChildByTag(t.root, 1), t.a);
    EXPECT_EQ(KVUtils::findChildByTag(t.c, 7), t.c1);
    EXPECT_EQ(KVUtils::findChildByTag(t.root, 99), nullptr);
}

TEST(NodeSearch, VisibleOnlyWhenEveryAncestorIs) {
    Tree t;
    EXPECT_TRUE(KVUtils::isVisibleInParent(t.a1));
    t.a->setVisible(false);
    EXPECT_FALSE(KVUtils::isVisibleInParent(t.a1));
    EXPECT_TRUE(KVUtils::isVisibleInParent(t.c1));
    t.root->setVisible(false);
    EXPECT_FALSE(KVUtils::isVisibleInParent(t.c1));
    EXPECT_FALSE(KVUtils::isVisibleInParent(nullptr));
}

TEST(NodeSearch, WorldScaleAndRotationGatherTheAncestors) {
    Tree t;
    t.root->setScale(2.0f, 3.0f);
    t.c->setScale(0.5f);
    t.c1->setScale(4.0f, 1.0f);
    // The axes multiply separately: x is 2 * 0.5 * 4 = 4, y is 3 * 0.5 * 1 = 1.5.
    const eng::Vec2 scale = KVUtils::getNodeToWorldScale(t.c1);
    EXPECT_FLOAT_EQ(scale.x, 4.0f);
    EXPECT_FLOAT_EQ(scale.y, 1.5f);

    t.root->setRotation(10);
    t.c->setRotationSkewX(20);
    t.c->setRotationSkewY(-5);
    t.c1->setRotation(30);
    // The single angle equals the x sum, 10 + 20 + 30 = 60. The y sum differs through the skew: 10
    // - 5 + 30 = 35.
    EXPECT_FLOAT_EQ(KVUtils::getNodeToWorldRotation(t.c1), 60.0f);
    const eng::Vec2 xy = KVUtils::getNodeToWorldRotationXY(t.c1);
    EXPECT_FLOAT_EQ(xy.x, 60.0f);
    EXPECT_FLOAT_EQ(xy.y, 35.0f);
}

} // namespace
