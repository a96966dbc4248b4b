#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
using skel::AnimationState;
using skel::EventType;
using skel::Skeleton;
using skel::TrackEntry;

// Setup pose: arm turned 10 degrees, head at (0, 40) showing "head".
constexpr const char* kStateRig = R"({
"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "rotation": 10},
          {"name": "head", "parent": "root", "y": 40}],
"slots": [{"name": "arm", "bone": "arm"}, {"name": "head", "bone": "head", "attachment": "head"}],
"skins": {"default": {"head": {"head": {"width": 4, "height": 4}, "head2": {"width": 8, "height": 8}}}},
"events": {"step": {"string": "plain"}},
"animations": {
  "A": {"bones": {"arm": {"rotate": [{"angle": 60}]}, "head": {"translate": [{"x": 10}]}},
        "slots": {"head": {"attachment": [{"name": "head2"}]}}},
  "B": {"bones": {"arm": {"rotate": [{"angle": 20}]}}},
  "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
           "events": [{"time": 0.25, "name": "step"}, {"time": 0.5, "name": "step", "string": "mid"},
                      {"time": 0.75, "name": "step"}]},
  "nod": {"bones": {"head": {"rotate": [{"angle": 30}], "scale": [{"x": 2, "y": 3}]}}},
  "hidehead": {"slots": {"head": {"attachment": [{"time": 0.5, "name": null}]}}}
}
})";

class StateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data_ = skeltest::readSkeleton(kStateRig);
        ASSERT_TRUE(data_);
        skeleton_ = Skeleton::create(data_);
        state_ = std::make_unique<AnimationState>(data_);
        state_->setListener([this](TrackEntry& e, EventType type, const skel::Event* ev) {
            std::string line = std::to_string(e.trackIndex()) + " " + e.animation().name() + " ";
            switch (type) {
            case EventType::Start:
                line += "start";
                break;
            case EventType::Interrupt:
                line += "interrupt";
                break;
            case EventType::End:
                line += "end";
                break;
            case EventType::Complete:
                line += "complete";
                break;
            case EventType::Dispose:
                line += "dispose";
                break;
            case EventType::Event:
                line += "event " + ev->data->name + " " + ev->stringValue + " " +
                        std::to_string(ev->timelineIndex) + ":" + std::to_string(ev->frameIndex);
                break;
            }
            heard_.push_back(line);
        });
    }
    // One frame as the skeleton node runs it.
    void frame(float dt) {
        state_->update(dt);
        state_->apply(*skeleton_);
        skeleton_->updateWorldTransform();
    }
    float armRotation() { return skeleton_->findBone("arm")->rotation(); }
    skel::BonePose& head() { return skeleton_->findBone("head")->pose(); }
    std::string headAttachment() {
        const skel::Attachment* a = skeleton_->findSlot("head")->attachment();
        return a ? a->name() : "";
    }
    std::vector<std::string> take() { return std::exchange(heard_, {}); }

    std::shared_ptr<skel::SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::vector<std::string> heard_;
};

// The eased fraction of a Bezier from (0,0) to (1,1) at x, found by bisection.
float bezierAt(float x, float cx1, float cy1, float cx2, float cy2) {
    auto coord = [](float t, float c1, float c2) {
        return 3 * (1 - t) * (1 - t) * t * c1 + 3 * (1 - t) * t * t * c2 + t * t * t;
    };
    float lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        float mid = (lo + hi) / 2;
        (coord(mid, cx1, cx2) < x ? lo : hi) = mid;
    }
    return coord((lo + hi) / 2, cy1, cy2);
}

