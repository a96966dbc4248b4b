/*
 * Shows a rectangle of a texture as one coloured quad. Changes of texture, frame, flip or size
 * lead to updateQuad, which works out corner positions and texture coordinates in advance, so
 * whatever it reads has to be stored before it is called. Colour and opacity are added at each
 * draw, on a copy, and need no rebuild. The blend mode and the premultiplying of the colour are
 * chosen together from the texture's kind of alpha.
 */
#include "engine/sprite.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

#include <utility>

namespace eng {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    return createNode<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleased(new Sprite, [&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createAutoreleased(new Sprite, [&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return createAutoreleased(new Sprite, [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    return createAutoreleased(
        new Sprite, [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createAutoreleased(new Sprite, [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createAutoreleased(new Sprite,
                              [&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

// Goes to the overload that accepts a null texture; the empty rectangle keeps draw from adding
// anything until a texture or frame gives it a size.
bool Sprite::init() {
    return initWithTexture(nullptr, Rect{}, false);
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) {
        ENG_WARN("Sprite", "a sprite needs a texture");
        return false;
    }
    return initWithTexture(texture, Rect{{}, texture->contentSize()}, false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    flippedX_ = flippedY_ = false;
    unflippedOffset_ = {};
    setAnchorPoint({0.5f, 0.5f});
    texture_ = texture;
    chooseBlendForTexture();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, Rect{{}, texture->contentSize()}, false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        ENG_WARN("Sprite", "a sprite needs a frame");
        return false;
    }
    if (!initWithTexture(frame->texture(), frame->rect(), frame->isRotated())) return false;
    // The init above took the trimmed size as the full size and no offset; the frame now supplies
    // its original size and offset.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        ENG_WARN("Sprite", "no sprite frame \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// A missing texture counts as premultiplied, and a blend set earlier is overwritten.
void Sprite::chooseBlendForTexture() {
    const bool premultiplied = !texture_ || texture_->hasPremultipliedAlpha();
    blend_ = premultiplied ? BlendFunc::premultipliedAlpha() : BlendFunc::straightAlpha();
    opacityModifyRGB_ = premultiplied;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_.get()) return;
    texture_ = texture;
    chooseBlendForTexture();
    // A rectangle already set is kept, but its texture coordinates depend on the texture's size: x
    // 64 is 0.5 across 128 pixels and 0.25 across 256.
    if (texture_ && rect_.size.empty())
        setTextureRect(Rect{{}, texture_->contentSize()});
    else
        updateQuad();
}

bool Sprite::setTexture(const std::string& file) {
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    setTexture(texture);
    // Unlike the overload taking a texture, this one drops the old rectangle and shows the whole
    // picture.
    setTextureRect(Rect{{}, texture->contentSize()});
    return true;
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rectRotated_ = rotated;
    untrimmedSize_ = untrimmedSize;
    // The base method is called directly because the override would rebuild the quad a second
    // time. An earlier stretch ends here, as the content size is the untrimmed size again.
    Node::setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    unflippedOffset_ = frame->offset();
    if (frame->texture() != texture_.get()) {
        texture_ = frame->texture();
        chooseBlendForTexture();
    }
    setTextureRect(frame->rect(), frame->isRotated(), frame->originalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        ENG_WARN("Sprite", "no sprite frame \"%s\"", name.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

// Built from the current state, so compare with isFrameDisplayed rather than by pointer. Flips are
// not part of it: the offset handed over is the unflipped one.
SpriteFrame* Sprite::spriteFrame() const {
    if (!texture_) return nullptr;
    return SpriteFrame::create(texture_.get(), rect_, rectRotated_, unflippedOffset_,
                               untrimmedSize_);
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->texture() == texture_.get() && frame->rect() == rect_ &&
           frame->isRotated() == rectRotated_ && frame->offset() == unflippedOffset_;
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    updateQuad();
}

void Sprite::setStretchEnabled(bool on) {
    stretch_ = on;
    updateQuad();
}

// Changes what is drawn only with stretching on; otherwise the quad keeps the rectangle's size.
void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateQuad();
}

void Sprite::updateQuad() {
    // Where the drawn rectangle sits: a trimmed frame keeps its place in the original
    // picture, mirrored with the picture when flipped.
    Vec2 offset = unflippedOffset_;
    if (flippedX_) offset.x = -offset.x;
    if (flippedY_) offset.y = -offset.y;
    // The offset runs from centre to centre, so half the trimmed-away size turns it into a lower
    // left corner. An original of 100x80 with a 60x40 rectangle and offset (5, -10) gives (25,
    // 10); flipped in x it gives (15, 10), the mirror image within the 100.
    offsetPosition_ = {offset.x + (untrimmedSize_.width - rect_.size.width) / 2,
                       offset.y + (untrimmedSize_.height - rect_.size.height) / 2};

    float x1 = offsetPosition_.x, y1 = offsetPosition_.y;
    float x2 = x1 + rect_.size.width, y2 = y1 + rect_.size.height;
    // Scales from the origin, so the trimmed margins stretch too: with content width 200 against
    // 100, x from 25 to 85 becomes 50 to 170. The size check avoids dividing by zero.
    if (stretch_ && untrimmedSize_.width > 0 && untrimmedSize_.height > 0) {
        const float sx = contentSize().width / untrimmedSize_.width;
        const float sy = contentSize().height / untrimmedSize_.height;
        x1 *= sx, x2 *= sx, y1 *= sy, y2 *= sy;
    }
    quad_.bl.position = {x1, y1};
    quad_.br.position = {x2, y1};
    quad_.tl.position = {x1, y2};
    quad_.tr.position = {x2, y2};

    if (!texture_) {
        quad_.tl.texCoord = quad_.bl.texCoord = quad_.tr.texCoord = quad_.br.texCoord = {};
        return;
    }
    const float w = float(texture_->pixelsWide()), h = float(texture_->pixelsHigh());
    // rect_.size is the upright size, so the region on the sheet is height wide and width high:
    // 60x40 at (0, 0) on a 100x100 sheet covers 40x60, which puts bl at (0, 0), br at (0, 0.6) and
    // tl at (0.4, 0).
    if (rectRotated_) {
        // On the sheet the frame is turned a quarter clockwise: its left edge is the
        // region's top edge.
        float left = rect_.origin.x / w, right = (rect_.origin.x + rect_.size.height) / w;
        float top = rect_.origin.y / h, bottom = (rect_.origin.y + rect_.size.width) / h;
        // The sprite's x runs down the sheet here, so a flip in x swaps top and bottom.
        if (flippedX_) std::swap(top, bottom);
        if (flippedY_) std::swap(left, right);
        quad_.bl.texCoord = {left, top};
        quad_.br.texCoord = {left, bottom};
        quad_.tl.texCoord = {right, top};
        quad_.tr.texCoord = {right, bottom};
    } else {
        float left = rect_.origin.x / w, right = (rect_.origin.x + rect_.size.width) / w;
        float top = rect_.origin.y / h, bottom = (rect_.origin.y + rect_.size.height) / h;
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        // Node y goes up while sheet rows go down, so the lower corners take the bottom edge.
        quad_.bl.texCoord = {left, bottom};
        quad_.br.texCoord = {right, bottom};
        quad_.tl.texCoord = {left, top};
        quad_.tr.texCoord = {right, top};
    }
}

Color4B Sprite::vertexColor() const {
    const Color3B c = displayedColor();
    const uint8_t a = displayedOpacity();
    // Premultiplied blending adds the source colour unscaled, so opacity has to be applied to the
    // channels here as well as to alpha.
    if (opacityModifyRGB_) return {mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a};
    return {c.r, c.g, c.b, a};
}

Quad Sprite::quad() const {
    Quad q = quad_;
    const Color4B c = vertexColor();
    q.tl.color = q.bl.color = q.tr.color = q.br.color = c;
    return q;
}

DrawState Sprite::drawState() const {
    DrawState state;
    state.texture = texture_;
    state.blend = blend_;
    state.program = program_;
    state.uniforms = uniforms_;
    return state;
}

// With alpha 0, a source factor of one adds nothing only if the colour was multiplied down to 0
// too, hence the opacityModifyRGB_ test. With a program set the quad is not skipped for its alpha,
// as the output need not follow the vertex colour.
void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (rect_.size.empty()) return;
    const Quad q = quad();
    // A transparent draw under the usual blends changes nothing.
    if (q.tl.color.a == 0 && !program_ && blend_.dst == gl::kOneMinusSrcAlpha &&
        (blend_.src == gl::kSrcAlpha || (blend_.src == gl::kOne && opacityModifyRGB_)))
        return;
    renderer.addQuad(globalZOrder(), nodeToWorld, q, drawState());
}

} // namespace eng
