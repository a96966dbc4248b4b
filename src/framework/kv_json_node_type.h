#pragma once
// The kinds of node a layout file describes, as one int enum for both generations of the
// editor's format: the current one names a kind by its "ctype" text, the older one by its
// "classname". A text neither knows is Unknown: the loader skips such a node with its subtree.
//
//     JsonNodeType kind = jsonNodeTypeOfCtype(node.getString("ctype"));
#include <string_view>

enum class JsonNodeType : int {
    Unknown = 0,
    Layer = 1,      // "PanelObjectData", "LayerObjectData", "SingleNodeObjectData" / "Panel"
    Sprite = 2,     // "SpriteObjectData", "HNSpriteObjectData" / "ImageView"
    Button = 3,     // "ButtonObjectData" / "Button"
    Text = 4,       // "TextObjectData" / "Label"
    Skeleton = 5,   // "HNSpineObjectData" / "HNSpineView"
    BitmapText = 6, // "TextBMFontObjectData" / "LabelBMFont"
    ScrollView = 7, // "ScrollViewObjectData" / "ScrollView"
    ListView = 8,   // "ListViewObjectData" / "ListView"
    PageView = 9,   // "PageViewObjectData" / "PageView"
    ImageView = 10, // "ImageViewObjectData" (current format only)
    Particle = 11,  // "ParticleObjectData" (current format only)
    Nested = 12,    // "ProjectNodeObjectData": another layout file (current format only)
    TiledMap = 13,  // "GameMapObjectData" (current format only)
};

// The kind of a current-format node from its "ctype" text.
JsonNodeType jsonNodeTypeOfCtype(std::string_view ctype);
// The kind of an older-format node from its "classname" text.
JsonNodeType jsonNodeTypeOfClassname(std::string_view classname);
