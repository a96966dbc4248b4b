#include "skeleton/skeleton.h"
#include "skeleton_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
using skel::Bone;
using skel::Skeleton;

// A 2x2 matrix with columns (a, c) and (b, d), built from first principles for the checks.
struct M2 {
    float a, b, c, d;
    M2 operator*(const M2& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
};
M2 rot(float degrees) {
    float r = degrees * 3.14159265358979f / 180;
    return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r)};
}
M2 scale(float sx, float sy) {
    return {sx, 0, 0, sy};
}

void expectWorld(const Bone& bone, const M2& m, float x, float y, const std::string& what) {
    EXPECT_NEAR(bone.a(), m.a, 1e-4) << what;
    EXPECT_NEAR(bone.b(), m.b, 1e-4) << what;
    EXPECT_NEAR(bone.c(), m.c, 1e-4) << what;
    EXPECT_NEAR(bone.d(), m.d, 1e-4) << what;
    EXPECT_NEAR(bone.worldX(), x, 1e-3) << what;
    EXPECT_NEAR(bone.worldY(), y, 1e-3) << what;
}

// A root turned by 30 degrees and scaled (sx, 0.5); a child at (5, 0) turned by 45 degrees and
// scaled (1.5, 1) with the given inheritance keys.
std::string chain(float rootScaleX, const std::string& inherit) {
    return R"({"bones":[{"name":"root","x":10,"y":20,"rotation":30,"scaleX":)" +
           std::to_string(rootScaleX) + R"(,"scaleY":0.5},
        {"name":"arm","parent":"root","x":5,"rotation":45,"scaleX":1.5)" +
           (inherit.empty() ? "" : "," + inherit) + "}]}";
}

TEST(BoneWorld, InheritanceFlagsWithPositiveAndNegativeParentScale) {
    struct Case {
        std::string keys;
        // What the child takes from the parent, as a matrix, for parent scale x of 2 and -2.
        M2 taken, takenMirrored;
    };
    const Case cases[] = {
        {"", rot(30) * scale(2, 0.5), rot(30) * scale(-2, 0.5)},
        {R"("inheritRotation":false,"inheritScale":false)", scale(1, 1), scale(1, 1)},
        // Scale along the skeleton's axes: neither turned nor mirrored.
        {R"("inheritRotation":false)", scale(2, 0.5), scale(2, 0.5)},
        {R"("transform":"noRotationOrReflection")", scale(2, 0.5), scale(2, 0.5)},
        // Turn and mirroring without scale: the parent's scale factors become their signs.
        {R"("inheritScale":false)", rot(30), rot(30) * scale(-1, 1)},
        {R"("transform":"noScale")", rot(30), rot(30) * scale(-1, 1)},
        // Turn only: a mirrored parent's x axis points the other way (30 + 180 degrees).
        {R"("transform":"noScaleOrReflection")", rot(30), rot(210)},
        {R"("inherit":"onlyTranslation")", scale(1, 1), scale(1, 1)},
    };
    const M2 local = rot(45) * scale(1.5, 1);
    for (const Case& c : cases) {
        for (float sx : {2.0f, -2.0f}) {
            std::string what = (c.keys.empty() ? std::string("normal") : c.keys) +
                               " parent scale " + std::to_string(sx);
            auto data = skeltest::readSkeleton(chain(sx, c.keys));
            ASSERT_TRUE(data) << what;
            Skeleton skeleton(data);
            skeleton.updateWorldTransform();
            M2 parent = rot(30) * scale(sx, 0.5);
            expectWorld(skeleton.bones()[0], parent, 10, 20, what + " root");
            // The position always follows the whole parent.
            float x = 10 + parent.a * 5, y = 20 + parent.c * 5;
            expectWorld(skeleton.bones()[1], (sx > 0 ? c.taken : c.takenMirrored) * local, x, y,
                        what);
        }
    }
}

TEST(BoneWorld, MirroredSkeletonIsTheMirrorImage) {
    for (std::string keys : {"", R"("transform":"noScale")", R"("transform":"noScaleOrReflection")",
                             R"("transform":"noRotationOrReflection")"}) {
        auto data = skeltest::readSkeleton(chain(2, keys));
        Skeleton plain(data), mirrored(data);
        mirrored.setScale(-1, 1);
        mirrored.setPosition(3, 0);
        plain.updateWorldTransform();
        mirrored.updateWorldTransform();
        for (size_t i = 0; i < 2; ++i) {
            const Bone& p = plain.bones()[i];
            const Bone& m = mirrored.bones()[i];
            EXPECT_NEAR(m.worldX(), 3 - p.worldX(), 1e-4) << keys;
            EXPECT_NEAR(m.worldY(), p.worldY(), 1e-4) << keys;
            EXPECT_NEAR(m.a(), -p.a(), 1e-4) << keys;
            EXPECT_NEAR(m.b(), -p.b(), 1e-4) << keys;
            EXPECT_NEAR(m.c(), p.c(), 1e-4) << keys;
            EXPECT_NEAR(m.d(), p.d(), 1e-4) << keys;
        }
    }
}

TEST(BoneWorld, ShearAndConversions) {
    auto data = skeltest::readSkeleton(
        R"({"bones":[{"name":"root"},{"name":"b","parent":"root","x":4,"y":-2,"rotation":90,
            "scaleX":2,"scaleY":3,"shearX":10,"shearY":-20}]})");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    const Bone& b = skeleton.bones()[1];
    // The x axis turned by rotation + shearX, the y axis by rotation + 90 + shearY.
    M2 expected{2 * std::cos(1.57079633f + 0.17453293f), 3 * std::cos(3.14159265f - 0.34906585f),
                2 * std::sin(1.57079633f + 0.17453293f), 3 * std::sin(3.14159265f - 0.34906585f)};
    expectWorld(b, expected, 4, -2, "sheared");
    EXPECT_NEAR(b.worldRotationX(), 100, 1e-3);
    EXPECT_NEAR(b.worldScaleX(), 2, 1e-4);
    EXPECT_NEAR(b.worldScaleY(), 3, 1e-4);
    eng::Vec2 p = b.localToWorld({1, 1});
    EXPECT_TRUE(b.worldToLocal(p).nearly({1, 1}));
    EXPECT_NEAR(b.worldToLocalRotation(b.localToWorldRotation(25)), 25, 1e-3);
}

TEST(BoneWorld, ScaleWrittenByGameCodeReachesTheDescendants) {
    auto data = skeltest::readSkeleton(
        R"({"bones":[{"name":"root"},{"name":"hair","parent":"root","rotation":90},
            {"name":"tip","parent":"hair","x":10},{"name":"other","parent":"root","x":1}]})");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    Bone* hair = skeleton.findBone("hair");
    ASSERT_NE(hair, nullptr);
    hair->setScaleX(0.5f);
    skeleton.bones()[3].setX(7); // not a descendant: stays where it was until the next full pass
    hair->updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("tip")->worldY(), 5, 1e-4);
    EXPECT_NEAR(skeleton.findBone("other")->worldX(), 1, 1e-4);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("other")->worldX(), 7, 1e-4);
    EXPECT_EQ(skeleton.findBone("nope"), nullptr);
}

} // namespace
