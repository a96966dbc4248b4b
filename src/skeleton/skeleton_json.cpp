/*
 * Builds a SkeletonData from skeleton JSON. SkeletonJson parses the text and hands the root to a
 * Reader, which takes header, bones, slots, skins, linked meshes, events and animations in that
 * order, because later parts look up names from earlier ones. A problem in the header, bones or
 * slots ends the read with an error; further on, the skin entry, event or animation concerned is
 * left out with a warning. Helpers return false and leave the reason in problem_, to which their
 * callers add the context. Positions and sizes are multiplied by the scale during reading.
 */
#include "skeleton/skeleton_json.h"

#include "engine/json.h"
#include "engine/log.h"
#include "skeleton/animation.h"
#include "skeleton/file_text.h"

#include <cmath>
#include <limits>

namespace skel {
namespace {

using eng::JsonValue;

constexpr size_t kMaxLoggedWarnings = 50;
// Triangles are stored as 16-bit indices; with this many vertices the highest index is 65534.
constexpr size_t kMaxMeshVertices = 65535;

// Takes six or eight hex digits in either case, with no leading sign. Alpha starts at 255, so six
// digits are opaque: "ff8000" gives 1, 128/255, 0 and 1. Without withAlpha a fourth pair must
// still be valid hex but is then ignored. out is written only after all digits have passed.
bool parseHexColor(std::string_view text, eng::Color4F& out, bool withAlpha) {
    if (text.size() != 8 && text.size() != 6) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        unsigned byte = 0;
        for (size_t k = 0; k < 2; ++k) {
            char ch = text[i * 2 + k];
            unsigned d;
            if (ch >= '0' && ch <= '9')
                d = static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                d = static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                d = static_cast<unsigned>(ch - 'A' + 10);
            else
                return false;
            // The earlier digit moves up by a factor of 16: "8f" is 8 * 16 + 15 = 143.
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, withAlpha ? v[3] / 255.0f : 1.0f};
    return true;
}

// Names must match exactly, including case. An unknown name leaves out untouched, and the caller
// reports it.
bool inheritFromName(std::string_view name, Inherit& out) {
    if (name == "normal")
        out = Inherit::Normal;
    else if (name == "onlyTranslation")
        out = Inherit::OnlyTranslation;
    else if (name == "noRotationOrReflection")
        out = Inherit::NoRotationOrReflection;
    else if (name == "noScale")
        out = Inherit::NoScale;
    else if (name == "noScaleOrReflection")
        out = Inherit::NoScaleOrReflection;
    else
        return false;
    return true;
}

// Reads one file; `problem_` holds why the last step failed (without its context).
class Reader {
  public:
    // The atlas may be null. warnings_ refers to the caller's list, which has to outlive the
    // Reader.
    Reader(const Atlas* atlas, float scale, std::vector<std::string>& warnings)
        : atlas_(atlas), scale_(scale), warnings_(warnings) {}

    std::shared_ptr<SkeletonData> read(JsonValue root, std::string& error);

  private:
    // --- typed members: missing gives the fallback, another type fails ---
    bool number(JsonValue obj, std::string_view key, float fallback, float& out) {
        // An explicit null counts as missing, here and in the other typed readers below.
        JsonValue v = obj[key];
        if (!v.exists() || v.isNull()) {
            out = fallback;
            return true;
        }
        if (!v.isNumber()) return bad(key, "a number");
        double d = v.asDouble();
        // The limit lies well below the largest float, about 3.4e38, so the cast that follows
        // cannot overflow.
        if (!std::isfinite(d) || std::fabs(d) > 1e30) return bad(key, "a usable number");
        out = static_cast<float>(d);
        return true;
    }
    // Goes through number() and a float, so whole numbers are exact up to 16777216, and a fraction
    // is dropped: 2.7 becomes 2 and -2.7 becomes -2. The bounds of 2e9 lie inside the range of a
    // 32-bit int, which keeps the cast defined.
    bool integer(JsonValue obj, std::string_view key, int fallback, int& out) {
        float f = 0;
        if (!number(obj, key, static_cast<float>(fallback), f)) return false;
        if (f < -2e9f || f > 2e9f) return bad(key, "a usable whole number");
        out = static_cast<int>(f);
        return true;
    }
    bool text(JsonValue obj, std::string_view key, std::string_view fallback, std::string& out) {
        JsonValue v = obj[key];
        if (!v.exists() || v.isNull()) {
            out = std::string(fallback);
            return true;
        }
        if (!v.isString()) return bad(key, "a text");
        out = std::string(v.asString());
        return true;
    }
    bool boolean(JsonValue obj, std::string_view key, bool fallback, bool& out) {
        JsonValue v = obj[key];
        if (!v.exists() || v.isNull()) {
            out = fallback;
            return true;
        }
        if (!v.isBool()) return bad(key, "true or false");
        out = v.asBool();
        return true;
    }
    bool color(JsonValue obj, std::string_view key, eng::Color4F fallback, eng::Color4F& out,
               bool withAlpha = true) {
        std::string s;
        if (!text(obj, key, {}, s)) return false;
        // A missing colour and an empty text both arrive here as an empty string and take the
        // fallback.
        if (s.empty()) {
            out = fallback;
            return true;
        }
        if (!parseHexColor(s, out, withAlpha)) return bad(key, "a colour (RRGGBBAA)");
        return true;
    }
    // Replaces the content of out with the list's values times scale. Unlike the typed members
    // above, a missing list is an error here, so callers with an optional list test for it first.
    // key serves only the message.
    bool numbers(JsonValue arr, std::string_view key, std::vector<float>& out, float scale = 1) {
        if (!arr.isArray()) return bad(key, "a list of numbers");
        out.clear();
        out.reserve(arr.size());
        for (auto entry : arr) {
            if (!entry.value.isNumber()) return bad(key, "a list of numbers");
            double d = entry.value.asDouble();
            if (!std::isfinite(d) || std::fabs(d) > 1e30)
                return bad(key, "a list of usable numbers");
            out.push_back(static_cast<float>(d) * scale);
        }
        return true;
    }
    // bad and fail both return false, so that a caller can return them directly and a chain of ||
    // conditions stops at the first failure with its reason still in problem_.
    bool bad(std::string_view key, std::string_view what) {
        problem_ = "'" + std::string(key) + "' is not " + std::string(what);
        return false;
    }
    bool fail(std::string why) {
        problem_ = std::move(why);
        return false;
    }
    // Every warning goes into the caller's list; only the log is limited. With 50 already stored,
    // the next call logs the closing note in place of its own line, and calls after that log
    // nothing.
    void warn(std::string line) {
        if (warnings_.size() < kMaxLoggedWarnings)
            ENG_WARN("skeleton", "%s", line.c_str());
        else if (warnings_.size() == kMaxLoggedWarnings)
            ENG_WARN("skeleton", "more problems in this skeleton are not logged");
        warnings_.push_back(std::move(line));
    }

