/*
 * Builds small maps as XML text, loads them through TiledMap and checks both the parsed data and
 * the drawn pixels. The fixture writes a four-tile picture into a temporary folder and caches it
 * before a test body runs. The map text names that picture without a folder, so the folder is
 * handed over with the XML or follows from the path of the map file. Map rows count from the top
 * while node positions have y up, and several expected values rest on that difference.
 */
#include "draw_fixtures.h"
#include "engine/base64.h"
#include "engine/texture_cache.h"
#include "engine/tiled_map.h"
#include "engine_fixture.h"
#include "render_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using drawtest::picture;
using eng::Color4B;
using eng::RefPtr;
using eng::TiledMap;

// Four 2 x 2 tiles in a row, each a colour, with a left half darker so flips show.
const Color4B kTile[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
// x is the column inside the tile, 0 or 1; both rows look alike, so no y is needed. Tile 0 gives
// (127, 0, 0, 255) at column 0 and (255, 0, 0, 255) at column 1.
Color4B tilePixel(int tile, int x) {
    Color4B c = kTile[tile];
    if (x == 0) c = {uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), 255};
    return c;
}

class TiledMapTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Image tiles = picture(8, 2, [](int x, int) { return tilePixel(x / 2, x % 2); });
        ASSERT_TRUE(drawtest::writePicture(dir.file("tiles.png"), tiles));
        // Pixels are compared exactly, so sampling must not blend neighbouring texels.
        eng::TextureCache::instance()
            .addImage(dir.file("tiles.png"))
            ->setFilter(eng::TextureFilter::Nearest);
    }
    void TearDown() override {
        // The cache is shared by the whole process, so the entry is dropped under the same full
        // path it was added with.
        eng::TextureCache::instance().removeTextureForKey(dir.file("tiles.png"));
        EngineTest::TearDown();
    }
    std::string map(const std::string& tileset, const std::string& layers,
                    const std::string& extra = "") {
        return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"3\" "
               "height=\"2\" tilewidth=\"2\" tileheight=\"2\">" +
               tileset + layers + extra + "</map>";
    }
    // With firstgid 1, gid n shows kTile[n - 1], and gid 0 means no tile.
    static std::string inlineTileset() {
        return "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"2\" tileheight=\"2\" "
               "tilecount=\"4\" "
               "columns=\"4\"><image source=\"tiles.png\" width=\"8\" height=\"2\"/></tileset>";
    }
    testsupport::TempDir dir;
};

// 2147483652 is 2^31 + 4: the top bit marks the horizontal flip and the rest is gid 4.
TEST_F(TiledMapTest, CsvLayersDrawTheirTilesTopRowFirstWithFlips) {
    // Row 0 (top): tiles 1, 2, 3; row 1: empty, tile 4 flipped horizontally, tile 1.
    const std::string layer = "<layer name=\"ground\" width=\"3\" height=\"2\"><data "
                              "encoding=\"csv\">\n1,2,3,\n0,2147483652,1\n"
                              "</data></layer>";
    RefPtr<TiledMap> m = TiledMap::createWithXml(map(inlineTileset(), layer), dir.str() + "/");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->mapSize(), eng::Size(3, 2));
    EXPECT_EQ(m->tileSize(), eng::Size(2, 2));
    EXPECT_EQ(m->contentSize(), eng::Size(6, 4));
    ASSERT_EQ(m->layers().size(), 1u);
    eng::TiledLayer* ground = m->layer("ground");
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->tileGidAt(2, 0), 3u);
    EXPECT_EQ(ground->tileGidAt(1, 1) & eng::TiledLayer::kGidMask, 4u);
    EXPECT_EQ(ground->tileGidAt(7, 7), 0u);
    // The map is 4 high and its top row 2 high, so with y up the lower edge of that row is at 4 -
    // 2 = 2.
    EXPECT_EQ(ground->positionAt(0, 0), eng::Vec2(0, 2));

    eng::Image out = drawtest::renderTree(m.get(), 6, 4);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(out.pixel(x, 0), tilePixel(x / 2, x % 2)) << x;
    }
    EXPECT_EQ(out.pixel(0, 3).a, 0);             // no tile
    EXPECT_EQ(out.pixel(2, 3), tilePixel(3, 1)); // flipped: the dark half on the right
    EXPECT_EQ(out.pixel(3, 3), tilePixel(3, 0));
    EXPECT_EQ(out.pixel(4, 2), tilePixel(0, 0));

    // The gid comes first, then column and row: gid 2 fills the empty cell at column 0, row 1. The
    // layer has been drawn once already, so the second render shows that later edits reach the
    // drawing.
    ground->setTileGid(2, 0, 1);
    ground->removeTileAt(2, 1);
    out = drawtest::renderTree(m.get(), 6, 4);
    EXPECT_EQ(out.pixel(1, 3), tilePixel(1, 1));
    EXPECT_EQ(out.pixel(4, 2).a, 0);
}

