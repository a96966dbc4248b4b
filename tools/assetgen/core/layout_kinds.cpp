/*
 * Maps node kinds to their names and numbers in both layout formats through one constant table.
 * Lookups scan it from the top and take the first match, so rows that share a legacy class must
 * also share the legacy number. Texts that match nothing give 0, which nodeTypeText words as
 * "unknown kind".
 */
#include "core/layout_kinds.h"

#include <array>

namespace assetgen {
namespace {
// The Custom row must stay last, as nodeKindInfo falls back to it. Raise the array size together
// with the rows: a size too large adds zeroed rows at the end, and the fallback would then be one
// of those.
constexpr std::array<NodeKindInfo, 17> kKinds{{
    {NodeKind::Panel, "PanelObjectData", "Panel", 1, 1},
    {NodeKind::Layer, "LayerObjectData", "Panel", 1, 1},
    {NodeKind::SingleNode, "SingleNodeObjectData", "Panel", 1, 1},
    {NodeKind::Sprite, "SpriteObjectData", "ImageView", 2, 2},
    {NodeKind::HNSprite, "HNSpriteObjectData", "ImageView", 2, 2},
    {NodeKind::Button, "ButtonObjectData", "Button", 3, 3},
    {NodeKind::Text, "TextObjectData", "Label", 4, 4},
    {NodeKind::Skeleton, "HNSpineObjectData", "HNSpineView", 5, 5},
    {NodeKind::BitmapText, "TextBMFontObjectData", "LabelBMFont", 6, 6},
    {NodeKind::ScrollView, "ScrollViewObjectData", "ScrollView", 7, 7},
    {NodeKind::ListView, "ListViewObjectData", "ListView", 8, 8},
    {NodeKind::PageView, "PageViewObjectData", "PageView", 9, 9},
    {NodeKind::ImageView, "ImageViewObjectData", "ImageView", 10, 2},
    {NodeKind::Particle, "ParticleObjectData", "", 11, 0},
    {NodeKind::ProjectNode, "ProjectNodeObjectData", "", 12, 0},
    {NodeKind::TiledMap, "GameMapObjectData", "", 13, 0},
    {NodeKind::Custom, "", "", 0, 0},
}};
} // namespace

// The reference is to the static table, so it can be kept.
const NodeKindInfo& nodeKindInfo(NodeKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds.back();
}

int nodeTypeOfCtype(std::string_view ctype) {
    // The Custom row has an empty ctype and number 0, so the answer for empty text is 0 either
    // way.
    if (ctype.empty()) return 0;
    for (const auto& k : kKinds)
        if (k.ctype == ctype) return k.type;
    return 0;
}

int nodeTypeOfLegacyClass(std::string_view classname) {
    if (classname.empty()) return 0;
    // "ImageView" is listed for three kinds; all mean a sprite in the legacy format.
    for (const auto& k : kKinds)
        if (k.legacyClass == classname) return k.legacyType;
    return 0;
}

std::string_view nodeTypeText(int type) {
    switch (type) {
    case 1:
        return "layer";
    case 2:
        return "sprite";
    case 3:
        return "button";
    case 4:
        return "text";
    case 5:
        return "skeleton";
    case 6:
        return "bitmap-font text";
    case 7:
        return "scroll view";
    case 8:
        return "list view";
    case 9:
        return "page view";
    case 10:
        return "image view";
    case 11:
        return "particle";
    case 12:
        return "nested layout";
    case 13:
        return "tiled map";
    default:
        return "unknown kind";
    }
}

} // namespace assetgen
