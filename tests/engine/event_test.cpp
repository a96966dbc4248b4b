/*
 * Checks which listeners hear a touch, a key or a custom event, in what order, and what happens
 * when callbacks change the tree or the listener list in the middle of a dispatch. Touches enter
 * through the view in frame pixels, as from a host, and reach the listeners through the
 * dispatcher. Callbacks write to the shared log, so its order is the order of delivery. The
 * fixture needs its scene running before a test starts, because listeners bound to nodes are
 * served only while their node is running.
 */
#include "engine/event_dispatcher.h"
#include "engine/view.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

using namespace eng;
using enginetest::EngineTest;
using enginetest::ProbeNode;
using Log = std::vector<std::string>;

class EventTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // One pixel per point, so touches are given in design points.
        director().view().setFrameSize({768, 1024});
        director().view().setDesignResolutionSize(768, 1024, ResolutionPolicy::ShowAll);
        scene = runScene();
    }

    EventDispatcher& dispatcher() { return director().eventDispatcher(); }

    // A 100 x 100 node at the given place.
    Node* square(Node* parent, Vec2 origin, int z) {
        Node* n = Node::create();
        n->setContentSize({100, 100});
        n->setPosition(origin);
        parent->addChild(n, z);
        return n;
    }

    // A listener that logs and claims touches inside its node.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& label, bool swallow,
                                       std::function<void()> onBegan = nullptr) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The entry is logged before the hit test, so "began" means that the listener was asked,
        // not that it claimed the touch. Only a true result brings it the later moved, ended or
        // cancelled calls.
        l->onTouchBegan = [this, node, label, onBegan](Touch* t, Event*) {
            log.push_back(label + ":began");
            // The hook runs in the middle of the dispatch, which lets a test change nodes and
            // listeners while others are still waiting for the same touch.
            if (onBegan) onBegan();
            Vec2 p = node->convertTouchToNodeSpace(*t);
            return Rect{{}, node->contentSize()}.containsPoint(p);
        };
        l->onTouchMoved = [this, label](Touch*, Event*) { log.push_back(label + ":moved"); };
        l->onTouchEnded = [this, label](Touch*, Event*) { log.push_back(label + ":ended"); };
        l->onTouchCancelled = [this, label](Touch*, Event*) {
            log.push_back(label + ":cancelled");
        };
        dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // Touch input in design points (y up), as the host would send it in pixels.
    void touch(TouchPhase phase, intptr_t id, Vec2 point) {
        View& view = director().view();
        // The view expects pixels with y down and converts them back itself, so this goes through
        // the real conversion rather than around it.
        Vec2 px = view.designToFrame(point);
        switch (phase) {
        case TouchPhase::Began:
            view.touchBegin(id, px.x, px.y);
            break;
        case TouchPhase::Moved:
            view.touchMove(id, px.x, px.y);
            break;
        case TouchPhase::Ended:
            view.touchEnd(id, px.x, px.y);
            break;
        case TouchPhase::Cancelled:
            view.touchCancel(id, px.x, px.y);
            break;
        }
    }
    void tap(Vec2 point) {
        touch(TouchPhase::Began, 1, point);
        touch(TouchPhase::Ended, 1, point);
    }

    Scene* scene = nullptr;
};

