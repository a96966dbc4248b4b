// The wardrobe's heroine: dressed from the model record, idling, and an item put on (or taken
// off) at a touch.
#include "data/common_sound.h"
#include "data/m_utils.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "framework/kv_layer_json.h"
#include "platform/kv_utils.h"
#include "scenes/dressup/p006.h"

#include <string>

namespace {

// The schedule of initModel runs under this key, so the timer has a name of its own on the room.
constexpr const char* kIdleKey = "P006::idleVariation";
constexpr const char* kIdle = "aniIdle01";
constexpr const char* kIdleVariations[2] = {"aniIdle02", "aniIdle03"};
// Half a second of blending between the idle and a variation, set in initModel for both
// directions.
constexpr float kMixSeconds = 0.5f;

constexpr const char* kSparkleLongDress = "particles/dressup_001.plist";
constexpr const char* kSparkleSkirt = "particles/dressup_002.plist";
constexpr const char* kSparkle = "particles/dressup_003.plist";

} // namespace

void P006::initModel() {
    KVSkeletonAnimation* model = getSceneLayout()->getSubSkeleton("model");
    model_ = model;
    if (!model) {
        ENG_WARN("KVUtils", "%s: %s", "P006::initModel", "the layout has no heroine");
        return;
    }
    // A mix holds for one direction, so each pair is set twice: idle into the variation, and the
    // variation back into idle. Without the second, her return to idle would not get this blend.
    for (const char* variation : kIdleVariations) {
        model->setAnimationMix(kIdle, variation, kMixSeconds);
        model->setAnimationMix(variation, kIdle, kMixSeconds);
    }
    MUtils::setDressInfo(model);
    model->playAnimation(kIdle, true);
    schedule([this](float) { playIdleVariation(); }, kIdleVariationSeconds, kIdleKey);
    MUtils::setMakeupFace(model);
}

void P006::playIdleVariation() {
    KVSkeletonAnimation* model = model_.get();
    if (!model) return;
    // The draw is used as an index and must be 0 or 1. The variation plays once and the looping
    // idle is queued behind it, so no end callback is needed to bring her back.
    model->playAnimation(kIdleVariations[KVUtils::randomInt(2)], false);
    model->addAnimation(kIdle, true);
}

// Both the skirt outfit and the long dress are passed on: onItemClik empties one id whenever it
// stores the other, and an empty id means nothing of that kind.
void P006::resetModelAnimation() {
    KVSkeletonAnimation* model = model_.get();
    const MModelInfo& info = MUtils::getModelInfo();
    MUtils::setWaist(model, info.kiltId);
    MUtils::setDress(model, info.maxiskitId);
    MUtils::setShoes(model, info.shoeId);
    MUtils::setTiara(model, info.tiaraId);
    MUtils::setNecklace(model, info.necklaceId);
    MUtils::setEarrings(model, info.earringsId);
    MUtils::setProp(model, info.propId);
    MUtils::setMakeupFace(model);
}

void P006::onItemTouch(KVScrollLayer* scroll, KVSprite* item) {
    if (!scroll || !item) return;
    // Still to be tailored: say where, and leave her as she is.
    eng::Node* design = item->childByName("diy");
    if (design && design->isVisible()) {
        showTips002("tips:diy");
        return;
    }
    // The badge's user string is the "kind:name" key that refreshBadges gave it. It is read before
    // the badge is removed, since removal may free the badge, and once the key is cleared the next
    // refresh adds no new badge.
    if (auto* badge = item->childByName<KVSprite>("new")) {
        MUtils::setNewSprite(badge->getUserString(), false);
        badge->removeFromParent();
    }
    onItemClik(scroll, item->name(), item->tag());
}

void P006::onItemClik(KVScrollLayer* scroll, const std::string& id, int index) {
    if (!scroll) return;
    // The kind comes from the user string that initScroll set, so a tray must have been through
    // initScroll before its items can be worn.
    const std::string kind = scroll->getUserString();
    KVSkeletonAnimation* model = model_.get();
    MModelInfo& info = MUtils::getModelInfo();
    // This points into the model record itself, so writing through it below is what stores the
    // choice.
    std::string* worn = MUtils::getModelItemId(info, kind);
    if (!worn) {
        ENG_WARN("KVUtils", "%s: %s %s", "P006::onItemClik", "a tray of no kind:", kind.c_str());
        return;
    }
    // A finish button that is still hidden comes out with the first item chosen.
    if (KVButton* finish = finishButton_.get(); finish && !finish->isVisible())
        finish->setVisible(true);
    Common::sound.play("Common:choose04");

    eng::Vec2 point;
    const char* sound = "dressup:005";
    const char* sparkle = kSparkle;
    int selected = index;
    // The other one of a skirt outfit and a long dress comes off.
    auto takeOff = [this, model](std::string& otherId, const char* otherKind) {
        // With nothing of the other kind worn, its tray and the rig are left alone.
        if (otherId.empty()) return;
        MUtils::setGarment(model, otherKind, "");
        otherId.clear();
        // -1 selects nothing, so the thumbnail of the garment that came off loses its light.
        if (KVScrollLayer* other = getScroll(otherKind)) other->setSelectedItem(-1);
    };
    if (kind == MUtils::kKindHair) {
        // A new style resets the rig, so everything else goes on again.
        point = MUtils::setHair(model, id);
        // The reset does not read the hair id, so storing the new one afterwards is soon enough.
        resetModelAnimation();
        *worn = id;
    } else if (kind == MUtils::kKindKilt) {
        point = MUtils::setWaist(model, id);
        *worn = id;
        // With long dress 001 worn, touching skirt 003 leaves kiltId "003" and maxiskitId empty.
        takeOff(info.maxiskitId, MUtils::kKindMaxiskit);
        sound = "dressup:004";
        sparkle = kSparkleSkirt;
    } else if (kind == MUtils::kKindMaxiskit) {
        point = MUtils::setDress(model, id);
        *worn = id;
        takeOff(info.kiltId, MUtils::kKindKilt);
        sound = "dressup:003";
        sparkle = kSparkleLongDress;
    } else if (kind == MUtils::kKindShoe) {
        point = MUtils::setShoes(model, id);
        *worn = id;
        sound = "dressup:004";
    } else if (*worn == id) {
        // Jewellery worn already comes off at a second touch.
        point = MUtils::setGarment(model, kind, "");
        worn->clear();
        // Overrides the touched index, or the light would stay behind an item she no longer wears.
        selected = -1;
    } else {
        point = MUtils::setGarment(model, kind, id);
        *worn = id;
    }
    Common::sound.play(sound);
    MUtils::runActionParticle(getSceneLayout(), sparkle, point, kSparkleZOrder);
    scroll->setSelectedItem(selected);
    if (!taskMode_) collectStars(1, 0);
    playRandomSound();
    // Done after the change of garments, so that pictures used by nothing but the replaced item
    // can go.
    eng::TextureCache::instance().removeUnusedTextures();
}
