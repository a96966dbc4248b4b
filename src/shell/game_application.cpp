/*
 * Sets the game up at launch and decides on each return from the background whether a new session
 * has begun. Launch fixes the view and the language first, then runs the splash, and only
 * afterwards starts the platform services, the session timer and the sounds. The two background
 * calls work as a pair: the first stores the time in backgroundTime_, the second measures the
 * absence from it.
 */
#include "shell/game_application.h"

#include "data/common_sound.h"
#include "data/config_language_setting.h"
#include "engine/director.h"
#include "engine/event.h"
#include "engine/event_dispatcher.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/view.h"
#include "platform/kv_utils_bridge.h"
#include "platform/kv_utils_device.h"
#include "platform/kv_utils_sound.h"
#include "platform/kv_utils_time.h"
#include "shell/screen_scale.h"
#include "shell/splash.h"

namespace {
const char* kTag = "KVUtils";
}

// The timer is created autoreleased; the RefPtr member keeps it for the application's lifetime.
GameApplication::GameApplication() : sessionTimer_(AppSessionTimer::create()) {}

GameApplication::~GameApplication() = default;

void GameApplication::initGLContextAttributes() {
    eng::GLContextAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    attributes.stencilBits = 8;
    setGLContextAttributes(attributes);
}

int GameApplication::languageForSystemAnswer(std::string_view answer) {
    // The match is exact: "CN" gives Chinese, while "cn" or "ZH" falls through to English.
    if (answer == "EN") return ConfigLanguageSetting::kEnglish;
    if (answer == "CN") return ConfigLanguageSetting::kChinese;
    return ConfigLanguageSetting::kEnglish;
}

std::string GameApplication::systemLanguageAnswer() const {
    return KVUtils::getSystemLanguage();
}

bool GameApplication::didFinishLaunching() {
    eng::Director& director = eng::Director::instance();
    // The view always exists in this engine, and its projection is the 2D one.
    director.view().setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                            eng::ResolutionPolicy::NoBorder);
    updateScreenScale();

    // The language is chosen again at every start; the stored choice is overwritten.
    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    language->setCurLanguage(languageForSystemAnswer(systemLanguageAnswer()));
    const std::string folder =
        ConfigLanguageSetting::calcLanguageSearchPath(language->getCurLanguage());
    // Must come before the splash is created, so that the files it loads can already be found in
    // the language's folder. An empty folder name adds no path.
    if (!folder.empty()) eng::FileUtils::instance().addSearchPath(folder, true);

    // One store has no advertising.
    if (KVUtils::getPlatformStoreName() == "Huawei_InTouch") KVUtils::hideAds();

    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(Splash::createScene());

    KVUtils::start(packageIdentifier());
    KVUtils::randomize();
    // The launch counts as a session start; the platform is told two seconds later, from the
    // scheduler.
    sessionTimer_->sessionStart();
    Common::loadCommonEffect();
    listenToMoreGameEvents();

    ENG_LOG(kTag, "%s: %s", "didFinishLaunching", "-- APP TARGET Google --");
    return true;
}

void GameApplication::listenToMoreGameEvents() {
    KVUtils::setMoreGameEventCallbackEnabled();
    eng::Director::instance().eventDispatcher().addCustomEventListener(
        "hnMoreGameEvent", [](eng::EventCustom* event) {
            // The event carries a C string. A null becomes empty text, which matches none of the
            // three words and stays silent, as does any other text.
            const char* what = static_cast<const char*>(event->userData());
            const std::string_view text = what ? what : "";
            if (text == "show")
                Common::sound.play("Common:popup");
            else if (text == "close")
                Common::sound.play("Common:close");
            else if (text == "selected")
                Common::sound.play("Common:button");
        });
}

void GameApplication::didEnterBackground() {
    eng::Director::instance().stopAnimation();
    KVUtils::pauseSound3x();
    // Read again by willEnterForeground to get the length of the absence.
    backgroundTime_ = KVUtils::millisecond();
}

void GameApplication::willEnterForeground() {
    eng::Director::instance().startAnimation();
    KVUtils::resumeSound();
    const int64_t away = KVUtils::millisecond() - backgroundTime_;
    // The limit itself counts: 90000 ms away is a new session, 89999 ms is not. Only a new session
    // restarts the timer, and onAppResume is told which case applied.
    if (away >= kNewSessionMillis) {
        if (KVUtils::getPlatformStoreName() != "YunOS")
            KVUtils::showChartboostOnAppResume(true, false, 1);
        sessionTimer_->sessionResume();
        KVUtils::onAppResume(true);
    } else {
        ENG_LOG(kTag, "%s: %s %d", "willEnterForeground",
                "session resume less than:", static_cast<int>(kNewSessionMillis));
        KVUtils::onAppResume(false);
    }
}
