#pragma once
// KVLayerJson: a layer built from a layout file exported by the UI editor. It
// registers every named node so scene code finds it by name, and keeps the
// file's animations so scenes play them by name:
//
//     KVLayerJson* ui = KVLayerJson::create("game/json/x.json");   // null when unreadable
//     ui->setIgnoreAnchorPointForPosition(false);
//     ui->setAnchorPoint({0.5f, 0.5f});
//     ui->setPosition(winSize / 2);
//     scene->addChild(ui);
//     if (KVButton* ok = ui->getSubButton("btnOk")) ok->setOnClick(...);
//     if (KVActionTimeline* show = ui->playAnimation("aniShow", true, false))
//         show->setLastFrameCallback([] { ... });
//
// create() builds a KVLayerJson1x for a file of the older format (it has a
// top-level "widgetTree") and a KVLayerJson2x for the current one.
//
// The registry: keys and nodes in reading order (depth first, a parent before
// its children), duplicates allowed, look-ups finding the first entry. The
// root is never registered. Nodes are held weakly: the registry keeps nothing
// alive, and a look-up of a node that has been destroyed answers null (one
// that was moved elsewhere in the tree is still found). Nodes of a nested
// layout are registered in the nested layout only.
//
// Engine thread only, except the static file helpers, which are safe on any
// thread (the preloader reads layout files on its workers).
#include "engine/json.h"
#include "engine/ref.h"
#include "framework/kv_json_node_type.h"
#include "framework/kv_layer.h"
#include "framework/kv_touch_event.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Label;
class ParticleSystem;
class TiledMap;
} // namespace eng
class KVActionTimeline;
class KVButton;
class KVScrollLayer;
class KVSkeletonAnimation;
class KVSprite;
class KVSpriteImageView;

// Called once with a running timeline copy before it starts.
using KVTimelineCreated = std::function<void(KVActionTimeline*)>;

class KVLayerJson : public KVLayer {
  public:
    // The engine action tag of a layer node's background picture or colour.
    static constexpr int kBackgroundTag = 32020;

    // An autoreleased layout of the file's format, or null (with a log line)
    // when the file is missing, malformed or cannot be built.
    static KVLayerJson* create(const std::string& fileName);

    const std::string& getJsonFileName() const { return jsonFileName_; }

    // Reads and parses the file, then initFromJson. Loading again first
    // removes every child and empties the registry. A file that is already
    // being loaded further out (a layout nesting itself, directly or in a
    // cycle) is refused.
    virtual bool initFromJsonFile(const std::string& fileName);
    // Builds the layout from a parsed file. This base part sets the layer up,
    // remembers the file name, removes every child and empties the registry.
    virtual bool initFromJson(const eng::JsonValue& json, const std::string& fileName);

    // --- file helpers (any thread) ----------------------------------------------------
    // The parsed file (search paths apply); null, with a log line, when it is
    // missing or malformed. *ok tells which, when given.
    static std::unique_ptr<eng::JsonDocument> readJsonFromFile(const std::string& fileName,
                                                               bool* ok = nullptr);
    // The file's bytes; empty when it cannot be read.
    static std::string readJsonFileData(const std::string& fileName);
    static void disposeJson(std::unique_ptr<eng::JsonDocument>& json) { json.reset(); }
    // Whether a parsed file is of the older format (has "widgetTree").
    static bool isJson1x(const eng::JsonValue& json);
    // The i-th item (missing outside the list).
    static eng::JsonValue Json_getItemAt(const eng::JsonValue& json, int i);
    static bool Json_getBool(const eng::JsonValue& json, std::string_view key, bool fallback);

    // --- look-up by name (null for an unknown key, a destroyed node or another class) --
    eng::Node* getSubNode(const std::string& key) const;
    KVBase* getSubBase(const std::string& key) const;
    KVSprite* getSubSprite(const std::string& key) const;
    KVSpriteImageView* getSubImageView(const std::string& key) const;
    KVButton* getSubButton(const std::string& key) const;
    KVLayer* getSubLayer(const std::string& key) const;
    eng::Label* getSubLabel(const std::string& key) const;
    KVSkeletonAnimation* getSubSkeleton(const std::string& key) const;
    KVScrollLayer* getSubScrollLayer(const std::string& key) const;
    eng::ParticleSystem* getSubParticle(const std::string& key) const;
    // A nested layout; its own nodes are looked up in it.
    KVLayerJson* getSubLayerJson(const std::string& key) const;
    eng::TiledMap* getSubTMXTiledMap(const std::string& key) const;
    template <class T>
    T* getSubNodeAs(const std::string& key) const {
        return dynamic_cast<T*>(getSubNode(key));
    }

