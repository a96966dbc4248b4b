/*
 * Turns the bytes of one asset into an Inspection by parsing them according to the asset's kind.
 * inspectAsset creates the Inspection and a Collector bound to it, then calls the reader for the
 * kind. JSON readers begin with parseJson and XML readers with parseXml, which fill in `problem`
 * themselves when the text does not parse. A reader that finds the wrong structure sets `problem`
 * and returns with `readable` still false. Names and file references go through the Collector,
 * which also resolves names relative to the asset's folder. Nothing is kept between calls.
 */
#include "pack/asset_inspector.h"

#include "core/encoding.h"
#include "core/layout_kinds.h"
#include "core/layout_writer.h"
#include "core/wav_writer.h"
#include "engine/json.h"

#include <spng.h>
#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>
#include <string_view>

namespace assetgen {
namespace {

using eng::JsonValue;

// Appends to an Inspection it does not own, so that object must outlive the Collector. Texts are
// copied into strings, which lets readers pass views into a parsed document that is destroyed when
// they return. Duplicates are kept, in the order found.
class Collector {
  public:
    // `folder` is put directly in front of relative names, so it must already end in '/' unless it
    // is empty.
    Collector(Inspection& out, std::string folder) : out_(out), folder_(std::move(folder)) {}

    // A file named relative to the pack's root (`relative` false) or to the
    // asset's folder.
    void reference(std::string_view name, bool relative = false) {
        // Readers pass whatever a lookup gave them, so an absent or empty file name simply ends
        // here. The test also has to come before `n.front()`, which needs at least one character.
        if (name.empty()) return;
        std::string n(name);
        // The name is judged as written, before the folder is added. With the folder "game/a/",
        // the name "../b.png" goes to `unsafeReferences` although the joined path would still lie
        // in the pack.
        bool unsafe = n.front() == '/' || n.find('\\') != std::string::npos;
        std::istringstream parts(n);
        std::string part;
        // Only a whole part equal to ".." counts, so "a..b/c.png" is accepted while "a/../c.png"
        // is not.
        while (std::getline(parts, part, '/'))
            if (part == "..") unsafe = true;
        if (unsafe) {
            out_.unsafeReferences.push_back(n);
            return;
        }
        out_.references.push_back(relative ? folder_ + n : n);
    }
    // `type` matters for nodes only; the other kinds leave it 0.
    void name(NameKind kind, std::string_view n, int type = 0) {
        out_.names.push_back({kind, std::string(n), type});
    }

