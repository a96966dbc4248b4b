/*
 * Drives the director through whole ticks and checks how scenes enter, leave and die, how the
 * design area maps to the frame, and what a tick still does when stopped, paused or ended. Scene
 * changes are only requested by a call and take effect in the next frame, so the tests alternate
 * between a request, a number of fixed frames and a look at the shared log. Probe scenes write
 * each life-cycle call to that log and keep a count of live instances, which shows both the order
 * of the calls and whether anything is leaked.
 */
#include "engine/actions.h"
#include "engine/clock.h"
#include "engine/event_dispatcher.h"
#include "engine/scheduler.h"
#include "engine/transition.h"
#include "engine/view.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace eng;
using enginetest::EngineTest;
using enginetest::ProbeNode;
using Log = std::vector<std::string>;

class DirectorTest : public EngineTest {
  protected:
    // A scene that logs its life like a probe node does.
    class ProbeScene : public Scene {
      public:
        // Both pointers are borrowed from the fixture and used up to the destructor. This holds
        // because TearDown resets the director while the fixture's members still exist.
        ProbeScene(std::string label, Log* log, int* alive)
            : label_(std::move(label)), log_(log), alive_(alive) {
            if (alive_) ++*alive_;
        }
        void onEnter() override {
            Scene::onEnter();
            log_->push_back(label_ + ":enter");
        }
        void onEnterTransitionDidFinish() override {
            Scene::onEnterTransitionDidFinish();
            log_->push_back(label_ + ":enterDone");
        }
        void onExitTransitionDidStart() override {
            Scene::onExitTransitionDidStart();
            log_->push_back(label_ + ":exitStart");
        }
        void onExit() override {
            Scene::onExit();
            log_->push_back(label_ + ":exit");
        }
        void cleanup() override {
            Scene::cleanup();
            log_->push_back(label_ + ":cleanup");
        }

      protected:
        ~ProbeScene() override {
            if (alive_) --*alive_;
        }

      private:
        std::string label_;
        Log* log_;
        int* alive_;
    };

    Scene* probeScene(const std::string& label) {
        return createNode<ProbeScene>(label, &log, &alive);
    }
    int alive = 0;
};

TEST_F(DirectorTest, NoBorderMetrics) {
    struct Case {
        Size frame;
        float scale;
        Size visible;
        Vec2 origin;
    };
    // NoBorder takes the larger of the two ratios, so the frame is filled and the design area is
    // cropped. In the first case 1536 / 768 = 2 beats 2048 / 1363 = 1.503, which leaves 2048 / 2 =
    // 1024 of 1363 points visible and (1363 - 1024) / 2 = 169.5 cut off below. In the second 1920
    // / 1363 = 1.4087 just beats 1080 / 768 = 1.4063, so the sides lose about 0.66 points each.
    const Case cases[] = {
        {{1536, 2048}, 2.0f, {768, 1024}, {0, 169.5f}},
        {{1080, 1920},
         1920.0f / 1363,
         {1080 / (1920.0f / 1363), 1363},
         {(768 - 1080 / (1920.0f / 1363)) / 2, 0}},
        {{768, 1363}, 1.0f, {768, 1363}, {0, 0}},
    };
    View& view = director().view();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.width);
        view.setFrameSize(c.frame);
        view.setDesignResolutionSize(768, 1363, ResolutionPolicy::NoBorder);
        EXPECT_FLOAT_EQ(view.scaleX(), c.scale);
        EXPECT_FLOAT_EQ(view.scaleY(), c.scale);
        EXPECT_NEAR(director().visibleSize().width, c.visible.width, 1e-3);
        EXPECT_NEAR(director().visibleSize().height, c.visible.height, 1e-3);
        EXPECT_NEAR(director().visibleOrigin().x, c.origin.x, 1e-3);
        EXPECT_NEAR(director().visibleOrigin().y, c.origin.y, 1e-3);
        EXPECT_EQ(director().winSize(), (Size{768, 1363}));
        // The frame's corners are the corners of the visible rectangle.
        Rect visible = director().visibleRect();
        // Frame coordinates grow downwards and design coordinates upwards, so the frame's origin
        // lands on the largest visible y.
        Vec2 topLeft = view.frameToDesign({0, 0});
        Vec2 bottomRight = view.frameToDesign({c.frame.width, c.frame.height});
        EXPECT_NEAR(topLeft.x, visible.minX(), 1e-3);
        EXPECT_NEAR(topLeft.y, visible.maxY(), 1e-3);
        EXPECT_NEAR(bottomRight.x, visible.maxX(), 1e-3);
        EXPECT_NEAR(bottomRight.y, visible.minY(), 1e-3);
    }
    // Show-all letterboxes instead: the whole design area is visible.
    view.setFrameSize({1536, 2048});
    // Here the smaller ratio wins: 2048 / 1363 = 1.503 instead of 1536 / 768 = 2.
    view.setDesignResolutionSize(768, 1363, ResolutionPolicy::ShowAll);
    EXPECT_EQ(director().visibleSize(), (Size{768, 1363}));
    EXPECT_FLOAT_EQ(view.scaleX(), 2048.0f / 1363);
}

