/*
 * Takes the room's photo and carries out the panel's buttons. showSnapshot() decorates the room,
 * captures it and opens the panel; a later tap reaches onSnapshotClick(), which picks an action by
 * the node's name. Sharing, mailing and the device album work on the last screenshot held by
 * KVUtils, so a capture has to come first. Saving to the game's album also starts an animation
 * that runs and cleans up by itself in the running scene.
 */
#include "shell/snapshot_flow.h"

#include "data/common_sound.h"
#include "data/common_template.h"
#include "data/config_language_setting.h"
#include "data/m_utils.h"
#include "data/store_settings.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json.h"
#include "framework/kv_sprite.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_capture.h"
#include "platform/kv_utils_strings.h"
#include "platform/kv_utils_time.h"
#include "shell/hn_snapshot_layer_json.h"

namespace {

std::string commonValue(const char* key) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key);
    return row ? row->value : std::string();
}

// Climbs from the tapped node, itself included, to the first ancestor that is a panel; null when
// there is none.
HNSnapshotLayerJson* panelOf(eng::Node* node) {
    for (; node; node = node->parent())
        if (auto* panel = dynamic_cast<HNSnapshotLayerJson*>(node)) return panel;
    return nullptr;
}

} // namespace

HNSnapshotLayerJson* SnapshotFlow::showSnapshot(eng::Node* room, const std::string& overlayFile,
                                                KVTouchCallback onClick) {
    if (!room) return nullptr;
    Common::sound.play("Common:camera");
    const eng::Director& director = eng::Director::instance();
    const eng::Vec2 origin = director.visibleOrigin();
    const eng::Size visible = director.visibleSize();

    // Holding a reference keeps the sprite alive after removeFromParent(), so its texture can
    // still be read below.
    eng::RefPtr<eng::Sprite> overlay;
    if (!overlayFile.empty()) {
        overlay = eng::Sprite::create(overlayFile);
        // The scale divides by the width, so a picture without one is not laid over the room.
        if (overlay && overlay->contentSize().width > 0) {
            overlay->setAnchorPoint({0, 0});
            overlay->setPosition(origin);
            // One factor for both axes keeps the proportions: a picture 640 wide on a visible
            // width of 960 is scaled by 1.5.
            overlay->setScale(visible.width / overlay->contentSize().width);
            room->addChild(overlay.get(), kTopZOrder);
        }
    }
    eng::RefPtr<eng::Sprite> watermark = eng::Sprite::create(kWatermark);
    if (watermark) {
        watermark->setAnchorPoint({1, 0});
        watermark->setPosition(origin.x + visible.width - 20, origin.y + 20);
        room->addChild(watermark.get(), kTopZOrder);
    }

    // Must run while the overlay and the watermark are children of the room, otherwise they would
    // be missing from the photo.
    eng::Texture* photo = KVUtils::captureScreen(room, true);
    HNSnapshotLayerJson* panel =
        photo ? HNSnapshotLayerJson::snapShow(kPanelLayout, photo, nullptr, 0) : nullptr;
    if (panel) panel->setOnButtonClick(std::move(onClick));

    if (watermark) watermark->removeFromParent();
    if (overlay) {
        overlay->removeFromParent();
        // Drops the overlay's texture from the cache at once; the next photo with that overlay
        // loads it again.
        if (overlay->texture()) eng::TextureCache::instance().removeTexture(overlay->texture());
    }
    return panel;
}

// The result says only whether the panel closes. Each button answers false, even when its action
// was throttled or failed, and the click sound plays before the throttle is asked.
bool SnapshotFlow::onSnapshotClick(eng::Node* node) {
    if (!node) return false;
    const std::string& name = node->name();
    if (name == HNSnapshotLayerJson::kCloseName) {
        Common::sound.play("Common:close");
        return true;
    }
    Common::sound.play("Common:button");
    if (name == "button1") {
        sharePhoto();
    } else if (name == "button2") {
        mailPhoto();
    } else if (name == "button3") {
        // The two albums use different throttle keys, so saving to one does not block the other.
        if (KVUtils::canClick(kDeviceAlbumThrottle, kSaveIntervalMs)) saveToDeviceAlbum();
    } else if (name == "button4") {
        if (KVUtils::canClick(kGameAlbumThrottle, kSaveIntervalMs)) saveToGameAlbum(panelOf(node));
    }
    return false;
}

void SnapshotFlow::sharePhoto() {
    const std::string* account = StoreSettings::build().find(
        kShareAccountSetting, ConfigLanguageSetting::instance()->getCurLanguageName());
    // Without a configured account an empty text is passed on and the photo is still shared.
    KVUtils::sharePhoto(KVUtils::saveLastScreenShot(true, false), "", account ? *account : "");
}

