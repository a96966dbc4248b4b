#pragma once
// One-shot particle effects: a particle file played on a node, named after the
// file so its holder can find or remove it by that name. Engine thread only.
//
// Lives beside the framework's nodes (not with the other KVUtils) because
// centring on an interactive node means the middle of its own rectangle.
#include "engine/math.h"

#include <string>

namespace eng {
class Node;
class ParticleSystem;
} // namespace eng

namespace KVUtils {

// Makes a particle system from `file`, removed once finished when `autoRemove`
// is set, placed at the centre of `parent` when `centred` (the middle of its
// own rectangle for an interactive node, else half its content size) or else
// at `position` in the parent's space, scaled and rotated (degrees), and adds
// it to `parent` with `zOrder` and the file name as its node name. Null, with
// a log line, when there is no parent or the file cannot be read.
eng::ParticleSystem* playParticle(const std::string& file, eng::Node* parent, int zOrder,
                                  bool autoRemove, bool centred, const eng::Vec2& position = {0, 0},
                                  float scale = 1.0f, float rotation = 0.0f);

} // namespace KVUtils