TEST_F(DirectorTest, SceneChangesWithoutTransitionTakeEffectAtTheNextTick) {
    director().runWithScene(probeScene("a"));
    EXPECT_EQ(director().runningScene(), nullptr);
    frames(1);
    EXPECT_EQ(log, (Log{"a:enter", "a:enterDone"}));

    log.clear();
    director().replaceScene(probeScene("b"));
    frames(1);
    EXPECT_EQ(log, (Log{"a:exitStart", "a:exit", "a:cleanup", "b:enter", "b:enterDone"}));
    EXPECT_EQ(alive, 1) << "the replaced scene is gone";
    EXPECT_EQ(director().sceneStackSize(), 1u);

    // Replacing twice before a tick: only the last one comes in.
    log.clear();
    director().replaceScene(probeScene("c"));
    director().replaceScene(probeScene("d"));
    frames(1);
    // Scene c was displaced before any tick, so it is cleaned up without having entered or exited,
    // and b leaves only once, for d.
    EXPECT_EQ(log,
              (Log{"c:cleanup", "b:exitStart", "b:exit", "b:cleanup", "d:enter", "d:enterDone"}));
    EXPECT_EQ(alive, 1);
}

TEST_F(DirectorTest, PushAndPopKeepTheSceneUnderneath) {
    director().runWithScene(probeScene("a"));
    frames(1);
    log.clear();
    director().pushScene(probeScene("b"));
    frames(1);
    // A pushed-over scene exits but gets no cleanup, unlike a replaced one, because it has to come
    // back with its state when b is popped.
    EXPECT_EQ(log, (Log{"a:exitStart", "a:exit", "b:enter", "b:enterDone"}));
    EXPECT_EQ(director().sceneStackSize(), 2u);
    log.clear();
    director().popScene();
    frames(1);
    EXPECT_EQ(log, (Log{"b:exitStart", "b:exit", "b:cleanup", "a:enter", "a:enterDone"}));
    EXPECT_EQ(alive, 1);
    bool ended = false;
    director().setEndHandler([&] { ended = true; });
    director().popScene();
    frames(1);
    EXPECT_TRUE(ended) << "popping the last scene ends the game";
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(alive, 0);
}

TEST_F(DirectorTest, FadeTransitionOrderOverlayAndInput) {
    director().view().setFrameSize({768, 1363});
    director().view().setDesignResolutionSize(768, 1363, ResolutionPolicy::NoBorder);
    Scene* a = probeScene("a");
    director().runWithScene(a);
    frames(1);
    log.clear();

    Scene* b = probeScene("b");
    auto* fade = TransitionFade::create(0.8f, b);
    ASSERT_NE(fade, nullptr);
    director().replaceScene(fade);
    // This tick installs the transition as the running scene. The outgoing scene only starts its
    // exit and stays on screen, while the incoming one has already entered but is hidden, and
    // input is off until the end.
    frames(1);
    EXPECT_EQ(log, (Log{"a:exitStart", "b:enter"}));
    EXPECT_EQ(director().runningScene(), fade);
    EXPECT_FALSE(director().eventDispatcher().isInputEnabled());
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());

    // The fade lasts 0.8 s, or 48 frames: 24 to black and 24 back. Twelve frames are half of the
    // first part, giving 255 / 2 = 127. One frame changes the opacity by about 10.6, more than the
    // tolerance of 2, so the tick that installed the fade must not count towards it.
    frames(12); // a quarter of the way
    EXPECT_NEAR(fade->overlayOpacity(), 127, 2);
    frames(12); // halfway: through black, the incoming scene shows from now on
    EXPECT_GE(fade->overlayOpacity(), 250);
    frames(1);
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    // Frame 36 of 48 is halfway through the second part, so the overlay is back at about 127.
    frames(11);
    EXPECT_NEAR(fade->overlayOpacity(), 127, 6);
    EXPECT_EQ(log, (Log{"a:exitStart", "b:enter"}));
    // These frames pass the 48th with one to spare, so the scene swap that follows the end of the
    // fade is included.
    frames(13);
    EXPECT_EQ(director().runningScene(), b);
    // The old scene exits before the new one is told that its entry is done, and its cleanup comes
    // last.
    EXPECT_EQ(log, (Log{"a:exitStart", "b:enter", "a:exit", "b:enterDone", "a:cleanup"}));
    EXPECT_TRUE(director().eventDispatcher().isInputEnabled());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(alive, 1) << "the outgoing scene and the transition are gone";
}

