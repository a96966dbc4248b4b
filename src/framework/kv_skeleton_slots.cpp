// KVSkeletonAnimation: slot pictures, opacity and fades.
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_slot_atlas.h"
#include "skeleton/engine_atlas.h"
#include "skeleton/texture_registry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Tag on the warnings that refuse() sends to the log.
constexpr const char* kTag = "KVUtils";
// Name under which the texture overload of setSlotTexture lends its texture to the registry. It
// then serves as the image file name too, so it ends up in the atlas text and as the attachment's
// path.
constexpr const char* kSlotTextureKey = "_slotTextureKey_";

// Logs why a call was turned down. It does not end the call, so the caller still has to return
// false itself.
void refuse(const char* step, const std::string& why) {
    ENG_WARN(kTag, "%s: %s", step, why.c_str());
}

// A registered texture of that name, else the texture cache's picture of the file.
eng::RefPtr<eng::Texture> findPicture(const std::string& name) {
    // The RefPtr holds the registered object while it is cast and handed on as a new RefPtr.
    eng::RefPtr<eng::Ref> registered = skel::TextureRegistry::instance().find(name);
    // The cast gives null for an unknown name and also for a registered object that is not a
    // texture, so both cases go on to the texture cache.
    if (auto* texture = dynamic_cast<eng::Texture*>(registered.get())) return texture;
    return eng::TextureCache::instance().acquireImage(name);
}

} // namespace

// Tries three places in turn: the named attachment of this slot, what the slot shows now, and the
// setup attachment. A name that is not found therefore falls back instead of failing. The result
// is null when the slot shows nothing and has no setup name, or when the setup name finds nothing.
const skel::Attachment* KVSkeletonAnimation::findAttachment(const skel::Slot& slot,
                                                            const std::string& name) const {
    if (!name.empty())
        if (const skel::Attachment* a = skeleton()->getAttachment(slot.index(), name)) return a;
    if (slot.attachment()) return slot.attachment();
    const std::string& setup = slot.data().attachmentName;
    return setup.empty() ? nullptr : skeleton()->getAttachment(slot.index(), setup);
}

// Builds a one-region atlas around the picture and puts a new region attachment in the slot. Every
// check comes before the slot is touched, so a false return leaves the slot and an earlier
// replacement as they were.
bool KVSkeletonAnimation::setSlotTexture(const std::string& slotName, const std::string& imageFile,
                                         const std::string& pixelFormat, bool flipY) {
    constexpr const char* step = "setSlotTexture";
    skel::Slot* slot = findSlot(slotName);
    if (!slot) {
        refuse(step, "no slot " + slotName);
        return false;
    }
    // The new picture takes the place of the setup attachment (else of what the slot shows).
    const skel::Attachment* setup = nullptr;
    // An empty setup name means that the slot starts without an attachment. Preferring the setup
    // attachment keeps the placement the same however often the picture is swapped and whatever
    // the animation shows at the moment.
    if (!slot->data().attachmentName.empty())
        setup = skeleton()->getAttachment(slot->index(), slot->data().attachmentName);
    const skel::Attachment* place = setup ? setup : slot->attachment();
    if (!place) {
        refuse(step, "slot " + slotName + " has no attachment to take the place of");
        return false;
    }
    // The placement is read from a region attachment further down through a static_cast, which
    // relies on this check.
    if (place->type() != skel::AttachmentType::Region) {
        refuse(step, "the attachment of slot " + slotName + " is not a region");
        return false;
    }
    // Fetched before the atlas is built, because the atlas text needs the picture's size.
    eng::RefPtr<eng::Texture> picture = findPicture(imageFile);
    if (!picture) {
        refuse(step, "no picture " + imageFile);
        return false;
    }
    const eng::Size size = picture->contentSize();
    std::string error;
    std::unique_ptr<skel::Atlas> atlas = skel::parseEngineAtlas(
        slotAtlasText(imageFile, pixelFormat, size.width, size.height, flipY), "", &error);
    // Parsing can fail in two ways: there is no atlas or region at all, or the region has no
    // texture object behind it. The error text may be empty in the second case, so the message
    // adds it only when there is one.
    const skel::AtlasRegion* region = atlas ? atlas->findRegion(kSlotRegionName) : nullptr;
    if (!region || !region->texture.rendererObject) {
        refuse(step, "cannot show " + imageFile + (error.empty() ? "" : ": " + error));
        return false;
    }

    const auto& from = static_cast<const skel::RegionAttachment&>(*place);
    // The new attachment takes position, rotation, scale, width and height from the one it stands
    // for. A 200 x 200 picture that replaces a 100 x 50 region is thus given width 100 and height
    // 50.
    auto attachment = std::make_shared<skel::RegionAttachment>(kSlotRegionName);
    attachment->setPath(imageFile);
    attachment->setRegion(region->texture);
    attachment->setPlacement(from.x(), from.y(), from.rotation(), from.scaleX(), from.scaleY(),
                             from.width(), from.height());

    // The replacement stands for the setup attachment while the animation leaves it there.
    if (!slot->hasReplacement() && !slot->attachment() && setup) slot->setAttachment(setup);
    // This has to come before the pointer is moved into slotAttachments_, as a moved-from
    // shared_ptr would hand the slot null.
    slot->replaceAttachment(attachment);
    // The earlier replacement (its attachment and atlas) goes only now that nothing shows it.
    slotAttachments_[slotName] = {std::move(atlas), std::move(attachment)};
    return true;
}

