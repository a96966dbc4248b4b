// The common area: what every room shares. For now the bitmap font every
// dialog text is set in, and the TrueType fonts layouts name.
#include "pack/area_registry.h"

ASSETGEN_AREA(common) {
    // The owner font: labels are set in it at 48 pixels and scaled down.
    assetgen::BitmapFontRecipe owner;
    owner.pixelSize = 48;
    pack.bitmapFont("fonts/bmfont.fnt", owner);
    pack.fontFile("fonts/DejaVuSans.ttf", "DejaVuSans.ttf");
    pack.fontFile("fonts/DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
}
