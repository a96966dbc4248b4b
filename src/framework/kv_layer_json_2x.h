#pragma once
// KVLayerJson2x: a layout of the editor's current format. The file's
// "Content"."Content"."ObjectData" is the root node (its options apply to the
// layout itself), "Animation" and "AnimationList" its timeline, which the
// layout keeps as a template (tag eng::kRunningTimelineTag, standing on frame
// 0 so every node shows its first keyframe) and copies for every play.
//
// Children are added at z-orders 10, 20, 30 ... in file order and framework
// children save their properties, so scenes can restore the layout's look.
// A node of a kind the loader does not know is skipped with its subtree, and
// so is a node whose file cannot be read.
#include "engine/json.h"
#include "engine/ref.h"
#include "framework/kv_layer_json.h"

#include <string>

namespace eng {
class Label;
}
class KVLayer;
class KVSprite;

class KVLayerJson2x : public KVLayerJson {
  public:
    // An empty layout (autoreleased), for initFromJsonFile.
    static KVLayerJson2x* create();
    // The layout of a file, or null (with a log line).
    static KVLayerJson2x* create(const std::string& fileName);

    bool initFromJson(const eng::JsonValue& json, const std::string& fileName) override;

    // The kind of a node object by its "ctype" (0 for an unknown or missing one).
    static JsonNodeType getJsonNodeType(const eng::JsonValue& object);
    // Applies a node object's options to node (which kinds 5, 7 to 9, 11 and
    // 13 make themselves) and reads its children; null when the node is
    // dropped with its subtree.
    eng::Node* readJsonNode(const eng::JsonValue& object, eng::Node* node);
    // Makes the node of a child object and reads it.
    eng::Node* createAndReadJsonNode(const eng::JsonValue& object);
    // The kind's options, then the common members, then the registry entry.
    eng::Node* readJsonNodeOptions(const eng::JsonValue& object, eng::Node* node);

    // --- animations --------------------------------------------------------------------
    KVActionTimeline* playAllAnimation(bool stopOthers = true, bool loop = false,
                                       eng::Node* target = nullptr,
                                       const KVTimelineCreated& onCreated = {}) override;
    KVActionTimeline* playAnimation(const std::string& name, bool stopOthers = true,
                                    bool loop = false, eng::Node* target = nullptr,
                                    const KVTimelineCreated& onCreated = {}) override;
    KVActionTimeline* playAnimationOnly(const std::string& name, bool stopOthers = true,
                                        bool loop = false, eng::Node* target = nullptr,
                                        const KVTimelineCreated& onCreated = {}) override;
    KVActionTimeline* playAnimationFramesOnly(const std::string& name, bool stopOthers = true,
                                              bool loop = false, eng::Node* target = nullptr,
                                              const KVTimelineCreated& onCreated = {}) override;
    KVActionTimeline* playAnimationRelative(eng::Node* target, const std::string& name,
                                            bool stopTarget = true, bool loop = false,
                                            const KVTimelineCreated& onCreated = {}) override;
    float getAnimationDuration(const std::string& name) const override;
    KVActionTimeline* getActionTimeline() const override { return actionTimeline_.get(); }

  protected:
    KVLayerJson2x() = default;
    ~KVLayerJson2x() override = default;

    // The kinds' option readers: each answers the node to keep (maybe a new
    // one), or null to drop it. isRoot: node is this layout.
    eng::Node* readLayerOptions(const eng::JsonMembers& object, eng::Node* node);
    eng::Node* readSpriteOptions(const eng::JsonMembers& object, eng::Node* node, bool isRoot);
    eng::Node* readImageViewOptions(const eng::JsonMembers& object, eng::Node* node, bool isRoot);
    eng::Node* readButtonOptions(const eng::JsonMembers& object, eng::Node* node, bool isRoot);
    eng::Node* readTextOptions(const eng::JsonMembers& object, eng::Node* node);
    eng::Node* readBitmapTextOptions(const eng::JsonMembers& object, eng::Node* node);
    eng::Node* readSkeletonOptions(const eng::JsonMembers& object);
    eng::Node* readScrollOptions(const eng::JsonMembers& object, JsonNodeType kind);
    eng::Node* readParticleOptions(const eng::JsonMembers& object);
    eng::Node* readProjectNodeOptions(const eng::JsonMembers& object, eng::Node* node);
    eng::Node* readTiledMapOptions(const eng::JsonMembers& object);
    // The members every kind shares, read after the kind's own.
    void readCommonMembers(const eng::JsonMembers& object, eng::Node* node, JsonNodeType kind);
    // Size, clipping and the background colour or picture of a layer node;
    // answers whether a background was made.
    static bool readLayerMembers(const eng::JsonMembers& object, KVLayer* layer);

  private:
    // readJsonNode and readJsonNodeOptions on an object whose members are gathered
    // and whose kind is known.
    eng::Node* readNode(const eng::JsonMembers& object, JsonNodeType kind, eng::Node* node);
    eng::Node* readNodeOptions(const eng::JsonMembers& object, JsonNodeType kind, eng::Node* node);

    enum class Trim { None, Timelines, Frames };
    // Runs a copy of the template: everything for an empty name, else the range.
    KVActionTimeline* runCopy(const std::string& name, Trim trim, bool stopOthers, bool loop,
                              eng::Node* target, const KVTimelineCreated& onCreated);

    eng::RefPtr<KVActionTimeline> actionTimeline_;
};
