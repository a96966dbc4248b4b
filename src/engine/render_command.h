#pragma once
// What a node hands the renderer while the scene is visited. These structures
// know nothing of nodes: positions are in the node's own space, and the command
// carries the node-to-world transform with it.
#include "engine/blend.h"
#include "engine/math.h"
#include "engine/program.h"
#include "engine/ref.h"
#include "engine/texture.h"

#include <cstdint>
#include <functional>

namespace eng {

class RenderContext;

struct Vertex {
    Vec2 position; // node space, design points
    Vec2 texCoord; // normalised: (0, 0) is the texture's first stored texel's corner
    Color4B color; // multiplies the texture colour, channel by channel (opacity in alpha)
};

// A sprite's four corners.
struct Quad {
    Vertex tl, bl, tr, br;
};

// How a draw is coloured and blended.
struct DrawState {
    RefPtr<Texture> texture; // null: the vertex colours alone
    BlendFunc blend = BlendFunc::premultipliedAlpha();
    RefPtr<Program> program;   // null: texture times vertex colour
    RefPtr<Uniforms> uniforms; // values and mask texture for the program; may be null

    bool operator==(const DrawState& o) const {
        return texture.get() == o.texture.get() && blend == o.blend &&
               program.get() == o.program.get() && uniforms.get() == o.uniforms.get();
    }
};

// A node drawing with its own function when the command list reaches it. It may
// change the context's state (blend equation, scissor, clip masks), draw at once
// through the context, or touch the target's pixels.
using CustomDraw = std::function<void(RenderContext& context)>;

} // namespace eng
