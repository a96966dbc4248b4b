#pragma once
// The geometry of strokes: points on Bezier curves, the control points of a
// smooth line through given points, and the reduction of a finger's path to the
// few key points that carry its shape.
#include "engine/math.h"

#include <vector>

namespace stroke {

eng::Vec2 cubicPoint(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                     const eng::Vec2& p3, float t);

// The two cubic controls a smooth line gets at `point` between `previous` and
// `next`: `before` ends the curve arriving at the point, `after` starts the one
// leaving it. A tension of 0 follows the turn: none up to 15 degrees, a third
// from 135 degrees.
struct Controls {
    eng::Vec2 before, after;
};
Controls controlPoints(const eng::Vec2& previous, const eng::Vec2& point, const eng::Vec2& next,
                       float tension);
// The turn at `point` in degrees (0: straight on, 180: straight back).
float turnDegrees(const eng::Vec2& previous, const eng::Vec2& point, const eng::Vec2& next);

// Keeps the first point, one point per bend (the sharpest of a walk that has
// turned by more than 5 degrees over more than 10 pixels), and the last point.
std::vector<eng::Vec2> keyPoints(const std::vector<eng::Vec2>& points);

} // namespace stroke
