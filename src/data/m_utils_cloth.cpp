// Cloth pieces and the tailoring recipes.
#include "data/cloth_template.h"
#include "data/m_utils.h"
#include "data/m_utils_store.h"
#include "platform/kv_utils_strings.h"

#include <charconv>
#include <vector>

namespace {

// Keeps the player's stock of cloth pieces and the recipes that turn them into garments. Stock and
// obtained flags live in the persistent store, while initClothesData builds the recipe table in
// memory from config rows and those flags. Run it before getCloth or the recipe lookups, which
// find nothing in an empty table. Changes to the store are flushed by the public methods once
// their writes are complete.
constexpr int kRecipeCount = 8;

// Accepts only a whole positive number: "3" gives 3, while "", "3a", "-2" and a value too large
// for int all give 0.
int parseCount(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

} // namespace

const char* MUtils::pieceKey(MClothPiece kind) {
    switch (kind) {
    case MClothPiece::Fastener:
        return kKeyFastener;
    case MClothPiece::Material:
        return kKeyMaterial;
    case MClothPiece::Drawing:
        return kKeyDrawing;
    }
    return nullptr;
}

void MUtils::storePieces(const char* key, int delta) {
    eng::UserDefaults& store = mutils::store();
    // Added in 64 bits so a large delta cannot overflow before the clamp: a stock of 2 with a
    // delta of -5 ends at 0. Flushing is left to the caller, which may have more to write.
    const int64_t value = int64_t(store.getIntegerForKey(key, 0)) + delta;
    store.setIntegerForKey(key, mutils::clampToInt(value, 0, INT32_MAX));
}

void MUtils::refreshClothPiece(MClothPiece kind, int delta) {
    const char* key = pieceKey(kind);
    if (!key) return;
    storePieces(key, delta);
    flushStore("refreshClothPiece");
}

int MUtils::getClothPieceNumber(MClothPiece kind) {
    const char* key = pieceKey(kind);
    return key ? mutils::store().getIntegerForKey(key, 0) : 0;
}

void MUtils::initClothesData() {
    s_clothesInfos.clear();
    for (int n = 1; n <= kRecipeCount; ++n) {
        const std::string id = KVUtils::stringAddInt("", n, 3);
        const ClothTemplate* row = ConfigDataTemplate<ClothTemplate>::Tem(id);
        if (!row) continue;
        std::vector<std::string> counts;
        KVUtils::split(row->pieces, ":", counts);
        // Pads a short list so the three reads below stay in range: "2:1" gives fastener 2,
        // material 1 and drawing 0. Entries past the third are dropped.
        counts.resize(3);
        // The same string is the key in the table and of the obtained flag in the store.
        const std::string key = kClothKeyPrefix + id;
        MClothInfo info;
        info.garment = row->cloth;
        info.fastener = parseCount(counts[0]);
        info.material = parseCount(counts[1]);
        info.drawing = parseCount(counts[2]);
        info.obtained = mutils::store().getBoolForKey(key, false);
        s_clothesInfos.emplace(key, std::move(info));
    }
}

bool MUtils::isGetCloth(const std::string& key) {
    auto it = s_clothesInfos.find(key);
    if (it != s_clothesInfos.end()) return it->second.obtained;
    // A key outside the table, as before initClothesData has run, is still answered from the
    // store.
    return mutils::store().getBoolForKey(key, false);
}

void MUtils::getCloth(const std::string& key) {
    auto it = s_clothesInfos.find(key);
    // An unknown key or a garment already made changes nothing, so a repeated call does not pay
    // twice.
    if (it == s_clothesInfos.end() || it->second.obtained) return;
    MClothInfo& info = it->second;
    // The pieces paid and the garment made go in one flush, so a kill between
    // them can neither take the pieces without the garment nor give it for free.
    storePieces(kKeyDrawing, -info.drawing);
    storePieces(kKeyFastener, -info.fastener);
    storePieces(kKeyMaterial, -info.material);
    info.obtained = true;
    setNewSprite(info.garment, true);
    mutils::store().setBoolForKey(key, true);
    flushStore("getCloth");
}

std::string MUtils::getClothName(const std::string& key) {
    auto it = s_clothesInfos.find(key);
    return it == s_clothesInfos.end() ? std::string() : it->second.garment;
}

int MUtils::getClothNeedNumber(const std::string& key, MClothPiece kind) {
    auto it = s_clothesInfos.find(key);
    // Returns 0 for an unknown key, the same answer as for a recipe that needs none of this piece.
    if (it == s_clothesInfos.end()) return 0;
    switch (kind) {
    case MClothPiece::Fastener:
        return it->second.fastener;
    case MClothPiece::Material:
        return it->second.material;
    case MClothPiece::Drawing:
        return it->second.drawing;
    }
    return 0;
}

// Reverse of getClothName, by linear search. If two recipes shared a garment name, the first in
// the table's iteration order would win; no match gives an empty string.
std::string MUtils::getDiyClothKey(const std::string& garmentName) {
    for (const auto& [key, info] : s_clothesInfos)
        if (info.garment == garmentName) return key;
    return {};
}
