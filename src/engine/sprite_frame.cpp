/*
 * Builds autoreleased sprite frames; the short create() overloads and clone() all lead to the
 * five-argument one, which alone checks the texture and fills the fields.
 */
#include "engine/sprite_frame.h"

#include "engine/log.h"
#include "engine/texture_cache.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return create(texture, rect, false, {}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    if (!texture) {
        ENG_WARN("SpriteFrame", "a sprite frame needs a texture");
        return nullptr;
    }
    return createAutoreleased(new SpriteFrame, [&](SpriteFrame* f) {
        f->texture_ = texture;
        f->rect_ = rect;
        f->rotated_ = rotated;
        f->offset_ = offset;
        f->originalSize_ = originalSize;
        return true;
    });
}

// A null from the texture cache passes on to that check, so the result is then null too.
SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    return create(TextureCache::instance().addImage(file), rect);
}

// The copy shares the texture; null if setTexture() has cleared it here.
SpriteFrame* SpriteFrame::clone() const {
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

} // namespace eng
