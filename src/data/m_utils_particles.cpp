// Particle effects that follow a node or play at a point.
#include "data/m_utils.h"
#include "engine/particle_system.h"
#include "framework/kv_layer.h"

// Puts the effect in a layer of its own, which follows `target` and is added to `parent` under the
// file name. Nothing is added to the parent when the effect or the layer cannot be made.
eng::ParticleSystem* MUtils::createFollowParticle(eng::Node* parent, const std::string& file,
                                                  int zOrder, eng::Node* target) {
    if (!parent) return nullptr;
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    KVLayer* layer = particle ? KVLayer::create() : nullptr;
    if (!layer) return nullptr;
    layer->addChild(particle);
    parent->addChild(layer, zOrder, file);
    layer->followNode(target);
    return particle;
}

eng::ParticleSystem* MUtils::runActionParticle(eng::Node* node, const std::string& file,
                                               const eng::Vec2& position, int zOrder) {
    if (!node) return nullptr;
    eng::Node* holder = node->childByName(file);
    if (holder) {
        // An effect of this file still playing under the node is moved and restarted, so repeated
        // calls do not pile up copies.
        if (auto* running = dynamic_cast<eng::ParticleSystem*>(holder->childByName(file))) {
            holder->setPosition(position);
            running->resetSystem();
            return running;
        }
    }
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    if (!particle) return nullptr;
    // The holder outlives its effect, which removes itself when finished, and is used again by the
    // next call. `zOrder` therefore counts only when the holder is first made.
    if (!holder) {
        holder = eng::Node::create();
        node->addChild(holder, zOrder, file);
    }
    holder->setPosition(position);
    particle->setPosition(0, 0);
    particle->setAutoRemoveOnFinish(true);
    holder->addChild(particle, 0, file);
    return particle;
}
