/*
 * Turns a layout's JSON tree into nodes and plays the timeline stored beside it. Reading is
 * recursive: readNode applies a node's options through readNodeOptions, then makes, reads and
 * attaches its children, so a subtree is complete before its parent takes it. A null from an
 * option reader drops the node with its subtree. The timeline is created after the tree and kept
 * as a template; the play methods run clones of it, so the template itself is not trimmed or run.
 * The nesting depth is counted in one static number shared by all layouts, which ties reading to a
 * single thread.
 */
#include "framework/kv_layer_json_2x.h"

#include "engine/label.h"
#include "engine/log.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_layout_values.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_sprite.h"

#include <cmath>
#include <string_view>

namespace {

constexpr const char* kTag = "KVUtils";

// Deeper nodes are dropped: no editor file comes near, and the readers recurse.
constexpr int kMaxDepth = 100;

// The kinds whose node exists before their options are read; the others are
// made by their reader, which needs a file or a direction first.
bool createdBeforeOptions(JsonNodeType kind) {
    // A kind that is not listed, the unknown one included, starts with a null node. For an unknown
    // kind readNodeOptions hands that null straight back, which is how such a child is skipped.
    switch (kind) {
    case JsonNodeType::Layer:
    case JsonNodeType::Sprite:
    case JsonNodeType::Button:
    case JsonNodeType::Text:
    case JsonNodeType::BitmapText:
    case JsonNodeType::ImageView:
    case JsonNodeType::Nested:
        return true;
    default:
        return false;
    }
}

int& readDepth() {
    // Being static, the count goes on when a layout is loaded while another is being read, so
    // layouts nested in each other share one limit.
    static int depth = 0; // engine thread only
    return depth;
}

} // namespace

// --- creation ----------------------------------------------------------------------

KVLayerJson2x* KVLayerJson2x::create() {
    return eng::createAutoreleased(new KVLayerJson2x(),
                                   [](KVLayerJson2x* layout) { return layout->init(); });
}

KVLayerJson2x* KVLayerJson2x::create(const std::string& fileName) {
    // The plain init has to succeed before the file is read into the layout.
    return eng::createAutoreleased(new KVLayerJson2x(), [&](KVLayerJson2x* layout) {
        return layout->init() && layout->initFromJsonFile(fileName);
    });
}

bool KVLayerJson2x::initFromJson(const eng::JsonValue& json, const std::string& fileName) {
    if (!KVLayerJson::initFromJson(json, fileName)) return false;
    // Clears the timeline of an earlier read, so that a file without one does not leave the old
    // animations playable.
    actionTimeline_ = nullptr;
    const eng::JsonValue content = json["Content"]["Content"];
    const eng::JsonValue root = content["ObjectData"];
    if (!root.isObject()) {
        ENG_WARN(kTag, "%s: \"%s\" has no root node (Content.Content.ObjectData)", "initFromJson",
                 fileName.c_str());
        return false;
    }
    // The nodes have to exist before the timeline is put on its first frame below, since that step
    // changes them.
    readJsonNode(root, this);
    if (KVActionTimeline* timeline = KVActionTimeline::createActionTimeline(content)) {
        timeline->setTag(eng::kRunningTimelineTag);
        actionTimeline_ = timeline;
        timeline->gotoFrame(this);
    }
    return true;
}

// --- reading ---------------------------------------------------------------------------

JsonNodeType KVLayerJson2x::getJsonNodeType(const eng::JsonValue& object) {
    return jsonNodeTypeOfCtype(object.getString("ctype"));
}

// The result can differ from the node made here, because a reader may replace it. Both are held in
// references meanwhile, so neither is freed halfway. The completion hook is called for dropped
// nodes too, with null.
eng::Node* KVLayerJson2x::createAndReadJsonNode(const eng::JsonValue& value) {
    const eng::JsonMembers object(value);
    const JsonNodeType kind = jsonNodeTypeOfCtype(object.getString("ctype"));
    const std::string name(object.getString("Name"));
    eng::RefPtr<eng::Node> node;
    if (createdBeforeOptions(kind)) node = createJsonNodeByType(name, kind, {}, {}, true);
    eng::RefPtr<eng::Node> result(readNode(object, kind, node.get()));
    readJsonNodeCompleted(name, result.get());
    return result.get(); // autoreleased, or held by its new parent's caller
}