TEST(Curves, ValueAtAQuarterOfTheSpan) {
    struct Case {
        std::string curve;
        float expected; // the value at time 0.5 of keys 0 (value 0) and 2 (value 100)
    };
    const Case cases[] = {
        {"", 25},
        {R"(,"curve":"stepped")", 0},
        // x(t) = t for these control x values, so y(0.25) is exact: 3 (0.75) 0.25^2 + 0.25^3.
        {R"(,"curve":[0.3333333,0,0.6666667,1])", 15.625f},
        {R"(,"curve":[0.25,0.1,0.25,1])", 100 * bezierAt(0.25f, 0.25f, 0.1f, 0.25f, 1)},
        {R"(,"curve":[0.9,0.05,0.95,0.2])", 100 * bezierAt(0.25f, 0.9f, 0.05f, 0.95f, 0.2f)},
        {R"(,"curve":0.25,"c2":0.1,"c3":0.25)", 100 * bezierAt(0.25f, 0.25f, 0.1f, 0.25f, 1)},
    };
    for (const Case& c : cases) {
        std::string json = R"({"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{)"
                           R"("translate":[{"time":0,"x":0)" +
                           c.curve + R"(},{"time":2,"x":100}]}}}}})";
        auto data = skeltest::readSkeleton(json);
        ASSERT_TRUE(data) << c.curve;
        Skeleton skeleton(data);
        data->findAnimation("a")->apply(skeleton, 0.5f, false);
        EXPECT_NEAR(skeleton.bones()[0].x(), c.expected, 2e-3) << c.curve;
        data->findAnimation("a")->apply(skeleton, 2, false);
        EXPECT_FLOAT_EQ(skeleton.bones()[0].x(), 100) << c.curve;
    }
}

TEST_F(StateTest, MixingIntoAnotherAnimationReturnsItsOwnKeysToTheSetupPose) {
    ASSERT_TRUE(state_->data().setMix("A", "B", 0.5f));
    state_->setAnimation(0, "A", true);
    frame(0.1f);
    EXPECT_NEAR(armRotation(), 70, 1e-4);
    EXPECT_NEAR(head().x, 10, 1e-4);

    state_->setAnimation(0, "B", true);
    frame(0.25f);                                                   // half way
    EXPECT_NEAR(armRotation(), 10 + (60 + (20 - 60) * 0.5f), 1e-3); // both key it: blended
    EXPECT_NEAR(head().x, 5, 1e-3); // only A keys it: half way back to the setup pose
    frame(0.25f);
    EXPECT_NEAR(armRotation(), 30, 1e-3);
    EXPECT_FLOAT_EQ(head().x, 0);
    frame(0.1f);
    EXPECT_EQ(state_->getCurrent(0)->mixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(head().x, 0);
    // Keyed only at time 0, both animations last no time: each completes when first shown.
    std::vector<std::string> expected = {"0 A start",  "0 A complete", "0 A interrupt",
                                         "0 B start",  "0 B complete", "0 A end",
                                         "0 A dispose"};
    EXPECT_EQ(take(), expected);
}

TEST_F(StateTest, AttachmentKeysDoNotStickAfterTheMix) {
    state_->data().setDefaultMix(0.2f);
    state_->setAnimation(0, "A", false);
    frame(0.1f);
    EXPECT_EQ(headAttachment(), "head2");
    state_->setAnimation(0, "B", false);
    frame(0.05f); // mixing: the mixed-out entry's attachment goes back to the setup one at once
    EXPECT_EQ(headAttachment(), "head");
    for (int i = 0; i < 10; ++i)
        frame(0.05f);
    EXPECT_EQ(headAttachment(), "head");

    // On an upper track, mixing out to nothing leaves the lower tracks' attachment (here the
    // setup one), and a lower track that keys it keeps its own.
    state_->setAnimation(1, "A", false);
    frame(0.1f);
    EXPECT_EQ(headAttachment(), "head2");
    state_->setEmptyAnimation(1, 0.2f);
    for (int i = 0; i < 10; ++i)
        frame(0.05f);
    EXPECT_EQ(headAttachment(), "head");
    EXPECT_EQ(state_->getCurrent(1), nullptr); // cleared once mixed out
    EXPECT_NEAR(head().x, 0, 1e-5);

    state_->setAnimation(0, "A", true);
    state_->setAnimation(1, "A", false);
    frame(0.1f);
    state_->setEmptyAnimation(1, 0.2f);
    for (int i = 0; i < 10; ++i)
        frame(0.05f);
    EXPECT_EQ(headAttachment(), "head2");
    EXPECT_NEAR(head().x, 10, 1e-4);
}

TEST_F(StateTest, PlayingBackwardsEndsAtTheFirstFrame) {
    // As the skeleton node plays an animation in reverse: forwards to just before the end,
    // then at time scale -1.
    TrackEntry* walk = state_->setAnimation(0, "walk", false);
    ASSERT_NE(walk, nullptr);
    frame(walk->animation().duration() - 0.01f);
    EXPECT_NEAR(armRotation(), 10 + 90 * 0.99f, 1e-3);
    take();
    state_->setTimeScale(-1);
    float last = armRotation();
    for (int i = 0; i < 120; ++i) {
        frame(1 / 60.0f);
        EXPECT_LE(armRotation(), last + 1e-5f);
        last = armRotation();
    }
    EXPECT_FLOAT_EQ(armRotation(), 10);
    std::vector<std::string> expected = {"0 walk event step plain 1:2", "0 walk event step mid 1:1",
                                         "0 walk event step plain 1:0", "0 walk complete"};
    EXPECT_EQ(take(), expected);

    // Looping backwards wraps from the start to the end.
    state_->setTimeScale(1);
    walk = state_->setAnimation(0, "walk", true);
    frame(walk->animation().duration() * 10000 - 0.01f);
    frame(0); // the entry it replaced leaves
    state_->setTimeScale(-1);
    take();
    for (int i = 0; i < 60; ++i)
        frame(1 / 60.0f);
    EXPECT_NEAR(armRotation(), 10 + 90 * 0.99f, 0.05f);
    auto heard = take();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[3], "0 walk complete");

    // Playing forwards again.
    state_->setTimeScale(1);
    walk = state_->setAnimation(0, "walk", false);
    frame(0.5f);
    EXPECT_NEAR(armRotation(), 10 + 45, 1e-3);
}

