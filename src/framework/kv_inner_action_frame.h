#pragma once
// KVInnerActionFrame: the keyframe of a layout timeline that starts the
// animation of a nested layout (see eng::InnerActionFrame for what it plays).
// The template it copies is the nested KVLayerJson's own timeline; any other
// node it is bound to is left alone.
#include "engine/inner_action_frame.h"

class KVInnerActionFrame : public eng::InnerActionFrame {
  public:
    static KVInnerActionFrame* create();
    // The type, the single frame index, the range or the name, and the base
    // properties (autoreleased).
    KVInnerActionFrame* clone() const override;

  protected:
    KVInnerActionFrame() = default;
    eng::ActionTimeline* templateFor(eng::Node* node) const override;
};
