/*
 * Keeps one name map per slot in a vector indexed by slot number. Only setAttachment() grows the
 * vector; lookups beyond its end, or with a negative slot, give null.
 */
#include "skeleton/skin.h"

namespace skel {

void Skin::setAttachment(int slotIndex, std::string_view name,
                         std::shared_ptr<const Attachment> attachment) {
    if (slotIndex < 0 || !attachment) return;
    // Filling slot 5 of an empty skin makes six maps, the first five empty.
    if (static_cast<size_t>(slotIndex) >= slots_.size())
        slots_.resize(static_cast<size_t>(slotIndex) + 1);
    // A name already in use for the slot gets the new attachment.
    slots_[static_cast<size_t>(slotIndex)].insert_or_assign(std::string(name),
                                                            std::move(attachment));
}

// The pointer is borrowed and lasts only while something still holds the attachment;
// getAttachmentShared() returns a share instead.
const Attachment* Skin::getAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots_.size()) return nullptr;
    const auto& map = slots_[static_cast<size_t>(slotIndex)];
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

std::shared_ptr<const Attachment> Skin::getAttachmentShared(int slotIndex,
                                                            std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots_.size()) return nullptr;
    const auto& map = slots_[static_cast<size_t>(slotIndex)];
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

const std::string* Skin::findName(int slotIndex, const Attachment* attachment) const {
    if (!attachment || slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots_.size())
        return nullptr;
    // Compares addresses, not contents. The name returned points into the map's key.
    for (const auto& [name, a] : slots_[static_cast<size_t>(slotIndex)])
        if (a.get() == attachment) return &name;
    return nullptr;
}

size_t Skin::size() const {
    size_t n = 0;
    for (const auto& map : slots_)
        n += map.size();
    return n;
}

} // namespace skel
