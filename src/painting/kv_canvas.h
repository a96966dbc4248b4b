#pragma once
// KVCanvas: a picture of a fixed pixel size that pens paint on. It is an
// interactive layer owning render textures:
//  - the main render (the picture; z-order 0, centred on the canvas);
//  - the temporary render (z-order 10, hidden): the stroke buffer of the
//    preview-only and smooth-stroke modes and of double pens, drawn into the
//    picture when the stroke ends;
//  - two pen renders (z-orders 98 and 99, hidden), one per brush of a double pen;
// and the current pen (z-order 100).
//
// Strokes come from touches (the canvas's own, with setTouchDrawEnabled, or an
// owner's forwarded to doTouchBegan/Moved/Ended) or from code, in canvas
// pixels (x right, y up, (0, 0) the picture's bottom-left corner):
//
//     KVCanvas* canvas = KVCanvas::create(512, 512);
//     canvas->setPen(KVPen::create("pen/solid_32.png"));
//     canvas->setTouchDrawEnabled(true);          // fingers paint
//     canvas->beginDraw();                        // or code does
//     canvas->drawLine({10, 10}, {300, 200});
//     canvas->endDraw();                          // flushed: the pixels are there
//     eng::Image picture = canvas->getCanvasImageNew();   // upright
//
// Drawing is queued on the engine thread's renderer and flushed at every
// endDraw, so a stroke is in the picture when endDraw returns. Without a pen,
// strokes and draw calls do nothing. Engine thread only.
#include "engine/image.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/touch.h"
#include "framework/kv_layer.h"
#include "painting/kv_pen.h"

#include <deque>
#include <functional>
#include <vector>

// What happened to the undo stack.
enum CanvasUndoType : int {
    CanvasUndoCleared = 0,
    CanvasUndoPushed = 1,
    CanvasUndoUndone = 2,
    CanvasUndoPushedDroppingOldest = 3,
};

class KVCanvas : public KVLayer {
  public:
    using TouchDrawCallback = std::function<void(KVCanvas*, const eng::Touch*)>;
    using UndoCallback = std::function<void(KVCanvas*, CanvasUndoType)>;

    // Autoreleased, or null when the size is below one pixel or a render
    // texture cannot be made.
    static KVCanvas* create(int width, int height);
    bool initWithSize(int width, int height);

    // --- the picture ------------------------------------------------------------------
    // A new size keeps the picture, drawn centred into the new render; the touch
    // rectangle becomes the whole picture. The same size does nothing.
    bool setCanvasSize(int width, int height);
    eng::Size getCanvasSize() const { return {float(width_), float(height_)}; }
    int getCanvasWidth() const { return width_; }
    int getCanvasHeight() const { return height_; }
    eng::RenderTexture* getRender() const { return mainRender_.get(); }
    eng::RenderTexture* getTemporaryRender() const { return tempRender_.get(); }
    // The main render's sprite: its texture is the picture (stored bottom row first).
    eng::Sprite* getCanvasSprite() const;
    // Components 0..1; queued like a drawing.
    void clear(float r, float g, float b, float a);
    // Upright pictures of the main render (queued drawing is finished first).
    eng::Image getCanvasImageNew();
    void readCanvasImage(eng::Image& into);

    // --- the pen ------------------------------------------------------------------------
    // The old pen leaves the canvas, the new one becomes its child at z-order 100;
    // null only removes the old one.
    void setPen(KVPen* pen);
    KVPen* getPen() const { return pen_.get(); }