TEST_F(StateTest, EventsCarryTheirIndexAndFireEachLoop) {
    state_->setAnimation(0, "walk", true);
    frame(0);
    frame(0.6f);
    frame(0.7f); // passes the end: the third key, the loop's completion, then the first key again
    std::vector<std::string> expected = {
        "0 walk start",
        "0 walk event step plain 1:0",
        "0 walk event step mid 1:1",
        "0 walk event step plain 1:2",
        "0 walk complete",
        "0 walk event step plain 1:0",
    };
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(state_->getCurrent(0)->loopCount(), 1);
    EXPECT_NEAR(state_->getCurrent(0)->animationTime(), 0.3f, 1e-4);
}

TEST_F(StateTest, QueuedAnimationsStartAfterTheOneBefore) {
    state_->data().setMix("walk", "B", 0.25f);
    EXPECT_EQ(state_->setAnimation(0, "nothing", false), nullptr);
    EXPECT_EQ(state_->addAnimation(0, "nothing", false, 0), nullptr);
    {
        testsupport::LogCapture log;
        EXPECT_EQ(state_->setAnimation(-1, "walk", false), nullptr);
        EXPECT_EQ(state_->setAnimation(skel::AnimationState::kMaxTracks, "walk", false), nullptr);
        EXPECT_EQ(log.count("is outside"), 2u);
    }

    state_->setAnimation(0, "walk", false);
    TrackEntry* b = state_->addAnimation(0, "B", true, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->delay(), 1 - 0.25f); // the end of walk less the mix
    frame(0.5f);
    EXPECT_EQ(state_->getCurrent(0)->animation().name(), "walk");
    frame(0.3f);
    EXPECT_EQ(state_->getCurrent(0), b);
    EXPECT_NEAR(b->trackTime(), 0.05, 1e-5);
    EXPECT_EQ(b->mixingFrom()->animation().name(), "walk");

    // A looping entry hands over at the end of its current loop (a delay <= 0 adds to that);
    // a positive delay counts from the start of the entry before.
    state_->setAnimation(1, "walk", true);
    frame(1.3f);
    TrackEntry* nod = state_->addAnimation(1, "nod", false, -0.1f);
    ASSERT_NE(nod, nullptr);
    EXPECT_NEAR(nod->delay(), 1.9, 1e-5);
    frame(0.5f);
    EXPECT_EQ(state_->getCurrent(1)->animation().name(), "walk");
    frame(0.15f);
    EXPECT_EQ(state_->getCurrent(1), nod);
    TrackEntry* b2 = state_->addAnimation(1, "B", false, 0.3f);
    EXPECT_FLOAT_EQ(b2->delay(), 0.3f);

    // A positive delay on an empty track waits before starting.
    TrackEntry* later = state_->addAnimation(2, "nod", false, 0.5f);
    frame(0.3f);
    EXPECT_FLOAT_EQ(later->trackTime(), 0);
    frame(0.3f);
    EXPECT_NEAR(later->trackTime(), 0.1, 1e-5);
}

