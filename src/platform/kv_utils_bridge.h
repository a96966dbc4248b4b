#pragma once
// The protocol with the Java side: a numbered action with a text payload, sent
// through one of the three methods of KVUtils::JavaSide (java_side.h), and one
// named wrapper per action. Payload forms: texts that may hold commas are
// joined with "|", numbers and flags with ","; flags are "1" and "0"; a query
// answer "Y" means yes.
//
// Answers: a request made with callaction_void_callback installs its callback
// as the one pending callback (a new request replaces it). The Java side
// answers through KVUtils::cppCallback with the request's code as the kind; at
// the engine thread's next tick the pending callback is called with (result,
// text) when the kind is that code, and kept for further answers. A callback
// belongs to a node (the running scene unless another is given): once that
// node has left the stage, the callback is dropped instead of being called.
//
// Everything here runs on the engine thread, except cppCallback.
#include "engine/math.h"
#include "platform/java_side.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {
class Node;
}

namespace KVUtils {

using ActionCallback = std::function<void(int result, const std::string& text)>;

// Action codes the game sends.
enum ActionCode : int {
    kActionOpenUrl = 1,
    kActionSendEMail = 2,
    kActionMessageYesNo = 3,
    kActionAlbumPath = 5,
    kActionMessage = 7,
    kActionSharePhoto = 8,
    kActionShowAds = 12,
    kActionHideAds = 13,
    kActionSplashDone = 14,
    kActionBackKey = 16,
    kActionPictureSaved = 17,
    kActionFeedbackText = 18,
    kActionShowMoreGameButton = 19,
    kActionHideMoreGameButton = 20,
    kActionUpdateMoreGameData = 21,
    kActionRating = 22,
    kActionRatingForced = 23,
    kActionMoreGameDialog = 25,
    kActionShowChartboost = 31,
    kActionDeviceType = 33,
    kActionAlbumSaveDone = 34,
    kActionTemporaryFolder = 40,
    kActionAnalytics = 43,
    kActionAdsVisible = 57,
    kActionForParentDialog = 63,
    kActionStoreName = 78,
    kActionMoreGameEnabled = 79,
    kActionMoreGameEvents = 89,
    kActionPlayVideo = 90,
    kActionShowSignInButton = 115,
    kActionHideSignInButton = 116,
};

// Kinds and results of incoming calls with a meaning of their own.
enum IncomingCode : int {
    kResultLowMemory = 15,
    kKindQuit = 16,
    kKindPause = 54,
    kKindResume = 55,
    kKindCustomEvent = 56,
    kKindRestoreVolumes = 76,
    kKindSilence = 94,
    kKindRestoreVolumes2 = 95,
};

// --- the primitives ------------------------------------------------------------
// A null payload is sent as "".
void callaction_void(int code, const char* payload);
void callaction_void(int code, std::string_view payload);
// Installs `callback` (possibly empty) as the pending callback for `code`,
// owned by `owner` (the running scene when null), then sends the action.
void callaction_void_callback(int code, int value, const char* payload, ActionCallback callback,
                              eng::Node* owner = nullptr);
void callaction_void_callback(int code, int value, std::string_view payload,
                              ActionCallback callback, eng::Node* owner = nullptr);
std::string callaction_retstr(int code, const char* payload);
std::string callaction_retstr(int code, std::string_view payload);

// Is a callback waiting for an answer (tests, the host's script)?
bool hasPendingCallback();
int pendingRequestCode();
// Incoming calls copied but not yet handled.
size_t queuedIncomingCount();

// What the incoming kinds 54/94 (silence) and 55/76/95 (restore) do to the
// sounds. By default: every instance of the audio engine to volume 0, and back
// to 1. The sound primitives install their own, which know the background
// track's volume and the mute switches. Null puts back the default.
void setIncomingSoundHandlers(std::function<void()> silence, std::function<void()> restore);

// --- start-up --------------------------------------------------------------------
// Once at start: keeps the first-run flags ("isFirstRunAfterInstall2",
// "isFirstRunAfterInstall") in the user defaults.
void start(std::string_view packageName);
bool isStarted();
// True during the whole first run after installation.
bool isFirstRunAfterInstall();
const std::string& packageName();

// --- pixels ----------------------------------------------------------------------
// Where a measurement starts on the device's screen.
enum Alignment : int {
    kAlignLeft = 0,   // x from the left edge
    kAlignRight = 1,  // x from the right edge
    kAlignBottom = 0, // y from the bottom edge
    kAlignTop = 2,    // y from the top edge
};
// A design point in device pixels, measured from the aligned edges.
eng::Vec2 pointToPixels(eng::Vec2 point, int alignment);
// A design length in device pixels (the view's scale).
int widthToPixels(float width);
int heightToPixels(float height);
// "x,y,w,h" of a design rectangle in pixels, its origin from the aligned edges.
std::string rectToPixelText(const eng::Rect& rect, int alignment);

// --- the wrappers (code; payload) --------------------------------------------------
void openURL(std::string_view url); // 1; url
void sendEMail(std::string_view to, std::string_view subject, std::string_view body,
               std::string_view attachment = {}); // 2; to|subject|body|attachment
// 3; title|message, or message alone when the title is null. The answer's
// result is the pressed button; its text starts with "Y" for yes.
void showMessageYesNo(const char* title, std::string_view message, int value,
                      ActionCallback callback, eng::Node* owner = nullptr);
void showMessageYesNo(std::string_view message, int value, ActionCallback callback,
                      eng::Node* owner = nullptr);
// 7 with value -1; title|message.
void showMessage(std::string_view title, std::string_view message, ActionCallback callback = {},
                 eng::Node* owner = nullptr);
// 8; accountId|photoPath|extra.
void facebookUploadPhoto(std::string_view photoPath, std::string_view extra,
                         std::string_view accountId);
void sharePhoto(std::string_view photoPath, std::string_view extra, std::string_view accountId);
// 12; "a,x,y,w,h,adId,W,H": the alignment character ('T' or 't' measures y
// from the top, anything else from the bottom), the banner in pixels and the
// design size in pixels. Needs start().
void showAds(char alignment, float x, float y, float width, float height, std::string_view adId);
void hideAds();                                                 // 13
void notifySplashDone();                                        // 14
void sendBackKey();                                             // 16
std::string getAlbumFolderPath(std::string_view picturePrefix); // 5 (query)
void notifyPictureSaved(std::string_view fullPath);             // 17
void notifyAlbumSaveDone();                                     // 34
std::string getFeedbackMailExtra();                             // 18 (query)
// 19; "x,y,w,h,f,image,pressedImage" with the flag character f; x and y from
// the aligned edges (a negative value, "wherever the platform likes", as given).
void showMoreGameButton(float x, float y, float width, float height, std::string_view image,
                        std::string_view pressedImage, int alignment, char flag);
void hideMoreGameButton(); // 20
// 21; folder,1|0,appId. An empty or "debug_appid" id first shows the message
// "ERROR" / "please set APPID". Needs start().
void updateMoreGameData(std::string_view folder, bool flag, std::string_view appId);
// 23 when forced, else 22; a,b,c,1|0.
void callRating(bool force, std::string_view a, std::string_view b, std::string_view c, bool flag);
// The unforced rating check at start: callRating(false, a or "", text, storeUrl, flag).
void checkRatingOnStartup(const char* a, std::string_view text, std::string_view storeUrl,
                          bool flag);
void showMoreGameDialog(std::string_view a, std::string_view b); // 25; a,b
void showChartboost(int location);                               // 31; location
// The resume advertisement: when `enabled`, showChartboost(location).
void showChartboostOnAppResume(bool enabled, bool force, int location);
std::string getDeviceType();          // 33 (query)
std::string getTemporaryFolderPath(); // 40 (query)
// 43; name, then ","+each extra.
void umengEvent(std::string_view name, std::initializer_list<std::string_view> extras = {});
void umengEvent0(std::string_view name);
void umengEvent1(std::string_view name, std::string_view value);
bool isAdsReallyVisible();                                        // 57 (query) == "Y"
void showForParentDialog(std::string_view a, std::string_view b); // 63; a|b
// 78 (query), remembered after the first non-empty answer.
std::string getPlatformStoreName();
bool isMoreGameEnabled();               // 79 (query) == "Y"
void setMoreGameEventCallbackEnabled(); // 89
// 90 with value 0; file|text|x,y,w,h|x,y,w,h, both rectangles in pixels from
// the bottom-left. The callback gets the answer when the movie ends.
void playVideo(std::string_view file, ActionCallback callback, std::string_view text,
               const eng::Rect& videoRect, const eng::Rect& buttonRect, eng::Node* owner = nullptr);
// A hook for the return from the background (true: a new session began); no effect.
void onAppResume(bool newSession);

// Back to the state of a fresh process: no pending callback, nothing queued,
// not started, no cached store name, the default sound handlers (tests).
void resetBridge();

} // namespace KVUtils
