#pragma once
// A compact description of a layout: a tree of nodes with their properties,
// and the animations, written in code by a pack area and emitted by the
// layout writers in the editor's current or legacy format.
//
//   Layout ui;
//   ui.root = layer("root").sized(768, 1363).add({
//       sprite("bg", "map/bg.png").at(384, 681).anchor(0.5, 0.5),
//       button("start", "map/start.png").pressed("map/start_down.png").at(384, 200),
//   });
//   ui.timelines = {positionTimeline("start", {key(0).xy(384, -100), key(30).xy(384, 200)})};
//   ui.ranges = {{"aniShow", 0, 30}};
//
// Unset properties are left out of the file, so the loader's defaults apply
// (which differ between the formats: anchors are (0, 0) in the current one and
// (0.5, 0.5) in the legacy one). Positions are written as given: in the legacy
// format they are relative to the parent's anchor point.
#include "core/layout_kinds.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct Vec {
    double x = 0, y = 0;
};

struct Rgb {
    int r = 255, g = 255, b = 255;
};

struct BlendFunc {
    int src = 1, dst = 771;
};

struct Insets {
    double x = 0, y = 0, width = 0, height = 0;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class Direction { Horizontal, Vertical };

class Node {
  public:
    Node() = default;
    Node(NodeKind kind, std::string name) : kind(kind), name(std::move(name)) {}

    NodeKind kind = NodeKind::SingleNode;
    std::string customType; // the "ctype" of a Custom node
    std::string name;

    // Common members.
    std::optional<int> tag, actionTag, zOrder;
    std::optional<Vec> position, scale, anchorPoint, size;
    std::optional<double> rotation, skewX, skewY;
    std::optional<Rgb> color;
    std::optional<bool> visible;
    std::optional<int> alpha;
    std::optional<std::string> userData, callbackName;

    // The node's file: the picture of a sprite, image view, button (its normal
    // picture) or layer background, the particle file, the nested layout, the
    // tiled map, the bitmap font, or the skeleton JSON.
    std::string file;
    std::string pressedFile, disabledFile; // buttons
    std::string atlasFile;                 // skeletons (legacy); default: the JSON's ".atlas"
    std::optional<bool> flipX, flipY, editorOnly, layoutOnly, ignoreSize;
    std::optional<BlendFunc> blend;
    std::optional<Insets> nineSlice;

    // Layer backgrounds (also scroll views).
    std::optional<bool> clip;
    int background = 0; // 0 none, 1 colour, 2 gradient
    Rgb singleColor, firstColor, endColor;
    Vec colorVector{0, -1};
    std::optional<int> backgroundAlpha;

    // Text and button titles.
    std::string text;
    std::string font; // a TrueType file
    std::optional<int> fontSize;
    std::optional<Rgb> textColor;
    std::optional<HAlign> hAlign;
    std::optional<VAlign> vAlign;
    bool customSize = false;
    std::optional<Rgb> outlineColor, shadowColor;
    std::optional<int> outlineSize, shadowOffsetX, shadowOffsetY;
    std::optional<bool> enabled; // buttons' "DisplayState"

    // Skeletons.
    std::string skin, animation;
    std::optional<bool> autoPlay, loop;

    // Scroll, list and page views.
    std::optional<Direction> direction;

    std::vector<Node> children;

