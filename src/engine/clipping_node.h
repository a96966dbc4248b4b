#pragma once
// Draws its children only where its stencil node draws: where the stencil's
// colour has an alpha above the threshold (every pixel it covers for a
// threshold of 1, the default), or only outside that when inverted. Without a
// visible stencil nothing is drawn, unless inverted (then everything is).
//
// The stencil is not a child: it is drawn with the clipping node's transform and
// takes part in its life cycle. Clipping works on pixels, so it looks the same in
// the frame and in render textures (captures).
#include "engine/node.h"

namespace eng {

class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    Node* stencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    float alphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               uint32_t parentFlags) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

  private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

} // namespace eng