TEST_F(DirectorTest, QueuedWorkRunsWhileTheLoopIsStoppedAndCanRestartIt) {
    Scene* scene = runScene();
    int updates = 0, renders = 0;
    scene->schedule([&](float) { ++updates; }, "count");
    director().setRenderHook([&](Scene& s) {
        EXPECT_EQ(&s, scene);
        ++renders;
    });
    frames(2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(renders, 2);

    director().stopAnimation(); // the Java side's "stop" request
    frames(5);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(renders, 2);
    bool handled = false;
    // Queued functions run even in a tick of a stopped loop, and before that tick decides whether
    // to update. That is what lets a queued call restart the loop without losing a frame.
    director().scheduler().runOnEngineThread([&] {
        handled = true;
        director().startAnimation();
    });
    frames(1);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(updates, 3) << "restarted within the same tick";

    // A paused director still draws but does not update.
    director().pause();
    frames(2);
    EXPECT_EQ(updates, 3);
    // Two renders before the stop, one in the restarting tick and two while paused make five.
    EXPECT_EQ(renders, 5);
    director().resume();
}

TEST_F(DirectorTest, PurgeHandlersAndEnd) {
    int purgedA = 0, purgedB = 0;
    int a = director().addPurgeHandler([&] { ++purgedA; });
    director().addPurgeHandler([&] { ++purgedB; });
    director().purgeCachedData();
    // The number returned at registration identifies the handler, so only the first one is dropped
    // and the second is called by both purges.
    director().removePurgeHandler(a);
    director().purgeCachedData();
    EXPECT_EQ(purgedA, 1);
    EXPECT_EQ(purgedB, 2);

    director().runWithScene(probeScene("s"));
    frames(1);
    int ends = 0;
    director().setEndHandler([&] { ++ends; });
    // Ending is deferred like a scene change: the running scene leaves with a full exit and
    // cleanup in the next tick.
    director().end();
    EXPECT_FALSE(director().hasEnded());
    log.clear();
    frames(1);
    EXPECT_EQ(log, (Log{"s:exitStart", "s:exit", "s:cleanup"}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_EQ(alive, 0);
    bool queued = false;
    // Ticks after the end still run queued work, but they do not call the end handler a second
    // time.
    director().scheduler().runOnEngineThread([&] { queued = true; });
    frames(2);
    EXPECT_TRUE(queued);
    EXPECT_EQ(ends, 1);
}

TEST_F(DirectorTest, NothingOfAReplacedSceneOutlivesIt) {
    int nodes = 0;
    {
        // The pool drops the creation references at the end of the block, so from then on the tree
        // alone decides how long the nodes live. The scene must be handed to the director before
        // that, as nothing else keeps it.
        AutoreleasePool pool;
        Scene* old = probeScene("old");
        for (int i = 0; i < 3; ++i) {
            ProbeNode* branch = ProbeNode::make("branch", nullptr, &nodes);
            old->addChild(branch);
            for (int j = 0; j < 3; ++j) {
                ProbeNode* leaf = ProbeNode::make("leaf", nullptr, &nodes);
                branch->addChild(leaf);
                // Each leaf is tied to an endless action, a timer, a touch listener and a user
                // object. If any of these kept a reference after the scene was replaced, the node
                // count below would stay above zero.
                leaf->runAction(RepeatForever::create(RotateBy::create(1, 90)));
                leaf->schedule([leaf](float) { leaf->setVisible(!leaf->isVisible()); }, 0.1f,
                               "blink");
                auto* listener = EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [leaf](Touch*, Event*) { return leaf->isVisible(); };
                director().eventDispatcher().addEventListenerWithSceneGraphPriority(listener, leaf);
                leaf->setUserObject(ProbeNode::make("user", nullptr, &nodes));
            }
            // Thirty frames are only half a second, so this five-second delay is still pending
            // when the scene is replaced, and RemoveSelf has not removed a branch.
            branch->runAction(Sequence::create(DelayTime::create(5), RemoveSelf::create()));
        }
        director().runWithScene(old);
    }
    frames(30);
    // Three branches, nine leaves and nine user objects.
    EXPECT_EQ(nodes, 3 + 9 + 9);
    director().replaceScene(probeScene("new"));
    frames(1);
    EXPECT_EQ(nodes, 0);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(director().actionManager().totalActionCount(), 0u);
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 0u);
}

TEST_F(DirectorTest, FixedFramesAdvanceTheClockByTheInterval) {
    const int64_t start = Clock::instance().nowMicros();
    EXPECT_GE(start, Clock::kStartMicros);
    frames(60);
    // The sum must be exact although one interval is not a whole number of microseconds, so the
    // fraction may not be lost from frame to frame.
    EXPECT_EQ(Clock::instance().nowMicros() - start, 1'000'000);
    EXPECT_EQ(director().totalFrames(), 60u);
    EXPECT_FLOAT_EQ(director().deltaTime(), 1.0f / 60);
    director().setAnimationInterval(1.0 / 30);
    frames(3);
    // Three frames at the new interval of 1/30 s add 100,000 microseconds to the first second.
    EXPECT_EQ(Clock::instance().nowMicros() - start, 1'100'000);
}

} // namespace
