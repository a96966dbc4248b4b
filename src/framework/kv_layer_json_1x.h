#pragma once
// KVLayerJson1x: a layout of the editor's older format. "widgetTree" is the
// root node (its options apply to the layout itself), "textures" and
// "texturesPng" list sprite-frame sheets beside the file, and
// "animation"."actionlist" holds named keyframe animations, each turned into
// plain engine action sequences (KVJsonAnimation).
//
// Positions are relative to the parent's anchor point; values are used as
// read. Children keep their own "ZOrder". The play operations of the current
// format (ranges, timelines) answer null here; the named animations play with
// playAnimation, stopAnimation and isAnimationPlaying:
//
//     layout->playAnimation("legacyShow");                       // answers null
//     float seconds = layout->getAnimationDuration("legacyShow");
#include "engine/json.h"
#include "framework/kv_json_animation.h"
#include "framework/kv_layer_json.h"

#include <map>
#include <memory>
#include <string>

class KVLayerJson1x : public KVLayerJson {
  public:
    // An empty layout (autoreleased), for initFromJsonFile.
    static KVLayerJson1x* create();
    // The layout of a file, or null (with a log line).
    static KVLayerJson1x* create(const std::string& fileName);

    bool initFromJson(const eng::JsonValue& json, const std::string& fileName) override;

    bool usesSpriteFrames() const { return usesSpriteFrames_; }

    // --- reading --------------------------------------------------------------------------
    // The kind by "classname" (0 for an unknown one).
    static JsonNodeType getJsonNodeType(const eng::JsonValue& object);
    // The "path" of options[key]; empty when there is none.
    static std::string getJsonOptionsPath(const eng::JsonValue& options, std::string_view key);
    eng::Node* readJsonNode(const eng::JsonValue& object, eng::Node* node);
    eng::Node* createAndReadJsonNode(const eng::JsonValue& object);
    // The kind's options, then the common ones; null drops the node.
    eng::Node* readJsonNodeOptions(const eng::JsonValue& options, eng::Node* node);
    void readAllJsonAnimation(const eng::JsonValue& animation);
    void readJsonAnimation(const eng::JsonValue& animation);
    // A node's track, or null; raises *duration to the track's end time.
    eng::Action* readJsonNodeAnimation(eng::Node* node, const eng::JsonValue& entry, bool loop,
                                       float unitTime, float* duration);
    // One keyframe's step: move, rotate, scale and fade at once over t seconds, eased.
    eng::FiniteTimeAction* readJsonNodeAnimationFrame(eng::Node* node, const eng::JsonValue& frame,
                                                      float t);

    // --- animations -------------------------------------------------------------------------
    // Plays a named animation (loop, target and onCreated are not used: looping
    // comes from the file); answers null. An unknown name does nothing.
    KVActionTimeline* playAnimation(const std::string& name, bool stopOthers = true,
                                    bool loop = false, eng::Node* target = nullptr,
                                    const KVTimelineCreated& onCreated = {}) override;
    // Every animation, in name order; answers null.
    KVActionTimeline* playAllAnimation(bool stopOthers = true, bool loop = false,
                                       eng::Node* target = nullptr,
                                       const KVTimelineCreated& onCreated = {}) override;
    void stopAnimation(const std::string& name) override;
    void stopAllAnimation() override;
    bool isAnimationPlaying(const std::string& name) const override;
    bool isAnimationLoop(const std::string& name) const override;
    float getAnimationDuration(const std::string& name) const override;
    // Null for an unknown name.
    const KVJsonAnimation* getAnimation(const std::string& name) const;
    size_t getAnimationCount() const { return animations_.size(); }

    eng::Node* createJsonNodeByType(const std::string& name, JsonNodeType kind,
                                    const std::string& path1, const std::string& path2,
                                    bool horizontal) override;

  protected:
    KVLayerJson1x() = default;
    ~KVLayerJson1x() override = default;

  private:
    // Options of the kinds, read before the common ones.
    eng::Node* readImageOptions(const eng::JsonValue& options, eng::Node* node, JsonNodeType kind);
    eng::Node* readLabelOptions(const eng::JsonValue& options, eng::Node* node);
    eng::Node* readBitmapLabelOptions(const eng::JsonValue& options, eng::Node* node);
    eng::Node* readSkeletonOptions(const eng::JsonValue& options);
    eng::Node* readScrollOptions(const eng::JsonValue& options, JsonNodeType kind);
    void readCommonOptions(const eng::JsonValue& options, eng::Node* node);

    bool usesSpriteFrames_ = false;
    // By name, byte-wise ordered.
    std::map<std::string, std::unique_ptr<KVJsonAnimation>> animations_;
};
