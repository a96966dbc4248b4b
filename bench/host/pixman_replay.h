#pragma once
// The floor of a frame: the draws the renderer made, recorded as they came
// (the backend's draw observer), composited again straight on pixman into
// images of the same sizes. Each textured quad is one transformed composite
// (nearest or bilinear as its texture says, with a solid mask for its colour),
// each triangle of a mesh one triangle composite through its own mapping, each
// target cleared once a frame (into a scratch image of the target's size). It
// is what the frame must at least cost to draw.
#include "engine/cpu_backend.h"
#include "engine/ref.h"
#include "engine/render_command.h"

#include <pixman.h>

#include <map>
#include <utility>
#include <vector>

namespace eng {
class RenderTarget;
class Texture;
} // namespace eng

namespace hostbench {

class PixmanReplay {
  public:
    PixmanReplay() = default;
    ~PixmanReplay();
    PixmanReplay(const PixmanReplay&) = delete;
    PixmanReplay& operator=(const PixmanReplay&) = delete;

    // Records the draws of a backend from now on.
    void attach(eng::CpuBackend& backend);
    void detach(eng::CpuBackend& backend);

    // Clears a frame of that size, composites what was recorded since the last
    // call, then forgets it.
    void replay(int frameWidth, int frameHeight);
    size_t recordedDraws() const { return draws_.size(); }

  private:
    struct Draw {
        int width = 0, height = 0; // the target's
        eng::RefPtr<eng::Texture> texture;
        std::vector<eng::Vertex> vertices; // positions in the target's stored pixels
        std::vector<uint16_t> indices;
        bool quad = false;
        pixman_op_t op = PIXMAN_OP_OVER;
    };
    struct Destination {
        std::vector<uint32_t> pixels;
        pixman_image_t* image = nullptr;
        int width = 0, height = 0;
    };
    Destination& destination(int width, int height);
    pixman_image_t* source(eng::Texture* texture);
    void composite(const Draw& draw, Destination& dst);

    std::vector<Draw> draws_;
    std::map<std::pair<int, int>, Destination> destinations_;
    std::map<eng::Texture*, pixman_image_t*> sources_; // this replay's, wrapping the pixels
    std::map<uint32_t, pixman_image_t*> solids_;
};

} // namespace hostbench
