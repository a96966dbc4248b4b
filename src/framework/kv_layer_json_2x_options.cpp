// The option readers of the current layout format, one per node kind.
#include "engine/color_layer.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/nine_slice_sprite.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/tiled_map.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json_2x.h"
#include "framework/kv_layout_values.h"
#include "framework/kv_sprite.h"

namespace {

constexpr const char* kTag = "KVUtils";

eng::Rect capInsets(const eng::JsonValue& object) {
    return {object.getFloat("Scale9OriginX", 0), object.getFloat("Scale9OriginY", 0),
            object.getFloat("Scale9Width", 0), object.getFloat("Scale9Height", 0)};
}

// A background sits at the layer's centre, behind its children.
void addBackground(KVLayer* layer, eng::Node* background) {
    const eng::Size size = layer->contentSize();
    background->setAnchorPoint({0.5f, 0.5f});
    background->setPosition(size.width / 2, size.height / 2);
    layer->getProtectedNode()->addChild(background, 0, KVLayerJson::kBackgroundTag);
}

} // namespace

bool KVLayerJson2x::readLayerMembers(const eng::JsonValue& object, KVLayer* layer) {
    using namespace kvlayout;
    const eng::JsonValue sizeObject = object["Size"];
    if (sizeObject.exists()) layer->setContentSize(readSize(sizeObject));
    if (object.getBool("ClipAble", false)) {
        const eng::Size clip = readSize(sizeObject);
        layer->setClipArea({0, 0, clip.width, clip.height}, false);
    }
    const eng::Size size = layer->contentSize();
    bool background = false;
    const uint8_t alpha = readByte(object, "BackColorAlpha", 255);
    switch (object.getInt("ComboBoxIndex", 0)) {
    case 1:
        if (auto* colour = eng::ColorLayer::create({readColor(object["SingleColor"]), alpha},
                                                   size.width, size.height)) {
            colour->setIgnoreAnchorPointForPosition(false);
            addBackground(layer, colour);
            background = true;
        }
        break;
    case 2:
        if (auto* gradient = eng::GradientLayer::create({readColor(object["FirstColor"]), alpha},
                                                        {readColor(object["EndColor"]), alpha},
                                                        readScale(object["ColorVector"]))) {
            gradient->setContentSize(size);
            gradient->setIgnoreAnchorPointForPosition(false);
            addBackground(layer, gradient);
            background = true;
        }
        break;
    default:
        break;
    }
    const std::string picture = readFilePath(object["FileData"]);
    if (!picture.empty()) {
        eng::Node* sprite = nullptr;
        if (object.getBool("Scale9Enable", false)) {
            if (auto* nine = eng::NineSliceSprite::create(picture, capInsets(object))) {
                nine->setPreferredSize(size);
                sprite = nine;
            }
        } else {
            sprite = eng::Sprite::create(picture);
        }
        if (sprite) {
            addBackground(layer, sprite);
            background = true;
        }
    }
    return background;
}

eng::Node* KVLayerJson2x::readLayerOptions(const eng::JsonValue& object, eng::Node* node) {
    if (auto* layer = dynamic_cast<KVLayer*>(node)) readLayerMembers(object, layer);
    return node;
}

eng::Node* KVLayerJson2x::readSpriteOptions(const eng::JsonValue& object, eng::Node* node,
                                            bool isRoot) {
    if (!node) return nullptr;
    if (!isRoot) {
        if (object.getBool("EditorOnly", false)) return nullptr;
        // Only there to give its children a place: a plain node stands in.
        if (object.getBool("LayoutOnly", false)) return eng::Node::create();
    }
    auto* sprite = dynamic_cast<KVSprite*>(node);
    if (!sprite) return node;
    const std::string picture = kvlayout::readFilePath(object["FileData"]);
    if (!picture.empty() && !sprite->initWithFile(picture, true)) return nullptr;
    sprite->setFlippedX(object.getBool("FlipX", false));
    sprite->setFlippedY(object.getBool("FlipY", false));
    sprite->setBlendFunc(kvlayout::readBlend(object["BlendFunc"]));
    return sprite;
}

eng::Node* KVLayerJson2x::readImageViewOptions(const eng::JsonValue& object, eng::Node* node,
                                               bool isRoot) {
    return readSpriteOptions(object, node, isRoot);
}

