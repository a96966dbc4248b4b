#pragma once
// What a framework node hands its touch callbacks: the finger, where it is in
// the node's parent space, how far it went since it landed (in parent and world
// space), the largest distance so far, the last step, the distance since the
// last change of direction, and the time since it landed.
//
// A record lives only for the callback it is passed to; a callback must not
// keep it. Callbacks may be called with a null record (code that "clicks" a
// node itself does so), so every callback must accept one.
#include "engine/math.h"
#include "engine/touch.h"

#include <cstdint>
#include <functional>

namespace eng {
class Node;
}

class KVBase;
struct KVTouchEvent;

// A notification: the node's engine part and the record (possibly null).
using KVTouchCallback = std::function<void(eng::Node*, KVTouchEvent*)>;
// A question: answers whether the touch may go on (an empty filter counts as true).
using KVTouchFilter = std::function<bool(eng::Node*, KVTouchEvent*)>;
// The new selected state of a node.
using KVSelectCallback = std::function<void(eng::Node*, bool)>;

// Which framework class a node is (0 when it is none).
enum KVInstanceType : int {
    KVInstanceTypeNone = 0,
    KVInstanceTypeSprite = 1,
    KVInstanceTypeLayer = 2,
    KVInstanceTypeSkeletonAnimation = 3,
    KVInstanceTypeSprite3D = 4,
};

struct KVTouchEvent {
    // The touch point in the parent's space; while dragging, the position the node
    // is about to take (a will-move-to filter may change it).
    eng::Vec2 position;
    eng::Vec2 offsetInParent; // touch point minus touch-began point, parent space
    eng::Vec2 offsetInWorld;  // the same in world space
    eng::Vec2 maxOffset;      // largest |offsetInWorld| per axis during this touch
    eng::Vec2 delta;          // world point minus the previous world point
    eng::Vec2 turnOffset;     // world point minus the last turn point
    int64_t elapsedMs = 0;    // since the touch began
    const eng::Touch* touch = nullptr;
    KVBase* node = nullptr;

    // The producing node's click flag: a handler clears it to suppress the click
    // at touch end.
    bool isClick() const;
    void setIsClick(bool click);

    // Drag classifiers, telling a drag out of a scrolling list from a scroll. Each
    // asks for a distance beyond d along one axis, a cross-axis maximum below b,
    // and a slope steeper than a / b.
    bool isDragOutLeft(float a, float b, float d) const;
    bool isDragOutRight(float a, float b, float d) const;
    bool isDragOutLeftRight(float a, float b, float d) const;
    bool isDragOutUp(float a, float b, float d) const;
    bool isDragOutDown(float a, float b, float d) const;
    bool isDragOutUpDown(float a, float b, float d) const;
    bool isDragOut(float a, float b, float d) const;
};