TEST_F(EventTest, TouchesGoTopMostFirstAndASwallowingClaimantKeepsThem) {
    Node* a = square(scene, {0, 0}, 0);
    Node* b = square(scene, {50, 50}, 1);
    Node* c = square(a, {40, 40}, 5); // a's child: drawn after a, before b
    Node* outside = square(scene, {500, 500}, 9);
    listen(a, "a", true);
    listen(b, "b", false);
    auto* lc = listen(c, "c", true);
    listen(outside, "out", true);

    // The point lies in a (0 to 100), b (50 to 150) and c (40 to 140, being offset by its parent),
    // but not in the far square. That one is still asked first for its z-order of 9. Then b claims
    // without swallowing, so c is asked too, and c swallows, so a hears nothing.
    touch(TouchPhase::Began, 7, {90, 90});
    touch(TouchPhase::Moved, 7, {95, 95});
    touch(TouchPhase::Ended, 7, {95, 95});
    EXPECT_EQ(log,
              (Log{"out:began", "b:began", "c:began", "b:moved", "c:moved", "b:ended", "c:ended"}));

    // Swallowing can be changed on a registered listener.
    log.clear();
    lc->setSwallowTouches(false);
    tap({90, 90});
    EXPECT_EQ(log,
              (Log{"out:began", "b:began", "c:began", "a:began", "b:ended", "c:ended", "a:ended"}));

    // A higher global z-order comes first, whatever the tree says.
    log.clear();
    // Only a contains (10, 10). As it now comes first and swallows, the other three are not even
    // asked.
    a->setGlobalZOrder(1);
    tap({10, 10});
    EXPECT_EQ(log, (Log{"a:began", "a:ended"})) << "otherwise last, after out, b and c";
}

TEST_F(EventTest, FixedPrioritiesAreServedAroundTheSceneGraph) {
    Node* n = square(scene, {0, 0}, 0);
    listen(n, "node", false);
    auto fixed = [this](const std::string& label, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        // Returning false leaves the touch unclaimed, so these listeners show up once per tap,
        // without an "ended".
        l->onTouchBegan = [this, label](Touch*, Event*) {
            log.push_back(label);
            return false;
        };
        dispatcher().addEventListenerWithFixedPriority(l, priority);
        return l;
    };
    fixed("+2", 2);
    auto* plus1 = fixed("+1", 1);
    fixed("-1", -1);
    fixed("-1 later", -1);
    // Zero is reserved for listeners ordered by the scene graph, so a fixed priority of 0 is
    // refused and the listener stays unregistered.
    auto* refused = fixed("zero", 0);
    EXPECT_FALSE(refused->isRegistered());
    tap({10, 10});
    // Negative priorities come before the nodes and positive ones after them, in ascending order;
    // equal ones keep their order of registration.
    EXPECT_EQ(log, (Log{"-1", "-1 later", "node:began", "+1", "+2", "node:ended"}));

    log.clear();
    dispatcher().setPriority(plus1, -5);
    tap({10, 10});
    EXPECT_EQ(log, (Log{"+1", "-1", "-1 later", "node:began", "+2", "node:ended"}));
}

TEST_F(EventTest, NodeRemovedDuringADispatchHearsNoMoreOfThatTouch) {
    int alive = 0;
    ProbeNode* gone = nullptr;
    Node* holder = square(scene, {0, 0}, 0);
    {
        AutoreleasePool pool; // only the tree holds it
        gone = ProbeNode::make("gone", nullptr, &alive);
        gone->setContentSize({100, 100});
        holder->addChild(gone);
    }
    Node* moved = square(holder, {0, 0}, 1);
    Node* top = square(scene, {0, 0}, 5);
    size_t countSeen = 0;
    int aliveSeen = -1;
    bool firstTouch = true;
    listen(top, "top", false, [&] {
        // Acts on the first touch only, since the same hook is called again by the second touch,
        // when the node behind "gone" no longer exists.
        if (!std::exchange(firstTouch, false)) return;
        gone->removeFromParent(); // gone for good
        // Without cleanup the node keeps its listener, so it can hear touches again once it is
        // back in the scene.
        moved->removeFromParentAndCleanup(false);
        countSeen = holder->childrenCount(); // seen gone at once
        scene->addChild(moved, 10);          // re-added elsewhere, on top
    });
    listen(gone, "gone", false, [&] { log.push_back("must not happen"); });
    listen(moved, "moved", false);
    // The holder is drawn before its children and thus asked after them, which makes it the last
    // witness of the dispatch: the removed node must still be alive here.
    listen(holder, "holder", false, [&] { aliveSeen = alive; });

    touch(TouchPhase::Began, 1, {10, 10});
    EXPECT_EQ(countSeen, 0u);
    EXPECT_EQ(aliveSeen, 1) << "the removed node lives until the dispatch is over";
    EXPECT_EQ(alive, 0);
    touch(TouchPhase::Ended, 1, {10, 10});
    // The moved node is missing although it is back in the running scene: leaving the tree during
    // the dispatch cost it this touch, its end included.
    EXPECT_EQ(log, (Log{"top:began", "holder:began", "top:ended", "holder:ended"}));

    // The next touch reaches the re-added node in its new place.
    log.clear();
    touch(TouchPhase::Began, 1, {10, 10});
    // Its new z-order of 10 puts it above the node at 5.
    EXPECT_EQ(log.at(0), "moved:began");
}

