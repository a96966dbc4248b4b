#pragma once
// Executes draws into a target's pixels. This is the one place that chooses how a
// draw is computed:
//  - the compositing library (pixman) does every composite it can express:
//    upright, scaled and rotated textured quads with nearest or bilinear
//    sampling, the Porter-Duff operators our blend functions map to, solid and
//    per-channel masks for opacity and tint, clip regions;
//  - when only the blend is beyond it (other factor pairs, the subtract, reverse
//    subtract, min and max equations), it still samples the quad, and our blend
//    kernel combines the result with the target;
//  - our own rasteriser does the rest: triangle meshes with their own texture
//    mapping, per-vertex colours, per-pixel programs, clip-mask recording.
// Results are exact and repeatable: integer arithmetic rounded alike everywhere.
#include "engine/render_command.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace eng {

class RenderContext;

enum class Kernel {
    Skipped,              // nothing to draw (empty, clipped away, invisible blend)
    PixmanComposite,      // the library alone
    PixmanSampleOwnBlend, // the library samples, our kernel blends
    OwnRaster,            // our rasteriser and kernels
};
constexpr int kKernelCount = 4;

struct RenderStats {
    uint64_t passes = 0;
    uint64_t draws = 0;
    uint64_t customDraws = 0;
    std::array<uint64_t, kKernelCount> kernels{};
    uint64_t count(Kernel k) const { return kernels[size_t(k)]; }
};

class CpuBackend {
  public:
    CpuBackend();
    ~CpuBackend();
    CpuBackend(const CpuBackend&) = delete;
    CpuBackend& operator=(const CpuBackend&) = delete;

    // Our kernels for everything, for comparing the two ways in tests and benchmarks.
    void setOwnKernelsOnly(bool on) { ownOnly_ = on; }
    bool ownKernelsOnly() const { return ownOnly_; }

    const RenderStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }
    Kernel lastKernel() const { return last_; }

    // Draws now into the context's target. A quad is four vertices: tl, bl, tr, br.
    void draw(RenderContext& context, const AffineTransform& transform, const Vertex* vertices,
              size_t vertexCount, const uint16_t* indices, size_t indexCount, bool quad,
              const DrawState& state);

    // Told of every draw as it comes, before it is made: the benchmark that
    // replays a frame's draws straight on the compositing library records them.
    using DrawObserver =
        std::function<void(RenderContext& context, const AffineTransform& transform,
                           const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                           size_t indexCount, bool quad, const DrawState& state)>;
    void setDrawObserver(DrawObserver observer) { observer_ = std::move(observer); }

    void countPass() { ++stats_.passes; }
    void countCustom() { ++stats_.customDraws; }

    struct Scratch;

  private:
    bool ownOnly_ = false;
    DrawObserver observer_;
    RenderStats stats_;
    Kernel last_ = Kernel::Skipped;
    std::unique_ptr<Scratch> scratch_;
};

} // namespace eng
