#pragma once
// MDrawing: painting on one picture of a scene (the heroine's face, a leg) with
// a tool held in the finger.
//
// The layer keeps, in the target sprite's parent:
//  - the render: the visible result, laid exactly over the target sprite (which
//    it hides), in the drawing rectangle (the target's box grown by 2 points on
//    every side);
//  - an invisible KVCanvas of the same size on which the finger's strokes are
//    stamped;
//  - the effect render, where a picture is painted through the strokes.
// While a stroke is on, a few times a second (every 216 ms at 60 frames per
// second, longer when frames are slow) the whole stroke so far is applied to the
// render again: erasing (the render keeps 1 - stroke alpha of itself) and,
// unless eraseOnly, painting the current sprite image through the strokes (it
// is added where the strokes are, in proportion to their alpha). Lifting the
// finger clears the canvas, so what was drawn since the last application is
// not applied.
//
// The render textures are centred on their positions (the drawing rectangle's
// centre), one pixel per parent point.
//
// A room drives it like this (the spa's face mask):
//
//     MDrawing* d = MDrawing::createWithSprite(mask);        // mask: a KVSprite
//     d->initRender("mask", "", false);
//     model->addChild(d, mask->localZOrder(), "maskDrawNode");
//     d->setSoundFile("Spa:006");
//     // touch-able:
//     KVSprite* colour = d->getSpriteClone();
//     colour->loadSpriteTexture(maskPicture, false, true);
//     d->setCurSpriteImage(colour);
//     d->setCanvasPen("pen/solid_brush.png", tipOffset, 2);
//     d->doCanvasTouchBegan(touch);
//     // will-move:   d->doCanvasTouchMoved(touch);  ... d->isEffectiveDrawing()
//     // touch ended: d->doCanvasTouchEnded(touch);
//
// Engine thread only.
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/touch.h"
#include "framework/kv_layer.h"
#include "framework/kv_sprite.h"
#include "painting/kv_canvas.h"

#include <string>

class MDrawing : public KVLayer {
  public:
    static constexpr const char* kDefaultPenFile = "pen/solid_32.png";
    static constexpr float kDefaultPenSize = 0.5f;
    static constexpr const char* kWashPenFile = "pen/solid_brush.png";
    // The throttle key of the compositing step.
    static constexpr const char* kThrottleKey = "drawing";
    // The canvas's z-order in the target's parent.
    static constexpr int kCanvasZ = 1000;

    // Null without a target sprite, or when the sprite has no parent yet.
    static MDrawing* createWithSprite(KVSprite* targetSprite);
    bool initWithSprite(KVSprite* targetSprite);

    // --- the render ----------------------------------------------------------------
    // The render from the target sprite showing the picture of `maskFile` (none:
    // a transparent render). With `cached`, the render kept under `key` for the
    // run (MUtils::getRenderData) is used when there is one, and a new one is
    // kept there otherwise.
    void initRender(const std::string& key, const std::string& maskFile, bool cached);
    // The same with another sprite's picture; that sprite is hidden.
    void initRenderWithSprite(const std::string& key, KVSprite* sprite, bool cached);
    void initMakeupRender(const std::string& key, KVSprite* sprite) {
        initRenderWithSprite(key, sprite, true);
    }
    eng::RenderTexture* getRender() const { return render_.get(); }
    // The render's initial picture again.
    void reset();

    // --- the tool --------------------------------------------------------------------
    // A new pen from the file, at that size, becomes the canvas pen (a file that
    // cannot be read keeps the pen there was); the offset is the tool tip's, in
    // parent points; drawing becomes active.
    void setCanvasPen(const std::string& penFile, const eng::Vec2& offset, float penSize);
    // Stored divided by the parent's scale, so an offset in parent points
    // matches canvas pixels.
    void setDrawingOffset(const eng::Vec2& offset);
    eng::Vec2 getDrawingOffset() const { return drawingOffset_; }
    // The picture painted through the strokes (retained; null: none).
    void setCurSpriteImage(KVSprite* sprite);
    KVSprite* getCurSpriteImage() const { return curSpriteImage_.get(); }
    // A visible clone of the target sprite with its current position saved.
    KVSprite* getSpriteClone();
    // On: every 0.2 s the soft wash brush (3 times the size, 8 while it stamps)
    // stamps the canvas where the finger is, so a finger held still keeps washing.
    void setWashModeEnable(bool on);
    bool isWashModeEnable() const { return washMode_; }
    // Played while a stroke lands on the picture, unless it is playing already.
    void setSoundFile(const std::string& soundKey) { soundKey_ = soundKey; }
    const std::string& getSoundFile() const { return soundKey_; }

    // --- strokes ---------------------------------------------------------------------
    // The room forwards its tool's touches; a null touch only switches the
    // layer's state (enabled while a stroke is on).
    void doCanvasTouchBegan(const eng::Touch* touch);
    void doCanvasTouchMoved(const eng::Touch* touch);
    void doCanvasTouchEnded(const eng::Touch* touch);
    // Whether the stroke has touched the drawing rectangle (what rooms count).
    bool isEffectiveDrawing() const { return effectiveDrawing_; }
    // After `delay` seconds when above 0, else at once.
    void setEffectiveDrawing(bool effective, float delay = 0);
    bool isDrawingActive() const { return drawingActive_; }

    // --- parts -------------------------------------------------------------------------
    KVSprite* getTargetSprite() const { return target_.get(); }
    const eng::Rect& getDrawingRect() const { return drawingRect_; }
    KVCanvas* getCanvas() const { return canvas_.get(); }
    eng::RenderTexture* getEffectRender() const { return effectRender_.get(); }
    KVSprite* getWashSprite() const { return washSprite_.get(); }
    const std::string& getMaskFile() const { return maskFile_; }

    // Compositing only erases (a current sprite image is ignored).
    bool eraseOnly = false;
    // Compositing does not erase.
    bool skipErase = false;

    // The compositing step's throttle at a frame of `dt` seconds, in ms.
    static int64_t compositeIntervalMs(float dt);
    void update(float dt) override;
    void onExit() override;

    MDrawing();

  protected:
    ~MDrawing() override;

  private:
    void initCanvas();
    // The render under `key` from the cache, or a new one (kept there with
    // `cached`), placed over the target; true when it is new.
    bool prepareRender(const std::string& key, bool cached);
    // Draws the render's initial picture (the target with the mask file, or the
    // render sprite) into it, after clearing it.
    void drawInitialPicture();
    void composite();
    // Erase (maskMode false) or paint `sprite` through the canvas (true) into `target`.
    void drawCanvasEffectToRender(eng::RenderTexture* target, bool maskMode, KVSprite* sprite);
    void washStamp();
    // A point of the canvas's space in the parent's.
    eng::Vec2 canvasToParent(const eng::Vec2& p) const;

    eng::RefPtr<KVSprite> target_;
    eng::WeakPtr<eng::Node> parent_;
    eng::Rect drawingRect_;
    eng::RefPtr<KVCanvas> canvas_;
    eng::Vec2 canvasPosition_; // saved
    eng::RefPtr<eng::RenderTexture> effectRender_;
    eng::RefPtr<eng::RenderTexture> render_;
    eng::RefPtr<KVSprite> renderSprite_;
    std::string maskFile_;
    std::string soundKey_;
    eng::RefPtr<KVSprite> curSpriteImage_;
    eng::Vec2 drawingOffset_;
    bool drawingActive_ = false;
    bool effectiveDrawing_ = false;
    bool washMode_ = false;
    eng::RefPtr<KVSprite> washSprite_;
};
