/*
 * Schedules one delayed notice to the platform per session event and cancels it if the timer
 * object dies first. Both handlers end in tellThePlatform, which reads its two values from the
 * common table.
 */
#include "shell/app_session_timer.h"

#include "data/common_template.h"
#include "engine/director.h"
#include "engine/scheduler.h"
#include "platform/kv_utils_bridge.h"

#include <string>

namespace {

std::string commonValue(const char* name) {
    // Rows are keyed "Google:" plus the name; a missing row gives an empty string instead of
    // failing.
    const CommonTemplate* row =
        ConfigDataTemplate<CommonTemplate>::Tem(std::string("Google") + ":" + name);
    return row ? row->value : std::string();
}

} // namespace

AppSessionTimer* AppSessionTimer::create() {
    return eng::createAutoreleased(new AppSessionTimer, [](AppSessionTimer*) { return true; });
}

AppSessionTimer::~AppSessionTimer() {
    // The scheduled lambdas hold a bare this, so none may stay pending once the object is gone.
    eng::Director::instance().scheduler().unscheduleAllForTarget(this);
}

void AppSessionTimer::sessionStart() {
    eng::Director::instance().scheduler().schedule(
        this, "onSessionStartTimer", [this](float) { onSessionStartTimer(); }, 0.0f, 0,
        kDelaySeconds, false);
}

void AppSessionTimer::sessionResume() {
    eng::Director::instance().scheduler().schedule(
        this, "onSessionResumeTimer", [this](float) { onSessionResumeTimer(); }, 0.0f, 0,
        kDelaySeconds, false);
}

void AppSessionTimer::onSessionStartTimer() {
    tellThePlatform();
}

void AppSessionTimer::onSessionResumeTimer() {
    tellThePlatform();
}

void AppSessionTimer::tellThePlatform() {
    // On this store neither the more-games data nor the rating check is sent.
    if (KVUtils::getPlatformStoreName() == "Huawei_InTouch") return;
    KVUtils::updateMoreGameData("", true, commonValue("THIS_APP_ID"));
    KVUtils::checkRatingOnStartup(nullptr, "", commonValue("THIS_APP_STORE_URL"), false);
}