// Lends the texture to the registry under a fixed key, so that the overload taking a name finds it
// there before it would ask the texture cache.
bool KVSkeletonAnimation::setSlotTexture(const std::string& slot, eng::Texture* texture,
                                         bool flipY) {
    if (!texture) {
        refuse("setSlotTexture", "no texture for slot " + slot);
        return false;
    }
    skel::TextureRegistry& registry = skel::TextureRegistry::instance();
    registry.add(kSlotTextureKey, texture);
    // The result is kept in a variable so that the key is removed after a failure as well. The key
    // is shared by all calls, and a leftover entry would go on holding this texture.
    const bool done = setSlotTexture(slot, kSlotTextureKey, "RGBA8888", flipY);
    // The atlas page holds the texture by itself.
    registry.remove(kSlotTextureKey);
    return done;
}

// The slot lets go of the replacement before the map entry with its attachment and atlas is
// destroyed. A slot that was never given a picture has no entry, and erase then does nothing.
void KVSkeletonAnimation::clearSlotTexture(const std::string& slotName) {
    skel::Slot* slot = findSlot(slotName);
    if (!slot) return;
    slot->replaceAttachment(nullptr);
    slotAttachments_.erase(slotName);
}

// Writes the pixels into the atlas page itself, not into a new attachment. Whatever else draws
// from that part of the page changes with it, and clearSlotTexture does not bring the old pixels
// back.
bool KVSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   const eng::Image* image) {
    constexpr const char* step = "setSlotAttachmentTexture";
    skel::Slot* slot = findSlot(slotName);
    if (!slot) {
        refuse(step, "no slot " + slotName);
        return false;
    }
    const skel::Attachment* attachment = findAttachment(*slot, attachmentName);
    if (!attachment) {
        refuse(step, "slot " + slotName + " has no attachment " + attachmentName);
        return false;
    }
    // Region and mesh attachments are the two kinds handled here. For another kind this stays
    // null, and the call is refused below together with a page that is not an engine texture.
    const skel::TextureRegion* region = nullptr;
    if (attachment->type() == skel::AttachmentType::Region)
        region = &static_cast<const skel::RegionAttachment*>(attachment)->region();
    else if (attachment->type() == skel::AttachmentType::Mesh)
        region = &static_cast<const skel::MeshAttachment*>(attachment)->region();
    auto* page = region ? dynamic_cast<eng::Texture*>(region->rendererObject.get()) : nullptr;
    if (!page) {
        refuse(step, "the attachment " + attachment->name() + " has no picture in a page");
        return false;
    }

    // The region as it lies in the page: a rotated one is stored turned, its sides swapped.
    const int x = static_cast<int>(std::lround(page->pixelsWide() * region->u));
    // u and v are fractions of the page: v = 0.25 on a page 1024 pixels high gives row 256.
    // Rounding keeps a float just under a whole number from landing one pixel short.
    const int y = static_cast<int>(std::lround(page->pixelsHigh() * region->v));
    // A region 100 wide and 40 high that is stored rotated covers 40 x 100 pixels of the page.
    const int w = static_cast<int>(std::lround(region->rotate ? region->height : region->width));
    const int h = static_cast<int>(std::lround(region->rotate ? region->width : region->height));
    // A region may end exactly at the page's edge: on a page 1024 wide, x = 960 with w = 64 passes
    // and w = 65 is refused.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > page->pixelsWide() ||
        y + h > page->pixelsHigh()) {
        refuse(step, "the region of " + attachment->name() + " does not lie in its page");
        return false;
    }

    // Without a picture the region is filled with zeros, four bytes a pixel, which is full
    // transparency with premultiplied and straight alpha alike.
    if (!image) {
        const std::vector<uint8_t> zeros(size_t(w) * size_t(h) * 4, 0);
        return page->updateSubImage(zeros.data(), size_t(w) * 4, x, y, w, h);
    }
    // A larger picture is accepted, and its top left w x h pixels are used.
    if (image->width() < w || image->height() < h) {
        refuse(step, "a picture of " + std::to_string(image->width()) + " x " +
                         std::to_string(image->height()) + " is smaller than the region of " +
                         attachment->name() + " (" + std::to_string(w) + " x " + std::to_string(h) +
                         ")");
        return false;
    }
    // Page pixels and the picture agree on premultiplication before they meet.
    if (image->premultiplied() != page->hasPremultipliedAlpha()) {
        // The caller's image is const, so a copy is converted. Cutting it to w x h first means
        // that no pixel is converted that will not be uploaded.
        eng::Image converted = image->region(0, 0, w, h);
        if (page->hasPremultipliedAlpha())
            converted.premultiplyAlpha();
        else
            converted.unpremultiplyAlpha();
        return page->updateSubImage(converted.data(), converted.stride(), x, y, w, h);
    }
    // The stride is that of the whole picture, so the rows are found correctly even when the
    // picture is wider than the region.
    return page->updateSubImage(image->data(), image->stride(), x, y, w, h);
}

