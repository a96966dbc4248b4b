// The option readers of the current layout format, one per node kind.
#include "engine/color_layer.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/nine_slice_sprite.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/tiled_map.h"
#include "framework/kv_button.h"
#include "framework/kv_layer.h"
#include "framework/kv_layer_json_2x.h"
#include "framework/kv_layout_values.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_sprite.h"
#include "framework/kv_sprite_image_view.h"

#include <typeinfo>

namespace {

// Applies the JSON members of one layout node to an engine node, or makes the node first for
// skeletons, scroll lists, particles and tiled maps. The button, image view and sprite readers
// form a chain: a node that is not of a reader's class goes down to the simpler reader. The answer
// may be the node passed in, a new plain node in its place, or null for a node left out or not
// loadable, so a caller must go on with the returned pointer. Layer settings are shared with the
// scroll lists, which also use the answer whether a background was made.
constexpr const char* kTag = "KVUtils";

// dynamic_cast with a short way for the nodes a layout makes by the hundred: a
// node of exactly T needs no walk of the class graph (nor its name compares).
template <class T>
T* nodeAs(eng::Node* node) {
    // The null test must come first, since typeid on a dereferenced null pointer throws. A class
    // derived from T fails the exact match and is still found by the dynamic_cast below.
    if (node && typeid(*node) == typeid(T)) return static_cast<T*>(node);
    return dynamic_cast<T*>(node);
}

// Missing members read as 0, so a layout without insets gives an empty rectangle at the origin.
eng::Rect capInsets(const eng::JsonMembers& object) {
    return {object.getFloat("Scale9OriginX", 0), object.getFloat("Scale9OriginY", 0),
            object.getFloat("Scale9Width", 0), object.getFloat("Scale9Height", 0)};
}

// A background sits at the layer's centre, behind its children.
void addBackground(KVLayer* layer, eng::Node* background) {
    // The centre is worked out once, from the size the layer has now, so the layer's own size must
    // be set before this call.
    const eng::Size size = layer->contentSize();
    background->setAnchorPoint({0.5f, 0.5f});
    background->setPosition(size.width / 2, size.height / 2);
    layer->getProtectedNode()->addChild(background, 0, KVLayerJson::kBackgroundTag);
}

// Editor-only sprites and skeletons are not made; layout-only ones are only
// there to give their children a place, as a plain node.
enum class Presence { Made, EditorOnly, LayoutOnly };

// The root is made whatever its flags say, so that a layout has a node to hold its children. With
// both flags set, EditorOnly wins and no placeholder is made.
Presence presenceOf(const eng::JsonMembers& object, bool isRoot) {
    if (isRoot) return Presence::Made;
    if (object.getBool("EditorOnly", false)) return Presence::EditorOnly;
    if (object.getBool("LayoutOnly", false)) return Presence::LayoutOnly;
    return Presence::Made;
}

// False when a picture is named but cannot be read.
bool loadPicture(KVSprite* sprite, const std::string& picture) {
    // An empty name counts as success and leaves the sprite's present picture alone; callers give
    // up the node only on false.
    return picture.empty() || sprite->initWithFile(picture, true);
}

void readSpriteLook(const eng::JsonMembers& object, KVSprite* sprite) {
    sprite->setFlippedX(object.getBool("FlipX", false));
    sprite->setFlippedY(object.getBool("FlipY", false));
    const eng::BlendFunc blend = kvlayout::readBlend(object["BlendFunc"]);
    // A plain sprite (most of them) is no view: told at once.
    auto* view =
        typeid(*sprite) == typeid(KVSprite) ? nullptr : dynamic_cast<KVSpriteImageView*>(sprite);
    // The static type here is KVSprite, so the view's own setBlendFunc is reached through the cast
    // pointer.
    if (view)
        view->setBlendFunc(blend); // the view's picture draws, not the view
    else
        sprite->setBlendFunc(blend);
}

// The layout's size wins over the picture's, also for views that keep the
// first size they are given (buttons).
void readViewSize(const eng::JsonMembers& object, KVSpriteImageView* view) {
    // The keep flag is lifted just for this one call and then put back as it was, so later size
    // changes are treated as before.
    if (object.has("Size")) {
        const bool keep = view->isKeepContentSize();
        view->keepContentSize(false);
        view->setContentSize(kvlayout::readSize(object["Size"]));
        view->keepContentSize(keep);
    }
    // The insets are handed over before nine-slice drawing is switched on, so it starts with the
    // layout's values.
    if (object.getBool("Scale9Enable", false)) {
        view->setCapInsets(capInsets(object));
        view->setScale9Enabled(true);
    }
}

} // namespace

