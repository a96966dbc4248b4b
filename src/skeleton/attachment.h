#pragma once
// What a slot shows: a region (a textured quad), a mesh (textured triangles, optionally
// weighted over several bones) or a bounding box (a polygon for hit tests).
//
// Attachments read from a skeleton file are shared, read-only, by every skeleton made from
// that data. To give one skeleton's slot another picture, copy the attachment, change the copy
// and hand it to the slot (Slot::replaceAttachment, Skeleton::replaceSlotRegion).
#include "engine/math.h"
#include "skeleton/texture_region.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skel {

class Bone;
class Slot;

enum class AttachmentType { Region, Mesh, BoundingBox };

class Attachment {
  public:
    virtual ~Attachment() = default;
    Attachment& operator=(const Attachment&) = delete;

    const std::string& name() const { return name_; }
    AttachmentType type() const { return type_; }
    // Unique to this object; a copy gets a new one.
    uint32_t id() const { return id_; }
    // A changeable copy with a new id.
    virtual std::shared_ptr<Attachment> copy() const = 0;

  protected:
    Attachment(std::string name, AttachmentType type);
    Attachment(const Attachment& other);

  private:
    std::string name_;
    AttachmentType type_;
    uint32_t id_;
};

// A quad placed in its bone's space: centred on (x, y), turned by `rotation` degrees, `width`
// by `height` units at scale 1. A trimmed picture covers only its packed part of that quad.
class RegionAttachment final : public Attachment {
  public:
    explicit RegionAttachment(std::string name);
    std::shared_ptr<Attachment> copy() const override;

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    float x() const { return x_; }
    float y() const { return y_; }
    float rotation() const { return rotation_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    float width() const { return width_; }
    float height() const { return height_; }
    // Sets the placement and recomputes the corners.
    void setPlacement(float x, float y, float rotation, float scaleX, float scaleY, float width,
                      float height);

    const eng::Color4F& color() const { return color_; }
    void setColor(eng::Color4F c) { color_ = c; }

    const TextureRegion& region() const { return region_; }
    // Takes another picture: texture corners and corners in bone space follow.
    void setRegion(const TextureRegion& region);
    // Recomputes the corners after the placement or the region changed.
    void updateOffset();

    // Corners in the bone's space, (x, y) pairs: bottom-left, top-left, top-right, bottom-right.
    const std::array<float, 8>& offsets() const { return offsets_; }
    // Texture coordinates of the same corners.
    const std::array<float, 8>& uvs() const { return uvs_; }
    // The four corners in skeleton space through the bone's world transform.
    void computeWorldVertices(const Bone& bone, float* out, size_t stride = 2) const;

  private:
    void updateUVs();
    std::string path_;
    float x_ = 0, y_ = 0, rotation_ = 0, scaleX_ = 1, scaleY_ = 1, width_ = 0, height_ = 0;
    eng::Color4F color_;
    TextureRegion region_;
    std::array<float, 8> offsets_{};
    std::array<float, 8> uvs_{};
};

// Vertices that follow bones. Unweighted: (x, y) per vertex in the slot bone's space.
// Weighted: `bones` holds, per vertex, a count n then n bone indices; `vertices` holds per
// influence (x, y, weight) in that bone's space. Deform keys move the vertices: per vertex
// (x, y) in the unweighted case, per influence (x, y) offsets in the weighted one.
class VertexAttachment : public Attachment {
  public:
    bool weighted() const { return !bones_.empty(); }
    int vertexCount() const { return vertexCount_; }
    // Floats a deform holds: 2 per vertex unweighted, 2 per influence weighted.
    int deformLength() const { return deformLength_; }
    const std::vector<int>& bones() const { return bones_; }
    const std::vector<float>& vertices() const { return vertices_; }
    // Deform keys made for another attachment apply to this one when the ids agree.
    uint32_t deformId() const { return deformId_; }
    void setDeformId(uint32_t id) { deformId_ = id; }

    void setVertices(std::vector<float> xy);
    // Checked against `boneCount`; false (nothing changed) when the data does not add up.
    bool setWeightedVertices(std::vector<int> bones, std::vector<float> vertices, int vertexCount,
                             int boneCount);

    // Every vertex in skeleton space ((x, y) pairs, `stride` floats apart), with the slot's
    // deform when it fits this attachment.
    void computeWorldVertices(const Slot& slot, float* out, size_t stride = 2) const;

  protected:
    VertexAttachment(std::string name, AttachmentType type);
    VertexAttachment(const VertexAttachment&) = default;
    // Takes over another attachment's vertices (a linked mesh's parent's).
    void copyVertices(const VertexAttachment& from);

  private:
    std::vector<int> bones_;
    std::vector<float> vertices_;
    int vertexCount_ = 0, deformLength_ = 0;
    uint32_t deformId_ = 0;
};

class MeshAttachment final : public VertexAttachment {
  public:
    explicit MeshAttachment(std::string name);
    std::shared_ptr<Attachment> copy() const override;

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    const eng::Color4F& color() const { return color_; }
    void setColor(eng::Color4F c) { color_ = c; }
    float width() const { return width_; }
    float height() const { return height_; }
    void setSize(float w, float h) {
        width_ = w;
        height_ = h;
    }
    int hullLength() const { return hullLength_; }
    void setHullLength(int n) { hullLength_ = n; }
    const std::vector<int>& edges() const { return edges_; }
    void setEdges(std::vector<int> e) { edges_ = std::move(e); }

    // Per vertex (u, v) inside the picture, 0..1, upright.
    const std::vector<float>& regionUVs() const { return regionUVs_; }
    void setRegionUVs(std::vector<float> uvs);
    const std::vector<uint16_t>& triangles() const { return triangles_; }
    void setTriangles(std::vector<uint16_t> t) { triangles_ = std::move(t); }

    const TextureRegion& region() const { return region_; }
    void setRegion(const TextureRegion& region);
    // Texture coordinates in the page, per vertex.
    const std::vector<float>& uvs() const { return uvs_; }

    // A linked mesh shares its parent's geometry and takes its own picture.
    void linkTo(const MeshAttachment& parent, bool inheritDeform);

  private:
    void updateUVs();
    std::string path_;
    eng::Color4F color_;
    float width_ = 0, height_ = 0;
    int hullLength_ = 0;
    std::vector<int> edges_;
    std::vector<float> regionUVs_, uvs_;
    std::vector<uint16_t> triangles_;
    TextureRegion region_;
};

class BoundingBoxAttachment final : public VertexAttachment {
  public:
    explicit BoundingBoxAttachment(std::string name);
    std::shared_ptr<Attachment> copy() const override;
    const eng::Color4F& color() const { return color_; }
    void setColor(eng::Color4F c) { color_ = c; }

  private:
    eng::Color4F color_{0.38f, 0.94f, 0.0f, 1.0f};
};

} // namespace skel
