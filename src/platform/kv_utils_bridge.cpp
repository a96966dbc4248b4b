/*
 * Carries numbered requests from the game to the Java side and brings its answers and notices back
 * to the engine thread. Going out, the wrappers build a text payload and pass it with a code to
 * the primitives, which hand it to the installed JavaSide or, without one, send nothing. Coming
 * in, cppCallback queues a copy, and a drain scheduled on the engine thread either acts on the
 * message itself or gives it to the one pending callback. Apart from the mutex-guarded queue, the
 * state here has no lock and belongs to the engine thread. showAds and updateMoreGameData refuse
 * to run until start() has been called.
 */
#include "platform/kv_utils_bridge.h"

#include "engine/audio_engine.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/transition.h"
#include "engine/user_defaults.h"
#include "engine/view.h"
#include "platform/kv_utils_timer.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>

namespace KVUtils {

namespace {

// --- engine-thread state ---------------------------------------------------------

std::shared_ptr<JavaSide> g_javaSide;

struct PendingCallback {
    ActionCallback callback;
    int code = 0;
    // Needed because a null weak pointer has two meanings. With owned false there was no scene at
    // the time of the request, and the callback is called regardless; with owned true the node has
    // since been destroyed, and the answer is dropped.
    bool owned = false; // an owner was known when it was installed
    eng::WeakPtr<eng::Node> owner;
};
PendingCallback g_pending;

bool g_started = false;
std::string g_packageName;
// Empty means that no answer has been remembered yet.
std::string g_storeName;
std::function<void()> g_silence;
std::function<void()> g_restore;

// --- the incoming queue (any thread) -------------------------------------------------

struct Incoming {
    int result;
    int kind;
    std::string text;
};
// Guards g_incoming and nothing else. It is held just long enough to push, swap, count or clear,
// and no handler runs under it.
std::mutex g_incomingMutex;
std::deque<Incoming> g_incoming;

const char* kTag = "KVUtils";

std::string flag(bool on) {
    return on ? "1" : "0";
}

// The scene a request made now belongs to.
eng::Node* currentOwner() {
    // During a transition the running scene is the transition itself, which goes away when it
    // ends. A request owned by it would lose its answer, so the scene being entered is taken
    // instead. With no running scene the cast gives null and the result is null, which makes a
    // request without an owner.
    eng::Scene* running = eng::Director::instance().runningScene();
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(running))
        return transition->inScene();
    return running;
}

void defaultSilence() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    for (int id : audio.instances())
        audio.setVolume(id, 0.0f);
}

void defaultRestore() {
    eng::AudioEngine& audio = eng::AudioEngine::instance();
    for (int id : audio.instances())
        audio.setVolume(id, 1.0f);
}

void silenceSounds() {
    // The choice is made at each call, so a handler installed or removed between two messages
    // counts from the next one.
    if (g_silence)
        g_silence();
    else
        defaultSilence();
}

void restoreSounds() {
    if (g_restore)
        g_restore();
    else
        defaultRestore();
}

void dispatchCustomEvent(const std::string& text) {
    // Splits at the first comma, so the value may hold commas itself: "score,10,20" dispatches the
    // event "score" with the value "10,20". Text without a comma has no value part and is dropped,
    // while "score," goes out with an empty value.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        ENG_LOG(kTag, "%s: %s", "cppCallback", "custom event without a comma: dropped");
        return;
    }
    const std::string name = text.substr(0, comma);
    std::string value = text.substr(comma + 1);
    // The pointer leads into the local string and is good only until this function returns. A
    // listener that needs the value later must copy it.
    eng::Director::instance().eventDispatcher().dispatchCustomEvent(name, value.data());
}

void deliverToPending(const Incoming& in) {
    if (!g_pending.callback) return;
    // A wrong kind leaves the request waiting. If request 3 is pending and an answer of kind 7
    // arrives, that answer is dropped and a later one of kind 3 still gets through.
    if (in.kind != g_pending.code) {
        ENG_LOG(kTag, "%s: answer of kind %d while %d waits: dropped", "cppCallback", in.kind,
                g_pending.code);
        return;
    }
    if (g_pending.owned) {
        eng::Node* owner = g_pending.owner.get();
        // A node that still exists but has left the stage counts as gone too. Clearing the whole
        // slot frees whatever the callback captured and sets the code back to 0.
        if (!owner || !owner->isRunning()) {
            ENG_LOG(kTag, "%s: the scene of request %d has gone: its answer is dropped",
                    "cppCallback", g_pending.code);
            g_pending = PendingCallback{};
            return;
        }
    }
    // The callback may install another one; it runs from a copy.
    ActionCallback callback = g_pending.callback;
    callback(in.result, in.text);
}