    // --- drawing from code (canvas pixels) ----------------------------------------------
    // Every draw call stands between beginDraw and endDraw; calls outside do nothing.
    void beginDraw();
    void endDraw();
    void drawLine(const eng::Vec2& from, const eng::Vec2& to);
    void drawPoint(const eng::Vec2& p) { drawLine(p, p); }
    void drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                    const eng::Vec2& p3);
    void drawSmoothLine(const std::vector<eng::Vec2>& points, float tension);
    // Open and close a stroke (the pen's continuous line). Strokes in the
    // preview-only and smooth modes, and double pens' strokes, are drawn in the
    // temporary render (shown for strokes from code too), which goes into the
    // picture when the stroke ends unless preview-only is set.
    void beginContinuousLine(bool fromTouch);
    void endContinuousLine(bool commit);
    // Stamps any node onto the picture at once, at `position` (canvas pixels).
    void drawSprite(eng::Node* sprite, const eng::Vec2& position);
    // For an owner that draws nodes itself: the main render opened and closed
    // (with a flush unless asked not to).
    void beginRenderVisit();
    void endRenderVisit(bool flush = true);
    // The picture, centred, replaces the target's picture entirely; the target
    // gets a clone of the pen (or no pen).
    void cloneTo(KVCanvas* target);

    // --- strokes from touches -------------------------------------------------------------
    // Owners forwarding their own touches call these; null touches are ignored.
    void doTouchBegan(const eng::Touch* touch);
    void doTouchMoved(const eng::Touch* touch);
    void doTouchEnded(const eng::Touch* touch);
    // The canvas takes touches itself while enabled: preview-only strokes are
    // discarded at the end, smooth strokes are redrawn through their key points,
    // dots-only strokes stamp where the finger lands and nowhere else.
    void setTouchDrawEnabled(bool enabled, bool previewOnly = false, bool smoothStroke = false,
                             bool dotsOnly = false);
    bool isTouchDrawEnabled() const { return touchDrawEnabled_; }
    bool isTouchDrawing() const { return touchDrawing_; }
    bool isPreviewOnly() const { return previewOnly_; }
    bool isSmoothStroke() const { return smoothStroke_; }
    bool isDotsOnly() const { return dotsOnly_; }
    // Added to every touch point: after converting the touch to canvas space
    // (inNodeSpace) or before.
    void setTouchDrawOffset(const eng::Vec2& offset, bool inNodeSpace = true);
    eng::Vec2 getTouchDrawOffset() const { return touchDrawOffset_; }
    bool isTouchDrawOffsetInNodeSpace() const { return offsetInNodeSpace_; }
    // Strokes may start outside the touch rectangle.
    void setTouchDrawOutside(bool outside) { touchDrawOutside_ = outside; }
    bool isTouchDrawOutside() const { return touchDrawOutside_; }
    // Touch y becomes height - y.
    void setTouchDrawFlipY(bool flip) { flipY_ = flip; }
    bool isTouchDrawFlipY() const { return flipY_; }
    // Where a touch may start a stroke, in canvas pixels.
    void setCustomizeTouchRect(const eng::Rect& rect) { touchRect_ = rect; }
    const eng::Rect& getTouchRect() const { return touchRect_; }
    // A touch in canvas pixels, with the offset and the flip.
    eng::Vec2 touchPoint(const eng::Touch& touch) const;
    eng::Vec2 getLastPoint() const { return lastPoint_; }
    const std::vector<eng::Vec2>& getTouchDrawPoints() const { return strokePoints_; }
    const std::vector<eng::Vec2>& getTouchDrawSmoothPoints() const { return smoothPoints_; }

    void setOnTouchDrawBegan(TouchDrawCallback cb) { onBegan_ = std::move(cb); }
    void setOnTouchDrawBeganAfter(TouchDrawCallback cb) { onBeganAfter_ = std::move(cb); }
    void setOnTouchDrawing(TouchDrawCallback cb) { onDrawing_ = std::move(cb); }
    void setOnTouchDrawEnd(TouchDrawCallback cb) { onEnd_ = std::move(cb); }
    void setOnUndoChanged(UndoCallback cb) { onUndoChanged_ = std::move(cb); }

    // --- undo -------------------------------------------------------------------------------
    // On: every stroke start keeps a picture of the canvas, at most `limit` of
    // them (at least one), starting from `images`. Off: all are released.
    void setEnableUndo(bool enabled, int limit = 10, std::vector<eng::Image> images = {});
    bool isEnableUndo() const { return undoEnabled_; }
    bool isUndoAble() const { return !undoImages_.empty(); }
    int getUndoSize() const { return int(undoImages_.size()); }
    void pushUndo();
    // Gives the canvas the newest kept picture and drops it; false when none.
    bool undo();
    void clearUndo(bool notify);
    void releaseUndoTextures() { undoImages_.clear(); }

    // --- random colours -------------------------------------------------------------------
    void setRandomCanvasColorArray(const std::vector<eng::Color3B>& colors) {
        randomColors_ = colors;
    }
    // Opaque: a colour of the array, or three random components without one.
    void clearWithRandomColor();

    // Render textures queue their drawing on the renderer and every endDraw
    // flushes it. Nothing turns it off; without it each drawing runs at once.
    static void setUseRenderQueueMode(bool on) { s_useRenderQueueMode = on; }
    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }

    // --- framework hooks ------------------------------------------------------------------
    virtual void doEventUndoChanged(CanvasUndoType type);
    bool touchBegan(eng::Touch* touch) override;
    void touchMoved(eng::Touch* touch) override;
    void touchEnded(eng::Touch* touch) override;
    void touchCancelled(eng::Touch* touch) override;
    void autoAddTouchEventListener() override;
    // A canvas of the same size, settings, picture and pen; callbacks too with copyTouch.
    KVBase* clone(bool copyTouch, bool cloneEngineChildren) override;

    KVCanvas();

  protected:
    ~KVCanvas() override;

  private:
    static inline bool s_useRenderQueueMode = true;

    eng::RenderTexture* makeRender(int width, int height, int zOrder, bool visible);
    // Draws `node` (shown for the moment) into `target`, its picture centred.
    void drawRenderInto(eng::RenderTexture* target, eng::RenderTexture* node);
    void ensurePenRenders();

    int width_ = 0, height_ = 0;
    eng::RefPtr<eng::RenderTexture> mainRender_;
    eng::RefPtr<eng::RenderTexture> tempRender_;
    eng::RefPtr<eng::RenderTexture> penRenders_[2];
    eng::RefPtr<KVPen> pen_;
    // What each open beginDraw drew into (null: a double pen's own renders).
    struct OpenDraw {
        eng::RefPtr<eng::RenderTexture> target;
        bool doublePen = false;
    };
    std::vector<OpenDraw> openDraws_;

    eng::Vec2 lastPoint_;
    bool touchDrawEnabled_ = false;
    bool previewOnly_ = false, smoothStroke_ = false, dotsOnly_ = false;
    eng::Rect touchRect_;
    eng::Vec2 touchDrawOffset_;
    bool offsetInNodeSpace_ = true;
    bool touchDrawOutside_ = false;
    bool flipY_ = false;
    bool touchDrawing_ = false;
    std::vector<eng::Vec2> strokePoints_, smoothPoints_;
    std::vector<eng::Color3B> randomColors_;

    bool undoEnabled_ = false;
    int undoLimit_ = 0;
    std::deque<eng::Image> undoImages_; // oldest first

    TouchDrawCallback onBegan_, onBeganAfter_, onDrawing_, onEnd_;
    UndoCallback onUndoChanged_;
};
