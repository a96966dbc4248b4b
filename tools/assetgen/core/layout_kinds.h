#pragma once
// The node kinds of the layout formats: the "ctype" texts of the current
// format, the "classname" texts of the legacy format, and the loader's kind
// numbers they map to. Shared by the writers and the inspector.
#include <string_view>

namespace assetgen {

enum class NodeKind {
    Panel,
    Layer,
    SingleNode,
    Sprite,
    HNSprite,
    Button,
    Text,
    Skeleton,
    BitmapText,
    ScrollView,
    ListView,
    PageView,
    ImageView,
    Particle,
    ProjectNode,
    TiledMap,
    Custom, // a "ctype" given as text; the loader skips what it does not know
};

struct NodeKindInfo {
    NodeKind kind;
    std::string_view ctype;       // current format
    std::string_view legacyClass; // legacy format; empty when it has no such kind
    int type;                     // the loader's kind number in the current format
    int legacyType;               // ... and in the legacy format (0: none)
};

const NodeKindInfo& nodeKindInfo(NodeKind kind);

// The loader's kind number for a "ctype" (0 for an unknown text).
int nodeTypeOfCtype(std::string_view ctype);
// The loader's kind number for a legacy "classname" (0 for an unknown text).
int nodeTypeOfLegacyClass(std::string_view classname);
// "layer", "sprite", "button" ... for messages.
std::string_view nodeTypeText(int type);

} // namespace assetgen
