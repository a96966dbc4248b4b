#pragma once
// Which pixels a convex polygon covers, the one rule every kernel shares.
//
// A pixel is covered when its centre lies inside, with the left and top edges
// inside and the right and bottom edges outside. Every edge crossing is computed
// from the edge's end points taken top to bottom, so two triangles sharing an
// edge split its pixels without a gap or a double visit, and a quad drawn whole
// covers exactly the pixels of its two triangles.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng::raster {

struct Point2d {
    double x = 0, y = 0;
};

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelBox intersect(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// The first pixel whose centre is at or after `edge`.
inline int firstCentreAtOrAfter(double edge) {
    double v = std::ceil(edge - 0.5);
    return v < -1e9 ? -1000000000 : (v > 1e9 ? 1000000000 : int(v));
}

// Rows (and the columns of an axis-aligned rectangle) whose centres lie in [lo, hi).
inline PixelBox pixelsOfRect(double x0, double y0, double x1, double y1) {
    return {firstCentreAtOrAfter(std::min(x0, x1)), firstCentreAtOrAfter(std::min(y0, y1)),
            firstCentreAtOrAfter(std::max(x0, x1)), firstCentreAtOrAfter(std::max(y0, y1))};
}

inline PixelBox pixelsOfPolygon(const Point2d* pts, int n) {
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
        y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
    }
    // Columns: conservative (a span never reaches past these).
    return {firstCentreAtOrAfter(x0), firstCentreAtOrAfter(y0), firstCentreAtOrAfter(x1) + 1,
            firstCentreAtOrAfter(y1)};
}

// Calls fn(row, x0, x1) for every row in [rowBegin, rowEnd) that the convex polygon
// (n <= 4 points, in order around it) covers, x1 exclusive, clipped to [clipX0, clipX1).
template <class Fn>
void forEachSpan(const Point2d* pts, int n, int rowBegin, int rowEnd, int clipX0, int clipX1,
                 Fn&& fn) {
    struct Edge {
        double x0, y0, dxdy, y1;
    };
    Edge edges[4];
    int count = 0;
    double top = pts[0].y, bottom = pts[0].y;
    for (int i = 0; i < n; ++i) {
        Point2d a = pts[i], b = pts[(i + 1) % n];
        top = std::min(top, a.y);
        bottom = std::max(bottom, a.y);
        if (a.y == b.y) continue; // horizontal: only its neighbours matter
        if (a.y > b.y || (a.y == b.y && a.x > b.x)) std::swap(a, b);
        edges[count++] = {a.x, a.y, (b.x - a.x) / (b.y - a.y), b.y};
    }
    int first = std::max(rowBegin, firstCentreAtOrAfter(top));
    int last = std::min(rowEnd, firstCentreAtOrAfter(bottom));
    for (int row = first; row < last; ++row) {
        double yc = row + 0.5;
        double left = 0, right = 0;
        int hits = 0;
        for (int e = 0; e < count; ++e) {
            const Edge& edge = edges[e];
            if (yc < edge.y0 || yc >= edge.y1) continue;
            double x = edge.x0 + (yc - edge.y0) * edge.dxdy;
            if (hits == 0)
                left = right = x;
            else
                left = std::min(left, x), right = std::max(right, x);
            ++hits;
        }
        if (hits < 2) continue;
        int x0 = std::max(clipX0, firstCentreAtOrAfter(left));
        int x1 = std::min(clipX1, firstCentreAtOrAfter(right));
        if (x1 > x0) fn(row, x0, x1);
    }
}

} // namespace eng::raster
