/*
 * Turns the type texts of layout files into node kinds by searching one constant table for each
 * format generation. Both look-ups share one template, and the tables stay apart because similar
 * texts can mean different kinds.
 */
#include "framework/kv_json_node_type.h"

#include <array>
#include <utility>

namespace {

using Entry = std::pair<std::string_view, JsonNodeType>;

// Several texts may share a kind: three lead to Layer and two to Sprite.
constexpr std::array kCtypes = {
    Entry{"PanelObjectData", JsonNodeType::Layer},
    Entry{"LayerObjectData", JsonNodeType::Layer},
    Entry{"SingleNodeObjectData", JsonNodeType::Layer},
    Entry{"SpriteObjectData", JsonNodeType::Sprite},
    Entry{"HNSpriteObjectData", JsonNodeType::Sprite},
    Entry{"ButtonObjectData", JsonNodeType::Button},
    Entry{"TextObjectData", JsonNodeType::Text},
    Entry{"HNSpineObjectData", JsonNodeType::Skeleton},
    Entry{"TextBMFontObjectData", JsonNodeType::BitmapText},
    Entry{"ScrollViewObjectData", JsonNodeType::ScrollView},
    Entry{"ListViewObjectData", JsonNodeType::ListView},
    Entry{"PageViewObjectData", JsonNodeType::PageView},
    Entry{"ImageViewObjectData", JsonNodeType::ImageView},
    Entry{"ParticleObjectData", JsonNodeType::Particle},
    Entry{"ProjectNodeObjectData", JsonNodeType::Nested},
    Entry{"GameMapObjectData", JsonNodeType::TiledMap},
};

// "ImageView" gives Sprite here, while "ImageViewObjectData" in the table above gives ImageView.
constexpr std::array kClassnames = {
    Entry{"Panel", JsonNodeType::Layer},           Entry{"ImageView", JsonNodeType::Sprite},
    Entry{"Button", JsonNodeType::Button},         Entry{"Label", JsonNodeType::Text},
    Entry{"HNSpineView", JsonNodeType::Skeleton},  Entry{"LabelBMFont", JsonNodeType::BitmapText},
    Entry{"ScrollView", JsonNodeType::ScrollView}, Entry{"ListView", JsonNodeType::ListView},
    Entry{"PageView", JsonNodeType::PageView},
};

// Compares whole texts, case included, so "panel" or an empty text gives Unknown. N is deduced,
// which lets the tables of 16 and 9 entries share this code.
template <size_t N>
JsonNodeType find(const std::array<Entry, N>& table, std::string_view text) {
    for (const auto& [name, kind] : table)
        if (name == text) return kind;
    return JsonNodeType::Unknown;
}

} // namespace

JsonNodeType jsonNodeTypeOfCtype(std::string_view ctype) {
    return find(kCtypes, ctype);
}

JsonNodeType jsonNodeTypeOfClassname(std::string_view classname) {
    return find(kClassnames, classname);
}
