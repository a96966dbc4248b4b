#pragma once
// One finger: an id that stays the same from touch down to touch up (the
// lowest free slot, so the first finger is 0), and its locations in design
// points (y up). A plain value: code may keep a copy of a touch.
#include "engine/math.h"

namespace eng {

class Touch {
  public:
    Touch() = default;
    Touch(int id, Vec2 location, Vec2 locationInView)
        : id_(id), location_(location), previous_(location), start_(location),
          locationInView_(locationInView) {}

    int id() const { return id_; }
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previous_; }
    Vec2 startLocation() const { return start_; }
    Vec2 delta() const { return location_ - previous_; }
    // Screen pixels, y down, as the host reported them.
    Vec2 locationInView() const { return locationInView_; }

    // A new position of the same finger.
    void moveTo(Vec2 location, Vec2 locationInView) {
        previous_ = location_;
        location_ = location;
        locationInView_ = locationInView;
    }

  private:
    int id_ = -1;
    Vec2 location_, previous_, start_;
    Vec2 locationInView_;
};

} // namespace eng
