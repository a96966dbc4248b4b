/*
 * Supplies a reference-counted dummy texture, a one-call JSON reader and a small rig given as two
 * matching texts. Parse kRigAtlas first and pass the atlas to readSkeleton along with kRig, so
 * that attachments can find their pictures. The texts are tied by region names: an attachment uses
 * its own name or its "path", as with the red skin's head, which names head-red. The draw tests
 * compute their expected values from these numbers, so a changed size, slot order, weight or key
 * frame means working those values out again.
 */
#pragma once
// Small helpers shared by the skeleton runtime's tests.
#include "engine/ref.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"
#include "skeleton/skeleton_json.h"

#include <memory>
#include <string>
#include <string_view>

namespace skeltest {

// A stand-in for a page texture: the runtime only holds it.
class FakeTexture : public eng::Ref {
  public:
    // Create it with new and give it to RefPtr::adopt, which takes over the reference the object
    // starts with instead of adding one. Reference counts checked in tests depend on this: one for
    // the test itself, plus one for each page or region holding the texture.
    FakeTexture(int w, int h) : width(w), height(h) {}
    // The runtime sees only the eng::Ref base and learns picture sizes from the PageTexture or
    // TextureRegion, so a test passes the same numbers there as well.
    int width, height;
};

// Reads skeleton JSON (without an atlas unless one is given); null with the reason in `error`.
inline std::shared_ptr<skel::SkeletonData> readSkeleton(std::string_view json,
                                                        const skel::Atlas* atlas = nullptr,
                                                        std::string* error = nullptr) {
    // A null atlas is allowed and suits tests that need only bones, such as the world transform
    // ones.
    skel::SkeletonJson reader(atlas);
    auto data = reader.read(json);
    // The reader dies with this call, so its message is copied out here. The copy is made on
    // success too, replacing whatever the caller's string held; judge the result by the returned
    // pointer, not by the text.
    if (error) *error = reader.error();
    return data;
}

} // namespace skeltest

namespace skeltest {

// The pictures of kRig on one 128 x 128 page.
constexpr const char* kRigAtlas = R"(
rig.png
size: 128, 128
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 20, 40
  orig: 20, 40
  offset: 0, 0
  index: -1
head
  xy: 20, 0
  size: 10, 10
head2
  xy: 30, 0
  size: 10, 10
head-red
  xy: 40, 0
  size: 10, 10
arm
  xy: 0, 40
  size: 16, 16
hat
  xy: 50, 0
  size: 8, 8
cape
  xy: 64, 64
  size: 32, 32
)";

// A small rig in the older export form: skins keyed by name, boolean inheritance flags.
constexpr const char* kRig = R"({
"skeleton": {"hash": "abc", "spine": "3.6.53", "x": -10, "y": 0, "width": 20, "height": 60},
"bones": [
  {"name": "root"},
  {"name": "body", "parent": "root", "y": 10},
  {"name": "head", "parent": "body", "y": 40, "inheritScale": false},
  {"name": "arm", "parent": "body", "x": 5, "rotation": -90}
],
"slots": [
  {"name": "body", "bone": "body", "attachment": "body"},
  {"name": "cape", "bone": "body", "attachment": "cape"},
  {"name": "arm", "bone": "arm", "attachment": "arm", "blend": "additive"},
  {"name": "head", "bone": "head", "attachment": "head", "color": "ff000080"},
  {"name": "hat", "bone": "head"}
],
"skins": {
  "default": {
    "body": {"body": {"x": 0, "y": 20, "width": 20, "height": 40}},
    "cape": {"cape": {"type": "weightedmesh", "uvs": [0, 0, 1, 0, 0, 1],
        "triangles": [0, 1, 2],
        "vertices": [1, 1, 0, 0, 1, 2, 1, 10, 0, 0.5, 3, 0, 0, 0.5, 1, 3, 0, -10, 1],
        "hull": 3, "width": 32, "height": 32}},
    "arm": {"arm": {"type": "mesh", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
        "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, -8, 16, -8, 16, 8, 0, 8], "hull": 4},
            "arm-long": {"type": "linkedmesh", "parent": "arm", "path": "cape"}},
    "head": {"head": {"width": 10, "height": 10}, "head2": {"width": 10, "height": 10}},
    "hat": {"box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 4, 0, 0, 4]}}
  },
  "red": {
    "head": {"head": {"path": "head-red", "width": 10, "height": 10}},
    "hat": {"hat": {"width": 8, "height": 8}}
  }
},
"events": {"step": {"int": 3, "string": "left"}, "hit": {}},
"animations": {
  "walk": {
    "bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
                       "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}]}},
    "slots": {"head": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}]}},
    "events": [{"time": 0.5, "name": "step"}, {"time": 1, "name": "step", "string": "right"}]
  },
  "wave": {
    "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 40}]}},
    "slots": {"head": {"attachment": [{"time": 0, "name": "head2"}]}},
    "deform": {"default": {"arm": {"arm": [{"time": 0}, {"time": 0.5, "offset": 2, "vertices": [4, 0]}]}}}
  }
}
})";

} // namespace skeltest