  private:
    Inspection& out_;
    std::string folder_;
};

// Returns null after writing the parser's message to `problem`, so a caller only has to return.
// The caller must hold the document for as long as it uses values taken from it.
std::unique_ptr<eng::JsonDocument> parseJson(const std::vector<uint8_t>& bytes, Inspection& out) {
    std::string error;
    auto doc = eng::JsonDocument::parse(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
    if (!doc) out.problem = "not JSON (" + error + ")";
    return doc;
}

// ---- Layouts, current format ----

// Every file object below a value: {"Path": ..} (with "Type" "Normal" or none)
// names its path; a sprite-frame file object names its "Plist".
void collectFileObjects(JsonValue v, Collector& c) {
    // Recurses through objects and arrays alike, so a file object is found at whatever depth it
    // sits. An object with a "Path" is still searched for further ones inside it.
    if (v.isObject()) {
        if (v["Path"].isString()) {
            // A missing "Type" reads as "Normal". With another type the "Path" is not taken as a
            // file; the file to load is the "Plist", and an empty one is dropped by
            // Collector::reference.
            std::string_view type = v.getString("Type", "Normal");
            if (type == "Normal" || type == "Default")
                c.reference(v.getString("Path"));
            else
                c.reference(v.getString("Plist"));
        }
        for (auto entry : v) {
            // The "UsedResources" subtree is skipped, so a file listed only there does not become
            // a reference.
            if (entry.key == "UsedResources") continue;
            collectFileObjects(entry.value, c);
        }
    } else if (v.isArray()) {
        for (auto entry : v)
            collectFileObjects(entry.value, c);
    }
}

// Visits the node tree depth first, carrying down in `registered` whether every ancestor below the
// root was created. The root itself is never listed as a name.
void walkCurrent(JsonValue node, bool isRoot, bool registered, Collector& c) {
    int type = nodeTypeOfCtype(node.getString("ctype"));
    bool spriteLike = type == 2 || type == 3 || type == 5 || type == 10;
    // A node of an unknown class (type 0) is not created, nor is a sprite-like one marked
    // "EditorOnly". Such a node gives no name, and through the recursion below neither do its
    // descendants.
    bool created = type != 0 && !(spriteLike && node.getBool("EditorOnly"));
    std::string_view name = node.getString("Name");
    if (!isRoot && created && registered && !name.empty()) c.name(NameKind::Node, name, type);
    // The file object supplies only the JSON path; the atlas is not named in the layout and has to
    // be derived from that path. collectFileObjects adds the JSON file itself.
    if (type == 5) {
        std::string json(node["JsonFile"].getString("Path"));
        if (!json.empty()) c.reference(atlasPathFor(json));
    }
    // `isRoot` is let through because the root's own type must not decide for its children: even
    // with a root of type 0 they can be registered. Once `registered` turns false it stays false
    // for the whole subtree, but the walk goes on to gather atlas references.
    for (auto child : node["Children"])
        walkCurrent(child.value, false, registered && (created || isRoot), c);
}

void inspectLayout(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    auto doc = parseJson(bytes, out);
    if (!doc) return;
    JsonValue content = doc->root()["Content"]["Content"];
    // Tested before "ObjectData", so that a legacy file gets a message that says what it is
    // instead of one about a missing member.
    if (doc->root().has("widgetTree")) {
        out.problem = "a legacy-format layout where the current format is expected";
        return;
    }
    if (!content["ObjectData"].isObject()) {
        out.problem = "no \"Content\".\"Content\".\"ObjectData\"";
        return;
    }
    out.readable = true;
    walkCurrent(content["ObjectData"], true, true, c);
    for (auto range : content["AnimationList"])
        c.name(NameKind::Animation, range.value.getString("Name"));
    // A second pass over the same tree, this time for files. walkCurrent looks only at nodes,
    // while file objects can also sit in the properties of a node or in the animation data.
    collectFileObjects(content["ObjectData"], c);
    collectFileObjects(content["Animation"], c);
}

// ---- Layouts, legacy format ----

void walkLegacy(JsonValue node, bool isRoot, bool registered, bool frames, Collector& c) {
    // Legacy nodes keep most of their properties under "options". The class name is looked for on
    // the node first and there second.
    JsonValue options = node["options"];
    std::string_view cls = node.getString("classname", options.getString("classname"));
    int type = nodeTypeOfLegacyClass(cls);
    bool kept = type != 0;
    if (type == 5) {
        // "customProperty" is a text that itself contains JSON, so it needs its own parse. If that
        // fails, `p` stays an empty value and the node is not kept. The node counts only when both
        // "JsonFile" and "AtlasFile" are strings.
        auto custom = eng::JsonDocument::parse(options.getString("customProperty"));
        JsonValue p = custom ? custom->root() : JsonValue();
        kept = p["JsonFile"].isString() && p["AtlasFile"].isString();
        c.reference(p.getString("JsonFile"));
        c.reference(p.getString("AtlasFile"));
    }
    std::string_view name = options.getString("name");
    if (!isRoot && kept && registered && !name.empty()) c.name(NameKind::Node, name, type);
    // This file is taken whatever `frames` says, unlike the pictures of types 2 and 3 below.
    if (type == 6) c.reference(options["fileNameData"].getString("path"));
    // With `frames` set, the pictures of these nodes are names of frames inside the listed sheets,
    // not files, so taking them as references would report files that need not exist.
    if ((type == 2 || type == 3) && !frames) {
        for (const char* k : {"fileNameData", "normalData", "pressedData", "disabledData"})
            c.reference(options[k].getString("path"));
    }
    if (type == 3 || type == 4) c.reference(options.getString("fontName"));
    // A dropped node hides all the names below it, yet its children are still walked so that the
    // files they name are collected.
    for (auto child : node["children"])
        walkLegacy(child.value, false, registered && (kept || isRoot), frames, c);
}

void inspectLegacyLayout(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    auto doc = parseJson(bytes, out);
    if (!doc) return;
    JsonValue root = doc->root();
    if (!root["widgetTree"].isObject()) {
        out.problem = "no \"widgetTree\": not a legacy-format layout";
        return;
    }
    out.readable = true;
    // The layout counts as using sprite sheets only when both lists have the same, nonzero length.
    // With 2 entries in "textures" and 2 in "texturesPng", `frames` is true and all 4 become
    // references relative to the layout's folder. With 2 and 1 it is false, and the nodes' picture
    // paths are taken as files instead.
    size_t textures = root["textures"].size(), pngs = root["texturesPng"].size();
    bool frames = textures > 0 && textures == pngs;
    if (frames)
        for (const char* list : {"textures", "texturesPng"})
            for (auto item : root[list])
                c.reference(item.value.asString(), true);
    walkLegacy(root["widgetTree"], true, true, frames, c);
    for (auto a : root["animation"]["actionlist"])
        if (a.value.has("name")) c.name(NameKind::Animation, a.value.getString("name"));
}

// ---- Skeletons and atlases ----

void inspectSkeleton(const std::string& path, const std::vector<uint8_t>& bytes, Inspection& out,
                     Collector& c) {
    auto doc = parseJson(bytes, out);
    if (!doc) return;
    JsonValue root = doc->root();
    // "bones" is the one member a skeleton must have here; the other lists only add names when
    // present.
    if (!root["bones"].isArray()) {
        out.problem = "no \"bones\" list";
        return;
    }
    out.readable = true;
    for (auto b : root["bones"])
        c.name(NameKind::Bone, b.value.getString("name"));
    for (auto s : root["slots"])
        c.name(NameKind::Slot, s.value.getString("name"));
    // Skins come in two shapes: an array of objects that carry a "name", or an object whose keys
    // are the names. Animations and events are read by key only.
    JsonValue skins = root["skins"];
    if (skins.isArray()) {
        for (auto s : skins)
            c.name(NameKind::Skin, s.value.getString("name"));
    } else {
        for (auto s : skins)
            c.name(NameKind::Skin, s.key);
    }
    for (auto a : root["animations"])
        c.name(NameKind::Animation, a.key);
    for (auto e : root["events"])
        c.name(NameKind::Event, e.key);
    // The skeleton's JSON does not name its atlas, so the path comes from the skeleton's own. It
    // is already relative to the pack's root, hence no `relative` flag.
    c.reference(atlasPathFor(path));
}

// Reads the atlas as a small state machine. The first plain line of the file, or after a blank
// line, is a page picture, and plain lines after it are regions. For "a.png", "size: 64,64",
// "head", "", "b.png" the result is the references "a.png" and "b.png", each with the folder in
// front, and the region "head".
void inspectAtlas(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    bool expectPage = true;
    int pages = 0;
    while (std::getline(lines, line)) {
        // getline leaves the '\r' of a CRLF line end in place. Without this a blank line would not
        // look blank, and every name would end in '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            expectPage = true;
            continue;
        }
        std::string text = line.substr(first);
        // The colon is looked for anywhere in the line, so a page or region whose name contains
        // ':' is passed over as a property.
        if (text.find(':') != std::string::npos) continue; // a property
        if (expectPage) {
            c.reference(text, true);
            ++pages;
            expectPage = false;
        } else {
            c.name(NameKind::Region, text);
        }
    }
    out.readable = pages > 0;
    if (!out.readable) out.problem = "no page";
}

// ---- Property lists ----

const tinyxml2::XMLElement* plistRoot(const tinyxml2::XMLDocument& doc) {
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    return plist ? plist->FirstChildElement("dict") : nullptr;
}

// In a plist dictionary a key and its value are neighbouring elements, so the value is the next
// sibling of the matching <key>. A null `dict` gives null, which lets lookups be chained without a
// test in between. The first of several equal keys wins.
const tinyxml2::XMLElement* plistValue(const tinyxml2::XMLElement* dict, std::string_view key) {
    if (!dict) return nullptr;
    for (auto* e = dict->FirstChildElement("key"); e; e = e->NextSiblingElement("key"))
        if (e->GetText() && key == e->GetText()) return e->NextSiblingElement();
    return nullptr;
}

// The view points into the XML document's memory and ends with it. Null and textless elements both
// give an empty view, so callers cannot tell them apart.
std::string_view textOf(const tinyxml2::XMLElement* e) {
    return e && e->GetText() ? std::string_view(e->GetText()) : std::string_view();
}

bool parseXml(tinyxml2::XMLDocument& doc, const std::vector<uint8_t>& bytes, Inspection& out) {
    if (doc.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
        tinyxml2::XML_SUCCESS) {
        out.problem = std::string("not XML (") + doc.ErrorStr() + ")";
        return false;
    }
    return true;
}

void inspectParticle(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    tinyxml2::XMLDocument doc;
    if (!parseXml(doc, bytes, out)) return;
    const tinyxml2::XMLElement* dict = plistRoot(doc);
    if (!dict || !plistValue(dict, "maxParticles")) {
        out.problem = "not a particle plist (no \"maxParticles\")";
        return;
    }
    // An embedded picture takes precedence: "textureFileName" is read only when there is no
    // embedded data, so a particle with both adds no reference.
    std::string_view data = textOf(plistValue(dict, "textureImageData"));
    if (!data.empty()) {
        std::vector<uint8_t> packed = base64Decode(data);
        std::vector<uint8_t> png = gzipDecompress(packed);
        if (png.empty()) png = packed; // some files store the picture uncompressed
        static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // The size test must come first, since memcmp reads 8 bytes. Only the signature is
        // compared; the picture is not decoded.
        if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
            out.problem = "its embedded texture is not a compressed PNG";
            return;
        }
    } else {
        std::string_view texture = textOf(plistValue(dict, "textureFileName"));
        if (texture.empty()) {
            out.problem = "it names no texture";
            return;
        }
        c.reference(texture, true);
    }
    out.readable = true;
}

// A path file: "points" (texts of three "{x,y}" points joined by "|") and
// "curves" (texts of entry indices joined by ","), every index naming a point.
void inspectBezierPath(const std::vector<uint8_t>& bytes, Inspection& out) {
    tinyxml2::XMLDocument doc;
    if (!parseXml(doc, bytes, out)) return;
    const tinyxml2::XMLElement* dict = plistRoot(doc);
    // Element names are compared as well, because a key could be followed by a value of another
    // type.
    const tinyxml2::XMLElement* points = dict ? plistValue(dict, "points") : nullptr;
    const tinyxml2::XMLElement* curves = dict ? plistValue(dict, "curves") : nullptr;
    if (!points || !curves || std::string_view(points->Name()) != "array" ||
        std::string_view(curves->Name()) != "array") {
        out.problem = "not a bezier path plist (no \"points\" and \"curves\" arrays)";
        return;
    }
    int count = 0;
    for (const auto* e = points->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string_view text = textOf(e);
        // Two '|' separate three points, as in "{0,0}|{1,0}|{2,5}". The coordinates themselves are
        // not parsed.
        if (std::count(text.begin(), text.end(), '|') != 2) {
            out.problem = "a point is not three \"{x,y}\" joined by \"|\"";
            return;
        }
        ++count;
    }
    for (const auto* e = curves->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // An empty curve text yields no index and passes. With `count` 3, "0,1,2" is accepted and
        // "0,1,3" fails at "3".
        std::istringstream indices{std::string(textOf(e))};
        std::string index;
        while (std::getline(indices, index, ',')) {
            int value = -1;
            // from_chars skips no spaces and stops at the first character it cannot use, so the
            // end has to be compared too. "2x" would otherwise pass as 2, and " 2" fails outright.
            auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), value);
            if (ec != std::errc() || end != index.data() + index.size() || value < 0 ||
                value >= count) {
                out.problem = "a curve names the point \"" + index + "\", which it lacks";
                return;
            }
        }
    }
    out.readable = true;
}

