// The painting area: the brushes the masked drawing layer stamps with.
//   pen/solid_32.png     a 32-pixel round brush with a soft rim (the layer's default pen)
//   pen/solid_brush.png  a round brush fading from its middle to nothing (the rooms'
//                        painting tools and the shower's wash)
#include "pack/area_registry.h"

ASSETGEN_AREA(painting) {
    using namespace assetgen;
    pack.picture("pen/solid_32.png", 32, 32, [](Picture& p) {
        p.circle(16, 16, 15, {Fill::radial(palette::white, palette::white.withAlpha(0.7)), {}});
    });
    pack.picture("pen/solid_brush.png", 32, 32, [](Picture& p) {
        p.circle(16, 16, 16, {Fill::radial(palette::white, palette::white.withAlpha(0)), {}});
    });
}
