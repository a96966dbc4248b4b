/*
 * Reads layout files, creates the nodes they describe and keeps a list of key and node pairs
 * through which callers find, swap or remove the parts. Create parses the document, picks the
 * class for its format and calls loadParsed, which refuses layouts that contain themselves and
 * then calls initFromJson. The initFromJson here only resets the layer and the list and adds no
 * nodes. Loading shares one static chain of file names, so it has to stay on one thread.
 */
#include "framework/kv_layer_json.h"

#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/tiled_map.h"
#include "framework/kv_action_timeline.h"
#include "framework/kv_button.h"
#include "framework/kv_layer_json_1x.h"
#include "framework/kv_layer_json_2x.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_skeleton_animation.h"
#include "framework/kv_skeleton_data_cache.h"
#include "framework/kv_sprite.h"
#include "framework/kv_sprite_image_view.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "KVUtils";

// The files being loaded right now, outermost first (engine thread only): a
// nested layout naming one of them would nest without end.
std::vector<std::string>& loadingChain() {
    static std::vector<std::string> chain;
    return chain;
}

// A skeleton node on the cached data of its JSON file, else read (and cached) now.
eng::Node* createSkeleton(const std::string& json, const std::string& atlas) {
    if (json.empty()) {
        ENG_WARN(kTag, "%s: a skeleton node names no skeleton file", "createJsonNodeByType");
        return nullptr;
    }
    KVSkeletonAnimation* node = nullptr;
    // The cache is asked by the JSON path alone. The atlas is used for reading only when the cache
    // has no data, yet both names are recorded on the node either way.
    if (eng::RefPtr<KVSkeletonData> data =
            KVSkeletonDataCache::getInstance()->getSkeletonData(json))
        node = KVSkeletonAnimation::createWithData(data.get());
    else
        node = KVSkeletonAnimation::createWithFile(json, atlas, 1);
    if (!node) return nullptr;
    node->setSkeletonDataFile(json);
    node->setAtlasFile(atlas);
    return node;
}

std::string chainKey(const std::string& fileName) {
    // Comparing full paths lets two spellings of one file match; a name that cannot be resolved
    // stands for itself.
    std::string full = eng::FileUtils::instance().fullPathForFilename(fileName);
    return full.empty() ? fileName : full;
}

} // namespace

KVLayerJson::KVLayerJson() {
    // A nested layout animates its own subtree: outer timelines stop at it.
    setTimelineBoundary(true);
}

KVLayerJson::~KVLayerJson() = default;

// --- creation ----------------------------------------------------------------------

KVLayerJson* KVLayerJson::create(const std::string& fileName) {
    std::unique_ptr<eng::JsonDocument> json = readJsonFromFile(fileName);
    if (!json) return nullptr;
    eng::RefPtr<KVLayerJson> layout;
    if (isJson1x(json->root()))
        layout = KVLayerJson1x::create();
    else
        layout = KVLayerJson2x::create();
    if (!layout || !layout->loadParsed(json->root(), fileName)) return nullptr;
    return layout.get(); // still autoreleased
}

bool KVLayerJson::initFromJsonFile(const std::string& fileName) {
    std::unique_ptr<eng::JsonDocument> json = readJsonFromFile(fileName);
    if (!json) return false;
    return loadParsed(json->root(), fileName);
}

bool KVLayerJson::loadParsed(const eng::JsonValue& json, const std::string& fileName) {
    // If a.json nests b.json and b.json names a.json again, the chain holds a and b when a is
    // looked up, and the inner load returns false. Using b.json twice side by side is allowed,
    // because each load takes its key off when it ends.
    std::vector<std::string>& chain = loadingChain();
    std::string key = chainKey(fileName);
    if (std::find(chain.begin(), chain.end(), key) != chain.end()) {
        ENG_WARN(kTag, "%s: the layout \"%s\" nests itself; refused", "initFromJsonFile",
                 fileName.c_str());
        return false;
    }
    chain.push_back(key);
    // Push and pop enclose the build, so nested layouts built inside it see this file. The pop
    // comes before the result is checked, so a failed build leaves no key behind.
    const bool ok = initFromJson(json, fileName);
    chain.pop_back();
    if (!ok) ENG_WARN(kTag, "%s: cannot build the layout \"%s\"", "initFromJson", fileName.c_str());
    return ok;
}

