#pragma once
// A bone of a skeleton: its local pose (written by animations and by game code) and its world
// transform in skeleton space, computed parents first by Skeleton::updateWorldTransform.
//
// World transform: x' = a·x + b·y + worldX, y' = c·x + d·y + worldY; (a, c) is the bone's x
// axis and (b, d) its y axis. After changing a local value, call updateWorldTransform() on the
// bone (it and its descendants follow) or on the skeleton.
#include "engine/math.h"
#include "skeleton/skeleton_data.h"

#include <string>

namespace skel {

class Skeleton;

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

class Bone {
  public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);

    const BoneData& data() const { return *data_; }
    const std::string& name() const { return data_->name; }
    int index() const { return data_->index; }
    Bone* parent() const { return parent_; }
    Skeleton& skeleton() const { return *skeleton_; }

    // The local pose, relative to the parent bone.
    BonePose& pose() { return pose_; }
    const BonePose& pose() const { return pose_; }
    float x() const { return pose_.x; }
    float y() const { return pose_.y; }
    float rotation() const { return pose_.rotation; }
    float scaleX() const { return pose_.scaleX; }
    float scaleY() const { return pose_.scaleY; }
    float shearX() const { return pose_.shearX; }
    float shearY() const { return pose_.shearY; }
    void setX(float v) { pose_.x = v; }
    void setY(float v) { pose_.y = v; }
    void setPosition(float x, float y) { pose_.x = x, pose_.y = y; }
    void setRotation(float degrees) { pose_.rotation = degrees; }
    void setScaleX(float v) { pose_.scaleX = v; }
    void setScaleY(float v) { pose_.scaleY = v; }
    void setScale(float sx, float sy) { pose_.scaleX = sx, pose_.scaleY = sy; }
    void setShearX(float v) { pose_.shearX = v; }
    void setShearY(float v) { pose_.shearY = v; }
    void setToSetupPose();

    float a() const { return a_; }
    float b() const { return b_; }
    float c() const { return c_; }
    float d() const { return d_; }
    float worldX() const { return worldX_; }
    float worldY() const { return worldY_; }
    eng::Vec2 worldPosition() const { return {worldX_, worldY_}; }
    // Degrees from the skeleton's x axis to the bone's x (or y) axis.
    float worldRotationX() const;
    float worldRotationY() const;
    // Lengths of the bone's world axes.
    float worldScaleX() const;
    float worldScaleY() const;
    eng::AffineTransform worldTransform() const { return {a_, c_, b_, d_, worldX_, worldY_}; }
    eng::Vec2 localToWorld(eng::Vec2 local) const {
        return {a_ * local.x + b_ * local.y + worldX_, c_ * local.x + d_ * local.y + worldY_};
    }
    // The inverse; a bone scaled to nothing answers its origin.
    eng::Vec2 worldToLocal(eng::Vec2 world) const;
    // A rotation in the bone's space to one in skeleton space, degrees (and back).
    float localToWorldRotation(float degrees) const;
    float worldToLocalRotation(float degrees) const;

    // Recomputes this bone's world transform, then its descendants'.
    void updateWorldTransform();
    // This bone's world transform from its parent's (which must be current).
    void computeWorldTransform();

  private:
    const BoneData* data_;
    Skeleton* skeleton_;
    Bone* parent_;
    BonePose pose_;
    float a_ = 1, b_ = 0, c_ = 0, d_ = 1, worldX_ = 0, worldY_ = 0;
};

} // namespace skel
