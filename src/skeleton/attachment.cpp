/*
 * Turns attachment shapes, kept in bone space, into world positions, and maps their pictures to
 * page coordinates. The costly parts, corner offsets and texture coordinates, are recomputed only
 * when placement or region changes, so posing needs just the bone matrices. Vertex attachments
 * follow either the slot's bone or a weighted set of bones, and take the slot's deform when it was
 * made for them. Linked meshes copy a parent's geometry but keep their own picture.
 */
#include "skeleton/attachment.h"

#include "skeleton/bone.h"
#include "skeleton/skeleton.h"
#include "skeleton/slot.h"

#include <atomic>
#include <cmath>

namespace skel {
namespace {

uint32_t nextAttachmentId() {
    // Ids start at 1 and skip 0 when the counter wraps: after 4294967295 the sum is 0, so the next
    // value, 1, is taken. Relaxed order is enough because only the number itself must be distinct.
    static std::atomic<uint32_t> counter{0};
    uint32_t id = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return id == 0 ? counter.fetch_add(1, std::memory_order_relaxed) + 1 : id;
}

} // namespace

Attachment::Attachment(std::string name, AttachmentType type)
    : name_(std::move(name)), type_(type), id_(nextAttachmentId()) {}

// A copy gets a new id, so the two can be told apart by id even with the same name.
Attachment::Attachment(const Attachment& other)
    : name_(other.name_), type_(other.type_), id_(nextAttachmentId()) {}

// --- Region ---------------------------------------------------------------------------------

RegionAttachment::RegionAttachment(std::string name)
    : Attachment(std::move(name), AttachmentType::Region) {
    updateOffset();
    updateUVs();
}

std::shared_ptr<Attachment> RegionAttachment::copy() const {
    return std::shared_ptr<Attachment>(new RegionAttachment(*this));
}

void RegionAttachment::setPlacement(float x, float y, float rotation, float scaleX, float scaleY,
                                    float width, float height) {
    x_ = x, y_ = y, rotation_ = rotation, scaleX_ = scaleX, scaleY_ = scaleY;
    width_ = width, height_ = height;
    // Texture coordinates depend on the region alone, so they need no update here.
    updateOffset();
}

// Both caches depend on the region: the coordinates on its corners, the offsets on its trimmed
// border.
void RegionAttachment::setRegion(const TextureRegion& region) {
    region_ = region;
    updateUVs();
    updateOffset();
}

// Computes the four corners in bone space: scale first, then rotation, then translation. A 64 by
// 32 placement at scale 1 with an original of 64 by 32, packed 60 by 30 at offset (1, 2), spans x
// from -31 to 29 and y from -14 to 16 before rotation.
void RegionAttachment::updateOffset() {
    const TextureRegion& r = region_;
    float x0, y0, x1, y1;
    // Without an original size the division is impossible, so the quad fills the whole placement,
    // centred on its origin.
    if (r.originalWidth != 0 && r.originalHeight != 0) {
        // The packed picture inside the original's frame; a negative original size mirrors it.
        float rsx = width_ / r.originalWidth * scaleX_;
        float rsy = height_ / r.originalHeight * scaleY_;
        x0 = -width_ / 2 * scaleX_ + r.offsetX * rsx;
        y0 = -height_ / 2 * scaleY_ + r.offsetY * rsy;
        x1 = x0 + r.width * rsx;
        y1 = y0 + r.height * rsy;
    } else {
        x0 = -width_ / 2 * scaleX_;
        y0 = -height_ / 2 * scaleY_;
        x1 = -x0;
        y1 = -y0;
    }
    float rad = eng::degreesToRadians(rotation_);
    float co = std::cos(rad), s = std::sin(rad);
    auto put = [&](int i, float lx, float ly) {
        offsets_[2 * i] = lx * co - ly * s + x_;
        offsets_[2 * i + 1] = lx * s + ly * co + y_;
    };
    put(0, x0, y0); // bottom-left
    put(1, x0, y1); // top-left
    put(2, x1, y1); // top-right
    put(3, x1, y0); // bottom-right
}

// Each pair belongs to the corner of the same number in updateOffset, so the two orders must
// change together. Page v grows downwards, which is why the bottom-left corner takes v2.
void RegionAttachment::updateUVs() {
    const TextureRegion& r = region_;
    if (r.rotate) {
        // Stored turned a quarter counter-clockwise: the picture's top edge runs down its left.
        uvs_ = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
    } else {
        uvs_ = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    }
}

// Writes x and y for four corners, `stride` floats apart, and leaves the floats between them
// alone. `out` needs room for 3 * stride + 2 floats.
void RegionAttachment::computeWorldVertices(const Bone& bone, float* out, size_t stride) const {
    float a = bone.a(), b = bone.b(), c = bone.c(), d = bone.d();
    float wx = bone.worldX(), wy = bone.worldY();
    for (int i = 0; i < 4; ++i) {
        float ox = offsets_[2 * i], oy = offsets_[2 * i + 1];
        out[0] = a * ox + b * oy + wx;
        out[1] = c * ox + d * oy + wy;
        out += stride;
    }
}

// --- Vertices -------------------------------------------------------------------------------

VertexAttachment::VertexAttachment(std::string name, AttachmentType type)
    : Attachment(std::move(name), type) {
    deformId_ = id();
}

// Clearing the bones is what switches computeWorldVertices to the single-bone path. An odd last
// value is dropped: 7 floats give 3 vertices.
void VertexAttachment::setVertices(std::vector<float> xy) {
    bones_.clear();
    vertexCount_ = static_cast<int>(xy.size() / 2);
    xy.resize(static_cast<size_t>(vertexCount_) * 2);
    vertices_ = std::move(xy);
    deformLength_ = vertexCount_ * 2;
}

// `bones` holds, per vertex, an influence count and then that many bone indices; `vertices` holds
// x, y and weight per influence. {1, 0, 2, 0, 3} describes two vertices with three influences, so
// it needs 9 floats and a deform of 6. Everything is checked before anything is stored, so a
// refusal leaves the attachment as it was.
bool VertexAttachment::setWeightedVertices(std::vector<int> bones, std::vector<float> vertices,
                                           int vertexCount, int boneCount) {
    size_t b = 0, influences = 0;
    for (int i = 0; i < vertexCount; ++i) {
        if (b >= bones.size()) return false;
        int n = bones[b++];
        // Comparing with what remains, instead of adding to `b`, cannot overflow on a huge count.
        if (n < 0 || static_cast<size_t>(n) > bones.size() - b) return false;
        for (int k = 0; k < n; ++k, ++b)
            if (bones[b] < 0 || bones[b] >= boneCount) return false;
        influences += static_cast<size_t>(n);
    }
    // Leftover entries are refused as well. computeWorldVertices walks these arrays without bounds
    // checks and relies on this.
    if (b != bones.size() || vertices.size() != influences * 3 || vertexCount <= 0) return false;
    bones_ = std::move(bones);
    vertices_ = std::move(vertices);
    vertexCount_ = vertexCount;
    deformLength_ = static_cast<int>(influences * 2);
    return true;
}

void VertexAttachment::copyVertices(const VertexAttachment& from) {
    bones_ = from.bones_;
    vertices_ = from.vertices_;
    vertexCount_ = from.vertexCount_;
    deformLength_ = from.deformLength_;
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* out, size_t stride) const {
    const std::vector<float>& deform = slot.deform();
    const Attachment* shown = slot.attachment();
    // The slot's deform is used only if its length fits and the attachment shown shares this one's
    // deform id. The length test keeps the reads below in range, and regions are ruled out before
    // the cast because they have no deform id.
    bool deformed = !deform.empty() && deform.size() == static_cast<size_t>(deformLength_) &&
                    shown && shown->type() != AttachmentType::Region &&
                    static_cast<const VertexAttachment*>(shown)->deformId() == deformId_;
    if (bones_.empty()) {
        const Bone& bone = slot.bone();
        float a = bone.a(), b = bone.b(), c = bone.c(), d = bone.d();
        float wx = bone.worldX(), wy = bone.worldY();
        // Here the deform holds complete positions that replace the vertices. In the weighted path
        // below it holds offsets that are added to them.
        const float* v = deformed ? deform.data() : vertices_.data();
        for (int i = 0; i < vertexCount_; ++i, v += 2, out += stride) {
            out[0] = a * v[0] + b * v[1] + wx;
            out[1] = c * v[0] + d * v[1] + wy;
        }
        return;
    }
    const std::vector<Bone>& skeletonBones = slot.skeleton().bones();
    size_t bi = 0, vi = 0, fi = 0;
    for (int i = 0; i < vertexCount_; ++i, out += stride) {
        int n = bones_[bi++];
        float x = 0, y = 0;
        // Each influence stores the vertex in its own bone's space, and the weighted world
        // positions are summed. Weights of 0.5 on world x 10 and 20 give 15; the weights are not
        // normalised.
        for (int k = 0; k < n; ++k, vi += 3, fi += 2) {
            const Bone& bone = skeletonBones[static_cast<size_t>(bones_[bi++])];
            float vx = vertices_[vi], vy = vertices_[vi + 1], w = vertices_[vi + 2];
            if (deformed) {
                vx += deform[fi];
                vy += deform[fi + 1];
            }
            x += (bone.a() * vx + bone.b() * vy + bone.worldX()) * w;
            y += (bone.c() * vx + bone.d() * vy + bone.worldY()) * w;
        }
        out[0] = x;
        out[1] = y;
    }
}

// --- Mesh -----------------------------------------------------------------------------------

MeshAttachment::MeshAttachment(std::string name)
    : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

std::shared_ptr<Attachment> MeshAttachment::copy() const {
    return std::shared_ptr<Attachment>(new MeshAttachment(*this));
}

void MeshAttachment::setRegionUVs(std::vector<float> uvs) {
    regionUVs_ = std::move(uvs);
    updateUVs();
}

void MeshAttachment::setRegion(const TextureRegion& region) {
    region_ = region;
    updateUVs();
}

// Maps coordinates given as fractions of the picture into its rectangle on the page. When turned,
// the axes swap: the picture's top-left (0, 0) lands on (u, v2) and its top-right (1, 0) on (u,
// v), matching the region attachment's corners.
void MeshAttachment::updateUVs() {
    const TextureRegion& r = region_;
    uvs_.resize(regionUVs_.size());
    float w = r.u2 - r.u, h = r.v2 - r.v;
    for (size_t i = 0; i + 1 < regionUVs_.size(); i += 2) {
        float s = regionUVs_[i], t = regionUVs_[i + 1];
        if (r.rotate) {
            uvs_[i] = r.u + t * w;
            uvs_[i + 1] = r.v2 - s * h;
        } else {
            uvs_[i] = r.u + s * w;
            uvs_[i + 1] = r.v + t * h;
        }
    }
}

// Geometry is copied, so later changes to the parent need another call. The link's own region
// stays, and its coordinates are rebuilt from the parent's fractions.
void MeshAttachment::linkTo(const MeshAttachment& parent, bool inheritDeform) {
    copyVertices(parent);
    // Sharing the parent's deform id lets a deform made for either be applied to both; with its
    // own id the link ignores the parent's.
    setDeformId(inheritDeform ? parent.deformId() : id());
    regionUVs_ = parent.regionUVs_;
    triangles_ = parent.triangles_;
    hullLength_ = parent.hullLength_;
    edges_ = parent.edges_;
    // The parent's size is taken only when the link has neither side set.
    if (width_ == 0 && height_ == 0) {
        width_ = parent.width_;
        height_ = parent.height_;
    }
    updateUVs();
}

// --- Bounding box ---------------------------------------------------------------------------

BoundingBoxAttachment::BoundingBoxAttachment(std::string name)
    : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}

std::shared_ptr<Attachment> BoundingBoxAttachment::copy() const {
    return std::shared_ptr<Attachment>(new BoundingBoxAttachment(*this));
}

} // namespace skel
