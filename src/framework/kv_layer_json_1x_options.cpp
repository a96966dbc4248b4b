// The option readers of the older layout format.
#include "engine/label.h"
#include "engine/log.h"
#include "framework/kv_button.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json_1x.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite.h"

namespace {

constexpr const char* kTag = "KVUtils";

// Wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
uint8_t byteOf(const eng::JsonValue& options, std::string_view key, int fallback) {
    return static_cast<uint8_t>(static_cast<unsigned>(options.getInt(key, fallback)) & 0xffu);
}

// A missing channel counts as 255, so options with no colour at all give white.
eng::Color3B colorOf(const eng::JsonValue& options, std::string_view r, std::string_view g,
                     std::string_view b) {
    return {byteOf(options, r, 255), byteOf(options, g, 255), byteOf(options, b, 255)};
}

eng::Size sizeOf(const eng::JsonValue& options) {
    return {options.getFloat("width", 0), options.getFloat("height", 0)};
}

// Every value other than 0 and 2 means centre, including the 1 that the label reader uses when the
// option is missing.
eng::TextHAlignment horizontal(int value) {
    return value == 0 ? eng::TextHAlignment::Left
                      : (value == 2 ? eng::TextHAlignment::Right : eng::TextHAlignment::Center);
}

eng::TextVAlignment vertical(int value) {
    return value == 0 ? eng::TextVAlignment::Top
                      : (value == 2 ? eng::TextVAlignment::Bottom : eng::TextVAlignment::Center);
}

} // namespace

// Runs the reader of the node's kind, then the common options, then registers the node by name.
// The answer may be another node than the one passed in, or null when the node is to be dropped,
// so callers must go on with the result.
eng::Node* KVLayerJson1x::readJsonNodeOptions(const eng::JsonValue& options, eng::Node* node) {
    const JsonNodeType kind = getJsonNodeType(options);
    const bool isRoot = node == this;
    // An unknown kind leaves the node as it was: no common options, no name and no entry in the
    // registry.
    if (kind == JsonNodeType::Unknown) return node;
    eng::Node* result = node;
    switch (kind) {
    case JsonNodeType::Sprite:
    case JsonNodeType::Button:
        result = readImageOptions(options, node, kind);
        break;
    case JsonNodeType::Layer:
        if (auto* layer = dynamic_cast<KVLayer*>(node)) {
            const eng::Size size = sizeOf(options);
            layer->setContentSize(size);
            // The clip rectangle starts at the layer's own origin and has the size just set.
            if (options.getBool("clipAble", false))
                layer->setClipArea({0, 0, size.width, size.height}, false);
        }
        break;
    case JsonNodeType::Text:
        result = readLabelOptions(options, node);
        break;
    case JsonNodeType::BitmapText:
        result = readBitmapLabelOptions(options, node);
        break;
    case JsonNodeType::Skeleton:
        // The layout cannot be replaced by a newly made node, so a root of this kind, or of a
        // scroll kind, stays itself and takes just the common options.
        if (!isRoot) result = readSkeletonOptions(options);
        break;
    default: // the scroll kinds
        if (!isRoot) result = readScrollOptions(options, kind);
        break;
    }
    // Must come before the common options, which use the node unchecked.
    if (!result) return nullptr;
    readCommonOptions(options, result);
    // Around the anchor the common options have just set.
    if (auto* skeleton = dynamic_cast<KVSkeletonAnimation*>(result);
        skeleton && !options.getBool("ignoreSize", true))
        skeleton->setTouchAbleSize(sizeOf(options));
    // Saved last, so that the stored properties include the position, scale and anchor from the
    // common options. Nodes that do not convert to KVBase have nothing to save.
    if (KVBase* base = KVBase::convertToKVBase(result)) base->saveCurrentProperties();
    // The layout does not register itself as its own sub node and keeps the name it has.
    if (result != this) {
        const std::string name(options.getString("name"));
        addSubNode(name, result);
        result->setName(name);
    }
    return result;
}