eng::Node* KVLayerJson2x::readButtonOptions(const eng::JsonValue& object, eng::Node* node,
                                            bool isRoot) {
    return readImageViewOptions(object, node, isRoot);
}

eng::Node* KVLayerJson2x::readTextOptions(const eng::JsonValue& object, eng::Node* node) {
    using namespace kvlayout;
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    if (object.getBool("IsCustomSize", false)) {
        const eng::Size size = readSize(object["Size"]);
        label->setDimensions(size.width, size.height);
    }
    eng::TextHAlignment h = eng::TextHAlignment::Left;
    if (object.has("HorizontalAlignmentType"))
        h = object.getString("HorizontalAlignmentType") == "HT_Center" ? eng::TextHAlignment::Center
                                                                       : eng::TextHAlignment::Right;
    eng::TextVAlignment v = eng::TextVAlignment::Top;
    if (object.has("VerticalAlignmentType"))
        v = object.getString("VerticalAlignmentType") == "VT_Center" ? eng::TextVAlignment::Center
                                                                     : eng::TextVAlignment::Bottom;
    label->setAlignment(h, v);
    const int fontSize = object.getInt("FontSize", 14);
    const std::string font = readFilePath(object["FontResource"]);
    if (!font.empty()) {
        label->setTTFConfig(eng::TTFConfig(font, static_cast<float>(fontSize)));
        if (object.getBool("OutlineEnabled", false))
            label->enableOutline({readColor(object["OutlineColor"]), 255},
                                 object.getInt("OutlineSize", 1));
    } else {
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    if (object.getBool("ShadowEnabled", false))
        label->enableShadow({readColor(object["ShadowColor"]), 255},
                            {static_cast<float>(object.getInt("ShadowOffsetX", 2)),
                             static_cast<float>(object.getInt("ShadowOffsetY", -2))},
                            0);
    label->setString(std::string(object.getString("LabelText")));
    return label;
}

eng::Node* KVLayerJson2x::readBitmapTextOptions(const eng::JsonValue& object, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    const std::string font = kvlayout::readFilePath(object["LabelBMFontFile_CNB"]);
    if (!font.empty() && !label->setBMFontFilePath(font)) return nullptr;
    label->setString(std::string(object.getString("LabelText")));
    return label;
}

eng::Node* KVLayerJson2x::readSkeletonOptions(const eng::JsonValue& object) {
    if (object.getBool("EditorOnly", false)) return nullptr;
    if (object.getBool("LayoutOnly", false)) return eng::Node::create();
    return createJsonNodeByType(std::string(object.getString("Name")), JsonNodeTypeSkeleton,
                                kvlayout::readFilePath(object["JsonFile"]), {}, true);
}

eng::Node* KVLayerJson2x::readScrollOptions(const eng::JsonValue& object, int kind) {
    return createJsonNodeByType(std::string(object.getString("Name")), kind, {}, {}, true);
}

eng::Node* KVLayerJson2x::readParticleOptions(const eng::JsonValue& object) {
    eng::Node* node =
        createJsonNodeByType(std::string(object.getString("Name")), JsonNodeTypeParticle,
                             kvlayout::readFilePath(object["FileData"]), {}, true);
    if (auto* particles = dynamic_cast<eng::ParticleSystem*>(node))
        particles->setBlendFunc(kvlayout::readBlend(object["BlendFunc"]));
    return node;
}

eng::Node* KVLayerJson2x::readProjectNodeOptions(const eng::JsonValue& object, eng::Node* node) {
    auto* nested = dynamic_cast<KVLayerJson*>(node);
    if (!nested || nested == this) return node;
    const std::string file = kvlayout::readFilePath(object["FileData"]);
    if (file.empty()) {
        ENG_WARN(kTag, "%s: the nested layout \"%s\" names no file", "readJsonNode",
                 std::string(object.getString("Name")).c_str());
        return nullptr;
    }
    return nested->initFromJsonFile(file) ? nested : nullptr;
}

eng::Node* KVLayerJson2x::readTiledMapOptions(const eng::JsonValue& object) {
    return createJsonNodeByType(std::string(object.getString("Name")), JsonNodeTypeTiledMap,
                                kvlayout::readFilePath(object["FileData"]), {}, true);
}
