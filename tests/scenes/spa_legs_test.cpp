// The spa's legs, played with fingers: cream, wax strips, lotion, and the end.
#include "framework/kv_layer.h"
#include "spa_fixture.h"

namespace {

using eng::Vec2;
using spatest::kSpots;

const char* const kSpotNames[] = {"removal001", "removal002", "removal003", "removal004"};
using spatest::SpaTest;

class SpaLegs : public SpaTest {
  protected:
    KVSprite* node(const std::string& name) const { return room->layoutNode<KVSprite>(name); }
    int opacityOf(const std::string& name) const { return node(name)->opacity(); }
    // A finger held on the brush's tip over a point for `ticks` throttled brush
    // ticks (100 ms apart), after the brush has come to the finger.
    void brushOver(Vec2 at, int ticks) {
        // The first move's tick comes while the brush is still on its way.
        down(centreOf(node("leghairbrush")));
        frames(1);
        for (int i = 0; i < 7; ++i) {
            moveTo(at);
            frames(1);
        }
        seconds(0.12);
        for (int t = 0; t < ticks; ++t) {
            for (int i = 0; i < 7; ++i) {
                moveTo(at + Vec2(i % 2 ? 1.0f : -1.0f, 0));
                frames(1);
            }
        }
        up(at);
        seconds(0.3);
    }
    // Cream on both legs, the strips tool in.
    void cream() {
        brushOver({326, 490}, 12);
        brushOver({442, 490}, 12);
        seconds(0.6);
    }
    void pasteAll() {
        for (int i : {2, 3, 0, 1}) {
            dragTool("removal", kSpots[i], 30);
            seconds(0.4);
        }
        seconds(0.6);
    }
    void pullAll() {
        for (const char* name : {"removal001", "removal002", "removal003", "removal004"}) {
            tap(node(name));
            seconds(0.3);
        }
        seconds(0.5);
    }
    void dab(const std::string& lotion) {
        dragTool("lotion", worldOf(node(lotion)), 40);
        seconds(0.8);
    }
    // Rubs the dab over its lotion for `ticks` throttled ticks, then lifts.
    void rub(const std::string& dab, int ticks, bool lift = true) {
        const Vec2 at = worldOf(node(dab));
        down(at);
        frames(1);
        for (int t = 0; t < ticks; ++t) {
            for (int i = 0; i < 7; ++i) {
                moveTo(at + Vec2(0, -3.0f * (t * 7 + i) / 7));
                frames(1);
            }
        }
        if (lift) {
            up(at);
            frames(1);
        }
    }
};

TEST_F(SpaLegs, TheStepsComeInOrder) {
    openLegs();
    ASSERT_EQ(room->getLegStep(), 1);
    cream();
    EXPECT_EQ(room->getLegStep(), 2);
    EXPECT_TRUE(node("removal")->isVisible());
    pasteAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(room->layoutNode(kSpotNames[i])->isVisible());
    EXPECT_EQ(room->getLegStep(), 2);
    pullAll();
    EXPECT_EQ(room->getLegStep(), 3);
    EXPECT_TRUE(node("lotion")->isVisible());
    dab("lotionall002");
    dab("lotionall001");
    EXPECT_TRUE(node("lotionsmall001")->isVisible());
    EXPECT_TRUE(node("lotionsmall002")->isVisible());
    rub("lotionsmall001", 12);
    EXPECT_EQ(room->getLegStep(), 3);
    rub("lotionsmall002", 12);
    EXPECT_EQ(room->getLegStep(), 4);
    EXPECT_TRUE(room->isLegsDone());
    EXPECT_EQ(room->getTreatment(), P002::kNone);
    // The face is still to do: its dot shows; the tray goes.
    EXPECT_TRUE(room->layoutNode("circle001")->isVisible());
    EXPECT_FALSE(room->getUIBar()->getSubButton("finish")->isVisible());
    EXPECT_FALSE(room->layoutNode<KVLayer>("stage02")->isEnabled());
}

TEST_F(SpaLegs, TenBrushTicksCoverACreamAndTheEleventhFillsIt) {
    openLegs();
    const int before = collected();
    brushOver({326, 490}, 10);
    EXPECT_EQ(opacityOf("depilatory001"), 250);
    EXPECT_EQ(opacityOf("depilatory002"), 0);
    EXPECT_EQ(collected(), before);
    // Ten ticks on each leg already count as covered.
    brushOver({442, 490}, 10);
    EXPECT_EQ(opacityOf("depilatory002"), 250);
    seconds(0.6);
    EXPECT_EQ(room->getLegStep(), 2);
}

TEST_F(SpaLegs, TheEleventhTickFillsACreamWithAStarAndQuickMovesCountOnce) {
    openLegs();
    brushOver({326, 490}, 11);
    EXPECT_EQ(opacityOf("depilatory001"), 255);
    EXPECT_EQ(collected(), 1);
    // Moves closer together than 100 ms count once.
    down(centreOf(node("leghairbrush")));
    frames(1);
    for (int i = 0; i < 7; ++i) {
        moveTo({442, 490});
        frames(1);
    }
    seconds(0.12);
    const int was = opacityOf("depilatory002");
    for (int i = 0; i < 5; ++i) {
        moveTo({442.0f + i, 490});
        frames(1);
    }
    EXPECT_EQ(opacityOf("depilatory002"), was + 25);
    up({442, 490});
    frames(1);
}

TEST_F(SpaLegs, AStripSticksOnlyCloserThanTwentyPoints) {
    openLegs();
    cream();
    ASSERT_EQ(room->getLegStep(), 2);
    KVSprite* tool = node("removal");
    KVSprite* spot = node("removal003");
    const Vec2 at = worldOf(spot);
    // The tool where its handler finds it: exactly 20 points away does nothing.
    tool->setPosition(tool->parent()->convertToNodeSpace(at + Vec2(20, 0)));
    room->onRemovalWillMoveTo(tool, nullptr);
    EXPECT_FALSE(spot->isVisible());
    tool->setPosition(tool->parent()->convertToNodeSpace(at + Vec2(19.9f, 0)));
    room->onRemovalWillMoveTo(tool, nullptr);
    EXPECT_TRUE(spot->isVisible());
    EXPECT_EQ(spot->getUserString(), "paste");
    // It goes out of the way at once.
    EXPECT_EQ(tool->position(), tool->getSavedPosition() + Vec2(P002::kToolAway, 0));
}

TEST_F(SpaLegs, PulledStripsReddenTheSkinAndTheLastOneEndsTheStep) {
    openLegs();
    cream();
    pasteAll();
    // Half a second after the fourth: ready to pull, and clickable.
    for (const char* name : {"removal001", "removal004"}) {
        EXPECT_EQ(node(name)->getSpriteFileName(), "game/03_spa/02_unhairing/removalsend.png");
        EXPECT_TRUE(node(name)->isEnabled());
    }
    EXPECT_FALSE(room->layoutNode("leghair001")->isVisible());
    EXPECT_TRUE(room->layoutNode("hurtleg001")->isVisible());
    EXPECT_EQ(opacityOf("hurtleg001"), 55);
    seconds(0.5);
    EXPECT_FALSE(room->layoutNode("depilatory001")->isVisible());

    tap(node("removal001"));
    EXPECT_EQ(opacityOf("hurtleg001"), 155);
    EXPECT_FALSE(node("removal001")->isEnabled());
    EXPECT_TRUE(room->layoutNode("removaldown001")->isVisible());
    tap(node("removal002"));
    EXPECT_EQ(opacityOf("hurtleg001"), 255);
    EXPECT_EQ(opacityOf("hurtleg002"), 55);
    tap(node("removal003"));
    EXPECT_EQ(room->getLegStep(), 2);
    tap(node("removal004"));
    EXPECT_EQ(opacityOf("hurtleg002"), 255);
    EXPECT_EQ(room->getLegStep(), 3);
}

TEST_F(SpaLegs, RubbingLotionHealsTheSkinOnlyOnceItIsThick) {
    openLegs();
    cream();
    pasteAll();
    pullAll();
    dab("lotionall002");
    ASSERT_TRUE(node("lotionsmall002")->isVisible());
    ASSERT_EQ(opacityOf("hurtleg002"), 255);
    // The earlier steps filled the gift: start counting afresh to see this one's star.
    room->stars().resetCollected();
    const size_t chimes = heardCount("Common:015");

    // Six ticks: the lotion thickens (a = 150), the skin stays red, and the dab's
    // clone thins as the lotion thickens (230 - a).
    rub("lotionsmall002", 6, false);
    EXPECT_EQ(opacityOf("lotionall002"), 150);
    EXPECT_EQ(opacityOf("hurtleg002"), 255);
    auto* clone = dynamic_cast<eng::Node*>(node("lotionsmall002")->userObject());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->opacity(), 230 - 125);
    // Then 100 less a tick, hidden at 0 with a star.
    const Vec2 at = worldOf(node("lotionall002"));
    for (int expected : {155, 55, 0}) {
        for (int i = 0; i < 7; ++i) {
            moveTo(at + Vec2(0, 10.0f + i));
            frames(1);
        }
        EXPECT_EQ(opacityOf("hurtleg002"), expected);
    }
    EXPECT_FALSE(room->layoutNode("hurtleg002")->isVisible());
    EXPECT_EQ(collected(), 1);
    EXPECT_EQ(heardCount("Common:015"), chimes + 1);
    EXPECT_EQ(clone->opacity(), 230 - 200);
    // Rubbing on a healed leg thins its lotion again.
    const int thick = opacityOf("lotionall002");
    for (int i = 0; i < 7; ++i) {
        moveTo(at + Vec2(0, 20.0f + i));
        frames(1);
    }
    EXPECT_EQ(opacityOf("lotionall002"), thick - 25);
    up(at);
    frames(1);

