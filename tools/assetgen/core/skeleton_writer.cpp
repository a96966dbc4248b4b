/*
 * Turns a skeleton description into JSON text, together with the names it defines and the errors
 * found. writeSkeletonJson handles bones, slots, skins, events and animations in that order,
 * because names gathered in earlier sections check the references in later ones. An error is
 * recorded and writing goes on, so text comes out even for a broken skeleton and callers have to
 * look at the errors too. The body is serialised once to compute its hash and then copied into the
 * final document behind a header that carries the hash.
 */
#include "core/skeleton_writer.h"

#include "core/hash.h"
#include "core/json_writer.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace assetgen {
namespace {

// A linear curve adds no member, so a key without a curve is a linear one. Call it after the key's
// other members are set to keep the curve last.
void setCurve(Json& key, const Curve& c) {
    if (c.kind == Curve::Kind::Stepped) key.set("curve", "stepped");
    if (c.kind == Curve::Kind::Bezier)
        key.set("curve", Json::array().push(c.cx1).push(c.cy1).push(c.cx2).push(c.cy2));
}

Json numbers(const std::vector<double>& v) {
    Json a = Json::array();
    for (double d : v)
        a.push(d);
    return a;
}

const char* attachmentTypeText(AttachmentType t) {
    switch (t) {
    case AttachmentType::Region:
        return "region";
    case AttachmentType::Mesh:
        return "mesh";
    case AttachmentType::WeightedMesh:
        return "weightedmesh";
    case AttachmentType::LinkedMesh:
        return "linkedmesh";
    case AttachmentType::BoundingBox:
        return "boundingbox";
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new kind is not handled.
    return "region";
}

// Builds the JSON of one attachment without its name, which the caller uses as the member key. For
// regions, position, scale and rotation are written only when they differ from the defaults in
// Attachment, while width and height are written even when 0.
Json attachment(const Attachment& a) {
    Json o = Json::object();
    if (a.type != AttachmentType::Region) o.set("type", attachmentTypeText(a.type));
    // Without a path, the attachment's name serves as the region name. A bounding box draws no
    // picture, so a path set on one is dropped.
    if (!a.path.empty() && a.type != AttachmentType::BoundingBox) o.set("path", a.path);
    switch (a.type) {
    case AttachmentType::Region:
        if (a.x != 0) o.set("x", a.x);
        if (a.y != 0) o.set("y", a.y);
        if (a.scaleX != 1) o.set("scaleX", a.scaleX);
        if (a.scaleY != 1) o.set("scaleY", a.scaleY);
        if (a.rotation != 0) o.set("rotation", a.rotation);
        o.set("width", a.width).set("height", a.height);
        break;
    case AttachmentType::Mesh:
    case AttachmentType::WeightedMesh: {
        o.set("uvs", numbers(a.uvs));
        Json tri = Json::array();
        for (int t : a.triangles)
            tri.push(t);
        o.set("triangles", std::move(tri));
        // For a weighted mesh this one flat list mixes counts, bone indices, positions and
        // weights: a vertex bound fully to bone 3 at 10, 20 is 1, 3, 10, 20, 1. The list is
        // written as given, so the indices must match the order of the bones.
        o.set("vertices", numbers(a.vertices));
        o.set("hull", a.hull);
        o.set("width", a.width).set("height", a.height);
        break;
    }
    case AttachmentType::LinkedMesh:
        o.set("parent", a.parentMesh);
        if (!a.parentSkin.empty()) o.set("skin", a.parentSkin);
        o.set("deform", a.deform);
        o.set("width", a.width).set("height", a.height);
        break;
    case AttachmentType::BoundingBox:
        o.set("vertexCount", a.vertexCount);
        o.set("vertices", numbers(a.vertices));
        break;
    }
    if (!a.color.empty()) o.set("color", a.color);
    return o;
}

// Linked meshes count as well: they take their shape from another mesh but still draw a region.
// Both regionsUsed and the missing-picture check depend on this answer.
bool usesRegion(const Attachment& a) {
    return a.type != AttachmentType::BoundingBox;
}

} // namespace

// Lists the regions the skins refer to, once each, in the order they are first met. The set only
// spots repeats; returning its contents instead would sort the names and lose that order.
std::vector<std::string> regionsUsed(const Skeleton& s) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const Skin& skin : s.skins)
        for (const SkinAttachment& sa : skin.attachments) {
            if (!usesRegion(sa.attachment)) continue;
            std::string region = sa.attachment.path.empty() ? sa.name : sa.attachment.path;
            if (seen.insert(region).second) out.push_back(region);
        }
    return out;
}

