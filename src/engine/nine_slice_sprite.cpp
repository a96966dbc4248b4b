/*
 * Turns a sprite frame and its cap insets into at most nine textured quads on each draw. The
 * factories that take a picture end in initWithSpriteFrame, which stores the frame, chooses the
 * blend from the texture's alpha form and adopts the frame's size. A sprite made without a picture
 * draws nothing until setSpriteFrame or setTexture gives it one. The insets are stored as given
 * and clamped whenever centre() reads them, so a new frame, inset or size needs no recalculation
 * step before the next draw.
 */
#include "engine/nine_slice_sprite.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/sprite_frame_cache.h"
#include "engine/texture_cache.h"

#include <algorithm>

namespace eng {

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint({0.5f, 0.5f});
}

NineSliceSprite* NineSliceSprite::create() {
    return createNode<NineSliceSprite>();
}

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) return nullptr;
    return createWithTexture(texture, capInsets);
}

NineSliceSprite* NineSliceSprite::createWithTexture(Texture* texture, const Rect& capInsets) {
    if (!texture) {
        ENG_WARN("NineSliceSprite", "a nine-slice sprite needs a texture");
        return nullptr;
    }
    return createWithSpriteFrame(SpriteFrame::create(texture, {{}, texture->contentSize()}),
                                 capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createAutoreleased(new NineSliceSprite, [&](NineSliceSprite* s) {
        return s->initWithSpriteFrame(frame, capInsets);
    });
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name,
                                                            const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(name);
    if (!frame) {
        ENG_WARN("NineSliceSprite", "no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // The texture is required as well as the frame, since the blend choice below reads from it.
    if (!frame || !frame->texture()) {
        ENG_WARN("NineSliceSprite", "a nine-slice sprite needs a frame");
        return false;
    }
    if (!Node::init()) return false;
    frame_ = frame;
    capInsets_ = capInsets;
    // draw looks at this blend's source factor to decide whether the vertex colour must be
    // premultiplied too.
    blend_ = frame->texture()->hasPremultipliedAlpha() ? BlendFunc::premultipliedAlpha()
                                                       : BlendFunc::straightAlpha();
    setContentSize(frame->rect().size);
    return true;
}

bool NineSliceSprite::setTexture(const std::string& file) {
    Texture* texture = TextureCache::instance().addImage(file);
    if (!texture) return false;
    setSpriteFrame(SpriteFrame::create(texture, {{}, texture->contentSize()}));
    return true;
}

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->texture()) return;
    // Only the first frame sets the size, overwriting one set earlier on a sprite without a frame.
    // Later frames are stretched over the current size.
    const bool sized = frame_ != nullptr;
    frame_ = frame;
    if (!sized) setContentSize(frame->rect().size);
}

void NineSliceSprite::setCapInsets(const Rect& insets) {
    capInsets_ = insets;
}

// The stretchable middle in frame pixels, with y running down from the top. On a 60 by 40 frame,
// insets {10, 10, 100, 20} give {10, 10, 50, 20}: the right cap becomes 0 and the bottom cap 10.
Rect NineSliceSprite::centre() const {
    const Size o = originalSize();
    if (capInsets_.size.empty()) return {o.width / 3, o.height / 3, o.width / 3, o.height / 3};
    // Kept inside the frame.
    const float x = std::clamp(capInsets_.minX(), 0.0f, o.width);
    const float y = std::clamp(capInsets_.minY(), 0.0f, o.height);
    // The position is clamped first so that the room left, o.width - x, cannot be negative;
    // std::clamp needs its upper bound to be no less than the lower.
    return {x, y, std::clamp(capInsets_.size.width, 0.0f, o.width - x),
            std::clamp(capInsets_.size.height, 0.0f, o.height - y)};
}

float NineSliceSprite::insetLeft() const {
    return centre().minX();
}
// minY is the top edge here because frame rows run downwards, unlike node coordinates.
float NineSliceSprite::insetTop() const {
    return centre().minY();
}
float NineSliceSprite::insetRight() const {
    return originalSize().width - centre().maxX();
}
float NineSliceSprite::insetBottom() const {
    return originalSize().height - centre().maxY();
}

// The frame's rect keeps its unrotated size even when the picture lies turned on the sheet. There
// frame x runs down the sheet and frame y runs leftwards: for a rect at (100, 50) of 30 by 20,
// point (0, 0) is sheet pixel (120, 50) and (30, 20) is (100, 80).
Vec2 NineSliceSprite::texCoordAt(float x, float y) const {
    const Rect& r = frame_->rect();
    const Texture* t = frame_->texture();
    const float w = float(t->pixelsWide()), h = float(t->pixelsHigh());
    if (frame_->isRotated()) // turned a quarter clockwise on the sheet
        return {(r.minX() + r.size.height - y) / w, (r.minY() + x) / h};
    return {(r.minX() + x) / w, (r.minY() + y) / h};
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!frame_) return;
    const Size size = contentSize();
    const Size o = originalSize();
    if (size.empty() || o.empty()) return;
    const Color3B c = displayedColor();
    const uint8_t a = displayedOpacity();
    // A blend whose source factor is not kSrcAlpha is taken as premultiplied, so opacity goes into
    // the colour channels here. With kSrcAlpha the blending does that multiplication, and doing it
    // here as well would darken the picture twice.
    const bool premultiplied = blend_.src != gl::kSrcAlpha;
    const Color4B color = premultiplied ? Color4B{mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a}
                                        : Color4B{c.r, c.g, c.b, a};
    DrawState state;
    state.texture = frame_->texture();
    state.blend = blend_;
    state.program = program_;

    // Frame columns and rows (x right, y down), and where they go (x right, y up).
    float fx[4] = {0, o.width, o.width, o.width}, fy[4] = {0, o.height, o.height, o.height};
    float nx[4] = {0, size.width, size.width, size.width};
    float ny[4] = {0, size.height, size.height, size.height};
    // With one row and one column only entries 0 and 1 of the arrays are read, which stretches the
    // whole frame over the whole size.
    int columns = 1, rows = 1;
    if (nineSlice_) {
        float l = insetLeft(), r = insetRight(), t = insetTop(), b = insetBottom();
        if (l + r > size.width) { // the caps shrink to fit
            // Both caps shrink by the same factor and so keep their proportion: caps of 30 and 10
            // in a width of 20 become 15 and 5, leaving no middle column.
            const float k = size.width / (l + r);
            l *= k, r *= k;
        }
        if (t + b > size.height) {
            const float k = size.height / (t + b);
            t *= k, b *= k;
        }
        const Rect mid = centre();
        fx[1] = mid.minX(), fx[2] = mid.maxX(), fx[3] = o.width;
        fy[1] = mid.minY(), fy[2] = mid.maxY(), fy[3] = o.height;
        // The caps drawn smaller than their frame part still show all of it.
        nx[1] = l, nx[2] = size.width - r, nx[3] = size.width;
        ny[1] = b, ny[2] = size.height - t, ny[3] = size.height;
        columns = rows = 3;
    }
    for (int row = 0; row < rows; ++row) { // from the bottom
        // Node rows go up; frame rows go down: the bottom node row is the last frame row.
        const float y0 = ny[row], y1 = ny[row + 1];
        // With three rows, row 0 takes frame row 2, between fy[2] and fy[3].
        const int frameRow = rows - 1 - row;
        const float v0 = fy[frameRow], v1 = fy[frameRow + 1]; // v0 is the top
        // Skips rows with no height on either side, such as a cap whose inset is 0 or a middle
        // squeezed out by the caps. The column check below does the same for widths.
        if (y1 - y0 <= 0 || v1 - v0 <= 0) continue;
        for (int col = 0; col < columns; ++col) {
            const float x0 = nx[col], x1 = nx[col + 1];
            const float u0 = fx[col], u1 = fx[col + 1];
            if (x1 - x0 <= 0 || u1 - u0 <= 0) continue;
            Quad q;
            // The node's upper edge y1 pairs with the frame's upper edge v0; swapping them would
            // flip the picture. Each corner goes through texCoordAt separately, so rotated frames
            // need no other handling here.
            q.tl = {{x0, y1}, texCoordAt(u0, v0), color};
            q.bl = {{x0, y0}, texCoordAt(u0, v1), color};
            q.tr = {{x1, y1}, texCoordAt(u1, v0), color};
            q.br = {{x1, y0}, texCoordAt(u1, v1), color};
            renderer.addQuad(globalZOrder(), nodeToWorld, q, state);
        }
    }
}

} // namespace eng