TEST_F(EventTest, ListenersRemovedDuringADispatchAreSkippedAndAddedOnesWait) {
    Node* low = square(scene, {0, 0}, 0);
    Node* high = square(scene, {0, 0}, 1);
    EventListenerTouchOneByOne* lowListener = nullptr;
    int addedCalls = 0;
    listen(high, "high", false, [&] {
        // The pointer is captured by reference and set only after this listener is registered.
        // Clearing it makes the swap happen once, so the second tap does not add another listener.
        if (lowListener) {
            dispatcher().removeEventListener(lowListener);
            lowListener = nullptr;
            auto* added = EventListenerTouchOneByOne::create();
            // Counts the call and, through the comma operator, returns false, so the touch is not
            // claimed.
            added->onTouchBegan = [&](Touch*, Event*) { return ++addedCalls, false; };
            dispatcher().addEventListenerWithFixedPriority(added, -1);
        }
    });
    lowListener = listen(low, "low", false);
    tap({10, 10});
    EXPECT_EQ(log, (Log{"high:began", "high:ended"}));
    EXPECT_EQ(addedCalls, 0);
    // The added listener takes part from the next touch on, while the removed one stays silent.
    tap({10, 10});
    EXPECT_EQ(addedCalls, 1);
}

TEST_F(EventTest, ListenersPauseWithTheirNode) {
    Node* n = square(scene, {0, 0}, 0);
    listen(n, "n", false);
    RefPtr<Node> offstage = Node::create();
    offstage->setContentSize({100, 100});
    listen(offstage.get(), "offstage", false);
    n->pause();
    // Neither listener answers: one node is paused and the other was never part of a running
    // scene.
    tap({10, 10});
    EXPECT_TRUE(log.empty());
    n->resume();
    tap({10, 10});
    EXPECT_EQ(log, (Log{"n:began", "n:ended"}));
    // A node that dies takes its listeners along.
    size_t before = dispatcher().listenerCount();
    n->removeFromParent();
    frames(1); // the autorelease pool lets go of it
    EXPECT_EQ(dispatcher().listenerCount(), before - 1);
}

TEST_F(EventTest, AllAtOnceListenersGetWhatIsNotSwallowedAndFingersHaveSlotIds) {
    Node* n = square(scene, {0, 0}, 0);
    listen(n, "n", true);
    std::vector<std::vector<int>> seen;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        std::vector<int> ids;
        for (Touch* t : touches)
            ids.push_back(t->id());
        seen.push_back(ids);
    };
    dispatcher().addEventListenerWithSceneGraphPriority(all, scene);

    const intptr_t ids[] = {1001, 1002};
    // The first finger lands on the swallowing node and the second one away from it. Both arrive
    // in a single call, so the batch listener must receive a list with just the second finger.
    Vec2 inside = director().view().designToFrame({10, 10});
    Vec2 far = director().view().designToFrame({400, 400});
    const float xs[] = {inside.x, far.x}, ys[] = {inside.y, far.y};
    director().view().handleTouchesBegin(2, ids, xs, ys);
    ASSERT_EQ(seen.size(), 1u);
    // The host's ids 1001 and 1002 become slots 0 and 1 in order of arrival, and listeners see
    // only the slots.
    EXPECT_EQ(seen[0], std::vector<int>{1}) << "finger 0 was swallowed by the node";

    touch(TouchPhase::Ended, 1001, {10, 10});
    touch(TouchPhase::Began, 1003, {400, 400});
    EXPECT_EQ(seen.back(), std::vector<int>{0}) << "the freed slot is reused";
    // Fingers 1002 and 1003 are down; 1001 has ended.
    EXPECT_EQ(director().view().activeTouchCount(), 2);
    director().view().cancelAllTouches();
    EXPECT_EQ(director().view().activeTouchCount(), 0);
}

