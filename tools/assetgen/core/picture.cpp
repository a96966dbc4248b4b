/*
 * Draws shapes and text on an in-memory Cairo surface and hands the result over as an Image. The
 * shape methods lay a path in the shared context and pass it to paint, which fills it, strokes it
 * and clears it; line, erase and text draw by themselves and also leave no path behind. That empty
 * path is what keeps one shape out of the next, so a new method must keep to it. Changes of
 * operator or scale are wrapped in save and restore for the same reason.
 */
#include "core/picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {
namespace {
void setSource(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void addStop(cairo_pattern_t* p, double offset, const Color& c) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}
} // namespace

// An outline of 0 gives no stroke, since paint strokes only positive widths.
Style softStyle(Color base, double outline) {
    return {Fill::linear(base.lighter(0.35), base.darker(0.08)),
            Stroke{base.darker(0.45), outline}};
}

// Sizes below 1 are raised to 1, so 0 by -5 becomes a picture of one pixel. The font library is
// borrowed, not freed here, and may be null, in which case the text methods draw nothing.
Picture::Picture(int width, int height, FontLibrary* fonts)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), fonts_(fonts) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Without hinting, text widths grow in proportion to the font size. fitText relies on this
    // when it measures at one size and draws at another.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    // The context has taken its own copy of the options.
    cairo_font_options_destroy(options);
}

Picture::~Picture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Picture::clear(Color color) {
    cairo_save(cr_);
    // SOURCE replaces the pixels, alpha included. Under the default operator a transparent colour
    // would leave the old picture in place.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setSource(cr_, color);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

// Consumes the current path. The stroke is drawn after the fill and centred on the edge, so half
// its width covers the fill and half lies outside the shape.
void Picture::paint(const Style& style) {
    double x0, y0, x1, y1;
    // Measured from the path alone, so the stroke width does not stretch the gradient.
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_pattern_t* pattern = nullptr;
    switch (style.fill.kind) {
    case Fill::Kind::None:
        break;
    case Fill::Kind::Solid:
        setSource(cr_, style.fill.from);
        break;
    case Fill::Kind::Linear: {
        double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        double a = style.fill.angle * std::numbers::pi / 180;
        double dx = std::cos(a), dy = std::sin(a);
        // Half the box's extent along the direction.
        double half = (std::fabs(dx) * (x1 - x0) + std::fabs(dy) * (y1 - y0)) / 2;
        pattern = cairo_pattern_create_linear(cx - dx * half, cy - dy * half, cx + dx * half,
                                              cy + dy * half);
        break;
    }
    case Fill::Kind::Radial: {
        double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // Half the longer side; parts of the box beyond this circle take the end colour. The floor
        // of 1 keeps the circle usable for a box without extent.
        double r = std::max(x1 - x0, y1 - y0) / 2;
        pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(r, 1.0));
        break;
    }
    }
    if (pattern) {
        addStop(pattern, 0, style.fill.from);
        addStop(pattern, 1, style.fill.to);
        cairo_set_source(cr_, pattern);
    }
    // The path has to survive the fill, because the stroke uses it again.
    if (style.fill.kind != Fill::Kind::None) cairo_fill_preserve(cr_);
    // The context holds its own reference to the pattern, so ours can go before the stroke.
    if (pattern) cairo_pattern_destroy(pattern);
    if (style.stroke.width > 0) {
        setSource(cr_, style.stroke.color);
        cairo_set_line_width(cr_, style.stroke.width);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr_);
    }
    cairo_new_path(cr_);
}

void Picture::rect(double x, double y, double w, double h, const Style& style) {
    cairo_rectangle(cr_, x, y, w, h);
    paint(style);
}

void Picture::roundedRect(double x, double y, double w, double h, double radius,
                          const Style& style) {
    // At most half the shorter side: a box of 100 by 40 with radius 30 gets 20 and round ends.
    // Width and height must not be negative, since clamp needs an upper bound of at least 0.
    double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    const double pi = std::numbers::pi;
    // Keeps the first arc from being joined to an earlier point. Each later arc is joined to the
    // one before by a straight line, which makes the sides.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr_, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr_);
    paint(style);
}

void Picture::ellipse(double cx, double cy, double rx, double ry, const Style& style) {
    // A scale of zero cannot be inverted and would put the context into an error state that stops
    // all later drawing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    // The path outlives the restore, but the scale does not, so paint strokes the outline with an
    // even width instead of a stretched one.
    cairo_restore(cr_);
    paint(style);
}

