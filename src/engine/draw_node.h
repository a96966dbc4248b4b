#pragma once
// Shapes drawn in code, for debugging and simple effects: dots, segments, lines,
// rectangles, polygons, circles, triangles. Every call adds triangles in the
// node's space with a colour (components 0..1, straight); clear() drops them.
// Polygons are filled as fans, so they should be convex.
#include "engine/blend.h"
#include "engine/node.h"
#include "engine/render_command.h"

#include <cstdint>
#include <vector>

namespace eng {

class DrawNode : public Node {
  public:
    static DrawNode* create(float lineWidth = 1);

    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawPoint(const Vec2& position, float size, const Color4F& color);
    // A band `radius` wide on each side, with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A segment of the node's line width.
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    // `angle` turns the first segment (radians); `toCentre` adds a spoke.
    void drawCircle(const Vec2& centre, float radius, float angle, int segments, bool toCentre,
                    const Color4F& color);
    void drawSolidCircle(const Vec2& centre, float radius, float angle, int segments,
                         const Color4F& color);
    void clear();

    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float width) { lineWidth_ = width; }
    const BlendFunc& blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    size_t vertexCount() const { return vertices_.size(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

  private:
    Color4B shade(const Color4F& color) const;
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Color4B color);
    void addFan(const std::vector<Vec2>& points, Color4B color);

    float lineWidth_ = 1;
    BlendFunc blend_ = BlendFunc::premultipliedAlpha();
    std::vector<Vertex> vertices_; // three per triangle
};

} // namespace eng
