#pragma once
// The window's stand-in for the phone's system dialogs: while the Java side
// holds a yes/no dialog (3), a message (7) or a movie (90), a small panel with
// its text and buttons is painted over the frame, and a click on a button
// answers the request. Painted in frame pixels, so it scales with the frame.
#include "engine/image.h"
#include "engine/math.h"
#include "host/desktop_java_side.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

class DialogOverlay {
  public:
    struct Button {
        std::string label;
        int result = 0;
        std::string text;
        eng::Rect box; // frame pixels, y down from the top
    };

    // `fontFile`: a TrueType font; without one the panel shows no text.
    explicit DialogOverlay(const std::string& fontFile);
    ~DialogOverlay();
    DialogOverlay(const DialogOverlay&) = delete;
    DialogOverlay& operator=(const DialogOverlay&) = delete;

    // Lays the panel out for the request on a frame of that size.
    void show(const PendingRequest& request, int frameWidth, int frameHeight);
    void hide() { shown_ = false; }
    bool isShown() const { return shown_; }
    const PendingRequest& request() const { return request_; }

    const std::vector<Button>& buttons() const { return buttons_; }
    // The button under a frame pixel, or null.
    const Button* hit(eng::Vec2 pixel) const;

    // Paints the panel over the (opaque) frame.
    void paint(eng::Image& frame) const;

  private:
    struct Font;
    void text(eng::Image& frame, const std::string& line, int x, int baseline,
              eng::Color3B color) const;
    int textWidth(const std::string& line) const;
    std::vector<std::string> wrap(const std::string& text, int width) const;

    std::unique_ptr<Font> font_;
    bool shown_ = false;
    PendingRequest request_;
    eng::Rect panel_;
    int textSize_ = 16;
    std::vector<std::string> lines_;
    std::vector<Button> buttons_;
};

} // namespace host
