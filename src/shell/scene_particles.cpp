#include "shell/scene_particles.h"

#include "engine/particle_system.h"
#include "framework/kv_base.h"

namespace SceneParticles {

eng::ParticleSystem* playAt(const std::string& file, eng::Node* parent, const eng::Vec2& position,
                            int zOrder) {
    if (!parent) return nullptr;
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    if (!particle) return nullptr;
    particle->setAutoRemoveOnFinish(true);
    particle->setPosition(position);
    parent->addChild(particle, zOrder, file);
    return particle;
}

eng::ParticleSystem* playCentred(const std::string& file, eng::Node* parent, int zOrder) {
    if (!parent) return nullptr;
    eng::Vec2 centre{parent->contentSize().width / 2, parent->contentSize().height / 2};
    if (KVBase* base = KVBase::convertToKVBase(parent)) {
        const eng::Rect own = base->getContentRectInNode();
        centre = {own.origin.x + own.size.width / 2, own.origin.y + own.size.height / 2};
    }
    return playAt(file, parent, centre, zOrder);
}

} // namespace SceneParticles