TEST_F(StateTest, TracksLayerUpwardsWithAlphaTimeScalesAndPause) {
    state_->setAnimation(0, "B", true);
    TrackEntry* upper = state_->setAnimation(3, "A", true);
    upper->setAlpha(0.5f);
    frame(0.1f);
    // Track 3 mixes half of A over track 0's B; what only track 3 keys mixes with the setup pose.
    EXPECT_NEAR(armRotation(), 10 + (20 + 60) / 2.0f, 1e-3);
    EXPECT_NEAR(head().x, 5, 1e-4);

    // Six tracks at once, each posing its own part.
    state_->clearTracks();
    skeleton_->setToSetupPose();
    const char* names[] = {"walk", "nod", "B", "walk", "nod", "walk"};
    for (int t = 0; t <= 5; ++t)
        ASSERT_NE(state_->setAnimation(t, names[t], true), nullptr) << t;
    EXPECT_EQ(state_->trackCount(), 6);
    frame(0.5f);
    EXPECT_NEAR(armRotation(), 10 + 45, 1e-3); // track 5's walk is on top
    EXPECT_NEAR(skeleton_->findBone("head")->rotation(), 30, 1e-4);

    // Time scales of the state and of an entry multiply; 0 pauses one track.
    state_->clearTracks();
    TrackEntry* walk = state_->setAnimation(0, "walk", false);
    walk->setTimeScale(0.5f);
    state_->setTimeScale(2);
    frame(0.2f);
    EXPECT_NEAR(walk->trackTime(), 0.2, 1e-6);
    walk->setTimeScale(0);
    frame(0.2f);
    EXPECT_NEAR(walk->trackTime(), 0.2, 1e-6);
    EXPECT_NEAR(armRotation(), 10 + 18, 1e-3);
    walk->setTrackTime(0.9);
    walk->setTimeScale(1);
    state_->setTimeScale(1);
    take();
    frame(0.2f);
    EXPECT_TRUE(walk->isComplete());
    EXPECT_EQ(take(), std::vector<std::string>{"0 walk complete"});
}

TEST_F(StateTest, ListenersMayChangeTracksWhileHearing) {
    int ends = 0;
    state_->setListener([&](TrackEntry& e, EventType type, const skel::Event*) {
        if (type == EventType::End && e.animation().name() == "walk" && ++ends < 5)
            state_->setAnimation(0, "walk", false); // would recurse if heard inside the state
        if (type == EventType::Start) heard_.push_back(e.animation().name());
    });
    state_->setAnimation(0, "walk", false);
    frame(0.1f);
    state_->setAnimation(0, "B", false);
    frame(0.1f); // walk mixes out (at once: no mix duration)
    EXPECT_EQ(ends, 0);
    frame(0.1f); // and leaves
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(state_->getCurrent(0)->animation().name(), "walk");
    EXPECT_EQ(heard_, (std::vector<std::string>{"walk", "B", "walk"}));

    TrackEntry* entry = state_->getCurrent(0);
    std::weak_ptr<TrackEntry> handle = entry->handle();
    std::vector<EventType> own;
    entry->setListener(
        [&](TrackEntry&, EventType type, const skel::Event*) { own.push_back(type); });
    state_->clearTrack(0);
    EXPECT_TRUE(handle.expired());
    EXPECT_EQ(own, (std::vector<EventType>{EventType::End, EventType::Dispose}));
}

