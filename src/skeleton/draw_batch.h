#pragma once
// What a posed skeleton draws: per slot in draw order, textured triangles in skeleton space.
// The batch is reusable: build() clears it and refills it without giving up its storage.
//
// Colours are premultiplied: skeleton × slot × attachment colour, with r, g and b multiplied by
// alpha. For premultiplied pictures the blend modes are, as (source, destination) factors:
//   Normal (1, 1 - source alpha), Additive (1, 1), Multiply (destination colour,
//   1 - source alpha), Screen (1, 1 - source colour).
#include "engine/math.h"
#include "engine/ref.h"
#include "skeleton/skeleton_data.h"

#include <cstdint>
#include <vector>

namespace skel {

class Skeleton;

struct DrawVertex {
    float x, y; // skeleton space
    float u, v; // texture coordinates, v growing downwards
};

// The triangles of one slot.
struct DrawRun {
    int slotIndex = -1;
    // The page picture (not retained: it lives as long as the attachment that draws it); null
    // for attachments read without an atlas.
    eng::Ref* rendererObject = nullptr;
    BlendMode blend = BlendMode::Normal;
    eng::Color4F color; // premultiplied
    bool premultipliedTexture = false;
    uint32_t firstVertex = 0, vertexCount = 0;
    // Indices into `indices`; each index counts from this run's first vertex.
    uint32_t firstIndex = 0, indexCount = 0;
};

class DrawBatch {
  public:
    // Refills the batch from the skeleton's current world transforms. Slots without a region or
    // mesh attachment, or fully transparent, draw nothing.
    void build(const Skeleton& skeleton);
    void clear();

    std::vector<DrawVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<DrawRun> runs;

  private:
    std::vector<float> scratch_;
};

} // namespace skel
