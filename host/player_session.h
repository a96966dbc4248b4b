#pragma once
// One run of the library as the phone's Java side drives it: the screen, the
// folders, the store, the sound output and the random seed are set up, the
// application launches, and from then on the host feeds it frames (ticks),
// fingers, the Back and Menu keys, and trips to the background. The desktop
// Java side answers the library's requests. Both players (headless and window)
// are built on it.
#include "engine/math.h"
#include "host/desktop_java_side.h"
#include "host/sound_log.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace eng {
class Application;
class AudioOutput;
class Image;
class Scene;
enum class KeyCode : int;
} // namespace eng

namespace host {

// A finger in frame pixels (x right, y down from the top-left corner).
struct Finger {
    intptr_t id = 0;
    eng::Vec2 pixel;
};

class PlayerSession {
  public:
    struct Settings {
        int width = 1080;
        int height = 1920;
        std::string assetDir;
        // Empty: a fresh folder removed at exit.
        std::string dataDir;
        uint64_t seed = 1;
        // Fixed: time moves one 60th of a second a frame; else it follows the system.
        bool fixedClock = true;
        bool monkey = false;
        bool testScene = false;
        // The window's sound device (a mixer), told of every sound after the log.
        std::shared_ptr<eng::AudioOutput> soundDevice;
    };

    explicit PlayerSession(Settings settings);
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Sets everything up, launches the application and draws the first frame.
    bool start(std::string& error);

    // One frame on the fixed clock.
    void tick();
    // One frame of `seconds` on the system clock (the window without a script).
    void tick(float seconds);
    // The library asked to end (quit, or the last scene went).
    bool hasEnded() const { return ended_; }
    uint64_t frames() const { return frames_; }

    // While a system dialog or the movie is up, new fingers do not reach the game.
    void touchesBegin(std::span<const Finger> fingers);
    void touchesMove(std::span<const Finger> fingers);
    void touchesEnd(std::span<const Finger> fingers);
    // A press and a release of one of the phone's keys.
    void key(eng::KeyCode code);

    // The app leaves the screen (fingers are cancelled, the application hears
    // of it, the Java side sends kind 54) and comes back (kind 55).
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

    DesktopJavaSide& javaSide() { return *java_; }
    const SoundLog& sounds() const { return *sounds_; }
    eng::Scene* runningScene() const;
    // The last frame drawn, upright; black before the first.
    eng::Image frame() const;

    int width() const { return settings_.width; }
    int height() const { return settings_.height; }
    eng::Vec2 designToPixels(eng::Vec2 point) const;
    eng::Vec2 pixelsToDesign(eng::Vec2 pixel) const;

  private:
    Settings settings_;
    std::unique_ptr<eng::Application> app_;
    std::shared_ptr<DesktopJavaSide> java_;
    std::shared_ptr<SoundLog> sounds_;
    bool started_ = false;
    bool ended_ = false;
    bool inBackground_ = false;
    uint64_t frames_ = 0;
};

} // namespace host