// Returns true when at least one background node was added, which readScrollOptions needs to know.
// The size is set first because the fills and the centring below are computed from it.
bool KVLayerJson2x::readLayerMembers(const eng::JsonMembers& object, KVLayer* layer) {
    using namespace kvlayout;
    const eng::JsonValue sizeObject = object["Size"];
    if (sizeObject.exists()) layer->setContentSize(readSize(sizeObject));
    // The clip area comes from the layout's Size member and not from the layer's current size; the
    // two can differ when Size is missing.
    if (object.getBool("ClipAble", false)) {
        const eng::Size clip = readSize(sizeObject);
        layer->setClipArea({0, 0, clip.width, clip.height}, false);
    }
    const eng::Size size = layer->contentSize();
    bool background = false;
    // This alpha goes into the single colour and both gradient ends; a background picture does not
    // use it.
    const uint8_t alpha = readByte(object, "BackColorAlpha", 255);
    switch (object.getInt("ComboBoxIndex", 0)) {
    case 1:
        if (auto* colour = eng::ColorLayer::create({readColor(object["SingleColor"]), alpha},
                                                   size.width, size.height)) {
            // The anchor has to count here: in a 200 x 100 layer the fill is placed at (100, 50),
            // which must be its middle and not its corner.
            colour->setIgnoreAnchorPointForPosition(false);
            addBackground(layer, colour);
            background = true;
        }
        break;
    case 2:
        if (auto* gradient = eng::GradientLayer::create({readColor(object["FirstColor"]), alpha},
                                                        {readColor(object["EndColor"]), alpha},
                                                        readScale(object["ColorVector"]))) {
            // Unlike the single colour, the gradient is created without a size, so it gets the
            // layer's size here.
            gradient->setContentSize(size);
            gradient->setIgnoreAnchorPointForPosition(false);
            addBackground(layer, gradient);
            background = true;
        }
        break;
    default:
        break;
    }
    // A picture does not replace a colour fill: with ComboBoxIndex 1 and a FileData path, both are
    // added, the picture second.
    const std::string picture = readFilePath(object["FileData"]);
    if (!picture.empty()) {
        eng::Node* sprite = nullptr;
        // The nine-slice form is stretched to the layer's size, while the plain sprite gets no
        // size from here and is just centred.
        if (object.getBool("Scale9Enable", false)) {
            if (auto* nine = eng::NineSliceSprite::create(picture, capInsets(object))) {
                nine->setPreferredSize(size);
                sprite = nine;
            }
        } else {
            sprite = eng::Sprite::create(picture);
        }
        // A background picture that cannot be made is passed over and the layer is kept, whereas a
        // sprite node whose picture fails is given up.
        if (sprite) {
            addBackground(layer, sprite);
            background = true;
        }
    }
    return background;
}

// Whether a background was made does not matter for a plain layer, so that answer is dropped. A
// node of another class, or null, comes back untouched.
eng::Node* KVLayerJson2x::readLayerOptions(const eng::JsonMembers& object, eng::Node* node) {
    if (auto* layer = nodeAs<KVLayer>(node)) readLayerMembers(object, layer);
    return node;
}

eng::Node* KVLayerJson2x::readSpriteOptions(const eng::JsonMembers& object, eng::Node* node,
                                            bool isRoot) {
    if (!node) return nullptr;
    // Decided before the picture is read, so a node that is left out costs no loading. For
    // LayoutOnly the answer is a fresh node, not the one passed in.
    if (const Presence p = presenceOf(object, isRoot); p != Presence::Made)
        return p == Presence::LayoutOnly ? eng::Node::create() : nullptr;
    auto* sprite = nodeAs<KVSprite>(node);
    if (!sprite) return node;
    if (!loadPicture(sprite, kvlayout::readFilePath(object["FileData"]))) return nullptr;
    readSpriteLook(object, sprite);
    return sprite;
}

