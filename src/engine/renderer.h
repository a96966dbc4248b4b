#pragma once
// The draw list. Visiting the scene hands the renderer commands (textured quads,
// triangle meshes, custom draws), each with its global z-order; they collect per
// target and run when the renderer is flushed, sorted by global z (stable, so
// equal z keeps the visit order), through the CPU backend.
//
// Targets nest: begin(target) opens a target, and what is added until the
// matching end() is drawn into it. An ended target waits for flush(), which runs
// every ended target in the order they ended (a render texture drawn during a
// frame is therefore finished before the frame that shows it). beginWithClear
// and clear fill the target before its commands run.
//
// A node draws like this (positions in node space, transform = node to world):
//     renderer.addQuad(globalZ, nodeToWorld, quad, {texture, blend, program, uniforms});
//     renderer.addTriangles(globalZ, nodeToWorld, vertices, indices, state);
//     renderer.addCustom(globalZ, [](eng::RenderContext& context) { ... });
// and a frame or a render texture is drawn like this:
//     renderer.beginWithClear(target, {0, 0, 0, 0});
//     scene->visit(renderer, identity, flags);
//     renderer.end();
//     renderer.flush();
//     eng::Image picture = target->readImage(); // upright
#include "engine/cpu_backend.h"
#include "engine/render_command.h"
#include "engine/render_target.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace eng {

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Commands, into the innermost open target. Vertex data is copied.
    void addQuad(float globalZ, const AffineTransform& transform, const Quad& quad,
                 const DrawState& state);
    void addTriangles(float globalZ, const AffineTransform& transform,
                      std::span<const Vertex> vertices, std::span<const uint16_t> indices,
                      const DrawState& state);
    void addCustom(float globalZ, CustomDraw draw);

    // ---- Targets
    void begin(RenderTarget* target);
    // The clear colour is written as given (components 0..1).
    void beginWithClear(RenderTarget* target, Color4F clearColor);
    void end();
    // A target cleared on its own (queued like begin-with-clear then end).
    void clear(RenderTarget* target, Color4F color);
    RenderTarget* currentTarget() const;
    int openTargets() const { return int(open_.size()); }

    // Runs every ended target's commands, in the order the targets ended.
    void flush();
    // Commands waiting in ended and open targets.
    size_t pendingCommands() const;

    CpuBackend& backend() { return backend_; }
    const RenderStats& stats() const { return backend_.stats(); }

  private:
    struct Command {
        float z;
        enum class Kind : uint8_t { Quad, Triangles, Custom } kind;
        uint32_t first, count;           // vertices
        uint32_t firstIndex, indexCount; // triangles only
        uint32_t payload;                // state index, or custom draw index
        AffineTransform transform;
    };
    struct Pass {
        RefPtr<RenderTarget> target;
        std::optional<Color4B> clear;
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        std::vector<DrawState> states;
        std::vector<CustomDraw> customs;
        void reset();
    };

    Pass* openPass(const char* what);
    uint32_t stateIndex(Pass& pass, const DrawState& state);
    void execute(Pass& pass);
    std::unique_ptr<Pass> takePass();

    CpuBackend backend_;
    std::vector<std::unique_ptr<Pass>> open_;
    std::deque<std::unique_ptr<Pass>> ended_;
    std::vector<std::unique_ptr<Pass>> spare_; // reused, to keep their memory
    std::vector<uint32_t> order_;
    bool flushing_ = false;
    bool warnedNoTarget_ = false;
};

} // namespace eng