    // The clone was nearly clear: the dab is used up and its lotion fades.
    EXPECT_FALSE(node("lotionsmall002")->isVisible());
    seconds(0.6);
    EXPECT_EQ(opacityOf("lotionall002"), 0);
    // The healed skin counts as red for rubbing (255) but stays hidden.
    EXPECT_EQ(opacityOf("hurtleg002"), 255);
    EXPECT_FALSE(room->layoutNode("hurtleg002")->isVisible());
    EXPECT_EQ(room->getLegStep(), 3);
}

TEST_F(SpaLegs, ALegToolIsPickedUpOnlyFromTheTrayThatIsIn) {
    open();
    skipStory();
    // The cream brush lies on the tray out of sight; bring the tray near without
    // letting it in, and touch the brush.
    auto* tray = room->layoutNode<KVLayer>("stage02");
    KVSprite* brush = node("leghairbrush");
    tray->setPosition(room->getVisibleRect().maxX(), tray->positionY());
    brush->setVisible(true);
    ASSERT_FALSE(tray->isEnabled());
    down(centreOf(brush));
    frames(2);
    EXPECT_TRUE(brush->isVisible());
    EXPECT_EQ(brush->userObject(), nullptr);
    up(centreOf(brush));
    frames(1);
}

TEST_F(SpaLegs, TheLegStepNeverGoesBeyondTheEnd) {
    openLegs();
    room->setLegStep(3);
    room->showCurrentLegStep();
    for (const char* skin : {"hurtleg001", "hurtleg002"})
        room->layoutNode(skin)->setVisible(false);
    // A dab released with both legs healed ends the half, once.
    room->onLotionTouchEnded(node("lotionsmall001"), nullptr);
    EXPECT_EQ(room->getLegStep(), 4);
    EXPECT_TRUE(room->isLegsDone());
    room->onLotionTouchEnded(node("lotionsmall002"), nullptr);
    room->onLotionTouchEnded(node("lotionsmall001"), nullptr);
    EXPECT_EQ(room->getLegStep(), 4);
    room->setLegStep(5);
    room->showCurrentLegStep();
    EXPECT_TRUE(room->isLegsDone());
}

} // namespace
