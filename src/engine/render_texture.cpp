/*
 * A node that owns an offscreen target and shows it through an internal sprite. Drawing goes
 * between begin and end, which switch the renderer to the target and back; unless queued_ is set,
 * end and clear flush straight away. Reading the picture flushes first, so queued draws are
 * included. The sprite is not added as a child, so visits and the enter and exit calls are passed
 * to it by hand.
 */
#include "engine/render_texture.h"

#include "engine/file_utils.h"
#include "engine/frame_renderer.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace eng {

namespace {
constexpr const char* kTag = "RenderTexture";
constexpr int64_t kMaxPixels = int64_t(8192) * 8192; // as pictures are limited
} // namespace

RenderTexture::RenderTexture() = default;

RenderTexture* RenderTexture::create(int pixelsWide, int pixelsHigh) {
    return createAutoreleased(new RenderTexture, [&](RenderTexture* rt) {
        return rt->initWithSize(pixelsWide, pixelsHigh);
    });
}

bool RenderTexture::initWithSize(int pixelsWide, int pixelsHigh) {
    if (!Node::init()) return false;
    // The limit is on the area, not the sides: 16384 x 4096 just fits. Widening first matters,
    // since 65536 x 65536 does not fit in an int. Zero or negative sizes are left for
    // RenderTarget::create to refuse.
    if (int64_t(pixelsWide) * pixelsHigh > kMaxPixels) {
        ENG_WARN(kTag, "a render texture of %d x %d pixels is too large", pixelsWide, pixelsHigh);
        return false;
    }
    target_ = RenderTarget::create(pixelsWide, pixelsHigh);
    if (!target_) return false;
    sprite_ = Sprite::createWithTexture(target_->texture());
    if (!sprite_) return false;
    // The target stores its bottom row first, so an unflipped sprite would show the picture upside
    // down.
    sprite_->setFlippedY(true);
    return true;
}

Renderer& RenderTexture::renderer() const {
    return renderer_ ? *renderer_ : sharedRenderer();
}

void RenderTexture::begin() {
    renderer().begin(target_.get());
    ++open_;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    renderer().beginWithClear(target_.get(), {r, g, b, a});
    ++open_;
}

void RenderTexture::end() {
    Renderer& r = renderer();
    // The count alone is not enough when textures nest: after A begins and then B begins, ending A
    // is refused while B is the current target.
    if (open_ <= 0 || r.currentTarget() != target_.get()) {
        ENG_WARN(kTag, "end without its begin");
        return;
    }
    --open_;
    r.end();
    if (!queued_) r.flush();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    Renderer& renderer = this->renderer();
    // The target is passed explicitly, so this needs no begin.
    renderer.clear(target_.get(), {r, g, b, a});
    if (!queued_) renderer.flush();
}

void RenderTexture::renderNode(Node* node) {
    renderNode(node, AffineTransform::identity());
}

void RenderTexture::renderNode(Node* node, const AffineTransform& parentToWorld) {
    if (!node) return;
    // Without this check the node would be drawn into whichever target is current.
    if (renderer().currentTarget() != target_.get()) {
        ENG_WARN(kTag, "a node drawn outside begin and end");
        return;
    }
    // The dirty flag is forced because parentToWorld may differ from the transform the node was
    // last visited with.
    node->visit(renderer(), parentToWorld, kFlagTransformDirty);
}

void RenderTexture::flush() {
    renderer().flush();
}

Image RenderTexture::newImage() {
    flush();
    return target_->readImage();
}

void RenderTexture::readImage(Image& into) {
    flush();
    target_->readImage(into);
}

bool RenderTexture::setImage(const Image& upright) {
    if (!target_->setImage(upright)) return false;
    // The new picture may have another size, and the sprite would otherwise keep showing the old
    // rectangle.
    sprite_->setTextureRect(Rect{{}, target_->texture()->contentSize()});
    return true;
}

bool RenderTexture::saveToFile(const std::string& path, bool keepAlpha) {
    std::string lower(path);
    // Lower-cased for the extension test alone, so "Shot.PNG" counts as PNG while the file keeps
    // the name given. The cast to unsigned char matters because tolower is undefined for negative
    // values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        // The length test comes first because a name shorter than the extension would wrap the
        // unsigned subtraction.
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    const ImageFormat format = endsWith(".png")                        ? ImageFormat::Png
                               : endsWith(".jpg") || endsWith(".jpeg") ? ImageFormat::Jpeg
                                                                       : ImageFormat::Unknown;
    if (format == ImageFormat::Unknown) {
        ENG_WARN(kTag, "\"%s\": only .png and .jpg pictures are written", path.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = newImage().encode(format, keepAlpha);
    // A failed encode stops here, so no empty file is written.
    if (bytes.empty()) return false;
    return FileUtils::instance().writeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void RenderTexture::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                          uint32_t parentFlags) {
    // Hiding the node skips the sprite and the children alike; the target's pixels are unaffected.
    if (!isVisible()) return;
    const uint32_t flags = processParentFlags(parentToWorld, parentFlags);
    // The picture first, then any children over it.
    sprite_->visit(renderer, visitTransform(), flags | kFlagTransformDirty);
    Node::visit(renderer, parentToWorld, flags);
}

void RenderTexture::onEnter() {
    Node::onEnter();
    sprite_->onEnter();
}

void RenderTexture::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    sprite_->onEnterTransitionDidFinish();
}

void RenderTexture::onExitTransitionDidStart() {
    // Leaving runs in the reverse order of entering: the sprite first, then the node.
    sprite_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void RenderTexture::onExit() {
    // The sprite is told to exit only if it is running, which keeps its enter and exit calls
    // paired.
    if (sprite_->isRunning()) sprite_->onExit();
    Node::onExit();
}

} // namespace eng
