/*
 * Runs the game in a desktop window: SDL's events become touches and keys, and the session's
 * frames are drawn as a texture scaled into the window. playInWindow sets up video, window, sound
 * and session, then WindowPlayer::run repeats commands, events, one tick, overlay and drawing. A
 * script's fingers, keys and frame requests are pushed into SDL's queue by WindowInput, and handle
 * takes them out among a person's events. Both directions share one Mapping, which must follow the
 * window's size. With a script the session ticks on its fixed clock and ignores focus changes;
 * without one, measured time drives it.
 */
#include "host/sdl_window_player.h"

#include "engine/audio_mixer.h"
#include "engine/clock.h"
#include "engine/event.h"
#include "engine/image.h"
#include "engine/log.h"
#include "host/dialog_overlay.h"
#include "host/frame_writer.h"
#include "host/sdl_audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>

namespace host {
namespace {

constexpr const char* kTag = "Window";
constexpr double kFrameSeconds = 1.0 / 60;
// The system clock's frames are cut at this, so a stall does not jump the game.
constexpr float kLongestFrame = 0.1f;
// The mouse the script's commands come from: they go to the game, as in the
// headless player, even where the dialog overlay would take a person's click.
constexpr Uint32 kScriptMouse = 0x5c5c;

// Frame pixels and window points, with the frame letterboxed into the window.
struct Mapping {
    // The owner sets the frame size before the first update(), which computes everything else from
    // it.
    int frameW = 1, frameH = 1;
    SDL_Rect dst{0, 0, 1, 1}; // in output pixels
    float outPerPoint = 1;    // output pixels per window point (high-density screens)

    // Takes the largest scale at which the whole frame fits, and centres it. An 800x480 frame in
    // an output of 1600x1200 gets min(2, 2.5) = 2, so dst is 1600x960 at 0,120. If the window is
    // 800 points wide, outPerPoint is 2.
    void update(SDL_Window* window, SDL_Renderer* renderer) {
        int winW = 0, winH = 0, outW = 0, outH = 0;
        SDL_GetWindowSize(window, &winW, &winH);
        SDL_GetRendererOutputSize(renderer, &outW, &outH);
        outPerPoint = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;
        double scale =
            std::min(static_cast<double>(outW) / frameW, static_cast<double>(outH) / frameH);
        // At least one pixel each way, because toFrame divides by these sizes.
        dst.w = std::max(1, static_cast<int>(std::lround(frameW * scale)));
        dst.h = std::max(1, static_cast<int>(std::lround(frameH * scale)));
        dst.x = (outW - dst.w) / 2;
        dst.y = (outH - dst.h) / 2;
    }
    // Window points become output pixels first, then lose the bars and the scale. With the numbers
    // above, point 400,300 is output pixel 800,600 and frame pixel 400,240, the centre. Nothing is
    // clamped: point 400,0 lies on the upper bar and gives a y of -60.
    eng::Vec2 toFrame(int x, int y) const {
        float ox = static_cast<float>(x) * outPerPoint, oy = static_cast<float>(y) * outPerPoint;
        return {(ox - static_cast<float>(dst.x)) * static_cast<float>(frameW) /
                    static_cast<float>(dst.w),
                (oy - static_cast<float>(dst.y)) * static_cast<float>(frameH) /
                    static_cast<float>(dst.h)};
    }
    // The inverse of toFrame, rounded to the whole points a mouse event carries. At full size a
    // whole pixel comes back unchanged; in a window of half the size, pixel 301 becomes point 151
    // and returns as 302.
    SDL_Point toWindow(eng::Vec2 pixel) const {
        float ox = pixel.x * static_cast<float>(dst.w) / static_cast<float>(frameW) +
                   static_cast<float>(dst.x);
        float oy = pixel.y * static_cast<float>(dst.h) / static_cast<float>(frameH) +
                   static_cast<float>(dst.y);
        return {static_cast<int>(std::lround(ox / outPerPoint)),
                static_cast<int>(std::lround(oy / outPerPoint))};
    }
};

// The commands of a script, put into the window's own event queue: one finger
// as the mouse, keys as keys, a frame as the screenshot key. What the mouse
// cannot do (two fingers at chosen points) waits in the queue as a user event,
// so everything reaches the game in the order the commands gave it.
class WindowInput : public PlayerInput {
  public:
    // The mapping is kept by reference, so a finger sent after a resize already uses the new
    // placement.
    WindowInput(PlayerSession& session, SDL_Window* window, const Mapping& mapping)
        : session_(session), window_(window), mapping_(mapping), userEvent_(SDL_RegisterEvents(1)) {
    }

