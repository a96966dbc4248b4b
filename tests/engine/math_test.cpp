/*
 * Checks the 2D maths against results worked out by hand, with small tolerances where floats
 * round.
 */
#include <gtest/gtest.h>

#include "engine/math.h"

namespace {
using eng::AffineTransform;
using eng::Rect;
using eng::Vec2;

TEST(Math, TransformsComposeParentTimesChild) {
    AffineTransform parent = AffineTransform::translation(100, 50).rotated(eng::degreesToRadians(90));
    AffineTransform child = AffineTransform::translation(10, 0).scaled(2, 2);
    Vec2 world = (parent * child).apply(Vec2{1, 0});
    // child: (1,0) -> (2,0) -> (12,0); parent: rotate 90 ccw -> (0,12) -> (100,62)
    EXPECT_TRUE(world.nearly({100, 62}));
}

TEST(Math, InverseUndoesTheTransform) {
    AffineTransform t = AffineTransform::translation(3, -7).rotated(0.7f).scaled(2, 0.5f);
    Vec2 p{12.5f, -3};
    EXPECT_TRUE(t.inverted().apply(t.apply(p)).nearly(p, 1e-3f));
    // A scale of 0 flattens the plane and cannot be undone, so the identity comes back.
    EXPECT_EQ(AffineTransform::scaling(0, 1).inverted(), AffineTransform::identity());
}

TEST(Math, BoundingBoxOfARotatedRectangle) {
    Rect r = AffineTransform::rotation(eng::degreesToRadians(45)).apply(Rect{0, 0, 2, 2});
    EXPECT_NEAR(r.size.width, 2 * std::sqrt(2.0f), 1e-4);
    // The corner (0, 2) swings furthest left, to -2 * sin 45 degrees, about -1.41.
    EXPECT_NEAR(r.minX(), -std::sqrt(2.0f), 1e-4);
}

TEST(Math, RectanglesIncludeTheirEdges) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.containsPoint({10, 10}));
    EXPECT_FALSE(r.containsPoint({10.01f, 5}));
    // Sharing just the corner (10, 10) counts as intersecting.
    EXPECT_TRUE(r.intersects({10, 10, 5, 5}));
    EXPECT_EQ(r.intersection({20, 20, 1, 1}), Rect{});
    EXPECT_EQ(r.unionWith({-5, 2, 1, 1}), (Rect{-5, 0, 15, 10}));
}

TEST(Math, VectorAngles) {
    EXPECT_NEAR(Vec2(0, 1).angle(), eng::kPi / 2, 1e-6);
    // From +x to -y is a clockwise turn, hence the minus sign.
    EXPECT_NEAR(Vec2(1, 0).angleTo({0, -1}), -eng::kPi / 2, 1e-6);
    // The zero vector has no direction; it stays zero instead of being divided by its length.
    EXPECT_EQ(Vec2().normalized(), Vec2());
}

} // namespace
