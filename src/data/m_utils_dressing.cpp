// Dressing a girl's skeleton: garments as slot pictures, hair styles as skins, skin tones and
// the made-up face.
#include "data/m_utils.h"
#include "data/m_utils_store.h"
#include "engine/texture.h"
#include "framework/kv_skeleton_animation.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// One garment kind: its slots (all emptied when the kind is put on) and where its sparkle
// plays in the dress-up layout.
struct GarmentKind {
    const char* kind;
    // Empty for hair, which is changed through the skeleton's skin and not through slots.
    std::vector<std::string> slots;
    eng::Vec2 sparkle;
    int itemCount;
};

// The one table behind the kind, slot and count queries. It is constant and lives until the
// program ends, so pointers and references into it stay valid. Its order is the order
// getGarmentKinds answers in.
const std::vector<GarmentKind>& garmentKinds() {
    static const std::vector<GarmentKind> kinds = {
        {MUtils::kKindHair, {}, {294, 1010}, 22},
        {MUtils::kKindKilt,
         {"kiltQ", "kiltH", "kiltTop", "kitArmR1", "kitArmR2", "kitArmR3"},
         {313, 750},
         20},
        {MUtils::kKindMaxiskit,
         {"maxiskitArmL", "maxiskitArmR1", "maxiskitArmR2", "maxiskitArmR3", "maxiskitArmTop",
          "maxiskitH1", "maxiskitH2", "maxiskitQ1", "maxiskitQ2", "maxiskitTop"},
         {320, 600},
         20},
        {MUtils::kKindShoe, {"shoe"}, {307, 264}, 10},
        {MUtils::kKindTiara, {"tiaraQ", "tiaraH"}, {284, 925}, 14},
        {MUtils::kKindNecklace, {"necklace"}, {313, 742}, 10},
        {MUtils::kKindEarrings, {"earingsL", "earingsR"}, {297, 831}, 10},
        {MUtils::kKindProp, {"beg"}, {515, 382}, 11},
    };
    return kinds;
}

// Compares the text, not the pointers, and answers null for a kind outside the table.
const GarmentKind* findKind(std::string_view kind) {
    for (const GarmentKind& k : garmentKinds())
        if (kind == k.kind) return &k;
    return nullptr;
}

// The id is one of the comma-separated ids of the list (whole ids, not parts of them).
bool isListed(std::string_view id, std::string_view list) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        // For "007" in "003,007" the first piece "003" fails and is cut off with its comma, then
        // "007" matches. The last piece has no comma, and substr then takes all that is left.
        if (list.substr(0, comma) == id) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// Pads to at least two digits and never cuts: 7 gives "07", 123 gives "123". Sixteen characters
// hold any 32-bit int with its sign.
std::string twoDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// Puts an item on by emptying the kind's slots and filling those the item uses. The kind must be
// in the table, as the result of findKind is used unchecked. A null skeleton still gets the
// sparkle position.
eng::Vec2 putOn(KVSkeletonAnimation* skeleton, const char* kind, const std::string& id) {
    const GarmentKind* k = findKind(kind);
    if (!skeleton) return k->sparkle;
    // Items of one kind use different slots, so all are emptied first. Going from kilt "003" to
    // "001" would otherwise leave kiltTop and the three arm pieces on beside kiltQ.
    for (const std::string& slot : k->slots)
        skeleton->clearSlotTexture(slot);
    const int number = MUtils::getItemNumber(id);
    // An id that reads as zero or less has no slots, so the loop does nothing and the garment is
    // simply taken off.
    for (const std::string& slot : MUtils::getGarmentItemSlots(kind, id))
        skeleton->setSlotTexture(
            slot, MUtils::getSkeletonSlotFilename(MUtils::kClothesFolder, slot, number, false),
            MUtils::kPixelFormat, false);
    return k->sparkle;
}

} // namespace

const std::vector<std::string>& MUtils::getGarmentKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const GarmentKind& k : garmentKinds())
            out.emplace_back(k.kind);
        return out;
    }();
    return names;
}

