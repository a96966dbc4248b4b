#pragma once
// The state of drawing into one target while the command list runs: the blend
// equation, the scissor box and the clip masks, as a graphics card keeps them
// between draws. Custom draw commands receive it; they may change the state for
// the commands after them, or draw at once.
#include "engine/blend.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/render_command.h"
#include "engine/render_target.h"

#include <cstdint>
#include <memory>
#include <span>

namespace eng {

class CpuBackend;

// Whole device pixels, y up from the target's bottom edge (the GL convention).
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const ScissorBox&) const = default;
};

class RenderContext {
  public:
    RenderContext(CpuBackend& backend, RenderTarget& target);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    RenderTarget& target() const { return *target_; }
    const Projection& projection() const { return target_->projection(); }
    // Design points to stored pixel coordinates of the target.
    AffineTransform pointsToStorage() const { return target_->pointsToStorage(); }
    // The target's pixels as stored, for commands that paint themselves.
    Image& pixels() { return target_->texture()->pixelsForWriting(); }

    BlendEquation blendEquation() const { return equation_; }
    void setBlendEquation(BlendEquation equation);

    bool isScissorEnabled() const { return scissorEnabled_; }
    void setScissorEnabled(bool enabled);
    ScissorBox scissorBox() const { return scissor_; }
    void setScissorBox(ScissorBox box);
    // A rectangle in design points as a scissor box, through the projection and
    // truncated to whole pixels as the GL API does.
    ScissorBox scissorBoxForPoints(const Rect& rect) const;

    // Clipping by what is drawn (a stencil): the draws between beginClipMask and
    // endClipMask mark the pixels where their colour's alpha is above the threshold
    // (every covered pixel for a threshold of 1 or more) instead of painting; later
    // draws stay inside the marked pixels (outside them when inverted) until
    // popClipMask. Masks nest: each one narrows the one around it.
    bool beginClipMask(float alphaThreshold = 1, bool inverted = false);
    void endClipMask();
    void popClipMask();
    int clipMaskDepth() const;
    bool isRecordingClipMask() const;

    // Draw at once, with the current state.
    void drawQuad(const AffineTransform& transform, const Quad& quad, const DrawState& state);
    void drawTriangles(const AffineTransform& transform, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices, const DrawState& state);
    // Sets every pixel inside the scissor box (when enabled) to the colour, as a
    // clear does: no blending, no clip masks.
    void clear(Color4B color);

    struct ClipState; // the backend's view of the clipping
    ClipState& clipState() { return *clip_; }

  private:
    void updateClip();

    CpuBackend* backend_;
    RefPtr<RenderTarget> target_;
    BlendEquation equation_ = BlendEquation::Add;
    bool scissorEnabled_ = false;
    ScissorBox scissor_;
    std::unique_ptr<ClipState> clip_;
};

} // namespace eng
