// What a framework node answers before anything was set on it, after its values
// were set back to those answers, and through clones and touches that need
// state no setter made beforehand.
#include "framework/kv_layer.h"
#include "framework_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using eng::Rect;
using eng::Vec2;
using frameworktest::FrameworkTest;
using frameworktest::Log;

// Builds one table of node properties, each with a way to change it, a way to put it back and a
// check for the default, and runs that table over several nodes. The first test compares untouched
// nodes with nodes written to, the second reads a clone before and after its source changes, and
// the third plays finger sequences on nodes without callbacks. All of them use the scene and
// helpers of the shared fixture. The touch cases also share the static moving touch id, which is
// reset after each case.
class KVBaseDefaults : public FrameworkTest {};

// One property: a value other than the default, the default set explicitly, and
// whether the node answers the default.
struct Property {
    // Goes into the failure trace, so a failing check names its row.
    const char* name;
    // Must change at least one value that isDefault reads, because the first test expects
    // isDefault to fail right after it.
    std::function<void(KVBase&)> setOther;
    // Goes through the public setters, so it also runs on a node that never had another value.
    std::function<void(KVBase&)> setDefault;
    std::function<bool(const KVBase&)> isDefault;
};

// A callback that does nothing but is not empty, which is what the getters are tested for.
void noTouch(eng::Node*, KVTouchEvent*) {}
// The same for the two callbacks that answer a bool, setOnWillMoveTo and setOnTouchAble.
bool anyTouch(eng::Node*, KVTouchEvent*) {
    return true;
}