int MUtils::getItemNumber(const std::string& id) {
    // As atoi reads it, without its undefined result for numbers out of range.
    const long long value = std::strtoll(id.c_str(), nullptr, 10);
    // Text that does not start with a number gives 0, which the garment code treats as no item.
    // Values too large for an int end at INT_MAX or INT_MIN.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Slot "shoe" with number 3 gives the folder followed by "shoe/cloth03_shoe.png", or
// "shoe/cloth03__shoe.png" with the double underscore.
std::string MUtils::getSkeletonSlotFilename(const std::string& folder, const std::string& slot,
                                            int number, bool doubleUnderscore) {
    return folder + slot + "/cloth" + twoDigits(number) + (doubleUnderscore ? "__" : "_") + slot +
           ".png";
}

std::string MUtils::getSkinToneFilename(const std::string& slot, int tone) {
    const std::string n = std::to_string(tone);
    // These two slot names already hold a 1 where the tone goes, so the tone replaces it: tone 3
    // gives "armrxx3.png" and "armrxx3h.png". The other listed slots get the tone appended, and an
    // unlisted slot gives an empty name.
    if (slot == "armrxx1") return std::string(kSkinToneFolder) + "armrxx" + n + ".png";
    if (slot == "armrxx1h") return std::string(kSkinToneFolder) + "armrxx" + n + "h.png";
    for (const char* s : kSkinToneSlots)
        if (slot == s) return std::string(kSkinToneFolder) + slot + n + ".png";
    return {};
}

std::string MUtils::getHairSkinName(const std::string& id) {
    const int number = getItemNumber(id);
    // There is no bald choice: an empty id, zero or a negative number falls back to style 01.
    return std::string(kKindHair) + twoDigits(number > 0 ? number : 1);
}

const std::vector<std::string>& MUtils::getGarmentSlots(const std::string& kind) {
    // Static, so that the reference returned for an unknown kind stays valid.
    static const std::vector<std::string> none;
    const GarmentKind* k = findKind(kind);
    return k ? k->slots : none;
}

int MUtils::getGarmentItemCount(const std::string& kind) {
    const GarmentKind* k = findKind(kind);
    return k ? k->itemCount : 0;
}

// Works out which of a kind's slots an item fills. The lists compare the id as text and the other
// tests compare its number, so ids need their three digits: "003" is found in a list, "3" is not.
std::vector<std::string> MUtils::getGarmentItemSlots(const std::string& kind,
                                                     const std::string& id) {
    const int n = getItemNumber(id);
    if (n <= 0) return {};
    if (kind == kKindKilt) {
        std::vector<std::string> slots;
        // Kilt "001" gives kiltQ, "004" gives kiltQ and kiltH, "007" gives kiltTop alone, and
        // "003" gives kiltTop with the three arm slots.
        if (!isListed(id, "003,007,013,017")) {
            slots.push_back("kiltQ");
        } else {
            slots.push_back("kiltTop");
            if (n == 3 || n == 13) slots.insert(slots.end(), {"kitArmR1", "kitArmR2", "kitArmR3"});
        }
        if (isListed(id, "004,005,010,014,015,020")) slots.push_back("kiltH");
        return slots;
    }
    if (kind == kKindMaxiskit) {
        std::vector<std::string> slots;
        if (isListed(id, "002,003,005,007,012,013,015,017"))
            slots.insert(slots.end(), {"maxiskitArmL", "maxiskitArmR1", "maxiskitArmR2"});
        if (isListed(id, "002,007,012,017")) slots.push_back("maxiskitArmR3");
        if (n == 20) slots.insert(slots.end(), {"maxiskitArmTop", "maxiskitTop"});
        if (isListed(id, "001,003,011,013")) slots.push_back("maxiskitH1");
        if (isListed(id, "004,007,014,017")) slots.push_back("maxiskitH2");
        // Every dress fills exactly one of the two Q slots. "017" ends up with maxiskitArmL, the
        // three maxiskitArmR slots, maxiskitH2 and maxiskitQ2.
        slots.push_back(isListed(id, "001,002,003,005,008,011,012,013,015,018") ? "maxiskitQ1"
                                                                                : "maxiskitQ2");
        return slots;
    }
    if (kind == kKindTiara) {
        std::vector<std::string> slots;
        // Tiara 9 has only the H picture, tiara 5 has both, and the rest have only the Q picture.
        if (n != 9) slots.push_back("tiaraQ");
        if (n == 5 || n == 9) slots.push_back("tiaraH");
        return slots;
    }
    if (kind == kKindShoe || kind == kKindNecklace || kind == kKindEarrings || kind == kKindProp)
        return getGarmentSlots(kind);
    return {};
}

// The pointer leads into the caller's `info`, so writing through it changes that outfit, and it
// must not be kept longer than `info`. An unknown kind gives null.
std::string* MUtils::getModelItemId(MModelInfo& info, const std::string& kind) {
    if (kind == kKindHair) return &info.hairId;
    if (kind == kKindKilt) return &info.kiltId;
    if (kind == kKindMaxiskit) return &info.maxiskitId;
    if (kind == kKindShoe) return &info.shoeId;
    if (kind == kKindTiara) return &info.tiaraId;
    if (kind == kKindNecklace) return &info.necklaceId;
    if (kind == kKindEarrings) return &info.earringsId;
    if (kind == kKindProp) return &info.propId;
    return nullptr;
}

// An item without a recipe under "kind:id" can be worn at once; one with a recipe only when
// isGetCloth accepts that recipe.
bool MUtils::isGarmentWearable(const std::string& kind, const std::string& id) {
    const std::string recipe = getDiyClothKey(kind + ":" + id);
    return recipe.empty() || isGetCloth(recipe);
}

// ---- the operations -----------------------------------------------------------------------

eng::Vec2 MUtils::setHair(KVSkeletonAnimation* skeleton, const std::string& id) {
    const eng::Vec2 sparkle = findKind(kKindHair)->sparkle;
    if (!skeleton) return sparkle;
    const std::string skin = getHairSkinName(id);
    if (!skeleton->setSkin(skin))
        mutils::logLine("setHair", "the skeleton has no skin " + skin + "; the hair stays");
    // Runs even when the skin was not found. It takes off garments already put on, so callers must
    // dress the skeleton again after changing the hair.
    skeleton->setToSetupPose();
    return sparkle;
}

eng::Vec2 MUtils::setWaist(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindKilt, id);
}