eng::Node* KVLayerJson2x::readImageViewOptions(const eng::JsonMembers& object, eng::Node* node,
                                               bool isRoot) {
    auto* view = nodeAs<KVSpriteImageView>(node);
    // A null node also takes this way, and readSpriteOptions answers null for it.
    if (!view) return readSpriteOptions(object, node, isRoot);
    if (const Presence p = presenceOf(object, isRoot); p != Presence::Made)
        return p == Presence::LayoutOnly ? eng::Node::create() : nullptr;
    if (!loadPicture(view, kvlayout::readFilePath(object["FileData"]))) return nullptr;
    readSpriteLook(object, view);
    // Comes after the picture, whose loading could otherwise replace the layout's size with its
    // own.
    readViewSize(object, view);
    return view;
}

eng::Node* KVLayerJson2x::readButtonOptions(const eng::JsonMembers& object, eng::Node* node,
                                            bool isRoot) {
    using namespace kvlayout;
    auto* button = nodeAs<KVButton>(node);
    // A node that is no button is read as an image view, and from there as a sprite if need be.
    if (!button) return readImageViewOptions(object, node, isRoot);
    if (const Presence p = presenceOf(object, isRoot); p != Presence::Made)
        return p == Presence::LayoutOnly ? eng::Node::create() : nullptr;
    // The normal picture first: loading a picture sets the button up afresh,
    // so the look and the size of the layout come after it.
    const std::string normal = readFilePath(object["NormalFileData"]);
    // NormalFileData is preferred and FileData is the fallback. If the chosen file cannot be read,
    // the button is given up; if neither is named, it goes on without loading one.
    if (!loadPicture(button, normal.empty() ? readFilePath(object["FileData"]) : normal))
        return nullptr;
    if (!normal.empty()) button->setNormalFileName(normal);
    readSpriteLook(object, button);
    readViewSize(object, button);
    const std::string disabled = readFilePath(object["DisabledFileData"]);
    if (!disabled.empty()) button->setDisabledFileName(disabled);
    const std::string pressed = readFilePath(object["PressedFileData"]);
    // The click effect is switched off only if NormalFileData is named too: "a.png" with pressed
    // "b.png" does it, while a pressed picture over a FileData fallback keeps the effect.
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed);
        // A picture of its own is the pressed look: no tint or fade on top.
        if (!normal.empty() && pressed != normal) button->noClickMoveEffect();
    }
    const std::string text(object.getString("ButtonText"));
    const std::string font = readFilePath(object["FontResource"]);
    const eng::Color3B textColor = readColor(object["TextColor"]);
    const auto fontSize = static_cast<float>(object.getInt("FontSize", 14));
    // With a font file everything goes in one call; without one the title keeps the button's own
    // font, and size and colour are set one by one.
    if (!font.empty()) {
        button->setTitle(text, font, fontSize, textColor);
    } else {
        button->setTitle(text);
        button->setTitleFontSize(fontSize);
        button->setTitleColor(textColor);
    }
    // Set last, when the disabled and pressed pictures are already named. A missing DisplayState
    // means enabled.
    button->setEnabled(object.getBool("DisplayState", true), true);
    return button;
}

