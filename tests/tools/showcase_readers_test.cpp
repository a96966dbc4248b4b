// The showcase files read back through our own readers without a complaint:
// what the generator writes is what the runtime expects.
#include "engine/plist.h"
#include "pack/area_registry.h"
#include "pack/pack.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

#include <gtest/gtest.h>

#include <map>

namespace {
using namespace assetgen;

// The files are generated on the first call and kept until the program ends, so the tests share
// one set of bytes and the returned reference stays valid.
const std::map<std::string, Bytes>& showcaseFiles() {
    static const std::map<std::string, Bytes> files = [] {
        std::map<std::string, Bytes> out;
        Pack pack;
        describeAreas(pack, "showcase");
        pack.produce([&](const std::string& p, const Bytes& b) { out[p] = b; });
        return out;
    }();
    return files;
}

// Returns a view into that lasting map, so nothing is copied. A path the generator did not write
// makes at() throw, which fails the test.
std::string_view text(const std::string& path) {
    const Bytes& b = showcaseFiles().at(path);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

TEST(ShowcaseReaders, TheSkeletonAndItsAtlasReadWithoutWarnings) {
    // Stands in for the page texture: the runtime only keeps it.
    struct PageStandIn : eng::Ref {};
    eng::RefPtr<eng::Ref> page = eng::RefPtr<eng::Ref>::adopt(new PageStandIn());
    // Answers every page name with the same object and a size of 256 by 256. It hands out a plain
    // pointer, so page must stay alive while the atlas is in use.
    auto loader = [&](const std::string&) { return skel::PageTexture{page.get(), 256, 256}; };
    std::string error;
    auto atlas = skel::Atlas::parse(text("showcase/skeleton.atlas"), "showcase", loader, &error);
    ASSERT_TRUE(atlas) << error;
    EXPECT_TRUE(atlas->warnings().empty()) << atlas->warnings()[0];
    ASSERT_EQ(atlas->pages().size(), 1u);
    // The atlas names its page relative to itself; the folder passed to parse is put in front.
    EXPECT_EQ(atlas->pages()[0].path, "showcase/skeleton.png");
    const skel::AtlasRegion* leg = atlas->findRegion("leg");
    ASSERT_TRUE(leg);
    EXPECT_TRUE(leg->rotate);
    const skel::AtlasRegion* head = atlas->findRegion("head");
    ASSERT_TRUE(head);
    // The head is stored trimmed, so its packed width is smaller than the width it had before
    // trimming.
    EXPECT_LT(head->width, head->originalWidth);

    // The reader works with the atlas through a pointer, so the atlas is parsed first and has to
    // outlive the reader.
    skel::SkeletonJson reader(atlas.get());
    auto data = reader.read(text("showcase/skeleton.json"));
    ASSERT_TRUE(data) << reader.error();
    EXPECT_TRUE(reader.warnings().empty()) << reader.warnings()[0];
    // These counts follow the showcase's description and must change along with it.
    EXPECT_EQ(data->bones().size(), 9u);
    EXPECT_EQ(data->slots().size(), 10u);
    EXPECT_EQ(data->skins().size(), 3u);
    EXPECT_EQ(data->animations().size(), 3u);
    for (const char* name : {"idle", "walk", "cheer"})
        EXPECT_TRUE(data->findAnimation(name)) << name;
    for (const char* name : {"step", "blink", "cheer"})
        EXPECT_TRUE(data->findEvent(name)) << name;
}

TEST(ShowcaseReaders, PlistsReadAsParticleFilesAndFrameLists) {
    for (const char* path : {"showcase/particle_file.plist", "showcase/particle_embedded.plist"}) {
        std::string error;
        eng::PlistValue p = eng::parsePlist(text(path), &error);
        ASSERT_TRUE(p.isDict()) << path << ": " << error;
        EXPECT_GT(p.getInt("maxParticles"), 0);
        EXPECT_FALSE(p.getString("textureFileName").empty());
    }
    eng::PlistValue embedded = eng::parsePlist(text("showcase/particle_embedded.plist"));
    EXPECT_EQ(embedded.getInt("emitterType"), 1);
    // This variant carries its picture as text inside the plist, in addition to the file name
    // checked in the loop.
    EXPECT_FALSE(embedded.getString("textureImageData").empty());
    eng::PlistValue sheet = eng::parsePlist(text("showcase/sheet.plist"));
    EXPECT_EQ(sheet["frames"].size(), 3u);
    // The size is one string in braces, not a pair of numbers, so it is compared as text.
    EXPECT_EQ(sheet["frames"]["sheet_moon.png"].getString("sourceSize"), "{80,80}");
    EXPECT_EQ(sheet["metadata"].getString("textureFileName"), "sheet.png");
}

} // namespace
