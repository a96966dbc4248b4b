#pragma once
// A compact description of a skeleton: bones, slots, skins with region and
// mesh attachments, events and animations, plus the pictures of its regions.
// The skeleton writer emits it as skeleton JSON (the generation with skins as
// an object keyed by skin name, curves "stepped" or four numbers, and the
// inheritScale / inheritRotation flags) with its atlas text and packed page.
#include "core/picture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

struct SkeletonBone {
    std::string name;
    std::string parent; // empty for the root
    double length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    bool inheritRotation = true, inheritScale = true;
};

struct SkeletonSlot {
    std::string name, bone;
    std::string color = "ffffffff"; // rrggbbaa
    std::string attachment;         // shown in the setup pose; empty: none
    std::string blend = "normal";   // normal, additive, multiply, screen
};

enum class AttachmentType { Region, Mesh, WeightedMesh, LinkedMesh, BoundingBox };

struct Attachment {
    AttachmentType type = AttachmentType::Region;
    std::string path; // the atlas region; empty: the attachment's name
    // Regions.
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    std::string color; // rrggbbaa; empty: not written
    // Meshes: uvs are 0..1 over the region; vertices are x, y pairs in the
    // slot's bone space, or for weighted meshes per vertex: bone count, then
    // bone index, x, y, weight for each bone.
    std::vector<double> uvs, vertices;
    std::vector<int> triangles;
    int hull = 0;
    // Linked meshes.
    std::string parentMesh, parentSkin;
    bool deform = true;
    // Bounding boxes: vertex count and x, y pairs in `vertices`.
    int vertexCount = 0;
};

struct SkinAttachment {
    std::string slot, name;
    Attachment attachment;
};

struct Skin {
    std::string name;
    std::vector<SkinAttachment> attachments;
};

struct Curve {
    enum class Kind { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    double cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    static Curve linear() { return {}; }
    static Curve stepped() { return {Kind::Stepped}; }
    static Curve bezier(double cx1, double cy1, double cx2, double cy2) {
        return {Kind::Bezier, cx1, cy1, cx2, cy2};
    }
};

enum class BoneProperty { Rotate, Translate, Scale, Shear };

struct BoneKey {
    double time = 0;
    double a = 0, b = 0; // rotate: the angle in a; the others: x in a, y in b
    Curve curve;
};

struct BoneTimeline {
    std::string bone;
    BoneProperty property = BoneProperty::Rotate;
    std::vector<BoneKey> keys;
};

struct AttachmentKey {
    double time = 0;
    std::optional<std::string> name; // none hides the slot's attachment
};

struct ColorKey {
    double time = 0;
    std::string color; // rrggbbaa
    Curve curve;
};

struct SlotTimelines {
    std::string slot;
    std::vector<AttachmentKey> attachment;
    std::vector<ColorKey> color;
};

struct EventKey {
    double time = 0;
    std::string name;
    std::optional<int> intValue;
    std::optional<double> floatValue;
    std::optional<std::string> stringValue;
};

struct DrawOrderKey {
    double time = 0;
    std::vector<std::pair<std::string, int>> offsets; // slot, offset; none: setup order
};

struct DeformKey {
    double time = 0;
    int offset = 0;
    std::vector<double> vertices; // added to the setup vertices; empty: the setup pose
    Curve curve;
};

struct DeformTimeline {
    std::string skin = "default", slot, attachment;
    std::vector<DeformKey> keys;
};

struct SkeletonAnimation {
    std::string name;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimelines> slots;
    std::vector<EventKey> events;
    std::vector<DrawOrderKey> drawOrder;
    std::vector<DeformTimeline> deform;
};

struct EventDefinition {
    std::string name;
    int intValue = 0;
    double floatValue = 0;
    std::string stringValue;
};

// The picture of an atlas region, drawn at the attachment's size.
struct RegionPicture {
    std::string name;
    int width = 0, height = 0;
    std::function<void(Picture&)> draw;
};

struct Skeleton {
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonSlot> slots;
    std::vector<Skin> skins;
    std::vector<EventDefinition> events;
    std::vector<SkeletonAnimation> animations;
    std::vector<RegionPicture> regions;
    double width = 0, height = 0; // the setup pose's bounds, for the header
};

} // namespace assetgen
