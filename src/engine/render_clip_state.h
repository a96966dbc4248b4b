#pragma once
// Where draws may land in one target, shared by RenderContext and the backend.
#include "engine/pixman_compositor.h"
#include "engine/render_context.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace eng {

struct RenderContext::ClipState {
    raster::PixelBox bounds; // the whole target
    // bounds, narrowed by the scissor box and the innermost clip mask
    pixmanx::Region region;
    // clip masks in effect, innermost last, each already narrowed by the ones around it
    std::vector<pixmanx::Region> masks;

    struct Recording {
        std::vector<uint8_t> marks; // one byte per target pixel, rows as stored
        int width = 0;
        uint8_t threshold = 255;
        bool everyPixel = true;
        bool inverted = false;
    };
    std::optional<Recording> recording;

    // The library's view of the target's pixels, made again when they move.
    pixmanx::ImageRef targetImage;
    const uint8_t* targetData = nullptr;
    int targetWidth = 0, targetHeight = 0;

    pixman_image_t* target(Image& pixels) {
        if (!targetImage || pixels.data() != targetData || pixels.width() != targetWidth ||
            pixels.height() != targetHeight) {
            targetImage = pixmanx::wrap(pixels);
            targetData = pixels.data();
            targetWidth = pixels.width();
            targetHeight = pixels.height();
        }
        return targetImage.get();
    }
};

} // namespace eng
