// Any bytes as a layout file of the older format: the loader builds what it can
// (its node kinds, sprite-frame sheets, skeletons from their custom property,
// the keyframe animations), every node is looked up, every animation is played
// with the clock running, and a file that cannot be built gives a null layout
// and a log line.
#include "framework/kv_layer_json_1x.h"
#include "layout_stage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static layoutfuzz::Stage stage;
    KVLayerJson* layout = stage.load(stage.write(data, size));
    if (!layout) return 0;
    layoutfuzz::Stage::lookUpAll(layout);
    layout->playAllAnimation(false);
    layoutfuzz::Stage::frames(5);
    layout->playAllAnimation(true);
    layoutfuzz::Stage::frames(5);
    layout->stopAllAnimation();
    (void)layout->isAnimationPlaying("");
    layoutfuzz::Stage::drop(layout);
    return 0;
}
