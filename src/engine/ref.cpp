/*
 * Keeps engine objects alive by counting and defers releases through per-thread pools. An object
 * handed to autorelease waits in the innermost pool until drain calls release, and the release
 * that gives up the last reference cuts off weak pointers before deleting the object. The
 * live-object counter is shared by all threads; the pool stack is not.
 */
#include "engine/ref.h"

#include "engine/log.h"

#include <algorithm>

namespace eng {
namespace {

std::atomic<size_t> g_liveObjects{0};

} // namespace

Ref::Ref() {
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Ref::~Ref() {
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

size_t Ref::liveObjects() {
    return g_liveObjects.load(std::memory_order_relaxed);
}

void Ref::release() {
    int before = refs_.fetch_sub(1, std::memory_order_acq_rel);
    // fetch_sub returns the count before the decrement: 2 means one reference remains, 1 means
    // this call gave up the last.
    if (before > 1) return;
    if (before <= 0) {
        ENG_ERROR("engine", "release of an object with no references left (%p)", (void*)this);
        return;
    }
    // Weak pointers answer null before any destructor of the object runs.
    if (WeakControl* control = weak_.exchange(nullptr, std::memory_order_acq_rel)) {
        control->object.store(nullptr, std::memory_order_release);
        // Gives up the object's own hold; the control block stays until the last WeakPtr drops it.
        control->drop();
    }
    delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

WeakControl* Ref::weakControl() {
    WeakControl* control = weak_.load(std::memory_order_acquire);
    if (control) return control;
    auto* fresh = new WeakControl;
    fresh->object.store(this, std::memory_order_release);
    // On failure the exchange writes the winner's block into control, which is returned below.
    // Callers must hold() it themselves.
    if (weak_.compare_exchange_strong(control, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh; // another thread installed one first
    return control;
}

namespace {

struct PoolStack {
    std::vector<AutoreleasePool*> pools;
    // The one pool this stack owns; pools holds borrowed pointers.
    AutoreleasePool* bottom = nullptr;
    ~PoolStack() {
        if (bottom) {
            AutoreleasePool* b = bottom;
            bottom = nullptr;
            delete b;
        }
    }
};

PoolStack& poolStack() {
    thread_local PoolStack stack;
    return stack;
}

} // namespace

AutoreleasePool::AutoreleasePool() {
    poolStack().pools.push_back(this);
}

AutoreleasePool::~AutoreleasePool() {
    drain();
    auto& pools = poolStack().pools;
    auto it = std::find(pools.begin(), pools.end(), this);
    if (it != pools.end()) pools.erase(it);
}

void AutoreleasePool::drain() {
    std::vector<Ref*> now;
    // Releasing may run destructors that autorelease more objects, and growing the vector being
    // walked would invalidate the loop.
    now.swap(objects_);
    for (Ref* object : now)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

AutoreleasePool& AutoreleasePool::current() {
    PoolStack& stack = poolStack();
    if (stack.pools.empty()) stack.bottom = new AutoreleasePool; // registers itself
    return *stack.pools.back();
}

} // namespace eng
