/*
 * Stores the entries of the pack and turns them into readable text. Entries stay in the order they
 * were added, and add() relies on find() to keep each path unique; listing() sorts only pointers
 * to them.
 */
#include "pack/manifest.h"

#include "core/layout_kinds.h"

#include <algorithm>
#include <charconv>

namespace assetgen {

std::string_view assetKindText(AssetKind kind) {
    switch (kind) {
    case AssetKind::Picture:
        return "picture";
    case AssetKind::Layout:
        return "layout";
    case AssetKind::LegacyLayout:
        return "legacy layout";
    case AssetKind::Skeleton:
        return "skeleton";
    case AssetKind::Atlas:
        return "atlas";
    case AssetKind::SpriteSheet:
        return "sprite sheet";
    case AssetKind::Particle:
        return "particle";
    case AssetKind::BitmapFont:
        return "bitmap font";
    case AssetKind::FontFile:
        return "font";
    case AssetKind::Sound:
        return "sound";
    case AssetKind::Messages:
        return "messages";
    case AssetKind::TiledMap:
        return "tiled map";
    case AssetKind::BezierPath:
        return "bezier path";
    }
    // Reached only for a value outside the enumerators.
    return "file";
}

bool Manifest::add(ManifestEntry entry) {
    if (find(entry.path)) return false;
    entries_.push_back(std::move(entry));
    return true;
}

// A linear search. The pointer leads into the `entries_` vector, so a later add() may invalidate
// it.
const ManifestEntry* Manifest::find(std::string_view path) const {
    for (const ManifestEntry& e : entries_)
        if (e.path == path) return &e;
    return nullptr;
}

std::string describeName(const AssetName& n) {
    std::string out(nameKindText(n.kind));
    if (n.kind == NameKind::Glyph) {
        out += " " + n.name;
        unsigned long code = 0;
        // A name that is not a number leaves `code` at 0 and gets no character. Codes 33 to 126
        // are the visible ASCII characters: "65" adds ('A'), while a space, 32, stays a bare
        // number.
        std::from_chars(n.name.data(), n.name.data() + n.name.size(), code);
        if (code >= 33 && code < 127) out += std::string(" ('") + static_cast<char>(code) + "')";
        return out;
    }
    out += " \"" + n.name + "\"";
    if (n.kind == NameKind::Node) out += " (" + std::string(nodeTypeText(n.nodeType)) + ")";
    return out;
}

std::string Manifest::listing() const {
    std::vector<const ManifestEntry*> sorted;
    for (const ManifestEntry& e : entries_)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const ManifestEntry* a, const ManifestEntry* b) { return a->path < b->path; });
    std::string out;
    for (const ManifestEntry* e : sorted) {
        out += e->path + "  [" + std::string(assetKindText(e->kind)) + ", " + e->area + "]\n";
        // Glyphs are only counted, since a font may have hundreds; the total follows the entry's
        // other names.
        size_t glyphs = 0;
        for (const AssetName& n : e->names) {
            if (n.kind == NameKind::Glyph)
                ++glyphs;
            else
                out += "    " + describeName(n) + "\n";
        }
        if (glyphs) out += "    " + std::to_string(glyphs) + " glyphs\n";
    }
    return out;
}

} // namespace assetgen