// Gathers the members once and works out the kind, so that readNode and the option readers need
// not search the object again.
eng::Node* KVLayerJson2x::readJsonNode(const eng::JsonValue& value, eng::Node* node) {
    const eng::JsonMembers object(value);
    return readNode(object, jsonNodeTypeOfCtype(object.getString("ctype")), node);
}

eng::Node* KVLayerJson2x::readNode(const eng::JsonMembers& object, JsonNodeType kind,
                                   eng::Node* node) {
    // The root is checked at depth 0, so levels 1 to 100 are read and a node on level 101 is
    // dropped.
    if (readDepth() >= kMaxDepth) {
        ENG_WARN(kTag, "%s: nodes nested deeper than %d levels in \"%s\" are dropped",
                 "readJsonNode", kMaxDepth, getJsonFileName().c_str());
        return nullptr;
    }
    // Must be matched by the decrement at the end. A return added in between would leave the count
    // too high, and later layouts would hit the limit too early.
    ++readDepth();
    eng::RefPtr<eng::Node> result(readNodeOptions(object, kind, node));
    // When the options drop the node its children are not read at all.
    if (result) {
        // Only a list lines its children up afterwards: the others need no list of them.
        const bool isList = kind == JsonNodeType::ListView;
        eng::RefVector<eng::Node> added;
        const eng::JsonValue children = object["Children"];
        result->reserveChildren(result->childrenCount() + children.size());
        // The number rises only when a child is kept: if the second of three is dropped, the
        // others get 10 and 20, with no gap.
        int z = 10;
        for (auto entry : children) {
            eng::RefPtr<eng::Node> child(createAndReadJsonNode(entry.value));
            if (!child) continue;
            result->addChild(child.get(), z);
            z += 10;
            if (isList) added.push_back(child);
            KVBase* base = KVBase::convertToKVBase(child.get());
            if (!base) continue;
            // Saved after addChild, when the child already has its parent and z-order.
            base->saveCurrentProperties();
            // A list is made of its children once they are in place (lists are layers).
            if (base->getKVInstanceType() != KVInstanceTypeLayer) continue;
            // The child's own children were read inside createAndReadJsonNode, so they are all
            // there. The list's present clip setting is passed back in to keep what its options
            // chose.
            if (auto* list = dynamic_cast<KVScrollLayer*>(child.get()))
                list->initWithSubNodes(list->isClipAreaEnabled());
        }
        // Runs while the list itself is being read, and so before its parent turns it into a
        // working list with initWithSubNodes.
        if (isList) alignListToTop(dynamic_cast<KVScrollLayer*>(result.get()), added);
    }
    --readDepth();
    return result.get();
}

eng::Node* KVLayerJson2x::readJsonNodeOptions(const eng::JsonValue& value, eng::Node* node) {
    const eng::JsonMembers object(value);
    return readNodeOptions(object, jsonNodeTypeOfCtype(object.getString("ctype")), node);
}

eng::Node* KVLayerJson2x::readNodeOptions(const eng::JsonMembers& object, JsonNodeType kind,
                                          eng::Node* node) {
    // Nothing is applied, not even the name, and the node is not registered.
    if (kind == JsonNodeType::Unknown) return node;
    const bool isRoot = node == this;
    eng::Node* result = nullptr;
    switch (kind) {
    case JsonNodeType::Layer:
        result = readLayerOptions(object, node);
        break;
    case JsonNodeType::Sprite:
        result = readSpriteOptions(object, node, isRoot);
        break;
    case JsonNodeType::Button:
        result = readButtonOptions(object, node, isRoot);
        break;
    case JsonNodeType::Text:
        result = readTextOptions(object, node);
        break;
    case JsonNodeType::BitmapText:
        result = readBitmapTextOptions(object, node);
        break;
    case JsonNodeType::ImageView:
        result = readImageViewOptions(object, node, isRoot);
        break;
    case JsonNodeType::Nested:
        result = readProjectNodeOptions(object, node);
        break;
    // These readers are not given the node, so one passed in for such a kind is not used.
    default:
        // Kinds that make their own node; the layout itself only takes the
        // common members from a root of such a kind.
        if (isRoot) {
            result = node;
            break;
        }
        switch (kind) {
        case JsonNodeType::Skeleton:
            result = readSkeletonOptions(object);
            break;
        case JsonNodeType::ScrollView:
        case JsonNodeType::ListView:
        case JsonNodeType::PageView:
            result = readScrollOptions(object, kind);
            break;
        case JsonNodeType::Particle:
            result = readParticleOptions(object);
            break;
        case JsonNodeType::TiledMap:
            result = readTiledMapOptions(object);
            break;
        // A kind without a reader leaves the result null, and the node is dropped.
        default:
            break;
        }
    }
    if (!result) return nullptr;
    const std::string name(object.getString("Name"));
    result->setName(name);
    // Colour and opacity pass down to the children of every node below the root; the layout's own
    // cascade settings are left alone.
    if (result != this) {
        result->setCascadeColorEnabled(true);
        result->setCascadeOpacityEnabled(true);
    }
    // Follows the kind's reader because it relies on the size set there, and comes before the
    // registry entry, so a registered node is fully set up.
    readCommonMembers(object, result, kind);
    if (result != this) addSubNode(name, result);
    return result;
}

