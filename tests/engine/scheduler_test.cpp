/*
 * Checks which callbacks the scheduler runs, in which frame and in what order, by stepping the
 * director by hand. The fixture keeps one node in a running scene, and its recorder job stores the
 * director's frame number, so timing is compared in whole frames instead of wall time. A frame
 * lasts 1/60 s, which makes 0.5 s equal to 30 frames. Updates, keyed jobs and work queued from
 * threads surface only while frames() runs, so expectations follow such a call.
 */
#include "engine/director.h"
#include "engine/scheduler.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace eng;
using enginetest::EngineTest;
using enginetest::ProbeNode;

class SchedulerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        // The member is a plain pointer; being a child of the scene is what keeps the node alive
        // while frames run.
        scene->addChild(node);
    }
    Scheduler& scheduler() { return director().scheduler(); }
    Scene* scene = nullptr;
    Node* node = nullptr;
    std::vector<int> runFrames;
    // A job that records the frame it ran in.
    SchedulerJob recorder() {
        // The job captures the fixture, and the number it stores is absolute. Tests subtract the
        // frame they scheduled in to get relative values.
        return [this](float) { runFrames.push_back(static_cast<int>(director().totalFrames())); };
    }
};

// Any engine object can be a target, like the audio engine.
struct Service : Ref {
    int updates = 0;
    void update() { ++updates; }
};

TEST_F(SchedulerTest, UpdatesRunByPriorityAlsoForHiddenNodesAndNotWhenPaused) {
    ProbeNode* late = ProbeNode::make("late", &log);
    ProbeNode* early = ProbeNode::make("early", &log);
    ProbeNode* middle = ProbeNode::make("middle", &log);
    for (Node* n : {late, early, middle})
        scene->addChild(n);
    // The nodes were added as late, early, middle, so the expected order can only come from the
    // priorities: -5, then 0 for the plain scheduleUpdate(), then 5.
    late->scheduleUpdateWithPriority(5);
    early->scheduleUpdateWithPriority(-5);
    middle->scheduleUpdate();
    middle->setVisible(false);
    // Drops whatever the nodes logged while being set up, so that exactly one frame is compared.
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"early:update", "middle:update", "late:update"}));
    EXPECT_FLOAT_EQ(middle->lastDt, 1.0f / 60);

    log.clear();
    middle->pause();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"early:update", "late:update"}));
    middle->resume();
    early->unscheduleUpdate();
    log.clear();
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"middle:update", "late:update"}));

    RefPtr<Service> service = RefPtr<Service>::adopt(new Service);
    Service* s = service.get();
    // The job holds a plain pointer on purpose: a captured RefPtr would keep the object alive and
    // reset() below would not destroy it. The pointer dangles after that, so the scheduler must
    // not call the job again.
    scheduler().scheduleUpdate(s, 0, [s](float) { s->update(); });
    frames(3);
    EXPECT_EQ(service->updates, 3);
    // A target that dies without unscheduling is skipped, not called.
    service.reset();
    frames(2);
}