    bool readHeader(JsonValue root);
    bool readBones(JsonValue bones);
    bool readSlots(JsonValue slots);
    void readSkins(JsonValue skins);
    void readSkin(const std::string& name, JsonValue slots);
    std::shared_ptr<Attachment> readAttachment(JsonValue map, const std::string& key, int slotIndex,
                                               const std::string& skinName);
    bool readMesh(JsonValue map, MeshAttachment& mesh, bool alwaysWeighted);
    bool readVertices(JsonValue map, VertexAttachment& attachment, int vertexCount,
                      bool alwaysWeighted);
    bool findRegion(const std::string& path, TextureRegion& out);
    void linkMeshes();
    void readEvents(JsonValue events);
    std::unique_ptr<Animation> readAnimation(const std::string& name, JsonValue map);
    bool readCurve(JsonValue key, Curves& curves, size_t frame, size_t frames);
    bool readTime(JsonValue key, float previous, float& time);
    bool readBoneTimelines(JsonValue bones, std::vector<std::unique_ptr<Timeline>>& out);
    bool readSlotTimelines(JsonValue slots, std::vector<std::unique_ptr<Timeline>>& out);
    bool readDeformTimelines(JsonValue deform, std::vector<std::unique_ptr<Timeline>>& out);
    bool readDrawOrder(JsonValue keys, std::vector<std::unique_ptr<Timeline>>& out);
    bool readEventKeys(JsonValue keys, std::vector<std::unique_ptr<Timeline>>& out);

    // A linked mesh that waits for its parent, which may stand in a skin that has not been read
    // yet. skin, slotIndex and key say where the mesh will go; parentSkin and parent say where its
    // source is looked up, in the same slot. The raw skin pointer stays good because data_ holds
    // each skin on the heap.
    struct PendingLink {
        std::shared_ptr<MeshAttachment> mesh;
        Skin* skin;
        int slotIndex;
        std::string key, parentSkin, parent;
        bool inheritDeform;
    };

