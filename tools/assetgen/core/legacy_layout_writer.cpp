/*
 * Turns a legacy layout description into one JSON document and collects the names, files and
 * errors met on the way. writeLegacyLayout copies the node tree, gives the copy its action tags
 * and lets LegacyWriter recurse through it to build "widgetTree"; the animation tracks are then
 * resolved against the same tagged copy. Both steps append to the one AssetFacts inside the
 * result, and its reference list is sorted and stripped of repeats once nothing more can be added.
 * An error is recorded and writing goes on, so text comes back even when errors were reported.
 */
#include "core/legacy_layout_writer.h"

#include "core/json_writer.h"

#include <set>

namespace assetgen {
namespace {

// Holds a reference to the caller's facts, which must outlive the writer. The sprite-frame choice
// is fixed at construction, so within one tree the pictures are either all frame names or all
// files.
class LegacyWriter {
  public:
    LegacyWriter(AssetFacts& facts, bool spriteFrames) : facts_(facts), frames_(spriteFrames) {}

    // Null Json (not an object) when the node cannot be written.
    Json node(const Node& n, bool isRoot, bool registered) {
        const NodeKindInfo& info = nodeKindInfo(n.kind);
        // An empty legacy class marks a kind this format cannot express. Returning here drops the
        // whole subtree: the children are not visited, so they add no names, references or errors
        // of their own.
        if (info.legacyClass.empty()) {
            facts_.errors.push_back(
                "the legacy format has no " +
                std::string(n.kind == NodeKind::Custom ? n.customType : info.ctype) + " (node \"" +
                n.name + "\")");
            return Json();
        }
        const std::string cls(info.legacyClass);
        Json o = Json::object();
        o.set("classname", cls);
        o.set("name", n.name);
        // Turns false just for a skeleton without a file. Such a node is still written, but
        // neither its name nor those of its descendants are reported.
        bool kept = true;
        switch (n.kind) {
        case NodeKind::Sprite:
        case NodeKind::HNSprite:
        case NodeKind::ImageView:
            o.set("fileNameData", picture(n.file));
            pictureMembers(o, n);
            break;
        case NodeKind::Button:
            // The normal picture is written even when its path is empty; the pressed and disabled
            // ones are left out in that case.
            o.set("normalData", picture(n.file));
            if (!n.pressedFile.empty()) o.set("pressedData", picture(n.pressedFile));
            if (!n.disabledFile.empty()) o.set("disabledData", picture(n.disabledFile));
            if (!n.text.empty()) o.set("text", n.text);
            if (!n.font.empty()) o.set("fontName", fileText(n.font));
            if (n.fontSize) o.set("fontSize", *n.fontSize);
            // The caption colour has keys of its own because pictureMembers writes the node's tint
            // under colorR, colorG and colorB.
            if (n.textColor)
                o.set("textColorR", n.textColor->r)
                    .set("textColorG", n.textColor->g)
                    .set("textColorB", n.textColor->b);
            pictureMembers(o, n);
            break;
        case NodeKind::Panel:
        case NodeKind::Layer:
        case NodeKind::SingleNode:
            sizeMembers(o, n);
            if (n.clip) o.set("clipAble", *n.clip);
            break;
        case NodeKind::ScrollView:
        case NodeKind::ListView:
        case NodeKind::PageView:
            // Vertical is 1 and any other direction 2. The clip flag of these scrolling kinds goes
            // under "editorClipAble", not the "clipAble" used for panels.
            o.set("direction", n.direction == Direction::Vertical ? 1 : 2);
            sizeMembers(o, n);
            if (n.clip) o.set("editorClipAble", *n.clip);
            break;
        case NodeKind::Text:
            // A text's size becomes its area, so sizeMembers is not called and "ignoreSize" is not
            // written for this kind.
            if (n.size) o.set("areaWidth", n.size->x).set("areaHeight", n.size->y);
            // Both colours would land on the same keys, so textColor wins and color is the
            // fallback.
            colorMembers(o, n.textColor ? n.textColor : n.color, n.alpha);
            if (n.fontSize) o.set("fontSize", *n.fontSize);
            if (!n.font.empty()) o.set("fontName", fileText(n.font));
            if (n.hAlign) o.set("hAlignment", static_cast<int>(*n.hAlign));
            if (n.vAlign) o.set("vAlignment", static_cast<int>(*n.vAlign));
            o.set("text", n.text);
            break;
        case NodeKind::Skeleton: {
            // An explicit atlas wins; otherwise "hero.json" gives "hero.atlas". The derived path
            // is reported as a reference just like a given one.
            std::string atlas = n.atlasFile.empty() ? atlasPathFor(n.file) : n.atlasFile;
            Json custom = Json::object();
            custom.set("JsonFile", fileText(n.file)).set("AtlasFile", fileText(atlas));
            if (!n.skin.empty()) custom.set("Skin", n.skin);
            if (!n.animation.empty()) custom.set("Animation", n.animation);
            if (n.loop) custom.set("AniLoop", *n.loop);
            // The loader reads this member as a text that holds JSON.
            o.set("customProperty", custom.dump(0));
            kept = !n.file.empty();
            sizeMembers(o, n);
            break;
        }
        case NodeKind::BitmapText:
            colorMembers(o, n.color, n.alpha);
            // This path skips picture(), so it counts as a file reference even when sprite frames
            // are in use.
            o.set("fileNameData", Json::object().set("path", fileText(n.file)));
            o.set("text", n.text);
            sizeMembers(o, n);
            break;
        default:
            break;
        }
        // These tests ask whether a value is present, not whether it is nonzero: a zOrder of 0 or
        // a visible of false is still written.
        if (n.zOrder) o.set("ZOrder", *n.zOrder);
        if (n.position) o.set("x", n.position->x).set("y", n.position->y);
        if (n.scale) o.set("scaleX", n.scale->x).set("scaleY", n.scale->y);
        if (n.anchorPoint)
            o.set("anchorPointX", n.anchorPoint->x).set("anchorPointY", n.anchorPoint->y);
        if (n.rotation) o.set("rotation", *n.rotation);
        if (n.tag) o.set("tag", *n.tag);
        if (n.visible) o.set("visible", *n.visible);

        // "registered" carries the state of the ancestors. The root and nameless nodes are written
        // but not reported.
        bool named = registered && kept && !isRoot && !n.name.empty();
        if (named) facts_.names.push_back({NameKind::Node, n.name, info.legacyType});

        Json kids = Json::array();
        for (const Node& c : n.children) {
            // Passes on "registered && kept" rather than "named", so a button "ok" inside a
            // nameless panel is still reported, while one below a skeleton without a file is not.
            Json child = node(c, false, registered && kept);
            // A child that could not be written comes back as null and is skipped, so the array
            // holds objects only.
            if (child.isObject()) kids.push(std::move(child));
        }
        Json wrapper = Json::object();
        wrapper.set("classname", cls);
        // The node's real name is in the options; the wrapper's own name stays null.
        wrapper.set("name", nullptr);
        wrapper.set("children", std::move(kids));
        wrapper.set("options", std::move(o));
        return wrapper;
    }