TEST_F(StateTest, GameWrittenScaleSurvivesAnimationsThatDoNotKeyIt) {
    state_->setAnimation(0, "walk", true);
    skeleton_->findBone("head")->setScaleY(0.95f);
    for (int i = 0; i < 5; ++i)
        frame(0.1f);
    EXPECT_FLOAT_EQ(skeleton_->findBone("head")->scaleY(), 0.95f);
    // Keyed scale multiplies the setup scale.
    state_->setAnimation(1, "nod", false);
    frame(0.1f);
    EXPECT_FLOAT_EQ(skeleton_->findBone("head")->scaleY(), 3);
    EXPECT_NEAR(skeleton_->findBone("head")->worldScaleY(), 3, 1e-5);
}

TEST_F(StateTest, EmptyAnimationsAndTrackEnd) {
    state_->setAnimation(0, "A", true);
    frame(0.1f);
    state_->setEmptyAnimation(0, 0.4f);
    frame(0.2f);
    EXPECT_NEAR(head().x, 5, 1e-3);
    frame(0.2f);
    EXPECT_FLOAT_EQ(head().x, 0);
    EXPECT_NEAR(armRotation(), 10, 1e-4);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(state_->getCurrent(0), nullptr);

    // Mixing in from nothing.
    state_->setEmptyAnimation(0, 0);
    TrackEntry* a = state_->addAnimation(0, "A", true, 0);
    a->setMixDuration(0.5f);
    frame(0);
    frame(0.25f);
    EXPECT_NEAR(head().x, 5, 1e-3);

    // An entry queued to go empty later.
    state_->setAnimation(1, "nod", false);
    TrackEntry* out = state_->addEmptyAnimation(1, 0.2f, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->isEmptyAnimation());
    EXPECT_FLOAT_EQ(out->delay(), 0 - 0.2f);
}

TEST_F(StateTest, PosingSkeletonsOfOtherDataIsRefused) {
    auto other = skeltest::readSkeleton(R"({"bones":[{"name":"root"}]})");
    Skeleton stranger(other);
    state_->setAnimation(0, "walk", true);
    state_->update(0.1f);
    testsupport::LogCapture log;
    EXPECT_FALSE(state_->apply(stranger));
    EXPECT_TRUE(log.contains("other data"));
    EXPECT_TRUE(state_->apply(*skeleton_));
}

TEST_F(StateTest, AttachmentKeysKeepAReplacementOfTheSameAttachment) {
    skel::Slot* head = skeleton_->findSlot("head");
    ASSERT_TRUE(skeleton_->replaceSlotRegion(*head, skel::TextureRegion::whole(nullptr, 16, 16)));
    const skel::Attachment* replacement = head->attachment();
    state_->data().setDefaultMix(0.2f);
    state_->setAnimation(0, "A", false);
    frame(0.1f);
    EXPECT_EQ(headAttachment(), "head2");
    state_->setAnimation(0, "B", false);
    frame(0.1f);
    EXPECT_EQ(headAttachment(), "head"); // the setup attachment again, from the skin
    ASSERT_TRUE(skeleton_->replaceSlotRegion(*head, skel::TextureRegion::whole(nullptr, 16, 16)));
    replacement = head->attachment();
    state_->setAnimation(0, "hidehead", false);
    frame(0.3f); // before the key: the setup attachment, which the replacement stands for
    EXPECT_EQ(head->attachment(), replacement);
    frame(0.3f);
    EXPECT_EQ(head->attachment(), nullptr);
}

} // namespace
