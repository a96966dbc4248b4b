#pragma once
// Screen captures and the one last screenshot the game keeps.
//
// A capture draws a node (usually the running scene) into a render texture at
// once, inside the calling frame, reads it back upright and keeps that picture
// as the last screenshot: an image owned here, and its texture in the engine's
// texture cache under kLastScreenShotKey. A screenshot may instead come from a
// picture file, whose name is then remembered. At most one exists: every new
// capture releases the previous one first.
//
//     eng::Texture* photo = KVUtils::captureScreen(scene, true);   // device pixels
//     std::string path = KVUtils::saveLastScreenShot(true, false); // temp/screenshot.jpg
//     if (path.empty()) ...                                        // nothing was written
//
// The saves answer what really happened: false or empty text when nothing
// could be written. Engine thread only.
#include "engine/math.h"

#include <string>
#include <string_view>

namespace eng {
class Image;
class Node;
class RenderTexture;
class Texture;
} // namespace eng

namespace KVUtils {

// The texture-cache key of the last screenshot's texture.
inline constexpr const char* kLastScreenShotKey = "_K_KV_SC";

// True only while a capture is being drawn; with the in-pixels flag of that
// capture and the captured node's position during it (nodes that draw
// differently on screen, such as parallax layers, read these).
inline bool s_isCaptureScreen = false;
inline bool s_isCaptureScreenFrameSize = false;
inline eng::Vec2 s_isCaptureScreenOffset;

// The node drawn into `rect` (design points; a rectangle of width 0 means the
// visible area) as a root: its anchor goes to (0, 0) and its position to minus
// the rectangle's origin for the drawing, then both are put back. In pixels,
// the picture has the device's pixels (the rectangle and the node's scales
// times the view's scale factors); otherwise one pixel per design point.
// Answers the new last screenshot's texture, or null (nothing kept) for no
// node or a size nobody can draw.
eng::Texture* captureScreen(eng::Node* node, const eng::Rect& rect, bool inPixels);
eng::Texture* captureScreen(eng::Node* node, bool inPixels);
// The render texture's picture, upright, as the last screenshot.
eng::Texture* captureScreenFromRender(eng::RenderTexture* render);
// A picture file as the last screenshot (loaded through the texture cache);
// the file's name is remembered. Null when it cannot be loaded.
eng::Texture* captureScreenFromFile(std::string_view file);

// The last screenshot's texture: the captured picture's, else the remembered
// file's, else null.
eng::Texture* getLastScreenShotTexture();
// The captured picture (premultiplied, upright), or null when there is none.
eng::Image* getLastScreenShotImage();
// The remembered file name (empty when the screenshot was not read from a file).
const std::string& getLastScreenShotFileName();
// Drops the picture and its cached texture, and the remembered file's texture.
void releaseLastScreenShot();

// Writes the last screenshot to `path` (a relative path goes into the writable
// folder; ".png" or ".jpg" choose the format). A captured picture: with
// `unblend` its premultiplied colour is undone first (once; the kept picture
// then stays straight), with `jpg` the alpha channel is dropped. A file: with
// `jpg` a ".png" file is decoded and written again without alpha, any other is
// copied byte for byte. True only when the file was written.
bool saveLastScreenShot(const std::string& path, bool jpg, bool unblend);
// The same to the temporary folder's "screenshot.jpg" (with `jpg`) or
// "screenshot.png"; answers that path, or empty text when nothing was written.
std::string saveLastScreenShot(bool jpg, bool unblend);
// Into the device's photo album: the album folder the Java side gives for
// `albumName` (query 5), the album name without any "/", the local time stamp
// and ".jpg" or ".png". Once written, the Java side hears of the new file
// (action 17); the album flow is always closed (action 34). Answers the path
// written, or empty text (then action 17 is not sent).
std::string saveLastScreenShotToSystemAlbum(std::string_view albumName, bool jpg, bool unblend);

// The file `name` in the Java side's temporary folder (query 40); on a platform
// without one, the name in the writable folder (where a relative path goes). Empty text, with a log line, for a name that is not one plain file
// name (names read back from the store must not reach outside the folder).
std::string pathInTemporaryFolder(std::string_view name);

// The local time as "%Y%m%d%H%M%S" (14 digits), what photo names are made of.
// On the fixed clock (the headless player, tests) the time is a fixed date
// plus the clock's seconds, so a scripted run names its photos alike.
std::string localTimeStamp();

} // namespace KVUtils