// The table is built on the first call and handed out by reference afterwards. The row functions
// capture nothing, so the same rows can be applied to one node after another.
const std::vector<Property>& properties() {
    static const std::vector<Property> rows = {
        {"double click speed", [](KVBase& b) { b.setDoubleClickSpeed(900); },
         [](KVBase& b) { b.setDoubleClickSpeed(250); },
         [](const KVBase& b) { return b.getDoubleClickSpeed() == 250; }},
        {"move rectangle",
         [](KVBase& b) {
             b.setMoveAbleRect({1, 2, 3, 4});
         },
         [](KVBase& b) { b.setMoveAbleRect({}); },
         [](const KVBase& b) { return b.getMoveAbleRect() == Rect{}; }},
        {"zoom limits",
         [](KVBase& b) {
             b.setZoomMinScale(0.1f);
             b.setZoomMaxScale(9);
         },
         [](KVBase& b) {
             // Both limits can be written exactly in binary, so the check may compare floats with
             // ==.
             b.setZoomMinScale(0.5f);
             b.setZoomMaxScale(2);
         },
         [](const KVBase& b) { return b.getZoomMinScale() == 0.5f && b.getZoomMaxScale() == 2; }},
        {"custom touch rectangle",
         [](KVBase& b) {
             b.setCustomizeTouchRect({0, 0, 5, 5}, true);
         },
         [](KVBase& b) {
             // The rectangle and its node space flag are written first and the cancel comes last.
             // The check wants all three gone: no custom rectangle, an empty value and the flag
             // off.
             b.setCustomizeTouchRect({}, false);
             b.cancelCustomizeTouchRect();
         },
         [](const KVBase& b) {
             return !b.hasCustomizeTouchRect() && b.getCustomizeTouchRect() == Rect{} &&
                    !b.isCustomizeTouchRectInNodeSpace();
         }},
        {"pressed look",
         [](KVBase& b) {
             b.setEffectColor({1, 2, 3});
             b.setEffectOpacity(7);
             b.setClickEffect(false);
             b.setMoveEffect(false);
             b.setEffectColorEnabled(false);
             b.setEffectOpacityEnabled(false);
         },
         [](KVBase& b) {
             // These are the tint and opacity that a pressed node shows when no setter has changed
             // them.
             b.setEffectColor({166, 166, 166});
             b.setEffectOpacity(200);
             b.setClickEffect(true);
             b.setMoveEffect(true);
             b.setEffectColorEnabled(true);
             b.setEffectOpacityEnabled(true);
         },
         [](const KVBase& b) {
             return b.getEffectColor() == eng::Color3B{166, 166, 166} &&
                    b.getEffectOpacity() == 200 && b.getClickEffect() && b.getMoveEffect() &&
                    b.getEffectColorEnabled() && b.getEffectOpacityEnabled();
         }},
        {"selected picture", [](KVBase& b) { b.setSelectedSpriteSuffix("_on", "cup.png", true); },
         [](KVBase& b) { b.setSelectedSpriteSuffix(nullptr, {}, false); },
         [](const KVBase& b) {
             // After a null suffix the getter gives an empty string, so callers can read it
             // without asking for the suffix first.
             return !b.hasSelectedSpriteSuffix() && b.getSelectedSpriteSuffix().empty() &&
                    b.getSelectedFileName().empty() && !b.getSelectedSpriteAsync();
         }},
        {"disabled picture", [](KVBase& b) { b.setDisabledFileName("off.png"); },
         [](KVBase& b) { b.setDisabledSpriteSuffix(nullptr); },
         [](const KVBase& b) {
             // This row sets a file name but goes back through the suffix setter. The check
             // therefore needs a null suffix to clear the file name as well.
             return !b.hasDisabledSpriteSuffix() && b.getDisabledSpriteSuffix().empty() &&
                    b.getDisabledFileName().empty();
         }},
        {"normal picture", [](KVBase& b) { b.setNormalFileName("on.png"); },
         [](KVBase& b) { b.setNormalFileName(""); },
         [](const KVBase& b) { return b.getNormalFileName().empty(); }},
        {"user values",
         [](KVBase& b) {
             b.setUserString("note");
             b.setUserTag(4);
             b.setUserRef(eng::Node::create());
         },
         [](KVBase& b) {
             b.setUserString("");
             // No tag is -1, not 0, so a tag of 0 counts as a value that was set.
             b.setUserTag(-1);
             b.setUserRef(nullptr);
         },
         [](const KVBase& b) {
             return b.getUserString().empty() && b.getUserTag() == -1 && b.getUserRef() == nullptr;
         }},
        {"callbacks",
         [](KVBase& b) {
             b.setOnClick(noTouch);
             b.setOnDoubleClick(noTouch);
             b.setOnMoving(noTouch);
             b.setOnMoveEnded(noTouch);
             b.setOnWillMoveTo(anyTouch);
             b.setOnTouchAble(anyTouch);
             b.setOnTouchEnded(noTouch);
             b.setOnTouchCancelled(noTouch);
             b.setOnSelected([](eng::Node*, bool) {});
         },
         [](KVBase& b) {
             // Assigning {} leaves an empty std::function, which tests as false in the check.
             b.setOnClick({});
             b.setOnDoubleClick({});
             b.setOnMoving({});
             b.setOnMoveEnded({});
             b.setOnWillMoveTo({});
             b.setOnTouchAble({});
             b.setOnTouchEnded({});
             b.setOnTouchCancelled({});
             b.setOnSelected({});
         },
         [](const KVBase& b) {
             // Emptying the callbacks must also leave the node neither clickable nor movable,
             // hence the last two terms.
             return !b.getOnClick() && !b.getOnDoubleClick() && !b.getOnMoving() &&
                    !b.getOnMoveEnded() && !b.getOnWillMoveTo() && !b.getOnTouchAble() &&
                    !b.getOnTouchEnded() && !b.getOnTouchCancelled() && !b.getOnSelected() &&
                    !b.isClickAble() && !b.isMoveAble();
         }},
        {"dragging",
         [](KVBase& b) {
             b.setHorizontalMove(false);
             b.setVerticalMove(false);
             b.setRelativeMove(false);
             b.setTouchOneNodeOnce(false);
         },
         [](KVBase& b) {
             b.setHorizontalMove(true);
             b.setVerticalMove(true);
             b.setRelativeMove(true);
             b.setTouchOneNodeOnce(true);
         },
         [](const KVBase& b) {
             // Swallowing, priority, touch in progress and pinch have no setter in this table.
             // They are read here to show that writing the other properties leaves them as they
             // were.
             return b.getHorizontalMove() && b.getVerticalMove() && b.isRelativeMove() &&
                    b.getTouchOneNodeOnce() && b.isTouchSwallowsTouches() &&
                    b.getTouchPriority() == 0 && !b.isTouchInProgress() && !b.isPinchActive();
         }},
        {"saved properties",
         [](KVBase& b) {
             b.setSavedPosition({3, 4});
             b.setSavedScaleX(2);
             b.setSavedScaleY(3);
             b.setSavedZOrder(5);
             b.setSavedGlobalZOrder(6);
             b.setSavedRotation(7);
             b.setSavedEnabled(false);
             b.setSavedVisible(false);
             b.setSavedOpacity(8);
         },
         [](KVBase& b) {
             b.setSavedPosition({});
             // One call covers both axes: the 2 and 3 written one by one above both return to 1.
             b.setSavedScale(1);
             b.setSavedZOrder(0);
             b.setSavedGlobalZOrder(0);
             b.setSavedRotation(0);
             b.setSavedEnabled(true);
             b.setSavedVisible(true);
             b.setSavedOpacity(255);
         },
         [](const KVBase& b) {
             return b.getSavedPosition() == Vec2{} && b.getSavedScaleX() == 1 &&
                    b.getSavedScaleY() == 1 && b.getSavedZOrder() == 0 &&
                    b.getSavedGlobalZOrder() == 0 && b.getSavedRotation() == 0 &&
                    b.getSavedEnabled() && b.getSavedVisible() && b.getSavedOpacity() == 255;
         }},
    };
    return rows;
}

