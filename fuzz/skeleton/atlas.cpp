// Any bytes as atlas text, then every picture made into attachments as a skeleton would.
#include "skeleton/atlas.h"

#include "engine/log.h"
#include "skeleton/attachment.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The picture size handed to the parser depends only on the path length, so an input gives the
// same result on each run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet =
        (eng::setLogSink([](eng::LogLevel, std::string_view, std::string_view) {}), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // No picture is opened: the page gets a null texture, a width equal to the length of its path
    // and a height of 7.
    auto atlas = skel::Atlas::parse(text, "folder", [](const std::string& path) {
        return skel::PageTexture{nullptr, static_cast<int>(path.size()), 7};
    });
    if (!atlas) return 0;
    float sum = 0;
    for (const skel::AtlasRegion& region : atlas->regions()) {
        skel::RegionAttachment quad(region.name);
        quad.setRegion(region.texture);
        quad.setPlacement(1, 2, 30, 1, -1, region.originalWidth, region.originalHeight);
        skel::MeshAttachment mesh(region.name);
        // Three u,v pairs, the corners (0,0), (1,0) and (1,1); index 3 below reads the second
        // pair's v.
        mesh.setRegionUVs({0, 0, 1, 0, 1, 1});
        mesh.setRegion(region.texture);
        sum += quad.offsets()[0] + quad.uvs()[7] + mesh.uvs()[3];
        (void)atlas->findRegion(region.name);
    }
    // Comparing the sum keeps the float reads in use.
    return sum == 12345.0f ? 1 : 0;
}