    const Atlas* atlas_;
    float scale_;
    std::vector<std::string>& warnings_;
    std::string problem_;
    std::shared_ptr<SkeletonData> data_;
    std::vector<PendingLink> links_;
};

std::shared_ptr<SkeletonData> Reader::read(JsonValue root, std::string& error) {
    if (!root.isObject()) {
        error = "the file holds no skeleton (not a JSON object)";
        return nullptr;
    }
    // Created before anything else is read, since the steps below both add to it and look names up
    // in it.
    data_ = std::make_shared<SkeletonData>();
    if (!readHeader(root["skeleton"])) {
        error = "skeleton: " + problem_;
        return nullptr;
    }
    if (!readBones(root["bones"]) || !readSlots(root["slots"])) {
        error = problem_;
        return nullptr;
    }
    // These constraints are left out of the result, but the rest of the skeleton is still read. An
    // empty list gives no warning.
    for (std::string_view constraint : {"ik", "transform", "path"})
        if (root[constraint].size() > 0)
            warn("\"" + std::string(constraint) + "\" constraints are not supported: skipped");
    readSkins(root["skins"]);
    // Links wait until all skins are in, as a parent mesh may come later in the file than the mesh
    // linked to it. They have to be settled before the animations, because deform keys look up
    // their mesh in its skin and would otherwise be skipped.
    linkMeshes();
    readEvents(root["events"]);
    JsonValue animations = root["animations"];
    if (animations.exists() && !animations.isObject()) {
        warn("\"animations\" is not an object: no animations read");
    } else {
        for (auto entry : animations) {
            std::string name(entry.key);
            // Checked before the second one is read, so its content is not looked at and can raise
            // no warnings of its own.
            if (data_->findAnimation(name)) {
                warn("animation '" + name + "' appears twice: the second is skipped");
                continue;
            }
            // A failure costs only this animation: the timelines read so far belong to
            // readAnimation and go away with it.
            if (auto animation = readAnimation(name, entry.value))
                data_->addAnimation(std::move(animation));
            else
                warn("animation '" + name + "' skipped: " + problem_);
        }
    }
    // A member is not moved implicitly on return. The move hands over the Reader's own reference,
    // so the Reader holds no data afterwards and is good for one read only.
    return std::move(data_);
}

bool Reader::readHeader(JsonValue s) {
    // The header is optional; without it SkeletonData keeps its defaults, such as 30 frames per
    // second.
    if (!s.exists()) return true;
    if (!s.isObject()) return fail("not an object");
    std::string hash, version, images;
    float x = 0, y = 0, w = 0, h = 0, fps = 30;
    if (!text(s, "hash", {}, hash) || !text(s, "spine", {}, version) ||
        !text(s, "images", {}, images) || !number(s, "x", 0, x) || !number(s, "y", 0, y) ||
        !number(s, "width", 0, w) || !number(s, "height", 0, h) || !number(s, "fps", 30, fps))
        return false;
    // The stated bounds are lengths and are scaled like the bones, so that both stay in the same
    // units.
    data_->setHeader(hash, version, images, fps, {x * scale_, y * scale_, w * scale_, h * scale_});
    return true;
}

// Bones must be listed parents first. A parent is looked up among the bones already added, so a
// bone that names itself or a later one fails. That rules out cycles and gives the order Skeleton
// depends on, both when it takes parent addresses and when it updates transforms in one forward
// pass. At least one bone is required.
bool Reader::readBones(JsonValue bones) {
    if (!bones.isArray() || bones.size() == 0) return fail("the skeleton has no bones");
    size_t i = 0;
    for (auto entry : bones) {
        JsonValue b = entry.value;
        // Messages name a bone by its position until its name has been read.
        std::string where = "bone " + std::to_string(i++);
        if (!b.isObject()) return fail(where + " is not an object");
        BoneData d;
        std::string parent, inherit;
        if (!text(b, "name", {}, d.name) || d.name.empty()) return fail(where + " has no name");
        where = "bone '" + d.name + "'";
        // Parents, slots and timelines refer to bones by name, so a name must lead to exactly one
        // bone.
        if (data_->findBone(d.name)) return fail("two bones are named '" + d.name + "'");
        bool inheritRotation = true, inheritScale = true;
        if (!text(b, "parent", {}, parent) || !number(b, "length", 0, d.length) ||
            !number(b, "x", 0, d.x) || !number(b, "y", 0, d.y) ||
            !number(b, "rotation", 0, d.rotation) || !number(b, "scaleX", 1, d.scaleX) ||
            !number(b, "scaleY", 1, d.scaleY) || !number(b, "shearX", 0, d.shearX) ||
            !number(b, "shearY", 0, d.shearY) ||
            !boolean(b, "inheritRotation", true, inheritRotation) ||
            !boolean(b, "inheritScale", true, inheritScale) || !text(b, "transform", {}, inherit))
            return fail(where + ": " + problem_);
        // The mode may be given as "transform" or as "inherit"; the second is read only when the
        // first is missing or empty. The two booleans count only when neither names a mode, and
        // with both left at true the bone keeps Normal.
        if (inherit.empty() && !text(b, "inherit", {}, inherit))
            return fail(where + ": " + problem_);
        if (!parent.empty()) {
            d.parent = data_->findBoneIndex(parent);
            if (d.parent < 0)
                return fail(where + ": its parent '" + parent + "' is not an earlier bone");
        }
        if (!inherit.empty()) {
            if (!inheritFromName(inherit, d.inherit))
                return fail(where + ": unknown inheritance '" + inherit + "'");
        } else if (!inheritRotation && !inheritScale) {
            d.inherit = Inherit::OnlyTranslation;
        } else if (!inheritRotation) {
            d.inherit = Inherit::NoRotationOrReflection;
        } else if (!inheritScale) {
            d.inherit = Inherit::NoScale;
        }
        // Only lengths are scaled: at scale 0.5 an x of 40 becomes 20, while rotation, shear and
        // scale factors stay as they are.
        d.length *= scale_;
        d.x *= scale_;
        d.y *= scale_;
        data_->addBone(std::move(d));
    }
    return true;
}

// Needs the bones, since a slot stores its bone's index. The order of the list matters: a skeleton
// in its setup pose draws the slots in index order, from back to front. A missing list is accepted
// and leaves a skeleton of bones alone.
bool Reader::readSlots(JsonValue slots) {
    if (!slots.exists() || slots.isNull()) return true;
    if (!slots.isArray()) return fail("\"slots\" is not a list");
    size_t i = 0;
    for (auto entry : slots) {
        JsonValue s = entry.value;
        std::string where = "slot " + std::to_string(i++);
        if (!s.isObject()) return fail(where + " is not an object");
        SlotData d;
        std::string bone, blend;
        if (!text(s, "name", {}, d.name) || d.name.empty()) return fail(where + " has no name");
        where = "slot '" + d.name + "'";
        if (data_->findSlot(d.name)) return fail("two slots are named '" + d.name + "'");
        if (!text(s, "bone", {}, bone) || !color(s, "color", {1, 1, 1, 1}, d.color) ||
            !text(s, "attachment", {}, d.attachmentName) || !text(s, "blend", "normal", blend))
            return fail(where + ": " + problem_);
        // Being present is enough to turn the dark colour on: an empty text then gives opaque
        // black. Its alpha is not taken from the file.
        if (s["dark"].exists()) {
            if (!color(s, "dark", {0, 0, 0, 1}, d.darkColor, false))
                return fail(where + ": " + problem_);
            d.hasDarkColor = true;
        }
        // A slot that names no bone arrives with an empty text, which no bone can have as its
        // name, and so fails below as well.
        d.bone = data_->findBoneIndex(bone);
        if (d.bone < 0) return fail(where + ": its bone '" + bone + "' does not exist");
        if (blend == "normal")
            d.blend = BlendMode::Normal;
        else if (blend == "additive")
            d.blend = BlendMode::Additive;
        else if (blend == "multiply")
            d.blend = BlendMode::Multiply;
        else if (blend == "screen")
            d.blend = BlendMode::Screen;
        else
            return fail(where + ": unknown blend mode '" + blend + "'");
        data_->addSlot(std::move(d));
    }
    return true;
}

// Takes two layouts: an object whose keys are skin names and whose values hold the slots, or a
// list of objects with "name" and "attachments". Both end in readSkin. Nothing here fails the
// skeleton; what cannot be read is skipped with a warning.
void Reader::readSkins(JsonValue skins) {
    if (!skins.exists() || skins.isNull()) return;
    if (skins.isObject()) {
        for (auto entry : skins)
            readSkin(std::string(entry.key), entry.value);
    } else if (skins.isArray()) {
        size_t i = 0;
        for (auto entry : skins) {
            std::string name;
            if (!entry.value.isObject() || !text(entry.value, "name", {}, name) || name.empty()) {
                warn("skin " + std::to_string(i++) + " has no name: skipped");
                continue;
            }
            // Counted on both paths, so the number in a warning is the skin's place in the list,
            // starting at 0.
            ++i;
            readSkin(name, entry.value["attachments"]);
        }
    } else {
        warn("\"skins\" is neither an object nor a list: no skins read");
    }
}

void Reader::readSkin(const std::string& name, JsonValue slots) {
    if (data_->findSkin(name)) {
        warn("skin '" + name + "' appears twice: the second is skipped");
        return;
    }
    // The skin is added before its content is checked. A skin with an unusable body therefore
    // exists but stays empty, and readAttachment can already find the skin in data_ when it notes
    // a linked mesh.
    Skin& skin = data_->addSkin(std::make_unique<Skin>(name));
    if (!slots.exists() || slots.isNull()) return;
    if (!slots.isObject()) {
        warn("skin '" + name + "' is not an object: it stays empty");
        return;
    }
    for (auto slotEntry : slots) {
        std::string slotName(slotEntry.key);
        // Skins are stored by slot index, which is why the slots must have been read before.
        int slotIndex = data_->findSlotIndex(slotName);
        if (slotIndex < 0) {
            warn("skin '" + name + "': slot '" + slotName +
                 "' does not exist: its attachments are skipped");
            continue;
        }
        if (!slotEntry.value.isObject()) {
            warn("skin '" + name + "', slot '" + slotName + "' is not an object: skipped");
            continue;
        }
        for (auto a : slotEntry.value) {
            std::string key(a.key);
            auto attachment = readAttachment(a.value, key, slotIndex, name);
            if (!attachment) {
                // Null with an empty problem_ is no failure: it is a linked mesh that now waits in
                // links_.
                if (!problem_.empty())
                    warn("skin '" + name + "', slot '" + slotName + "', attachment '" + key +
                         "' skipped: " + problem_);
                continue;
            }
            skin.setAttachment(slotIndex, key, std::move(attachment));
        }
    }
}

// Without an atlas an empty region is accepted, so that a skeleton can be read without its
// pictures. With an atlas, a picture it does not have fails the attachment.
bool Reader::findRegion(const std::string& path, TextureRegion& out) {
    if (!atlas_) {
        out = TextureRegion{};
        return true;
    }
    const AtlasRegion* region = atlas_->findRegion(path);
    if (!region) return fail("its picture '" + path + "' is not in the atlas");
    out = region->texture;
    return true;
}

// Builds one attachment of a slot. Null has two meanings, told apart by problem_: with a reason in
// it the attachment failed, and empty it is a linked mesh left for linkMeshes. Any new path that
// returns null has to keep to this, or readSkin will drop an attachment silently or warn without
// cause.
std::shared_ptr<Attachment> Reader::readAttachment(JsonValue map, const std::string& key,
                                                   int slotIndex, const std::string& skinName) {
    problem_.clear();
    if (!map.isObject()) {
        fail("it is not an object");
        return nullptr;
    }
    std::string name, type, path;
    // The fallbacks form a chain, so the order of reading matters: name falls back to the key, and
    // path to the name. With key "hand", name "arms/hand" and no path, the atlas is asked for
    // "arms/hand", while the skin still stores the attachment under "hand".
    if (!text(map, "name", key, name) || !text(map, "type", "region", type) ||
        !text(map, "path", name, path))
        return nullptr;

    if (type == "region") {
        auto region = std::make_shared<RegionAttachment>(name);
        float x = 0, y = 0, sx = 1, sy = 1, rotation = 0, w = 0, h = 0;
        eng::Color4F c;
        TextureRegion picture;
        if (!number(map, "x", 0, x) || !number(map, "y", 0, y) || !number(map, "scaleX", 1, sx) ||
            !number(map, "scaleY", 1, sy) || !number(map, "rotation", 0, rotation) ||
            !number(map, "width", 32, w) || !number(map, "height", 32, h) ||
            !color(map, "color", {1, 1, 1, 1}, c) || !findRegion(path, picture))
            return nullptr;
        region->setPath(path);
        region->setColor(c);
        region->setRegion(picture);
        region->setPlacement(x * scale_, y * scale_, rotation, sx, sy, w * scale_, h * scale_);
        return region;
    }
    // The two weighted types say outright how their vertices are laid out. For a plain "mesh",
    // readVertices tells from the length of the list.
    if (type == "mesh" || type == "weightedmesh" || type == "skinnedmesh") {
        auto mesh = std::make_shared<MeshAttachment>(name);
        mesh->setPath(path);
        if (!readMesh(map, *mesh, type != "mesh")) return nullptr;
        return mesh;
    }
    if (type == "linkedmesh" || type == "weightedlinkedmesh") {
        auto mesh = std::make_shared<MeshAttachment>(name);
        mesh->setPath(path);
        eng::Color4F c;
        float w = 0, h = 0;
        std::string parent, parentSkin;
        // ffd has to be read before deform, because its value is the fallback: with both present
        // "deform" wins, and with neither the mesh follows its parent's deform keys.
        bool inheritDeform = true, ffd = true;
        TextureRegion picture;
        if (!color(map, "color", {1, 1, 1, 1}, c) || !number(map, "width", 0, w) ||
            !number(map, "height", 0, h) || !text(map, "parent", {}, parent) ||
            !text(map, "skin", "default", parentSkin) || !boolean(map, "ffd", true, ffd) ||
            !boolean(map, "deform", ffd, inheritDeform) || !findRegion(path, picture))
            return nullptr;
        if (parent.empty()) {
            fail("it names no parent mesh");
            return nullptr;
        }
        mesh->setColor(c);
        mesh->setSize(w * scale_, h * scale_);
        mesh->setRegion(picture);
        // findSkin gives a const skin, but linkMeshes has to add the mesh to it, so the skin is
        // taken from the owning list instead.
        Skin* skin = nullptr;
        for (const auto& s : data_->skins())
            if (s->name() == skinName) skin = s.get();
        links_.push_back({mesh, skin, slotIndex, key, parentSkin, parent, inheritDeform});
        problem_.clear(); // linked later, not skipped
        return nullptr;
    }
    if (type == "boundingbox") {
        auto box = std::make_shared<BoundingBoxAttachment>(name);
        int count = -1;
        eng::Color4F c;
        if (!integer(map, "vertexCount", -1, count) ||
            !color(map, "color", {0.38f, 0.94f, 0, 1}, c))
            return nullptr;
        // -1 stands for a missing vertexCount, and half the length of the list is used: 8 numbers
        // make 4 vertices. An even list is then read as plain x, y pairs, so a weighted box has to
        // state its vertexCount.
        if (count < 0) count = static_cast<int>(map["vertices"].size() / 2);
        if (count <= 0) {
            fail("it has no vertices");
            return nullptr;
        }
        box->setColor(c);
        if (!readVertices(map, *box, count, false)) return nullptr;
        return box;
    }
    // These are told apart from unknown types only to give a clearer message; both are skipped.
    if (type == "point" || type == "path" || type == "clipping") {
        fail("attachments of type '" + type + "' are not supported");
        return nullptr;
    }
    fail("unknown attachment type '" + type + "'");
    return nullptr;
}

// Reads a vertex list in one of two layouts. The plain one has x and y for each vertex. The
// weighted one has, for each vertex, the number of its bones and then bone index, x, y and weight
// for each of them. A vertex on one bone takes five numbers instead of two, so unless
// alwaysWeighted is set, a list of exactly twice vertexCount is taken as plain and a longer one as
// weighted.
bool Reader::readVertices(JsonValue map, VertexAttachment& attachment, int vertexCount,
                          bool alwaysWeighted) {
    std::vector<float> v;
    // Read without the scale, because a weighted list mixes positions with counts, bone indices
    // and weights, which must not be scaled.
    if (!numbers(map["vertices"], "vertices", v)) return false;
    size_t plain = static_cast<size_t>(vertexCount) * 2;
    if (!alwaysWeighted && v.size() == plain) {
        for (float& f : v)
            f *= scale_;
        attachment.setVertices(std::move(v));
        return true;
    }
    if (!alwaysWeighted && v.size() < plain)
        return fail("it has fewer vertices than texture coordinates");
    std::vector<int> bones;
    std::vector<float> weighted;
    size_t i = 0;
    for (int vertex = 0; vertex < vertexCount; ++vertex) {
        if (i >= v.size()) return fail("its weighted vertices end early");
        float countValue = v[i++];
        // Four numbers per bone must still be left, which keeps the inner loop inside the list.
        // For a vertex 1, 0, 10, 5, 1 the count is 1, it needs 4 numbers, and the 4 after it are
        // there: bone 0, position (10, 5), weight 1.
        if (!(countValue >= 0) || countValue * 4 > static_cast<float>(v.size() - i))
            return fail("its weighted vertices do not add up");
        int count = static_cast<int>(countValue);
        // bones gets each count followed by that many indices, and weighted gets three numbers per
        // bone. One vertex on bone 0 and another on bones 0 and 2 give bones 1, 0, 2, 0, 2 and
        // nine numbers in weighted.
        bones.push_back(count);
        for (int k = 0; k < count; ++k, i += 4) {
            float boneIndex = v[i];
            // Compared as a float, before the cast, so that only an index inside the bone list is
            // converted.
            if (!(boneIndex >= 0) || boneIndex >= static_cast<float>(data_->bones().size()))
                return fail("a weighted vertex names a bone that does not exist");
            bones.push_back(static_cast<int>(boneIndex));
            weighted.push_back(v[i + 1] * scale_);
            weighted.push_back(v[i + 2] * scale_);
            weighted.push_back(v[i + 3]);
        }
    }
    // Numbers left over mean that the list and the vertex count do not belong together.
    if (i != v.size()) return fail("its weighted vertices do not add up");
    if (!attachment.setWeightedVertices(std::move(bones), std::move(weighted), vertexCount,
                                        static_cast<int>(data_->bones().size())))
        return fail("its weighted vertices do not add up");
    return true;
}

// The texture coordinates settle how many vertices the mesh has; the triangles and the vertex list
// are then checked against that count. A failure part way may leave the mesh half filled, which
// does no harm as readAttachment then drops it.
bool Reader::readMesh(JsonValue map, MeshAttachment& mesh, bool alwaysWeighted) {
    std::vector<float> uvs, triangleValues, edgeValues;
    eng::Color4F c;
    float w = 0, h = 0;
    int hull = 0;
    TextureRegion picture;
    if (!numbers(map["uvs"], "uvs", uvs) || !color(map, "color", {1, 1, 1, 1}, c) ||
        !number(map, "width", 0, w) || !number(map, "height", 0, h) ||
        !integer(map, "hull", 0, hull))
        return false;
    if (uvs.empty() || uvs.size() % 2 != 0)
        return fail("its texture coordinates are missing or odd in number");
    // Two coordinates make a vertex, so 8 numbers are 4 vertices, and a plain vertex list must
    // then hold 8 numbers too.
    size_t vertexCount = uvs.size() / 2;
    if (vertexCount > kMaxMeshVertices) return fail("it has more than 65535 vertices");
    if (!numbers(map["triangles"], "triangles", triangleValues)) return false;
    if (triangleValues.size() % 3 != 0) return fail("its triangle list is not made of triangles");
    std::vector<uint16_t> triangles;
    triangles.reserve(triangleValues.size());
    for (float t : triangleValues) {
        // Tested before the cast, because converting a float that does not fit 16 bits is
        // undefined. With vertexCount at most 65535, a value that passes does fit.
        if (!(t >= 0) || t >= static_cast<float>(vertexCount))
            return fail("a triangle names a vertex that does not exist");
        triangles.push_back(static_cast<uint16_t>(t));
    }
    if (map["edges"].exists()) {
        if (!numbers(map["edges"], "edges", edgeValues)) return false;
        std::vector<int> edges;
        // An edge value out of range becomes 0 instead of failing the mesh, and the list keeps its
        // length. Edges are not compared with the vertex count.
        for (float e : edgeValues)
            edges.push_back(e >= 0 && e < 1e6f ? static_cast<int>(e) : 0);
        mesh.setEdges(std::move(edges));
    }
    if (!readVertices(map, mesh, static_cast<int>(vertexCount), alwaysWeighted) ||
        !findRegion(mesh.path(), picture))
        return false;
    mesh.setColor(c);
    mesh.setSize(w * scale_, h * scale_);
    mesh.setHullLength(hull);
    mesh.setTriangles(std::move(triangles));
    mesh.setRegionUVs(std::move(uvs));
    mesh.setRegion(picture);
    return true;
}

// Joins the waiting meshes to their parents and only then puts them into their skins. The parent
// is looked up in the named skin, in the link's own slot, and must be a mesh. Links are taken in
// the order they were read, so a link whose parent is itself a linked mesh finds it only if that
// one came earlier.
void Reader::linkMeshes() {
    for (PendingLink& link : links_) {
        // The name is built up front, since the warning needs it also when there is no skin to
        // ask.
        std::string where = "skin '" + (link.skin ? link.skin->name() : std::string("?")) +
                            "', linked mesh '" + link.key + "'";
        const Skin* parentSkin = data_->findSkin(link.parentSkin);
        const Attachment* parent =
            parentSkin ? parentSkin->getAttachment(link.slotIndex, link.parent) : nullptr;
        if (!parent || parent->type() != AttachmentType::Mesh || !link.skin) {
            warn(where + " skipped: its parent mesh '" + link.parent + "' is not in skin '" +
                 link.parentSkin + "'");
            continue;
        }
        link.mesh->linkTo(static_cast<const MeshAttachment&>(*parent), link.inheritDeform);
        // Stored under the key and not the mesh's name, as readSkin does for other attachments.
        link.skin->setAttachment(link.slotIndex, link.key, std::move(link.mesh));
    }
    links_.clear();
}

// Reads the event definitions, whose values serve as defaults for the keys in the animations. An
// event that cannot be read is skipped here, and an animation with a key for it then fails in
// readEventKeys.
void Reader::readEvents(JsonValue events) {
    if (!events.exists() || events.isNull()) return;
    if (!events.isObject()) {
        warn("\"events\" is not an object: no events read");
        return;
    }
    for (auto entry : events) {
        auto e = std::make_unique<EventData>();
        e->name = std::string(entry.key);
        JsonValue m = entry.value;
        if (data_->findEvent(e->name)) {
            warn("event '" + e->name + "' appears twice: the second is skipped");
            continue;
        }
        if (!m.isObject() || !integer(m, "int", 0, e->intValue) ||
            !number(m, "float", 0, e->floatValue) || !text(m, "string", {}, e->stringValue) ||
            !text(m, "audio", {}, e->audioPath) || !number(m, "volume", 1, e->volume) ||
            !number(m, "balance", 0, e->balance)) {
            // problem_ is set only when a member failed; for a value that is not an object it may
            // still hold an older reason, so that case has its own text.
            warn("event '" + e->name +
                 "' skipped: " + (m.isObject() ? problem_ : std::string("it is not an object")));
            continue;
        }
        data_->addEvent(std::move(e));
    }
}

// Reads a key's time and holds the keys to rising order; equal times pass. A missing time is 0,
// which suits a first key but fails after a key with a positive time. The caller has to move
// previous along after each key.
bool Reader::readTime(JsonValue key, float previous, float& time) {
    if (!key.isObject()) return fail("a key is not an object");
    if (!number(key, "time", 0, time)) return false;
    if (time < previous) return fail("its keys are not in time order");
    return true;
}

// Sets how the animation eases from this key to the next one. frame counts from 0 and frames is
// the number of keys, so three keys have curves for frames 0 and 1, and a curve on the last key is
// neither used nor checked. A missing curve means linear.
bool Reader::readCurve(JsonValue key, Curves& curves, size_t frame, size_t frames) {
    if (frame + 1 >= frames) return true; // the last key eases into nothing
    JsonValue c = key["curve"];
    if (!c.exists() || c.isNull()) {
        curves.setLinear(frame);
    } else if (c.isString()) {
        if (c.asString() == "stepped")
            curves.setStepped(frame);
        else if (c.asString() == "linear")
            curves.setLinear(frame);
        else
            return fail("unknown curve '" + std::string(c.asString()) + "'");
    } else if (c.isArray()) {
        std::vector<float> v;
        if (!numbers(c, "curve", v)) return false;
        if (v.size() != 4) return fail("a curve needs four numbers");
        // The four numbers are the two control points, x before y.
        curves.setBezier(frame, v[0], v[1], v[2], v[3]);
    } else if (c.isNumber()) {
        // Here "curve" is itself the first control x and the rest stand beside it in the key. A
        // "curve" of 0.25 alone gives the control points (0.25, 0) and (1, 1).
        float cy1 = 0, cx2 = 1, cy2 = 1;
        if (!number(key, "c2", 0, cy1) || !number(key, "c3", 1, cx2) || !number(key, "c4", 1, cy2))
            return false;
        curves.setBezier(frame, c.asFloat(), cy1, cx2, cy2);
    } else {
        return fail("a curve is neither a name nor numbers");
    }
    return true;
}

// Gathers the timelines of one animation into a single list: slots, bones, deform, draw order,
// events. The event timeline is told its position in that list, so timelines may be added after it
// but not put in front of it. A failure in any of these groups gives up the whole animation, with
// the reason in problem_.
std::unique_ptr<Animation> Reader::readAnimation(const std::string& name, JsonValue map) {
    if (!map.isObject()) {
        fail("it is not an object");
        return nullptr;
    }
    std::vector<std::unique_ptr<Timeline>> timelines;
    if (!readSlotTimelines(map["slots"], timelines) || !readBoneTimelines(map["bones"], timelines))
        return nullptr;
    // Two spellings are accepted. The first wins when both are present, here and for the draw
    // order below.
    JsonValue deform = map.has("deform") ? map["deform"] : map["ffd"];
    if (!readDeformTimelines(deform, timelines)) return nullptr;
    JsonValue drawOrder = map.has("drawOrder") ? map["drawOrder"] : map["draworder"];
    if (!readDrawOrder(drawOrder, timelines) || !readEventKeys(map["events"], timelines))
        return nullptr;
    for (std::string_view constraint : {"ik", "transform", "path", "paths"})
        if (map[constraint].size() > 0)
            warn("animation '" + name + "': \"" + std::string(constraint) +
                 "\" timelines are not supported: skipped");
    // The animation lasts as long as its longest timeline; without timelines it is 0.
    float duration = 0;
    for (const auto& t : timelines)
        duration = std::max(duration, t->duration());
    return std::make_unique<Animation>(name, std::move(timelines), duration);
}

// Adds a timeline for each list of rotate, translate, scale or shear keys. An unknown bone fails
// the animation, while an unknown kind of timeline is skipped with a warning and an empty key list
// adds nothing. The other timeline readers below use the same loop over keys.
bool Reader::readBoneTimelines(JsonValue bones, std::vector<std::unique_ptr<Timeline>>& out) {
    if (!bones.exists() || bones.isNull()) return true;
    if (!bones.isObject()) return fail("\"bones\" is not an object");
    for (auto boneEntry : bones) {
        std::string boneName(boneEntry.key);
        int bone = data_->findBoneIndex(boneName);
        if (bone < 0) return fail("bone '" + boneName + "' does not exist");
        if (!boneEntry.value.isObject()) return fail("bone '" + boneName + "' is not an object");
        for (auto tl : boneEntry.value) {
            std::string where = "bone '" + boneName + "', " + std::string(tl.key) + ": ";
            JsonValue keys = tl.value;
            if (!keys.isArray()) return fail(where + "the keys are not a list");
            size_t n = keys.size();
            if (n == 0) continue;
            // Lower than any time a key can have, so the first key passes the order test in
            // readTime even when its time is negative.
            float previous = -std::numeric_limits<float>::max();
            if (tl.key == "rotate") {
                auto t = std::make_unique<RotateTimeline>(n, bone);
                size_t f = 0;
                for (auto k : keys) {
                    float time = 0, angle = 0;
                    // The angle may stand under "angle" or "value"; with neither it is 0.
                    if (!readTime(k.value, previous, time) ||
                        !number(k.value, k.value.has("angle") ? "angle" : "value", 0, angle) ||
                        !readCurve(k.value, t->curves(), f, n))
                        return fail(where + problem_);
                    // readCurve above used the same f, so curve and frame land at one index; f may
                    // advance only here.
                    t->setFrame(f++, time, angle);
                    previous = time;
                }
                out.push_back(std::move(t));
            } else if (tl.key == "translate" || tl.key == "scale" || tl.key == "shear") {
                TimelineType type = tl.key == "translate" ? TimelineType::Translate
                                    : tl.key == "scale"   ? TimelineType::Scale
                                                          : TimelineType::Shear;
                // A missing x or y takes the neutral value, which is 1 for a scale factor and 0
                // for translation and shear. Only translations are lengths: at scale 0.5 a
                // translate x of 10 is stored as 5, while a scale x of 2 stays 2.
                float fallback = type == TimelineType::Scale ? 1.0f : 0.0f;
                float scale = type == TimelineType::Translate ? scale_ : 1.0f;
                auto t = std::make_unique<BoneXYTimeline>(type, n, bone);
                size_t f = 0;
                for (auto k : keys) {
                    float time = 0, x = 0, y = 0;
                    if (!readTime(k.value, previous, time) || !number(k.value, "x", fallback, x) ||
                        !number(k.value, "y", fallback, y) ||
                        !readCurve(k.value, t->curves(), f, n))
                        return fail(where + problem_);
                    t->setFrame(f++, time, x * scale, y * scale);
                    previous = time;
                }
                out.push_back(std::move(t));
            } else {
                warn("bone '" + boneName + "': unknown timeline '" + std::string(tl.key) +
                     "' skipped");
            }
        }
    }
    return true;
}

// Adds attachment and colour timelines for the slots. As with bones, an unknown slot fails the
// animation and an unknown kind of timeline only warns.
bool Reader::readSlotTimelines(JsonValue slots, std::vector<std::unique_ptr<Timeline>>& out) {
    if (!slots.exists() || slots.isNull()) return true;
    if (!slots.isObject()) return fail("\"slots\" is not an object");
    for (auto slotEntry : slots) {
        std::string slotName(slotEntry.key);
        int slot = data_->findSlotIndex(slotName);
        if (slot < 0) return fail("slot '" + slotName + "' does not exist");
        if (!slotEntry.value.isObject()) return fail("slot '" + slotName + "' is not an object");
        for (auto tl : slotEntry.value) {
            std::string where = "slot '" + slotName + "', " + std::string(tl.key) + ": ";
            JsonValue keys = tl.value;
            if (!keys.isArray()) return fail(where + "the keys are not a list");
            size_t n = keys.size();
            if (n == 0) continue;
            float previous = -std::numeric_limits<float>::max();
            if (tl.key == "attachment") {
                auto t = std::make_unique<AttachmentTimeline>(n, slot);
                size_t f = 0;
                for (auto k : keys) {
                    float time = 0;
                    std::string attachment;
                    // A missing or null name becomes an empty text, the same form in which the
                    // setup data says that a slot shows nothing. No curve is read, as there is
                    // nothing between two names to ease through.
                    if (!readTime(k.value, previous, time) ||
                        !text(k.value, "name", {}, attachment))
                        return fail(where + problem_);
                    t->setFrame(f++, time, std::move(attachment));
                    previous = time;
                }
                out.push_back(std::move(t));
            } else if (tl.key == "color" || tl.key == "twoColor") {
                bool two = tl.key == "twoColor";
                auto t = std::make_unique<ColorTimeline>(n, slot, two);
                size_t f = 0;
                for (auto k : keys) {
                    float time = 0;
                    eng::Color4F light, dark{0, 0, 0, 1};
                    // A "twoColor" key holds "light" and "dark", a "color" key only "color". For
                    // the latter, dark stays opaque black and is not read. The alpha of a dark
                    // colour is ignored, as it is for slots.
                    if (!readTime(k.value, previous, time) ||
                        !color(k.value, two ? "light" : "color", {1, 1, 1, 1}, light) ||
                        (two && !color(k.value, "dark", {0, 0, 0, 1}, dark, false)) ||
                        !readCurve(k.value, t->curves(), f, n))
                        return fail(where + problem_);
                    t->setFrame(f++, time, light, dark);
                    previous = time;
                }
                out.push_back(std::move(t));
            } else {
                warn("slot '" + slotName + "': unknown timeline '" + std::string(tl.key) +
                     "' skipped");
            }
        }
    }
    return true;
}

// The keys are nested by skin, slot and attachment name. Unknown skins and slots fail the
// animation. Linked meshes must already be in their skins, or their keys would be skipped here.
bool Reader::readDeformTimelines(JsonValue deform, std::vector<std::unique_ptr<Timeline>>& out) {
    if (!deform.exists() || deform.isNull()) return true;
    if (!deform.isObject()) return fail("\"deform\" is not an object");
    for (auto skinEntry : deform) {
        const Skin* skin = data_->findSkin(skinEntry.key);
        if (!skin) return fail("deform: skin '" + std::string(skinEntry.key) + "' does not exist");
        for (auto slotEntry : skinEntry.value) {
            int slot = data_->findSlotIndex(slotEntry.key);
            if (slot < 0)
                return fail("deform: slot '" + std::string(slotEntry.key) + "' does not exist");
            for (auto attachmentEntry : slotEntry.value) {
                std::string where = "deform of '" + std::string(attachmentEntry.key) + "': ";
                const Attachment* a = skin->getAttachment(slot, attachmentEntry.key);
                if (!a || a->type() == AttachmentType::Region) {
                    // Its attachment was skipped (or is no mesh): the keys have nothing to move.
                    warn("deform keys of '" + std::string(attachmentEntry.key) +
                         "' skipped: the attachment is not a mesh of skin '" +
                         std::string(skinEntry.key) + "'");
                    continue;
                }
                // Regions are ruled out above, and meshes and bounding boxes are both vertex
                // attachments, so the cast holds.
                const auto& vertices = static_cast<const VertexAttachment&>(*a);
                JsonValue keys = attachmentEntry.value;
                if (!keys.isArray()) return fail(where + "the keys are not a list");
                size_t n = keys.size();
                if (n == 0) continue;
                auto t = std::make_unique<DeformTimeline>(n, slot, vertices);
                size_t length = static_cast<size_t>(vertices.deformLength());
                float previous = -std::numeric_limits<float>::max();
                size_t f = 0;
                for (auto k : keys) {
                    float time = 0;
                    int offset = 0;
                    std::vector<float> values;
                    if (!readTime(k.value, previous, time) ||
                        !integer(k.value, "offset", 0, offset))
                        return fail(where + problem_);
                    // A key may leave out its vertices; values then stays empty and the key stands
                    // for the undeformed shape.
                    if (k.value.has("vertices") &&
                        !numbers(k.value["vertices"], "vertices", values, scale_))
                        return fail(where + problem_);
                    // The order of the tests matters: length minus offset is unsigned and would
                    // wrap round if offset were larger, so that is ruled out first.
                    if (offset < 0 || static_cast<size_t>(offset) > length ||
                        values.size() > length - static_cast<size_t>(offset))
                        return fail(where + "its vertices do not fit the mesh");
                    // A key lists only the stretch of numbers that moves, starting at offset; the
                    // rest is filled with zeros. With length 8, offset 2 and the values 3 and 4,
                    // full becomes 0, 0, 3, 4, 0, 0, 0, 0.
                    std::vector<float> full(length, 0.0f);
                    for (size_t i = 0; i < values.size(); ++i)
                        full[static_cast<size_t>(offset) + i] = values[i];
                    // For an unweighted attachment the frame holds final positions, so the setup
                    // vertices are added: a setup vertex of (20, 10) moved by (3, 4) is stored as
                    // (23, 14). Both are already scaled. A weighted attachment keeps the bare
                    // offsets.
                    if (!vertices.weighted())
                        for (size_t i = 0; i < length; ++i)
                            full[i] += vertices.vertices()[i];
                    if (!readCurve(k.value, t->curves(), f, n)) return fail(where + problem_);
                    t->setFrame(f++, time, std::move(full));
                    previous = time;
                }
                out.push_back(std::move(t));
            }
        }
    }
    return true;
}

// Turns each key's list of slot offsets into a full order, where order[i] is the slot at place i,
// counted from the back. A bad offset fails the whole animation.
bool Reader::readDrawOrder(JsonValue keys, std::vector<std::unique_ptr<Timeline>>& out) {
    if (!keys.exists() || keys.isNull()) return true;
    if (!keys.isArray()) return fail("\"drawOrder\" is not a list");
    size_t n = keys.size();
    if (n == 0) return true;
    const size_t slotCount = data_->slots().size();
    auto t = std::make_unique<DrawOrderTimeline>(n);
    float previous = -std::numeric_limits<float>::max();
    size_t f = 0;
    for (auto k : keys) {
        float time = 0;
        if (!readTime(k.value, previous, time)) return fail("draw order: " + problem_);
        previous = time;
        JsonValue offsets = k.value["offsets"];
        if (!offsets.exists() || offsets.isNull() || offsets.size() == 0) {
            // A key without offsets stores an empty list instead of a written-out order.
            t->setFrame(f++, time, {});
            continue;
        }
        if (!offsets.isArray()) return fail("draw order: \"offsets\" is not a list");
        // Slots named in the key move by their offset; the others keep their order around them.
        std::vector<int> order(slotCount, -1), unchanged;
        unchanged.reserve(slotCount);
        // The next slot, in setup order, that has not been dealt with. It only moves forward, so
        // the offsets must be listed by rising slot index.
        size_t original = 0;
        for (auto o : offsets) {
            std::string slotName;
            int offset = 0;
            if (!o.value.isObject() || !text(o.value, "slot", {}, slotName) ||
                !integer(o.value, "offset", 0, offset))
                return fail("draw order: an offset cannot be read");
            int slot = data_->findSlotIndex(slotName);
            // original already stands past the slot named last, so naming a slot twice fails here
            // as well.
            if (slot < 0 || static_cast<size_t>(slot) < original)
                return fail("draw order: slot '" + slotName + "' is unknown or out of order");
            // Slots passed over on the way to the named one have no offset and wait in unchanged,
            // in their setup order.
            while (original != static_cast<size_t>(slot))
                unchanged.push_back(static_cast<int>(original++));
            long target = static_cast<long>(original) + offset;
            // The place must exist and still be free. This keeps order a true rearrangement, with
            // no slot lost or drawn twice.
            if (target < 0 || static_cast<size_t>(target) >= slotCount ||
                order[static_cast<size_t>(target)] != -1)
                return fail("draw order: slot '" + slotName + "' moves out of place");
            order[static_cast<size_t>(target)] = static_cast<int>(original++);
        }
        while (original < slotCount)
            unchanged.push_back(static_cast<int>(original++));
        // Fills the free places from the back. With four slots and slot 0 moved by 2, order has 0
        // at place 2 and unchanged is 1, 2, 3. Place 3 takes 3, place 2 is taken, place 1 takes 2
        // and place 0 takes 1, which gives 1, 2, 0, 3.
        for (size_t i = slotCount; i-- > 0;) {
            if (order[i] != -1) continue;
            if (unchanged.empty()) return fail("draw order: the offsets do not add up");
            order[i] = unchanged.back();
            unchanged.pop_back();
        }
        t->setFrame(f++, time, std::move(order));
    }
    out.push_back(std::move(t));
    return true;
}

// Puts all event keys of the animation into one timeline. Events must have been read before, as
// each key holds a pointer to its EventData.
bool Reader::readEventKeys(JsonValue keys, std::vector<std::unique_ptr<Timeline>>& out) {
    if (!keys.exists() || keys.isNull()) return true;
    if (!keys.isArray()) return fail("\"events\" is not a list");
    size_t n = keys.size();
    if (n == 0) return true;
    // The size of out is the position this timeline will have, which holds only because nothing
    // else is added before the push at the end.
    auto t = std::make_unique<EventTimeline>(n, static_cast<int>(out.size()));
    float previous = -std::numeric_limits<float>::max();
    size_t f = 0;
    for (auto k : keys) {
        Event e;
        std::string name;
        if (!readTime(k.value, previous, e.time) || !text(k.value, "name", {}, name))
            return fail("event key: " + problem_);
        e.data = data_->findEvent(name);
        if (!e.data) return fail("event key: event '" + name + "' does not exist");
        // What a key leaves out comes from the event: with an event value of 5, a key without
        // "int" gives 5 and a key with "int" 0 gives 0.
        if (!integer(k.value, "int", e.data->intValue, e.intValue) ||
            !number(k.value, "float", e.data->floatValue, e.floatValue) ||
            !text(k.value, "string", e.data->stringValue, e.stringValue))
            return fail("event '" + name + "': " + problem_);
        // Volume and balance come from the event alone; a key's own are not read.
        e.volume = e.data->volume;
        e.balance = e.data->balance;
        // Taken before e is moved into the timeline.
        previous = e.time;
        t->setFrame(f++, std::move(e));
    }
    out.push_back(std::move(t));
    return true;
}

} // namespace

std::shared_ptr<SkeletonData> SkeletonJson::readFile(const std::string& path) {
    // Cleared here as well as in read(), which is not reached when the file cannot be read.
    error_.clear();
    warnings_.clear();
    auto text = readFileText(path);
    if (!text) {
        error_ = "cannot read skeleton file '" + path + "'";
        return nullptr;
    }
    auto data = read(*text);
    // read() starts with an empty error_ and knows no file name, so the path is put in front
    // afterwards.
    if (!data) error_ = path + ": " + error_;
    return data;
}

// Each call starts with fresh errors and warnings and uses a Reader of its own, so nothing carries
// over from one skeleton to the next except the atlas and the scale. Warnings may be present even
// when the read succeeds.
std::shared_ptr<SkeletonData> SkeletonJson::read(std::string_view json) {
    error_.clear();
    warnings_.clear();
    std::string parseError;
    auto doc = eng::JsonDocument::parse(json, &parseError);
    if (!doc) {
        error_ = "the skeleton is not readable JSON (" + parseError + ")";
        return nullptr;
    }
    // A scale that is infinite or not a number would spoil every position, so 1 is used instead.
    // Zero and negative values are passed on.
    Reader reader(atlas_, std::isfinite(scale_) ? scale_ : 1.0f, warnings_);
    return reader.read(doc->root(), error_);
}

} // namespace skel
