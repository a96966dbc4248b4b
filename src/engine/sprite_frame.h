#pragma once
// A part of a texture shown as a picture of its own: a frame of a sprite sheet.
//
// The rectangle is in texture pixels, top row first, with the frame's upright
// size; a rotated frame lies on the sheet turned a quarter turn clockwise, so it
// covers rect.height x rect.width texels there. A trimmed frame keeps its
// original size and the offset of the kept part's centre from the original
// centre (pixels, y up), so a sprite shows it where it was before trimming.
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/texture.h"

#include <string>

namespace eng {

class SpriteFrame : public Ref {
  public:
    // The whole rectangle, untrimmed. Null (with a log line) without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // A rectangle of a picture file, through the texture cache.
    static SpriteFrame* create(const std::string& file, const Rect& rect);

    Texture* texture() const { return texture_.get(); }
    void setTexture(Texture* texture) { texture_ = texture; }
    const Rect& rect() const { return rect_; }
    void setRect(const Rect& rect) { rect_ = rect; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Vec2& offset() const { return offset_; }
    void setOffset(const Vec2& offset) { offset_ = offset; }
    const Size& originalSize() const { return originalSize_; }
    void setOriginalSize(const Size& size) { originalSize_ = size; }

    // An unshared copy (autoreleased).
    SpriteFrame* clone() const;

  private:
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

} // namespace eng
