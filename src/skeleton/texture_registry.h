#pragma once
// Renderer objects registered under a name, looked up before a page picture is read from a
// file: this is how a picture made in memory (a painted canvas) becomes an atlas page.
// Safe to use from several threads; the registry retains what it holds.
#include "engine/ref.h"
#include "skeleton/string_map.h"

#include <mutex>
#include <string>
#include <string_view>

namespace skel {

class TextureRegistry {
  public:
    // The process-wide registry the skeleton node's page loader consults.
    static TextureRegistry& instance();

    // Registers (or replaces) `object` under `name`; null removes the name.
    void add(std::string_view name, eng::Ref* object);
    // The object under `name` (retained for the caller), or null.
    eng::RefPtr<eng::Ref> find(std::string_view name) const;
    void remove(std::string_view name);
    void clear();
    size_t size() const;

  private:
    mutable std::mutex mutex_;
    StringMap<eng::RefPtr<eng::Ref>> objects_;
};

} // namespace skel
