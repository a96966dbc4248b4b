#include "platform/kv_utils_timer.h"

KVUtilsTimer* KVUtilsTimer::shared() {
    // Holds its first reference for ever.
    static KVUtilsTimer* timer = new KVUtilsTimer;
    return timer;
}
