#pragma once
// Tiled maps from TMX files, as far as layouts use them: orthogonal maps with
// tilesets (inline or in a ".tsx" file, pictures next to the file), tile layers
// whose data is CSV, base64 (plain, zlib or gzip) or <tile> elements, tile flips,
// layer opacity, visibility and offsets, object groups and properties.
//
// The map's content size is its tiles times the tile size. Each tile layer is a
// child node (in file order); row 0 of a layer is the top row of the map.
#include "engine/node.h"
#include "engine/texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace eng {

using TiledProperties = std::map<std::string, std::string>;

struct TiledTileset {
    std::string name;
    int firstGid = 1;
    int tileWidth = 0, tileHeight = 0;
    int spacing = 0, margin = 0;
    int columns = 0;
    int tileCount = 0;
    std::string image; // as found through the search paths
    RefPtr<Texture> texture;
    // The rectangle of a tile on the picture (pixels, top row first).
    Rect tileRect(int localId) const;
};

struct TiledObject {
    std::string name, type;
    Rect rect; // in the map's node space (y up), origin at the bottom-left
    TiledProperties properties;
};

struct TiledObjectGroup {
    std::string name;
    std::vector<TiledObject> objects;
    TiledProperties properties;
    const TiledObject* object(const std::string& name) const;
};

class TiledMap;

class TiledLayer : public Node {
  public:
    static constexpr uint32_t kFlipHorizontal = 0x80000000u;
    static constexpr uint32_t kFlipVertical = 0x40000000u;
    static constexpr uint32_t kFlipDiagonal = 0x20000000u;
    static constexpr uint32_t kGidMask = 0x1fffffffu;

    const std::string& layerName() const { return layerName_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The gid with its flip bits; 0 for no tile or a cell outside the layer.
    uint32_t tileGidAt(int column, int row) const;
    void setTileGid(uint32_t gid, int column, int row);
    void removeTileAt(int column, int row) { setTileGid(0, column, row); }
    // The bottom-left corner of a cell in the layer's space.
    Vec2 positionAt(int column, int row) const;
    const TiledProperties& properties() const { return properties_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

    TiledLayer();

  private:
    friend class TiledMap;
    std::string layerName_;
    int columns_ = 0, rows_ = 0;
    int tileWidth_ = 0, tileHeight_ = 0;
    std::vector<uint32_t> gids_;
    TiledProperties properties_;
    std::shared_ptr<const std::vector<TiledTileset>> tilesets_; // shared with the map
};

class TiledMap : public Node {
  public:
    // Null (with a log line) when the file is missing, not a map, or not orthogonal.
    static TiledMap* create(const std::string& tmxFile);
    // A map from its text; `folder` is where its tilesets and pictures lie.
    static TiledMap* createWithXml(const std::string& xml, const std::string& folder);

    // In tiles, and the size of a tile in points.
    Size mapSize() const { return {float(columns_), float(rows_)}; }
    Size tileSize() const { return {float(tileWidth_), float(tileHeight_)}; }
    const std::vector<TiledTileset>& tilesets() const { return *tilesets_; }
    TiledLayer* layer(const std::string& name) const;
    const RefVector<TiledLayer>& layers() const { return layers_; }
    const TiledObjectGroup* objectGroup(const std::string& name) const;
    const std::vector<TiledObjectGroup>& objectGroups() const { return groups_; }
    const TiledProperties& properties() const { return properties_; }
    // A map property, or empty text.
    std::string property(const std::string& name) const;

  private:
    bool initWithXml(const std::string& xml, const std::string& folder, const std::string& source);
    bool readTileset(const tinyxml2::XMLElement& element, const std::string& folder);
    bool readLayer(const tinyxml2::XMLElement& element);
    void readObjectGroup(const tinyxml2::XMLElement& element);

    std::string source_;
    int columns_ = 0, rows_ = 0;
    int tileWidth_ = 0, tileHeight_ = 0;
    std::shared_ptr<std::vector<TiledTileset>> tilesets_ =
        std::make_shared<std::vector<TiledTileset>>();
    RefVector<TiledLayer> layers_; // also children, unless taken out
    std::vector<TiledObjectGroup> groups_;
    TiledProperties properties_;
};

} // namespace eng