void KVLayerJson2x::readCommonMembers(const eng::JsonMembers& object, eng::Node* node,
                                      JsonNodeType kind) {
    using namespace kvlayout;
    KVBase* base = KVBase::convertToKVBase(node);
    node->setTag(object.getInt("Tag", -1));

    const eng::Vec2 anchor = readAnchor(object["AnchorPoint"]);
    node->setAnchorPoint(anchor);
    // Applies to layers only, and only when the anchor is not 0, 0: from then on the position
    // refers to the anchor point instead of the corner.
    if (kind == JsonNodeType::Layer && (anchor.x != 0 || anchor.y != 0))
        node->setIgnoreAnchorPointForPosition(false);
    node->setPosition(readPoint(object["Position"]));
    const eng::Vec2 scale = readScale(object["Scale"]);
    node->setScale(scale.x, scale.y);
    // Comes before the skews, which would otherwise be overwritten by the plain rotation.
    node->setRotation(readCut(object, "Rotation"));
    // Skews only when written, so a plain "Rotation" keeps its effect.
    if (object.has("RotationSkewX") || object.has("RotationSkewY")) {
        const float x = readCut(object, "RotationSkewX");
        float y = readCut(object, "RotationSkewY");
        // Skews of 30 and 30.2 both become 30, a pure rotation, while 30 and 31 stay apart and
        // slant the node.
        if (std::fabs(x - y) < 0.25f) y = x; // the editor's rounding noise
        node->setRotationSkewX(x);
        node->setRotationSkewY(y);
    }
    const eng::Color3B color = readColor(object["CColor"]);
    // A text takes its colour as text colour, fully opaque, with its transparency left to the
    // opacity below. Other nodes are tinted.
    if (kind == JsonNodeType::Text) {
        if (auto* label = dynamic_cast<eng::Label*>(node)) label->setTextColor({color, 255});
    } else {
        node->setColor(color);
    }
    node->setVisible(object.getBool("VisibleForFrame", true));
    node->setOpacity(readByte(object, "Alpha", 255));

    const int actionTag = object.getInt("ActionTag", 0);
    // The tag ties the node to its tracks in the timeline. Framework nodes take it through their
    // own setter, other nodes directly.
    if (base)
        base->setAnimationActionTag(actionTag);
    else
        node->setActionTag(actionTag);
    if (!base) return;
    base->setUserString(std::string(object.getString("UserData")));
    // The presence of the member is enough to make the node clickable; its value is not looked at
    // here. The touch area is the node's size at this moment, so the kind's reader must have set
    // the size before.
    if (object.has("CallBackName")) {
        base->setTouchSwallowsTouches(true);
        base->setClickAble(true);
        base->noClickMoveEffect();
        const eng::Size size = node->contentSize();
        base->setCustomizeTouchRect({0, 0, size.width, size.height}, true);
    }
}

// --- animations ----------------------------------------------------------------------

