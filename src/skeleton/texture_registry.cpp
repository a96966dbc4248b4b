/*
 * Keeps renderer objects by name in one map, with a mutex held over each access to it. An object
 * leaving the map is moved into a local declared before the lock, so its reference is dropped only
 * after the mutex is free.
 */
#include "skeleton/texture_registry.h"

namespace skel {

TextureRegistry& TextureRegistry::instance() {
    static TextureRegistry registry;
    return registry;
}

void TextureRegistry::add(std::string_view name, eng::Ref* object) {
    // Must come before the lock: remove takes the same mutex, which a thread may not lock twice.
    if (!object) {
        remove(name);
        return;
    }
    eng::RefPtr<eng::Ref> held(object);
    std::lock_guard lock(mutex_);
    auto it = objects_.find(name);
    if (it == objects_.end())
        objects_.emplace(std::string(name), std::move(held));
    else
        it->second.swap(held); // the old object is released outside the map, below
}

eng::RefPtr<eng::Ref> TextureRegistry::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(name);
    return it == objects_.end() ? nullptr : it->second;
}

void TextureRegistry::remove(std::string_view name) {
    eng::RefPtr<eng::Ref> dropped;
    std::lock_guard lock(mutex_);
    auto it = objects_.find(name);
    if (it == objects_.end()) return;
    dropped = std::move(it->second);
    objects_.erase(it);
}

void TextureRegistry::clear() {
    StringMap<eng::RefPtr<eng::Ref>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(objects_);
}

size_t TextureRegistry::size() const {
    std::lock_guard lock(mutex_);
    return objects_.size();
}

} // namespace skel