TEST_F(TiledMapTest, Base64DataPlainAndCompressedReadTheSame) {
    const std::vector<uint32_t> gids = {1, 2, 3, 4, 0, 1};
    std::vector<unsigned char> raw;
    // Layer data holds gids as 32-bit little-endian numbers: gid 2 becomes the bytes 2, 0, 0, 0,
    // and six gids make 24 bytes.
    for (uint32_t g : gids)
        for (int b = 0; b < 4; ++b)
            raw.push_back(uint8_t(g >> (8 * b)));
    // compress needs room for the worst case and then sets packedSize to the real length; without
    // the later resize, unused bytes would be encoded too.
    std::vector<unsigned char> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())), Z_OK);
    packed.resize(packedSize);
    // None of the three layers states a size, so their cells must be laid out by the map's own 3 x
    // 2.
    const std::string plain = "<layer name=\"a\"><data encoding=\"base64\">" +
                              eng::encodeBase64(raw.data(), raw.size()) + "</data></layer>";
    const std::string zipped =
        "<layer name=\"b\"><data encoding=\"base64\" compression=\"zlib\">\n  " +
        eng::encodeBase64(packed.data(), packed.size()) + "\n</data></layer>";
    // A tile element without a gid counts as 0.
    const std::string tiles =
        "<layer name=\"c\"><data><tile gid=\"1\"/><tile gid=\"2\"/><tile gid=\"3\"/>"
        "<tile gid=\"4\"/><tile/><tile gid=\"1\"/></data></layer>";
    RefPtr<TiledMap> m =
        TiledMap::createWithXml(map(inlineTileset(), plain + zipped + tiles), dir.str() + "/");
    ASSERT_TRUE(m);
    for (const char* name : {"a", "b", "c"}) {
        eng::TiledLayer* l = m->layer(name);
        ASSERT_TRUE(l) << name;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(l->tileGidAt(i % 3, i / 3), gids[size_t(i)]) << name << " " << i;
    }
    EXPECT_EQ(m->layer("b")->localZOrder(), 1); // layers stack in file order
}

