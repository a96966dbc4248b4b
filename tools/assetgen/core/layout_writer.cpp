/*
 * Turns a layout description into the JSON text of the current format and gathers facts about it
 * on the way: referenced files, names and errors. writeLayout tags a copy of the tree, has Writer
 * convert the nodes recursively, then adds timelines, ranges and the resource list. Writer and
 * frame add to the same facts object, so the resource list has to be built after both have run.
 * Errors are collected as messages and do not stop the writing.
 */
#include "core/layout_writer.h"

#include "core/json_writer.h"

#include <algorithm>
#include <set>

namespace assetgen {
namespace {

// set answers a reference to the temporary object, and returning by value copies it out before the
// temporary is gone. The helpers below rely on the same.
Json point(Vec v) {
    return Json::object().set("X", v.x).set("Y", v.y);
}
// Not just for scales: anchor points and gradient vectors are written with these ScaleX and ScaleY
// keys too.
Json scaleObject(Vec v) {
    return Json::object().set("ScaleX", v.x).set("ScaleY", v.y);
}
// The A member is fixed at 255; opacity travels separately, as Alpha on a node or BackColorAlpha
// on a background.
Json colorObject(Rgb c) {
    return Json::object().set("A", 255).set("R", c.r).set("G", c.g).set("B", c.b);
}
// For files named directly; a frame inside a sprite sheet has another Type and is put together in
// frame.
Json fileObject(const std::string& path) {
    return Json::object().set("Type", "Normal").set("Path", path).set("Plist", "");
}

bool hasSpriteMembers(NodeKind k) {
    return k == NodeKind::Sprite || k == NodeKind::HNSprite || k == NodeKind::ImageView ||
           k == NodeKind::Button;
}
bool isLayerKind(NodeKind k) {
    return k == NodeKind::Panel || k == NodeKind::Layer || k == NodeKind::SingleNode ||
           k == NodeKind::ScrollView || k == NodeKind::ListView || k == NodeKind::PageView;
}

// Converts one node tree to JSON. Members are written by kind, so a property set on a node whose
// kind has no use for it is silently left out. Files and names met along the way go to the facts
// given to the constructor.
class Writer {
  public:
    explicit Writer(AssetFacts& facts) : facts_(facts) {}

