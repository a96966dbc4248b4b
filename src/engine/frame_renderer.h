#pragma once
// What turns the running scene into pixels every frame. Attached to the
// director, it draws the scene at every animated tick into the frame buffer: a
// picture of the view's frame size in device pixels (1080 x 1920, the game
// program's default phone, while the host has not set a frame), through the
// view's design resolution and policy. The headless player saves the frames,
// the window shows them; both hear of each one through a frame listener.
//
// It also owns the renderer the engine thread draws with (sharedRenderer), which
// render textures use, and paints the colour overlay of fade transitions.
//
//     eng::FrameRenderer::instance().attach();            // once, at start
//     eng::Director::instance().advanceFixedFrames(1);     // draws a frame
//     eng::Image frame = eng::FrameRenderer::instance().readFrame();
//     eng::Image shot = eng::FrameRenderer::instance().captureScreen();
#include "engine/image.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render_target.h"
#include "engine/renderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class Scene;

class FrameRenderer {
  public:
    static constexpr int kDefaultFrameWidth = 1080;
    static constexpr int kDefaultFrameHeight = 1920;

    static FrameRenderer& instance();

    // Installs the director's render hook (again after a director reset) and the
    // transition overlay painter.
    void attach();
    void detach();
    bool isAttached() const;

    Renderer& renderer() { return *renderer_; }

    // The frame size in device pixels: the view's frame, or the default phone.
    Size framePixels() const;
    // Design points to device pixels for a frame of that size, by the view's policy.
    Projection projectionFor(Size framePixels) const;

    // Draws the scene into the frame buffer now (what the hook does every tick).
    void renderScene(Scene& scene);
    // The last frame drawn (null before the first).
    RenderTarget* frameBuffer() const { return frame_.get(); }
    // Upright, top row first; empty before the first frame.
    Image readFrame() const;
    uint64_t framesRendered() const { return framesRendered_; }

    // The running scene drawn now into a picture of the frame's size (upright),
    // without touching the frame buffer; empty without a running scene.
    Image captureScreen();

    // What the frame is cleared to before the scene draws (opaque black).
    Color4F clearColor() const { return clearColor_; }
    void setClearColor(Color4F color) { clearColor_ = color; }

    // Called after every frame drawn, with the frame buffer.
    int addFrameListener(std::function<void(const RenderTarget& frame)> listener);
    void removeFrameListener(int id);

  private:
    FrameRenderer();
    void draw(Scene& scene, RenderTarget& target);

    std::unique_ptr<Renderer> renderer_;
    RefPtr<RenderTarget> frame_;
    Color4F clearColor_{0, 0, 0, 1};
    uint64_t framesRendered_ = 0;
    bool attached_ = false;
    std::vector<std::pair<int, std::function<void(const RenderTarget&)>>> listeners_;
    int nextListener_ = 1;
};

// The renderer of the engine thread (the frame renderer's).
Renderer& sharedRenderer();

} // namespace eng
