/*
 * Turns the runs of a DrawBatch into triangle commands for the renderer. draw goes through the
 * runs in order, works out blend function and byte colour for each, and gathers vertices and
 * indices in two member buffers. Runs share a command until the texture or blend changes or the
 * vertex limit is reached; then flush sends what was gathered and empties the buffers. The last
 * flush leaves them empty for the next call.
 */
#include "skeleton/skeleton_drawer.h"

#include "engine/renderer.h"
#include "engine/texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skel {
namespace {

// Clamps first and then rounds: 0.5 becomes 128, and 1.2 becomes 255.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

eng::BlendFunc blendFuncFor(BlendMode mode, bool premultipliedPicture) {
    using namespace eng::gl;
    // A premultiplied picture already carries alpha in its colours, so the source factor must not
    // apply it a second time.
    const uint32_t src = premultipliedPicture ? kOne : kSrcAlpha;
    switch (mode) {
    case BlendMode::Additive:
        return {src, kOne};
    case BlendMode::Multiply:
        return {kDstColor, kOneMinusSrcAlpha};
    case BlendMode::Screen:
        return {kOne, kOneMinusSrcColor};
    case BlendMode::Normal:
        break;
    }
    return {src, kOneMinusSrcAlpha};
}

int SkeletonDrawer::draw(eng::Renderer& renderer, float globalZ,
                         const eng::AffineTransform& nodeToWorld, const DrawBatch& batch,
                         const DrawOptions& options) {
    const eng::Color4F& tint = options.tint;
    int commands = 0;
    eng::DrawState state;
    bool open = false;
    auto flush = [&] {
        // A group whose triangles were all left out sends nothing and is not counted.
        if (open && !indices_.empty())
            renderer.addTriangles(globalZ, nodeToWorld, vertices_, indices_, state), ++commands;
        vertices_.clear();
        indices_.clear();
        open = false;
    };

    for (const DrawRun& run : batch.runs) {
        // Page pictures that are not engine textures (or none at all) draw nothing.
        auto* texture = dynamic_cast<eng::Texture*>(run.rendererObject);
        if (!texture || run.vertexCount == 0 || run.indexCount == 0) continue;
        const bool premultiplied = texture->hasPremultipliedAlpha();
        const eng::BlendFunc blend = blendFuncFor(run.blend, premultiplied);

        // Run colours are premultiplied; a straight picture takes the straight colour.
        const float alpha = run.color.a * tint.a;
        if (alpha <= 0) continue;
        eng::Color4B color;
        if (premultiplied) {
            // The tint is straight, so its colours take its alpha here to match the premultiplied
            // run colour.
            color = {toByte(run.color.r * tint.r * tint.a), toByte(run.color.g * tint.g * tint.a),
                     toByte(run.color.b * tint.b * tint.a), toByte(alpha)};
        } else {
            // Undoes the premultiplication: red 0.25 at alpha 0.5 gives un = 2 and a straight red
            // of 0.5.
            const float un = run.color.a > 0 ? 1.0f / run.color.a : 0.0f;
            color = {toByte(run.color.r * un * tint.r), toByte(run.color.g * un * tint.g),
                     toByte(run.color.b * un * tint.b), toByte(alpha)};
        }

        // Indices have 16 bits. With at most 65535 vertices in a shared command, base plus a run's
        // index is at most 65534. A longer run opens a command of its own, where base is 0 and its
        // indices fit unchanged.
        const bool same =
            open && state.texture.get() == texture && state.blend == blend &&
            vertices_.size() + run.vertexCount <= std::numeric_limits<uint16_t>::max();
        if (!same) {
            flush();
            state.texture = texture;
            state.blend = blend;
            state.program = options.program;
            state.uniforms = options.uniforms;
            open = true;
        }
        // Run indices count from the run's first vertex: index 2 becomes 102 when 100 vertices are
        // already gathered.
        const auto base = static_cast<uint32_t>(vertices_.size());
        for (uint32_t i = 0; i < run.vertexCount; ++i) {
            const DrawVertex& v = batch.vertices[run.firstVertex + i];
            vertices_.push_back({{v.x, v.y}, {v.u, v.v}, color});
        }
        // Whole triangles only; one with an index past the run's vertices is left out.
        const uint16_t* tri = batch.indices.data() + run.firstIndex;
        for (uint32_t i = 0; i + 3 <= run.indexCount; i += 3, tri += 3) {
            if (tri[0] >= run.vertexCount || tri[1] >= run.vertexCount || tri[2] >= run.vertexCount)
                continue;
            for (int k = 0; k < 3; ++k)
                indices_.push_back(static_cast<uint16_t>(base + tri[k]));
        }
    }
    flush();
    return commands;
}

} // namespace skel
