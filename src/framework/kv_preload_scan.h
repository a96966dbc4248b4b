#pragma once
// The preload-only reads of layout files: what a layout will need (pictures, skeletons with
// their atlases, nested layout files), found without building a single node. Both generations
// of the editor's format are read, and an atlas is scanned for its page pictures. Everything
// here is safe on a worker thread: files are read through the (locked) file utilities, each
// parsed tree is private to the call, and the results go into the caller's collection.
//
//     PreloadJsonResourceInfo info;
//     KVPreloadScan::scanLayoutFile("game/03_spa/spa.json", info);
//     // info.images, info.skeletons, info.nestedLayouts
#include "engine/json.h"

#include <string>
#include <string_view>

struct PreloadJsonResourceInfo;

class KVPreloadScan {
  public:
    // Reads and parses a layout file and collects from it by its generation (a top-level
    // "widgetTree" means the older one). A file that is missing or does not parse collects
    // nothing and answers false (with a log line). Files are read through the collection's file
    // utilities.
    static bool scanLayoutFile(std::string_view layoutFile, PreloadJsonResourceInfo& info);

    // A current-format layout: the node tree under "Content"/"Content"/"ObjectData" (a sprite
    // or skeleton only in the editor or only for the layout is skipped with its subtree), then
    // the pictures that "FileData" timelines swap in.
    static void scanLayout2x(const eng::JsonValue& root, PreloadJsonResourceInfo& info);
    // An older-format layout from `layoutFile` (its folder prefixes the sprite-frame pictures of
    // "texturesPng"; with such sheets only the skeletons are taken from the tree).
    static void scanLayout1x(const eng::JsonValue& root, std::string_view layoutFile,
                             PreloadJsonResourceInfo& info);

    // A skeleton: its atlas's page pictures, and the pair itself (also when the atlas cannot be
    // read; the skeleton cache then reports the failure). A JSON path already recorded keeps
    // its first atlas, and is not scanned again.
    static void scanSkeleton(std::string_view jsonFile, std::string_view atlasFile,
                             PreloadJsonResourceInfo& info);
    // The page pictures of an atlas: each non-empty line right after an empty one, prefixed with
    // the atlas's folder. Lines end at a line feed (a carriage return before it is dropped); the
    // text after the last line feed is not a line. Always answers true.
    static bool scanAtlasFile(std::string_view atlasFile, PreloadJsonResourceInfo& info);
    // The same on atlas text already read, with the atlas's folder ("" or ending in "/").
    static void scanAtlasText(std::string_view text, std::string_view folder,
                              PreloadJsonResourceInfo& info);

    // `path` with the first `from` replaced by `to` (unchanged when `from` is not in it).
    static std::string replaceFirst(std::string_view path, std::string_view from,
                                    std::string_view to);
};
