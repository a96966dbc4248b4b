#pragma once
// Turns what a posed skeleton draws (draw_batch.h) into renderer commands: textured triangle
// meshes in the node's space, coloured by the slot colours times a tint (the node's displayed
// colour and opacity), blended by each slot's blend mode.
//
// Page pictures that are engine textures are drawn; runs without one draw nothing. Consecutive
// runs with the same texture and blend go to the renderer as one mesh.
//
//     skel::DrawBatch batch;
//     batch.build(skeleton);
//     drawer.draw(renderer, globalZ, nodeToWorld, batch, {tint});
#include "engine/math.h"
#include "engine/program.h"
#include "engine/render_command.h"
#include "skeleton/draw_batch.h"
#include "skeleton/skeleton_data.h"

#include <cstdint>
#include <vector>

namespace eng {
class Renderer;
}

namespace skel {

// The blend function of a slot's blend mode for a picture with premultiplied or straight alpha.
eng::BlendFunc blendFuncFor(BlendMode mode, bool premultipliedPicture);

struct DrawOptions {
    // Multiplies every run's colour (straight, components 0..1).
    eng::Color4F tint{1, 1, 1, 1};
    // An optional program for every run, with its uniforms.
    eng::Program* program = nullptr;
    eng::Uniforms* uniforms = nullptr;
};

class SkeletonDrawer {
  public:
    // Adds the batch's runs to the renderer in draw order. Answers how many commands it added.
    int draw(eng::Renderer& renderer, float globalZ, const eng::AffineTransform& nodeToWorld,
             const DrawBatch& batch, const DrawOptions& options = {});

  private:
    std::vector<eng::Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

} // namespace skel