// Four nodes must answer alike: an untouched sprite, an untouched layer, a sprite given the
// defaults explicitly, and a sprite moved away from them and back.
TEST_F(KVBaseDefaults, FreshNodesAndNodesSetBackAnswerTheSame) {
    KVSprite* fresh = box(scene, {100, 100});
    KVLayer* layer = KVLayer::create();
    scene->addChild(layer);
    KVSprite* setToDefaults = box(scene, {200, 100});
    KVSprite* setBack = box(scene, {300, 100});
    // All the other values are in place on setBack before the first one is undone, so the rows are
    // checked together on one node.
    for (const Property& p : properties()) {
        p.setDefault(*setToDefaults);
        p.setOther(*setBack);
    }
    // A row is checked just before it is put back, while the later rows still hold their other
    // values. A setter that wiped a later row as well would make that row's EXPECT_FALSE fail.
    for (const Property& p : properties()) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(p.isDefault(*setBack)); // the other value is seen
        p.setDefault(*setBack);
    }
    // Following stands outside the table because it needs a second node. One node stops without
    // ever having followed, the other starts and then stops.
    setToDefaults->followNode(nullptr);
    setBack->followNode(fresh);
    setBack->followNode(nullptr);

    const std::vector<std::pair<const char*, const KVBase*>> nodes = {
        {"fresh sprite", fresh},
        {"fresh layer", layer},
        {"defaults set on a fresh sprite", setToDefaults},
        {"other values set back", setBack}};
    // Every node is checked against every row, and the two nested traces print both names on a
    // failure.
    for (const auto& [label, node] : nodes) {
        SCOPED_TRACE(label);
        for (const Property& p : properties()) {
            SCOPED_TRACE(p.name);
            EXPECT_TRUE(p.isDefault(*node));
        }
        EXPECT_EQ(node->getFollowingNode(), nullptr);
    }
}

// Fills a node, clones it, changes the source, and then reads the copy. State shared between the
// two would show up as the source's new values.
TEST_F(KVBaseDefaults, ClonesOwnTheirCopyOfTheRarelyUsedState) {
    KVSprite* a = box(scene, {200, 200});
    a->setSelectedSpriteSuffix("_on", "cup_on.png", true);
    a->setEffectColor({10, 20, 30});
    a->setEffectOpacity(90);
    a->setZoomMinScale(0.25f);
    a->setZoomMaxScale(4);
    a->setCustomizeTouchRect({1, 2, 30, 40}, true);
    int selected = 0;
    // The callback holds a reference to the local counter, and so does the copy of it inside the
    // clone. A call through either one is counted here.
    a->setOnSelected([&selected](eng::Node*, bool) { ++selected; });
    recordClicks(a, "A");

    KVBase* copy = a->clone(true, true);
    // The lines below use the pointer, so a null clone has to end the test here.
    ASSERT_NE(copy, nullptr);
    // The source changes afterwards; the copy keeps what it was given.
    a->setSelectedSpriteSuffix(nullptr);
    a->setEffectColor({1, 1, 1});
    a->setEffectOpacity(1);
    a->setZoomMinScale(1);
    a->cancelCustomizeTouchRect();
    a->setOnSelected({});
    a->setOnClick({});

    EXPECT_EQ(copy->getSelectedSpriteSuffix(), "_on");
    EXPECT_EQ(copy->getSelectedFileName(), "cup_on.png");
    EXPECT_FALSE(copy->getSelectedSpriteAsync()); // a copy loads at once
    EXPECT_EQ(copy->getEffectColor(), (eng::Color3B{10, 20, 30}));
    EXPECT_EQ(copy->getEffectOpacity(), 90);
    EXPECT_FLOAT_EQ(copy->getZoomMinScale(), 0.25f);
    EXPECT_FLOAT_EQ(copy->getZoomMaxScale(), 4);
    ASSERT_TRUE(copy->hasCustomizeTouchRect());
    EXPECT_EQ(copy->getCustomizeTouchRect(), (Rect{1, 2, 30, 40}));
    EXPECT_TRUE(copy->isCustomizeTouchRectInNodeSpace());
    // std::function converts to bool only explicitly, hence the cast.
    ASSERT_TRUE(static_cast<bool>(copy->getOnSelected()));
    ASSERT_TRUE(static_cast<bool>(copy->getOnClick()));
    // The source's callback was emptied above, so a count of 1 can come only from the copy's own
    // callback.
    copy->setIsSelected(true);
    EXPECT_EQ(selected, 1);
    // Calls the click directly, without a finger or an event. The copied callback still writes the
    // name A it was recorded with, and no touchAble or ended entry appears.
    copy->doEventClick(copy->nodeInstance(), nullptr);
    EXPECT_EQ(log, (Log{"A:click"}));

    // A clone of a node with nothing set answers the defaults.
    KVBase* plainCopy = box(scene, {400, 400})->clone(true, true);
    ASSERT_NE(plainCopy, nullptr);
    for (const Property& p : properties()) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.isDefault(*plainCopy));
    }
}

