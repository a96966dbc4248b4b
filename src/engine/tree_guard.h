#pragma once
// While the node tree is walked (visit, event dispatch, scheduler and action
// updates), a node taken out of the tree is detached at once but must not be
// destroyed: the walk may still hold a raw pointer to it. Removals made under a
// guard hand their reference here; it is released when the outermost guard ends.
#include "engine/ref.h"

#include <vector>

namespace eng {

class TreeWalkGuard {
  public:
    TreeWalkGuard();
    ~TreeWalkGuard();
    TreeWalkGuard(const TreeWalkGuard&) = delete;
    TreeWalkGuard& operator=(const TreeWalkGuard&) = delete;

    static bool active();
    // Keeps the object alive until the outermost guard ends (or releases it at
    // once when no guard is active).
    static void deferRelease(Ref* object);
};

} // namespace eng