void inspectSpriteSheet(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    tinyxml2::XMLDocument doc;
    if (!parseXml(doc, bytes, out)) return;
    const tinyxml2::XMLElement* dict = plistRoot(doc);
    // plistValue accepts a null `dict`, so a document without a plist root ends in the same
    // message as one without "frames".
    const tinyxml2::XMLElement* frames = plistValue(dict, "frames");
    if (!frames || std::string_view(frames->Name()) != "dict") {
        out.problem = "not a sprite-frame list (no \"frames\")";
        return;
    }
    out.readable = true;
    for (auto* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key"))
        c.name(NameKind::Frame, textOf(k));
    const tinyxml2::XMLElement* meta = plistValue(dict, "metadata");
    // The page may be recorded under either key; the second is tried only when the first is absent
    // or empty. If both are, Collector::reference ignores the empty name and the sheet stays
    // readable.
    std::string_view page = textOf(plistValue(meta, "textureFileName"));
    if (page.empty()) page = textOf(plistValue(meta, "realTextureFileName"));
    c.reference(page, true);
}

void inspectMessages(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    tinyxml2::XMLDocument doc;
    if (!parseXml(doc, bytes, out)) return;
    const tinyxml2::XMLElement* table = doc.FirstChildElement("XML_TABLE");
    if (!table) {
        out.problem = "no \"XML_TABLE\" element";
        return;
    }
    out.readable = true;
    // The key of a row is the value of its first attribute.
    for (auto* row = table->FirstChildElement(); row; row = row->NextSiblingElement())
        if (const tinyxml2::XMLAttribute* a = row->FirstAttribute())
            c.name(NameKind::Key, a->Value());
}

void inspectTiledMap(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    tinyxml2::XMLDocument doc;
    if (!parseXml(doc, bytes, out)) return;
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) {
        out.problem = "no \"map\" element";
        return;
    }
    out.readable = true;
    for (auto* ts = map->FirstChildElement("tileset"); ts; ts = ts->NextSiblingElement("tileset")) {
        // A tileset can be an external file named by its own "source" or hold its images inline.
        // Both forms are collected, relative to the map's folder.
        if (const char* source = ts->Attribute("source")) c.reference(source, true);
        for (auto* img = ts->FirstChildElement("image"); img;
             img = img->NextSiblingElement("image"))
            if (const char* source = img->Attribute("source")) c.reference(source, true);
    }
}

