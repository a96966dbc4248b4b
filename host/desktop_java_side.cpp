/*
 * Plays the Java half of the bridge on a desktop: calls arrive as an action code with a text
 * payload and are logged, answered at once or kept waiting. Plain actions and string queries
 * finish within the call. A request that needs an answer is stored in a single pending slot until
 * answer() sends the result back under the request's own code. Whatever goes back to the game,
 * focus changes and quitting included, passes through deliver().
 */
#include "host/desktop_java_side.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <filesystem>

namespace host {
namespace {

constexpr const char* kTag = "JavaSide";

// The codes this side knows (the library's action table).
enum : int {
    kOpenUrl = 1,
    kSendEMail = 2,
    kMessageYesNo = 3,
    kAlbumFolder = 5,
    kMessage = 7,
    kSharePhoto = 8,
    kBackOrMenu = 16,
    kPictureSaved = 17,
    kFeedbackText = 18,
    kDeviceType = 33,
    kTemporaryFolder = 40,
    kAnalytics = 43,
    kAdsVisible = 57,
    kStoreName = 78,
    kMoreGameEnabled = 79,
    kPlayVideo = 90,
    // The two focus codes only travel towards the game; no switch here takes them as an action.
    kFocusLost = 54,
    kFocusBack = 55,
};

// Names for actions that are only logged; null tells actionVoid to warn about an unknown code
// instead.
const char* actionName(int code) {
    switch (code) {
    case 12:
        return "show ads";
    case 13:
        return "hide ads";
    case 14:
        return "splash done";
    case 19:
        return "show more-games button";
    case 20:
        return "hide more-games button";
    case 21:
        return "more-games data";
    case 22:
        return "rating";
    case 23:
        return "rating (forced)";
    case 25:
        return "more-games dialog";
    case 31:
        return "interstitial ad";
    case 34:
        return "album save done";
    case 63:
        return "for-parents dialog";
    case 89:
        return "more-games events";
    case 115:
        return "show sign-in button";
    case 116:
        return "hide sign-in button";
    default:
        return nullptr;
    }
}

// Fields are split at bars and counted from 0. For "a|b|c" and index 1 the loop moves start to 2,
// the next bar is at 3, and "b" comes back. An index past the last field gives an empty string, as
// does an empty field, so callers cannot tell the two apart.
std::string field(const std::string& payload, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t bar = payload.find('|', start);
        if (bar == std::string::npos) return {};
        start = bar + 1;
    }
    size_t end = payload.find('|', start);
    return payload.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

// A dialog payload without a bar is all message and has no title.
std::string PendingRequest::title() const {
    switch (code) {
    case kMessageYesNo:
    case kMessage:
        return payload.find('|') == std::string::npos ? std::string{} : field(payload, 0);
    case kPlayVideo:
        return "Movie";
    default:
        return "Request " + std::to_string(code);
    }
}

// Only the first bar separates title from message: "Quit|Yes|No" has the title "Quit" and the
// message "Yes|No".
std::string PendingRequest::message() const {
    switch (code) {
    case kMessageYesNo:
    case kMessage:
        return payload.find('|') == std::string::npos ? payload
                                                      : payload.substr(payload.find('|') + 1);
    case kPlayVideo:
        return field(payload, 0);
    default:
        return payload;
    }
}

DesktopJavaSide::DesktopJavaSide(Settings settings, Deliver deliver)
    : settings_(settings), deliver_(std::move(deliver)) {}

// A callback given at construction takes the answers; without one they go to the bridge's own
// entry.
void DesktopJavaSide::deliver(int result, const std::string& text, int kind) {
    if (deliver_)
        deliver_(result, text, kind);
    else
        KVUtils::cppCallback(result, text, kind);
}

void DesktopJavaSide::actionVoid(int code, const std::string& payload) {
    switch (code) {
    case kOpenUrl:
        ENG_LOG(kTag, "open link: %s", payload.c_str());
        return;
    case kSendEMail:
        ENG_LOG(kTag, "send mail to \"%s\", subject \"%s\" (%zu bytes of body, attachment \"%s\")",
                field(payload, 0).c_str(), field(payload, 1).c_str(), field(payload, 2).size(),
                field(payload, 3).c_str());
        return;
    case kSharePhoto:
        ENG_LOG(kTag, "share photo \"%s\"", field(payload, 1).c_str());
        return;
    case kPictureSaved:
        copyIntoAlbum(payload);
        return;
    case kAnalytics:
        ENG_LOG(kTag, "analytics: %s", payload.c_str());
        return;
    case kBackOrMenu:
        // Counted before the monkey check, so ignored requests are in the total too.
        ++quitRequests_;
        if (settings_.monkey) {
            ENG_LOG(kTag, "quit request ignored: a monkey run goes on");
            return;
        }
        ENG_LOG(kTag, "quit request: the program ends");
        // The game gets its own code back as the kind, with result 0.
        deliver(0, "", kBackOrMenu);
        return;
    default:
        if (const char* name = actionName(code))
            ENG_LOG(kTag, "%s (%d): %s", name, code, payload.c_str());
        else
            ENG_WARN(kTag, "action %d is not known here (payload \"%s\")", code, payload.c_str());
        return;
    }
}

// There is one slot and no queue: a second request overwrites the first, which then never gets an
// answer.
void DesktopJavaSide::actionVoidCallback(int code, int value, const std::string& payload) {
    if (pending_)
        ENG_LOG(kTag, "request %d replaces request %d, which waited for an answer", code,
                pending_->code);
    pending_ = PendingRequest{code, value, payload};
    switch (code) {
    case kMessageYesNo:
        ENG_LOG(kTag, "yes/no dialog: %s", payload.c_str());
        break;
    case kMessage:
        ENG_LOG(kTag, "message dialog: %s", payload.c_str());
        break;
    case kPlayVideo:
        ENG_LOG(kTag, "movie: %s", payload.c_str());
        break;
    default:
        ENG_LOG(kTag, "request %d (value %d): %s", code, value, payload.c_str());
        break;
    }
}

// The caller waits for the returned string, so nothing here touches the pending slot; an unknown
// code warns and gives an empty string.
std::string DesktopJavaSide::actionRetString(int code, const std::string& payload) {
    eng::FileUtils& files = eng::FileUtils::instance();
    switch (code) {
    case kAlbumFolder:
        return files.albumPath();
    case kTemporaryFolder:
        return files.temporaryPath();
    case kFeedbackText:
        return "\n\n(desktop player, " + std::to_string(settings_.screenWidth) + "x" +
               std::to_string(settings_.screenHeight) + ")";
    case kDeviceType:
        return "Desktop " + std::to_string(settings_.screenWidth) + "x" +
               std::to_string(settings_.screenHeight);
    case kAdsVisible:
    case kMoreGameEnabled:
        return "N";
    case kStoreName:
        return "Google";
    default:
        ENG_WARN(kTag, "query %d is not known here (payload \"%s\"): answering \"\"", code,
                 payload.c_str());
        return {};
    }
}

// Returns false, and delivers nothing, when no request is waiting.
bool DesktopJavaSide::answer(int result, const std::string& text) {
    if (!pending_) {
        ENG_WARN(kTag, "no request waits for an answer");
        return false;
    }
    int code = pending_->code;
    // The code is copied out first because reset destroys it. The slot is emptied before delivery,
    // so a new request made from inside the callback is kept and not wiped afterwards.
    pending_.reset();
    ENG_LOG(kTag, "answer to request %d: %d \"%s\"", code, result, text.c_str());
    deliver(result, text, code);
    return true;
}

void DesktopJavaSide::focusLost() {
    deliver(0, "", kFocusLost);
}

void DesktopJavaSide::focusGained() {
    deliver(0, "", kFocusBack);
}

// Failures end in a log line or a plain return, never an exception from the file checks and the
// copy, because those calls take an error code.
void DesktopJavaSide::copyIntoAlbum(const std::string& path) {
    namespace fs = std::filesystem;
    std::string album = eng::FileUtils::instance().albumPath();
    std::error_code ec;
    fs::path source(path);
    if (album.empty() || !fs::is_regular_file(source, ec)) {
        ENG_WARN(kTag, "saved picture \"%s\" is not there: nothing copied", path.c_str());
        return;
    }
    // Both sides are made canonical so that links and dot-dot parts do not hide a match: with the
    // album at /a/pics, a picture at /a/x/../pics/p.png counts as already there and is not copied
    // onto itself.
    fs::path folder = fs::weakly_canonical(album, ec);
    if (fs::weakly_canonical(source, ec).parent_path() == folder) {
        ENG_LOG(kTag, "picture saved in the album: %s", path.c_str());
        return;
    }
    // Only the file name is carried over, so the source's folders are not recreated in the album.
    std::string target = eng::FileUtils::pathInFolder(album, source.filename().string());
    if (target.empty()) return;
    // A picture of the same name already in the album is replaced.
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) {
        ENG_WARN(kTag, "cannot copy \"%s\" into the album: %s", path.c_str(), ec.message().c_str());
        return;
    }
    ENG_LOG(kTag, "picture copied into the album: %s", target.c_str());
}

} // namespace host
