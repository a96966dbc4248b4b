// The spa's face, played with fingers: the foam and the shower, the pimples,
// the mask painted and washed off, the cucumber slices, the stray hairs, and
// the shared drag tools.
#include "engine/sprite.h"
#include "framework/kv_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "skeleton/animation.h"
#include "spa_fixture.h"

namespace {

using eng::Vec2;
using spatest::kHairs;
using spatest::kPimples;
using spatest::SpaTest;

class SpaFace : public SpaTest {
  protected:
    // The foam's bubbles (the layer's sprites that are not its puffs).
    int bubbleCount() const {
        int n = 0;
        for (eng::Node* child : room->modelNode("bubbleLayer")->children())
            if (child->name().empty() && dynamic_cast<eng::Sprite*>(child)) ++n;
        return n;
    }
    int childCount(const std::string& modelName) const {
        return static_cast<int>(room->modelNode(modelName)->children().size());
    }
    KVSprite* shower() const { return room->layoutNode<KVSprite>("shower"); }
    // The tool's drag clone on the room's layout, if it has one.
    eng::Node* cloneOf(const std::string& name) const {
        for (eng::Node* child : room->getSceneLayout()->children())
            if (child->name() == name && child != room->layoutNode(name)) return child;
        return nullptr;
    }
};

// The Overview's typical event: the finger lands on the face with the mask
// brush chosen, the stroke is stamped and composited into the face picture
// with "Spa:006" while it lands there, acne marks near the tip fade, the first
// effective stroke brings in the shower, lifting the finger collects one star,
// and the shower washes the mask off; the step ends once no acne mark is left.
TEST_F(SpaFace, TheMaskIsPaintedOnTheFaceAndWashedOff) {
    openFace();
    cleanFace();
    ASSERT_EQ(room->getFaceStep(), 2);
    markPimples();
    ASSERT_TRUE(waitForFaceStep(3));
    seconds(0.3);
    tap(room->dishItem("mask001"));
    seconds(0.7);
    auto* brush = room->layoutNode<KVSprite>("maskbrush");
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(brush->isEnabled());
    EXPECT_EQ(brush->getUserString(), "001");
    ASSERT_FALSE(shower()->isEnabled());

    const int before = collected();
    const int starsBefore = MUtils::s_galaStars;
    const size_t brushSound = heardCount("Spa:006");
    const Vec2 from = kPimples[0], to = kPimples[1];
    down(from);
    frames(1);
    // The brush came to the finger: its clone shows above everything.
    EXPECT_FALSE(brush->isVisible());
    ASSERT_NE(cloneOf("maskbrush"), nullptr);
    EXPECT_TRUE(cloneOf("maskbrush")->isVisible());
    for (int i = 1; i <= 40; ++i) {
        moveTo(from + (to - from) * (i / 40.0f));
        frames(1);
    }
    EXPECT_GT(heardCount("Spa:006"), brushSound);
    EXPECT_TRUE(shower()->isEnabled());
    EXPECT_EQ(shower()->getUserString(), "mask");
    up(to);
    frames(1);
    EXPECT_EQ(collected(), before + 1);
    EXPECT_EQ(MUtils::s_galaStars, starsBefore + 4);

    // The chosen colour (a green clay) lies where the brush went, nowhere else.
    const Vec2 painted = from + (to - from) * 0.3f;
    const eng::Color4B onStroke = maskPixel(painted);
    EXPECT_GT(onStroke.a, 100);
    EXPECT_GT(onStroke.g, onStroke.r);
    EXPECT_EQ(maskPixel(kPimples[2]).a, 0);

    // The marks the tip passed (on its way to the finger too) fade and go; those
    // far from it stay.
    auto* layer = room->modelNode("pimpleLayer");
    seconds(0.6);
    EXPECT_EQ(layer->childByName("pimple001"), nullptr);
    EXPECT_EQ(layer->childByName("pimple002"), nullptr);
    EXPECT_NE(layer->childByName("pimple003"), nullptr);
    EXPECT_NE(layer->childByName("pimple006"), nullptr);

    // The shower washes where its spray lands (100 below the finger); with marks
    // left its release sends it home and the step goes on.
    seconds(0.3);
    const Vec2 spray = painted + Vec2(0, 100);
    down(centreOf(shower()));
    frames(1);
    for (int i = 1; i <= 30; ++i) {
        moveTo(centreOf(shower()) + (spray - centreOf(shower())) * (i / 30.0f));
        frames(1);
    }
    for (int i = 0; i < 40; ++i) {
        moveTo(spray);
        frames(1);
    }
    up(spray);
    frames(1);
    EXPECT_LT(maskPixel(painted).a, onStroke.a / 2);
    seconds(0.3);
    EXPECT_EQ(room->getFaceStep(), 3);
    EXPECT_TRUE(shower()->isVisible());
    EXPECT_EQ(shower()->position(), shower()->getSavedPosition());

    // The rest of the marks, then one more rinse ends the step.
    stroke(kPimples[2], {kPimples[3], kPimples[4], kPimples[5], kPimples[2]});
    seconds(0.7);
    EXPECT_EQ(childCount("pimpleLayer"), 0);
    drag(centreOf(shower()), {300, 700}, 30);
    EXPECT_EQ(room->getFaceStep(), 4);
}

TEST_F(SpaFace, FoamComesOnlyOnTheMaskAndTheShowerComesOnce) {
    openFace();
    tap(room->dishItem("cleanser002"));
    auto* bubbles = room->modelNode<KVLayer>("bubbleLayer");
    ASSERT_TRUE(bubbles->isEnabled());
    EXPECT_EQ(bubbles->getUserString(), "002");
    EXPECT_TRUE(room->layoutNode("hand")->isVisible());

    // Rubbing the open eye (no mask there) leaves no foam, and the shower stays away.
    drag({324, 710}, {328, 712}, 20);
    EXPECT_EQ(bubbleCount(), 0);
    EXPECT_FALSE(shower()->isEnabled());

    // Across the cheeks: foam of the chosen cleanser, at most one bubble per 20 ms
    // (a move every frame gives one every other frame).
    drag({260, 560}, {500, 560}, 60);
    EXPECT_GT(bubbleCount(), 5);
    EXPECT_LE(bubbleCount(), 31);
    for (eng::Node* child : bubbles->children()) {
        auto* bubble = dynamic_cast<eng::Sprite*>(child);
        if (bubble && child->name().empty()) {
            EXPECT_TRUE(bubble->texture()->key().ends_with("game/03_spa/03_clean/bubble002.png"));
        }
    }
    // The first release with foam brings the shower in; later ones do not move it.
    EXPECT_TRUE(shower()->isEnabled());
    EXPECT_EQ(shower()->getUserString(), "cleanser");
    seconds(0.3);
    EXPECT_EQ(shower()->position(), shower()->getSavedPosition());
    drag({260, 600}, {500, 600}, 30);
    EXPECT_EQ(shower()->numberOfRunningActions(), 0u);

    // Rubbing on and on: the layer never holds more than 200 children.
    for (int pass = 0; pass < 8; ++pass)
        drag({250 + pass * 2.0f, 540}, {510, 560}, 60);
    EXPECT_LE(static_cast<int>(bubbles->children().size()), P002::kMaxBubbleChildren);
    EXPECT_GE(bubbleCount(), 150);
}

TEST_F(SpaFace, TheShowerGoesHomeWhileFoamIsLeftAndEndsTheStepOnACleanFace) {
    openFace();
    tap(room->dishItem("cleanser001"));
    drag({260, 560}, {500, 560}, 60);
    seconds(0.5);
    // A rinse that misses the foam on the left: back home, step 1 still.
    const Vec2 home = shower()->getSavedPosition();
    drag(centreOf(shower()), {560, 760}, 30);
    seconds(0.3);
    EXPECT_EQ(room->getFaceStep(), 1);
    EXPECT_EQ(shower()->position(), home);
    EXPECT_GT(bubbleCount(), 0);

    // A rinse over all of it, and the face is clean.
    drag(centreOf(shower()), {240, 660}, 90);
    EXPECT_EQ(room->getFaceStep(), 2);
    EXPECT_EQ(bubbleCount(), 0);
    EXPECT_FALSE(room->modelNode("eyeClose")->isVisible());
    // The pimple tray comes in with the pimple tool.
    seconds(0.3);
    EXPECT_TRUE(room->layoutNode<KVLayer>("stage")->isEnabled());
    EXPECT_TRUE(room->layoutNode("trasing")->isVisible());
    EXPECT_FALSE(room->layoutNode("razor")->isVisible());
    EXPECT_FALSE(shower()->isEnabled());
}

TEST_F(SpaFace, APimpleIsMarkedOnceAndTheStepEndsWithTheLastOne) {
    openFace();
    cleanFace();
    ASSERT_EQ(room->getFaceStep(), 2);
    const auto* first = room->modelNode<KVSprite>("pimple001");
    const int before = collected();
    dragTool("trasing", kPimples[0], 90);
    seconds(0.3);
    EXPECT_EQ(first->getUserString(), "acnemark");
    EXPECT_EQ(first->getSpriteFileName(), "game/03_spa/04_pimple/acnemark.png");
    EXPECT_EQ(collected(), before + 1);
    // The same pimple again: no second star.
    dragTool("trasing", kPimples[0], 90);
    seconds(0.3);
    EXPECT_EQ(collected(), before + 1);
    for (int i = 1; i < 5; ++i) {
        dragTool("trasing", kPimples[i], 90);
        seconds(0.3);
    }
    EXPECT_EQ(room->getFaceStep(), 2);
    dragTool("trasing", kPimples[5], 90);
    EXPECT_EQ(room->getFaceStep(), 3);
}

TEST_F(SpaFace, DragToolsAreCarriedByAClone) {
    openFace();
    cleanFace();
    auto* tool = room->layoutNode<KVSprite>("trasing");
    const Vec2 home = tool->getSavedPosition();
    down(centreOf(tool));
    frames(1);
    eng::Node* clone = cloneOf("trasing");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->localZOrder(), 9998);
    EXPECT_TRUE(clone->isVisible());
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(tool->userObject(), clone);
    moveTo({400, 300});
    frames(8);
    // The clone goes where the hidden tool goes.
    EXPECT_NEAR(worldOf(clone).x, worldOf(tool).x, 0.5f);
    EXPECT_NEAR(worldOf(clone).y, worldOf(tool).y, 0.5f);
    up({400, 300});
    seconds(0.3);
    EXPECT_EQ(cloneOf("trasing"), nullptr);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->userObject(), nullptr);
    EXPECT_EQ(tool->position(), home);
}

