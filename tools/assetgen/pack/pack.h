#pragma once
// The pack being described: what every area registers. Each registration adds
// the file (or files) to the manifest at once, with the names inside them, and
// queues the work that makes the bytes; `produce` then makes every file.
//
// Paths are relative to the pack's root, with '/', and name one file each; a
// path belongs to one area only. Files an asset names (the pictures of a
// layout, the texture of a particle ...) must be registered too, by any area:
// `checkReferences` reports those that no area writes.
#include "core/bitmap_font.h"
#include "core/font_library.h"
#include "core/layout.h"
#include "core/message_writer.h"
#include "core/particle_writer.h"
#include "core/picture.h"
#include "core/placeholder.h"
#include "core/skeleton.h"
#include "core/sound_synth.h"
#include "core/tmx_writer.h"
#include "pack/manifest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef KV_DEFAULT_FONT_DIR
#define KV_DEFAULT_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace assetgen {

using Bytes = std::vector<uint8_t>;

// One entry of a bezier path file: where the path passes, and the control
// points of the segments that arrive there (first) and leave (second).
struct BezierPathEntry {
    Point point, control1, control2;
};

struct BezierPathRecipe {
    std::vector<BezierPathEntry> entries;
    std::vector<std::vector<int>> curves; // indices into entries
};
using DrawFunction = std::function<void(Picture&)>;

struct PackOptions {
    std::string fontDirectory = KV_DEFAULT_FONT_DIR;
};

class Pack {
  public:
    explicit Pack(PackOptions options = {});
    ~Pack();
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    // The area whose registrations follow (the registry sets it).
    void beginArea(std::string name) { area_ = std::move(name); }
    const std::string& area() const { return area_; }

    // ---- Registration ----

    // A picture of that size in pixels, drawn by `draw` (PNG).
    void picture(const std::string& path, int width, int height, DrawFunction draw);
    // A standard placeholder; an empty label shows the file's name.
    void placeholder(const std::string& path, int width, int height, PlaceholderStyle style = {});
    // A layout in the editor's current format.
    void layout(const std::string& path, const Layout& layout);
    // A layout in the editor's legacy format.
    void legacyLayout(const std::string& path, const LegacyLayout& layout);
    // Skeleton JSON at `jsonPath`, its atlas (the ".json" replaced by ".atlas")
    // and the atlas page (".png").
    void skeleton(const std::string& jsonPath, const Skeleton& skeleton);
    // A sprite-frame list and its page (the ".plist" replaced by ".png").
    void spriteSheet(const std::string& plistPath, std::vector<RegionPicture> frames);
    // A particle file whose texture is the pack picture `texturePath`.
    void particle(const std::string& path, const ParticleEmitter& emitter,
                  const std::string& texturePath);
    // A particle file with its texture embedded, drawn at size × size.
    void particleEmbedded(const std::string& path, const ParticleEmitter& emitter, int size,
                          DrawFunction draw);
    // A bitmap font and its page (".fnt" replaced by ".png").
    void bitmapFont(const std::string& fntPath, BitmapFontRecipe recipe = {});
    // A copy of a DejaVu TrueType file of the font directory.
    void fontFile(const std::string& path, const std::string& dejaVuFileName);
    // A sound (WAV data, whatever the path's extension says: the audio engine
    // knows a format by its content).
    void sound(const std::string& path, const SoundRecipe& recipe);
    // A message table.
    void messages(const std::string& path, std::vector<Message> rows);
    // A tiled map; its tileset image is a pack picture, named relative to the map.
    void tiledMap(const std::string& path, const TiledMap& map);
    // A plist of bezier paths for the path actions: the entries' points, each
    // with its two control points, and the curves as lists of entry indices.
    void bezierPath(const std::string& path, const BezierPathRecipe& recipe);

    // ---- After the areas ----

    const Manifest& manifest() const { return manifest_; }
    // Faults found while registering or producing: bad paths, a path taken
    // twice, descriptions the writers refused, files that cannot be made.
    const std::vector<std::string>& errors() const { return errors_; }
    // Reports references to files no area registers; true when there is none.
    bool checkReferences();
    // Makes every file, in registration order, and hands each to `sink`.
    // False when any could not be made (see errors()).
    bool produce(const std::function<void(const std::string& path, const Bytes& bytes)>& sink);

    FontLibrary& fonts() { return *fonts_; }

    // True for a path the pack accepts: relative, '/'-separated, no empty,
    // "." or ".." parts, of letters, digits and "_-.+@".
    static bool isValidPath(const std::string& path);

  private:
    using Make = std::function<bool(std::vector<Bytes>& out, std::vector<std::string>& errors)>;
    struct Job {
        std::vector<std::string> paths;
        Make make;
    };
    bool registerFile(const std::string& path, AssetKind kind, std::vector<AssetName> names = {},
                      std::vector<std::string> references = {});
    void queue(std::vector<std::string> paths, Make make);
    void fail(const std::string& message);
    Bytes pngOf(int width, int height, const DrawFunction& draw);

    std::string area_;
    std::unique_ptr<FontLibrary> fonts_;
    Manifest manifest_;
    std::vector<Job> jobs_;
    std::vector<std::string> errors_;
};

// "btn_play" for "showcase/btn_play.png".
std::string fileStem(const std::string& path);
// `path` with its last extension replaced ("a/b.json", ".png" → "a/b.png").
std::string replaceExtension(const std::string& path, const std::string& extension);

} // namespace assetgen
