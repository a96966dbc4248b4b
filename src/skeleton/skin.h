#pragma once
// A skin: attachments by (slot, name). A skeleton looks an attachment up in its own skin first,
// then in the skeleton data's skin named "default".
#include "skeleton/attachment.h"
#include "skeleton/string_map.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skel {

class Skin {
  public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void setAttachment(int slotIndex, std::string_view name,
                       std::shared_ptr<const Attachment> attachment);
    const Attachment* getAttachment(int slotIndex, std::string_view name) const;
    std::shared_ptr<const Attachment> getAttachmentShared(int slotIndex,
                                                          std::string_view name) const;
    // The name under which `attachment` is held for that slot, or null.
    const std::string* findName(int slotIndex, const Attachment* attachment) const;
    size_t size() const;
    // Calls f(slotIndex, name, attachment) for every entry.
    template <class F>
    void forEach(F&& f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            for (const auto& [name, attachment] : slots_[i])
                f(static_cast<int>(i), name, *attachment);
    }

  private:
    std::string name_;
    std::vector<StringMap<std::shared_ptr<const Attachment>>> slots_;
};

} // namespace skel
