#pragma once
// The standard look of placeholder art: a soft shape in a colour chosen from the
// item's name, outlined, with the name in small text so a person sees what is what.
#include "core/color.h"
#include "core/picture.h"

#include <string>

namespace assetgen {

enum class Shape { Box, Round, Circle, Star, Heart, Pill };

struct PlaceholderStyle {
    std::string label; // drawn in the middle; empty draws no text
    Shape shape = Shape::Round;
    bool autoColor = true; // colour from the label (or `color` when false)
    Color color = palette::rose;
    double margin = 2; // transparent border around the shape, in pixels
    double outline = 2;
    bool showLabel = true; // false: the label only chooses the colour
};

void drawPlaceholder(Picture& picture, const PlaceholderStyle& style);

} // namespace assetgen
