#pragma once
// The manifest of the pack: every file the areas write, with its kind, the area
// that owns it and the names inside it that the code looks up. The lint mode
// checks a pack against it.
#include "core/asset_names.h"

#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

enum class AssetKind {
    Picture,
    Layout,       // the editor's current format
    LegacyLayout, // the editor's legacy format
    Skeleton,     // skeleton JSON
    Atlas,        // skeleton atlas text
    SpriteSheet,  // sprite-frame list plist
    Particle,
    BitmapFont,
    FontFile, // TrueType
    Sound,
    Messages,
    TiledMap,
    BezierPath, // a plist of bezier paths ("points" and "curves")
};

std::string_view assetKindText(AssetKind kind);

struct ManifestEntry {
    std::string path; // relative to the pack's root, with '/'
    AssetKind kind = AssetKind::Picture;
    std::string area;
    std::vector<AssetName> names;
    std::vector<std::string> references; // files it names, relative to the root
};

class Manifest {
  public:
    // False (and nothing added) when the path is registered already.
    bool add(ManifestEntry entry);
    const ManifestEntry* find(std::string_view path) const;
    const std::vector<ManifestEntry>& entries() const { return entries_; }
    // One line a file, then one indented line a name, in path order.
    std::string listing() const;

  private:
    std::vector<ManifestEntry> entries_;
};

// A readable form of a name: `node "title" (text)`, `slot "head"`, `glyph 65 ('A')`.
std::string describeName(const AssetName& name);

} // namespace assetgen