bool KVLayerJson::initFromJson(const eng::JsonValue& json, const std::string& fileName) {
    (void)json;
    // Comes before any clearing, so a failed init leaves the earlier children and entries in
    // place.
    if (!KVLayer::init()) return false;
    jsonFileName_ = fileName;
    // This call spares the protected node, which is therefore emptied by a call of its own. The
    // entries go together with the nodes, otherwise old keys would be found before those of the
    // new load.
    removeAllChildrenWithCleanup(true);
    if (hasProtectedNode()) getProtectedNode()->removeAllChildrenWithCleanup(true);
    entries_.clear();
    return true;
}

// --- file helpers --------------------------------------------------------------------

std::unique_ptr<eng::JsonDocument> KVLayerJson::readJsonFromFile(const std::string& fileName,
                                                                 bool* ok) {
    // Cleared first, so a failed read leaves it false; callers that need no flag pass null.
    if (ok) *ok = false;
    std::string error;
    // An empty name never reaches the parser, so this starting value selects the "cannot read"
    // message for it.
    auto why = eng::JsonDocument::FileError::Unreadable;
    // Parsed where it is read: no second copy of the file's bytes.
    std::unique_ptr<eng::JsonDocument> json =
        fileName.empty() ? nullptr : eng::JsonDocument::parseFile(fileName, &error, &why);
    if (!json) {
        if (why == eng::JsonDocument::FileError::Malformed)
            ENG_WARN(kTag, "%s: the layout file \"%s\" is not JSON: %s", "readJsonFromFile",
                     fileName.c_str(), error.c_str());
        else
            ENG_WARN(kTag, "%s: cannot read the layout file \"%s\"", "readJsonFromFile",
                     fileName.c_str());
        return nullptr;
    }
    if (ok) *ok = true;
    return json;
}

std::string KVLayerJson::readJsonFileData(const std::string& fileName) {
    std::string text;
    if (fileName.empty() || !eng::FileUtils::instance().readFile(fileName, text)) return {};
    return text;
}

bool KVLayerJson::isJson1x(const eng::JsonValue& json) {
    return json.has("widgetTree");
}

eng::JsonValue KVLayerJson::Json_getItemAt(const eng::JsonValue& json, int i) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (i < 0) return {};
    return json.at(static_cast<size_t>(i));
}

bool KVLayerJson::Json_getBool(const eng::JsonValue& json, std::string_view key, bool fallback) {
    return json.getBool(key, fallback);
}

// --- look-up -------------------------------------------------------------------------

const KVLayerJson::Entry* KVLayerJson::findEntry(const std::string& key) const {
    // The first entry wins, so a key added twice by addSubNode shows only its earlier node here.
    for (const auto& entry : entries_)
        if (entry.key == key) return &entry;
    return nullptr;
}

eng::Node* KVLayerJson::getSubNode(const std::string& key) const {
    const Entry* entry = findEntry(key);
    return entry ? entry->node.get() : nullptr;
}

KVBase* KVLayerJson::getSubBase(const std::string& key) const {
    return KVBase::convertToKVBase(getSubNode(key));
}

KVSprite* KVLayerJson::getSubSprite(const std::string& key) const {
    return getSubNodeAs<KVSprite>(key);
}

KVSpriteImageView* KVLayerJson::getSubImageView(const std::string& key) const {
    return getSubNodeAs<KVSpriteImageView>(key);
}

KVButton* KVLayerJson::getSubButton(const std::string& key) const {
    return getSubNodeAs<KVButton>(key);
}

KVSkeletonAnimation* KVLayerJson::getSubSkeleton(const std::string& key) const {
    return getSubNodeAs<KVSkeletonAnimation>(key);
}

KVScrollLayer* KVLayerJson::getSubScrollLayer(const std::string& key) const {
    return getSubNodeAs<KVScrollLayer>(key);
}

KVLayer* KVLayerJson::getSubLayer(const std::string& key) const {
    return getSubNodeAs<KVLayer>(key);
}

