/*
 * Reads a TMX map into a node with one child per tile layer and draws each layer as textured
 * quads. The map's size is checked first, then its tilesets are read, then tile layers and object
 * groups in document order; a tileset or layer that cannot be read fails the whole map. The layers
 * share the map's tileset list and hold their cells row by row from the top, as raw tile numbers
 * whose flip flags are taken apart only when drawing. TMX measures y downwards and the node space
 * upwards, so positions are turned over on the way in.
 */
#include "engine/tiled_map.h"

#include "engine/base64.h"
#include "engine/file_utils.h"
#include "engine/inflate.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture_cache.h"
#include "engine/xml_file.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>

namespace eng {

namespace {
constexpr const char* kTag = "TiledMap";
constexpr int kMaxCells = 4096 * 4096; // a guard against hostile sizes

// Keeps the slash, so a file name can be appended directly: "maps/a/level.tmx" gives "maps/a/",
// and "level.tmx" gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int intAttribute(const tinyxml2::XMLElement& e, const char* name, int fallback = 0) {
    return e.IntAttribute(name, fallback);
}

// A missing attribute and an empty one read the same, so callers need only one test.
std::string textAttribute(const tinyxml2::XMLElement& e, const char* name) {
    const char* v = e.Attribute(name);
    return v ? v : "";
}

TiledProperties readProperties(const tinyxml2::XMLElement& owner) {
    TiledProperties out;
    const tinyxml2::XMLElement* list = owner.FirstChildElement("properties");
    if (!list) return out;
    for (auto* p = list->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        std::string name = textAttribute(*p, "name");
        if (name.empty()) continue;
        std::string value = textAttribute(*p, "value");
        // A property may carry its value as the element's text instead of an attribute; the
        // attribute wins when it is not empty.
        if (value.empty() && p->GetText()) value = p->GetText();
        out.emplace(std::move(name), std::move(value));
    }
    return out;
}
} // namespace

// Finds the tile's cell in the picture, counted from the top left. With margin 1, spacing 2, 16 x
// 16 tiles and 8 columns, tile 10 is in column 2 of row 1, so x is 1 + 2 * 18 = 37 and y is 1 + 18
// = 19.
Rect TiledTileset::tileRect(int localId) const {
    // Keeps the division below from dividing by zero when no column count is known.
    const int cols = std::max(1, columns);
    const int x = margin + (localId % cols) * (tileWidth + spacing);
    const int y = margin + (localId / cols) * (tileHeight + spacing);
    return {float(x), float(y), float(tileWidth), float(tileHeight)};
}

// The first object of that name wins. The pointer leads into the group's own list, so it lasts
// only while that list is unchanged.
const TiledObject* TiledObjectGroup::object(const std::string& objectName) const {
    for (const TiledObject& o : objects)
        if (o.name == objectName) return &o;
    return nullptr;
}

// --- layers ---------------------------------------------------------------------------------

TiledLayer::TiledLayer() = default;

uint32_t TiledLayer::tileGidAt(int column, int row) const {
    // Outside the layer reads as 0, the number of an empty cell. Inside, the value still carries
    // its flip flags.
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0;
    return gids_[size_t(row) * columns_ + column];
}

void TiledLayer::setTileGid(uint32_t gid, int column, int row) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    // Stored raw, so flip flags may be passed along with the tile number. Drawing reads the cells
    // anew each time, so the change shows at the next draw.
    gids_[size_t(row) * columns_ + column] = gid;
}

// Answers the bottom left corner of a cell. Row 0 is the top one: with 10 rows of height 32 it
// lies at y 288, and row 9 at y 0.
Vec2 TiledLayer::positionAt(int column, int row) const {
    return {float(column * tileWidth_), float((rows_ - 1 - row) * tileHeight_)};
}

void TiledLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t) {
    if (!tilesets_ || tilesets_->empty()) return;
    const Color3B c = displayedColor();
    const uint8_t a = displayedOpacity();
    if (a == 0) return;
    // The colour channels are scaled by the opacity too, to go with premultiplied pixels.
    const Color4B color{mulUn8(c.r, a), mulUn8(c.g, a), mulUn8(c.b, a), a};
    DrawState state;
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < columns_; ++col) {
            const uint32_t raw = gids_[size_t(row) * columns_ + col];
            const uint32_t gid = raw & kGidMask;
            if (gid == 0) continue;
            // The tileset with the largest first gid not above the tile's.
            const TiledTileset* set = nullptr;
            // The list need not be sorted. With first gids 1 and 101, tile 150 belongs to the
            // second set and is its local tile 49.
            for (const TiledTileset& t : *tilesets_)
                if (int(gid) >= t.firstGid && (!set || t.firstGid > set->firstGid)) set = &t;
            if (!set || !set->texture) continue;
            const Rect r = set->tileRect(int(gid) - set->firstGid);
            const float tw = float(set->texture->pixelsWide()),
                        th = float(set->texture->pixelsHigh());
            // Texture rows start at the top, so the smaller y belongs to the upper corners,
            // although the quad's own y grows upwards.
            Vec2 tl{r.minX() / tw, r.minY() / th}, tr{r.maxX() / tw, r.minY() / th};
            Vec2 bl{r.minX() / tw, r.maxY() / th}, br{r.maxX() / tw, r.maxY() / th};
            // The diagonal flip must come before the other two. For corners A B over C D it gives
            // A C over B D, and a horizontal flip then gives C A over D B, a quarter turn
            // clockwise. In the reverse order the same two flags would turn the tile the other
            // way.
            if (raw & kFlipDiagonal) std::swap(tr, bl);
            if (raw & kFlipHorizontal) std::swap(tl, tr), std::swap(bl, br);
            if (raw & kFlipVertical) std::swap(tl, bl), std::swap(tr, br);
            // Tiles stand on the bottom of their cell.
            const Vec2 at = positionAt(col, row);
            // The size is the tileset's, not the cell's: a tile 64 high in cells of 32 reaches up
            // into the row above.
            const float x0 = at.x, y0 = at.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
            Quad q;
            q.tl = {{x0, y1}, tl, color};
            q.tr = {{x1, y1}, tr, color};
            q.bl = {{x0, y0}, bl, color};
            q.br = {{x1, y0}, br, color};
            state.texture = set->texture;
            renderer.addQuad(globalZOrder(), nodeToWorld, q, state);
        }
}

// --- the map ----------------------------------------------------------------------------------

TiledMap* TiledMap::create(const std::string& tmxFile) {
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(tmxFile);
    if (path.empty()) {
        ENG_WARN(kTag, "no map file \"%s\"", tmxFile.c_str());
        return nullptr;
    }
    const std::string xml = files.getStringFromFile(path);
    // Tileset paths are relative to the folder of the resolved map file, while messages show the
    // name as the caller gave it.
    return createAutoreleased(
        new TiledMap, [&](TiledMap* m) { return m->initWithXml(xml, folderOf(path), tmxFile); });
}

// The folder is put in front of tileset and picture paths as it stands, so it must end with a
// slash or be empty.
TiledMap* TiledMap::createWithXml(const std::string& xml, const std::string& folder) {
    return createAutoreleased(new TiledMap,
                              [&](TiledMap* m) { return m->initWithXml(xml, folder, "(text)"); });
}

