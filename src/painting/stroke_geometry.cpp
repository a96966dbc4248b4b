/*
 * Reduces a finger's path to key points and works out the cubic controls that join points
 * smoothly. Both rest on degreesBetween: controlPoints reaches it through turnDegrees, while
 * keyPoints uses it first to notice a bend and then to locate it.
 */
#include "painting/stroke_geometry.h"

#include <cmath>

namespace stroke {

namespace {

// The angle between two directions, 0 to 180 degrees.
float degreesBetween(const eng::Vec2& a, const eng::Vec2& b) {
    if (a.lengthSquared() == 0 || b.lengthSquared() == 0) return 0;
    return std::fabs(eng::radiansToDegrees(a.angleTo(b)));
}

} // namespace

eng::Vec2 cubicPoint(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                     const eng::Vec2& p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

float turnDegrees(const eng::Vec2& previous, const eng::Vec2& point, const eng::Vec2& next) {
    return degreesBetween(point - previous, next - point);
}

Controls controlPoints(const eng::Vec2& previous, const eng::Vec2& point, const eng::Vec2& next,
                       float tension) {
    if (tension == 0) {
        const float turn = turnDegrees(previous, point, next);
        tension = turn <= 15 ? 0 : turn >= 135 ? 1.0f / 3 : (turn - 15) / 90 / 3;
    }
    // The tension is split by distance, so the nearer neighbour gets the shorter handle: distances
    // 30 and 10 with tension 0.4 give k1 0.3 and k2 0.1. Both controls lie on one line through the
    // point, which avoids a kink there.
    const float d1 = point.distance(previous), d2 = next.distance(point);
    const float k1 = d1 + d2 > 0 ? tension * d1 / (d1 + d2) : 0;
    const float k2 = tension - k1;
    const eng::Vec2 span = previous - next;
    return {point + span * k1, point - span * k2};
}

std::vector<eng::Vec2> keyPoints(const std::vector<eng::Vec2>& points) {
    if (points.size() <= 2) return points;
    std::vector<eng::Vec2> keys{points.front()};
    size_t start = 0;
    float walked = 0;
    for (size_t i = start + 1; i < points.size(); ++i) {
        walked += points[i].distance(points[i - 1]);
        const eng::Vec2 first = points[start + 1] - points[start];
        const eng::Vec2 now = points[i] - points[start];
        // The start + 2 leaves an interior point to choose. For (0,0), (10,0), (10,10) the walk at
        // i = 2 is 20 long and turned by 45 degrees, so (10,0) becomes a key.
        if (i < start + 2 || walked <= 10 || degreesBetween(first, now) <= 5) continue;
        // The sharpest turn of the walk: the smallest angle between the
        // directions to a point's two neighbours.
        size_t sharpest = start + 1;
        float smallest = 1000;
        for (size_t j = start + 1; j < i; ++j) {
            const float a = degreesBetween(points[j - 1] - points[j], points[j + 1] - points[j]);
            if (a < smallest) {
                smallest = a;
                sharpest = j;
            }
        }
        keys.push_back(points[sharpest]);
        // The next walk starts where the bend was noticed, which can lie beyond the key just kept.
        start = i;
        walked = 0;
        if (start + 1 >= points.size()) break;
    }
    if (!(keys.back() == points.back())) keys.push_back(points.back());
    return keys;
}

} // namespace stroke
