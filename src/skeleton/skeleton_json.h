#pragma once
// Reads skeleton data from the editor's JSON export.
//
// Keys read (all optional unless noted; positions and sizes are multiplied by the scale):
//   "skeleton": "hash", "spine" (version), "x", "y", "width", "height", "fps", "images".
//   "bones" (required, parents before children): "name" (required), "parent", "length",
//       "x", "y", "rotation", "scaleX", "scaleY", "shearX", "shearY", and the inheritance as
//       "inheritRotation"/"inheritScale" (booleans, default true) or "transform"/"inherit"
//       ("normal", "onlyTranslation", "noRotationOrReflection", "noScale",
//       "noScaleOrReflection").
//   "slots": "name" (required), "bone" (required), "color" ("RRGGBBAA"), "dark" ("RRGGBB"),
//       "attachment", "blend" ("normal", "additive", "multiply", "screen").
//   "skins": an object skin name → slot name → attachment name → attachment, or an array of
//       { "name", "attachments": slot name → attachment name → attachment }.
//   attachments: "type" ("region" by default, "mesh", "linkedmesh", "weightedmesh",
//       "weightedlinkedmesh", "skinnedmesh", "boundingbox"), "name", "path" (the atlas
//       region; defaults to the name), "color";
//       region: "x", "y", "scaleX", "scaleY", "rotation", "width", "height";
//       mesh: "uvs", "triangles", "vertices" (weighted when longer than "uvs": per vertex a
//       bone count, then bone index, x, y, weight per bone), "hull", "edges", "width",
//       "height"; linked mesh: "parent", "skin", "deform" (or "ffd"), "width", "height";
//       bounding box: "vertexCount", "vertices".
//   "events": name → { "int", "float", "string", "audio", "volume", "balance" }.
//   "animations": name → {
//       "bones": bone → { "rotate": [{ "time", "angle" (or "value"), "curve" }],
//                         "translate" | "scale" | "shear": [{ "time", "x", "y", "curve" }] },
//       "slots": slot → { "attachment": [{ "time", "name" }], "color": [{ "time", "color",
//                         "curve" }], "twoColor": [{ "time", "light", "dark", "curve" }] },
//       "deform" (or "ffd"): skin → slot → attachment → [{ "time", "offset", "vertices",
//                         "curve" }],
//       "drawOrder" (or "draworder"): [{ "time", "offsets": [{ "slot", "offset" }] }],
//       "events": [{ "time", "name", "int", "float", "string" }] }.
//   "curve": absent (linear), "stepped", [cx1, cy1, cx2, cy2], or cx1 with "c2", "c3", "c4".
//   A missing "time" is 0.
//
// Broken input never crashes. Text that is no JSON, no bones, or a bone or slot that cannot be
// read gives no data and an error text. An attachment that cannot be made (its region is not
// in the atlas, a value of the wrong type, vertices that do not add up) is skipped, as is an
// animation that cannot be read; each skip is logged under the tag "skeleton" and listed in
// warnings(). IK, transform and path constraints are not supported and are skipped.
#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class SkeletonJson {
  public:
    // The atlas supplies the pictures (it may go once the data is read). Without one,
    // attachments get no picture and use the whole texture space.
    explicit SkeletonJson(const Atlas* atlas) : atlas_(atlas) {}

    // Positions and sizes are multiplied by this.
    void setScale(float scale) { scale_ = scale; }

    std::shared_ptr<SkeletonData> readFile(const std::string& path);
    std::shared_ptr<SkeletonData> read(std::string_view json);

    // Why the last read gave no data.
    const std::string& error() const { return error_; }
    // What the last read skipped.
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    const Atlas* atlas_;
    float scale_ = 1;
    std::string error_;
    std::vector<std::string> warnings_;
};

} // namespace skel