    void fingersDown(std::span<const Finger> fingers) override {
        if (fingers.size() == 1) return mouseButton(SDL_MOUSEBUTTONDOWN, fingers[0].pixel);
        // The span shows the caller's own list, which may be gone by the time the queue is read,
        // so the queued work keeps a copy.
        std::vector<Finger> copy(fingers.begin(), fingers.end());
        later([this, copy] { session_.touchesBegin(copy); });
    }
    void fingersMove(std::span<const Finger> fingers) override {
        if (fingers.size() == 1) {
            SDL_Point p = mapping_.toWindow(fingers[0].pixel);
            SDL_Event e{};
            // handle passes a motion on only between a press and its release, so the button event
            // has to be in the queue before this one.
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(window_);
            e.motion.which = kScriptMouse;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = p.x;
            e.motion.y = p.y;
            SDL_PushEvent(&e);
            return;
        }
        std::vector<Finger> copy(fingers.begin(), fingers.end());
        later([this, copy] { session_.touchesMove(copy); });
    }
    void fingersUp(std::span<const Finger> fingers) override {
        if (fingers.size() == 1) return mouseButton(SDL_MOUSEBUTTONUP, fingers[0].pixel);
        std::vector<Finger> copy(fingers.begin(), fingers.end());
        later([this, copy] { session_.touchesEnd(copy); });
    }
    void key(eng::KeyCode code) override {
        // Uses the keys that handle translates back, Escape for Back and M for Menu. Any code
        // other than Back is sent as Menu.
        pushKey(code == eng::KeyCode::Back ? SDLK_ESCAPE : SDLK_m);
    }
    void saveFrame(const std::string& name) override {
        // The name is stored before the key is pushed. Names and F12 presses are both taken first
        // in, first out, which pairs several frames of one round with their names.
        shotNames_.push_back(name);
        pushKey(SDLK_F12);
    }

    bool isMine(const SDL_Event& e) const { return e.type == userEvent_; }
    // Each user event stands for one entry of queued_, and both keep their order, so the front
    // entry belongs to the event being handled. It leaves the queue before it runs, so work that
    // queues more does not disturb it.
    void runNext() {
        if (queued_.empty()) return;
        auto work = std::move(queued_.front());
        queued_.pop_front();
        work();
    }
    // The name a scripted frame asked for, or "screenshot" for a key a person pressed.
    std::string nextShotName() {
        if (shotNames_.empty()) return "screenshot";
        std::string name = shotNames_.front();
        shotNames_.pop_front();
        return name;
    }

  private:
    void mouseButton(Uint32 type, eng::Vec2 pixel) {
        SDL_Point p = mapping_.toWindow(pixel);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window_);
        // This mark lets handle tell the script's clicks from a person's: they pass the dialog
        // overlay and are never mirrored by Ctrl.
        e.button.which = kScriptMouse;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        SDL_PushEvent(&e);
    }
    void pushKey(SDL_Keycode sym) {
        // Sends a full press and release, as a keyboard would; handle acts on the press alone. The
        // zeroed event also leaves `repeat` at 0, without which handle would drop it as a held
        // key.
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(window_);
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = sym;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
            SDL_PushEvent(&e);
        }
    }
    void later(std::function<void()> work) {
        queued_.push_back(std::move(work));
        SDL_Event e{};
        e.type = userEvent_;
        SDL_PushEvent(&e);
    }

