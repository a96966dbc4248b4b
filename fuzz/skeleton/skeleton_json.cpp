// Any bytes as skeleton JSON, read with and without an atlas; then a skeleton is made, every
// skin worn, every animation posed at a few times, and the world and bounds computed.
#include "skeleton/skeleton_json.h"

#include "engine/log.h"
#include "skeleton/animation.h"
#include "skeleton/animation_state.h"
#include "skeleton/atlas.h"
#include "skeleton/draw_batch.h"
#include "skeleton/skeleton.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Parsed on the first call and kept for the whole run, so the pointer given to the reader below
// stays valid across inputs.
const skel::Atlas& atlas() {
    // One upright region and one rotated one, so attachments that name head or body can take
    // either path through the atlas.
    static auto a = skel::Atlas::parse("p.png\nsize: 64, 64\nhead\n  xy: 0, 0\n  size: 8, 8\n"
                                       "body\n  rotate: true\n  xy: 8, 0\n  size: 16, 8\n",
                                       "", {});
    return *a;
}

// Null data, from JSON the reader refused, ends here. The skeleton and the animation state share
// the one data object.
void exercise(const std::shared_ptr<skel::SkeletonData>& data) {
    if (!data) return;
    skel::Skeleton skeleton(data);
    for (const auto& skin : data->skins()) {
        skeleton.setSkin(skin.get());
        skeleton.setSlotsToSetupPose();
    }
    for (const auto& animation : data->animations()) {
        // Before the start, at it, inside, at the end and past it. A duration of 2 gives -1, 0,
        // 0.3, 2 and 4, and only the last two pass t > 1 as true.
        for (float t : {-1.0f, 0.0f, 0.3f, animation->duration(), animation->duration() * 2}) {
            animation->apply(skeleton, t, t > 1, 0.5f, skel::MixBlend::First);
            animation->apply(skeleton, t, false);
        }
        // The world is computed once per animation, from what the ten applies left behind.
        skeleton.updateWorldTransform();
        (void)skeleton.bounds();
    }
    // Tracks, queues, crossfades and playing backwards over the same data.
    skel::AnimationState state(data);
    // Longer than the 0.07 step below, so a crossfade lasts over more than one update.
    state.data().setDefaultMix(0.1f);
    int i = 0;
    for (const auto& animation : data->animations()) {
        // Three tracks are shared in turn: the fourth animation (i = 3) comes back to track 0 and
        // replaces what the first put there.
        state.setAnimation(i % 3, animation.get(), i % 2 == 0);
        state.addAnimation(i % 3, animation.get(), true, i % 2 == 0 ? 0.0f : 0.2f);
        state.addEmptyAnimation(1, 0.05f, 0);
        ++i;
    }
    // The first update has zero time, five go forwards, then the scale turns negative; from step 9
    // the tracks fade to empty.
    for (int f = 0; f < 12; ++f) {
        if (f == 6) state.setTimeScale(-1);
        if (f == 9) state.setEmptyAnimations(0.05f);
        state.update(f == 0 ? 0.0f : 0.07f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
    }
    skel::DrawBatch batch;
    batch.build(skeleton);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    (void)skeleton.bounds();
    // The same batch is built a second time, over what the first build left in it.
    batch.build(skeleton);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet =
        (eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) {}), true);
    (void)quiet;
    std::string_view json(reinterpret_cast<const char*>(data), size);
    skel::SkeletonJson plain(nullptr);
    exercise(plain.read(json));
    skel::SkeletonJson pictured(&atlas());
    // Set before read, so the scale is in force while the JSON is read.
    pictured.setScale(0.5f);
    exercise(pictured.read(json));
    return 0;
}
