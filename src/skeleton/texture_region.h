#pragma once
// A picture inside a page texture: what a region or mesh attachment draws with.
#include "engine/ref.h"

namespace skel {

struct TextureRegion {
    // The page's renderer object (a texture, for the renderer), retained; null draws nothing.
    eng::RefPtr<eng::Ref> rendererObject;
    // The page size in texels; u, v × these give the picture's texel corners.
    int pageWidth = 0, pageHeight = 0;
    // Texture corners with v growing downwards: (u, v) top-left, (u2, v2) bottom-right, as stored.
    float u = 0, v = 0, u2 = 1, v2 = 1;
    // Stored turned 90 degrees counter-clockwise in the page.
    bool rotate = false;
    // The packed picture's size in its upright orientation, in texels.
    float width = 0, height = 0;
    // The picture's size before its transparent border was cut away, and where the packed
    // picture sits inside it: from the original's left and bottom edges.
    float originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;
    // The page's texels are stored premultiplied by alpha.
    bool premultipliedAlpha = false;

    // The whole of a picture of the given size, as the only thing on its page.
    static TextureRegion whole(eng::Ref* object, int width, int height) {
        TextureRegion r;
        r.rendererObject = object;
        r.pageWidth = width;
        r.pageHeight = height;
        r.width = r.originalWidth = static_cast<float>(width);
        r.height = r.originalHeight = static_cast<float>(height);
        return r;
    }
};

} // namespace skel