  private:
    Json picture(const std::string& path) {
        // With sprite-frame lists the path is a frame name, not a file.
        if (!frames_) fileText(path);
        return Json::object()
            .set("path", path)
            .set("plistFile", "")
            .set("resourceType", frames_ ? 1 : 0);
    }
    // Records a path as a reference and returns it unchanged, so it can wrap a value where it is
    // written. Empty paths are not recorded; repeats are, and writeLegacyLayout removes them at
    // the end.
    std::string fileText(const std::string& path) {
        if (!path.empty()) facts_.references.push_back(path);
        return path;
    }
    static void colorMembers(Json& o, const std::optional<Rgb>& c, const std::optional<int>& a) {
        if (c) o.set("colorR", c->r).set("colorG", c->g).set("colorB", c->b);
        if (a) o.set("opacity", *a);
    }
    static void sizeMembers(Json& o, const Node& n) {
        if (n.ignoreSize) o.set("ignoreSize", *n.ignoreSize);
        if (n.size) o.set("width", n.size->x).set("height", n.size->y);
    }
    static void pictureMembers(Json& o, const Node& n) {
        colorMembers(o, n.color, n.alpha);
        if (n.flipX) o.set("flipX", *n.flipX);
        if (n.flipY) o.set("flipY", *n.flipY);
        // A picture with a size but no ignoreSize gets an explicit false: a size of 80 by 40 gives
        // "ignoreSize" false, "width" 80 and "height" 40. When ignoreSize is present, sizeMembers
        // writes it instead.
        if (n.size && !n.ignoreSize) o.set("ignoreSize", false);
        sizeMembers(o, n);
    }