eng::Vec2 MUtils::setDress(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindMaxiskit, id);
}

eng::Vec2 MUtils::setShoes(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindShoe, id);
}

eng::Vec2 MUtils::setTiara(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindTiara, id);
}

eng::Vec2 MUtils::setNecklace(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindNecklace, id);
}

eng::Vec2 MUtils::setEarrings(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindEarrings, id);
}

eng::Vec2 MUtils::setProp(KVSkeletonAnimation* skeleton, const std::string& id) {
    return putOn(skeleton, kKindProp, id);
}

// Hair is handled first because putOn works on slots and hair has none. An unknown kind is logged
// and gives a zero position.
eng::Vec2 MUtils::setGarment(KVSkeletonAnimation* skeleton, const std::string& kind,
                             const std::string& id) {
    if (kind == kKindHair) return setHair(skeleton, id);
    if (const GarmentKind* k = findKind(kind)) return putOn(skeleton, k->kind, id);
    mutils::logLine("setGarment", "no garment kind " + kind);
    return {};
}

void MUtils::setDressInfo(KVSkeletonAnimation* skeleton) {
    setDressInfo(skeleton, getModelInfo());
}

void MUtils::setDressInfo(KVSkeletonAnimation* skeleton, const MModelInfo& info) {
    // Hair first: its setup pose would take the garments off again.
    setHair(skeleton, info.hairId);
    // The kinds share no slots, so the order of these calls does not matter and none undoes
    // another. An empty id in `info` takes that garment off.
    setWaist(skeleton, info.kiltId);
    setDress(skeleton, info.maxiskitId);
    setShoes(skeleton, info.shoeId);
    setTiara(skeleton, info.tiaraId);
    setNecklace(skeleton, info.necklaceId);
    setEarrings(skeleton, info.earringsId);
    setProp(skeleton, info.propId);
}

void MUtils::setSKin(KVSkeletonAnimation* skeleton, const std::string& id) {
    const int tone = getItemNumber(id);
    // Tones of 1 or less set nothing, so the skeleton keeps whatever skin pictures it has at that
    // moment.
    if (!skeleton || tone <= 1) return;
    for (const char* slot : kSkinToneSlots)
        skeleton->setSlotTexture(slot, getSkinToneFilename(slot, tone), kPixelFormat, false);
}

void MUtils::setMakeupFace(KVSkeletonAnimation* skeleton) {
    eng::Texture* face = getMakeupTexture();
    if (!skeleton || !face) return;
    face->setFilter(eng::TextureFilter::Bilinear);
    // The made-up texture goes on the head slot, and the separate face slots are then set to
    // kNoPicture.
    skeleton->setSlotTexture(kHeadSlot, face, false);
    for (const char* slot : kFaceSlots)
        skeleton->setSlotTexture(slot, kNoPicture, kPixelFormat, false);
}
