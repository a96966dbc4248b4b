/*
 * Implements a sprite whose picture can be read at once, later or in the background, and swapped
 * or dropped again. spriteFileName_ says what the sprite should show, spriteLoaded_ whether that
 * is there or on its way, and frameBased_ whether the name means a sprite frame or a file. The
 * load functions start work only while spriteLoaded_ is false, so switching to another file clears
 * it first. Each load or unload raises loadGeneration_, by which late background answers are
 * recognised and dropped. Suffix swaps and setEnabled come down to the same load functions.
 */
#include "framework/kv_sprite.h"

#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"
#include "framework/kv_file_suffix.h"

#include <memory>

namespace {

// What a texture swap must not lose.
struct SpriteLook {
    eng::Vec2 anchor;
    eng::Color3B color;
    uint8_t opacity;
    bool flippedX, flippedY;

    // Copies the values, so it has to be made before the call that sets the new texture; restore()
    // is then called after it.
    explicit SpriteLook(const eng::Sprite& s)
        : anchor(s.anchorPoint()), color(s.color()), opacity(s.opacity()), flippedX(s.isFlippedX()),
          flippedY(s.isFlippedY()) {}
    void restore(eng::Sprite& s) const {
        s.setAnchorPoint(anchor);
        s.setColor(color);
        s.setOpacity(opacity);
        s.setFlippedX(flippedX);
        s.setFlippedY(flippedY);
    }
};

} // namespace

// With both cascades on, the children follow the sprite's colour and opacity.
KVSprite::KVSprite() : KVBase(*this, KVInstanceTypeSprite) {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// --- creation --------------------------------------------------------------------

KVSprite* KVSprite::create() {
    return eng::createNode<KVSprite>();
}

// spriteLoaded_ keeps its default of true here. It is therefore the loadSpriteTexture that takes a
// name, and clears the flag, which puts the frame on the sprite.
KVSprite* KVSprite::createWithSpriteFrame() {
    KVSprite* sprite = create();
    if (sprite) sprite->frameBased_ = true;
    return sprite;
}

KVSprite* KVSprite::create(const std::string& fileName, bool premultipliedAlpha) {
    return eng::createAutoreleased(
        new KVSprite, [&](KVSprite* s) { return s->initWithFile(fileName, premultipliedAlpha); });
}

KVSprite* KVSprite::createWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return eng::createAutoreleased(new KVSprite,
                                   [&](KVSprite* s) { return s->initWithSpriteFrame(frame); });
}

KVSprite* KVSprite::createWithSpriteFrameName(const std::string& name) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        ENG_WARN("KVUtils", "%s: no sprite frame \"%s\"", "createWithSpriteFrameName",
                 name.c_str());
        return nullptr;
    }
    KVSprite* sprite = createWithSpriteFrame(frame);
    // initWithSpriteFrame does not record a name, so it is stored here for suffix swaps and later
    // loads.
    if (sprite) sprite->spriteFileName_ = name;
    return sprite;
}

// Without a file name spriteFileName_ stays empty, and plain suffix swaps then leave the picture
// alone.
KVSprite* KVSprite::createWithTexture(eng::Texture* texture, const std::string& fileName) {
    KVSprite* sprite = eng::createAutoreleased(
        new KVSprite, [&](KVSprite* s) { return s->eng::Sprite::initWithTexture(texture); });
    if (sprite && !fileName.empty()) sprite->spriteFileName_ = fileName;
    return sprite;
}

KVSprite* KVSprite::spriteWithoutLoad(const std::string& fileName) {
    KVSprite* sprite = create();
    if (!sprite) return nullptr;
    // This clears spriteLoaded_, which is what allows a later loadSpriteTexture(async) to read the
    // file. The name is only recorded here, so a wrong one shows up at that load.
    sprite->loadLazySpriteTexture();
    sprite->spriteFileName_ = fileName;
    return sprite;
}

// --- initialisation ----------------------------------------------------------------

bool KVSprite::initWithTexture(eng::Texture* texture, const eng::Rect& rect, bool rotated) {
    return eng::Sprite::initWithTexture(texture, rect, rotated);
}

bool KVSprite::initWithFile(const std::string& fileName, bool premultipliedAlpha) {
    spriteLoaded_ = true;
    spriteFileName_ = fileName;
    eng::Texture* texture = kvframework::loadTexture(fileName, premultipliedAlpha);
    if (!texture) return false;
    return initWithTexture(texture, eng::Rect{{}, texture->contentSize()}, false);
}

