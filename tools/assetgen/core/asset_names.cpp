/*
 * Gives each kind of name its lower-case word and cuts a path back to its folder.
 */
#include "core/asset_names.h"

namespace assetgen {

std::string_view nameKindText(NameKind kind) {
    switch (kind) {
    case NameKind::Node:
        return "node";
    case NameKind::Animation:
        return "animation";
    case NameKind::Bone:
        return "bone";
    case NameKind::Slot:
        return "slot";
    case NameKind::Skin:
        return "skin";
    case NameKind::Event:
        return "event";
    case NameKind::Region:
        return "region";
    case NameKind::Frame:
        return "frame";
    case NameKind::Key:
        return "key";
    case NameKind::Glyph:
        return "glyph";
    }
    // Reached for a value outside the enumerators, such as one cast from a number.
    return "name";
}

std::string folderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    // In "ui/icons/a.png" the last slash is at 8, so the first 9 characters are kept.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

} // namespace assetgen
