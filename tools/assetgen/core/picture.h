#pragma once
// Drawing placeholder art on cairo: flat shapes, gradients, outlines and small
// text, into a transparent picture. Coordinates are pixels, y downwards.
// Drawing is deterministic: the same calls give the same pixels.
#include "core/color.h"
#include "core/font_library.h"
#include "core/image.h"

#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace assetgen {

struct Point {
    double x = 0, y = 0;
};

struct Fill {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    Color from, to;
    // Linear: the direction in degrees, 90 running from the top down to the bottom.
    double angle = 90;

    static Fill none() { return {}; }
    static Fill solid(Color c) { return {Kind::Solid, c, c, 90}; }
    static Fill linear(Color start, Color end, double angle = 90) {
        return {Kind::Linear, start, end, angle};
    }
    // From the centre of the shape out to its edge.
    static Fill radial(Color centre, Color edge) { return {Kind::Radial, centre, edge, 0}; }
};

struct Stroke {
    Color color = palette::ink;
    double width = 0; // 0: no outline
};

struct Style {
    Fill fill;
    Stroke stroke;
};

// A shape filled with a top-to-bottom gradient of the colour and outlined in a
// darker tone: the usual look of placeholder art.
Style softStyle(Color base, double outline = 2);

enum class Align { Left, Center, Right };

class Picture {
  public:
    // `fonts` may be null; text is then skipped.
    Picture(int width, int height, FontLibrary* fonts);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The cairo context, for drawing the helpers do not offer.
    cairo_t* context() { return cr_; }

    void clear(Color color);
    void rect(double x, double y, double w, double h, const Style& style);
    void roundedRect(double x, double y, double w, double h, double radius, const Style& style);
    void ellipse(double cx, double cy, double rx, double ry, const Style& style);
    void circle(double cx, double cy, double r, const Style& style) {
        ellipse(cx, cy, r, r, style);
    }
    void polygon(const std::vector<Point>& points, const Style& style);
    void star(double cx, double cy, double outer, double inner, int points, const Style& style);
    void heart(double cx, double cy, double size, const Style& style);
    void line(double x0, double y0, double x1, double y1, const Stroke& stroke);
    // Makes an ellipse fully transparent again (to cut holes and crescents).
    void erase(double cx, double cy, double rx, double ry);

    // Text centred vertically on `y`, aligned on `x`, at a pixel size.
    void text(std::string_view text, double x, double y, double size, Color color,
              Align align = Align::Center, FontStyle style = FontStyle::Regular);
    // Text centred in a box, shrunk until it fits the box's width (never larger
    // than `maxSize`, never smaller than 6 pixels).
    void fitText(std::string_view text, double x, double y, double w, double h, double maxSize,
                 Color color, FontStyle style = FontStyle::Regular);

    // The pixels, with straight alpha.
    Image toImage() const;

  private:
    void paint(const Style& style);

    int width_, height_;
    FontLibrary* fonts_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace assetgen