TEST_F(SpaFace, TheTrayToolsTakeATouchOnlyFromATrayThatIsIn) {
    openFace();
    // The pimple tool lies on the tray out of sight: put the tray where a finger
    // can reach it without letting it in.
    auto* stage = room->layoutNode<KVLayer>("stage");
    auto* tool = room->layoutNode<KVSprite>("trasing");
    stage->setPosition(room->getVisibleRect().maxX(), stage->positionY());
    ASSERT_FALSE(stage->isEnabled());
    down(centreOf(tool));
    frames(2);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(cloneOf("trasing"), nullptr);
    up(centreOf(tool));
    frames(1);
}

// Dish items and eye places share the names "cuke001" and "cuke002"; each is
// found under its own parent.
TEST_F(SpaFace, DishItemsAndEyePlacesKeepTheirSharedNamesApart) {
    openFace();
    room->setFaceStep(4);
    room->showCurrentFaceStep();
    seconds(0.5);
    KVSprite* plate = room->dishItem("cuke002");
    auto* place = room->modelNode<KVSprite>("cuke002");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(place, nullptr);
    EXPECT_NE(static_cast<eng::Node*>(plate), static_cast<eng::Node*>(place));
    EXPECT_EQ(plate->parent(), room->layoutNode("frame"));
    // Choosing the lemon plate numbers both eye places, and the arrow points at one.
    tap(plate);
    EXPECT_EQ(place->getUserString(), "002");
    EXPECT_EQ(room->modelNode<KVSprite>("cuke001")->getUserString(), "002");
    EXPECT_EQ(room->getSelectedCuke(), "cuke002");
    EXPECT_TRUE(room->layoutNode("arrows002")->isVisible());
    // A tap on the eye lays a lemon slice from that plate.
    tap(room->modelNode("eyePoint002"));
    EXPECT_TRUE(place->isVisible());
    EXPECT_EQ(place->getSpriteFileName(), "game/03_spa/06_cuke/eyecuke002.png");
    EXPECT_EQ(place->userObject(), plate->childByName("001"));
    EXPECT_FALSE(plate->childByName("001")->isVisible());
    EXPECT_TRUE(plate->isVisible());
}

