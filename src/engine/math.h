/*
 * Supplies the small value types the scene graph computes with. Vec2 and Size carry the raw
 * numbers and Rect joins the two. An AffineTransform is chained from parent to child by
 * multiplication, and its apply methods then carry points, or the bounds of a rectangle, into the
 * outer space. Colours exist in 8-bit and float forms, and Color4F converts between them. The
 * types own nothing, and their == is exact, so computed results are better compared with
 * nearlyEqual or Vec2::nearly.
 */
#pragma once
// Points, sizes, rectangles, 2-D affine transforms and colours, in design points.
// The y axis points up, as in the scene graph; pictures are stored top row first.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float degreesToRadians(float degrees) { return degrees * kPi / 180.0f; }
constexpr float radiansToDegrees(float radians) { return radians * 180.0f / kPi; }
inline bool nearlyEqual(float a, float b, float epsilon = 1e-5f) {
    return std::fabs(a - b) <= epsilon * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when the other vector lies counter-clockwise from this one: (1, 0) with (0, 1)
    // gives 1. angleTo takes its sign from this.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    constexpr float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(lengthSquared()); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    float distanceSquared(Vec2 o) const { return (*this - o).lengthSquared(); }
    // The unit vector, or zero for the zero vector.
    Vec2 normalized() const {
        float len = length();
        return len > 0 ? *this / len : Vec2{};
    }
    // Angle from the x axis, radians, counter-clockwise.
    float angle() const { return std::atan2(y, x); }
    // Signed angle from this vector to another, radians.
    float angleTo(Vec2 o) const { return std::atan2(cross(o), dot(o)); }
    // A positive angle turns counter-clockwise: (1, 0) by pi/2 gives about (0, 1).
    Vec2 rotated(float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // Works on the offset from the pivot and adds the pivot back: (2, 1) around (1, 1) by pi/2
    // gives about (1, 2).
    Vec2 rotatedAround(Vec2 pivot, float radians) const {
        return pivot + (*this - pivot).rotated(radians);
    }
    // t is not clamped, so values outside 0 to 1 run past the ends: from (0, 0) to (10, 0) with t
    // = 1.5 gives (15, 0).
    constexpr Vec2 lerp(Vec2 to, float t) const { return *this + (to - *this) * t; }
    // Compares each axis with a fixed tolerance that, unlike nearlyEqual's, does not grow with the
    // values.
    bool nearly(Vec2 o, float epsilon = 1e-4f) const {
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }
    static Vec2 forAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};
using Point = Vec2;

constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Size {
    float width = 0, height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(Size o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(Size o) const { return {width - o.width, height - o.height}; }
    constexpr bool operator==(const Size&) const = default;
    // One side at or below zero is enough: 10 by 0 is empty.
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr Vec2 toVec2() const { return {width, height}; }
};

// The origin is the lowest corner only while the size is not negative. Nothing normalises a
// negative size: minX then exceeds maxX and containsPoint matches no point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float minX() const { return origin.x; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr Vec2 center() const { return {midX(), midY()}; }

    // Edges included, as touch tests expect.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Touching edges count, so a true result does not promise any shared area: spans 0 to 10 and
    // 10 to 20 intersect.
    constexpr bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    // The smallest rectangle holding both.
    Rect unionWith(const Rect& o) const {
        // An empty rectangle still takes part with its origin: {5, 5, 10, 10} united with a
        // default Rect gives {0, 0, 15, 15}.
        float x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        float x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // The overlap, or an empty rectangle at the origin when there is none.
    Rect intersection(const Rect& o) const {
        float x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        float x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // The test is strict, so rectangles that only touch yield a zero-width or zero-height
        // overlap at the shared edge rather than the default one.
        if (x1 < x0 || y1 < y0)
            return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // (a, b) is where the unit x vector goes, (c, d) where the unit y vector goes, and (tx, ty)
    // where the origin lands.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by the given angle in radians.
    static AffineTransform rotation(float radians) {
        float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, since a direction or an offset does not depend on where the
    // origin is.
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The result is signed and is not a bounding size: 10 by 20 under a quarter turn gives about
    // -20 by 10. For bounds, apply the transform to a Rect.
    constexpr Size applyToSize(Size s) const {
        return {a * s.width + c * s.height, b * s.width + d * s.height};
    }
    // The axis-aligned bounds of the transformed rectangle.
    Rect apply(const Rect& r) const {
        // All four corners are needed, because a rotation, shear or mirroring can make a different
        // corner the extreme on each side. A unit square turned by 45 degrees gets bounds about
        // 1.41 wide.
        Vec2 p0 = apply(r.origin);
        Vec2 p1 = apply(Vec2{r.maxX(), r.minY()});
        Vec2 p2 = apply(Vec2{r.minX(), r.maxY()});
        Vec2 p3 = apply(Vec2{r.maxX(), r.maxY()});
        float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // this ∘ other: first `other`, then this (parent * child when `other` is the child).
    constexpr AffineTransform operator*(const AffineTransform& o) const {
        // The order matters: translation(10, 0) * scaling(2, 2) sends (1, 0) to (12, 0), while the
        // reverse product sends it to (22, 0).
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float determinant() const { return a * d - b * c; }
    // The inverse, or identity for a singular transform (a node scaled to zero).
    AffineTransform inverted() const {
        float det = determinant();
        // The comparison is exact, so a tiny scale is still inverted: 0.001 on both axes becomes
        // about 1000. The identity returned for zero avoids a division by zero but does not undo
        // the transform.
        if (det == 0)
            return identity();
        float inv = 1.0f / det;
        // The translation is the old one negated and passed through the inverted linear part: a
        // scale of 2 with tx = 10 inverts to a scale of 0.5 with tx = -5.
        return {d * inv,  -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv,
                (b * tx - a * ty) * inv};
    }
    // This and the next two multiply on the right, so the added step acts on points first, in
    // local coordinates, ahead of what the transform already did.
    AffineTransform translated(float x, float y) const { return *this * translation(x, y); }
    AffineTransform scaled(float sx, float sy) const { return *this * scaling(sx, sy); }
    AffineTransform rotated(float radians) const { return *this * rotation(radians); }
    constexpr bool operator==(const AffineTransform&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color3B can be passed where a Color4B is wanted and becomes opaque.
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
    // Drops alpha without dividing by it, so premultiplied channels stay premultiplied.
    constexpr Color3B rgb() const { return {r, g, b}; }
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color4F(Color4B c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr explicit Color4F(Color3B c, float a_ = 1)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    constexpr bool operator==(const Color4F&) const = default;
    Color4B toColor4B() const {
        // Clamping comes first because converting an out-of-range float to uint8_t is undefined.
        // Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1.0 stays 255.
        auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return {q(r), q(g), q(b), q(a)};
    }
};

} // namespace eng
