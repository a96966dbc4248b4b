#pragma once
// The screen as the game sees it: the frame in device pixels, the design
// resolution in points with a policy for fitting one into the other, and the
// entry points the host feeds touches and keys through.
//
// No-border (the game's policy): the design area is scaled uniformly to cover
// the whole frame and the excess is cropped; the visible origin sits at half
// the cropped excess and the visible size is the frame in design points.
#include "engine/event.h"
#include "engine/math.h"
#include "engine/touch.h"

#include <cstdint>
#include <map>
#include <vector>

namespace eng {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

class View {
  public:
    // Touches beyond this many fingers at once are ignored.
    static constexpr int kMaxTouches = 10;

    View();

    Size frameSize() const { return frameSize_; }
    void setFrameSize(const Size& pixels);

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size in points (the frame size until a design size is set;
    // the fixed-height and fixed-width policies widen one side to the frame).
    Size designResolutionSize() const { return designSize_; }
    ResolutionPolicy resolutionPolicy() const { return policy_; }

    // Device pixels per design point.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Where the whole design area lies on the frame, in pixels (may be larger
    // than the frame when cropped).
    const Rect& viewportRect() const { return viewport_; }
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    Rect visibleRect() const { return {visibleOrigin(), visibleSize()}; }

    // A frame point (pixels, y down from the top) in design points (y up).
    Vec2 frameToDesign(Vec2 pixel) const;
    // A design point in frame pixels (y down), the inverse of the above.
    Vec2 designToFrame(Vec2 point) const;

    // Touch input from the host: raw pointer ids and frame pixel positions.
    void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]);
    // One finger, for hosts and tests that have a single pointer.
    void touchBegin(intptr_t id, float x, float y) { handleTouchesBegin(1, &id, &x, &y); }
    void touchMove(intptr_t id, float x, float y) { handleTouchesMove(1, &id, &x, &y); }
    void touchEnd(intptr_t id, float x, float y) { handleTouchesEnd(1, &id, &x, &y); }
    void touchCancel(intptr_t id, float x, float y) { handleTouchesCancel(1, &id, &x, &y); }
    // Ends every finger still down with a cancel (the app went to the background).
    void cancelAllTouches();
    int activeTouchCount() const { return static_cast<int>(touches_.size()); }

    void handleKey(KeyCode code, bool pressed);

    // Back to a 0 × 0 frame without a design size and no fingers down.
    void reset();

  private:
    void updateDesignResolution();
    void finishTouches(TouchPhase phase, int count, const intptr_t ids[], const float xs[],
                       const float ys[]);
    int freeSlot() const;

    Size frameSize_;
    Size designSize_;
    bool hasDesignSize_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1, scaleY_ = 1;
    Rect viewport_;
    // Fingers down, by raw id; each keeps its slot as its touch id.
    std::map<intptr_t, Touch> touches_;
};

} // namespace eng