TEST_F(TiledMapTest, ExternalTilesetsObjectsPropertiesAndLayerSettings) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // map reads it. It states no column count; the 4 expected below has to come from the widths, 8
    // / 2.
    std::ofstream(dir.file("set.tsx"))
        << "<?xml version=\"1.0\"?><tileset name=\"ext\" tilewidth=\"2\" tileheight=\"2\" "
           "spacing=\"0\" margin=\"0\"><image source=\"tiles.png\" width=\"8\" "
           "height=\"2\"/></tileset>";
    const std::string xml =
        map("<tileset firstgid=\"1\" source=\"set.tsx\"/>",
            "<layer name=\"top\" opacity=\"0.5\" visible=\"0\" offsetx=\"1\" offsety=\"2\">"
            "<properties><property name=\"kind\" value=\"deco\"/></properties>"
            "<data encoding=\"csv\">4,4,4,4,4,4</data></layer>",
            "<properties><property name=\"music\" value=\"bgm\"/></properties>"
            "<objectgroup name=\"spots\"><object name=\"door\" type=\"exit\" x=\"1\" y=\"0\" "
            "width=\"2\" "
            "height=\"1\"><properties><property name=\"to\" value=\"P015\"/></properties></object>"
            "</objectgroup>");
    std::ofstream(dir.file("m.tmx")) << xml;
    RefPtr<TiledMap> m = TiledMap::create(dir.file("m.tmx"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->tilesets().size(), 1u);
    EXPECT_EQ(m->tilesets()[0].name, "ext");
    EXPECT_EQ(m->tilesets()[0].columns, 4);
    EXPECT_EQ(m->property("music"), "bgm");
    EXPECT_EQ(m->property("none"), "");
    eng::TiledLayer* top = m->layer("top");
    // 0.5 * 255 = 127.5, rounded up.
    EXPECT_EQ(top->opacity(), 128);
    EXPECT_FALSE(top->isVisible());
    // offsety points down in the file, so 2 turns into -2 with y up.
    EXPECT_EQ(top->position(), eng::Vec2(1, -2));
    EXPECT_EQ(top->properties().at("kind"), "deco");
    const eng::TiledObjectGroup* spots = m->objectGroup("spots");
    ASSERT_TRUE(spots);
    const eng::TiledObject* door = spots->object("door");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->type, "exit");
    EXPECT_EQ(door->rect, eng::Rect(1, 3, 2, 1)); // y up: 4 - 0 - 1
    EXPECT_EQ(door->properties.at("to"), "P015");
    EXPECT_EQ(m->objectGroup("none"), nullptr);
    top->setVisible(true);
    // Moved by (1, -2), the layer covers x 1 to 7 and y -2 to 2. Row 4 of a 6-high image is y 1 to
    // 2 from the bottom, so this pixel lies inside the layer.
    EXPECT_EQ(drawtest::renderTree(m.get(), 8, 6).pixel(2, 4).a, 128);
}

TEST_F(TiledMapTest, BrokenMapsAreRefused) {
    testsupport::LogCapture log;
    const std::string folder = dir.str() + "/";
    EXPECT_EQ(TiledMap::create(dir.file("none.tmx")), nullptr);
    EXPECT_EQ(TiledMap::createWithXml("not xml", folder), nullptr);
    EXPECT_EQ(TiledMap::createWithXml("<map orientation=\"isometric\" width=\"1\" height=\"1\" "
                                      "tilewidth=\"2\" tileheight=\"2\"/>",
                                      folder),
              nullptr);
    EXPECT_TRUE(log.contains("isometric maps are not supported"));
    EXPECT_EQ(
        TiledMap::createWithXml(map("<tileset firstgid=\"1\" tilewidth=\"2\" tileheight=\"2\">"
                                    "<image source=\"lost.png\"/></tileset>",
                                    ""),
                                folder),
        nullptr);
    EXPECT_TRUE(log.contains("cannot be loaded"));
    // The text passes as base64 but is no zlib stream, so loading fails only at the inflating
    // step.
    EXPECT_EQ(
        TiledMap::createWithXml(map(inlineTileset(), "<layer name=\"x\"><data encoding=\"base64\" "
                                                     "compression=\"zlib\">AAAA</data></layer>"),
                                folder),
        nullptr);
    EXPECT_TRUE(log.contains("cannot be inflated"));
    // This asks for nearly 10^10 cells, more than a 32-bit count can hold.
    EXPECT_EQ(TiledMap::createWithXml("<map width=\"99999\" height=\"99999\" tilewidth=\"2\" "
                                      "tileheight=\"2\"/>",
                                      folder),
              nullptr);
}

} // namespace