eng::Label* KVLayerJson::getSubLabel(const std::string& key) const {
    return getSubNodeAs<eng::Label>(key);
}

eng::ParticleSystem* KVLayerJson::getSubParticle(const std::string& key) const {
    return getSubNodeAs<eng::ParticleSystem>(key);
}

KVLayerJson* KVLayerJson::getSubLayerJson(const std::string& key) const {
    return getSubNodeAs<KVLayerJson>(key);
}

eng::TiledMap* KVLayerJson::getSubTMXTiledMap(const std::string& key) const {
    return getSubNodeAs<eng::TiledMap>(key);
}

// --- the registry by position ------------------------------------------------------------

int KVLayerJson::getSubNodeIndexByKey(const std::string& key) const {
    // An index goes stale when removeSubNode erases an earlier entry, which moves the later ones
    // down by one.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) return static_cast<int>(i);
    return -1;
}

eng::Node* KVLayerJson::getSubNodeByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return entries_[static_cast<size_t>(index)].node.get();
}

std::string KVLayerJson::getSubKeyByIndex(int index) const {
    if (index < 0 || index >= getSubNodeCount()) return {};
    return entries_[static_cast<size_t>(index)].key;
}

std::string KVLayerJson::getSubKeyByNode(const eng::Node* node) const {
    // Without this test a null argument would match the first entry whose node has gone and return
    // its key.
    if (!node) return {};
    for (const auto& entry : entries_)
        if (entry.node.get() == node) return entry.key;
    return {};
}

// --- registry changes ------------------------------------------------------------------

void KVLayerJson::addSubNode(const std::string& key, eng::Node* node) {
    // Appends without looking for the key; setSubNode is the call that reuses an existing entry.
    entries_.push_back({key, node});
}

void KVLayerJson::setSubNode(const std::string& key, eng::Node* node) {
    for (auto& entry : entries_) {
        if (entry.key == key) {
            // Only the list changes: the old node stays where it is in the tree, unlike in
            // replaceSubNode.
            entry.node = node;
            return;
        }
    }
    addSubNode(key, node);
}

void KVLayerJson::replaceSubNode(const std::string& key, eng::Node* node, bool copyProperties) {
    // Nothing happens for an unknown key, a null node or the node already registered. Otherwise
    // the entry is switched at once, and the new node then takes over the old one's name and place
    // in the tree, plus its transform, opacity and colour if copyProperties is set.
    const int index = getSubNodeIndexByKey(key);
    if (index < 0 || !node) return;
    Entry& entry = entries_[static_cast<size_t>(index)];
    eng::RefPtr<eng::Node> old(entry.node.get());
    if (old.get() == node) return;
    // Both nodes are held strongly: detaching either one from its parent may drop the last other
    // reference while it is still needed here.
    eng::RefPtr<eng::Node> fresh(node);
    entry.node = node;
    if (!old) return; // the registered node has gone: nothing to take its place in
    fresh->setName(old->name());
    if (copyProperties) {
        fresh->setPosition(old->position());
        fresh->setScale(old->scaleX(), old->scaleY());
        fresh->setRotationSkewX(old->rotationSkewX());
        fresh->setRotationSkewY(old->rotationSkewY());
        fresh->setOpacity(old->opacity());
        fresh->setColor(old->color());
    }
    if (eng::Node* parent = old->parent()) {
        // A node has one parent at a time, so it leaves its present one before addChild; without
        // cleanup, since it lives on in the new place.
        if (fresh->parent()) fresh->removeFromParentAndCleanup(false);
        parent->addChild(fresh.get(), old->localZOrder(), old->tag());
        old->removeFromParentAndCleanup(true);
    } else {
        // With no parent there is no addChild to carry these two values, so they are set directly.
        fresh->setTag(old->tag());
        fresh->setLocalZOrder(old->localZOrder());
    }
}

void KVLayerJson::removeSubNode(const std::string& key, bool cleanup) {
    const int index = getSubNodeIndexByKey(key);
    if (index < 0) return;
    eng::RefPtr<eng::Node> node(entries_[static_cast<size_t>(index)].node.get());
    entries_.erase(entries_.begin() + index);
    if (node && node->parent()) node->removeFromParentAndCleanup(cleanup);
}

