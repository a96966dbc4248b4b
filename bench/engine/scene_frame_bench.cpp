// One engine frame over a tree of 10,000 nodes with 2,000 running actions
// (scheduler, action manager, visit computing the transforms), beside the
// floor measured in the same run: a flat loop computing the same 10,000 affine
// transforms from an array. The two take turns chunk by chunk, so machine
// noise hits both alike; "ratio" is frame time over floor time.
//
// Argument 0: the actions move leaves only (a typical scene: most nodes keep
// their transform). Argument 1: 100 of the actions move the group nodes, so
// every node's world transform changes every frame.
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/view.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using namespace eng;

constexpr int kGroups = 100;
constexpr int kPerGroup = 99; // 100 groups + 9,900 leaves = 10,000 nodes
constexpr int kActions = 2000;
constexpr int kFrames = 600;
constexpr int kChunk = 20;

struct FlatNode {
    Vec2 position;
    Vec2 anchorInPoints;
    float scaleX = 1, scaleY = 1, rotation = 0;
    int parent = -1;
};

// The same arithmetic a node does for its local transform.
AffineTransform localTransform(const FlatNode& n) {
    float cx = 1, sx = 0;
    if (n.rotation != 0) {
        float r = -degreesToRadians(n.rotation);
        cx = std::cos(r);
        sx = std::sin(r);
    }
    float x =
        n.position.x + cx * -n.anchorInPoints.x * n.scaleX + -sx * -n.anchorInPoints.y * n.scaleY;
    float y =
        n.position.y + sx * -n.anchorInPoints.x * n.scaleX + cx * -n.anchorInPoints.y * n.scaleY;
    return {cx * n.scaleX, sx * n.scaleX, -sx * n.scaleY, cx * n.scaleY, x, y};
}

ActionInterval* leafAction(int i) {
    switch (i % 4) {
    case 0:
    case 1:
        return Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0}));
    case 2:
        return RotateBy::create(1, 90);
    default:
        return Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.0f));
    }
}

void BM_SceneFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool groupsMove = state.range(0) != 0;
    Director& director = Director::instance();
    director.reset();
    director.view().setFrameSize({768, 1024});
    director.view().setDesignResolutionSize(768, 1024, ResolutionPolicy::ShowAll);

    Renderer renderer;
    std::vector<FlatNode> flat;
    flat.reserve(kGroups * (kPerGroup + 1));
    {
        AutoreleasePool pool;
        Scene* scene = Scene::create();
        int actions = 0;
        for (int g = 0; g < kGroups; ++g) {
            Node* group = Node::create();
            group->setPosition(static_cast<float>(g % 10) * 70, static_cast<float>(g / 10) * 100);
            scene->addChild(group);
            const int groupIndex = static_cast<int>(flat.size());
            flat.push_back({group->position(), {}, 1, 1, 0, -1});
            if (groupsMove && actions < kActions) {
                group->runAction(RepeatForever::create(leafAction(0)));
                ++actions;
            }
            for (int i = 0; i < kPerGroup; ++i) {
                Node* leaf = Node::create();
                leaf->setContentSize({8, 8});
                leaf->setAnchorPoint({0.5f, 0.5f});
                leaf->setPosition(static_cast<float>(i % 10) * 7, static_cast<float>(i / 10) * 10);
                group->addChild(leaf, i % 3);
                flat.push_back({leaf->position(), leaf->anchorPointInPoints(), 1, 1,
                                (i % 4 == 2) ? 30.0f : 0.0f, groupIndex});
                // Spread the leaf actions evenly over the leaves.
                const int leafNumber = g * kPerGroup + i;
                const int leafActions = kActions - (groupsMove ? kGroups : 0);
                const int totalLeaves = kGroups * kPerGroup;
                if (leafNumber * leafActions / totalLeaves !=
                    (leafNumber + 1) * leafActions / totalLeaves) {
                    leaf->runAction(RepeatForever::create(leafAction(actions)));
                    ++actions;
                }
            }
        }
        director.runWithScene(scene);
        director.setRenderHook(
            [&renderer](Scene& s) { s.visit(renderer, AffineTransform::identity(), 0); });
        director.advanceFixedFrames(2); // the scene is running and visited once
        state.counters["actions"] =
            static_cast<double>(director.actionManager().totalActionCount());
    }

    std::vector<AffineTransform> world(flat.size());
    float wobble = 0;
    for (auto _ : state) {
        Clock::duration oursTime{}, floorTime{};
        for (int done = 0; done < kFrames; done += kChunk) {
            auto t0 = Clock::now();
            for (int f = 0; f < kChunk; ++f)
                director.advanceFixedFrames(1);
            auto t1 = Clock::now();
            for (int f = 0; f < kChunk; ++f) {
                // Inputs change every frame so nothing is hoisted out of the loop.
                wobble += 0.01f;
                flat[0].position.x = wobble;
                for (size_t i = 0; i < flat.size(); ++i) {
                    AffineTransform local = localTransform(flat[i]);
                    world[i] = flat[i].parent < 0
                                   ? local
                                   : world[static_cast<size_t>(flat[i].parent)] * local;
                }
                benchmark::DoNotOptimize(world.data());
            }
            auto t2 = Clock::now();
            oursTime += t1 - t0;
            floorTime += t2 - t1;
        }
        double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / kFrames;
        double floorUs = std::chrono::duration<double, std::micro>(floorTime).count() / kFrames;
        state.counters["us_per_frame"] = oursUs;
        state.counters["floor_us_per_frame"] = floorUs;
        state.counters["ratio"] = oursUs / floorUs;
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    director.reset();
}
BENCHMARK(BM_SceneFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