// ---- Bitmap fonts ----

void inspectBitmapFont(const std::vector<uint8_t>& bytes, Inspection& out, Collector& c) {
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    bool common = false;
    while (std::getline(lines, line)) {
        // The trailing space in these prefixes matters: it keeps a "chars count=..." line from
        // being read as a "char " line.
        if (line.rfind("common ", 0) == 0) common = true;
        if (line.rfind("page ", 0) == 0) {
            size_t at = line.find("file=\"");
            if (at != std::string::npos) {
                // 6 is the length of `file="`. For `page id=0 file="font.png"` the text between
                // the quotes, font.png, is taken; without a closing quote the rest of the line is.
                size_t end = line.find('"', at + 6);
                c.reference(line.substr(at + 6, end == std::string::npos ? end : end - at - 6),
                            true);
            }
        }
        if (line.rfind("char ", 0) == 0) {
            size_t at = line.find("id=");
            if (at != std::string::npos) {
                long id = std::strtol(line.c_str() + at + 3, nullptr, 10);
                // Glyphs are named by their decimal code, the same form Pack::bitmapFont
                // registers, so the two can be compared as text: 'A' is "65".
                c.name(NameKind::Glyph, std::to_string(id));
            }
        }
    }
    // Decided only after the whole text was read, so names and references may have been collected
    // even when the result is unreadable.
    out.readable = common;
    if (!common) out.problem = "not a text bitmap font (no \"common\" line)";
}