// The same as the overload above, but shows only the given part of the texture.
bool KVSprite::initWithFile(const std::string& fileName, const eng::Rect& rect,
                            bool premultipliedAlpha) {
    spriteLoaded_ = true;
    spriteFileName_ = fileName;
    eng::Texture* texture = kvframework::loadTexture(fileName, premultipliedAlpha);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool KVSprite::initWithSpriteFrameName(const std::string& name) {
    // Stored before the lookup, so the sprite still knows which frame it wants when that frame is
    // not in the cache yet.
    spriteFileName_ = name;
    eng::SpriteFrame* frame = eng::SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        ENG_WARN("KVUtils", "%s: no sprite frame \"%s\"", "initWithSpriteFrameName", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// The flags change only on success. From then on frameBased_ makes loadSpriteTexture look up its
// name in the frame cache instead of reading a file.
bool KVSprite::initWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!eng::Sprite::initWithSpriteFrame(frame)) return false;
    spriteLoaded_ = true;
    frameBased_ = true;
    return true;
}

void KVSprite::loadLazySpriteTexture() {
    eng::Texture* placeholder = eng::TextureCache::instance().addImage(kPlaceholderFile);
    if (placeholder)
        initWithTexture(placeholder, eng::Rect{{}, placeholder->contentSize()}, false);
    else
        initWithTexture(nullptr, eng::Rect{}, false); // nothing to show rather than a stale picture
    // This is what lets the next loadSpriteTexture(async) do its work.
    spriteLoaded_ = false;
}

// --- loading ---------------------------------------------------------------------

bool KVSprite::isCurrentRequest(uint64_t generation, const std::string& name) const {
    return generation == loadGeneration_ && spriteLoaded_ && name == spriteFileName_;
}

void KVSprite::loadSpriteTexture(bool async) {
    if (spriteLoaded_) return;
    // Raised for every kind of load, so a synchronous one also outdates a background request that
    // is still running.
    const uint64_t generation = ++loadGeneration_;
    if (frameBased_) {
        const SpriteLook look(*this);
        // A frame comes from the cache, so async plays no part here. The look is restored after a
        // failure too, and the flag then stays false for another try.
        const bool ok = initWithSpriteFrameName(spriteFileName_);
        look.restore(*this);
        spriteLoaded_ = ok;
        return;
    }
    if (async) {
        // The sprite stays alive until the answer comes: the callbacks hold it, and
        // the texture cache lets go of both once it has answered (or forgotten) the
        // request, so the extra reference is always released.
        auto self = std::make_shared<eng::RefPtr<KVSprite>>(this);
        const std::string name = spriteFileName_;
        // Set before the request goes out: isCurrentRequest asks for it, and a second call in the
        // meantime returns early instead of requesting the file again.
        spriteLoaded_ = true;
        eng::TextureCache::instance().addImageAsync(
            name,
            [self, generation, name](eng::Texture* texture) {
                KVSprite* sprite = self->get();
                // A late answer for an older request, or one after an unload, is dropped.
                if (sprite->isCurrentRequest(generation, name))
                    sprite->asyncLoadCallback(texture, true);
            },
            [self, generation](const std::string&) {
                KVSprite* sprite = self->get();
                // The name is not compared here; a failure counts as long as no newer load or
                // unload has begun.
                if (generation == sprite->loadGeneration_) sprite->asyncLoadFailCallback();
            });
        return;
    }
    // Taken and cleared at once, so the wish for straight alpha holds for this one load.
    const bool straight = straightNextLoad_;
    straightNextLoad_ = false;
    eng::Texture* texture = kvframework::loadTexture(spriteFileName_, !straight);
    asyncLoadCallback(texture, false);
    // A missing file is not a loaded picture: a later load may try again.
    spriteLoaded_ = texture != nullptr;
}

void KVSprite::asyncLoadCallback(eng::Texture* texture, bool async) {
    (void)async;
    if (!texture) return;
    // Only a real texture gets this far. Null returns above and leaves the old picture in place.
    const SpriteLook look(*this);
    initWithTexture(texture, eng::Rect{{}, texture->contentSize()}, false);
    look.restore(*this);
}

void KVSprite::asyncLoadFailCallback() {
    spriteLoaded_ = false;
}

// The one-argument overload has no parameter for alpha, so the wish travels in straightNextLoad_.
// It applies to synchronous loads alone.
void KVSprite::loadSpriteTexture(const std::string& fileName, bool async, bool premultipliedAlpha) {
    spriteFileName_ = fileName;
    spriteLoaded_ = false;
    straightNextLoad_ = !async && !premultipliedAlpha;
    loadSpriteTexture(async);
    // The sprite frame path returns without reading the flag, so it is cleared here before it can
    // reach a later load.
    straightNextLoad_ = false;
}

void KVSprite::unloadSpriteTexture() {
    // Done before the early return, so that background answers are dropped even when the sprite
    // already counts as unloaded.
    dropPendingLoads();
    if (!spriteLoaded_) return;
    const eng::Vec2 anchor = anchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void KVSprite::loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& text,
                                          bool async) {
    // A suffix that starts with '|' means that text is a complete file name to switch to, not
    // something to add to the present name. Nothing is read when that file is already shown.
    if (!suffix.empty() && suffix[0] == '|') {
        if (!text.empty() && (text != spriteFileName_ || !spriteLoaded_))
            loadSpriteTexture(text, async, true);
        return;
    }
    if (spriteFileName_.empty()) return;
    const std::string name = KVUtils::addFileSuffix(spriteFileName_, suffix, text);
    // The load stores the new name in spriteFileName_, which is why loadSpriteTextureRemoveSuffix
    // can work back from it. An unchanged name costs no load.
    if (name != spriteFileName_) loadSpriteTexture(name, async, true);
}

void KVSprite::loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) {
    if (!suffix.empty() && suffix[0] == '|') {
        // Without a normal file there is nothing to go back to (loading "" would
        // blank the picture).
        const std::string& normal = getNormalFileName();
        if (!normal.empty() && (normal != spriteFileName_ || !spriteLoaded_))
            loadSpriteTexture(normal, async, true);
        return;
    }
    if (spriteFileName_.empty()) return;
    const std::string name = KVUtils::removeFileSuffix(spriteFileName_, suffix);
    if (name != spriteFileName_) loadSpriteTexture(name, async, true);
}

