/*
 * Streams a map as XML through a tinyxml2 printer: the tileset with its image, then one CSV block
 * per layer. The printer writes as it goes, so attributes must be pushed before an element's
 * children or text, and elements must be closed in nested order.
 */
#include "core/tmx_writer.h"

#include <tinyxml2.h>

#include <algorithm>

namespace assetgen {

std::string writeTmx(const TiledMap& m) {
    tinyxml2::XMLPrinter p;
    p.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    p.OpenElement("map");
    p.PushAttribute("version", "1.0");
    p.PushAttribute("orientation", "orthogonal");
    p.PushAttribute("renderorder", "right-down");
    p.PushAttribute("width", m.columns);
    p.PushAttribute("height", m.rows);
    p.PushAttribute("tilewidth", m.tileWidth);
    p.PushAttribute("tileheight", m.tileHeight);
    p.OpenElement("tileset");
    p.PushAttribute("firstgid", 1);
    p.PushAttribute("name", m.tilesetName.c_str());
    p.PushAttribute("tilewidth", m.tileWidth);
    p.PushAttribute("tileheight", m.tileHeight);
    p.PushAttribute("tilecount", m.tileCount);
    p.PushAttribute("columns", m.tilesetColumns);
    p.OpenElement("image");
    p.PushAttribute("source", m.tilesetImage.c_str());
    p.PushAttribute("width", m.tilesetColumns * m.tileWidth);
    // Rounds up so a partly filled last row counts: 10 tiles in 4 columns give 13 / 4 = 3 rows.
    // The max avoids dividing by zero columns.
    int tilesetRows = (m.tileCount + m.tilesetColumns - 1) / std::max(m.tilesetColumns, 1);
    p.PushAttribute("height", tilesetRows * m.tileHeight);
    p.CloseElement();
    p.CloseElement();
    for (const TileLayer& layer : m.layers) {
        p.OpenElement("layer");
        p.PushAttribute("name", layer.name.c_str());
        p.PushAttribute("width", m.columns);
        p.PushAttribute("height", m.rows);
        p.OpenElement("data");
        p.PushAttribute("encoding", "csv");
        std::string csv = "\n";
        for (int r = 0; r < m.rows; ++r) {
            for (int c = 0; c < m.columns; ++c) {
                size_t i = static_cast<size_t>(r) * m.columns + c;
                // A layer with too few tiles is filled up with 0, the empty tile; surplus ones are
                // dropped.
                csv += std::to_string(i < layer.tiles.size() ? layer.tiles[i] : 0);
                // Rows end in a comma too, except after the very last number: 2 x 2 gives "1,2,"
                // then "3,4".
                if (r + 1 < m.rows || c + 1 < m.columns) csv += ',';
            }
            csv += '\n';
        }
        p.PushText(csv.c_str());
        p.CloseElement();
        p.CloseElement();
    }
    p.CloseElement();
    return p.CStr();
}

} // namespace assetgen