// ---- Pictures, sounds, fonts ----

void inspectPicture(const std::vector<uint8_t>& bytes, Inspection& out) {
    // Reads no further than the header, so damaged pixel data is not noticed here. The size is
    // copied to `ihdr` before the context is freed, and a failed allocation falls through to the
    // same message.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_ihdr ihdr{};
    bool ok = ctx && spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 &&
              spng_get_ihdr(ctx, &ihdr) == 0;
    if (ctx) spng_ctx_free(ctx);
    out.readable = ok && ihdr.width > 0 && ihdr.height > 0;
    if (!out.readable) out.problem = "not a PNG picture";
}

void inspectSound(const std::vector<uint8_t>& bytes, Inspection& out) {
    out.readable = readSoundInfo(bytes, nullptr, nullptr);
    if (!out.readable) out.problem = "not a sound file libsndfile can read";
}

void inspectFontFile(const std::vector<uint8_t>& bytes, Inspection& out) {
    static const char* kTags[] = {"\x00\x01\x00\x00", "true", "OTTO", "ttcf"};
    for (const char* tag : kTags)
        if (bytes.size() > 12 && std::memcmp(bytes.data(), tag, 4) == 0) out.readable = true;
    if (!out.readable) out.problem = "not a TrueType font";
}

} // namespace