KVActionTimeline* KVLayerJson2x::runCopy(const std::string& name, Trim trim, bool stopOthers,
                                         bool loop, eng::Node* target,
                                         const KVTimelineCreated& onCreated) {
    // Without a timeline there is nothing to play, and running animations are not stopped either.
    if (!actionTimeline_) return nullptr;
    // Checked before anything is stopped, so a misspelt name leaves the running animations alone.
    // An empty name stands for the whole timeline and needs no entry.
    if (!name.empty() && !actionTimeline_->animationInfo(name)) {
        ENG_WARN(kTag, "%s: no animation \"%s\" in \"%s\"", "playAnimation", name.c_str(),
                 getJsonFileName().c_str());
        return nullptr;
    }
    // Has to happen before the copy is run, or the new animation would be stopped along with the
    // old ones.
    if (stopOthers) {
        stopAllAnimation();
        actionTimeline_->stopAllNodeAction(this);
    }
    // Trimming and looping change the timeline, so they are done on a clone and the template stays
    // whole for the next play.
    eng::RefPtr<KVActionTimeline> copy(actionTimeline_->clone());
    copy->setTag(eng::kRunningTimelineTag);
    // The flag is true for Trim::Frames and false for Trim::Timelines. With an empty name there is
    // no range to trim to.
    if (!name.empty() && trim != Trim::None)
        copy->removeOtherAnimationTimeline(name, trim == Trim::Frames);
    if (name.empty())
        copy->playAll(loop);
    else
        copy->play(name, loop);
    // Called when the range is set but the copy is not running yet, so the callback can add its
    // listeners before the first frame.
    if (onCreated) onCreated(copy.get());
    (target ? target : this)->runAction(copy.get());
    return copy.get();
}

KVActionTimeline* KVLayerJson2x::playAllAnimation(bool stopOthers, bool loop, eng::Node* target,
                                                  const KVTimelineCreated& onCreated) {
    // The empty name selects the whole timeline, which is why no trimming is asked for.
    return runCopy({}, Trim::None, stopOthers, loop, target, onCreated);
}

KVActionTimeline* KVLayerJson2x::playAnimation(const std::string& name, bool stopOthers, bool loop,
                                               eng::Node* target,
                                               const KVTimelineCreated& onCreated) {
    // Keeps all tracks in the copy and limits playback to the named range.
    return runCopy(name, Trim::None, stopOthers, loop, target, onCreated);
}

KVActionTimeline* KVLayerJson2x::playAnimationOnly(const std::string& name, bool stopOthers,
                                                   bool loop, eng::Node* target,
                                                   const KVTimelineCreated& onCreated) {
    // Also removes what does not belong to the named animation from the copy, without the frame
    // trimming that playAnimationFramesOnly asks for.
    return runCopy(name, Trim::Timelines, stopOthers, loop, target, onCreated);
}

KVActionTimeline* KVLayerJson2x::playAnimationFramesOnly(const std::string& name, bool stopOthers,
                                                         bool loop, eng::Node* target,
                                                         const KVTimelineCreated& onCreated) {
    return runCopy(name, Trim::Frames, stopOthers, loop, target, onCreated);
}

KVActionTimeline* KVLayerJson2x::playAnimationRelative(eng::Node* target, const std::string& name,
                                                       bool stopTarget, bool loop,
                                                       const KVTimelineCreated& onCreated) {
    // A target is required here, whereas runCopy falls back to the layout when it gets none.
    if (!actionTimeline_ || !target) return nullptr;
    if (!name.empty() && !actionTimeline_->animationInfo(name)) {
        ENG_WARN(kTag, "%s: no animation \"%s\" in \"%s\"", "playAnimationRelative", name.c_str(),
                 getJsonFileName().c_str());
        return nullptr;
    }
    // Stops every action on the target, not just timelines; the layout's other animations go on.
    if (stopTarget) target->stopAllActions();
    eng::RefPtr<KVActionTimeline> copy(actionTimeline_->clone());
    copy->setTag(eng::kRunningTimelineTag);
    copy->setAnimationTarget(target);
    // The positions are rebased on the target before play starts, so that the first frame already
    // uses them. The clone takes this change, and the template keeps its stored positions.
    copy->setPositionFrameRelative(target);
    if (name.empty()) {
        copy->playAll(loop);
    } else {
        // Trims in the same way as playAnimationOnly, with the frame flag off.
        copy->removeOtherAnimationTimeline(name, false);
        copy->play(name, loop);
    }
    if (onCreated) onCreated(copy.get());
    target->runAction(copy.get());
    return copy.get();
}

float KVLayerJson2x::getAnimationDuration(const std::string& name) const {
    // Without a timeline the answer is 0, so callers that wait for the duration do not wait at
    // all.
    return actionTimeline_ ? actionTimeline_->getAnimationDuration(name) : 0.0f;
}
