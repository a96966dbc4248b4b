#include "engine/tree_guard.h"

namespace eng {

namespace {

// Engine objects live on the engine thread; the guard state is per thread so a
// worker that builds nodes of its own never interferes.
struct GuardState {
    int depth = 0;
    std::vector<Ref*> deferred;
};

GuardState& state() {
    thread_local GuardState s;
    return s;
}

} // namespace

TreeWalkGuard::TreeWalkGuard() {
    ++state().depth;
}

TreeWalkGuard::~TreeWalkGuard() {
    GuardState& s = state();
    if (s.depth > 1) {
        --s.depth;
        return;
    }
    // Destructors run while the depth is still held, so nodes they release are
    // deferred into the same list and handled by this loop.
    while (!s.deferred.empty()) {
        std::vector<Ref*> now;
        now.swap(s.deferred);
        for (Ref* object : now)
            object->release();
    }
    s.depth = 0;
}

bool TreeWalkGuard::active() {
    return state().depth > 0;
}

void TreeWalkGuard::deferRelease(Ref* object) {
    if (!object) return;
    GuardState& s = state();
    if (s.depth > 0)
        s.deferred.push_back(object);
    else
        object->release();
}

} // namespace eng