void Picture::polygon(const std::vector<Point>& points, const Style& style) {
    if (points.size() < 2) return;
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    paint(style);
}

void Picture::star(double cx, double cy, double outer, double inner, int points,
                   const Style& style) {
    std::vector<Point> p;
    // Outer and inner corners alternate, starting at the top. Five points give 10 corners, 36
    // degrees apart; fewer than three are raised to three.
    int n = std::max(points, 3) * 2;
    for (int i = 0; i < n; ++i) {
        double a = -std::numbers::pi / 2 + i * std::numbers::pi / (n / 2);
        double r = (i % 2 == 0) ? outer : inner;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon(p, style);
}

void Picture::heart(double cx, double cy, double size, const Style& style) {
    double s = size / 2;
    // Starts at the bottom tip, curves up the left side to the notch, then mirrors that curve back
    // down the right.
    cairo_move_to(cr_, cx, cy + s * 0.9);
    cairo_curve_to(cr_, cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 1.0, cx, cy - s * 0.45);
    cairo_curve_to(cr_, cx + s * 0.9, cy - s * 1.0, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9);
    cairo_close_path(cr_);
    paint(style);
}

void Picture::line(double x0, double y0, double x1, double y1, const Stroke& stroke) {
    if (stroke.width <= 0) return;
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    setSource(cr_, stroke.color);
    cairo_set_line_width(cr_, stroke.width);
    // Round caps reach half the stroke width past both end points.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr_);
}

void Picture::erase(double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr_);
    // CLEAR makes the covered pixels transparent whatever the source colour. The restore below
    // brings the operator back; without it later shapes would erase too.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Picture::text(std::string_view text, double x, double y, double size, Color color, Align align,
                   FontStyle style) {
    cairo_font_face_t* face = fonts_ ? fonts_->cairoFace(style) : nullptr;
    if (!face || text.empty()) return;
    // Cairo needs a terminated string, which a string_view does not promise.
    std::string s(text);
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, s.c_str(), &ext);
    cairo_font_extents_t fext;
    cairo_font_extents(cr_, &fext);
    double left = x;
    if (align == Align::Center) left = x - ext.x_advance / 2;
    if (align == Align::Right) left = x - ext.x_advance;
    // Centres the line's height on y: with ascent 18, descent 6 and y 50 the baseline is 56, and
    // the line spans 38 to 62.
    double baseline = y + (fext.ascent - fext.descent) / 2;
    cairo_move_to(cr_, left, baseline);
    setSource(cr_, color);
    cairo_show_text(cr_, s.c_str());
    cairo_new_path(cr_);
}

void Picture::fitText(std::string_view s, double x, double y, double w, double h, double maxSize,
                      Color color, FontStyle style) {
    cairo_font_face_t* face = fonts_ ? fonts_->cairoFace(style) : nullptr;
    if (!face || s.empty()) return;
    std::string str(s);
    cairo_set_font_face(cr_, face);
    double size = std::min(maxSize, h * 0.8);
    cairo_set_font_size(cr_, 100);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, str.c_str(), &ext);
    // Measured at size 100, then scaled. For a box of 200 by 50, a maxSize of 60 and a measured
    // width of 500, the height allows 40 and the width 100 * 184 / 500 = 36.8, so 36.8 is used.
    if (ext.x_advance > 0) size = std::min(size, 100 * (w * 0.92) / ext.x_advance);
    // The floor of 6 comes last and wins, so long text in a narrow box may run past its sides.
    size = std::max(size, 6.0);
    text(s, x + w / 2, y + h / 2, size, color, Align::Center, style);
}

Image Picture::toImage() const {
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface_);
    Image out(width_, height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // Rows are found by the stride, which may exceed four bytes per pixel times the width.
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            // Cairo keeps premultiplied ARGB in native words; files want straight RGBA.
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint8_t* o = out.at(x, y);
            o[3] = static_cast<uint8_t>(a);
            // Fully transparent pixels hold no colour to recover, and dividing by their alpha
            // would fail.
            if (a == 0) {
                o[0] = o[1] = o[2] = 0;
                continue;
            }
            uint32_t c[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
            // Undoes the premultiplication, with a / 2 added to round to nearest: a channel of 64
            // at alpha 128 gives (16320 + 64) / 128 = 128.
            for (int i = 0; i < 3; ++i)
                o[i] = static_cast<uint8_t>(std::min<uint32_t>(255, (c[i] * 255 + a / 2) / a));
        }
    }
    return out;
}

} // namespace assetgen