TEST_F(SpaFace, CucumberSlicesAreLaidByTapOrDropAndTheClockEndsTheStep) {
    openFace();
    room->setFaceStep(4);
    room->showCurrentFaceStep();
    seconds(0.5);
    auto* left = room->modelNode<KVSprite>("cuke001");
    auto* right = room->modelNode<KVSprite>("cuke002");
    // Before a plate is chosen a tap on an eye does nothing.
    tap(room->modelNode("eyePoint001"));
    EXPECT_FALSE(left->isVisible());

    KVSprite* plate = room->dishItem("cuke001");
    eng::Node* slice1 = plate->childByName("001");
    eng::Node* slice2 = plate->childByName("002");
    // A slice dropped away from both eyes falls, and the dish slice grows back.
    drag(centreOf(slice2), {560, 400}, 30);
    EXPECT_EQ(room->getSelectedCuke(), "cuke001");
    EXPECT_TRUE(slice2->isVisible());
    seconds(0.3);
    EXPECT_FLOAT_EQ(slice2->scaleX(), 1);
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());

    // Dropped on the left eye, it lies there as a tap would lay it.
    const int before = collected();
    drag(centreOf(slice1), centreOf(room->modelNode("eyePoint001")), 40);
    frames(2);
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(left->userObject(), slice1);
    EXPECT_FALSE(slice1->isVisible());
    EXPECT_EQ(left->getSpriteFileName(), "game/03_spa/06_cuke/eyecuke001.png");
    EXPECT_EQ(collected(), before + 1);
    EXPECT_FALSE(left->isEnabled());

    // The other eye by a tap: the clock comes and runs, then the step ends.
    tap(room->modelNode("eyePoint002"));
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(right->userObject(), slice2);
    auto* clock = room->layoutNode<KVSkeletonAnimation>("clock");
    const float runs = clock->getAnimation("aniStart")->duration();
    ASSERT_GT(runs, 0.5f);
    seconds(0.3);
    EXPECT_FLOAT_EQ(clock->positionX(), P002::kClockWorkX);
    EXPECT_TRUE(Common::sound.isPlaying("Spa:009"));
    seconds(runs - 0.4);
    EXPECT_EQ(room->getFaceStep(), 4);
    seconds(0.4);
    EXPECT_EQ(room->getFaceStep(), 5);
    EXPECT_FALSE(Common::sound.isPlaying("Spa:009"));
    EXPECT_FALSE(room->modelNode("pandaEye")->isVisible());
    EXPECT_FALSE(left->isVisible());
    EXPECT_TRUE(left->getUserString().empty());
    EXPECT_TRUE(slice1->isVisible());
    EXPECT_TRUE(slice2->isVisible());
}