    // Writes the members particular to the kind, then the common ones, then the children by
    // recursion. The order of the set calls is the order in the file, so moving one changes the
    // output. isRoot keeps the root's own name out of the collected names.
    Json node(const Node& n, bool isRoot) {
        Json o = Json::object();
        const NodeKind k = n.kind;
        o.set("Name", n.name);
        // writeLayout has given every node a tag by now, so the 0 stands only for a tree passed in
        // untagged.
        o.set("ActionTag", n.actionTag.value_or(0));
        if (n.tag) o.set("Tag", *n.tag);

        if (hasSpriteMembers(k) || k == NodeKind::Skeleton) {
            if (n.editorOnly) o.set("EditorOnly", *n.editorOnly);
            if (n.layoutOnly) o.set("LayoutOnly", *n.layoutOnly);
        }
        // Buttons are left out here because their pictures have member names of their own, set in
        // buttonMembers.
        if (k == NodeKind::Sprite || k == NodeKind::HNSprite || k == NodeKind::ImageView) {
            if (!n.file.empty()) o.set("FileData", file(n.file));
        }
        if (hasSpriteMembers(k)) {
            if (n.flipX) o.set("FlipX", *n.flipX);
            if (n.flipY) o.set("FlipY", *n.flipY);
            if (n.blend) o.set("BlendFunc", blend(*n.blend));
        }
        // Layer kinds get their nine-slice members in layerMembers instead.
        if ((k == NodeKind::ImageView || k == NodeKind::Button) && n.nineSlice) nineSlice(o, n);
        if (k == NodeKind::Button) buttonMembers(o, n);
        if (isLayerKind(k)) layerMembers(o, n);
        if (k == NodeKind::Text) textMembers(o, n);
        if (k == NodeKind::BitmapText) {
            // Written even when the path is empty; file then records no reference.
            o.set("LabelBMFontFile_CNB", file(n.file));
            o.set("LabelText", n.text);
        }
        if (k == NodeKind::Skeleton) {
            o.set("JsonFile", file(n.file));
            // The atlas has no member in the node, so recording it here is what brings it into the
            // resource list.
            reference(atlasPathFor(n.file));
            if (!n.skin.empty()) o.set("Skin", n.skin);
            if (n.autoPlay) o.set("AutoPlay", *n.autoPlay);
            if (!n.animation.empty()) o.set("Animation", n.animation);
            if (n.loop) o.set("Loop", *n.loop);
        }
        if (k == NodeKind::Particle) {
            o.set("FileData", file(n.file));
            if (n.blend) o.set("BlendFunc", blend(*n.blend));
        }
        if (k == NodeKind::ProjectNode || k == NodeKind::TiledMap) o.set("FileData", file(n.file));
        // Layer kinds write their size in layerMembers; for the remaining kinds, such as sprites,
        // a size is not written.
        if ((k == NodeKind::ImageView || k == NodeKind::Button || k == NodeKind::Text) && n.size)
            o.set("Size", point(*n.size));

        if (n.anchorPoint) o.set("AnchorPoint", scaleObject(*n.anchorPoint));
        if (n.position) o.set("Position", point(*n.position));
        if (n.scale) o.set("Scale", scaleObject(*n.scale));
        // The two skew members are written as a pair, each falling back to the rotation. Rotation
        // 30 with skewX 10 gives 30, 10 and 30; skewX 10 alone gives no Rotation, then 10 and 0.
        if (n.rotation || n.skewX || n.skewY) {
            double r = n.rotation.value_or(0);
            if (n.rotation) o.set("Rotation", r);
            o.set("RotationSkewX", n.skewX.value_or(r));
            o.set("RotationSkewY", n.skewY.value_or(r));
        }
        if (k == NodeKind::Text) {
            if (n.textColor || n.color)
                o.set("CColor", colorObject(n.textColor.value_or(*n.color)));
        } else if (n.color) {
            o.set("CColor", colorObject(*n.color));
        }
        if (n.visible) o.set("VisibleForFrame", *n.visible);
        if (n.alpha) o.set("Alpha", *n.alpha);
        if (n.userData) o.set("UserData", *n.userData);
        if (n.callbackName) o.set("CallBackName", *n.callbackName);

        const int type = nodeKindInfo(k).type;
        // A node counts as created when its kind has a number and it is not an editor-only sprite,
        // image view, button or skeleton. On other kinds editorOnly is neither written nor looked
        // at here.
        bool created = type != 0 && !(n.editorOnly.value_or(false) &&
                                      (hasSpriteMembers(k) || k == NodeKind::Skeleton));
        // Added before the children are visited, so names are listed parent first.
        if (!isRoot && created && !n.name.empty())
            facts_.names.push_back({NameKind::Node, n.name, type});

        if (!n.children.empty()) {
            Json kids = Json::array();
            // Names below a node the loader drops are never registered.
            for (const Node& c : n.children)
                kids.push(childOf(c, created || isRoot));
            o.set("Children", std::move(kids));
        }
        o.set("ctype", k == NodeKind::Custom ? n.customType : std::string(nodeKindInfo(k).ctype));
        return o;
    }

  private:
    // Below a dropped parent the child is still written in full, but the names its subtree added
    // are cut off again. If the list held 4 names before and 7 after, it goes back to 4. File
    // references are kept, since the paths still stand in the text.
    Json childOf(const Node& c, bool parentCreated) {
        if (parentCreated) return node(c, false);
        size_t before = facts_.names.size();
        Json j = node(c, false);
        facts_.names.resize(before);
        return j;
    }

    // Records the path and builds its object in one step, so that a written path cannot be missing
    // from the references.
    Json file(const std::string& path) {
        reference(path);
        return fileObject(path);
    }
    // Repeats are fine here; writeLayout removes them at the end.
    void reference(const std::string& path) {
        if (!path.empty()) facts_.references.push_back(path);
    }
    static Json blend(BlendFunc b) { return Json::object().set("Src", b.src).set("Dst", b.dst); }

