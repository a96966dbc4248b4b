// Any bytes as a layout file of the current format: the loader builds what it
// can (every node kind, nested layouts, the timeline), every node is looked up,
// every range is played with the clock running, and a file that cannot be
// built gives a null layout and a log line.
#include "framework/kv_action_timeline.h"
#include "layout_stage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static layoutfuzz::Stage stage;
    KVLayerJson* layout = stage.load(stage.write(data, size));
    if (!layout) return 0;
    layoutfuzz::Stage::lookUpAll(layout);
    if (KVActionTimeline* timeline = layout->getActionTimeline()) {
        std::vector<std::string> names;
        for (const auto& info : timeline->animationInfos())
            names.push_back(info.name);
        for (const auto& name : names) {
            (void)layout->getAnimationDuration(name);
            layout->playAnimationOnly(name, true, false);
            layoutfuzz::Stage::frames(2);
            layout->playAnimationFramesOnly(name, false, true);
            layoutfuzz::Stage::frames(2);
            if (KVActionTimeline* copy = layout->playAnimation(name, true, false)) {
                copy->setPositionFrameOffset({3, 4});
                copy->setFirstKeyframePosition();
                copy->setKeyframePosition(1, {5, 6});
            }
            layoutfuzz::Stage::frames(3);
        }
        layout->playAllAnimation(true, true);
        layoutfuzz::Stage::frames(5);
        layout->playAnimationRelative(layout, "", true, false);
        layoutfuzz::Stage::frames(2);
        layout->stopAllAnimation();
    }
    layoutfuzz::Stage::drop(layout);
    return 0;
}