TEST_F(SchedulerTest, KeyedJobsHonourDelayIntervalAndRepeat) {
    struct Case {
        const char* name;
        // Zero means every tick. Without a delay the first run comes after one full interval: 0.5
        // s gives frames 30 and 60.
        float interval;
        // Counts the runs after the first, so 2 means three runs in all.
        unsigned repeat;
        // When set, it replaces the wait before the first run: 0.5 s and then 0.25 s steps give
        // frames 30, 45 and 60.
        float delay;
        std::vector<int> expected; // frames counted from the one that scheduled
    };
    const Case cases[] = {
        {"once, no delay: next tick", 0, 0, 0, {1}},
        {"once after 2 s", 0, 0, 2.0f, {120}},
        {"every frame, 3 runs", 0, 2, 0, {1, 2, 3}},
        {"delay then interval", 0.25f, 2, 0.5f, {30, 45, 60}},
        {"interval without delay", 0.5f, 1, 0, {30, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runFrames.clear();
        const int start = static_cast<int>(director().totalFrames());
        node->schedule(recorder(), c.interval, c.repeat, c.delay, "job");
        // Longer than the slowest case, which runs at frame 120, so each job has finished and
        // freed the key before the next case uses it.
        frames(200);
        std::vector<int> relative;
        for (int f : runFrames)
            relative.push_back(f - start);
        EXPECT_EQ(relative, c.expected);
        EXPECT_FALSE(node->isScheduled("job"));
    }

    // Forever, until unscheduled.
    runFrames.clear();
    node->schedule(recorder(), 0.1f, "forever");
    frames(60);
    // 60 frames are one second, which holds ten intervals of 0.1 s.
    EXPECT_EQ(runFrames.size(), 10u);
    EXPECT_TRUE(node->isScheduled("forever"));
    node->unschedule("forever");
    frames(30);
    EXPECT_EQ(runFrames.size(), 10u);
}

TEST_F(SchedulerTest, JobsReplacedOrUnscheduledFromInsideTheirCallback) {
    int first = 0, second = 0;
    // A one-shot that replaces itself with a repeating job under the same key.
    node->scheduleOnce(
        [&](float) {
            ++first;
            // The key is taken over while its old job is still running. Repeat 3 gives four runs,
            // all within the ten frames below.
            node->schedule([&](float) { ++second; }, 0, 3, 0, "k");
        },
        0, "k");
    frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "the replacement starts counting next frame";
    EXPECT_TRUE(node->isScheduled("k")) << "the finished one-shot did not take its successor along";
    frames(10);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 4);
    EXPECT_FALSE(node->isScheduled("k"));

    // A repeating job that unschedules itself on its third run.
    int runs = 0;
    node->schedule(
        [&](float) {
            if (++runs == 3) node->unschedule("self");
        },
        "self");
    frames(10);
    EXPECT_EQ(runs, 3);

    // Unscheduling another target's job, and all of one's own jobs, from a callback.
    Node* other = Node::create();
    scene->addChild(other);
    int otherRuns = 0;
    other->schedule([&](float) { ++otherRuns; }, "other");
    // Which of the two targets runs first within a tick is left open, so the other job may run
    // once before it is dropped, but not twice.
    node->scheduleOnce([&](float) { other->unscheduleAllCallbacks(); }, 0, "killer");
    frames(5);
    EXPECT_LE(otherRuns, 1);
    EXPECT_FALSE(other->isScheduled("other"));
}

TEST_F(SchedulerTest, NodeJobsAreDroppedAtCleanupAndWhenTheNodeDies) {
    int runs = 0;
    int alive = 0;
    ProbeNode* doomed = nullptr;
    {
        // This pool drains at the closing brace and drops the reference held for create(). The
        // scene's reference is then the only one, so removeFromParent() below really destroys the
        // node.
        AutoreleasePool pool;
        doomed = ProbeNode::make("doomed", nullptr, &alive);
        scene->addChild(doomed);
    }
    doomed->schedule([&](float) { ++runs; }, "tick");
    doomed->scheduleUpdate();
    frames(1);
    EXPECT_EQ(runs, 1);
    doomed->removeFromParent(); // the last reference: cleanup, then gone
    EXPECT_EQ(alive, 0);
    frames(3);
    EXPECT_EQ(runs, 1);

    // A node that is only retained elsewhere keeps no jobs after cleanup.
    RefPtr<Node> kept = Node::create();
    scene->addChild(kept);
    kept->schedule([&](float) { ++runs; }, "tick");
    // The RefPtr keeps the node alive, but cleanup has dropped its job. Adding it to the scene
    // again does not bring the job back, so the count stays at 1.
    kept->removeFromParentAndCleanup(true);
    scene->addChild(kept);
    frames(3);
    EXPECT_EQ(runs, 1);
}

TEST_F(SchedulerTest, WorkQueuedFromOtherThreadsRunsOnTheEngineThread) {
    constexpr int kThreads = 4, kEach = 250;
    std::atomic<int> done{0};
    int ran = 0; // touched only on this thread, by the queued work
    const std::thread::id engineThread = std::this_thread::get_id();
    bool allOnEngineThread = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                scheduler().runOnEngineThread([&] {
                    ++ran;
                    allOnEngineThread =
                        allOnEngineThread && std::this_thread::get_id() == engineThread;
                });
            done.fetch_add(1);
        });
    // Frames run while the workers are still adding, so the queue is filled and emptied at the
    // same time.
    while (done.load() < kThreads)
        frames(1);
    for (auto& w : workers)
        w.join();
    // The last items may have arrived after the final tick of the loop had taken its batch; one
    // more tick picks them up.
    frames(1);
    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_TRUE(allOnEngineThread);
    EXPECT_EQ(scheduler().queuedWorkCount(), 0u);

    // Work queued by queued work waits for the next tick.
    int stage = 0;
    scheduler().runOnEngineThread([&] {
        stage = 1;
        scheduler().runOnEngineThread([&] { stage = 2; });
    });
    frames(1);
    EXPECT_EQ(stage, 1);
    frames(1);
    EXPECT_EQ(stage, 2);
}

} // namespace