    // Fluent setters; each answers the node for chaining.
    Node& at(double x, double y) {
        position = Vec{x, y};
        return *this;
    }
    Node& anchor(double x, double y) {
        anchorPoint = Vec{x, y};
        return *this;
    }
    Node& scaled(double x, double y) {
        scale = Vec{x, y};
        return *this;
    }
    Node& scaled(double s) { return scaled(s, s); }
    Node& sized(double w, double h) {
        size = Vec{w, h};
        return *this;
    }
    Node& rotated(double degrees) {
        rotation = degrees;
        return *this;
    }
    Node& skew(double x, double y) {
        skewX = x;
        skewY = y;
        return *this;
    }
    Node& colored(Rgb c) {
        color = c;
        return *this;
    }
    Node& hidden() {
        visible = false;
        return *this;
    }
    Node& opacity(int a) {
        alpha = a;
        return *this;
    }
    Node& tagged(int t) {
        tag = t;
        return *this;
    }
    Node& action(int t) {
        actionTag = t;
        return *this;
    }
    Node& z(int order) {
        zOrder = order;
        return *this;
    }
    Node& user(std::string s) {
        userData = std::move(s);
        return *this;
    }
    Node& callback(std::string s) {
        callbackName = std::move(s);
        return *this;
    }
    Node& flipped(bool x, bool y) {
        flipX = x;
        flipY = y;
        return *this;
    }
    Node& blendFunc(int src, int dst) {
        blend = BlendFunc{src, dst};
        return *this;
    }
    Node& nineSliced(double x, double y, double w, double h) {
        nineSlice = Insets{x, y, w, h};
        return *this;
    }
    Node& clipped() {
        clip = true;
        return *this;
    }
    Node& colorBackground(Rgb c, int a = 255) {
        background = 1;
        singleColor = c;
        backgroundAlpha = a;
        return *this;
    }
    Node& gradientBackground(Rgb from, Rgb to, Vec vector = {0, -1}, int a = 255) {
        background = 2;
        firstColor = from;
        endColor = to;
        colorVector = vector;
        backgroundAlpha = a;
        return *this;
    }
    Node& picture(std::string path) {
        file = std::move(path);
        return *this;
    }
    Node& pressed(std::string path) {
        pressedFile = std::move(path);
        return *this;
    }
    Node& disabledPicture(std::string path) {
        disabledFile = std::move(path);
        return *this;
    }
    Node& title(std::string s) {
        text = std::move(s);
        return *this;
    }
    Node& withFont(std::string file, int sizeInPoints) {
        font = std::move(file);
        fontSize = sizeInPoints;
        return *this;
    }
    Node& fontSized(int sizeInPoints) {
        fontSize = sizeInPoints;
        return *this;
    }
    Node& textColored(Rgb c) {
        textColor = c;
        return *this;
    }
    Node& aligned(HAlign h, VAlign v) {
        hAlign = h;
        vAlign = v;
        return *this;
    }
    Node& boxed(double w, double h) {
        customSize = true;
        return sized(w, h);
    }
    Node& outlined(Rgb c, int width) {
        outlineColor = c;
        outlineSize = width;
        return *this;
    }
    Node& shadowed(Rgb c, int dx, int dy) {
        shadowColor = c;
        shadowOffsetX = dx;
        shadowOffsetY = dy;
        return *this;
    }
    Node& disabled() {
        enabled = false;
        return *this;
    }
    Node& skinned(std::string s) {
        skin = std::move(s);
        return *this;
    }
    Node& playing(std::string name, bool looped = true) {
        animation = std::move(name);
        loop = looped;
        return *this;
    }
    Node& noAutoPlay() {
        autoPlay = false;
        return *this;
    }
    Node& withAtlas(std::string path) {
        atlasFile = std::move(path);
        return *this;
    }
    Node& vertical() {
        direction = Direction::Vertical;
        return *this;
    }
    Node& horizontal() {
        direction = Direction::Horizontal;
        return *this;
    }
    Node& onlyInEditor() {
        editorOnly = true;
        return *this;
    }
    Node& onlyForLayout() {
        layoutOnly = true;
        return *this;
    }
    Node& keepSize(bool ignore) {
        ignoreSize = ignore;
        return *this;
    }
    Node& add(Node child) {
        children.push_back(std::move(child));
        return *this;
    }
    Node& add(std::vector<Node> more) {
        for (auto& c : more)
            children.push_back(std::move(c));
        return *this;
    }
};

// One builder per kind.
Node panel(std::string name);
Node layer(std::string name);
Node singleNode(std::string name);
Node sprite(std::string name, std::string file);
Node hnSprite(std::string name, std::string file);
Node imageView(std::string name, std::string file);
Node button(std::string name, std::string normalFile);
Node text(std::string name, std::string text);
Node bitmapText(std::string name, std::string fntFile, std::string text);
Node skeleton(std::string name, std::string jsonFile);
Node scrollView(std::string name);
Node listView(std::string name);
Node pageView(std::string name);
Node particle(std::string name, std::string plistFile);
Node nestedLayout(std::string name, std::string layoutFile);
Node tiledMap(std::string name, std::string tmxFile);
// A node of a kind the loader does not know: it is skipped with its subtree.
Node customNode(std::string name, std::string ctype);

// ---- Timelines of the current format ----

enum class Property {
    Visible,
    Position,
    Scale,
    RotationSkew,
    Color,
    Event,
    Texture,
    Alpha,
    Anchor,
    ZOrder,
    InnerAction,
};

enum class InnerActionType { Loop, NoLoop, SingleFrame };

struct Keyframe {
    int index = 0;
    bool tween = true;
    int easing = 0;          // the tween type
    std::vector<Vec> points; // custom easing control points
    // The value; which member counts depends on the timeline's property.
    Vec xy;
    bool flag = true;
    int number = 0;
    Rgb rgb;
    std::string text;  // event text, texture path (or frame name), nested range name
    std::string plist; // texture frames: the sprite-frame sheet the frame is in
    InnerActionType inner = InnerActionType::Loop;
    int singleFrame = 0;

