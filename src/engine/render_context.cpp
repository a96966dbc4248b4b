/*
 * Holds the drawing state for one target and forwards draws to the backend together with itself,
 * so the backend can read that state. Changes to the scissor or the mask stack end in updateClip,
 * which rebuilds the clip region from both. A mask starts as one byte per pixel in beginClipMask,
 * becomes a region in endClipMask, and stays on the stack until popClipMask. The clear path skips
 * the backend and the masks and writes pixels directly.
 */
#include "engine/render_context.h"

#include "engine/cpu_backend.h"
#include "engine/log.h"
#include "engine/render_clip_state.h"

#include <algorithm>
#include <cmath>

namespace eng {

RenderContext::RenderContext(CpuBackend& backend, RenderTarget& target)
    : backend_(&backend), target_(&target), clip_(std::make_unique<ClipState>()) {
    updateClip();
}

RenderContext::~RenderContext() = default;

void RenderContext::setBlendEquation(BlendEquation equation) {
    // An unknown value selects Add, even if another equation was set before.
    if (!isBlendEquation(uint32_t(equation))) {
        ENG_WARN("Renderer", "unknown blend equation 0x%x, keeping add", unsigned(equation));
        equation = BlendEquation::Add;
    }
    equation_ = equation;
}

void RenderContext::setScissorEnabled(bool enabled) {
    scissorEnabled_ = enabled;
    updateClip();
}

void RenderContext::setScissorBox(ScissorBox box) {
    scissor_ = box;
    updateClip();
}

ScissorBox RenderContext::scissorBoxForPoints(const Rect& rect) const {
    const Projection& p = projection();
    Vec2 o = p.toDevice(rect.origin);
    // Position and size are truncated separately. With scale 2 and origin x 10, a rect at x 15.3
    // and 20.2 wide gives x 10 (from 10.6) and width 40 (from 40.4), so the right edge lands on 50
    // although the exact edge is 51.
    return {int(o.x), int(o.y), int(rect.size.width * p.scale), int(rect.size.height * p.scale)};
}

namespace {

// The scissor box (when enabled) in stored pixel coordinates, within the target.
raster::PixelBox scissorPixels(const RenderTarget& target, bool enabled, ScissorBox box) {
    const int w = target.pixelsWide(), h = target.pixelsHigh();
    raster::PixelBox bounds{0, 0, w, h};
    if (!enabled) return bounds;
    const int bw = std::max(0, box.width), bh = std::max(0, box.height);
    raster::PixelBox s{box.x, box.y, box.x + bw, box.y + bh};
    // The box counts y from the bottom, so top-first storage needs it mirrored: with h 100, y 10
    // and height 20, the stored rows are 70 up to, not including, 90.
    if (!target.storedBottomRowFirst()) s = {box.x, h - box.y - bh, box.x + bw, h - box.y};
    return bounds.intersect(s);
}

} // namespace

void RenderContext::updateClip() {
    ClipState& c = *clip_;
    c.bounds = {0, 0, target_->pixelsWide(), target_->pixelsHigh()};
    c.region = pixmanx::Region(scissorPixels(*target_, scissorEnabled_, scissor_));
    // The innermost mask is enough, because endClipMask has already intersected it with the one
    // around it.
    if (!c.masks.empty()) c.region.intersect(c.masks.back());
}

bool RenderContext::beginClipMask(float alphaThreshold, bool inverted) {
    if (clip_->recording) {
        ENG_WARN("Renderer", "a clip mask is already being recorded");
        return false;
    }
    ClipState::Recording r;
    r.width = target_->pixelsWide();
    r.marks.assign(size_t(r.width) * target_->pixelsHigh(), 0);
    // A threshold of 1 or more cannot be exceeded by an alpha, so it is kept as a separate flag.
    // Below that, the fraction is scaled to a byte and rounded down: 0.5 becomes 127.
    r.everyPixel = !(alphaThreshold < 1);
    r.threshold = uint8_t(std::clamp(std::floor(alphaThreshold * 255.0f), 0.0f, 255.0f));
    r.inverted = inverted;
    clip_->recording = std::move(r);
    return true;
}

void RenderContext::endClipMask() {
    ClipState& c = *clip_;
    if (!c.recording) {
        ENG_WARN("Renderer", "endClipMask without beginClipMask");
        return;
    }
    ClipState::Recording r = std::move(*c.recording);
    c.recording.reset();
    std::vector<pixman_box32_t> boxes;
    const int h = target_->pixelsHigh();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = r.marks.data() + size_t(y) * r.width;
        // Each run of marked pixels in a row becomes one box, with exclusive right and bottom
        // edges. Marks 0 1 1 0 1 in row 3 give {1, 3, 3, 4} and {4, 3, 5, 4}. Rows are already in
        // storage order, so no flip is needed.
        for (int x = 0; x < r.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int start = x;
            while (x < r.width && row[x])
                ++x;
            boxes.push_back({start, y, x, y + 1});
        }
    }
    pixmanx::Region mask;
    mask.setBoxes(boxes);
    // Inversion has to precede the intersection: done afterwards, it would let in pixels that the
    // surrounding mask excludes.
    if (r.inverted) mask.invertWithin(c.bounds);
    if (!c.masks.empty()) mask.intersect(c.masks.back());
    c.masks.push_back(std::move(mask));
    updateClip();
}

void RenderContext::popClipMask() {
    if (clip_->masks.empty()) {
        ENG_WARN("Renderer", "popClipMask without a clip mask");
        return;
    }
    clip_->masks.pop_back();
    updateClip();
}

int RenderContext::clipMaskDepth() const {
    return int(clip_->masks.size());
}

bool RenderContext::isRecordingClipMask() const {
    return clip_->recording.has_value();
}

void RenderContext::drawQuad(const AffineTransform& transform, const Quad& quad,
                             const DrawState& state) {
    const Vertex v[4] = {quad.tl, quad.bl, quad.tr, quad.br};
    backend_->draw(*this, transform, v, 4, nullptr, 0, true, state);
}

void RenderContext::drawTriangles(const AffineTransform& transform,
                                  std::span<const Vertex> vertices,
                                  std::span<const uint16_t> indices, const DrawState& state) {
    backend_->draw(*this, transform, vertices.data(), vertices.size(), indices.data(),
                   indices.size(), false, state);
}

void RenderContext::clear(Color4B color) {
    // Like a clear on a graphics card: the scissor box applies, clip masks do not.
    raster::PixelBox box = scissorPixels(*target_, scissorEnabled_, scissor_);
    if (box.empty()) return;
    Image& image = pixels();
    // Red goes in the lowest byte and alpha in the highest, with no premultiplying here: (255,
    // 128, 0, 255) becomes 0xFF0080FF.
    const uint32_t word = uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 |
                          uint32_t(color.a) << 24;
    for (int y = box.y0; y < box.y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.row(y));
        std::fill(row + box.x0, row + box.x1, word);
    }
}

} // namespace eng
