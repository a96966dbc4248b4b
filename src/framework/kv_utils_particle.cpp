/*
 * Starts a particle effect from a file under a parent node, at a given position or the parent's
 * centre, and returns null with a warning when that is impossible.
 */
#include "framework/kv_utils_particle.h"

#include "engine/log.h"
#include "engine/particle_system.h"
#include "framework/kv_base.h"

namespace KVUtils {

namespace {

eng::Vec2 centreOf(eng::Node* parent) {
    if (KVBase* base = KVBase::convertToKVBase(parent)) {
        // The content rectangle need not start at zero: origin (10, 0) and size 100 x 40 give the
        // centre (60, 20).
        const eng::Rect own = base->getContentRectInNode();
        return {own.origin.x + own.size.width / 2, own.origin.y + own.size.height / 2};
    }
    return {parent->contentSize().width / 2, parent->contentSize().height / 2};
}

} // namespace

eng::ParticleSystem* playParticle(const std::string& file, eng::Node* parent, int zOrder,
                                  bool autoRemove, bool centred, const eng::Vec2& position,
                                  float scale, float rotation) {
    // Checked first because centring and adding the child both dereference the parent.
    if (!parent) {
        ENG_WARN("KVUtils", "playParticle %s: no parent", file.c_str());
        return nullptr;
    }
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    if (!particle) {
        ENG_WARN("KVUtils", "playParticle %s: cannot be read", file.c_str());
        return nullptr;
    }
    particle->setAutoRemoveOnFinish(autoRemove);
    particle->setPosition(centred ? centreOf(parent) : position);
    particle->setScale(scale);
    particle->setRotation(rotation);
    parent->addChild(particle, zOrder, file);
    return particle;
}

} // namespace KVUtils
