/*
 * Walks a parsed layout recursively and puts the files its nodes name into the caller's
 * PreloadJsonResourceInfo. scanLayoutFile picks the format, the node scanners choose the members
 * to read by node type, and skeletons from either format meet in scanSkeleton, which goes on to
 * the atlas text. Nested layouts are only recorded by name, not opened here. Nothing is removed
 * from the collection, so several scans may add to the same one.
 */
#include "framework/kv_preload_scan.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "framework/kv_json_node_type.h"
#include "framework/kv_preload_info.h"
#include "platform/kv_utils_strings.h"

#include <memory>

namespace {

constexpr const char* kTag = "KVUtils";

// The "Path" of a current-format file object ("" when there is none).
std::string_view filePath2x(const eng::JsonValue& fileObject) {
    return fileObject.getString("Path");
}

// The "path" of an older-format file reference in a node's options.
std::string_view filePath1x(const eng::JsonValue& options, std::string_view key) {
    return options[key].getString("path");
}

// Either flag alone is enough.
bool editorOrLayoutOnly(const eng::JsonValue& node) {
    return node.getBool("EditorOnly") || node.getBool("LayoutOnly");
}

void scanNode2x(const eng::JsonValue& node, PreloadJsonResourceInfo& info) {
    const JsonNodeType kind = jsonNodeTypeOfCtype(node.getString("ctype"));
    // The flags count for these two types only: a layer or button carrying them is still scanned,
    // with its children.
    switch (kind) {
    case JsonNodeType::Sprite:
    case JsonNodeType::Skeleton:
        // Never created (or only an empty stand-in is): nothing below it is preloaded.
        if (editorOrLayoutOnly(node)) return;
        break;
    default:
        break;
    }
    switch (kind) {
    case JsonNodeType::Layer:
    case JsonNodeType::Sprite:
    case JsonNodeType::ImageView:
        info.addImage(filePath2x(node["FileData"]));
        break;
    case JsonNodeType::Button:
        info.addImage(filePath2x(node["NormalFileData"]));
        info.addImage(filePath2x(node["PressedFileData"]));
        info.addImage(filePath2x(node["DisabledFileData"]));
        break;
    case JsonNodeType::Skeleton: {
        const std::string_view json = filePath2x(node["JsonFile"]);
        // The atlas is taken to lie beside the JSON under the same name: "a/hero.json" gives
        // "a/hero.atlas". The temporary string lives until the call returns, and addSkeleton
        // stores a copy, so passing it as a view is fine.
        if (!json.empty())
            KVPreloadScan::scanSkeleton(json, KVPreloadScan::replaceFirst(json, ".json", ".atlas"),
                                        info);
        break;
    }
    case JsonNodeType::BitmapText: {
        const std::string_view font = filePath2x(node["LabelBMFontFile_CNB"]);
        // The font's picture is derived from its name, not read from the font file: "num.fnt" asks
        // for "num.png". addImage drops it if there is no such file.
        if (!font.empty()) info.addImage(KVPreloadScan::replaceFirst(font, ".fnt", ".png"));
        break;
    }
    case JsonNodeType::Nested:
        info.addNestedLayout(filePath2x(node["FileData"]));
        break;
    default:
        break;
    }
    // Children are followed for the types without files of their own too, since a plain container
    // may hold pictures further down.
    for (const eng::JsonEntry& child : node["Children"])
        if (child.value.isObject()) scanNode2x(child.value, info);
}

// The pictures a timeline swaps in.
void scanAnimations2x(const eng::JsonValue& content, PreloadJsonResourceInfo& info) {
    // Timelines are taken from the whole animation, whichever node they act on. A frame without a
    // texture gives an empty path, which addImage refuses.
    for (const eng::JsonEntry& timeline : content["Animation"]["Timelines"]) {
        if (timeline.value.getString("Property") != "FileData") continue;
        for (const eng::JsonEntry& frame : timeline.value["Frames"])
            info.addImage(filePath2x(frame.value["TextureFile"]));
    }
}

// With pictures false the tree is still walked to its end, because skeletons are collected either
// way; only the picture members are passed over.
void scanNode1x(const eng::JsonValue& node, bool pictures, PreloadJsonResourceInfo& info) {
    const eng::JsonValue options = node["options"];
    switch (jsonNodeTypeOfClassname(node.getString("classname"))) {
    case JsonNodeType::Sprite:
        if (pictures) info.addImage(filePath1x(options, "fileNameData"));
        break;
    case JsonNodeType::BitmapText:
        if (pictures) {
            const std::string_view font = filePath1x(options, "fileNameData");
            if (!font.empty()) info.addImage(KVPreloadScan::replaceFirst(font, ".fnt", ".png"));
        }
        break;
    case JsonNodeType::Button:
        if (pictures) {
            info.addImage(filePath1x(options, "normalData"));
            info.addImage(filePath1x(options, "pressedData"));
            info.addImage(filePath1x(options, "disabledData"));
        }
        break;
    case JsonNodeType::Skeleton: {
        // The files sit in a JSON text of their own; without both the node is not made.
        const std::string_view property = options.getString("customProperty");
        if (property.empty()) break;
        std::unique_ptr<eng::JsonDocument> custom = eng::JsonDocument::parse(property);
        if (!custom) break;
        // Both views may point into the custom document, so they must be used before it is
        // destroyed at the end of this block. scanSkeleton copies what it keeps.
        const std::string_view json = custom->root().getString("JsonFile");
        const std::string_view atlas = custom->root().getString("AtlasFile");
        if (!json.empty() && !atlas.empty()) KVPreloadScan::scanSkeleton(json, atlas, info);
        break;
    }
    default:
        break;
    }
    for (const eng::JsonEntry& child : node["children"])
        if (child.value.isObject()) scanNode1x(child.value, pictures, info);
}

} // namespace