// The node sits at (200, 200), 100 x 50: x 150..250, y 175..225.
constexpr Vec2 kAt{200, 200};

// One scenario: prepare the node, play the fingers, then look at the result. The functions take
// the node because the loop makes a new one for each case.
struct TouchCase {
    const char* name;
    std::function<void(KVSprite* a)> setUp;
    std::function<void(KVSprite* a)> fingers;
    std::function<void(KVSprite* a)> check;
};

// None of the nodes here gets a callback, so dragging, pinching and ending a touch must work from
// what the node keeps by itself.
TEST_F(KVBaseDefaults, TouchesOfNodesWithNoCallbacksKeepTheirProgress) {
    // Two steps that change direction, so the drag keeps its own progress between them.
    const auto dragTwice = [&](KVSprite*) {
        // The finger goes from (200, 200) to (230, 200) and then to (240, 210).
        down(1, kAt);
        move(1, kAt + Vec2{30, 0});
        move(1, kAt + Vec2{40, 10});
        up(1, kAt + Vec2{40, 10});
    };
    const std::vector<TouchCase> cases = {
        {"a relative drag", [](KVSprite* a) { a->setMoveAble(true); }, dragTwice,
         [](KVSprite* a) {
             // Step by step: 200 + 30 + 10 = 240 and 200 + 0 + 10 = 210.
             EXPECT_EQ(a->position(), (kAt + Vec2{40, 10}));
         }},
        {"a drag from where the touch began",
         [](KVSprite* a) {
             a->setMoveAble(true);
             a->setRelativeMove(false);
         },
         dragTwice,
         [](KVSprite* a) {
             // Here the whole offset (40, 10) is added to the starting place, which must give the
             // same point as the relative drag.
             EXPECT_EQ(a->position(), (kAt + Vec2{40, 10}));
         }},
        {"a drag held inside its rectangle",
         [](KVSprite* a) {
             a->setMoveAble(true);
             // The allowed positions run from 190 to 210 on both axes.
             a->setMoveAbleRect({190, 190, 20, 20});
         },
         [&](KVSprite*) {
             down(1, kAt);
             move(1, kAt + Vec2{100, -100});
             up(1, kAt + Vec2{100, -100});
         },
         [](KVSprite* a) {
             // The finger asks for (300, 100). Each axis is held at its nearest edge, so x stops
             // at 210 and y at 190.
             EXPECT_EQ(a->position(), (Vec2{210, 190}));
         }},
        {"a pinch", [](KVSprite* a) { a->setZoomAble(true); },
         [&](KVSprite*) {
             // Both fingers land inside the node. The second later leaves it at x 276 and still
             // counts.
             down(1, {160, 200});
             down(2, {180, 200});
             move(2, {180, 200}); // the first distance: 20
             move(2, {276, 200}); // 116: factor 1 + 2 * 96 / 768
             up(2, {276, 200});
             up(1, {160, 200});
         },
         [](KVSprite* a) {
             // 2 * 96 / 768 is 0.25, so the scale of 1 becomes 1.25.
             EXPECT_NEAR(a->scaleX(), 1.25f, 1e-5);
             EXPECT_FALSE(a->isPinchActive());
         }},
        {"a touch ended from code", [](KVSprite* a) { a->setClickAble(true); },
         [&](KVSprite* a) {
             down(1, kAt);
             // This only asks for the end. The touch is still in progress on the next line and is
             // finished by the frame after it.
             a->endThisTouch(nullptr);
             EXPECT_TRUE(a->isTouchInProgress());
             frames(1);
             up(1, kAt); // already ended: ignored
         },
         [](KVSprite* a) {
             EXPECT_FALSE(a->isTouchInProgress());
             // -1 means that no finger holds a node.
             EXPECT_EQ(KVBase::globalMovingTouchId, -1);
         }},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        KVSprite* a = box(scene, kAt);
        c.setUp(a);
        frames(1);
        c.fingers(a);
        c.check(a);
        EXPECT_FALSE(a->isTouchInProgress());
        // The next case puts its node on the same spot, so this one has to leave the scene first.
        a->removeFromParent();
        // The id is static and shared by all nodes. Without the reset, a case that left it set
        // could change how the next one takes its touch.
        KVBase::globalMovingTouchId = -1;
    }
}

} // namespace
