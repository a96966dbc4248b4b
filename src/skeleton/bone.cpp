#include "skeleton/bone.h"

#include "skeleton/skeleton.h"

#include <cmath>

namespace skel {

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : data_(&data), skeleton_(&skeleton), parent_(parent) {
    setToSetupPose();
}

void Bone::setToSetupPose() {
    const BoneData& d = *data_;
    pose_ = {d.x, d.y, d.rotation, d.scaleX, d.scaleY, d.shearX, d.shearY};
}

float Bone::worldRotationX() const {
    return eng::radiansToDegrees(std::atan2(c_, a_));
}
float Bone::worldRotationY() const {
    return eng::radiansToDegrees(std::atan2(d_, b_));
}
float Bone::worldScaleX() const {
    return std::sqrt(a_ * a_ + c_ * c_);
}
float Bone::worldScaleY() const {
    return std::sqrt(b_ * b_ + d_ * d_);
}

eng::Vec2 Bone::worldToLocal(eng::Vec2 world) const {
    float det = a_ * d_ - b_ * c_;
    if (det == 0) return {};
    float x = world.x - worldX_, y = world.y - worldY_;
    return {(d_ * x - b_ * y) / det, (a_ * y - c_ * x) / det};
}

float Bone::localToWorldRotation(float degrees) const {
    float r = eng::degreesToRadians(degrees);
    float s = std::sin(r), co = std::cos(r);
    return eng::radiansToDegrees(std::atan2(co * c_ + s * d_, co * a_ + s * b_));
}

float Bone::worldToLocalRotation(float degrees) const {
    float r = eng::degreesToRadians(degrees);
    float s = std::sin(r), co = std::cos(r);
    // The world direction through the inverse matrix; only the determinant's sign matters.
    float sign = a_ * d_ - b_ * c_ < 0 ? -1.0f : 1.0f;
    return eng::radiansToDegrees(std::atan2(sign * (a_ * s - c_ * co), sign * (d_ * co - b_ * s)));
}

void Bone::updateWorldTransform() {
    skeleton_->updateWorldTransform(*this);
}

void Bone::computeWorldTransform() {
    const BonePose& p = pose_;
    // The local axes: x turned by rotation + shearX, y by rotation + 90 + shearY.
    float la, lb, lc, ld;
    float rx = eng::degreesToRadians(p.rotation + p.shearX);
    if (p.shearX == 0 && p.shearY == 0) {
        float co = std::cos(rx), s = std::sin(rx);
        la = co * p.scaleX;
        lc = s * p.scaleX;
        lb = -s * p.scaleY;
        ld = co * p.scaleY;
    } else {
        float ry = eng::degreesToRadians(p.rotation + 90 + p.shearY);
        la = std::cos(rx) * p.scaleX;
        lc = std::sin(rx) * p.scaleX;
        lb = std::cos(ry) * p.scaleY;
        ld = std::sin(ry) * p.scaleY;
    }
    const Skeleton& sk = *skeleton_;
    float sx = sk.scaleX(), sy = sk.scaleY();
    if (!parent_) {
        a_ = la * sx;
        b_ = lb * sx;
        c_ = lc * sy;
        d_ = ld * sy;
        worldX_ = p.x * sx + sk.x();
        worldY_ = p.y * sy + sk.y();
        return;
    }
    const Bone& q = *parent_;
    float pa = q.a_, pb = q.b_, pc = q.c_, pd = q.d_;
    worldX_ = pa * p.x + pb * p.y + q.worldX_;
    worldY_ = pc * p.x + pd * p.y + q.worldY_;
    if (data_->inherit == Inherit::Normal) {
        a_ = pa * la + pb * lc;
        b_ = pa * lb + pb * ld;
        c_ = pc * la + pd * lc;
        d_ = pc * lb + pd * ld;
        return;
    }
    // The other modes work in skeleton space without the skeleton's own scale (so that a
    // mirrored skeleton is the exact mirror image of the unmirrored one), which is applied last.
    float isx = sx == 0 ? 0 : 1 / sx, isy = sy == 0 ? 0 : 1 / sy;
    float ra = pa * isx, rb = pb * isx, rc = pc * isy, rd = pd * isy;
    float m00, m01, m10, m11; // the part of the parent the bone takes on
    switch (data_->inherit) {
    case Inherit::OnlyTranslation:
        m00 = 1, m01 = 0, m10 = 0, m11 = 1;
        break;
    case Inherit::NoRotationOrReflection: {
        // The parent's scale along the skeleton's axes, without its turn or its mirroring.
        float s1 = std::sqrt(ra * ra + rc * rc);
        float det = std::fabs(ra * rd - rb * rc);
        float s2 = s1 > 1e-4f ? det / s1 : std::sqrt(rb * rb + rd * rd);
        if (s1 <= 1e-4f) s1 = 0;
        m00 = s1, m01 = 0, m10 = 0, m11 = s2;
        break;
    }
    default: {
        // The parent's turn (from its x axis) without its scale; its mirroring only for NoScale.
        float ux = ra, uy = rc;
        float len = std::sqrt(ux * ux + uy * uy);
        if (len > 1e-4f) {
            ux /= len, uy /= len;
        } else {
            float vx = rb, vy = rd, vlen = std::sqrt(vx * vx + vy * vy);
            if (vlen > 1e-4f)
                ux = vy / vlen, uy = -vx / vlen;
            else
                ux = 1, uy = 0;
        }
        bool mirror = data_->inherit == Inherit::NoScale && ra * rd - rb * rc < 0;
        m00 = ux, m10 = uy;
        m01 = mirror ? uy : -uy;
        m11 = mirror ? -ux : ux;
        break;
    }
    }
    a_ = sx * (m00 * la + m01 * lc);
    b_ = sx * (m00 * lb + m01 * ld);
    c_ = sy * (m10 * la + m11 * lc);
    d_ = sy * (m10 * lb + m11 * ld);
}

} // namespace skel
