/*
 * Takes pictures of nodes, render textures or files, remembers the latest as the last screenshot,
 * and saves it to a path, the temporary folder or the system album. A picture drawn here is kept
 * as an image in memory with a texture in the cache, while one taken from a file is kept by name
 * only. The capture functions drop the previous screenshot before they store a new one, and the
 * save functions look for the image first and then for the file. Folders come from the Java side
 * through the bridge, which is also told how an album save ended.
 */
#include "platform/kv_utils_capture.h"

#include "engine/clock.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "engine/view.h"
#include "platform/kv_graphics.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_device.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <vector>

namespace KVUtils {

namespace {

constexpr const char* kTag = "KVUtils";
// What the fixed clock's start reads as: 2015-06-01 00:00:00 UTC.
constexpr int64_t kFixedClockCalendarStart = 1433116800;

// At most one of g_lastImage and g_lastFile is set, because both are cleared before either is
// filled. Neither set means there is no screenshot.
std::optional<eng::Image> g_lastImage;
std::string g_lastFile;

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    // Without this test the subtraction below would step in front of a shorter text. The casts to
    // unsigned char are needed too, because tolower is undefined for negative char values.
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

eng::ImageFormat formatForPath(std::string_view path) {
    if (endsWithNoCase(path, ".png")) return eng::ImageFormat::Png;
    if (endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg"))
        return eng::ImageFormat::Jpeg;
    return eng::ImageFormat::Unknown;
}

// Encodes by the path's extension and writes the whole file atomically.
bool writeImage(const eng::Image& image, const std::string& path, bool keepAlpha) {
    const eng::ImageFormat format = formatForPath(path);
    // The extension is checked before encoding, so an unsupported name costs no work and leaves no
    // file behind.
    if (format == eng::ImageFormat::Unknown) {
        ENG_WARN(kTag, "%s: \"%s\" names neither a .png nor a .jpg file", "saveLastScreenShot",
                 path.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = image.encode(format, keepAlpha);
    if (bytes.empty()) {
        ENG_WARN(kTag, "%s: the picture could not be encoded for \"%s\"", "saveLastScreenShot",
                 path.c_str());
        return false;
    }
    // The length is passed explicitly because encoded data contains zero bytes.
    const bool written = eng::FileUtils::instance().writeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written)
        ENG_WARN(kTag, "%s: \"%s\" could not be written", "saveLastScreenShot", path.c_str());
    return written;
}

// Colour back out of premultiplied alpha, once: a picture already straight
// would be brightened again.
void unblendOnce(eng::Image& image) {
    if (image.premultiplied()) KVGraphics::unblendAlpha(image);
}

// Keeps the picture as the last screenshot and answers its cached texture.
eng::Texture* keep(eng::Image image) {
    // The copy must come first, since the next statement moves the picture into the cache. If the
    // cache refuses it, the copy is dropped again, so that an image is not kept without its
    // texture.
    g_lastImage = image;
    eng::Texture* texture =
        eng::TextureCache::instance().addImage(std::move(image), kLastScreenShotKey);
    if (!texture) g_lastImage.reset();
    return texture;
}

// Puts a node's geometry back when the capture is over, whatever happens.
struct SavedGeometry {
    explicit SavedGeometry(eng::Node* node)
        : node(node), scaleX(node->scaleX()), scaleY(node->scaleY()), position(node->position()),
          anchor(node->anchorPoint()) {}
    // Runs at the end of the enclosing block, on every way out of it. The node is held by a plain
    // pointer and must outlive this object.
    ~SavedGeometry() {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScale(scaleX, scaleY);
    }
    SavedGeometry(const SavedGeometry&) = delete;
    SavedGeometry& operator=(const SavedGeometry&) = delete;

    eng::Node* node;
    float scaleX, scaleY;
    eng::Vec2 position, anchor;
};

} // namespace

// Draws the node into a texture of the area's size, after moving it so that the area's origin
// falls on the texture's origin. For an area at (100, 50) sized 200 by 100, with inPixels and a
// view scale of 2, the texture is 400 by 200, the node sits at (-200, -100) and its own scale is
// doubled. A null node returns before anything is released, so the previous screenshot survives
// that case.
eng::Texture* captureScreen(eng::Node* node, const eng::Rect& rect, bool inPixels) {
    if (!node) {
        ENG_WARN(kTag, "%s: %s", "captureScreen", "no node to capture");
        return nullptr;
    }
    eng::Director& director = eng::Director::instance();
    eng::Rect area = rect;
    // A width of 0 selects the whole visible area, whatever origin and height were given; the
    // overload without a rectangle relies on this.
    if (area.size.width == 0) area = director.visibleRect();

    eng::RefPtr<eng::RenderTexture> render;
    eng::Image picture;
    {
        // The inner block limits how long the node stays altered: its geometry is back before the
        // picture is read out below.
        SavedGeometry saved(node);
        float width = area.size.width, height = area.size.height;
        node->setAnchorPoint({0, 0});
        if (inPixels) {
            const float sx = director.view().scaleX(), sy = director.view().scaleY();
            width *= sx;
            height *= sy;
            node->setScale(saved.scaleX * sx, saved.scaleY * sy);
            node->setPosition(-area.origin.x * sx, -area.origin.y * sy);
        } else {
            node->setPosition(-area.origin.x, -area.origin.y);
        }
        // The casts cut off fractions, so a width of 200.7 gives 200 pixels.
        render = eng::RenderTexture::create(static_cast<int>(width), static_cast<int>(height));
        if (render) {
            // Set before the node is drawn, and only when there is a target. The parallax offset
            // is the negated position, so a node moved to (-200, -100) gets (200, 100), which
            // cancels the shift.
            s_isCaptureScreen = true;
            s_isCaptureScreenFrameSize = inPixels;
            s_isCaptureScreenOffset = node->position();
            eng::Node::setParallaxVisitOffset(-node->position());

            // Clears to transparent black, so places the node does not cover keep alpha 0.
            render->beginWithClear(0, 0, 0, 0);
            render->renderNode(node);
            render->end();
            render->flush();
        }
    }
    // Released only after the drawing, because the node may itself be showing the previous
    // screenshot. This happens even if no render texture could be made, so a failed capture leaves
    // no screenshot.
    releaseLastScreenShot();
    if (render) picture = render->newImage(); // upright
    s_isCaptureScreen = false;
    eng::Node::setParallaxVisitOffset({0, 0});
    // Covers both failures: no render texture at all, and one that gave no image.
    if (picture.empty()) {
        ENG_WARN(kTag, "%s: %s", "captureScreen", "nothing could be drawn");
        return nullptr;
    }
    return keep(std::move(picture));
}

eng::Texture* captureScreen(eng::Node* node, bool inPixels) {
    return captureScreen(node, eng::Rect{}, inPixels);
}

eng::Texture* captureScreenFromRender(eng::RenderTexture* render) {
    // The release comes before the null check, so a null render texture also ends the previous
    // screenshot.
    releaseLastScreenShot();
    if (!render) {
        ENG_WARN(kTag, "%s: %s", "captureScreenFromRender", "no render texture");
        return nullptr;
    }
    eng::Image picture = render->newImage();
    if (picture.empty()) return nullptr;
    return keep(std::move(picture));
}

eng::Texture* captureScreenFromFile(std::string_view file) {
    releaseLastScreenShot();
    eng::Texture* texture = eng::TextureCache::instance().addImage(file);
    if (!texture) {
        ENG_WARN(kTag, "%s: \"%.*s\" could not be loaded", "captureScreenFromFile",
                 static_cast<int>(file.size()), file.data());
        return nullptr;
    }
    // Only the name is kept, and only after the load succeeded. getLastScreenShotImage() therefore
    // answers null for a screenshot taken from a file.
    g_lastFile = std::string(file);
    return texture;
}

eng::Texture* getLastScreenShotTexture() {
    eng::TextureCache& cache = eng::TextureCache::instance();
    if (g_lastImage) return cache.textureForKey(kLastScreenShotKey);
    // Goes through addImage rather than a plain lookup, so the file can be loaded again if its
    // texture has left the cache.
    if (!g_lastFile.empty()) return cache.addImage(g_lastFile);
    return nullptr;
}

eng::Image* getLastScreenShotImage() {
    // Points into g_lastImage, so it must not be used after the next capture or release.
    return g_lastImage ? &*g_lastImage : nullptr;
}

const std::string& getLastScreenShotFileName() {
    return g_lastFile;
}

void releaseLastScreenShot() {
    eng::TextureCache& cache = eng::TextureCache::instance();
    g_lastImage.reset();
    cache.removeTextureForKey(kLastScreenShotKey);
    if (!g_lastFile.empty()) {
        // The name is the cache key and must be used before it is cleared.
        cache.removeTextureForKey(g_lastFile);
        g_lastFile.clear();
    }
}

bool saveLastScreenShot(const std::string& path, bool jpg, bool unblend) {
    if (g_lastImage) {
        // Works on the kept image itself, so later saves and getLastScreenShotImage() see the
        // changed colours too.
        if (unblend) unblendOnce(*g_lastImage);
        // The path's extension chooses the format; jpg only decides whether alpha is dropped.
        return writeImage(*g_lastImage, path, !jpg);
    }
    if (!g_lastFile.empty()) {
        // Only a .png source wanted as jpg is decoded and encoded again, without alpha. In the
        // other cases the file is copied byte for byte.
        if (jpg && endsWithNoCase(g_lastFile, ".png")) {
            const std::vector<unsigned char> bytes =
                eng::FileUtils::instance().getDataFromFile(g_lastFile);
            // Straight colour: the file's colours, whatever its alpha was.
            const eng::Image picture =
                eng::Image::decode(std::span<const uint8_t>(bytes), eng::AlphaMode::Straight);
            if (picture.empty()) {
                ENG_WARN(kTag, "%s: \"%s\" could not be read", "saveLastScreenShot",
                         g_lastFile.c_str());
                return false;
            }
            return writeImage(picture, path, false);
        }
        const bool copied = copyFile(g_lastFile, path);
        if (!copied)
            ENG_WARN(kTag, "%s: \"%s\" could not be copied to \"%s\"", "saveLastScreenShot",
                     g_lastFile.c_str(), path.c_str());
        return copied;
    }
    ENG_WARN(kTag, "%s: %s", "saveLastScreenShot", "there is no screenshot to save");
    return false;
}

std::string saveLastScreenShot(bool jpg, bool unblend) {
    // The names are fixed, so a later save of the same kind goes to the same path.
    const std::string path = pathInTemporaryFolder(jpg ? "screenshot.jpg" : "screenshot.png");
    if (path.empty() || !saveLastScreenShot(path, jpg, unblend)) return {};
    return path;
}

std::string saveLastScreenShotToSystemAlbum(std::string_view albumName, bool jpg, bool unblend) {
    std::string folder = getAlbumFolderPath(albumName);
    std::string name(albumName);
    // Slashes would turn the file name into a path, so "My/Pics" gives a name like
    // "MyPics20150601000000.png". The folder query above still gets the album name unchanged.
    std::erase(name, '/');
    name += localTimeStamp();
    name += jpg ? ".jpg" : ".png";
    std::string path;
    if (folder.empty())
        ENG_WARN(kTag, "%s: %s", "saveLastScreenShotToSystemAlbum",
                 "the platform gives no album folder");
    else
        path = eng::FileUtils::pathInFolder(folder, name);
    // An empty path stops here, before saveLastScreenShot is tried. The picture is announced only
    // if it was saved, but the end of the job is reported either way, so the platform hears of
    // failures too.
    const bool saved = !path.empty() && saveLastScreenShot(path, jpg, unblend);
    if (saved) notifyPictureSaved(path);
    notifyAlbumSaveDone();
    return saved ? path : std::string();
}

std::string pathInTemporaryFolder(std::string_view name) {
    // The name is checked before the folder is asked for. Callers must treat the empty result as a
    // refusal.
    if (!eng::FileUtils::isPlainFileName(name)) {
        ENG_WARN(kTag, "%s: refused the name \"%.*s\"", "pathInTemporaryFolder",
                 static_cast<int>(name.size()), name.data());
        return {};
    }
    const std::string folder = getTemporaryFolderPath();
    // Where a relative write goes, spelt out, so reading it back finds it too.
    if (folder.empty()) return eng::FileUtils::instance().writePathFor(name);
    return eng::FileUtils::pathInFolder(folder, name);
}

std::string localTimeStamp() {
    std::tm parts{};
    const eng::Clock& clock = eng::Clock::instance();
    // Under the fixed clock the stamp follows engine time and is read as UTC, so it does not
    // depend on the machine's date or time zone. After 90.5 seconds the division gives 90 and the
    // stamp is "20150601000130".
    if (clock.mode() == eng::Clock::Mode::Fixed) {
        const std::time_t seconds = static_cast<std::time_t>(
            kFixedClockCalendarStart + (clock.nowMicros() - eng::Clock::kStartMicros) / 1000000);
        gmtime_r(&seconds, &parts);
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &parts);
    }
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return std::string(text, length);
}

} // namespace KVUtils