// --- geometry and states ---------------------------------------------------------------

eng::Size KVSprite::getContentScaleSize() {
    return {contentSize().width * scaleX(), contentSize().height * scaleY()};
}

eng::Rect KVSprite::getContentRectInNode() {
    return {{0, 0}, contentSize()};
}

eng::Rect KVSprite::getContentRectInWorld() {
    return nodeToWorldTransform().apply(getContentRectInNode());
}

void KVSprite::setEnabled(bool enabled, bool recursive) {
    KVBase::setEnabled(enabled, recursive);
    if (!hasDisabledSpriteSuffix()) return;
    const std::string suffix = getDisabledSpriteSuffix();
    // Both swaps are synchronous, so the picture has changed by the time setEnabled returns.
    if (enabled)
        loadSpriteTextureRemoveSuffix(suffix, false);
    else
        loadSpriteTextureAddSuffix(suffix, getDisabledFileName(), false);
}

void KVSprite::copySpriteLookTo(KVSprite* copy) const {
    copy->setOpacity(opacity());
    copy->setColor(color());
    copy->setBlendFunc(blendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
}

KVBase* KVSprite::clone(bool copyTouch, bool cloneEngineChildren) {
    KVSprite* copy = create();
    if (!copy) return nullptr;
    // The copy shares the texture, with the same rectangle and rotation, so no file is read again.
    if (texture()) copy->initWithTexture(texture(), textureRect(), isTextureRectRotated());
    copy->spriteFileName_ = spriteFileName_;
    copy->frameBased_ = frameBased_;
    copy->spriteLoaded_ = spriteLoaded_;
    KVBase::copyProperties(this, copy, copyTouch);
    copySpriteLookTo(copy);
    // The member is tested directly because getProtectedNode() would make a node on a sprite that
    // has none.
    if (protectedNode_)
        cloneSubNodes(protectedNode_.get(), copy->getProtectedNode(), copyTouch,
                      cloneEngineChildren);
    cloneSubNodes(this, copy, copyTouch, cloneEngineChildren);
    return copy;
}

// --- protected node and engine hooks ---------------------------------------------

eng::Node* KVSprite::getProtectedNode() {
    return kvframework::ensureProtectedNode(this, protectedNode_);
}

void KVSprite::onEnter() {
    doOnEnter();
    eng::Sprite::onEnter();
}

void KVSprite::onExit() {
    doOnExit();
    eng::Sprite::onExit();
}

void KVSprite::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                     uint32_t parentFlags) {
    // A sprite without a protected node is drawn by the engine's own visit.
    if (!protectedNode_) {
        eng::Sprite::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    // This path does not go through Sprite::visit, so it has to check visibility and work out the
    // flags for itself. The sprite's own drawing is passed as a function, for the helper to place
    // among the children.
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentToWorld, parentFlags);
    kvframework::visitAroundProtectedNode(this, protectedNode_.get(), renderer, flags,
                                          [&] { draw(renderer, visitTransform(), flags); });
}

void KVSprite::removeAllChildrenWithCleanup(bool cleanup) {
    // The protected node is named as the one to keep, since protectedNode_ goes on referring to it
    // and visit() draws around it.
    kvframework::removeChildrenKeeping(this, protectedNode_.get(), cleanup);
}