bool TiledMap::initWithXml(const std::string& xml, const std::string& folder,
                           const std::string& source) {
    if (!Node::init()) return false;
    source_ = source;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ENG_WARN(kTag, "\"%s\" is not XML: %s", source.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* map = doc.FirstChildElement("map");
    if (!map) {
        ENG_WARN(kTag, "\"%s\" has no <map>", source.c_str());
        return false;
    }
    const std::string orientation = textAttribute(*map, "orientation");
    // A map that states no orientation is taken as orthogonal.
    if (!orientation.empty() && orientation != "orthogonal") {
        ENG_WARN(kTag, "\"%s\": %s maps are not supported", source.c_str(), orientation.c_str());
        return false;
    }
    columns_ = intAttribute(*map, "width");
    rows_ = intAttribute(*map, "height");
    tileWidth_ = intAttribute(*map, "tilewidth");
    tileHeight_ = intAttribute(*map, "tileheight");
    // Zero or negative sizes are refused before anything is allocated from them. The product is
    // taken in 64 bits, since 100000 x 100000 cells would overflow an int and could slip under the
    // limit.
    if (columns_ <= 0 || rows_ <= 0 || tileWidth_ <= 0 || tileHeight_ <= 0 ||
        int64_t(columns_) * rows_ > kMaxCells) {
        ENG_WARN(kTag, "\"%s\": a map of %d x %d tiles of %d x %d is not usable", source.c_str(),
                 columns_, rows_, tileWidth_, tileHeight_);
        return false;
    }
    properties_ = readProperties(*map);
    // Tilesets first: layers point at them.
    for (auto* e = map->FirstChildElement("tileset"); e; e = e->NextSiblingElement("tileset"))
        if (!readTileset(*e, folder)) return false;
    // Counts tile layers only, so they stack in document order with later ones in front.
    int z = 0;
    for (auto* e = map->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string kind = e->Name();
        if (kind == "layer") {
            if (!readLayer(*e)) return false;
            layers_.back()->setLocalZOrder(z++);
        } else if (kind == "objectgroup") {
            readObjectGroup(*e);
        }
    }
    // Taken from the map's own size, even when a layer states another one.
    setContentSize({float(columns_ * tileWidth_), float(rows_ * tileHeight_)});
    return true;
}

bool TiledMap::readTileset(const tinyxml2::XMLElement& element, const std::string& folder) {
    TiledTileset set;
    // The first gid comes from the map's element even when the rest is in a separate file, because
    // it depends on the map using the set.
    set.firstGid = intAttribute(element, "firstgid", 1);
    const tinyxml2::XMLElement* e = &element;
    // Declared out here because e may point into it until the end of the method.
    tinyxml2::XMLDocument external;
    std::string imageFolder = folder;
    const std::string sourceFile = textAttribute(element, "source");
    if (!sourceFile.empty()) {
        const std::string path = folder + sourceFile;
        if (!loadXmlFile(path, external) || !external.FirstChildElement("tileset")) {
            ENG_WARN(kTag, "\"%s\": cannot read the tileset \"%s\"", source_.c_str(), path.c_str());
            return false;
        }
        e = external.FirstChildElement("tileset");
        // Pictures of a separate tileset are relative to that file, not to the map. From "maps/",
        // the source "../sets/a.tsx" makes the picture folder "maps/../sets/".
        imageFolder = folderOf(path);
    }
    set.name = textAttribute(*e, "name");
    set.tileWidth = intAttribute(*e, "tilewidth", tileWidth_);
    set.tileHeight = intAttribute(*e, "tileheight", tileHeight_);
    set.spacing = intAttribute(*e, "spacing");
    set.margin = intAttribute(*e, "margin");
    set.tileCount = intAttribute(*e, "tilecount");
    set.columns = intAttribute(*e, "columns");
    const tinyxml2::XMLElement* image = e->FirstChildElement("image");
    if (!image || textAttribute(*image, "source").empty()) {
        ENG_WARN(kTag, "\"%s\": tileset \"%s\" has no picture", source_.c_str(), set.name.c_str());
        return false;
    }
    set.image = imageFolder + textAttribute(*image, "source");
    set.texture = TextureCache::instance().addImage(set.image);
    if (!set.texture) {
        ENG_WARN(kTag, "\"%s\": tileset picture \"%s\" cannot be loaded", source_.c_str(),
                 set.image.c_str());
        return false;
    }
    // Works out a missing column count from the picture. One spacing is added because the last
    // tile has no gap after it: 144 pixels with margin 1, spacing 2 and tiles of 16 give (144 - 2
    // + 2) / 18 = 8. The test on the step keeps the divisor above zero.
    if (set.columns <= 0 && set.tileWidth + set.spacing > 0)
        set.columns = (set.texture->pixelsWide() - 2 * set.margin + set.spacing) /
                      (set.tileWidth + set.spacing);
    // Added only when complete, so a set that fails leaves the shared list as it was.
    tilesets_->push_back(std::move(set));
    return true;
}

bool TiledMap::readLayer(const tinyxml2::XMLElement& element) {
    auto* layer = createNode<TiledLayer>();
    layer->layerName_ = textAttribute(element, "name");
    layer->setName(layer->layerName_);
    layer->columns_ = intAttribute(element, "width", columns_);
    layer->rows_ = intAttribute(element, "height", rows_);
    if (layer->columns_ <= 0 || layer->rows_ <= 0 ||
        int64_t(layer->columns_) * layer->rows_ > kMaxCells) {
        ENG_WARN(kTag, "\"%s\": layer \"%s\" has no usable size", source_.c_str(),
                 layer->layerName_.c_str());
        return false;
    }
    layer->tileWidth_ = tileWidth_;
    layer->tileHeight_ = tileHeight_;
    // The list is shared, not copied, so it must be filled before layers are drawn, not before
    // they are made.
    layer->tilesets_ = tilesets_;
    layer->properties_ = readProperties(element);
    const size_t cells = size_t(layer->columns_) * layer->rows_;
    // Every cell starts empty, so data that ends early leaves the remaining cells blank.
    layer->gids_.assign(cells, 0);

    const tinyxml2::XMLElement* data = element.FirstChildElement("data");
    if (data) {
        const std::string encoding = textAttribute(*data, "encoding");
        const std::string compression = textAttribute(*data, "compression");
        const char* text = data->GetText();
        if (encoding == "csv") {
            const char* p = text ? text : "";
            for (size_t i = 0; i < cells && *p;) {
                char* end = nullptr;
                const unsigned long v = std::strtoul(p, &end, 10);
                // No number starts here, so one character, such as a comma, is skipped. Cells are
                // counted by numbers found, not by commas: "5,,7" fills cells 0 and 1.
                if (end == p) {
                    ++p;
                    continue;
                }
                layer->gids_[i++] = uint32_t(v);
                p = end;
            }
        } else if (encoding == "base64") {
            std::vector<unsigned char> bytes, inflated;
            if (!text || !decodeBase64(text, bytes)) {
                ENG_WARN(kTag, "\"%s\": layer \"%s\" data is not base64", source_.c_str(),
                         layer->layerName_.c_str());
                return false;
            }
            if (!compression.empty()) {
                // Each cell takes 4 bytes, and the size passed along follows from that: a layer of
                // 100 x 50 cells gives 20064.
                if ((compression != "zlib" && compression != "gzip") ||
                    !inflateBytes(bytes.data(), bytes.size(), inflated, cells * 4 + 64)) {
                    ENG_WARN(kTag, "\"%s\": layer \"%s\" data (%s) cannot be inflated",
                             source_.c_str(), layer->layerName_.c_str(), compression.c_str());
                    return false;
                }
                // From here on the bytes are in the same place whether or not they were
                // compressed.
                bytes.swap(inflated);
            }
            // Each number is stored lowest byte first: 05 00 00 80 becomes 0x80000005. The bound
            // on the last byte of a group leaves out a group that was cut short, and surplus data
            // is ignored.
            for (size_t i = 0; i < cells && i * 4 + 3 < bytes.size(); ++i)
                layer->gids_[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 |
                                  uint32_t(bytes[i * 4 + 2]) << 16 |
                                  uint32_t(bytes[i * 4 + 3]) << 24;
        } else if (encoding.empty()) {
            // Without an encoding each cell is a <tile> element, and one without a gid is an empty
            // cell.
            size_t i = 0;
            for (auto* t = data->FirstChildElement("tile"); t && i < cells;
                 t = t->NextSiblingElement("tile"))
                layer->gids_[i++] = t->UnsignedAttribute("gid", 0);
        } else {
            ENG_WARN(kTag, "\"%s\": layer data encoding \"%s\" is not supported", source_.c_str(),
                     encoding.c_str());
            return false;
        }
    }
    const float opacity = element.FloatAttribute("opacity", 1.0f);
    // Clamped first so the result fits a byte, then rounded: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255.
    layer->setOpacity(uint8_t(std::clamp(opacity, 0.0f, 1.0f) * 255 + 0.5f));
    layer->setVisible(element.IntAttribute("visible", 1) != 0);
    // TMX offsets grow downwards, so the vertical one changes sign: an offsety of 8 puts the layer
    // at y -8.
    layer->setPosition(element.FloatAttribute("offsetx", 0), -element.FloatAttribute("offsety", 0));
    addChild(layer);
    // initWithXml takes the last entry of this list to set the drawing order, so the layer must be
    // appended before returning true.
    layers_.emplace_back(layer);
    return true;
}

void TiledMap::readObjectGroup(const tinyxml2::XMLElement& element) {
    TiledObjectGroup group;
    group.name = textAttribute(element, "name");
    group.properties = readProperties(element);
    // Needed to turn y over. In a map 320 high, an object at y 64 with height 32 gets its lower
    // edge at 320 - 64 - 32 = 224.
    const float mapHeight = float(rows_ * tileHeight_);
    for (auto* o = element.FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        TiledObject object;
        object.name = textAttribute(*o, "name");
        object.type = textAttribute(*o, "type");
        const float w = o->FloatAttribute("width", 0), h = o->FloatAttribute("height", 0);
        // TMX measures y down from the top; the map's space has y up.
        object.rect = {o->FloatAttribute("x", 0), mapHeight - o->FloatAttribute("y", 0) - h, w, h};
        object.properties = readProperties(*o);
        group.objects.push_back(std::move(object));
    }
    groups_.push_back(std::move(group));
}

TiledLayer* TiledMap::layer(const std::string& name) const {
    // Names need not be unique; the first layer in document order is answered.
    for (const auto& l : layers_)
        if (l->layerName() == name) return l.get();
    return nullptr;
}

const TiledObjectGroup* TiledMap::objectGroup(const std::string& name) const {
    for (const TiledObjectGroup& g : groups_)
        if (g.name == name) return &g;
    return nullptr;
}

std::string TiledMap::property(const std::string& name) const {
    auto it = properties_.find(name);
    // A missing property and an empty one look alike to the caller.
    return it == properties_.end() ? std::string() : it->second;
}

} // namespace eng
