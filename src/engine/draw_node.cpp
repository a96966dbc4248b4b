/*
 * Turns shapes into one flat list of coloured triangles, three vertices apiece, and hands that
 * list to the renderer on each draw. The drawing calls add to the list, which lasts until clear(),
 * so a shape is computed once and drawn many times. Round and polygonal fills go through addFan(),
 * and outlines are built from drawSegment(). Colours are stored in the form blend_ asks for when
 * the shape is added, while draw() reads blend_ afresh, so the two have to agree.
 */
#include "engine/draw_node.h"

#include "engine/renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// A fan of 24 points makes 22 triangles, so a segment with its body and two round ends takes 46
// triangles, or 138 vertices.
constexpr int kDotSegments = 24;

// The angle is in radians. The first point is not repeated at the end, so callers that draw an
// outline close it themselves. Four segments at angle 0 and radius 1 give (1,0), (0,1), (-1,0),
// (0,-1). Fewer than three segments are raised to three, so the result is never empty.
std::vector<Vec2> circlePoints(Vec2 centre, float radius, float angle, int segments) {
    segments = std::max(3, segments);
    std::vector<Vec2> points;
    points.reserve(size_t(segments));
    for (int i = 0; i < segments; ++i) {
        const float a = angle + 2 * kPi * float(i) / float(segments);
        points.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    return points;
}
} // namespace

DrawNode* DrawNode::create(float lineWidth) {
    DrawNode* node = createNode<DrawNode>();
    if (node) node->lineWidth_ = lineWidth;
    return node;
}

Color4B DrawNode::shade(const Color4F& color) const {
    Color4B c = color.toColor4B();
    // Blending by source alpha multiplies the colour itself, so it is kept straight. Other blends
    // get it multiplied here: red 200 at alpha 128 is stored as about 100.
    if (blend_.src == gl::kSrcAlpha) return c;
    return {mulUn8(c.r, c.a), mulUn8(c.g, c.a), mulUn8(c.b, c.a), c.a};
}

void DrawNode::addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color) {
    vertices_.push_back({a, {}, color});
    vertices_.push_back({b, {}, color});
    vertices_.push_back({c, {}, color});
}

// The triangles all share the first point, so the outline must be convex, or at least wholly
// visible from that point, with its points in order around the edge. Five points give three
// triangles; fewer than three give none.
void DrawNode::addFan(const std::vector<Vec2>& points, Color4B color) {
    for (size_t i = 1; i + 1 < points.size(); ++i)
        addTriangle(points[0], points[i], points[i + 1], color);
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    addFan(circlePoints(position, radius, 0, kDotSegments), shade(color));
}

void DrawNode::drawPoint(const Vec2& position, float size, const Color4F& color) {
    const float h = size / 2;
    drawSolidRect(position - Vec2{h, h}, position + Vec2{h, h}, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    const Color4B c = shade(color);
    const Vec2 along = (to - from).normalized();
    const Vec2 side = Vec2{-along.y, along.x} * radius;
    // With both ends in one place there is no direction for a body, and the two circles alone make
    // a dot.
    if (along.lengthSquared() > 0) {
        addTriangle(from + side, from - side, to + side, c);
        addTriangle(to + side, from - side, to - side, c);
    }
    addFan(circlePoints(from, radius, 0, kDotSegments), c);
    addFan(circlePoints(to, radius, 0, kDotSegments), c);
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    drawSegment(from, to, lineWidth_ / 2, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 a = origin, b{destination.x, origin.y}, c = destination, d{origin.x, destination.y};
    drawLine(a, b, color);
    drawLine(b, c, color);
    drawLine(c, d, color);
    drawLine(d, a, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    // The corners go around the edge, as the fan needs; any two opposite corners will do, in
    // either order.
    addFan({origin, {destination.x, origin.y}, destination, {origin.x, destination.y}},
           shade(color));
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (points.size() < 2) return;
    if (fill.a > 0) addFan(points, shade(fill));
    // Drawn after the fill so that it lies on top, half its width on either side of the edge. The
    // modulo joins the last point to the first.
    if (borderWidth > 0 && border.a > 0)
        for (size_t i = 0; i < points.size(); ++i)
            drawSegment(points[i], points[(i + 1) % points.size()], borderWidth / 2, border);
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
    addFan(points, shade(color));
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    addTriangle(a, b, c, shade(color));
}

void DrawNode::drawCircle(const Vec2& centre, float radius, float angle, int segments,
                          bool toCentre, const Color4F& color) {
    std::vector<Vec2> points = circlePoints(centre, radius, angle, segments);
    for (size_t i = 0; i < points.size(); ++i)
        drawLine(points[i], points[(i + 1) % points.size()], color);
    if (toCentre) drawLine(centre, points[0], color);
}

void DrawNode::drawSolidCircle(const Vec2& centre, float radius, float angle, int segments,
                               const Color4F& color) {
    addFan(circlePoints(centre, radius, angle, segments), shade(color));
}

void DrawNode::clear() {
    vertices_.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (vertices_.empty()) return;
    const uint8_t opacity = displayedOpacity();
    DrawState state;
    state.blend = blend_;
    // Meshes take 16-bit indices: large drawings go in batches of whole triangles.
    constexpr size_t kBatch = 65535 / 3 * 3;
    std::vector<Vertex> batch;
    std::vector<uint16_t> indices;
    for (size_t start = 0; start < vertices_.size(); start += kBatch) {
        const size_t n = std::min(kBatch, vertices_.size() - start);
        batch.assign(vertices_.begin() + long(start), vertices_.begin() + long(start + n));
        // Opacity is applied to the batch copy, never to the stored vertices, or the drawing would
        // fade further with each frame. Multiplied colours scale in all four channels: red 100,
        // alpha 128 at opacity 128 becomes about 50 and 64.
        if (opacity != 255) {
            const bool straight = blend_.src == gl::kSrcAlpha; // colour kept, alpha scaled
            for (Vertex& v : batch)
                v.color = {straight ? v.color.r : mulUn8(v.color.r, opacity),
                           straight ? v.color.g : mulUn8(v.color.g, opacity),
                           straight ? v.color.b : mulUn8(v.color.b, opacity),
                           mulUn8(v.color.a, opacity)};
        }
        // Indices count from zero within each batch, matching the copied vertices and not the full
        // list.
        indices.resize(n);
        for (size_t i = 0; i < n; ++i)
            indices[i] = uint16_t(i);
        renderer.addTriangles(globalZOrder(), nodeToWorld, batch, indices, state);
    }
}

} // namespace eng
