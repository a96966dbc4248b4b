/*
 * Puts a complete skeleton rig on disk for each test and empties the caches around it, so that a
 * test loads real files and starts with none left over from the one before. The rig is kept as
 * text constants and a page painted in code; SetUp writes them into the fixture's own folder, and
 * json() and atlas() give the paths to load. Atlas text, painted page and the sizes in the
 * skeleton JSON describe the same regions, so a change to one has to be carried into the others.
 */
#pragma once
// A small rig written to a fresh folder for the skeleton node's tests: skeleton JSON, atlas and
// page picture, plus loose pictures to put into slots. Caches are emptied around every test.
//
// The page (64 x 64) holds the regions in solid colours:
//   body  red,   16 x 32 at (0, 0)
//   arm   green,  8 x 24, stored turned (24 x 8 in the page) at (16, 0)
//   head  blue,  16 x 16 at (40, 0)
//   head2 cyan,  16 x 16 at (40, 16)
//   cape  grey,  32 x 32 at (32, 32)
#include "engine/clock.h"
#include "engine/director.h"
#include "engine/image.h"
#include "engine/texture_cache.h"
#include "framework/kv_skeleton_data_cache.h"
#include "skeleton/texture_registry.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace frameworktest {

// The text begins with a line break, so the page name follows an empty line. The arm's size is
// given unturned, 8 x 24, though on the page it covers x 16 to 40 and y 0 to 8, right up to the
// head at x 40.
inline constexpr const char* kRigAtlas = R"(
girl.png
size: 64, 64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 16, 32
  orig: 16, 32
  offset: 0, 0
  index: -1
arm
  rotate: true
  xy: 16, 0
  size: 8, 24
  orig: 8, 24
  offset: 0, 0
  index: -1
head
  rotate: false
  xy: 40, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
head2
  rotate: false
  xy: 40, 16
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
cape
  rotate: false
  xy: 32, 32
  size: 32, 32
  orig: 32, 32
  offset: 0, 0
  index: -1
)";

// Bones: root; hip 20 above it; arm on the hip at (10, 10) turned 90 degrees; z 50 above root.
inline constexpr const char* kRig = R"({
"skeleton": {"spine": "3.6.53", "width": 40, "height": 80},
"bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "y": 20},
  {"name": "arm", "parent": "hip", "x": 10, "y": 10, "rotation": 90},
  {"name": "z", "parent": "root", "y": 50}
],
"slots": [
  {"name": "cape", "bone": "hip", "attachment": "cape"},
  {"name": "body", "bone": "hip", "attachment": "body"},
  {"name": "arm", "bone": "arm", "attachment": "arm"},
  {"name": "head", "bone": "z", "attachment": "head"},
  {"name": "hat", "bone": "z"},
  {"name": "box", "bone": "root", "attachment": "box"}
],
"skins": {
  "default": {
    "body": {"body": {"x": 0, "y": 16, "width": 16, "height": 32}},
    "arm": {"arm": {"x": 12, "y": 2, "rotation": -90, "scaleX": 1.5, "width": 8, "height": 24}},
    "head": {"head": {"x": 3, "y": 4, "rotation": 30, "width": 16, "height": 16},
             "head2": {"width": 16, "height": 16}},
    "cape": {"cape": {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
        "triangles": [0, 1, 2, 2, 3, 0], "vertices": [-16, -8, 16, -8, 16, 24, -16, 24],
        "hull": 4, "width": 32, "height": 32}},
    "box": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 4, 0, 0, 4]}}
  },
  "red": {
    "head": {"head": {"path": "head2", "width": 16, "height": 16}}
  }
},
"events": {"step": {"string": "left"}, "hit": {}},
"animations": {
  "walk": {
    "bones": {"hip": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 30}]}},
    "events": [{"time": 0.25, "name": "step"}, {"time": 0.75, "name": "step", "string": "right"}]
  },
  "idle": {
    "bones": {"hip": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 10}]}}
  },
  "wave": {
    "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 40}]}},
    "events": [{"time": 0.5, "name": "hit"}]
  },
  "blink": {
    "slots": {"head": {"attachment": [{"time": 0, "name": "head2"}, {"time": 0.5, "name": "head"}]}}
  }
}
})";

inline eng::Image solid(int w, int h, eng::Color4B c) {
    eng::Image image(w, h, true);
    image.fill(c);
    return image;
}

// Gives each region one flat colour, so a test can tell from a drawn pixel which region it came
// from.
inline eng::Image rigPage() {
    eng::Image page(64, 64, true);
    // Nothing is clipped here, so each rectangle has to fit the page; the cape just does, ending
    // at 32 + 32 = 64.
    auto fill = [&](int x0, int y0, int w, int h, eng::Color4B c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                page.setPixel(x, y, c);
    };
    fill(0, 0, 16, 32, {255, 0, 0, 255});
    fill(16, 0, 24, 8, {0, 255, 0, 255});
    fill(40, 0, 16, 16, {0, 0, 255, 255});
    fill(40, 16, 16, 16, {0, 255, 255, 255});
    fill(32, 32, 32, 32, {128, 128, 128, 255});
    return page;
}

// Writes girl.json, girl.atlas, girl.png and shirt.png (10 x 20, yellow) into the folder.
inline void writeRig(const testsupport::TempDir& dir) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test reads it.
    std::ofstream(dir.file("girl.json"), std::ios::binary) << kRig;
    std::ofstream(dir.file("girl.atlas"), std::ios::binary) << kRigAtlas;
    // A failed ASSERT leaves only this function, but as a fatal failure during SetUp it also keeps
    // GoogleTest from running the test body.
    ASSERT_TRUE(rigPage().saveToFile(dir.file("girl.png")));
    ASSERT_TRUE(solid(10, 20, {255, 255, 0, 255}).saveToFile(dir.file("shirt.png")));
}

// These are shared instances that outlive a test, so what one test loaded would otherwise still be
// held when the next one starts.
inline void clearSkeletonCaches() {
    KVSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::TextureCache::instance().removeAllTextures();
    skel::TextureRegistry::instance().clear();
}

class KVSkeletonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::Clock::instance().reset();
        eng::Director::instance().reset();
        clearSkeletonCaches();
        writeRig(dir);
    }
    // The folder is a member and is destroyed after TearDown, so the caches are emptied first.
    void TearDown() override {
        eng::Director::instance().reset();
        clearSkeletonCaches();
    }
    // An existing name is overwritten, so a test can replace girl.json with its own version before
    // loading it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }
    std::string json() const { return dir.file("girl.json"); }
    std::string atlas() const { return dir.file("girl.atlas"); }

    testsupport::TempDir dir;
};

} // namespace frameworktest