    // The caller must have checked that nineSlice is set, as it is dereferenced without a test.
    void nineSlice(Json& o, const Node& n) {
        o.set("Scale9Enable", true);
        o.set("Scale9OriginX", n.nineSlice->x);
        o.set("Scale9OriginY", n.nineSlice->y);
        o.set("Scale9Width", n.nineSlice->width);
        o.set("Scale9Height", n.nineSlice->height);
    }

    // Pictures and font are written only when given, so no empty file objects appear. The title's
    // colour goes to TextColor, while the node's own colour is written as CColor by node.
    void buttonMembers(Json& o, const Node& n) {
        if (!n.file.empty()) o.set("NormalFileData", file(n.file));
        if (!n.pressedFile.empty()) o.set("PressedFileData", file(n.pressedFile));
        if (!n.disabledFile.empty()) o.set("DisabledFileData", file(n.disabledFile));
        if (!n.text.empty()) o.set("ButtonText", n.text);
        if (!n.font.empty()) o.set("FontResource", file(n.font));
        if (n.textColor) o.set("TextColor", colorObject(*n.textColor));
        if (n.fontSize) o.set("FontSize", *n.fontSize);
        if (n.enabled) o.set("DisplayState", *n.enabled);
    }

    void layerMembers(Json& o, const Node& n) {
        // A missing direction means horizontal to the loader; written only when set.
        if (n.direction && n.kind == NodeKind::ScrollView)
            o.set("ScrollDirectionType", directionText(n));
        else if (n.direction && (n.kind == NodeKind::ListView || n.kind == NodeKind::PageView))
            o.set("DirectionType", directionText(n));
        if (n.size) o.set("Size", point(*n.size));
        if (n.clip) o.set("ClipAble", *n.clip);
        // The index selects which colours are written: 1 the single colour, 2 both gradient
        // colours and their direction. With 0 the background alpha is dropped as well.
        if (n.background != 0) {
            o.set("ComboBoxIndex", n.background);
            if (n.background == 1) o.set("SingleColor", colorObject(n.singleColor));
            if (n.background == 2) {
                o.set("FirstColor", colorObject(n.firstColor));
                o.set("EndColor", colorObject(n.endColor));
                o.set("ColorVector", scaleObject(n.colorVector));
            }
            if (n.backgroundAlpha) o.set("BackColorAlpha", *n.backgroundAlpha);
        }
        // On a layer kind the node's file is its background picture, independent of the colour
        // background above.
        if (!n.file.empty()) o.set("FileData", file(n.file));
        if (n.nineSlice) nineSlice(o, n);
    }

    static std::string directionText(const Node& n) {
        return n.direction == Direction::Vertical ? "Vertical" : "Horizontal";
    }

    void textMembers(Json& o, const Node& n) {
        if (n.customSize) o.set("IsCustomSize", true);
        // An unset alignment compares unequal to every value, so it writes nothing; Left and Top
        // write nothing either.
        if (n.hAlign == HAlign::Center) o.set("HorizontalAlignmentType", "HT_Center");
        if (n.hAlign == HAlign::Right) o.set("HorizontalAlignmentType", "HT_Right");
        if (n.vAlign == VAlign::Center) o.set("VerticalAlignmentType", "VT_Center");
        if (n.vAlign == VAlign::Bottom) o.set("VerticalAlignmentType", "VT_Bottom");
        if (n.fontSize) o.set("FontSize", *n.fontSize);
        if (!n.font.empty()) o.set("FontResource", file(n.font));
        // The colour switches the outline on; a size without a colour is ignored. The shadow and
        // its offsets work the same way.
        if (n.outlineColor) {
            o.set("OutlineEnabled", true);
            o.set("OutlineColor", colorObject(*n.outlineColor));
            if (n.outlineSize) o.set("OutlineSize", *n.outlineSize);
        }
        if (n.shadowColor) {
            o.set("ShadowEnabled", true);
            o.set("ShadowColor", colorObject(*n.shadowColor));
            if (n.shadowOffsetX) o.set("ShadowOffsetX", *n.shadowOffsetX);
            if (n.shadowOffsetY) o.set("ShadowOffsetY", *n.shadowOffsetY);
        }
        // Always written, even when the text is empty.
        o.set("LabelText", n.text);
    }