// One incoming call, on the engine thread.
void handleIncoming(const Incoming& in) {
    // Low memory is recognised by the result, not the kind, and is tested first. A call with
    // result 15 therefore purges the caches whatever its kind is, and does not reach the pending
    // callback.
    if (in.result == kResultLowMemory) {
        eng::Director::instance().purgeCachedData();
        return;
    }
    eng::Director& director = eng::Director::instance();
    switch (in.kind) {
    case kKindCustomEvent:
        dispatchCustomEvent(in.text);
        return;
    case kKindQuit:
        director.end();
        return;
    case kKindPause:
        // Pause and resume mirror each other: sounds go silent before the animation stops, and
        // come back after it has started again.
        silenceSounds();
        director.stopAnimation();
        return;
    case kKindResume:
        director.startAnimation();
        restoreSounds();
        return;
    case kKindRestoreVolumes:
    case kKindRestoreVolumes2:
        restoreSounds();
        return;
    case kKindSilence:
        silenceSounds();
        return;
    default:
        deliverToPending(in);
        return;
    }
}

// Runs on the engine thread: everything queued so far, in arrival order.
void drainIncoming() {
    std::deque<Incoming> batch;
    {
        std::lock_guard lock(g_incomingMutex);
        // Swapping empties the shared queue in one step and lets the lock go before any handler
        // runs. A handler may thus lead to cppCallback again without a deadlock; what it queues is
        // left for a later drain.
        batch.swap(g_incoming);
    }
    for (const Incoming& in : batch)
        handleIncoming(in);
}

// Guard for calls that need start(). A failed check does more than refuse the call: it also ends
// the director, so a missing start() closes the game instead of going unnoticed.
bool requireStart(const char* what) {
    if (g_started) return true;
    ENG_ERROR(kTag, "%s: %s", what, "please call ::start");
    eng::Director::instance().end();
    return false;
}

// Empty fields keep their separators, so the receiver can count positions: {"a", "b", "c", ""}
// with '|' gives "a|b|c|". The first flag, rather than a test for empty output, makes {"", "x"}
// come out as "|x". Nothing is escaped, so a field must not contain the separator.
std::string joined(std::initializer_list<std::string_view> fields, char separator) {
    std::string out;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += separator;
        out += field;
        first = false;
    }
    return out;
}

// A string_view can't be added to a std::string with +, so payloads built that way convert their
// parts here.
std::string str(std::string_view s) {
    return std::string(s);
}

} // namespace

// --- the seam ----------------------------------------------------------------------

void setJavaSide(std::shared_ptr<JavaSide> side) {
    // Null detaches the Java side: from then on actions are not sent and queries answer with an
    // empty string.
    g_javaSide = std::move(side);
}

JavaSide* javaSide() {
    // A borrowed pointer. It stays valid only while the side remains installed here or is held by
    // someone else.
    return g_javaSide.get();
}

void cppCallback(int result, std::string_view text, int kind) {
    {
        std::lock_guard lock(g_incomingMutex);
        // The text is copied here because the caller's buffer need not outlive this call, while
        // the message waits for the engine thread.
        g_incoming.push_back({result, kind, std::string(text)});
    }
    // Queued work runs at the start of every tick, also while the animation
    // loop is stopped. Each drain takes all that has arrived, so a drain that
    // finds the queue empty costs nothing.
    eng::Director::instance().scheduler().runOnEngineThread(drainIncoming);
}

// --- primitives ----------------------------------------------------------------------

void callaction_void(int code, const char* payload) {
    // A string_view must not be built from a null pointer, hence the "". The explicit conversion
    // also selects the other overload; passing a plain const char* would call this one again
    // without end.
    callaction_void(code, std::string_view(payload ? payload : ""));
}

void callaction_void(int code, std::string_view payload) {
    if (g_javaSide) g_javaSide->actionVoid(code, std::string(payload));
}