// Fills the text and, on the way, the facts: names are listed in writing order, and a bone defined
// twice is listed twice as well as reported.
WrittenText writeSkeletonJson(const Skeleton& s) {
    WrittenText out;
    auto& errors = out.facts.errors;
    auto& names = out.facts.names;

    std::set<std::string> bones;
    Json boneList = Json::array();
    for (const SkeletonBone& b : s.bones) {
        // Tested before this bone's own name goes into the set, so parents have to come earlier in
        // the list. An arm listed before its body is reported, and so is a bone that names itself
        // as parent.
        if (!b.parent.empty() && !bones.count(b.parent))
            errors.push_back("the bone \"" + b.name + "\" comes before its parent \"" + b.parent +
                             "\"");
        if (!bones.insert(b.name).second) errors.push_back("two bones named \"" + b.name + "\"");
        Json o = Json::object().set("name", b.name);
        if (!b.parent.empty()) o.set("parent", b.parent);
        // The values left out here are the initial values in SkeletonBone: 0 for lengths,
        // positions and angles, 1 for scales. Changing a default there means changing its test
        // here, or the written skeleton would differ from the described one.
        if (b.length != 0) o.set("length", b.length);
        if (b.x != 0) o.set("x", b.x);
        if (b.y != 0) o.set("y", b.y);
        if (b.rotation != 0) o.set("rotation", b.rotation);
        if (b.scaleX != 1) o.set("scaleX", b.scaleX);
        if (b.scaleY != 1) o.set("scaleY", b.scaleY);
        if (b.shearX != 0) o.set("shearX", b.shearX);
        if (b.shearY != 0) o.set("shearY", b.shearY);
        if (!b.inheritRotation) o.set("inheritRotation", false);
        if (!b.inheritScale) o.set("inheritScale", false);
        boneList.push(std::move(o));
        names.push_back({NameKind::Bone, b.name, 0});
    }

    std::set<std::string> slots;
    Json slotList = Json::array();
    for (const SkeletonSlot& sl : s.slots) {
        // The set of bones is complete by now, so a slot may sit on any bone, whatever its place
        // in the list.
        if (!bones.count(sl.bone))
            errors.push_back("the slot \"" + sl.name + "\" is on the unknown bone \"" + sl.bone +
                             "\"");
        slots.insert(sl.name);
        Json o = Json::object().set("name", sl.name).set("bone", sl.bone);
        // Compared as text: white spelled FFFFFFFF is not recognised as the default and is written
        // out.
        if (sl.color != "ffffffff") o.set("color", sl.color);
        if (!sl.attachment.empty()) o.set("attachment", sl.attachment);
        if (sl.blend != "normal") o.set("blend", sl.blend);
        slotList.push(std::move(o));
        names.push_back({NameKind::Slot, sl.name, 0});
    }

    // Collected before the skins so that each attachment's region can be looked up.
    std::set<std::string> pictures;
    for (const RegionPicture& r : s.regions)
        pictures.insert(r.name);
    Json skins = Json::object();
    for (const Skin& skin : s.skins) {
        Json bySlot = Json::object();
        // Group by slot, keeping the order slots first appear in the skin.
        std::vector<std::string> order;
        for (const SkinAttachment& sa : skin.attachments)
            if (std::find(order.begin(), order.end(), sa.slot) == order.end())
                order.push_back(sa.slot);
        // Attachments for head, arm and head again give the order head, arm, and both head
        // attachments end up in one object. Each pass scans the whole skin, keeping the skin's
        // order within a slot.
        for (const std::string& slot : order) {
            if (!slots.count(slot))
                errors.push_back("the skin \"" + skin.name + "\" fills the unknown slot \"" + slot +
                                 "\"");
            Json atts = Json::object();
            for (const SkinAttachment& sa : skin.attachments) {
                if (sa.slot != slot) continue;
                // The same fallback as in regionsUsed; the two must agree, or this check would
                // look at other names than the ones listed there.
                std::string region = sa.attachment.path.empty() ? sa.name : sa.attachment.path;
                if (usesRegion(sa.attachment) && !pictures.count(region))
                    errors.push_back("the attachment \"" + sa.name + "\" uses the region \"" +
                                     region + "\", which has no picture");
                atts.set(sa.name, attachment(sa.attachment));
            }
            bySlot.set(slot, std::move(atts));
        }
        skins.set(skin.name, std::move(bySlot));
        names.push_back({NameKind::Skin, skin.name, 0});
    }

    Json events = Json::object();
    for (const EventDefinition& e : s.events) {
        // Zero numbers and an empty string are left out, so an event with no values of its own
        // becomes an empty object.
        Json o = Json::object();
        if (e.intValue != 0) o.set("int", e.intValue);
        if (e.floatValue != 0) o.set("float", e.floatValue);
        if (!e.stringValue.empty()) o.set("string", e.stringValue);
        events.set(e.name, std::move(o));
        names.push_back({NameKind::Event, e.name, 0});
    }
    std::set<std::string> eventNames;
    for (const EventDefinition& e : s.events)
        eventNames.insert(e.name);

    Json animations = Json::object();
    for (const SkeletonAnimation& a : s.animations) {
        Json anim = Json::object();
        // Each of the five sections is written only when it has entries. The animation itself is
        // still set at the end, so an empty one keeps its name in the file.
        if (!a.bones.empty()) {
            Json byBone = Json::object();
            for (const BoneTimeline& t : a.bones) {
                if (!bones.count(t.bone))
                    errors.push_back("the animation \"" + a.name + "\" moves the unknown bone \"" +
                                     t.bone + "\"");
                // The last arm stands for Shear, so a property added to the enum would come out as
                // shear until it gets an arm of its own.
                const char* prop = t.property == BoneProperty::Rotate      ? "rotate"
                                   : t.property == BoneProperty::Translate ? "translate"
                                   : t.property == BoneProperty::Scale     ? "scale"
                                                                           : "shear";
                Json keys = Json::array();
                for (const BoneKey& k : t.keys) {
                    Json key = Json::object().set("time", k.time);
                    if (t.property == BoneProperty::Rotate)
                        key.set("angle", k.a);
                    else
                        key.set("x", k.a).set("y", k.b);
                    setCurve(key, k.curve);
                    keys.push(std::move(key));
                }
                // Several timelines of one bone share its object.
                Json boneObject = byBone.find(t.bone) ? *byBone.find(t.bone) : Json::object();
                // This works on a copy, which goes back under the bone's name afterwards. A rotate
                // and then a translate timeline for arm so become two members of one object
                // instead of the second replacing the first.
                boneObject.set(prop, std::move(keys));
                byBone.set(t.bone, std::move(boneObject));
            }
            anim.set("bones", std::move(byBone));
        }
        if (!a.slots.empty()) {
            Json bySlot = Json::object();
            for (const SlotTimelines& t : a.slots) {
                if (!slots.count(t.slot))
                    errors.push_back("the animation \"" + a.name + "\" keys the unknown slot \"" +
                                     t.slot + "\"");
                Json o = Json::object();
                if (!t.attachment.empty()) {
                    Json keys = Json::array();
                    // A key that hides the attachment still writes its name member, with an empty
                    // Json value, which keeps it distinct from a key that names something. Swaps
                    // happen at once, so these keys carry no curve.
                    for (const AttachmentKey& k : t.attachment)
                        keys.push(Json::object()
                                      .set("time", k.time)
                                      .set("name", k.name ? Json(*k.name) : Json()));
                    o.set("attachment", std::move(keys));
                }
                if (!t.color.empty()) {
                    Json keys = Json::array();
                    for (const ColorKey& k : t.color) {
                        Json key = Json::object().set("time", k.time).set("color", k.color);
                        setCurve(key, k.curve);
                        keys.push(std::move(key));
                    }
                    o.set("color", std::move(keys));
                }
                bySlot.set(t.slot, std::move(o));
            }
            anim.set("slots", std::move(bySlot));
        }
        if (!a.deform.empty()) {
            Json bySkin = Json::object();
            for (const DeformTimeline& t : a.deform) {
                Json keys = Json::array();
                for (const DeformKey& k : t.keys) {
                    Json key = Json::object().set("time", k.time);
                    // An offset only has meaning together with vertices, so it is dropped along
                    // with them and the key keeps just its time and curve.
                    if (!k.vertices.empty()) {
                        if (k.offset != 0) key.set("offset", k.offset);
                        key.set("vertices", numbers(k.vertices));
                    }
                    setCurve(key, k.curve);
                    keys.push(std::move(key));
                }
                // The nesting is skin, then slot, then attachment. Existing objects are copied out
                // from the outside in and put back from the inside out; skipping a step would lose
                // timelines already stored for the same skin or slot.
                Json skinObject = bySkin.find(t.skin) ? *bySkin.find(t.skin) : Json::object();
                Json slotObject =
                    skinObject.find(t.slot) ? *skinObject.find(t.slot) : Json::object();
                slotObject.set(t.attachment, std::move(keys));
                skinObject.set(t.slot, std::move(slotObject));
                bySkin.set(t.skin, std::move(skinObject));
            }
            anim.set("deform", std::move(bySkin));
        }
        if (!a.events.empty()) {
            Json keys = Json::array();
            for (const EventKey& k : a.events) {
                if (!eventNames.count(k.name))
                    errors.push_back("the animation \"" + a.name + "\" fires the unknown event \"" +
                                     k.name + "\"");
                Json key = Json::object().set("time", k.time).set("name", k.name);
                // These test whether a value was given, not whether it is zero: a key with an
                // explicit 0 writes it, unlike the event definitions above, where 0 is left out.
                if (k.intValue) key.set("int", *k.intValue);
                if (k.floatValue) key.set("float", *k.floatValue);
                if (k.stringValue) key.set("string", *k.stringValue);
                keys.push(std::move(key));
            }
            anim.set("events", std::move(keys));
        }
        if (!a.drawOrder.empty()) {
            Json keys = Json::array();
            for (const DrawOrderKey& k : a.drawOrder) {
                Json key = Json::object().set("time", k.time);
                // With no offsets the member is absent, rather than an empty list.
                if (!k.offsets.empty()) {
                    Json offsets = Json::array();
                    for (const auto& [slot, offset] : k.offsets)
                        offsets.push(Json::object().set("slot", slot).set("offset", offset));
                    key.set("offsets", std::move(offsets));
                }
                keys.push(std::move(key));
            }
            anim.set("drawOrder", std::move(keys));
        }
        animations.set(a.name, std::move(anim));
        names.push_back({NameKind::Animation, a.name, 0});
    }

    // Put together without the header, since the hash stored there is computed from this text and
    // cannot cover itself.
    Json body = Json::object();
    body.set("bones", std::move(boneList));
    body.set("slots", std::move(slotList));
    body.set("skins", std::move(skins));
    if (events.size()) body.set("events", std::move(events));
    body.set("animations", std::move(animations));
    // This text only feeds the hash; the returned text comes from the second dump below.
    std::string bodyText = body.dump(0);

    // A hash of the content, as exporters write one, so it changes only with it.
    char hash[16];
    // Padded to eight hex digits, so a hash of 0x1a2b is written as 00001a2b.
    std::snprintf(hash, sizeof hash, "%08x", stableHash(bodyText));
    Json doc = Json::object();
    // The width and height lie outside the hashed body, so changing them alone leaves the hash as
    // it was.
    doc.set("skeleton", Json::object()
                            .set("hash", hash)
                            .set("width", s.width)
                            .set("height", s.height)
                            .set("images", ""));
    // Bones, slots, skins and animations are set above even when empty, so their lookups can be
    // dereferenced directly. Events may be absent, which is why only that pointer is tested.
    doc.set("bones", *body.find("bones"));
    doc.set("slots", *body.find("slots"));
    doc.set("skins", *body.find("skins"));
    if (const Json* e = body.find("events")) doc.set("events", *e);
    doc.set("animations", *body.find("animations"));
    out.text = doc.dump(2);
    return out;
}

} // namespace assetgen
