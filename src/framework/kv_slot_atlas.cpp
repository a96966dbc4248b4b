/*
 * Writes the text of an atlas with one page and one region that covers the whole picture, ready
 * for the atlas parser.
 */
#include "framework/kv_slot_atlas.h"

#include <cstdio>

namespace {

// "%f" as the packer writes sizes.
std::string number(float v) {
    // Large enough for any finite float: the longest has a sign, 39 digits, a point and six
    // decimals.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(v));
    return buffer;
}

} // namespace

std::string slotAtlasText(const std::string& imageFile, const std::string& pixelFormat, float width,
                          float height, bool flipY) {
    // Built in a growing string: the picture's path may be of any length.
    std::string text;
    text.reserve(imageFile.size() + pixelFormat.size() + 200);
    text += '\n';
    text += imageFile;
    text += "\nformat: ";
    text += pixelFormat;
    text += "\nfilter: Linear,Linear\nrepeat: none\n";
    text += kSlotRegionName;
    text += "\n  rotate: false\n  xy: 0, 0\n";
    text += "  size: " + number(width) + ", " + number(height) + "\n";
    if (!flipY) {
        text += "  orig: " + number(width) + ", " + number(height) + "\n";
        text += "  offset: 0, 0\n  index: -1\n";
    } else {
        // A 64 x 32 picture gets an original size of 64, -32 and an offset of 0, -32, while the
        // size line keeps the positive height.
        text += "  orig: " + number(width) + ", " + number(-height) + "\n";
        text += "  offset: 0, " + number(-height) + "\n  index: -1\n";
    }
    return text;
}