void callaction_void_callback(int code, int value, const char* payload, ActionCallback callback,
                              eng::Node* owner) {
    callaction_void_callback(code, value, std::string_view(payload ? payload : ""),
                             std::move(callback), owner);
}

void callaction_void_callback(int code, int value, std::string_view payload,
                              ActionCallback callback, eng::Node* owner) {
    // The request is fully recorded before the action goes out, so it is in place however soon the
    // answer comes. An empty callback replaces the waiting one as well, after which answers are
    // ignored. Without a Java side the callback is still installed, and simply waits.
    if (!owner) owner = currentOwner();
    g_pending.callback = std::move(callback);
    g_pending.code = code;
    g_pending.owned = owner != nullptr;
    g_pending.owner = owner;
    if (g_javaSide) g_javaSide->actionVoidCallback(code, value, std::string(payload));
}

std::string callaction_retstr(int code, const char* payload) {
    return callaction_retstr(code, std::string_view(payload ? payload : ""));
}

std::string callaction_retstr(int code, std::string_view payload) {
    // Without a Java side the yes/no queries read this empty answer as no.
    if (!g_javaSide) return {};
    return g_javaSide->actionRetString(code, std::string(payload));
}

bool hasPendingCallback() {
    return static_cast<bool>(g_pending.callback);
}

int pendingRequestCode() {
    // Tells the code of the latest request even if that one came with an empty callback, so ask
    // hasPendingCallback() whether anyone is waiting. It is 0 after a reset or after a callback
    // was dropped with its owner.
    return g_pending.code;
}

size_t queuedIncomingCount() {
    std::lock_guard lock(g_incomingMutex);
    return g_incoming.size();
}

void setIncomingSoundHandlers(std::function<void()> silence, std::function<void()> restore) {
    g_silence = std::move(silence);
    g_restore = std::move(restore);
}

// --- start-up ------------------------------------------------------------------------

void start(std::string_view packageName) {
    KVUtilsTimer::shared();
    g_packageName = packageName;
    g_started = true;
    // Two flags stretch the first run over the whole first session. In the first launch "2" still
    // reads true and is set false, while the other flag stays unset and so reads true. In the
    // second launch "2" is false, so the other flag becomes false as well. A second start() in the
    // same process would count as that second launch and end the first run early.
    eng::UserDefaults& store = eng::UserDefaults::instance();
    if (store.getBoolForKey("isFirstRunAfterInstall2", true))
        store.setBoolForKey("isFirstRunAfterInstall2", false);
    else
        store.setBoolForKey("isFirstRunAfterInstall", false);
    store.flush();
}

bool isStarted() {
    return g_started;
}

bool isFirstRunAfterInstall() {
    return eng::UserDefaults::instance().getBoolForKey("isFirstRunAfterInstall", true);
}

const std::string& packageName() {
    return g_packageName;
}

// --- pixels --------------------------------------------------------------------------

eng::Vec2 pointToPixels(eng::Vec2 point, int alignment) {
    const eng::View& view = eng::Director::instance().view();
    const eng::Vec2 frame = view.designToFrame(point); // y down from the top
    const eng::Size size = view.frameSize();
    // Left and bottom are 0, so only the right and top bits can be tested. On a 1000 by 600 frame,
    // a point that maps to (200, 100) gives (200, 500) for left and bottom, and (800, 100) for
    // right and top.
    eng::Vec2 pixels;
    pixels.x = (alignment & kAlignRight) ? size.width - frame.x : frame.x;
    pixels.y = (alignment & kAlignTop) ? frame.y : size.height - frame.y;
    return pixels;
}

int widthToPixels(float width) {
    // Rounds to the nearest pixel instead of cutting off: a width of 33 at scale 1.5 is 49.5 and
    // becomes 50.
    return static_cast<int>(std::lround(width * eng::Director::instance().view().scaleX()));
}

int heightToPixels(float height) {
    return static_cast<int>(std::lround(height * eng::Director::instance().view().scaleY()));
}

std::string rectToPixelText(const eng::Rect& rect, int alignment) {
    // Only the origin is measured from the aligned edges. The size is just scaled and is not
    // subtracted, even for right or top alignment.
    const eng::Vec2 origin = pointToPixels(rect.origin, alignment);
    char text[96];
    std::snprintf(text, sizeof text, "%ld,%ld,%d,%d", std::lround(origin.x), std::lround(origin.y),
                  widthToPixels(rect.size.width), heightToPixels(rect.size.height));
    return text;
}

