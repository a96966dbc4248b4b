#pragma once
// Particle effects the scene base plays on its bars and gifts: made from the
// particle file, named after it (so a holder finds and removes it by the file's
// name), and removed once finished.
#include "engine/math.h"

#include <string>

namespace eng {
class Node;
class ParticleSystem;
} // namespace eng

namespace SceneParticles {

// Centred on `parent`: the middle of its own rectangle for a framework node,
// else half its content size. Null (with a log line) when the file cannot be
// read or there is no parent.
eng::ParticleSystem* playCentred(const std::string& file, eng::Node* parent, int zOrder = 0);
// At a point of the parent's space.
eng::ParticleSystem* playAt(const std::string& file, eng::Node* parent, const eng::Vec2& position,
                            int zOrder = 0);

} // namespace SceneParticles