// Each property is written even when its option is missing, so values the node had before are
// replaced by the fallbacks: scale 1, anchor 0.5, visible.
void KVLayerJson1x::readCommonOptions(const eng::JsonValue& options, eng::Node* node) {
    node->setLocalZOrder(options.getInt("ZOrder", 0));
    node->setPosition(options.getFloat("x", 0), options.getFloat("y", 0));
    node->setScale(options.getFloat("scaleX", 1), options.getFloat("scaleY", 1));
    node->setAnchorPoint(
        {options.getFloat("anchorPointX", 0.5f), options.getFloat("anchorPointY", 0.5f)});
    node->setRotation(options.getFloat("rotation", 0));
    node->setTag(options.getInt("tag", 0));
    node->setVisible(options.getBool("visible", true));
}

// Answers null only when a named picture cannot be loaded. An empty picture name is no failure:
// the sprite stays without one and still takes its colour, flips and size.
eng::Node* KVLayerJson1x::readImageOptions(const eng::JsonValue& options, eng::Node* node,
                                           JsonNodeType kind) {
    auto* sprite = dynamic_cast<KVSprite*>(node);
    if (!sprite) return node;
    const std::string picture =
        getJsonOptionsPath(options, kind == JsonNodeType::Button ? "normalData" : "fileNameData");
    if (kind == JsonNodeType::Button) sprite->setNormalFileName(picture);
    if (!picture.empty()) {
        // The same text is the name of a sprite frame or the path of a file, depending on how the
        // layout was set up.
        const bool ok = usesSpriteFrames_ ? sprite->initWithSpriteFrameName(picture)
                                          : sprite->initWithFile(picture, true);
        if (!ok) return nullptr;
    }
    // Both tests are needed: the node has to be a button, and the options have to describe one.
    if (auto* button = dynamic_cast<KVButton*>(sprite); button && kind == JsonNodeType::Button) {
        const std::string pressed = getJsonOptionsPath(options, "pressedData");
        if (!pressed.empty()) {
            button->setSelectedFileName(pressed);
            // The swap of pictures is then the only pressed look, whatever the file.
            button->noClickMoveEffect();
        }
        const std::string disabled = getJsonOptionsPath(options, "disabledData");
        if (!disabled.empty()) button->setDisabledFileName(disabled);
        // A title needs its text and its font name; with one of them missing the button gets none.
        if (options.has("text") && options.has("fontName"))
            button->setTitle(std::string(options.getString("text")),
                             std::string(options.getString("fontName")),
                             options.getFloat("fontSize", 20),
                             colorOf(options, "textColorR", "textColorG", "textColorB"));
    }
    // Set after the picture, so that loading it cannot undo these values.
    sprite->setColor(colorOf(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(byteOf(options, "opacity", 255));
    sprite->setFlippedX(options.getBool("flipX", false));
    sprite->setFlippedY(options.getBool("flipY", false));
    if (!options.getBool("ignoreSize", true)) {
        // A button keeps the first size it is given, its picture's: this one wins.
        auto* view = dynamic_cast<KVSpriteImageView*>(sprite);
        // The keep flag is lifted for the one call that sets the size and put back afterwards, so
        // later size changes meet the same rule as before.
        const bool keep = view && view->isKeepContentSize();
        if (view) view->keepContentSize(false);
        sprite->setContentSize(sizeOf(options));
        if (view) view->keepContentSize(keep);
    }
    return sprite;
}

eng::Node* KVLayerJson1x::readLabelOptions(const eng::JsonValue& options, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    // Works on a copy of the label's settings, so that whatever the options do not name is carried
    // over when the copy is applied at the end.
    eng::TTFConfig config = label->ttfConfig();
    const float areaWidth = options.getFloat("areaWidth", 0);
    const float areaHeight = options.getFloat("areaHeight", 0);
    // Both sides must be given: a width of 200 with a height of 0 sets no area. Fractions are cut
    // off, so 120.7 becomes 120.
    if (areaWidth != 0 && areaHeight != 0)
        label->setDimensions(static_cast<float>(static_cast<int>(areaWidth)),
                             static_cast<float>(static_cast<int>(areaHeight)));
    // The text colour is always opaque; transparency comes from the node's opacity on the next
    // line.
    label->setTextColor({colorOf(options, "colorR", "colorG", "colorB"), 255});
    label->setOpacity(byteOf(options, "opacity", 255));
    config.fontSize = static_cast<float>(options.getInt("fontSize", 20));
    if (options.has("fontName")) config.fontFilePath = std::string(options.getString("fontName"));
    label->setAlignment(horizontal(options.getInt("hAlignment", 1)),
                        vertical(options.getInt("vAlignment", 1)));
    label->setString(std::string(options.getString("text")));
    // The size reaches the label through one of these two calls only. Without a font file, from
    // the options or from the label itself, the system font is used.
    if (config.fontFilePath.empty())
        label->setSystemFontSize(config.fontSize);
    else
        label->setTTFConfig(config);
    return label;
}

// Answers null when a named font cannot be loaded, which drops the node. Without a font name the
// label keeps the font it has.
eng::Node* KVLayerJson1x::readBitmapLabelOptions(const eng::JsonValue& options, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    label->setColor(colorOf(options, "colorR", "colorG", "colorB"));
    label->setOpacity(byteOf(options, "opacity", 255));
    const std::string font = getJsonOptionsPath(options, "fileNameData");
    if (!font.empty() && !label->setBMFontFilePath(font)) return nullptr;
    label->setString(std::string(options.getString("text")));
    if (!options.getBool("ignoreSize", true)) label->setContentSize(sizeOf(options));
    return label;
}

// Makes its own node, because the two file names must be known before a skeleton can be created.
eng::Node* KVLayerJson1x::readSkeletonOptions(const eng::JsonValue& options) {
    const std::string name(options.getString("name"));
    // The editor stores the skeleton's settings as JSON inside a text.
    std::unique_ptr<eng::JsonDocument> custom;
    if (options["customProperty"].isString())
        custom = eng::JsonDocument::parse(options.getString("customProperty"));
    // A missing or unreadable text leaves empty settings, which end in the warning below. The
    // document is held in custom for the whole method because the settings are read from it.
    const eng::JsonValue settings = custom ? custom->root() : eng::JsonValue();
    const std::string json(settings.getString("JsonFile"));
    const std::string atlas(settings.getString("AtlasFile"));
    if (json.empty() || atlas.empty()) {
        ENG_WARN(kTag, "%s: the skeleton \"%s\" names no JsonFile and AtlasFile; dropped",
                 "readJsonNodeOptions", name.c_str());
        return nullptr;
    }
    eng::Node* node = createJsonNodeByType(name, JsonNodeType::Skeleton, json, atlas, true);
    auto* skeleton = dynamic_cast<KVSkeletonAnimation*>(node);
    // Without a skeleton in hand there is nothing to give a skin or an animation, so the node,
    // possibly null, goes back as it is.
    if (!skeleton) return node;
    // The skin is set before the animation starts, so the first pose already wears it.
    if (settings.has("Skin")) skeleton->setSkin(settings.getString("Skin"));
    if (settings.has("Animation"))
        skeleton->playAnimation(std::string(settings.getString("Animation")),
                                settings.getBool("AniLoop", false), 0);
    return skeleton;
}

// The last argument is true unless the direction is exactly 1, so a missing direction, read as 2,
// gives true as well.
eng::Node* KVLayerJson1x::readScrollOptions(const eng::JsonValue& options, JsonNodeType kind) {
    eng::Node* node = createJsonNodeByType(std::string(options.getString("name")), kind, {}, {},
                                           options.getInt("direction", 2) != 1);
    auto* list = dynamic_cast<KVScrollLayer*>(node);
    if (!list) return node;
    // The size has to be set here, before the list is made of its children.
    list->setContentSize(sizeOf(options));
    // The area comes when the list is made of its children.
    if (options.getBool("editorClipAble", false)) list->setClipEnabled(true);
    if (kind == JsonNodeType::PageView) list->setPageMode(true);
    return list;
}
