#pragma once
// Tiled maps (TMX, orthogonal): one tileset picture and layers of tile numbers
// written as CSV. Tile number 0 is empty; the tileset's tiles count from 1,
// left to right and top to bottom.
#include <string>
#include <vector>

namespace assetgen {

struct TileLayer {
    std::string name;
    std::vector<int> tiles; // columns × rows, row by row from the top
};

struct TiledMap {
    int columns = 8, rows = 4;
    int tileWidth = 32, tileHeight = 32;
    std::string tilesetName = "tiles";
    std::string tilesetImage; // relative to the map's folder
    int tilesetColumns = 4, tileCount = 4;
    std::vector<TileLayer> layers;
};

std::string writeTmx(const TiledMap& map);

} // namespace assetgen
