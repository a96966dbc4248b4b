// Playing, queueing, mixing and reversing animations through the node, with the callbacks.
#include "engine/scene.h"
#include "framework/kv_skeleton_animation.h"
#include "skeleton/animation.h"
#include "skeleton_fixture.h"

#include <string>
#include <vector>

namespace {
using frameworktest::KVSkeletonTest;

// Each test plays animations on one node built from the fixture's skeleton and reads the result in
// two ways: bone poses show which time has been applied, and the log shows which callbacks ran and
// in what order. Time moves only through explicit update() calls, so every expected value can be
// worked out by hand.
class TrackTest : public KVSkeletonTest {
  protected:
    // The base SetUp runs first, before json() and atlas() are used. The listeners sit on the node
    // rather than on one entry, so they hear the entries of whichever track a test uses.
    void SetUp() override {
        KVSkeletonTest::SetUp();
        node = KVSkeletonAnimation::createWithFile(json(), atlas());
        ASSERT_TRUE(node);
        // Builds one listener per label. The inner lambda keeps only the pointer to the label,
        // which stays valid because the callers pass string literals. A line reads "start:walk".
        auto note = [this](const char* what) {
            return [this, what](skel::TrackEntry& e) {
                log.push_back(std::string(what) + ":" + e.animation().name());
            };
        };
        node->setStartListener(note("start"));
        node->setInterruptListener(note("interrupt"));
        node->setEndListener(note("end"));
        node->setCompleteListener(note("complete"));
        node->setDisposeListener(note("dispose"));
        // Events log four parts, as in "event:walk:step:left". An event with no text still gets
        // its last colon, which is why wave's event is expected as "event:wave:hit:".
        node->setEventListener([this](skel::TrackEntry& e, const skel::Event& ev) {
            log.push_back("event:" + e.animation().name() + ":" + ev.data->name + ":" +
                          ev.stringValue);
        });
    }
    // Walk turns the hip evenly from 0 to 30 degrees in one second, so the angle doubles as a
    // clock: 15 degrees means walk is applied at 0.5 s.
    float hipRotation() const { return node->findBone("hip")->rotation(); }
    float hipY() const { return node->findBone("hip")->y(); }

    eng::RefPtr<KVSkeletonAnimation> node;
    std::vector<std::string> log;
};

// The updates add up to 0.5 + 0.3 + 0.3 = 1.1 s, so the step across walk's end at 1.0 leaves 0.1 s
// for idle. That remainder must be carried over, or the hip would not yet be 2 above its base
// height of 20.
TEST_F(TrackTest, PlayThenQueueGivesTheCallbacksInOrder) {
    ASSERT_TRUE(node->playAnimation("walk", false));
    ASSERT_TRUE(node->addAnimation("idle", true));
    EXPECT_EQ(node->getPlayingAnimationName(), "walk");
    node->update(0.5f);
    EXPECT_NEAR(hipRotation(), 15, 1e-3);
    node->update(0.3f);
    EXPECT_EQ(node->getPlayingAnimationName(), "walk");
    node->update(0.3f); // walk ends at 1.0; idle takes over and has played 0.1 s
    EXPECT_EQ(node->getPlayingAnimationName(), "idle");
    EXPECT_TRUE(node->isAnimationLoop());
    EXPECT_NEAR(hipY(), 20 + 2, 1e-3);
    node->update(0.5f);

    // The queued entry interrupts the one it follows, which then completes its last loop and
    // leaves the track.
    const std::vector<std::string> expected = {
        "start:walk",     "event:walk:step:left", "event:walk:step:right",
        "interrupt:walk", "start:idle",           "complete:walk",
        "end:walk",       "dispose:walk",         "complete:idle",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(node->getAnimationName(), "idle");
}

TEST_F(TrackTest, MixingBlendsBothAnimationsForTheMixDuration) {
    // The two overloads cover a single pair and a list. Only walk to wave is set by the first, so
    // the 0.4 s read from the wave entry below must come from that call.
    node->setAnimationMix("walk", "wave", 0.4f);
    node->setAnimationMix(std::vector<std::string>{"idle", "blink", "nothing"}, 0.25f);
    node->playAnimation("walk", true);
    node->update(0.5f); // hip turned 15 degrees
    // Dropping the lines from walk's first half second leaves only what the change of animation
    // causes.
    log.clear();
    skel::TrackEntry* wave = node->playAnimation("wave", false);
    ASSERT_TRUE(wave);
    EXPECT_FLOAT_EQ(wave->mixDuration(), 0.4f);
    node->update(0.2f);
    // Halfway through the mix the hip, keyed only by walk, is halfway back to its setup pose.
    EXPECT_GT(hipRotation(), 3);
    // Walk keeps advancing while it is mixed out: at 0.7 s it would turn the hip 21 degrees, and
    // half of that is about 10.5. The wide bounds accept this without fixing the exact mixing
    // curve.
    EXPECT_LT(hipRotation(), 15);
    node->update(0.3f);
    EXPECT_NEAR(hipRotation(), 0, 1e-3);
    EXPECT_NEAR(node->findBone("arm")->rotation(), 90 + 40, 1e-3);
    node->update(0.1f); // the mixed-out entry leaves the track
    // Walk was interrupted at 0.5 s and goes on running during the mix, so it reaches 1.0 s and
    // reports a completed loop although wave is already current. Its end and dispose come only
    // once the mix is over.
    const std::vector<std::string> expected = {"interrupt:walk",  "start:wave",    "complete:walk",
                                               "event:wave:hit:", "complete:wave", "end:walk",
                                               "dispose:walk"};
    EXPECT_EQ(log, expected);

    // Pairs of every listed name, both ways; unknown names add nothing.
    auto playShown = [&](const char* name) {
        // Each entry is advanced a little before the next call, so the following animation
        // replaces one that has really played. The mix duration belongs to the new entry and
        // depends on which animation it follows.
        skel::TrackEntry* e = node->playAnimation(name, true);
        node->update(0.01f);
        return e->mixDuration();
    };
    // This first call only puts idle on the track, and its own mix is not checked. The three after
    // it test blink after idle, idle after blink, and walk after idle, a pair that was never set
    // and so gets 0.
    playShown("idle");
    EXPECT_FLOAT_EQ(playShown("blink"), 0.25f);
    EXPECT_FLOAT_EQ(playShown("idle"), 0.25f);
    EXPECT_FLOAT_EQ(playShown("walk"), 0.0f);
}

// The two animations key different bones, so both show in full at 0.25 s: walk gives 30 x 0.25 =
// 7.5 degrees on the hip, and wave has raised the arm from 90 to 110.
TEST_F(TrackTest, TracksPlayOverEachOtherAndStopOneByOne) {
    node->playAnimation("walk", true, 0);
    node->playAnimation("wave", true, 1);
    node->update(0.25f);
    EXPECT_NEAR(hipRotation(), 7.5f, 1e-3);
    EXPECT_NEAR(node->findBone("arm")->rotation(), 110, 1e-3);
    EXPECT_EQ(node->getPlayingAnimationName(1), "wave");
    EXPECT_EQ(node->getAnimationName(1), "wave");

    // Stopping track 1 must leave track 0 playing. An emptied track gives an empty playing name
    // and counts as completed, so code waiting for completion does not hang on it.
    node->stopAnimation(1);
    EXPECT_EQ(node->getPlayingAnimationName(1), "");
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));
    EXPECT_EQ(node->getAnimationName(1), "wave"); // what was last started stays recorded
    EXPECT_EQ(node->getPlayingAnimationName(0), "walk");
    node->stopAllAnimation();
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_FALSE(node->isAnimationLoop(0));
    // Asking about a track that was never used is allowed and gives an empty name.
    EXPECT_EQ(node->getPlayingAnimationName(7), "");
}