    Keyframe& at(double x, double y) {
        xy = {x, y};
        return *this;
    }
    Keyframe& on(bool v) {
        flag = v;
        return *this;
    }
    Keyframe& value(int v) {
        number = v;
        return *this;
    }
    Keyframe& color(Rgb c) {
        rgb = c;
        return *this;
    }
    Keyframe& event(std::string s) {
        text = std::move(s);
        return *this;
    }
    Keyframe& texture(std::string path) {
        text = std::move(path);
        plist.clear();
        return *this;
    }
    Keyframe& frameOf(std::string sheet, std::string frame) {
        plist = std::move(sheet);
        text = std::move(frame);
        return *this;
    }
    Keyframe& play(InnerActionType type, std::string range) {
        inner = type;
        text = std::move(range);
        return *this;
    }
    Keyframe& showFrame(int frame) {
        inner = InnerActionType::SingleFrame;
        singleFrame = frame;
        return *this;
    }
    Keyframe& ease(int type) {
        easing = type;
        return *this;
    }
    Keyframe& curve(std::vector<Vec> controlPoints) {
        points = std::move(controlPoints);
        return *this;
    }
    Keyframe& noTween() {
        tween = false;
        return *this;
    }
};

inline Keyframe key(int index) {
    Keyframe k;
    k.index = index;
    return k;
}

struct Timeline {
    std::string node; // bound to the first node of that name (its action tag)
    Property property = Property::Position;
    std::vector<Keyframe> frames;
    std::optional<int> actionTag; // bind to this tag instead of a node's
};

struct AnimationRange {
    std::string name;
    int start = 0, end = 0;
};

struct Layout {
    Node root;
    int duration = 0; // frames at 60 a second; 0 writes no animation
    double speed = 1.0;
    std::vector<Timeline> timelines;
    std::vector<AnimationRange> ranges;
};

// ---- Keyframe animations of the legacy format ----

struct LegacyFrame {
    int frame = 0;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    int opacity = 255;
    int tweenType = 0;
};

struct LegacyTrack {
    std::string node;
    std::vector<LegacyFrame> frames;
};

struct LegacyAnimation {
    std::string name;
    bool loop = false;
    double unitTime = 0.1;
    std::vector<LegacyTrack> tracks;
};

struct LegacyLayout {
    Node root;
    // Sprite-frame lists and their pictures, relative to the layout's folder;
    // when given, picture paths of image views and buttons are frame names.
    std::vector<std::string> textures, texturesPng;
    std::vector<LegacyAnimation> animations;
};

// Gives every node without an explicit action tag one of its own: 1, 2, 3 ...
// depth first, skipping the tags set explicitly. Deterministic.
void assignActionTags(Node& root);
// The first node of that name, depth first (the root included), or null.
const Node* findNode(const Node& root, std::string_view name);

} // namespace assetgen