TEST_F(EventTest, BackKeyIsOfferedTopMostFirstUntilOneStopsIt) {
    auto keys = [this](Node* node, const std::string& label, bool stop) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyReleased = [this, label, stop](KeyCode code, Event* e) {
            log.push_back(label + ":" + std::to_string(static_cast<int>(code)));
            if (stop) e->stopPropagation();
        };
        dispatcher().addEventListenerWithSceneGraphPriority(l, node);
    };
    Node* sceneBar = square(scene, {0, 0}, 0);
    Node* dialog = square(scene, {0, 0}, 1000);
    // With a negative z-order the bar is drawn before its parent, so the dialog itself is offered
    // the key first.
    Node* dialogBar = square(dialog, {0, 0}, -1);
    keys(sceneBar, "scene", false);
    keys(dialogBar, "dialogBar", false);
    keys(dialog, "dialog", false);
    // The second argument tells a press from a release; this is the release that the listeners
    // wait for.
    director().view().handleKey(KeyCode::Back, false);
    director().view().handleKey(KeyCode::Back, true); // presses go to onKeyPressed only
    EXPECT_EQ(log, (Log{"dialog:6", "dialogBar:6", "scene:6"}));

    log.clear();
    Node* consumer = square(scene, {0, 0}, 2000);
    keys(consumer, "consumer", true);
    director().view().handleKey(KeyCode::Menu, false);
    // Stopping the event at the top-most node keeps it from the three listeners below.
    EXPECT_EQ(log, (Log{"consumer:18"}));
}

TEST_F(EventTest, CustomEventsByNameWithUserDataRunSynchronously) {
    std::vector<std::string> texts;
    EventListenerCustom* handle =
        dispatcher().addCustomEventListener("hnMoreGameEvent", [&](EventCustom* e) {
            // The event carries a bare pointer, so sender and listener must agree on the type. The
            // local arrays below are sufficient because delivery ends before the dispatch call
            // returns.
            texts.push_back(static_cast<const char*>(e->userData()));
        });
    int others = 0;
    dispatcher().addCustomEventListener("other", [&](EventCustom*) { ++others; });
    // A listener that removes itself while being called.
    EventListenerCustom* once = nullptr;
    // The handle is captured by reference because it is assigned only when registration returns,
    // which is before the first dispatch.
    once = dispatcher().addCustomEventListener("hnMoreGameEvent", [&](EventCustom*) {
        texts.push_back("once");
        dispatcher().removeEventListener(once);
    });

    char show[] = "show";
    dispatcher().dispatchCustomEvent("hnMoreGameEvent", show);
    EXPECT_EQ(texts, (std::vector<std::string>{"show", "once"}))
        << "delivered before dispatch returns";
    char close[] = "close";
    dispatcher().dispatchCustomEvent("hnMoreGameEvent", close);
    EXPECT_EQ(texts.back(), "close");
    // The second dispatch added only "close": the listener that removed itself was not called
    // again.
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(others, 0);

    dispatcher().removeEventListener(handle);
    dispatcher().dispatchCustomEvent("hnMoreGameEvent", show);
    EXPECT_EQ(texts.size(), 3u);

    // Custom events are not input: they go through while touches are off.
    dispatcher().setInputEnabled(false);
    dispatcher().dispatchCustomEvent("other");
    EXPECT_EQ(others, 1);
}

} // namespace
