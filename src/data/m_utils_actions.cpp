// Action and sound helpers the rooms share.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "framework/kv_base.h"
#include "platform/kv_utils_sound.h"

#include <algorithm>
#include <cstdio>
#include <utility>

// Animates nodes with short action sequences and ties a callback to the end of a sound effect. The
// animation helpers hand their sequence to the node and return at once. Jumping and breathing work
// from the position or scale saved in the node's KVBase, so repeated calls do not build on a
// half-finished pose. The sound helper falls back on a timer action when there is no playing
// effect to wait for.
void MUtils::runActionVisible(eng::Node* node, bool visible, float delay) {
    if (!node) return;
    if (delay <= 0) {
        node->setVisible(visible);
        return;
    }
    eng::FiniteTimeAction* change =
        visible ? static_cast<eng::FiniteTimeAction*>(eng::Show::create()) : eng::Hide::create();
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), change));
}

void MUtils::runActionFalling(eng::Node* node) {
    if (!node) return;
    // The node rises 30 in 0.2 s, then drops 100 while fading for 0.5 s, ending 70 below its
    // start. It then leaves its parent, so callers must not count on it staying in the scene.
    node->runAction(eng::Sequence::create(
        eng::MoveBy::create(0.2f, {0, 30}),
        eng::Spawn::create(eng::MoveBy::create(0.5f, {0, -100}), eng::FadeOut::create(0.5f)),
        eng::RemoveSelf::create()));
}

void MUtils::runActionJump(eng::Node* node, int count, float delay) {
    if (!node) return;
    if (const KVBase* base = KVBase::convertToKVBase(node))
        node->setPosition(base->getSavedPosition());
    // The reset above has already happened here, so a count of 0 still puts a KVBase node back at
    // its saved position. -1 means endless.
    if (count == 0 || count < -1) return;
    auto showShadow = [](bool visible) {
        return eng::CallFunc::create([visible](eng::Node* target) {
            if (eng::Node* shadow = target->childByName("shadow")) shadow->setVisible(visible);
        });
    };
    // The shadow is hidden for the 0.4 s in the air and shown during the pause. With a delay of
    // 0.5 one round takes 0.9 s; a negative delay counts as 0.
    eng::Sequence* jump = eng::Sequence::create(
        showShadow(false), eng::MoveBy::create(0.2f, {0, 20}), eng::MoveBy::create(0.2f, {0, -20}),
        showShadow(true), eng::DelayTime::create(std::max(0.0f, delay)));
    if (count == -1)
        node->runAction(eng::RepeatForever::create(jump));
    else
        node->runAction(eng::Repeat::create(jump, static_cast<unsigned>(count)));
}

void MUtils::runActionBreathing(eng::Node* node, float duration, float factor) {
    const KVBase* base = KVBase::convertToKVBase(node);
    if (!base) return;
    // One breath at a time: a second one would fight the first for the scale.
    node->stopAllActionsByTag(kBreathingTag);
    const float sx = base->getSavedScaleX();
    const float sy = base->getSavedScaleY();
    // Both targets are absolute and come from the saved scale: with 0.8 saved and a factor of 1.1
    // the node swings between 0.88 and 0.8, whatever scale it has now.
    eng::RepeatForever* breathing = eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(duration, sx * factor, sy * factor),
                              eng::ScaleTo::create(duration, sx, sy)));
    breathing->setTag(kBreathingTag);
    node->runAction(breathing);
}

void MUtils::stopActionBreathing(eng::Node* node) {
    if (!node) return;
    node->stopAllActionsByTag(kBreathingTag);
    if (KVBase* base = KVBase::convertToKVBase(node)) base->restoreSavedScale();
}

int MUtils::playEffectWithCallback(eng::Node* node, const std::string& soundKey,
                                   std::function<void()> callback, float minSeconds) {
    // The callback belongs to the node's scene: once the node is gone it must
    // not run, even if the sound ends later.
    eng::WeakPtr<eng::Node> owner(node);
    // An empty weak pointer alone cannot tell a node that died from one never given, so had keeps
    // that difference: without a node the callback may still run.
    auto guarded = [owner, had = node != nullptr, callback = std::move(callback)]() {
        if (had && !owner) return;
        if (callback) callback();
    };

    int id = Common::sound.play(soundKey);
    // A delayed start answers the key's previous effect: nothing to wait on yet.
    if (const auto* record = Common::sound.findConParam(soundKey);
        id != -1 && record &&
        record->state == HNAudioControllerT<SoundTemplate>::ConParam::kDelayed)
        id = -1;
    // With a duration of 2.5 and a minimum of 3 this gives 3.5. Only the timer path below waits on
    // it; a playing effect reports its own end.
    const float wait = std::max(minSeconds, KVUtils::getEffectDuration(id) + 1.0f);
    char text[256];
    std::snprintf(text, sizeof text, "[%s] duration -> [%.2f]", soundKey.c_str(), wait);
    ENG_LOG("KVUtils", "%s: %s", "playEffectWithCallback", text);

    if (id != -1) {
        KVUtils::setEffectFinishCallback(id, [guarded](int, const std::string&) { guarded(); });
        return id;
    }
    if (!node) {
        ENG_WARN("KVUtils", "%s: %s", "playEffectWithCallback",
                 "no node to wait on: the callback is dropped");
        return id;
    }
    node->runAction(eng::Sequence::create(eng::DelayTime::create(wait),
                                          eng::CallFunc::create(std::move(guarded))));
    return id;
}
