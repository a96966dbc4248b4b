/*
 * Both functions forward to KVUtils::playParticle; the fifth argument selects centring, which is
 * why playCentred passes no position.
 */
#include "shell/scene_particles.h"

#include "framework/kv_utils_particle.h"

namespace SceneParticles {

eng::ParticleSystem* playAt(const std::string& file, eng::Node* parent, const eng::Vec2& position,
                            int zOrder) {
    return KVUtils::playParticle(file, parent, zOrder, true, false, position);
}

eng::ParticleSystem* playCentred(const std::string& file, eng::Node* parent, int zOrder) {
    return KVUtils::playParticle(file, parent, zOrder, true, true);
}

} // namespace SceneParticles