void SnapshotFlow::mailPhoto() {
    KVUtils::callaction_void(KVUtils::kActionSendEMail,
                             shareMailText(KVUtils::saveLastScreenShot(true, false)));
}

std::string SnapshotFlow::shareMailText(const std::string& attachment) {
    std::string text = commonValue("Google:EMAIL_SHARE");
    KVUtils::replace(text, "%s", commonValue("Google:THIS_APP_STORE_URL_LONG"));
    // Appended after the replacement, so a "%s" inside the path is left untouched.
    text += attachment;
    return text;
}

std::string SnapshotFlow::saveToDeviceAlbum() {
    return KVUtils::saveLastScreenShotToSystemAlbum(kAlbumName, true, false);
}

std::string SnapshotFlow::saveToGameAlbum(HNSnapshotLayerJson* panel) {
    std::string name = MUtils::addLocalPhoto();
    // The flight is a sign of success: no new photo name, no animation. A null panel skips only
    // the animation.
    if (!name.empty() && panel) flyToPhone(panel);
    return name;
}

void SnapshotFlow::flyToPhone(HNSnapshotLayerJson* panel) {
    eng::Scene* scene = eng::Director::instance().runningScene();
    KVLayerJson* layout = panel->getLayerJson();
    KVLayer* pic = layout ? layout->getSubLayer(HNSnapshotLayerJson::kPictureName) : nullptr;
    KVSprite* frame = layout ? layout->getSubSprite(HNSnapshotLayerJson::kFrameName) : nullptr;
    // All parts are checked before anything is added to the scene, so a missing one leaves no
    // trace.
    if (!scene || !pic || !frame) return;
    KVSprite* phone = KVSprite::create(kPhone);
    if (!phone) return;

    phone->setAnchorPoint({0, 0});
    phone->setPosition(eng::Director::instance().visibleOrigin());
    scene->addChild(phone, kTopZOrder);
    // Starts invisible for the fade-in. After 0.5 s of fading and 1 s of waiting the phone removes
    // itself, in step with the copy's own sequence.
    phone->setOpacity(0);
    phone->runAction(eng::Sequence::create(eng::FadeIn::create(0.5f), eng::DelayTime::create(1),
                                           eng::RemoveSelf::create(true)));

    KVBase* copy = pic->cloneToNode(scene, kTopZOrder);
    if (!copy) return;
    // As a child of the copy, the frame moves, shrinks and disappears with it.
    frame->cloneToNode(copy->nodeInstance(), 1);
    eng::Node* node = copy->nodeInstance();
    const eng::Rect phoneRect = phone->getContentRectInWorld();
    const eng::Vec2 centre =
        scene->convertToNodeSpace({phoneRect.origin.x + phoneRect.size.width / 2,
                                   phoneRect.origin.y + phoneRect.size.height / 2});
    const float width = node->contentSize().width;
    // Leaves 10 points of the phone free on each side: a phone 120 wide and a copy 400 wide give
    // 100 / 400 = 0.25. A copy without width keeps its scale.
    const float scale = width > 0 ? (phone->contentSize().width - 20) / width : node->scaleX();

    // Where the copy must stand for its middle to reach the centre at that scale.
    const eng::Vec2 start = node->position();
    const float startScaleX = node->scaleX(), startScaleY = node->scaleY();
    // Puts the final scale on for a moment to measure where the copy's middle would lie in the
    // scene, whatever its anchor point. The old scale goes back before the actions start, so that
    // ScaleTo has something to animate.
    node->setScale(scale);
    const eng::Size size = node->contentSize();
    const eng::Vec2 middle =
        node->nodeToParentTransform().apply(eng::Vec2{size.width / 2, size.height / 2});
    node->setScale(startScaleX, startScaleY);
    // Shifts the start by the distance still missing: start (100, 200), middle (150, 260) and
    // centre (400, 300) give the target (350, 240).
    const eng::Vec2 target{start.x + centre.x - middle.x, start.y + centre.y - middle.y};

    // The callback runs half a second later, so it holds the scene weakly; if the scene is gone,
    // the hearts are skipped.
    eng::WeakPtr<eng::Scene> where(scene);
    node->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveTo::create(0.5f, target), eng::ScaleTo::create(0.5f, scale)),
        eng::CallFunc::create([where, centre] {
            Common::sound.play("Common:fly01");
            eng::Scene* parent = where.get();
            eng::ParticleSystem* hearts = parent ? eng::ParticleSystem::create(kHearts) : nullptr;
            if (!hearts) return;
            hearts->setPosition(centre);
            hearts->setAutoRemoveOnFinish(true);
            parent->addChild(hearts, kTopZOrder);
        }),
        eng::DelayTime::create(1), eng::RemoveSelf::create(true)));
}