eng::Node* KVLayerJson2x::readTextOptions(const eng::JsonMembers& object, eng::Node* node) {
    using namespace kvlayout;
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    // Size counts only with IsCustomSize; otherwise the label's dimensions are left as they are.
    if (object.getBool("IsCustomSize", false)) {
        const eng::Size size = readSize(object["Size"]);
        label->setDimensions(size.width, size.height);
    }
    // The presence of the member matters as well as its text: absent gives Left, "HT_Center" gives
    // Center, and other text gives Right. The vertical choice below works alike, with Top when
    // absent.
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
    // An outline is applied only together with a font file; with the system font OutlineEnabled is
    // not read. The shadow further down applies to both.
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

eng::Node* KVLayerJson2x::readBitmapTextOptions(const eng::JsonMembers& object, eng::Node* node) {
    auto* label = dynamic_cast<eng::Label*>(node);
    if (!label) return node;
    const std::string font = kvlayout::readFilePath(object["LabelBMFontFile_CNB"]);
    // No font named keeps the label's present one, but a named font that fails to load gives up
    // the node.
    if (!font.empty() && !label->setBMFontFilePath(font)) return nullptr;
    label->setString(std::string(object.getString("LabelText")));
    return label;
}

eng::Node* KVLayerJson2x::readSkeletonOptions(const eng::JsonMembers& object) {
    // Passing false for the root means the flags count for every skeleton, and one that is left
    // out never has its files loaded.
    if (const Presence p = presenceOf(object, false); p != Presence::Made)
        return p == Presence::LayoutOnly ? eng::Node::create() : nullptr;
    const std::string json = kvlayout::readFilePath(object["JsonFile"]);
    // The atlas is expected beside the JSON file under the same name: "hero/run.json" gives
    // "hero/run.atlas". The 5 is the length of ".json"; a path without it is used unchanged for
    // both.
    std::string atlas = json;
    if (const size_t at = atlas.find(".json"); at != std::string::npos)
        atlas.replace(at, 5, ".atlas");
    eng::Node* node = createJsonNodeByType(std::string(object.getString("Name")),
                                           JsonNodeType::Skeleton, json, atlas, true);
    auto* skeleton = dynamic_cast<KVSkeletonAnimation*>(node);
    // Creation may answer null or a node of another class; either is passed on without skin or
    // animation.
    if (!skeleton) return node;
    const std::string skin(object.getString("Skin"));
    // An unknown skin is only logged, and the skeleton is kept and may still play its animation.
    if (!skin.empty() && !skeleton->setSkin(skin))
        ENG_WARN(kTag, "%s: no skin \"%s\" in \"%s\"", "readJsonNode", skin.c_str(), json.c_str());
    const std::string animation(object.getString("Animation"));
    // AutoPlay and Loop are both true when missing, so naming an animation is enough to have it
    // play in a loop.
    if (object.getBool("AutoPlay", true) && !animation.empty())
        skeleton->playAnimation(animation, object.getBool("Loop", true), 0);
    return skeleton;
}

eng::Node* KVLayerJson2x::readScrollOptions(const eng::JsonMembers& object, JsonNodeType kind) {
    // The direction is stored under a different member name for scroll views than for the other
    // list kinds.
    const std::string_view direction = object.getString(
        kind == JsonNodeType::ScrollView ? "ScrollDirectionType" : "DirectionType");
    // Only the exact text "Vertical" makes the last argument false; a missing or unknown direction
    // gives true.
    eng::Node* node = createJsonNodeByType(std::string(object.getString("Name")), kind, {}, {},
                                           direction != "Vertical");
    auto* list = dynamic_cast<KVScrollLayer*>(node);
    if (!list) return node;
    // The background is locked only if the layout really made one, so a list without one stays
    // unlocked.
    if (readLayerMembers(object, list)) list->lockLayerJsonBackground();
    if (kind == JsonNodeType::PageView) list->setPageMode(true);
    return list;
}

eng::Node* KVLayerJson2x::readParticleOptions(const eng::JsonMembers& object) {
    eng::Node* node =
        createJsonNodeByType(std::string(object.getString("Name")), JsonNodeType::Particle,
                             kvlayout::readFilePath(object["FileData"]), {}, true);
    // Set after creation, so the layout's blend replaces the one the system was created with.
    if (auto* particles = dynamic_cast<eng::ParticleSystem*>(node))
        particles->setBlendFunc(kvlayout::readBlend(object["BlendFunc"]));
    return node;
}

eng::Node* KVLayerJson2x::readProjectNodeOptions(const eng::JsonMembers& object, eng::Node* node) {
    auto* nested = dynamic_cast<KVLayerJson*>(node);
    // The second test keeps this layout from being initialised again from inside its own reading.
    if (!nested || nested == this) return node;
    const std::string file = kvlayout::readFilePath(object["FileData"]);
    // Without a file there is nothing to fill the nested layout with, so it is logged and left
    // out.
    if (file.empty()) {
        ENG_WARN(kTag, "%s: the nested layout \"%s\" names no file", "readJsonNode",
                 std::string(object.getString("Name")).c_str());
        return nullptr;
    }
    // The nested layout reads its whole file here, before this call returns; on failure the caller
    // gets null instead of a half-filled node.
    return nested->initFromJsonFile(file) ? nested : nullptr;
}

// Nothing is set after creation, so the result, null included, goes straight to the caller.
eng::Node* KVLayerJson2x::readTiledMapOptions(const eng::JsonMembers& object) {
    return createJsonNodeByType(std::string(object.getString("Name")), JsonNodeType::TiledMap,
                                kvlayout::readFilePath(object["FileData"]), {}, true);
}
