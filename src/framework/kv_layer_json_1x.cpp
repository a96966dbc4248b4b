/*
 * Turns an older-format layout into a node tree and its named animations. initFromJson first
 * clears the previous load, then caches the sprite sheets, reads the tree and finally reads the
 * animations. The tree is read by mutual recursion: readJsonNode applies a node's options and
 * calls createAndReadJsonNode for each child, which calls readJsonNode again with the new node. A
 * child whose read answers null is left out together with its subtree, while its siblings are
 * still read.
 */
#include "framework/kv_layer_json_1x.h"

#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "framework/kv_scroll_layer.h"
#include "platform/kv_utils_strings.h"

#include <string_view>

namespace {

constexpr const char* kTag = "KVUtils";
constexpr int kMaxDepth = 100; // as for the current format

// For these kinds createAndReadJsonNode makes no node up front and passes null on; the options
// reader has to create the node and answer it.
bool createdByReader(JsonNodeType kind) {
    return kind == JsonNodeType::Skeleton || kind == JsonNodeType::ScrollView ||
           kind == JsonNodeType::ListView || kind == JsonNodeType::PageView;
}

// One count shared by every layout, so a layout read while another is being read continues the
// outer depth instead of starting at 0.
int& readDepth() {
    static int depth = 0; // engine thread only
    return depth;
}

} // namespace

KVLayerJson1x* KVLayerJson1x::create() {
    return eng::createAutoreleased(new KVLayerJson1x(),
                                   [](KVLayerJson1x* layout) { return layout->init(); });
}

KVLayerJson1x* KVLayerJson1x::create(const std::string& fileName) {
    return eng::createAutoreleased(new KVLayerJson1x(), [&](KVLayerJson1x* layout) {
        return layout->init() && layout->initFromJsonFile(fileName);
    });
}

bool KVLayerJson1x::initFromJson(const eng::JsonValue& json, const std::string& fileName) {
    if (!KVLayerJson::initFromJson(json, fileName)) return false;
    // The base call has already removed the old children, so animations and the sheet flag of an
    // earlier load must go too. When the root is missing, the layout therefore stays empty.
    animations_.clear();
    usesSpriteFrames_ = false;
    const eng::JsonValue root = json["widgetTree"];
    if (!root.isObject()) {
        ENG_WARN(kTag, "%s: \"%s\" has no root node (widgetTree)", "initFromJson",
                 fileName.c_str());
        return false;
    }
    // Sprite-frame sheets beside the file, when both lists are given and match.
    const eng::JsonValue lists = json["textures"];
    const eng::JsonValue pictures = json["texturesPng"];
    // Sheets and pictures are paired by index. With two lists but one picture nothing is loaded
    // and the flag stays false.
    if (lists.isArray() && pictures.isArray() && lists.size() > 0 &&
        lists.size() == pictures.size()) {
        usesSpriteFrames_ = true;
        const std::string folder = KVUtils::getFilePath(fileName);
        for (size_t i = 0; i < lists.size(); ++i) {
            const std::string list = folder + std::string(lists.at(i).asString());
            const std::string picture = folder + std::string(pictures.at(i).asString());
            eng::SpriteFrameCache::instance().addSpriteFramesWithFile(list, picture);
        }
    }
    // Passing the layout itself as the node makes the root's options apply to it and its children
    // attach to it directly.
    readJsonNode(root, this);
    readAllJsonAnimation(json["animation"]);
    return true;
}

JsonNodeType KVLayerJson1x::getJsonNodeType(const eng::JsonValue& object) {
    return jsonNodeTypeOfClassname(object.getString("classname"));
}

std::string KVLayerJson1x::getJsonOptionsPath(const eng::JsonValue& options, std::string_view key) {
    return std::string(options[key].getString("path"));
}

eng::Node* KVLayerJson1x::createJsonNodeByType(const std::string& name, JsonNodeType kind,
                                               const std::string& path1, const std::string& path2,
                                               bool horizontal) {
    eng::Node* node = KVLayerJson::createJsonNodeByType(name, kind, path1, path2, horizontal);
    if (node) {
        node->setCascadeColorEnabled(true);
        node->setCascadeOpacityEnabled(true);
    }
    return node;
}

eng::Node* KVLayerJson1x::createAndReadJsonNode(const eng::JsonValue& object) {
    const JsonNodeType kind = getJsonNodeType(object);
    // An unknown kind is dropped before its children are visited, and without a
    // readJsonNodeCompleted call.
    if (kind == JsonNodeType::Unknown) return nullptr;
    const std::string name(object["options"].getString("name"));
    eng::RefPtr<eng::Node> node;
    if (!createdByReader(kind)) {
        node = createJsonNodeByType(name, kind, {}, {}, true);
        if (!node) {
            readJsonNodeCompleted(name, nullptr);
            return nullptr;
        }
    }
    // The reader may answer null or a node it made itself, so the hook and the caller get this
    // result, not the node passed in.
    eng::RefPtr<eng::Node> result(readJsonNode(object, node.get()));
    readJsonNodeCompleted(name, result.get());
    return result.get();
}

eng::Node* KVLayerJson1x::readJsonNode(const eng::JsonValue& object, eng::Node* node) {
    // The outermost call sees 0, so levels 1 to 100 are read and level 101 is dropped. This exit
    // comes before the increment; any exit added below must decrement first.
    if (readDepth() >= kMaxDepth) {
        ENG_WARN(kTag, "%s: nodes nested deeper than %d levels in \"%s\" are dropped",
                 "readJsonNode", kMaxDepth, getJsonFileName().c_str());
        return nullptr;
    }
    ++readDepth();
    eng::RefPtr<eng::Node> result(readJsonNodeOptions(object["options"], node));
    if (result) {
        eng::RefVector<eng::Node> added;
        for (auto entry : object["children"]) {
            eng::RefPtr<eng::Node> child(createAndReadJsonNode(entry.value));
            if (!child) continue;
            result->addChild(child.get(), child->localZOrder());
            added.push_back(child);
            // Positions in the file are taken from the parent's anchor point.
            const eng::Size size = result->contentSize();
            // With a parent of 200 x 100 and anchor (0.5, 0.5), a child read at (-30, 10) ends at
            // (70, 60).
            const eng::Vec2 anchor = result->anchorPoint();
            child->setPosition(child->position() +
                               eng::Vec2{size.width * anchor.x, size.height * anchor.y});
            // Saved only after the shift, so the stored position is the final one.
            if (KVBase* base = KVBase::convertToKVBase(child.get())) base->saveCurrentPosition();
            if (auto* list = dynamic_cast<KVScrollLayer*>(child.get()))
                list->initWithSubNodes(list->isClipAreaEnabled());
        }
        // Runs inside the list's own read, once all its children are shifted and before the
        // parent's loop calls initWithSubNodes on the list.
        if (getJsonNodeType(object) == JsonNodeType::ListView)
            alignListToTop(dynamic_cast<KVScrollLayer*>(result.get()), added);
    }
    --readDepth();
    return result.get();
}
