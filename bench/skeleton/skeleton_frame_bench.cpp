// One frame of a skeleton (animation state update, apply, world transforms) for a rig of 60
// bones and 40 slots with two tracks mixing, beside the floor measured in the same run: the
// same 60 bone matrix products (local matrix from rotation and scale, times the parent's) in a
// flat loop. Counters: ratio = ours / floor (goal: at most 4). A second benchmark runs 100 such
// skeletons beside one: scale = the cost of 100 / the cost of one (goal: at most 105).
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBones = 60;
constexpr int kSlots = 40;
constexpr float kFrame = 1 / 60.0f;

// Chains of six bones hanging from the root; animations key every bone's rotation with eased
// keys, a third of the bones' translation or scale, and an upper-track animation 20 bones.
std::string rigJson() {
    auto parentOf = [](int i) { return (i - 1) % 6 == 0 ? 0 : i - 1; };
    std::string j = R"({"bones":[{"name":"b0"})";
    for (int i = 1; i < kBones; ++i)
        j += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" +
             std::to_string(parentOf(i)) + R"(","x":10,"rotation":)" + std::to_string(i * 3) +
             (i % 10 == 5 ? R"(,"inheritScale":false)" : "") + "}";
    j += R"(],"slots":[)";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? "," : "") + R"({"name":"s)" + std::to_string(i) + R"(","bone":"b)" +
             std::to_string(i + 1) + R"(","attachment":"a"})";
    j += R"(],"skins":{"default":{)";
    for (int i = 0; i < kSlots; ++i)
        j += std::string(i ? "," : "") + R"("s)" + std::to_string(i) +
             R"(":{"a":{"width":16,"height":16}})";
    j += "}}";
    auto rotate = [](int keys, float amplitude, int phase) {
        std::string r = R"("rotate":[)";
        for (int k = 0; k < keys; ++k)
            r += std::string(k ? "," : "") + R"({"time":)" + std::to_string(k / float(keys - 1)) +
                 R"(,"angle":)" + std::to_string(amplitude * std::sin(k + phase)) +
                 R"(,"curve":[0.25,0,0.75,1]})";
        return r + "]";
    };
    auto animation = [&](const std::string& name, int first, int count, int keys, float amplitude,
                         const char* extra) {
        std::string a = R"(")" + name + R"(":{"bones":{)";
        for (int i = first; i < first + count; ++i) {
            a += std::string(i > first ? "," : "") + R"("b)" + std::to_string(i) + R"(":{)" +
                 rotate(keys, amplitude, i);
            if (extra && i % 3 == 0) a += std::string(",") + extra;
            a += "}";
        }
        return a + "}}";
    };
    j += R"(,"animations":{)";
    j += animation("walk", 0, kBones, 5, 30,
                   R"("translate":[{"time":0,"x":0},{"time":0.5,"x":4},{"time":1,"x":0}])");
    j += "," + animation("run", 0, kBones, 4, 45,
                         R"("scale":[{"time":0,"x":1},{"time":0.5,"x":1.2,"y":0.9},{"time":1}])");
    j += "," + animation("wave", 20, 20, 3, 60, nullptr);
    return j + "}}";
}

std::shared_ptr<skel::SkeletonData> rigData() {
    static std::shared_ptr<skel::SkeletonData> data = [] {
        skel::SkeletonJson reader(nullptr);
        auto d = reader.read(rigJson());
        if (!d) std::fprintf(stderr, "bench rig: %s\n", reader.error().c_str());
        return d;
    }();
    return data;
}

// A skeleton with its state: track 0 walks, track 1 runs over it at half strength; with
// `crossfade`, track 0 is also in an endless crossfade from the wave into the walk.
struct Puppet {
    std::unique_ptr<skel::Skeleton> skeleton;
    skel::AnimationState state;
    explicit Puppet(bool crossfade, float start)
        : skeleton(skel::Skeleton::create(rigData())), state(rigData()) {
        if (crossfade) {
            state.data().setMix("wave", "walk", 1e6f);
            state.setAnimation(0, "wave", true);
            frame(start);
        }
        state.setAnimation(0, "walk", true);
        state.setAnimation(1, "run", true)->setAlpha(0.5f);
        frame(start);
    }
    void frame(float dt) {
        state.update(dt);
        state.apply(*skeleton);
        skeleton->updateWorldTransform();
    }
};