bool KVSkeletonAnimation::setSlotAttachmentTexture(const std::string& slot,
                                                   const std::string& attachmentName,
                                                   const std::string& imageFile) {
    // A path that is not found yields an empty image, so a missing file and an unreadable one end
    // in the same refusal. Null is never passed on from here, since that would clear the region.
    const std::string path = eng::FileUtils::instance().fullPathForFilename(imageFile);
    eng::Image image = path.empty() ? eng::Image() : eng::Image::loadFile(path);
    if (image.empty()) {
        refuse("setSlotAttachmentTexture", "cannot read the picture " + imageFile);
        return false;
    }
    return setSlotAttachmentTexture(slot, attachmentName, &image);
}

// ---- opacity and fades ---------------------------------------------------------------------

void KVSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity) {
    // Dividing by a float keeps the fraction: 51 becomes 0.2. A running fade is not stopped and
    // goes on from the new value at its old speed.
    if (skel::Slot* slot = findSlot(slotName)) slot->color().a = opacity / 255.0f;
}

// An unknown slot reads as fully opaque. The clamp is needed because alpha is a free float, and
// converting a value outside the range of uint8_t is undefined.
uint8_t KVSkeletonAnimation::getSlotOpacity(const std::string& slotName) const {
    const skel::Slot* slot = findSlot(slotName);
    if (!slot) return 255;
    return static_cast<uint8_t>(std::clamp(slot->color().a, 0.0f, 1.0f) * 255.0f);
}

// Stores a speed in alpha per second, which advanceFades applies later. Going from alpha 1 to
// opacity 0 in 0.5 seconds gives a speed of -2.
void KVSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, uint8_t opacity) {
    const skel::Slot* slot = findSlot(slotName);
    // Written as !(duration > 0) so that NaN is turned away along with zero and negative values
    // before the division below.
    if (!slot || !(duration > 0) || getSlotOpacity(slotName) == opacity) return;
    // A slot has at most one fade; two would both add to the same alpha.
    stopSlotFadeTo(slotName);
    const float target = opacity / 255.0f;
    slotFades_.push_back({slot->index(), (target - slot->color().a) / duration, target});
}

// Alpha stays where the fade had brought it. An unknown name gives -1, which matches no fade
// because the stored indices come from slots that were found.
void KVSkeletonAnimation::stopSlotFadeTo(const std::string& slotName) {
    const int index = skeleton() ? skeleton()->findSlotIndex(slotName) : -1;
    std::erase_if(slotFades_, [&](const SlotFade& f) { return f.slot == index; });
}

void KVSkeletonAnimation::clearSlotFadeTo() {
    slotFades_.clear();
}

bool KVSkeletonAnimation::isSlotFading(const std::string& slotName) const {
    const int index = skeleton() ? skeleton()->findSlotIndex(slotName) : -1;
    return std::any_of(slotFades_.begin(), slotFades_.end(),
                       [&](const SlotFade& f) { return f.slot == index; });
}

void KVSkeletonAnimation::advanceFades(float dt) {
    // Leaving on an empty list also covers an absent skeleton, since a fade gets into the list
    // only through a slot that was found.
    if (!(dt > 0) || slotFades_.empty()) return;
    std::vector<skel::Slot>& slots = skeleton()->slots();
    // The predicate does the work as well as the test: it moves each slot's alpha one step, and a
    // finished fade is erased in the same pass.
    std::erase_if(slotFades_, [&](const SlotFade& f) {
        float& alpha = slots[static_cast<size_t>(f.slot)].color().a;
        alpha += f.speed * dt;
        // The sign of the speed tells which side the target is reached from. With alpha 0.1, speed
        // -2 and dt 0.1 the step lands at -0.1, which is past target 0, so alpha is set to exactly
        // 0.
        const bool reached = f.speed >= 0 ? alpha >= f.target : alpha <= f.target;
        if (reached) alpha = f.target;
        return reached;
    });
}