    PlayerSession& session_;
    SDL_Window* window_;
    const Mapping& mapping_;
    Uint32 userEvent_;
    std::deque<std::function<void()>> queued_;
    std::deque<std::string> shotNames_;
};

// Owns the three SDL objects and frees them in reverse order of making, since a texture belongs to
// its renderer and the renderer to its window. Null members are skipped, so a half-opened window
// is cleaned up as well.
struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~SdlWindow() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

// Fills `w` step by step. On a false answer `why` says which step failed, and what was already
// made stays in `w` for its destructor.
bool openWindow(SdlWindow& w, int frameW, int frameH, std::string& why) {
    // The frame at its own size when it fits the screen, else scaled down.
    SDL_Rect bounds{0, 0, frameW, frameH};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) bounds = {0, 0, frameW, frameH};
    // Never enlarges, and keeps to 92 percent of the usable screen. A frame of 800x1280 on
    // 1366x768 gets min(1, 1.57, 0.552), which makes a window of 442x707.
    double scale = std::min({1.0, 0.92 * bounds.w / frameW, 0.92 * bounds.h / frameH});
    int width = std::max(1, static_cast<int>(std::lround(frameW * scale)));
    int height = std::max(1, static_cast<int>(std::lround(frameH * scale)));
    w.window = SDL_CreateWindow("School ball", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        why = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the texture below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // No vertical sync is asked for, as run() paces the frames itself. If the default renderer
    // cannot be made, the software one is tried.
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        why = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    // RGBA32 means the bytes red, green, blue, alpha in memory on any machine, so the session's
    // frames must have that layout and exactly this size. Streaming suits a texture that is
    // rewritten every frame.
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                  frameW, frameH);
    if (!w.texture) {
        why = std::string("cannot make the frame texture: ") + SDL_GetError();
        return false;
    }
    return true;
}

class WindowPlayer {
  public:
    WindowPlayer(PlayerSession& session, SdlWindow& window, CommandSource* source,
                 const std::string& framesDir)
        : session_(session), window_(window), scripted_(source != nullptr),
          frames_(framesDir.empty() ? "screenshots" : framesDir, scripted_),
          input_(session, window.window, mapping_),
          overlay_(std::string(KV_DEFAULT_FONT_DIR) + "/DejaVuSans.ttf") {
        // The frame size has to be in place before update() computes the scale from it.
        mapping_.frameW = session.width();
        mapping_.frameH = session.height();
        mapping_.update(window.window, window.renderer);
        // Without a source there is no runner, and run() then plays from a person's input alone.
        if (source) runner_ = std::make_unique<ScriptRunner>(*source, session, input_);
    }

    int run();

  private:
    void handle(const SDL_Event& e);
    void fingers(bool down, eng::Vec2 pixel, bool up);
    void syncOverlay();
    void present();

    PlayerSession& session_;
    SdlWindow& window_;
    // Declared ahead of frames_, whose constructor is given it; members are built in the order of
    // declaration.
    bool scripted_;
    FrameWriter frames_;
    Mapping mapping_;
    // Holds a reference to mapping_, and runner_ below holds one to this, so the three keep this
    // order.
    WindowInput input_;
    DialogOverlay overlay_;
    std::unique_ptr<ScriptRunner> runner_;
    bool quit_ = false;
    // True from a left press that reached the game until its release. Moves and releases outside
    // such a press are dropped, as after a click that the overlay took.
    bool mouseDown_ = false;
    // Decided at the press and kept until the release, so letting go of Ctrl midway does not leave
    // the second finger behind.
    bool mirrored_ = false;
};

