/*
 * Draws a sprite partly, according to a percentage, either as a bar or as a radial sweep around a
 * midpoint. The sprite supplies the quad, texture state and size, while colour and opacity come
 * from the timer itself. draw() works in a unit square laid over the sprite, and vertexAt() maps
 * each point of it to a position and texture coordinate, so the picture is cut off rather than
 * squeezed. The setters only store clamped values, which draw() reads afresh each time.
 */
#include "engine/progress_timer.h"

#include "engine/log.h"
#include "engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5f, 0.5f});
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createAutoreleased(new ProgressTimer,
                              [&](ProgressTimer* t) { return t->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        ENG_WARN("ProgressTimer", "a progress timer needs a sprite");
        return false;
    }
    if (!Node::init()) return false;
    setSprite(sprite);
    // Colour and opacity are copied once, here. A sprite given later through setSprite() changes
    // the size but not the tint.
    setColor(sprite->color());
    setOpacity(sprite->opacity());
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) return;
    sprite_ = sprite;
    setContentSize(sprite->contentSize());
}

void ProgressTimer::setPercentage(float percent) {
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // Staying inside the unit square keeps the distances from the midpoint to the sides in draw()
    // from going negative.
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
}

// u is a fraction along the bottom edge (x) and the left edge (y): {0, 0} is bl and {1, 1} the
// corner opposite. The quad's own vertex colours are ignored.
Vertex ProgressTimer::vertexAt(const Quad& q, Vec2 u, Color4B color) const {
    // The sprite's quad is a parallelogram in position and texture: bl, br and tl span it.
    Vertex v;
    v.position = q.bl.position + (q.br.position - q.bl.position) * u.x +
                 (q.tl.position - q.bl.position) * u.y;
    v.texCoord = q.bl.texCoord + (q.br.texCoord - q.bl.texCoord) * u.x +
                 (q.tl.texCoord - q.bl.texCoord) * u.y;
    v.color = color;
    return v;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!sprite_ || percentage_ <= 0 || sprite_->textureRect().size.empty()) return;
    const Quad q = sprite_->quad();
    const Color3B c = displayedColor();
    const uint8_t a = displayedOpacity();
    // The colour is multiplied by the opacity only when the sprite says its RGB carries opacity;
    // otherwise alpha travels separately.
    const Color4B color = sprite_->isOpacityModifyRGB()
                              ? Color4B{mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a}
                              : Color4B{c.r, c.g, c.b, a};
    DrawState state = sprite_->drawState();
    const float alpha = percentage_ / 100.0f;

    if (type_ == Type::Bar) {
        const Vec2 r = barChangeRate_;
        // A rate of 1 makes an axis grow from nothing to full, and 0 keeps it full. At 25 percent
        // with rate {1, 0}, half is {0.125, 0.5}.
        const Vec2 half{((1 - r.x) + alpha * r.x) / 2, ((1 - r.y) + alpha * r.y) / 2};
        Vec2 lo = midpoint_ - half, hi = midpoint_ + half;
        // Kept inside the picture by moving the part, not shrinking it.
        if (lo.x < 0) hi.x -= lo.x, lo.x = 0;
        if (hi.x > 1) lo.x -= hi.x - 1, hi.x = 1;
        if (lo.y < 0) hi.y -= lo.y, lo.y = 0;
        if (hi.y > 1) lo.y -= hi.y - 1, hi.y = 1;
        Quad part;
        part.bl = vertexAt(q, {lo.x, lo.y}, color);
        part.br = vertexAt(q, {hi.x, lo.y}, color);
        part.tl = vertexAt(q, {lo.x, hi.y}, color);
        part.tr = vertexAt(q, {hi.x, hi.y}, color);
        renderer.addQuad(globalZOrder(), nodeToWorld, part, state);
        return;
    }

    // At full circle the end ray would point back to twelve o'clock, so the plain quad is drawn,
    // with its colours replaced by the timer's.
    if (alpha >= 1) {
        Quad whole = q;
        whole.tl.color = whole.bl.color = whole.tr.color = whole.br.color = color;
        renderer.addQuad(globalZOrder(), nodeToWorld, whole, state);
        return;
    }
    // A fan around the midpoint: from twelve o'clock along the edge, corner by corner,
    // to where the angle of the percentage meets the edge.
    const Vec2 m = midpoint_;
    const float sign = reverse_ ? -1.0f : 1.0f;
    auto angleOf = [&](Vec2 p) { // clockwise from up (counter-clockwise when reversed), 0..2pi
        // Passing x before y makes zero point up and angles grow clockwise. From a centred
        // midpoint, corner {1, 1} lies at pi/4 and {1, 0} at 3pi/4.
        float t = std::atan2(sign * (p.x - m.x), p.y - m.y);
        if (t < 0) t += 2 * kPi;
        return t;
    };
    const Vec2 corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}}; // clockwise from top-right
    std::vector<Vec2> edge{{m.x, 1}};
    for (int i = 0; i < 4; ++i)
        edge.push_back(corners[reverse_ ? 3 - i : i]);
    // At 25 percent this is pi/2. With a centred midpoint and no reversal, the points are the
    // midpoint, {0.5, 1}, {1, 1} and the ray's end {1, 0.5}, giving two triangles.
    const float end = alpha * 2 * kPi;
    std::vector<Vec2> points{m};
    for (const Vec2& p : edge) {
        if (p == edge.front() || angleOf(p) < end) points.push_back(p);
    }
    // Where the ray at the end angle leaves the unit square.
    const Vec2 d{sign * std::sin(end), std::cos(end)};
    // The nearest side in the ray's direction wins. Components close to zero are skipped to avoid
    // dividing by them; d has length 1, so at least one side is always tested.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - m.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - m.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
    points.push_back(m + d * t);

    std::vector<Vertex> vertices;
    for (const Vec2& p : points)
        vertices.push_back(vertexAt(q, p, color));
    std::vector<uint16_t> indices;
    // Each triangle joins the midpoint, vertex 0, to two neighbouring edge points, so n vertices
    // give n - 2 triangles.
    for (uint16_t i = 1; size_t(i) + 1 < vertices.size(); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(uint16_t(i + 1));
    }
    renderer.addTriangles(globalZOrder(), nodeToWorld, vertices, indices, state);
}

} // namespace eng
