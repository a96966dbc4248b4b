#pragma once
// The session timer: two seconds after the start of a session (the launch, or
// a return after a long background) it tells the platform so: the more-games
// data and the start-up rating check. Engine thread only.
#include "engine/ref.h"

class AppSessionTimer : public eng::Ref {
  public:
    static AppSessionTimer* create();

    // Each runs its handler once, 2.0 s later, on the engine scheduler.
    void sessionStart();
    void sessionResume();

    void onSessionStartTimer();
    void onSessionResumeTimer();

    static constexpr float kDelaySeconds = 2.0f;

  private:
    AppSessionTimer() = default;
    ~AppSessionTimer() override;
    // What both handlers do.
    void tellThePlatform();
};
