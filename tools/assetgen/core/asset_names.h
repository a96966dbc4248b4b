#pragma once
// The names inside an asset that code looks up: node names of a layout with
// their kinds, animation names, bones, slots, skins and so on. Writers report
// the names they put into a file; the inspector reads them back out of a file.
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

enum class NameKind { Node, Animation, Bone, Slot, Skin, Event, Region, Frame, Key, Glyph };

std::string_view nameKindText(NameKind kind);

struct AssetName {
    NameKind kind = NameKind::Node;
    std::string name;
    int nodeType = 0; // for nodes: the loader's node kind number (1 layer, 2 sprite ...)

    bool operator==(const AssetName&) const = default;
};

// What a writer produced besides the bytes.
struct AssetFacts {
    std::vector<AssetName> names;
    // Files of the pack the asset names, relative to the pack's root.
    std::vector<std::string> references;
    // Faults in the description (a timeline for a node that does not exist ...).
    std::vector<std::string> errors;
};

// The folder part of a pack path with its slash ("showcase/" for
// "showcase/a.json", "" for "a.json").
std::string folderOf(std::string_view path);

} // namespace assetgen