// A failed lookup returns null before anything is touched: walk stays current, and no interrupt or
// start is logged. The log is cleared after walk begins because its start callback runs inside
// playAnimation().
TEST_F(TrackTest, UnknownAnimationsChangeNothing) {
    node->playAnimation("walk", false);
    log.clear();
    EXPECT_EQ(node->playAnimation("fly", true), nullptr);
    EXPECT_EQ(node->addAnimation("fly", true), nullptr);
    EXPECT_EQ(node->playAnimationReverse("fly", false), nullptr);
    EXPECT_EQ(node->getPlayingAnimationName(), "walk");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->getAnimation("fly"), nullptr);
    EXPECT_EQ(node->getEvent("fly"), nullptr);
    EXPECT_TRUE(node->getAnimation("walk"));
    EXPECT_EQ(node->getEvent("step")->stringValue, "left");
}

// Completion is worked out from where the entry stands and is not a flag that stays set. An empty
// track counts as completed, 0.99 s of walk does not, 1.01 s does, and seeking back to 0.25 s
// makes it unfinished again.
TEST_F(TrackTest, CompletionFollowsTheEntrysTime) {
    EXPECT_TRUE(node->isSkeletonAniCompleted());
    skel::TrackEntry* walk = node->playAnimation("walk", false);
    EXPECT_FALSE(node->isSkeletonAniCompleted());
    node->update(0.99f);
    EXPECT_FALSE(node->isSkeletonAniCompleted());
    node->update(0.02f);
    EXPECT_TRUE(node->isSkeletonAniCompleted());

    node->seekAnimation(walk, 0.25f);
    EXPECT_FALSE(node->isSkeletonAniCompleted());
    node->pauseAnimation(walk);
    node->update(1);
    EXPECT_DOUBLE_EQ(walk->trackTime(), 0.25);
    // The second argument is the entry's speed: 0.25 s of updates at speed 2 moves it 0.5 s, from
    // 0.25 to 0.75.
    node->resumeAnimation(walk, 2);
    node->update(0.25f);
    EXPECT_DOUBLE_EQ(walk->trackTime(), 0.75);

    node->pauseAllAnimation();
    node->update(1);
    EXPECT_DOUBLE_EQ(walk->trackTime(), 0.75);
    // The node's speed multiplies the entry's and does not replace it. The entry still runs at 2,
    // so 0.1 s x 0.5 x 2 = 0.1 s, giving 0.85. Had resuming reset the entry's speed to 1, the
    // result would be 0.80.
    node->resumeAllAnimation(0.5f);
    node->update(0.1f);
    EXPECT_NEAR(walk->trackTime(), 0.85, 1e-6);
}

