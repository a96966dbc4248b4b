// Pixel-exact hit tests on a sprite's picture file, with a one-entry cache of
// the decoded picture.
#include "data/m_utils.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/touch.h"
#include "framework/kv_sprite.h"
#include "framework/kv_touch_event.h"

#include <cmath>

namespace {

constexpr int kOpaqueAlpha = 50; // alpha above this counts as the picture

} // namespace

eng::WeakPtr<eng::Node> MUtils::s_lastSprite;
std::string MUtils::s_lastFile;
eng::Image MUtils::s_lastImage;

void MUtils::resetPixelCache() {
    s_lastSprite = nullptr;
    s_lastFile.clear();
    s_lastImage = eng::Image();
}

const eng::Image& MUtils::pictureOf(const eng::Node* sprite, const std::string& file) {
    // Keyed by the sprite and its picture: a sprite given another picture is
    // tested against the new one, and a new sprite at a dead one's address is
    // never taken for it.
    if (s_lastSprite.get() == sprite && s_lastSprite && s_lastFile == file) return s_lastImage;
    s_lastSprite = const_cast<eng::Node*>(sprite);
    s_lastFile = file;
    const std::string path = eng::FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        ENG_WARN("KVUtils", "%s: %s", "pixel test", ("no picture file \"" + file + "\"").c_str());
        s_lastImage = eng::Image();
    } else {
        s_lastImage = eng::Image::loadFile(path, eng::AlphaMode::Straight);
    }
    return s_lastImage;
}

bool MUtils::isOpaqueAt(const eng::Image& picture, float x, float y) {
    // Node space has y up; the picture's rows go down from the top.
    const int column = static_cast<int>(std::floor(x));
    const int row = picture.height() - 1 - static_cast<int>(std::floor(y));
    return picture.contains(column, row) && picture.pixel(column, row).a > kOpaqueAlpha;
}

bool MUtils::isTouchInPixel(const eng::Node* sprite, const std::string& file,
                            const eng::Touch& touch) {
    if (!sprite) return false;
    const eng::Vec2 point = sprite->convertTouchToNodeSpace(touch);
    const eng::Size& size = sprite->contentSize();
    if (!eng::Rect(0, 0, size.width, size.height).containsPoint(point)) return false;
    return isOpaqueAt(pictureOf(sprite, file), point.x, point.y);
}

bool MUtils::isSpriteInSpriteByPixel(const eng::Vec2& point, const eng::Node* sprite,
                                     const std::string& file, float dx, float dy) {
    if (!sprite) return false;
    const eng::Size& size = sprite->contentSize();
    if (point.x < dx || point.x > size.width - dx || point.y < dy || point.y > size.height - dy)
        return false;
    const eng::Image& picture = pictureOf(sprite, file);
    if (!isOpaqueAt(picture, point.x, point.y)) return false;
    return isOpaqueAt(picture, point.x - dx, point.y) ||
           isOpaqueAt(picture, point.x + dx, point.y) ||
           isOpaqueAt(picture, point.x, point.y + dy) || isOpaqueAt(picture, point.x, point.y - dy);
}

bool MUtils::isTouchInPixel(const KVSprite* sprite, const eng::Touch& touch) {
    return sprite && isTouchInPixel(sprite, sprite->getSpriteFileName(), touch);
}

bool MUtils::isTouchInPixel(const KVSprite* sprite, const KVTouchEvent* event) {
    return event && event->touch && isTouchInPixel(sprite, *event->touch);
}

bool MUtils::isSpriteInSpriteByPixel(const eng::Vec2& point, const KVSprite* sprite, float dx,
                                     float dy) {
    return sprite && isSpriteInSpriteByPixel(point, sprite, sprite->getSpriteFileName(), dx, dy);
}