// With both flags false it is a move. The mirrored finger is the point reflected through the
// frame's centre: in an 800x480 frame, 300,200 puts it at 500,280, so dragging outwards spreads
// the two as a pinch does.
void WindowPlayer::fingers(bool down, eng::Vec2 pixel, bool up) {
    std::vector<Finger> list{{ScriptRunner::kFirstFinger, pixel}};
    if (mirrored_)
        list.push_back({ScriptRunner::kSecondFinger,
                        {static_cast<float>(session_.width()) - pixel.x,
                         static_cast<float>(session_.height()) - pixel.y}});
    if (down)
        session_.touchesBegin(list);
    else if (up)
        session_.touchesEnd(list);
    else
        session_.touchesMove(list);
}

void WindowPlayer::handle(const SDL_Event& e) {
    // Tested ahead of the switch because SDL hands out this event type at run time, so it cannot
    // be a case label.
    if (input_.isMine(e)) return input_.runNext();
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        // Updated while the queue is being read, so mouse events behind this one are already
        // placed by the new size.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            mapping_.update(window_.window, window_.renderer);
        if (scripted_) break; // the script says when the app leaves
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) session_.enterBackground();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) session_.enterForeground();
        break;
    case SDL_KEYDOWN:
        // A held key repeats its press; only the first one counts.
        if (e.key.repeat) break;
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            session_.key(eng::KeyCode::Back);
            break;
        case SDLK_m:
        case SDLK_MENU:
            session_.key(eng::KeyCode::Menu);
            break;
        case SDLK_F12: {
            std::string path = frames_.save(session_.frame(), input_.nextShotName());
            if (!path.empty()) ENG_LOG(kTag, "screenshot %s", path.c_str());
            break;
        }
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN: {
        // SDL also reports touches on a screen as mouse events under this id, and those are left
        // out here, as in the moves and releases below.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        eng::Vec2 pixel = mapping_.toFrame(e.button.x, e.button.y);
        const bool person = e.button.which != kScriptMouse;
        // While a dialog is up it takes a person's clicks, also those beside its buttons, so
        // nothing behind it is pressed.
        if (overlay_.isShown() && person) {
            if (const DialogOverlay::Button* button = overlay_.hit(pixel)) {
                // Result and text are copied first, because `button` points to something the
                // overlay owns and hide() comes before the answer.
                int result = button->result;
                std::string text = button->text;
                overlay_.hide();
                session_.javaSide().answer(result, text);
            }
            break;
        }
        mouseDown_ = true;
        mirrored_ = person && (SDL_GetModState() & KMOD_CTRL) != 0;
        fingers(true, pixel, false);
        break;
    }
    case SDL_MOUSEMOTION:
        if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
            fingers(false, mapping_.toFrame(e.motion.x, e.motion.y), false);
        break;
    case SDL_MOUSEBUTTONUP:
        if (mouseDown_ && e.button.button == SDL_BUTTON_LEFT &&
            e.button.which != SDL_TOUCH_MOUSEID) {
            // Sent before the flags are cleared: fingers() reads mirrored_ to lift the second
            // finger too.
            fingers(false, mapping_.toFrame(e.button.x, e.button.y), true);
            mouseDown_ = false;
            mirrored_ = false;
        }
        break;
    default:
        break;
    }
}

// Keeps the overlay in step with the pending request, whoever answered it: a script's answer takes
// the dialog away here on the next round. The overlay is built again only when code or payload
// differ, not on every frame.
void WindowPlayer::syncOverlay() {
    const auto& pending = session_.javaSide().pending();
    if (!pending || !pending->isDialog()) {
        overlay_.hide();
        return;
    }
    if (!overlay_.isShown() || overlay_.request().code != pending->code ||
        overlay_.request().payload != pending->payload)
        overlay_.show(*pending, session_.width(), session_.height());
}