    // --- the registry by position --------------------------------------------------------
    int getSubNodeCount() const { return static_cast<int>(entries_.size()); }
    // The first entry with exactly that key, or -1.
    int getSubNodeIndexByKey(const std::string& key) const;
    // Null outside 0 .. count - 1.
    eng::Node* getSubNodeByIndex(int index) const;
    // Empty outside 0 .. count - 1.
    std::string getSubKeyByIndex(int index) const;
    // The first key registered for the node; empty when it has none.
    std::string getSubKeyByNode(const eng::Node* node) const;

    // --- registry changes --------------------------------------------------------------
    // Appends an entry (the node is not added to the tree).
    void addSubNode(const std::string& key, eng::Node* node);
    // Points the first entry of the key at node, or appends one.
    void setSubNode(const std::string& key, eng::Node* node);
    // Puts node where the registered one is (its parent, local z-order and
    // tag, and its name; with copyProperties also its position, scale,
    // rotation, opacity and colour), removes the old node with clean-up and
    // points the entry at node. Nothing happens for an unknown key or the same node.
    void replaceSubNode(const std::string& key, eng::Node* node, bool copyProperties);
    // Removes the node from its parent and forgets its entry.
    void removeSubNode(const std::string& key, bool cleanup);
    // For a framework node: the click callback; effect 0 switches the pressed
    // look off, 1 to the default, anything else leaves it; swallowing and
    // priority. Answers the node's KVBase, null for an unknown key or a plain node.
    KVBase* setSubNodeOnClick(const std::string& key, KVTouchCallback onClick, int effect = -1,
                              int priority = 0, bool swallow = true);

    // --- animations ----------------------------------------------------------------------
    // Each answers the running timeline copy, null when the layout has none (a
    // layout of the older format always answers null). stopOthers first stops
    // the running layout animations and the animated nodes' actions; target,
    // when given, is the node the copy runs on (it then animates that node's
    // subtree), else the layout itself.
    virtual KVActionTimeline* playAllAnimation(bool stopOthers = true, bool loop = false,
                                               eng::Node* target = nullptr,
                                               const KVTimelineCreated& onCreated = {});
    // A named range; an empty name plays everything.
    virtual KVActionTimeline* playAnimation(const std::string& name, bool stopOthers = true,
                                            bool loop = false, eng::Node* target = nullptr,
                                            const KVTimelineCreated& onCreated = {});
    // Only the timelines that reach into the range play, so nodes it does not
    // animate keep their state; FramesOnly also drops their frames outside it.
    virtual KVActionTimeline* playAnimationOnly(const std::string& name, bool stopOthers = true,
                                                bool loop = false, eng::Node* target = nullptr,
                                                const KVTimelineCreated& onCreated = {});
    virtual KVActionTimeline* playAnimationFramesOnly(const std::string& name,
                                                      bool stopOthers = true, bool loop = false,
                                                      eng::Node* target = nullptr,
                                                      const KVTimelineCreated& onCreated = {});
    // Every timeline drives target, with position keyframes taken from where
    // it stands; a name limits it to that range's timelines, else the whole
    // timeline plays from frame 0. stopTarget stops all of target's actions first.
    virtual KVActionTimeline* playAnimationRelative(eng::Node* target, const std::string& name,
                                                    bool stopTarget = true, bool loop = false,
                                                    const KVTimelineCreated& onCreated = {});
    virtual void stopAllAnimation();
    // Seconds; 0 without a timeline or for an unknown name.
    virtual float getAnimationDuration(const std::string& name) const;
    // The template timeline; null without one.
    virtual KVActionTimeline* getActionTimeline() const { return nullptr; }
    // The older format's named animations (nothing, false for the current format).
    virtual void stopAnimation(const std::string& name) { (void)name; }
    virtual bool isAnimationPlaying(const std::string& name) const {
        (void)name;
        return false;
    }
    virtual bool isAnimationLoop(const std::string& name) const {
        (void)name;
        return false;
    }

    // --- hooks for the readers --------------------------------------------------------
    // A node of a kind, or null: path1 and path2 are the skeleton JSON and atlas,
    // or the particle or tiled-map file; horizontal chooses the scroll class.
    virtual eng::Node* createJsonNodeByType(const std::string& name, JsonNodeType kind,
                                            const std::string& path1, const std::string& path2,
                                            bool horizontal);
    // Called after each non-root node and its subtree were read (node may be null).
    virtual void readJsonNodeCompleted(const std::string& name, eng::Node* node) {
        (void)name;
        (void)node;
    }

  protected:
    KVLayerJson();
    // A vertical list from a layout starts at its top edge: when its first
    // child reaches above the list, every child moves down by the excess.
    static void alignListToTop(KVScrollLayer* list, const eng::RefVector<eng::Node>& children);
    ~KVLayerJson() override;

    // initFromJson of a parsed file, refusing a file already on the chain of
    // layouts being loaded.
    bool loadParsed(const eng::JsonValue& json, const std::string& fileName);

  private:
    struct Entry {
        std::string key;
        eng::WeakPtr<eng::Node> node;
    };
    const Entry* findEntry(const std::string& key) const;

    std::string jsonFileName_;
    std::vector<Entry> entries_;
};
