/*
 * Draws one shape with an optional label, filling the picture up to a margin; the label's text can
 * also choose the colour.
 */
#include "core/placeholder.h"

#include <algorithm>

namespace assetgen {

void drawPlaceholder(Picture& p, const PlaceholderStyle& s) {
    Color base = s.autoColor ? colorForName(s.label) : s.color;
    Style style = softStyle(base, s.outline);
    // An outline is drawn half outside its path, so a margin of 2 and an outline of 2 inset the
    // path by 3 pixels, which keeps the margin itself clear.
    double m = s.margin + s.outline / 2;
    double w = p.width() - 2 * m, h = p.height() - 2 * m;
    double cx = p.width() / 2.0, cy = p.height() / 2.0;
    double r = std::min(w, h) / 2;
    switch (s.shape) {
    case Shape::Box:
        p.rect(m, m, w, h, style);
        break;
    case Shape::Round:
        p.roundedRect(m, m, w, h, std::min(w, h) * 0.18, style);
        break;
    case Shape::Pill:
        p.roundedRect(m, m, w, h, std::min(w, h) / 2, style);
        break;
    case Shape::Circle:
        p.ellipse(cx, cy, w / 2, h / 2, style);
        break;
    case Shape::Star:
        p.star(cx, cy, r, r * 0.45, 5, style);
        break;
    case Shape::Heart:
        p.heart(cx, cy + r * 0.1, r * 2, style);
        break;
    }
    if (s.showLabel && !s.label.empty()) {
        double boxH = std::min(h * 0.5, 40.0);
        p.fitText(s.label, m + w * 0.1, cy - boxH / 2, w * 0.8, boxH, 22, palette::ink);
    }
}

} // namespace assetgen