void WindowPlayer::present() {
    eng::Image frame = session_.frame();
    overlay_.paint(frame);
    // The null rectangle means the whole texture, and the stride tells SDL how far apart the rows
    // lie in memory.
    SDL_UpdateTexture(window_.texture, nullptr, frame.data(), static_cast<int>(frame.stride()));
    SDL_SetRenderDrawColor(window_.renderer, 16, 16, 20, 255);
    // Clearing paints the bars around the frame, which the copy into dst does not cover.
    SDL_RenderClear(window_.renderer);
    SDL_RenderCopy(window_.renderer, window_.texture, nullptr, &mapping_.dst);
    SDL_RenderPresent(window_.renderer);
}

// The answer is 1 when a command failed; a finished script, a closed window and a game that ended
// all give 0.
int WindowPlayer::run() {
    int status = 0;
    eng::Clock& clock = eng::Clock::instance();
    int64_t previous = clock.nowMicros();
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 nextFrame = SDL_GetPerformanceCounter();
    while (!quit_) {
        bool last = false;
        if (runner_) {
            RunState state = runner_->beforeTick();
            if (state == RunState::Failed) {
                std::fprintf(stderr, "%s\n", runner_->failure().c_str());
                status = 1;
                break;
            }
            // What the last commands put into the queue is still handled.
            last = state == RunState::Finished;
        }
        SDL_Event e;
        // The queue is emptied before the tick, so input that the runner pushed this round reaches
        // the game ahead of the frame it was meant for.
        while (SDL_PollEvent(&e))
            handle(e);
        // After a script's last command the loop ends here, with its events handled but no further
        // tick or drawing.
        if (quit_ || last) break;
        if (scripted_) {
            session_.tick();
        } else {
            int64_t now = clock.nowMicros();
            // Microseconds become seconds, cut at a tenth: after a stall of 2 s the game moves on
            // by 0.1 s. `previous` takes the real time all the same, so the rest is not carried
            // into the next frame.
            session_.tick(std::min(kLongestFrame, static_cast<float>(now - previous) / 1e6f));
            previous = now;
        }
        if (session_.hasEnded()) {
            ENG_LOG(kTag, "the game ended");
            break;
        }
        // Comes after the tick, so a dialog asked for in this frame is already in the picture
        // drawn below.
        syncOverlay();
        present();
        // About 60 frames a second; a slow frame is not made up for.
        nextFrame += static_cast<Uint64>(kFrameSeconds * static_cast<double>(frequency));
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < nextFrame)
            SDL_Delay(static_cast<Uint32>((nextFrame - now) * 1000 / frequency));
        else
            nextFrame = now;
    }
    return status;
}

} // namespace

// Tries the display without leaving anything open, so a caller can choose another way to play. A
// variable that is set but empty counts as missing.
bool windowCanOpen(std::string& why) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        why = "no display";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("the display does not answer: ") + SDL_GetError();
        return false;
    }
    // Gives back the start made for the trial; SDL counts these, so playInWindow starts video
    // again for itself.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

// Answers 2 when video, window or session cannot be set up, otherwise what run() answers.
int playInWindow(PlayerSession::Settings settings, CommandSource* source,
                 const std::string& framesDir) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "game: no window: %s\n", SDL_GetError());
        return 2;
    }
    int status = 0;
    {
        // The block destroys the window at its closing brace, ahead of the SDL_QuitSubSystem that
        // follows it.
        SdlWindow window;
        std::string why;
        if (!openWindow(window, settings.width, settings.height, why)) {
            std::fprintf(stderr, "game: %s\n", why.c_str());
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return 2;
        }
        // Set before the session is built from these settings. A null mixer is no failure here:
        // the game then plays without sound.
        settings.soundDevice = openSdlAudio();
        // Goes together with scripted_ in the player, where run() calls tick() without a duration.
        settings.fixedClock = source != nullptr;
        {
            // A block of its own ends the session before closeSdlAudio, so the device is still
            // open while the session shuts down.
            PlayerSession session(settings);
            if (!session.start(why)) {
                std::fprintf(stderr, "game: %s\n", why.c_str());
                status = 2;
            } else {
                WindowPlayer player(session, window, source, framesDir);
                status = player.run();
            }
        }
        closeSdlAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return status;
}

} // namespace host