// The floor: the bones' matrix products alone, parents first, in flat arrays.
struct FlatBones {
    std::vector<int> parent;
    std::vector<float> x, y, rotation, scaleX, scaleY, a, b, c, d, wx, wy;
    FlatBones() {
        const auto& bones = rigData()->bones();
        for (const auto& bone : bones) {
            parent.push_back(bone.parent);
            x.push_back(bone.x);
            y.push_back(bone.y);
            rotation.push_back(bone.rotation);
            scaleX.push_back(bone.scaleX);
            scaleY.push_back(bone.scaleY);
        }
        size_t n = bones.size();
        for (auto* v : {&a, &b, &c, &d, &wx, &wy})
            v->assign(n, 0.0f);
    }
    void frame() {
        for (size_t i = 0; i < parent.size(); ++i) {
            rotation[i] += 0.5f; // a changing pose, as the animations give
            float r = rotation[i] * 3.14159265f / 180;
            float co = std::cos(r), s = std::sin(r);
            float la = co * scaleX[i], lc = s * scaleX[i], lb = -s * scaleY[i], ld = co * scaleY[i];
            int p = parent[i];
            if (p < 0) {
                a[i] = la, b[i] = lb, c[i] = lc, d[i] = ld, wx[i] = x[i], wy[i] = y[i];
                continue;
            }
            float pa = a[p], pb = b[p], pc = c[p], pd = d[p];
            wx[i] = pa * x[i] + pb * y[i] + wx[p];
            wy[i] = pc * x[i] + pd * y[i] + wy[p];
            a[i] = pa * la + pb * lc;
            b[i] = pa * lb + pb * ld;
            c[i] = pc * la + pd * lc;
            d[i] = pc * lb + pd * ld;
        }
    }
};

using Clock = std::chrono::steady_clock;
double nanos(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

void BM_SkeletonFrameBesideFloor(benchmark::State& state) {
    const bool crossfade = state.range(0) != 0;
    constexpr int kChunk = 200; // the two loops take turns, so machine noise hits both alike
    Puppet puppet(crossfade, 0.3f);
    FlatBones flat;
    Clock::duration ours{}, floor{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kChunk; ++i)
            puppet.frame(kFrame);
        auto t1 = Clock::now();
        for (int i = 0; i < kChunk; ++i)
            flat.frame();
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(puppet.skeleton->bones().back().worldX());
        benchmark::DoNotOptimize(flat.wx.back());
        ours += t1 - t0;
        floor += t2 - t1;
    }
    double frames = static_cast<double>(state.iterations()) * kChunk;
    state.counters["ours_ns"] = nanos(ours) / frames;
    state.counters["floor_ns"] = nanos(floor) / frames;
    state.counters["ratio"] = nanos(ours) / nanos(floor);
    state.SetLabel(crossfade ? "track 0 crossfading, track 1 over it" : "track 1 over track 0");
}
BENCHMARK(BM_SkeletonFrameBesideFloor)->Arg(0)->Arg(1);

void BM_HundredSkeletonsBesideOne(benchmark::State& state) {
    std::vector<std::unique_ptr<Puppet>> crowd;
    for (int i = 0; i < 100; ++i)
        crowd.push_back(std::make_unique<Puppet>(false, 0.01f * i));
    Puppet one(false, 0.37f);
    Clock::duration hundred{}, single{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (auto& p : crowd)
            p->frame(kFrame);
        auto t1 = Clock::now();
        for (int i = 0; i < 100; ++i) // as many frames of one skeleton, to time it as finely
            one.frame(kFrame);
        auto t2 = Clock::now();
        hundred += t1 - t0;
        single += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["hundred_us"] = nanos(hundred) / n / 1000;
    state.counters["one_us"] = nanos(single) / n / 100 / 1000;
    state.counters["scale"] = 100 * nanos(hundred) / nanos(single);
}
BENCHMARK(BM_HundredSkeletonsBesideOne);

} // namespace