// --- wrappers ----------------------------------------------------------------------------

void openURL(std::string_view url) {
    callaction_void(kActionOpenUrl, url);
}

void sendEMail(std::string_view to, std::string_view subject, std::string_view body,
               std::string_view attachment) {
    callaction_void(kActionSendEMail, joined({to, subject, body, attachment}, '|'));
}

void showMessageYesNo(const char* title, std::string_view message, int value,
                      ActionCallback callback, eng::Node* owner) {
    std::string payload;
    // A null title and an empty one differ: null sends "message", while "" sends "|message".
    if (title) {
        payload = title;
        payload += '|';
    }
    payload += message;
    callaction_void_callback(kActionMessageYesNo, value, std::string_view(payload),
                             std::move(callback), owner);
}

void showMessageYesNo(std::string_view message, int value, ActionCallback callback,
                      eng::Node* owner) {
    showMessageYesNo(nullptr, message, value, std::move(callback), owner);
}

void showMessage(std::string_view title, std::string_view message, ActionCallback callback,
                 eng::Node* owner) {
    // This uses the pending slot even when no callback is given, so showing a plain message ends
    // the wait of an earlier request.
    callaction_void_callback(kActionMessage, -1, joined({title, message}, '|'), std::move(callback),
                             owner);
}

void facebookUploadPhoto(std::string_view photoPath, std::string_view extra,
                         std::string_view accountId) {
    // The account id goes first in the payload although it is the last parameter.
    callaction_void(kActionSharePhoto, joined({accountId, photoPath, extra}, '|'));
}

void sharePhoto(std::string_view photoPath, std::string_view extra, std::string_view accountId) {
    facebookUploadPhoto(photoPath, extra, accountId);
}

void showAds(char alignment, float x, float y, float width, float height, std::string_view adId) {
    if (!requireStart("showAds")) return;
    // The alignment character decides only how y is measured; x counts from the left. The
    // character itself is sent as given, so 't' stays 't'.
    const int align = (alignment == 'T' || alignment == 't') ? kAlignTop : kAlignBottom;
    const eng::Vec2 at = pointToPixels({x, y}, align);
    const eng::Size design = eng::Director::instance().winSize();
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%c,%ld,%ld,%d,%d,", alignment, std::lround(at.x),
                  std::lround(at.y), widthToPixels(width), heightToPixels(height));
    char sizes[48];
    std::snprintf(sizes, sizeof sizes, ",%d,%d", widthToPixels(design.width),
                  heightToPixels(design.height));
    // The id is added outside the fixed buffers, so its length is not limited by them. At scale 1
    // with a 640 by 960 design, a 640 by 100 banner at the top left corner gives
    // "T,0,0,640,100,id,640,960".
    callaction_void(kActionShowAds, std::string(numbers) + str(adId) + sizes);
}

void hideAds() {
    callaction_void(kActionHideAds, "");
}

void notifySplashDone() {
    callaction_void(kActionSplashDone, "");
}

void sendBackKey() {
    callaction_void(kActionBackKey, "");
}

std::string getAlbumFolderPath(std::string_view picturePrefix) {
    return callaction_retstr(kActionAlbumPath, picturePrefix);
}

void notifyPictureSaved(std::string_view fullPath) {
    callaction_void(kActionPictureSaved, fullPath);
}

void notifyAlbumSaveDone() {
    callaction_void(kActionAlbumSaveDone, "");
}

std::string getFeedbackMailExtra() {
    return callaction_retstr(kActionFeedbackText, "");
}

void showMoreGameButton(float x, float y, float width, float height, std::string_view image,
                        std::string_view pressedImage, int alignment, char flag) {
    const eng::Vec2 at = pointToPixels({x, y}, alignment);
    // Each axis is decided on its own. With x = -1 and y = 50, the payload carries -1 for x and
    // the converted pixel distance for y.
    const long px = x < 0 ? std::lround(x) : std::lround(at.x);
    const long py = y < 0 ? std::lround(y) : std::lround(at.y);
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "%ld,%ld,%d,%d,%c", px, py, widthToPixels(width),
                  heightToPixels(height), flag);
    callaction_void(kActionShowMoreGameButton,
                    std::string(numbers) + "," + str(image) + "," + str(pressedImage));
}