    // Held by reference, so the facts must outlive the writer.
    AssetFacts& facts_;
};

// The names used for a timeline's Property member. A new Property needs a case here and in frame.
const char* propertyText(Property p) {
    switch (p) {
    case Property::Visible:
        return "VisibleForFrame";
    case Property::Position:
        return "Position";
    case Property::Scale:
        return "Scale";
    case Property::RotationSkew:
        return "RotationSkew";
    case Property::Color:
        return "CColor";
    case Property::Event:
        return "FrameEvent";
    case Property::Texture:
        return "FileData";
    case Property::Alpha:
        return "Alpha";
    case Property::Anchor:
        return "AnchorPoint";
    case Property::ZOrder:
        return "ZOrder";
    case Property::InnerAction:
        return "ActionValue";
    }
    return "";
}

// Writes one keyframe: the index and tween flag, the value in the shape the property calls for,
// then the easing. Only the Keyframe fields that belong to the property are read, so values set
// for another property are ignored.
Json frame(const Keyframe& f, Property p, AssetFacts& facts) {
    Json o = Json::object();
    o.set("FrameIndex", f.index);
    o.set("Tween", f.tween);
    switch (p) {
    case Property::Visible:
        o.set("Value", f.flag).set("ctype", "BoolFrameData");
        break;
    case Property::Position:
        o.set("X", f.xy.x).set("Y", f.xy.y).set("ctype", "PointFrameData");
        break;
    // Rotation and skew share the two-number shape: xy.x and xy.y are the values of the two axes.
    case Property::Scale:
    case Property::RotationSkew:
    case Property::Anchor:
        o.set("X", f.xy.x).set("Y", f.xy.y).set("ctype", "ScaleValueFrameData");
        break;
    case Property::Color:
        o.set("Color", colorObject(f.rgb)).set("ctype", "ColorFrameData");
        break;
    case Property::Event:
        o.set("Value", f.text).set("ctype", "EventFrameData");
        break;
    case Property::Texture: {
        Json tex = Json::object();
        if (f.plist.empty()) {
            tex.set("Type", "Normal").set("Path", f.text).set("Plist", "");
            if (!f.text.empty()) facts.references.push_back(f.text);
        } else {
            tex.set("Type", "MarkedSubImage").set("Path", f.text).set("Plist", f.plist);
            // For a frame in a sheet the sheet is the file needed, so it is recorded and the frame
            // name is not. A plain texture records its own path above.
            facts.references.push_back(f.plist);
        }
        o.set("TextureFile", std::move(tex)).set("ctype", "TextureFrameData");
        break;
    }
    case Property::Alpha:
        o.set("Value", f.number).set("ctype", "IntFrameData");
        break;
    case Property::ZOrder:
        o.set("Value", f.number).set("ctype", "IntFrameData");
        break;
    case Property::InnerAction: {
        const char* type = f.inner == InnerActionType::Loop     ? "LoopAction"
                           : f.inner == InnerActionType::NoLoop ? "NoLoopAction"
                                                                : "SingleFrame";
        o.set("InnerActionType", type);
        // The key is spelt as the editor spells it.
        if (f.inner != InnerActionType::SingleFrame) o.set("CurrentAniamtionName", f.text);
        // Written for all three types, but only SingleFrame leaves out the range name above.
        o.set("SingleFrameIndex", f.singleFrame);
        o.set("ctype", "InnerActionFrameData");
        break;
    }
    }
    // Easing is present in every keyframe, type 0 included, while control points appear only when
    // there are some.
    o.set("EasingData", Json::object().set("Type", f.easing).set("ctype", "EasingData"));
    if (!f.points.empty()) {
        Json pts = Json::array();
        for (const Vec& v : f.points)
            pts.push(point(v));
        o.set("Points", std::move(pts));
    }
    return o;
}

} // namespace

// Swaps the first ".json" (5 characters) for ".atlas": "hero/hero.json" gives "hero/hero.atlas". A
// path without it comes back unchanged.
std::string atlasPathFor(const std::string& jsonPath) {
    std::string out = jsonPath;
    size_t at = out.find(".json");
    if (at != std::string::npos) out.replace(at, 5, ".atlas");
    return out;
}

WrittenText writeLayout(const Layout& description) {
    WrittenText out;
    // The description is const, so tags are assigned on a copy. The timeline lookups below must
    // search this copy, as nodes in the description may have no tag.
    Node root = description.root;
    assignActionTags(root);

    Writer writer(out.facts);
    Json objectData = writer.node(root, true);

    Json timelines = Json::array();
    for (const Timeline& t : description.timelines) {
        int tag = 0;
        // An explicit tag wins and the node name is then not looked up; it serves only in the
        // messages.
        if (t.actionTag) {
            tag = *t.actionTag;
        } else if (const Node* n = findNode(root, t.node)) {
            tag = n->actionTag.value_or(0);
        } else {
            out.facts.errors.push_back("a timeline names the node \"" + t.node +
                                       "\", which the layout lacks");
            // Skips the whole timeline, so its keyframes are not checked and its textures add no
            // references.
            continue;
        }
        Json frames = Json::array();
        for (const Keyframe& f : t.frames) {
            // Both ends count: with a duration of 30, frame 30 is accepted and 31 reported. A
            // reported keyframe is still written.
            if (f.index < 0 || f.index > description.duration)
                out.facts.errors.push_back("a keyframe of \"" + t.node + "\" at frame " +
                                           std::to_string(f.index) + " lies outside the " +
                                           std::to_string(description.duration) + " frames");
            frames.push(frame(f, t.property, out.facts));
        }
        timelines.push(Json::object()
                           .set("ActionTag", tag)
                           .set("Property", propertyText(t.property))
                           .set("Frames", std::move(frames))
                           .set("ctype", "TimelineData"));
    }
    Json content = Json::object();
    content.set("Animation", Json::object()
                                 .set("Duration", description.duration)
                                 .set("Speed", description.speed)
                                 .set("Timelines", std::move(timelines))
                                 .set("ctype", "TimelineActionData"));
    if (!description.ranges.empty()) {
        Json list = Json::array();
        for (const AnimationRange& r : description.ranges) {
            // A range may be a single frame (start equal to end) and may end on the duration
            // itself. One that does not fit is reported, yet still listed and its name collected.
            if (r.start < 0 || r.end > description.duration || r.end < r.start)
                out.facts.errors.push_back("the range \"" + r.name + "\" does not fit the " +
                                           std::to_string(description.duration) + " frames");
            list.push(Json::object()
                          .set("Name", r.name)
                          .set("StartIndex", r.start)
                          .set("EndIndex", r.end)
                          .set("ctype", "AnimationInfoData"));
            out.facts.names.push_back({NameKind::Animation, r.name, 0});
        }
        content.set("AnimationList", std::move(list));
    }
    content.set("ObjectData", std::move(objectData));

    // The set sorts the paths and drops repeats, so a picture used by three sprites is listed once
    // and the order does not depend on the tree. This has to follow the nodes and the timelines,
    // because both add references.
    std::set<std::string> used(out.facts.references.begin(), out.facts.references.end());
    out.facts.references.assign(used.begin(), used.end());
    Json resources = Json::array();
    for (const std::string& r : used)
        resources.push(Json::object().set("Path", r).set("Type", "Normal"));
    content.set("UsedResources", std::move(resources));

    Json doc = Json::object();
    doc.set("Version", "3.10.0.0");
    doc.set("Name", root.name);
    doc.set("Type", root.kind == NodeKind::SingleNode ? "Node" : "Layer");
    // The content sits two levels deep: an outer Content holding the ctype and an inner one with
    // the animation, nodes and resources.
    doc.set("Content",
            Json::object().set("ctype", "GameProjectContent").set("Content", std::move(content)));
    out.text = doc.dump(2);
    return out;
}

} // namespace assetgen