    AssetFacts& facts_;
    bool frames_;
};

} // namespace

// The path serves only to find the folder that is put before the texture names in the references.
WrittenText writeLegacyLayout(const LegacyLayout& description, const std::string& path) {
    WrittenText out;
    Node root = description.root;
    // Changes the tree, hence the copy. It must run before the tracks below read actionTag.
    assignActionTags(root);
    const std::string folder = folderOf(path);
    // Pictures count as frame names only if there are textures and each list has the same length.
    // With two textures and one PNG an error is recorded, and picture paths are reported as files.
    bool frames = !description.textures.empty() &&
                  description.textures.size() == description.texturesPng.size();
    if (!description.textures.empty() && !frames)
        out.facts.errors.push_back("\"textures\" and \"texturesPng\" differ in length");

    LegacyWriter writer(out.facts, frames);
    Json tree = writer.node(root, true, true);

    Json textures = Json::array(), pngs = Json::array();
    for (const std::string& t : description.textures) {
        textures.push(t);
        // The document keeps the name as given, while the reference has the folder in front,
        // joined with no separator added here.
        out.facts.references.push_back(folder + t);
    }
    for (const std::string& t : description.texturesPng) {
        pngs.push(t);
        out.facts.references.push_back(folder + t);
    }

    Json actions = Json::array();
    for (const LegacyAnimation& a : description.animations) {
        Json nodes = Json::array();
        for (const LegacyTrack& t : a.tracks) {
            // The pointer leads into the local copy, so root must not change while tracks are
            // written. A track for an unknown node is dropped with an error; the animation itself
            // and its other tracks stay.
            const Node* n = findNode(root, t.node);
            if (!n) {
                out.facts.errors.push_back("the animation \"" + a.name + "\" names the node \"" +
                                           t.node + "\", which the layout lacks");
                continue;
            }
            Json frameList = Json::array();
            for (const LegacyFrame& f : t.frames)
                frameList.push(Json::object()
                                   .set("frameid", f.frame)
                                   .set("positionx", f.x)
                                   .set("positiony", f.y)
                                   .set("rotation", f.rotation)
                                   .set("scalex", f.scaleX)
                                   .set("scaley", f.scaleY)
                                   .set("opacity", f.opacity)
                                   .set("tweenType", f.tweenType));
            nodes.push(Json::object()
                           .set("classname", nullptr)
                           .set("name", t.node)
                           .set("ActionTag", n->actionTag.value_or(0))
                           .set("actionframelist", std::move(frameList)));
        }
        actions.push(Json::object()
                         .set("classname", nullptr)
                         .set("name", a.name)
                         .set("loop", a.loop)
                         .set("unittime", a.unitTime)
                         .set("actionnodelist", std::move(nodes)));
        // Added after the tree was written, so animation names follow all node names. An animation
        // is reported even if all its tracks were dropped.
        out.facts.names.push_back({NameKind::Animation, a.name, 0});
    }

    // Must follow the last push to references. An atlas shared by two skeletons ends up listed
    // once; the names list is not treated this way and keeps its repeats.
    std::set<std::string> used(out.facts.references.begin(), out.facts.references.end());
    out.facts.references.assign(used.begin(), used.end());

    Json doc = Json::object();
    doc.set("classname", nullptr);
    doc.set("name", nullptr);
    doc.set("animation", Json::object()
                             .set("classname", nullptr)
                             .set("name", "AnimationManager")
                             .set("actionlist", std::move(actions)));
    doc.set("dataScale", 1);
    // The design size is the root's own size, and both keys are missing when the root has none.
    if (root.size) doc.set("designWidth", root.size->x).set("designHeight", root.size->y);
    doc.set("textures", std::move(textures));
    doc.set("texturesPng", std::move(pngs));
    doc.set("version", "1.6.0.0");
    doc.set("widgetTree", std::move(tree));
    out.text = doc.dump(2);
    return out;
}

} // namespace assetgen
