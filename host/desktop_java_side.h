#pragma once
// The desktop's answers to what the library asks "the Java side": the same
// three entries the phone's application offers (a fire-and-forget action, an
// action answered later, a synchronous query), and the incoming entry it calls
// back through (KVUtils::cppCallback: result, text, kind).
//
// - Queries: 5 the album folder, 18 the feedback mail's extra text, 33 the
//   device type, 40 the temporary folder, 57 no banner ("N"), 78 the store
//   "Google", 79 no more-games ("N"); the folders are the engine's temporary
//   and album folders, which the host puts under its data folder.
// - A picture the game reports saved (17) outside the album is copied into it.
// - Links, mail, sharing, analytics, advertising, rating and more-games
//   actions are logged and have no effect.
// - System dialogs (3 yes/no, 7 message) and the movie (90) wait as the one
//   pending request until the script or the window's overlay answers it; the
//   answer comes back with the request's code as its kind.
// - Back on the first screen and Menu (16) ask to quit: the answer is the
//   incoming kind 16, which ends the program; a monkey run logs the request
//   and goes on.
// - The window's focus loss and return are the incoming kinds 54 and 55.
//
// Engine thread.
#include "platform/java_side.h"

#include <functional>
#include <optional>
#include <string>

namespace host {

struct PendingRequest {
    int code = 0;
    int value = 0;
    std::string payload;
    // A system dialog (3, 7) or the movie (90): it covers the game until answered.
    bool isDialog() const { return code == 3 || code == 7 || code == 90; }
    // "title|message" of dialogs, the movie's file: what the overlay shows.
    std::string title() const;
    std::string message() const;
};

class DesktopJavaSide : public KVUtils::JavaSide {
  public:
    // Where answers and events go: KVUtils::cppCallback unless a test listens.
    using Deliver = std::function<void(int result, const std::string& text, int kind)>;

    struct Settings {
        int screenWidth = 1080;
        int screenHeight = 1920;
        bool monkey = false;
    };

    explicit DesktopJavaSide(Settings settings, Deliver deliver = {});

    // The three entries the library calls.
    void actionVoid(int code, const std::string& payload) override;
    void actionVoidCallback(int code, int value, const std::string& payload) override;
    std::string actionRetString(int code, const std::string& payload) override;

    // The request waiting for an answer, if any.
    const std::optional<PendingRequest>& pending() const { return pending_; }
    // Answers the pending request; false (with a log line) when none waits.
    bool answer(int result, const std::string& text);

    // The window lost or got back its focus.
    void focusLost();
    void focusGained();

    // Quit requests seen (also the ignored ones of a monkey run).
    int quitRequests() const { return quitRequests_; }

  private:
    void deliver(int result, const std::string& text, int kind);
    void copyIntoAlbum(const std::string& path);

    Settings settings_;
    Deliver deliver_;
    std::optional<PendingRequest> pending_;
    int quitRequests_ = 0;
};

} // namespace host