TEST_F(SpaFace, TheTweezersPluckOneHairPerHalfSecondAndEndTheStep) {
    openFace();
    room->setFaceStep(5);
    room->showCurrentFaceStep();
    seconds(0.5);
    ASSERT_EQ(childCount("eyebrowLayer"), 4);
    // The first snap comes with the first move, before the tweezers reach the
    // hair; the next one half a second later plucks it. Moving on to the next
    // hair and holding there for less than half a second plucks nothing more.
    eng::Node* razor = room->layoutNode("razor");
    down(centreOf(razor));
    frames(1);
    for (int i = 0; i < 32; ++i) {
        moveTo(kHairs[0] + Vec2(i % 2 ? 0.5f : -0.5f, 0));
        frames(1);
    }
    for (int i = 1; i <= 20; ++i) {
        moveTo(kHairs[0] + (kHairs[1] - kHairs[0]) * std::min(1.0f, i / 6.0f));
        frames(1);
    }
    up(kHairs[1]);
    seconds(0.6);
    EXPECT_EQ(childCount("eyebrowLayer"), 3);
    EXPECT_EQ(room->getFaceStep(), 5);
    // Holding still over each hair that is left.
    for (int k = 1; k < 4; ++k) {
        eng::Node* tool = room->layoutNode("razor");
        down(centreOf(tool));
        frames(1);
        for (int i = 0; i < 40; ++i) {
            moveTo(kHairs[k] + Vec2(i % 2 ? 0.5f : -0.5f, 0));
            frames(1);
        }
        up(kHairs[k]);
        seconds(0.6);
    }
    EXPECT_EQ(childCount("eyebrowLayer"), 0);
    EXPECT_EQ(room->getFaceStep(), 6);
    EXPECT_TRUE(room->isFaceDone());
    EXPECT_EQ(room->getTreatment(), P002::kNone);
}

} // namespace
