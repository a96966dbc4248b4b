/*
 * Shows its picture as a nine-slice sprite inside the protected node, while the view itself has no
 * texture. A load goes through loadPicture, which reads the file and calls setPicture to swap the
 * child, and then loadTextureAfter, which records the name and settles the size. Each change of
 * size or mode ends in refreshScale9Sprite, which fits the picture to the view. Loads are
 * synchronous here, whatever async says.
 */
#include "framework/kv_sprite_image_view.h"

#include "engine/nine_slice_sprite.h"
#include "engine/sprite_frame.h"
#include "framework/kv_sprite_shader.h"

KVSpriteImageView* KVSpriteImageView::create() {
    return eng::createNode<KVSpriteImageView>();
}

KVSpriteImageView* KVSpriteImageView::create(const std::string& fileName, bool premultipliedAlpha) {
    return eng::createAutoreleased(new KVSpriteImageView, [&](KVSpriteImageView* v) {
        return v->initWithFile(fileName, premultipliedAlpha);
    });
}

bool KVSpriteImageView::init() {
    // An engine sprite without a texture; only the picture shows.
    if (!KVSprite::initWithTexture(nullptr, eng::Rect{}, false)) return false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Swaps the child and gives the new one the view's nine-slice mode, cap insets and gray shader, as
// these would otherwise be lost with the old picture. Null just removes the picture. Fitting it to
// the view's size is left to the caller.
void KVSpriteImageView::setPicture(eng::NineSliceSprite* picture) {
    eng::Node* holder = getProtectedNode();
    if (picture_ && picture_->parent() == holder) holder->removeChild(picture_.get());
    picture_ = picture;
    if (!picture_) return;
    picture_->setAnchorPoint({0, 0});
    picture_->setPosition({0, 0});
    picture_->setCascadeColorEnabled(true);
    picture_->setCascadeOpacityEnabled(true);
    picture_->setNineSliceEnabled(scale9Enabled_);
    picture_->setCapInsets(capInsets_);
    picture_->setProgram(isGrayEnabled() ? KVSpriteShaderGray::getShader() : nullptr);
    // The order of -1 puts the picture behind what else the holder carries at 0 or above.
    holder->addChild(picture_.get(), -1);
}

// Returns false before anything is swapped, so a failed load leaves the old picture showing. Name,
// loaded flag and size are the caller's part.
bool KVSpriteImageView::loadPicture(const std::string& fileName, bool premultipliedAlpha) {
    eng::Texture* texture = kvframework::loadTexture(fileName, premultipliedAlpha);
    if (!texture) return false;
    eng::SpriteFrame* frame = eng::SpriteFrame::create(texture, {{}, texture->contentSize()});
    eng::NineSliceSprite* picture = eng::NineSliceSprite::createWithSpriteFrame(frame, capInsets_);
    if (!picture) return false;
    // Read before setPicture, which replaces picture_. The first picture keeps the blend it was
    // made with.
    const eng::BlendFunc blend = picture_ ? picture_->blendFunc() : picture->blendFunc();
    setPicture(picture);
    picture_->setBlendFunc(blend);
    return true;
}

bool KVSpriteImageView::initWithFile(const std::string& fileName, bool premultipliedAlpha) {
    if (!init()) return false;
    if (!loadPicture(fileName, premultipliedAlpha)) return false;
    loadTextureAfter(fileName);
    return true;
}

bool KVSpriteImageView::initWithFile(const std::string& fileName, const eng::Rect& rect,
                                     bool premultipliedAlpha) {
    // The picture is always the whole file; the rectangle is a plain sprite's notion.
    (void)rect;
    return initWithFile(fileName, premultipliedAlpha);
}

void KVSpriteImageView::loadTextureAfter(const std::string& fileName) {
    spriteLoaded_ = true;
    spriteFileName_ = fileName;
    const eng::Size pictureSize = picture_ ? picture_->originalSize() : eng::Size{};
    // A kept size wins over the picture's. With 200 x 100 kept, a new 50 x 50 picture is stretched
    // to 200 x 100; otherwise the view becomes 50 x 50.
    setContentSize(keepContentSize_ && hasStoredSize_ ? storedContentSize_ : pictureSize);
    if (picture_) {
        // The picture gets its tint and opacity from the view by cascading, so its own values stay
        // neutral.
        picture_->setColor(eng::Color3B::white());
        picture_->setOpacity(255);
    }
}

// The view takes the placeholder's size unless its size is kept.
void KVSpriteImageView::loadLazySpriteTexture() {
    if (loadPicture(kPlaceholderFile, true))
        setContentSize(picture_->originalSize());
    else
        setPicture(nullptr); // nothing rather than a stale picture
    spriteLoaded_ = false;
}

void KVSpriteImageView::loadSpriteTexture(bool async) {
    (void)async;
    if (spriteLoaded_) return;
    // Any answer tied to an earlier generation is outdated from here on.
    dropPendingLoads();
    const bool straight = straightNextLoad_;
    straightNextLoad_ = false;
    if (!loadPicture(spriteFileName_, !straight)) return; // stays unloaded: a later load retries
    loadTextureAfter(spriteFileName_);
}

void KVSpriteImageView::loadSpriteTexture(const std::string& fileName, bool async,
                                          bool premultipliedAlpha) {
    spriteFileName_ = fileName;
    spriteLoaded_ = false;
    // Unlike in the base class, straight alpha is honoured with async as well, because the load is
    // synchronous anyway.
    straightNextLoad_ = !premultipliedAlpha;
    loadSpriteTexture(async);
    straightNextLoad_ = false;
}

// Left empty so that a texture answer does not land on the sprite itself, which has to stay
// without one.
void KVSpriteImageView::asyncLoadCallback(eng::Texture* texture, bool async) {
    (void)texture;
    (void)async;
}

void KVSpriteImageView::unloadSpriteTexture() {
    dropPendingLoads();
    if (!spriteLoaded_) return;
    // The anchor is put back after the placeholder has been set.
    const eng::Vec2 anchor = anchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

// Once a size is stored and kept, new sizes are ignored and the call merely fits the picture
// again.
void KVSpriteImageView::setContentSize(const eng::Size& size) {
    if (!keepContentSize_ || !hasStoredSize_) {
        storedContentSize_ = size;
        hasStoredSize_ = true;
        KVSprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

// In nine-slice mode the picture takes the view's size directly at scale 1. Otherwise it keeps its
// natural size and is scaled: a 50 x 20 picture in a 100 x 60 view gets scales 2 and 3. A picture
// with a zero side is left unscaled to avoid dividing by zero.
void KVSpriteImageView::refreshScale9Sprite() {
    if (!picture_) return;
    const eng::Size size = contentSize();
    if (scale9Enabled_) {
        picture_->setScale(1);
        picture_->setPreferredSize(size);
        return;
    }
    const eng::Size image = picture_->originalSize();
    picture_->setPreferredSize(image);
    if (image.width != 0 && image.height != 0)
        picture_->setScale(size.width / image.width, size.height / image.height);
}

void KVSpriteImageView::setScale9Enabled(bool on) {
    scale9Enabled_ = on;
    if (picture_) picture_->setNineSliceEnabled(on);
    // The two modes fit the picture in different ways, so the size and scale left by the other one
    // must be replaced.
    refreshScale9Sprite();
}

void KVSpriteImageView::setCapInsets(const eng::Rect& insets) {
    // Remembered for later pictures too, which get the insets in loadPicture and setPicture.
    capInsets_ = insets;
    if (picture_) picture_->setCapInsets(insets);
}

// The blend lives on the picture alone, and loadPicture carries it over to the next one.
void KVSpriteImageView::setBlendFunc(const eng::BlendFunc& blend) {
    if (picture_) picture_->setBlendFunc(blend);
}

void KVSpriteImageView::setGrayEnabled(bool gray, bool recursive) {
    // Covers the present picture; one that is loaded later asks isGrayEnabled() in setPicture.
    if (picture_) picture_->setProgram(gray ? KVSpriteShaderGray::getShader() : nullptr);
    KVSprite::setGrayEnabled(gray, recursive);
}

// A loaded view reads its file again by name, and the clone is null if that fails. An unloaded one
// gets the placeholder and the name, so the copy can still load later.
KVBase* KVSpriteImageView::clone(bool copyTouch, bool cloneEngineChildren) {
    KVSpriteImageView* copy = nullptr;
    if (spriteFileName_.empty()) {
        copy = create();
    } else if (spriteLoaded_) {
        copy = create(spriteFileName_, true);
    } else {
        copy = create();
        if (copy) {
            copy->loadLazySpriteTexture();
            copy->spriteFileName_ = spriteFileName_;
        }
    }
    if (!copy) return nullptr;
    // Must come before keepContentSize: the copy may already have stored its picture's size, and
    // with keeping on this one would be ignored.
    if (hasStoredSize_) copy->setContentSize(storedContentSize_);
    KVBase::copyProperties(this, copy, copyTouch);
    copy->setOpacity(opacity());
    copy->setColor(color());
    if (picture_) copy->setBlendFunc(picture_->blendFunc());
    copy->keepContentSize(keepContentSize_);
    copy->setCapInsets(capInsets_);
    copy->setScale9Enabled(scale9Enabled_);
    cloneSubNodes(this, copy, copyTouch, cloneEngineChildren);
    return copy;
}