Inspection inspectAsset(AssetKind kind, const std::string& path,
                        const std::vector<uint8_t>& bytes) {
    Inspection out;
    // `c` writes into `out`, so both live in this function and readers get them by reference.
    Collector c(out, folderOf(path));
    // Empty input is answered here, so the readers can count on at least one byte.
    if (bytes.empty()) {
        out.problem = "empty";
        return out;
    }
    // There is no default case: a new kind needs its own line here, or its files come back
    // unreadable with an empty `problem`.
    switch (kind) {
    case AssetKind::Picture:
        inspectPicture(bytes, out);
        break;
    case AssetKind::Layout:
        inspectLayout(bytes, out, c);
        break;
    case AssetKind::LegacyLayout:
        inspectLegacyLayout(bytes, out, c);
        break;
    case AssetKind::Skeleton:
        inspectSkeleton(path, bytes, out, c);
        break;
    case AssetKind::Atlas:
        inspectAtlas(bytes, out, c);
        break;
    case AssetKind::SpriteSheet:
        inspectSpriteSheet(bytes, out, c);
        break;
    case AssetKind::Particle:
        inspectParticle(bytes, out, c);
        break;
    case AssetKind::BitmapFont:
        inspectBitmapFont(bytes, out, c);
        break;
    case AssetKind::FontFile:
        inspectFontFile(bytes, out);
        break;
    case AssetKind::Sound:
        inspectSound(bytes, out);
        break;
    case AssetKind::Messages:
        inspectMessages(bytes, out, c);
        break;
    case AssetKind::TiledMap:
        inspectTiledMap(bytes, out, c);
        break;
    case AssetKind::BezierPath:
        inspectBezierPath(bytes, out);
        break;
    }
    return out;
}

} // namespace assetgen