void hideMoreGameButton() {
    callaction_void(kActionHideMoreGameButton, "");
}

void updateMoreGameData(std::string_view folder, bool on, std::string_view appId) {
    if (!requireStart("updateMoreGameData")) return;
    // The message does not stop the update: action 21 follows it with the id as given.
    if (appId.empty() || appId == "debug_appid") showMessage("ERROR", "please set APPID");
    callaction_void(kActionUpdateMoreGameData, str(folder) + "," + flag(on) + "," + str(appId));
}

void callRating(bool force, std::string_view a, std::string_view b, std::string_view c, bool on) {
    // The force choice travels in the action code, not in the payload, which has the same four
    // fields in both cases.
    callaction_void(force ? kActionRatingForced : kActionRating,
                    str(a) + "," + str(b) + "," + str(c) + "," + flag(on));
}

void checkRatingOnStartup(const char* a, std::string_view text, std::string_view storeUrl,
                          bool on) {
    callRating(false, a ? a : "", text, storeUrl, on);
}

void showMoreGameDialog(std::string_view a, std::string_view b) {
    callaction_void(kActionMoreGameDialog, str(a) + "," + str(b));
}

void showChartboost(int location) {
    callaction_void(kActionShowChartboost, std::to_string(location));
}

void showChartboostOnAppResume(bool enabled, bool force, int location) {
    (void)force; // the platform decides how often it shows one
    if (enabled) showChartboost(location);
}

std::string getDeviceType() {
    return callaction_retstr(kActionDeviceType, "");
}

std::string getTemporaryFolderPath() {
    return callaction_retstr(kActionTemporaryFolder, "");
}

void umengEvent(std::string_view name, std::initializer_list<std::string_view> extras) {
    // With the name "level" and the extras "3" and "win" the payload is "level,3,win"; without
    // extras it is the name alone.
    std::string payload(name);
    for (std::string_view extra : extras) {
        payload += ',';
        payload += extra;
    }
    callaction_void(kActionAnalytics, payload);
}

void umengEvent0(std::string_view name) {
    umengEvent(name);
}

void umengEvent1(std::string_view name, std::string_view value) {
    umengEvent(name, {value});
}

bool isAdsReallyVisible() {
    // The comparison is exact, so "y", "Yes" or an empty answer all mean no.
    return callaction_retstr(kActionAdsVisible, "") == "Y";
}

void showForParentDialog(std::string_view a, std::string_view b) {
    callaction_void(kActionForParentDialog, joined({a, b}, '|'));
}

std::string getPlatformStoreName() {
    // An empty answer is not remembered, so a call made before the Java side is installed does no
    // harm: the next call asks again.
    if (g_storeName.empty()) g_storeName = callaction_retstr(kActionStoreName, "");
    return g_storeName;
}

bool isMoreGameEnabled() {
    return callaction_retstr(kActionMoreGameEnabled, "") == "Y";
}

void setMoreGameEventCallbackEnabled() {
    callaction_void(kActionMoreGameEvents, "");
}

void playVideo(std::string_view file, ActionCallback callback, std::string_view text,
               const eng::Rect& videoRect, const eng::Rect& buttonRect, eng::Node* owner) {
    const int align = kAlignLeft | kAlignBottom;
    // The four fields are split by '|', which leaves the commas inside each rectangle unambiguous,
    // as in "a.mp4|Skip|0,0,640,360|10,20,80,40".
    const std::string payload = joined(
        {file, text, rectToPixelText(videoRect, align), rectToPixelText(buttonRect, align)}, '|');
    callaction_void_callback(kActionPlayVideo, 0, std::string_view(payload), std::move(callback),
                             owner);
}

void onAppResume(bool newSession) {
    (void)newSession;
}

void resetBridge() {
    {
        // The lock is needed even here, since another thread may be in cppCallback. A drain that
        // was already scheduled then finds an empty queue. The installed Java side and the
        // first-run flags in the user defaults are left as they are.
        std::lock_guard lock(g_incomingMutex);
        g_incoming.clear();
    }
    g_pending = PendingCallback{};
    g_started = false;
    g_packageName.clear();
    g_storeName.clear();
    g_silence = nullptr;
    g_restore = nullptr;
}

} // namespace KVUtils