KVBase* KVLayerJson::setSubNodeOnClick(const std::string& key, KVTouchCallback onClick, int effect,
                                       int priority, bool swallow) {
    KVBase* base = getSubBase(key);
    if (!base) return nullptr;
    base->setOnClick(std::move(onClick));
    // 0 and 1 choose an effect; any other value leaves the current one as it is.
    if (effect == 0)
        base->noClickMoveEffect();
    else if (effect == 1)
        base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// --- animations: none in this base ---------------------------------------------------

KVActionTimeline* KVLayerJson::playAllAnimation(bool, bool, eng::Node*, const KVTimelineCreated&) {
    // The callback is not called here or in the play methods below, and null tells the caller that
    // no timeline was started.
    return nullptr;
}

KVActionTimeline* KVLayerJson::playAnimation(const std::string&, bool, bool, eng::Node*,
                                             const KVTimelineCreated&) {
    return nullptr;
}

KVActionTimeline* KVLayerJson::playAnimationOnly(const std::string&, bool, bool, eng::Node*,
                                                 const KVTimelineCreated&) {
    return nullptr;
}

KVActionTimeline* KVLayerJson::playAnimationFramesOnly(const std::string&, bool, bool, eng::Node*,
                                                       const KVTimelineCreated&) {
    return nullptr;
}

KVActionTimeline* KVLayerJson::playAnimationRelative(eng::Node*, const std::string&, bool, bool,
                                                     const KVTimelineCreated&) {
    return nullptr;
}

void KVLayerJson::stopAllAnimation() {
    stopAllActionsByTag(eng::kRunningTimelineTag);
}

float KVLayerJson::getAnimationDuration(const std::string&) const {
    return 0;
}

void KVLayerJson::alignListToTop(KVScrollLayer* list, const eng::RefVector<eng::Node>& children) {
    if (!list || list->isHScrollbox() || children.empty()) return;
    const eng::Node* first = children.front().get();
    // Only the first child's top edge counts. With y 480, height 100, anchor 0.5 and a list 500
    // high, top is 480 + 50 = 530 and excess is 30, so every child moves down by 30 and the
    // spacing stays the same.
    const float top =
        first->positionY() + first->contentSize().height * (1 - first->anchorPoint().y);
    const float excess = top - list->contentSize().height;
    // Content that ends below the top edge is not moved up; written as a negation, the test also
    // stops on NaN.
    if (!(excess > 0)) return;
    for (const auto& child : children) {
        child->setPositionY(child->positionY() - excess);
        if (KVBase* base = KVBase::convertToKVBase(child.get())) base->saveCurrentPosition();
    }
}

// --- node creation -------------------------------------------------------------------

eng::Node* KVLayerJson::createJsonNodeByType(const std::string& name, JsonNodeType kind,
                                             const std::string& path1, const std::string& path2,
                                             bool horizontal) {
    // path1 is the skeleton, particle or map file, according to kind, and path2 the skeleton's
    // atlas; the other kinds ignore both.
    switch (kind) {
    case JsonNodeType::Layer:
        return KVLayer::create();
    case JsonNodeType::Sprite:
        return KVSprite::create();
    case JsonNodeType::Button:
        return KVButton::create();
    case JsonNodeType::ImageView:
        return KVSpriteImageView::create();
    case JsonNodeType::Skeleton:
        return createSkeleton(path1, path2);
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        if (horizontal) return KVHScrollLayer::create();
        return KVVScrollLayer::create();
    case JsonNodeType::Text:
    case JsonNodeType::BitmapText:
        return eng::Label::create();
    case JsonNodeType::Particle:
        return eng::ParticleSystem::create(path1);
    case JsonNodeType::Nested:
        // Created empty: path1 is not loaded here.
        return KVLayerJson2x::create();
    case JsonNodeType::TiledMap:
        return eng::TiledMap::create(path1);
    default:
        ENG_WARN(kTag, "%s: no node of kind %d for \"%s\"", "createJsonNodeByType",
                 static_cast<int>(kind), name.c_str());
        return nullptr;
    }
}
