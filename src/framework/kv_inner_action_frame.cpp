/*
 * Supplies the two steps of the engine's inner action frame that need framework types: making a
 * copy and finding the timeline to take as template.
 */
#include "framework/kv_inner_action_frame.h"

#include "framework/kv_action_timeline.h"
#include "framework/kv_layer_json.h"

KVInnerActionFrame* KVInnerActionFrame::create() {
    auto* frame = new KVInnerActionFrame();
    frame->autorelease();
    return frame;
}

KVInnerActionFrame* KVInnerActionFrame::clone() const {
    KVInnerActionFrame* copy = create();
    cloneInto(*copy);
    return copy;
}

eng::ActionTimeline* KVInnerActionFrame::templateFor(eng::Node* node) const {
    // A null node fails the cast too and gives null.
    auto* layout = dynamic_cast<KVLayerJson*>(node);
    return layout ? layout->getActionTimeline() : nullptr;
}
