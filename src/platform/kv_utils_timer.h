#pragma once
// The engine object that owns the scheduler entries of KVUtils: delayed jobs
// ("_utilsTimer" plus a counter). Made on first need and never destroyed, so
// its jobs outlive scene changes.
#include "engine/ref.h"

class KVUtilsTimer : public eng::Ref {
  public:
    // The one timer of the process (engine thread).
    static KVUtilsTimer* shared();

  private:
    KVUtilsTimer() = default;
    ~KVUtilsTimer() override = default;
};