std::string KVPreloadScan::replaceFirst(std::string_view path, std::string_view from,
                                        std::string_view to) {
    std::string out(path);
    // Without this test an empty search text would be found at position 0 and the replacement put
    // in front of the path.
    if (from.empty()) return out;
    // Only the first match changes: "a.json.json" with ".json" to ".atlas" gives "a.atlas.json".
    if (const size_t at = out.find(from); at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

bool KVPreloadScan::scanLayoutFile(std::string_view layoutFile, PreloadJsonResourceInfo& info) {
    std::string text;
    if (!info.files().readFile(layoutFile, text)) {
        // The path is a view that need not end in a zero byte, so its length is passed along with
        // it.
        ENG_WARN(kTag, "preload: cannot read the layout %.*s", int(layoutFile.size()),
                 layoutFile.data());
        return false;
    }
    std::string error;
    std::unique_ptr<eng::JsonDocument> doc = eng::JsonDocument::parse(text, &error);
    if (!doc) {
        ENG_WARN(kTag, "preload: the layout %.*s does not parse: %s", int(layoutFile.size()),
                 layoutFile.data(), error.c_str());
        return false;
    }
    // The document must stay alive during the scan, as the values are read from it; the collection
    // holds its own strings and does not need it afterwards.
    const eng::JsonValue root = doc->root();
    if (root.has("widgetTree"))
        scanLayout1x(root, layoutFile, info);
    else
        scanLayout2x(root, info);
    // True means the file was read and parsed, even if nothing was collected from it.
    return true;
}

void KVPreloadScan::scanLayout2x(const eng::JsonValue& root, PreloadJsonResourceInfo& info) {
    const eng::JsonValue content = root["Content"]["Content"];
    const eng::JsonValue tree = content["ObjectData"];
    // A layout without a node tree still has its timelines scanned.
    if (tree.isObject()) scanNode2x(tree, info);
    scanAnimations2x(content, info);
}

void KVPreloadScan::scanLayout1x(const eng::JsonValue& root, std::string_view layoutFile,
                                 PreloadJsonResourceInfo& info) {
    const eng::JsonValue sheets = root["textures"];
    const eng::JsonValue sheetPictures = root["texturesPng"];
    // With sprite-frame sheets the nodes name frames, not files: the sheets' pictures stand in.
    const bool usesSheets = sheets.size() > 0 && sheetPictures.size() == sheets.size() &&
                            sheets.isArray() && sheetPictures.isArray();
    if (usesSheets) {
        // The sheet pictures are named relative to the layout: "ui0.png" listed in "game/ui.json"
        // becomes "game/ui0.png".
        const std::string folder = KVUtils::getFilePath(layoutFile);
        for (const eng::JsonEntry& picture : sheetPictures) {
            const std::string_view name = picture.value.asString();
            if (!name.empty()) info.addImage(folder + std::string(name));
        }
    }
    const eng::JsonValue tree = root["widgetTree"];
    if (tree.isObject()) scanNode1x(tree, !usesSheets, info);
}

void KVPreloadScan::scanSkeleton(std::string_view jsonFile, std::string_view atlasFile,
                                 PreloadJsonResourceInfo& info) {
    // This check spares a skeleton used by many nodes from having its atlas read again for each of
    // them.
    if (jsonFile.empty() || info.hasSkeleton(jsonFile)) return;
    scanAtlasFile(atlasFile, info);
    info.addSkeleton(jsonFile, atlasFile);
}

bool KVPreloadScan::scanAtlasFile(std::string_view atlasFile, PreloadJsonResourceInfo& info) {
    std::string text;
    // A missing atlas yields no pages (the read logs it); the skeleton is recorded anyway.
    if (!atlasFile.empty() && info.files().readFile(atlasFile, text))
        scanAtlasText(text, KVUtils::getFilePath(atlasFile), info);
    return true;
}

// Page names are told apart by position alone. In "\nhero.png\nsize: 64,64\n" the first line is
// empty, so "hero.png" is taken as a page; "size: 64,64" follows a non-empty line and is skipped.
void KVPreloadScan::scanAtlasText(std::string_view text, std::string_view folder,
                                  PreloadJsonResourceInfo& info) {
    bool afterEmpty = false; // the first line does not follow an empty one
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos;
         start = end + 1, end = text.find('\n', start)) {
        std::string_view line = text.substr(start, end - start);
        // The carriage return has to go before the tests for emptiness, or a blank line ending in
        // "\r\n" would not count as empty and the page after it would be missed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && afterEmpty) info.addImage(std::string(folder) + std::string(line));
        // Set after the line has been handled, so that the test above sees the state of the line
        // before.
        afterEmpty = line.empty();
    }
}