// Reverse play starts 0.01 s before the end and makes the node's time scale negative. The pose is
// applied at once: without an update the hip is already at 30 x 0.99 = 29.7 degrees. Running past
// the beginning holds the first pose.
TEST_F(TrackTest, ReversePlayStartsAtTheEndAndRunsBackwards) {
    skel::TrackEntry* walk = node->playAnimationReverse("walk", false);
    ASSERT_TRUE(walk);
    EXPECT_NEAR(walk->trackTime(), 0.99, 1e-5);
    EXPECT_FLOAT_EQ(node->timeScale(), -1);
    EXPECT_NEAR(hipRotation(), 29.7f, 1e-3);
    node->update(0.49f);
    EXPECT_NEAR(hipRotation(), 15, 1e-3);
    node->update(1);
    EXPECT_NEAR(hipRotation(), 0, 1e-3);

    // Looping: far enough from the start to run backwards for a long time.
    skel::TrackEntry* loop = node->playAnimationReverse("walk", true);
    EXPECT_NEAR(loop->trackTime(), 10000 - 0.01, 1e-2);
    // 9999.99 - 2.5 = 9997.49, which is 0.49 s into a loop, so the hip should be at about 14.7
    // degrees.
    node->update(2.5f);
    EXPECT_NEAR(hipRotation(), 30 * (1 - 0.51f), 0.05f);

    // Playing again runs forwards.
    node->playAnimation("walk", false);
    EXPECT_FLOAT_EQ(node->timeScale(), 1);
    node->update(0.5f);
    EXPECT_NEAR(hipRotation(), 15, 1e-3);
}

// An empty text matches the event whatever its text and gives the first one, at 0.25 s. Timeline
// -1 searches all of the animation's timelines, while another number looks only in that one.
// Anything not found gives -1, which cannot be mistaken for a real time.
TEST_F(TrackTest, EventTimesByNameTextAndTimeline) {
    struct Case {
        const char *animation, *event, *text;
        int timeline;
        float time;
    } cases[] = {
        {"walk", "step", "", -1, 0.25f},     {"walk", "step", "right", -1, 0.75f},
        {"walk", "step", "left", -1, 0.25f}, {"walk", "step", "up", -1, -1.0f},
        {"walk", "hit", "", -1, -1.0f},      {"wave", "hit", "", -1, 0.5f},
        {"fly", "step", "", -1, -1.0f},      {"walk", "step", "", 0, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(node->getAnimationEventTime(c.animation, c.event, c.text, c.timeline),
                        c.time)
            << c.animation << " " << c.event << " " << c.text << " " << c.timeline;
    // Walk's event timeline comes after its rotate timeline.
    EXPECT_FLOAT_EQ(node->getAnimationEventTime("walk", "step", "right", 1), 0.75f);
}

// One update of a full second crosses both events and the end, so the log also shows that they are
// reported in time order. For each of them the entry's own listener runs first. Setting a listener
// on a null entry is accepted and has no effect.
TEST_F(TrackTest, EntryListenersHearTheirEntryBeforeTheNode) {
    skel::TrackEntry* walk = node->playAnimation("walk", false);
    log.clear();
    node->setTrackCompleteListener(walk, [this](skel::TrackEntry&) { log.push_back("mine"); });
    node->setTrackEventListener(walk, [this](skel::TrackEntry&, const skel::Event& e) {
        log.push_back("my " + e.stringValue);
    });
    node->setTrackEndListener(nullptr, [this](skel::TrackEntry&) { log.push_back("never"); });
    node->update(1.0f);
    const std::vector<std::string> expected = {"my left",  "event:walk:step:left",
                                               "my right", "event:walk:step:right",
                                               "mine",     "complete:walk"};
    EXPECT_EQ(log, expected);
}

// Removing the node from its parent inside a callback drops the last reference while update() is
// still on the stack. The node therefore has to stay alive until that update returns, and must be
// gone afterwards.
TEST_F(TrackTest, AListenerMayRemoveTheNodeDuringAFrame) {
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    KVSkeletonAnimation* raw = nullptr;
    {
        eng::AutoreleasePool pool;
        raw = KVSkeletonAnimation::createWithFile(json(), atlas());
        ASSERT_TRUE(raw);
        scene->addChild(raw);
    } // now only the scene holds it
    eng::WeakPtr<KVSkeletonAnimation> alive(raw);
    // The listener captures the plain pointer on purpose: a counted one would keep the node alive
    // and hide the case being tested. Past this update only the weak pointer may be asked about
    // the node.
    raw->setCompleteListener([raw](skel::TrackEntry&) { raw->removeFromParent(); });
    raw->playAnimation("walk", false);
    raw->update(1.5f); // must not touch freed memory (ASan)
    EXPECT_EQ(scene->childrenCount(), 0u);
    EXPECT_FALSE(alive);
}

} // namespace
