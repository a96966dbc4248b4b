#pragma once
// KVBaseExtras: the part of a framework node's touch model that most nodes never
// use (callbacks, limits, pressed-look values, file names, user values, the
// progress of a touch, following). A node makes it on the first setter or touch
// that needs it; until then every getter answers the defaults below, so a plain
// sprite of a layout carries one null pointer instead of all of it.
#include "engine/math.h"
#include "engine/ref.h"
#include "framework/kv_base.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct KVBaseExtras {
    // --- settings ---
    int64_t doubleClickSpeed = 250;
    eng::Color3B effectColor{166, 166, 166};
    uint8_t effectOpacity = 200;
    eng::Rect moveAbleRect;
    float zoomMinScale = 0.5f;
    float zoomMaxScale = 2.0f;
    std::optional<eng::Rect> customTouchRect;
    bool customTouchRectInNodeSpace = false;
    std::optional<std::string> selectedSuffix;
    std::string selectedFileName;
    bool selectedAsync = false;
    std::optional<std::string> disabledSuffix;
    std::string disabledFileName;
    std::string normalFileName;
    std::string userString;
    eng::RefPtr<eng::Ref> userRef;

    KVTouchCallback onClick, onDoubleClick, onMoveEnded, onMoving;
    KVTouchFilter onTouchAble;
    KVSelectCallback onSelected;
    KVTouchCallback onTouchEnded;
    KVTouchFilter onWillMoveTo;
    KVTouchCallback onTouchCancelled;

    // --- the current touch ---
    int firstTouchId = -1; // the first finger, for the pinch
    int secondTouchId = -1;
    eng::Vec2 nodePositionAtBegan;
    eng::Vec2 beganParent, beganWorld;
    eng::Vec2 previousParent, previousWorld;
    bool xRising = false, yRising = false;
    bool firstMove = true;
    eng::Vec2 turnPoint;
    eng::Vec2 maxOffset;
    int64_t beganTime = 0;
    int64_t lastClickTime = 0;
    double pinchDistance = 0;
    double pinchAngle = 0;
    std::vector<std::string> pendingEndJobs;

    // --- following ---
    eng::WeakPtr<eng::Node> following;
    eng::Vec2 followOffset;
    bool followScale = false;
    bool followRotation = false;
    bool followScheduled = false;

    // What a node without extras answers. Never destroyed, so a node that outlives
    // static destruction still reads it safely.
    static const KVBaseExtras& none() {
        static const KVBaseExtras* const defaults = new KVBaseExtras();
        return *defaults;
    }

    // Whether value is what a node without extras answers anyway (bit for bit, so
    // -0 and NaN are not taken for the default).
    template <class T>
    static bool isDefault(const T& value, const T& fallback) {
        if constexpr (std::is_trivially_copyable_v<T>)
            return std::memcmp(&value, &fallback, sizeof(T)) == 0;
        else
            return value == fallback;
    }
    template <class R, class... A>
    static bool isDefault(const std::function<R(A...)>& value, const std::function<R(A...)>&) {
        return !value;
    }
};

inline const KVBaseExtras& KVBase::extras() const {
    return extras_ ? *extras_ : KVBaseExtras::none();
}

inline KVBaseExtras& KVBase::makeExtras() {
    if (!extras_) extras_ = std::make_unique<KVBaseExtras>();
    return *extras_;
}

// Sets one member of the extras, without making them for a value that changes nothing.
// Compared before anything is copied: most nodes are only ever given defaults.
template <class T, class V>
void KVBase::setExtra(T KVBaseExtras::*member, V&& value) {
    static_assert(std::is_same_v<std::remove_cvref_t<V>, T>, "a value of the member's own type");
    if (!extras_ && KVBaseExtras::isDefault(std::as_const(value), KVBaseExtras::none().*member))
        return;
    makeExtras().*member = std::forward<V>(value);
}
