#pragma once
// KVPen: a brush that stamps its picture along a path at a fixed spacing (the
// draw step, in pixels) into whatever render texture is open on the engine
// thread's renderer, between that texture's begin and end (KVCanvas opens it).
//
// Size, colour, opacity, rotation and blend function are the pen's look; the
// eraser is the same pen with source factor zero (the brush's alpha removes
// paint). Optional variations per stamp: a random rotation, a random size in
// [minimum, maximum), turning with the stroke, and colours drawn from a
// palette at random or walked smoothly along it.
//
// Stamping a line from a to b: the walk starts at the last stamp, so the
// distance left over from one segment carries over to the next; the first
// segment of a stroke starts at a and stamps a itself. A segment shorter than
// the step stamps nothing (except as a stroke's first: one stamp at its end).
//
//     KVPen* pen = KVPen::create("pen/solid_32.png");
//     pen->setPenSize(0.5f);
//     pen->setDrawStep(4);
//     canvas->setPen(pen);
//     canvas->beginDraw();
//     canvas->drawLine({10, 10}, {200, 40});
//     canvas->endDraw();
//
// Engine thread only.
#include "engine/blend.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "painting/kv_pen_sprite.h"

#include <string>
#include <vector>

namespace eng {
class RenderTexture;
}

class KVPen : public eng::Node {
  public:
    // Where the last stamp is before a stroke has stamped anything.
    static constexpr float kNoStamp = -99999.0f;

    // Null (with a log line) when the picture cannot be read.
    static KVPen* create(const std::string& pictureFile);
    virtual bool initWithFile(const std::string& pictureFile);

    // --- strokes ---------------------------------------------------------------------
    // A continuous line: the draw steps inside it share the last stamp.
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    virtual void drawLine(const eng::Vec2& from, const eng::Vec2& to);
    virtual void drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                            const eng::Vec2& p3);
    virtual void drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2);
    // One point: a dot; two: a line; more: curves through all of them (a closed
    // path when the first point equals the last). A tension of 0 follows the turn
    // at each point.
    virtual void drawSmoothLine(const std::vector<eng::Vec2>& points, float tension);

    // --- look --------------------------------------------------------------------------
    // Both sizes; every stamp gets that scale.
    virtual void setPenSize(float scale);
    virtual float getPenSize() const;
    // A new colour from the palette, or three random components without one.
    virtual void randomPenColor();
    // Values <= 0 are ignored.
    virtual void setDrawStep(int pixels);
    virtual bool isDoublePen() const { return false; }
    // A pen of the same picture, size, minimum and maximum size, colour,
    // opacity, rotation, blend function and draw step (autoreleased).
    virtual KVPen* clone() const;
    // Keeps the colour and the position of the smooth colour walk.
    virtual void backupPenColor();
    virtual void restorePenColor();

    // Equal values act as setPenSize.
    void setRandomPenSize(float minimum, float maximum);
    float getMinPenSize() const { return minSize_; }
    float getMaxPenSize() const { return maxSize_; }
    void setPenColor(const eng::Color3B& color);
    eng::Color3B getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    uint8_t getPenOpacity() const;
    // Degrees, clockwise.
    void setPenRotate(float degrees);
    float getPenRotation() const;
    void setPenBlendMode(const eng::BlendFunc& blend);
    eng::BlendFunc getPenBlendMode() const;
    // On: source factor zero, destination one minus source alpha. Off: the
    // premultiplied normal blend.
    void setPenEraserMode(bool eraser);
    bool isPenEraserMode() const;
    // The larger of the brush's scaled width and height, truncated.
    int getPenTextureSize() const;
    int getDrawStep() const { return drawStep_; }
    void setPenAutoRotate(bool on) { autoRotate_ = on; }
    bool isPenAutoRotate() const { return autoRotate_; }
    // Each stamp turns to range - (random mod 2 range) degrees; a range of 0 is
    // no rotation.
    void setRandomPenRotate(bool on, int range);
    bool isRandomPenRotate() const { return randomRotate_; }
    int getRandomRotateRange() const { return rotateRange_; }

    // --- colour modes -----------------------------------------------------------------
    void setPenColorArray(const std::vector<eng::Color3B>& colors) { colors_ = colors; }
    const std::vector<eng::Color3B>& getPenColorArray() const { return colors_; }
    void setRandomPenColorEveryPoint(bool on) { randomColorEveryPoint_ = on; }
    // Every stamp one step further along the palette; `steps` stamps from one
    // colour to the next.
    void setSmoothPenColorEveryPoint(bool on, int steps);
    void setSmoothPenColor(int index, int step);
    int getSmoothIndex() const { return smoothIndex_; }
    int getSmoothStep() const { return smoothStep_; }

    const std::string& getPenImageFileName() const { return fileName_; }

    // --- draw steps -------------------------------------------------------------------
    // Nest; a step that begins outside every other starts a new stroke (the next
    // segment stamps its first point).
    void beginDraw();
    void endDraw();
    bool isContinuousLine() const { return continuousLine_; }
    // A double pen's own target, opened around each of its drawing calls (null: none).
    void setLineRender(eng::RenderTexture* render);
    eng::RenderTexture* getLineRender() const { return lineRender_.get(); }
    eng::Vec2 getLastStamp() const { return lastStamp_; }
    // Stamps since the last resetBatch (the canvas resets it after every draw).
    int getBatchIndex() const { return batchIndex_; }
    void resetBatch() { batchIndex_ = -1; }
    // Gives another pen this pen's size, sizes, colour, opacity, rotation, blend
    // function and draw step.
    void copyLookTo(KVPen* other) const;
    // The sprite holding the brush's look.
    KVPenSprite* getPenSprite() const { return model_.get(); }

    KVPen();

  protected:
    ~KVPen() override;

    // One stamp at `position`; a turning pen faces from `from` towards `to`.
    void visitSprite(const eng::Vec2& position, const eng::Vec2& from, const eng::Vec2& to);
    // The line walk; answers whether anything was stamped.
    bool stampLine(const eng::Vec2& from, const eng::Vec2& to);

  private:
    eng::Color3B nextSmoothColor();
    eng::Color3B randomColor() const;
    void syncStamp();
    // After a drawing call whose stamps varied, the stamp takes the model's look again.
    void restoreStampLook();
    void openLineRender();
    void closeLineRender();

    std::string fileName_;
    // The brush's look lives on the model; the stamp is the sprite drawn: the
    // same picture stored bottom row first, shown flipped, taking each stamp's
    // own variations.
    eng::RefPtr<KVPenSprite> model_;
    eng::RefPtr<KVPenSprite> stamp_;
    eng::RefPtr<eng::RenderTexture> lineRender_;
    int lineRenderOpen_ = 0;
    bool stampVaried_ = false;

    int batchIndex_ = -1;
    eng::Vec2 lastStamp_{kNoStamp, kNoStamp};
    bool firstPointPending_ = true;
    int nesting_ = 0;
    int drawStep_ = 1;
    bool continuousLine_ = false;
    bool pendingRotatedFirst_ = false;

    float minSize_ = 1.0f, maxSize_ = 1.0f;
    bool autoRotate_ = false;
    bool randomRotate_ = false;
    int rotateRange_ = 0;

    std::vector<eng::Color3B> colors_;
    bool randomColorEveryPoint_ = false;
    bool smoothColorEveryPoint_ = false;
    int smoothSteps_ = 1;
    int smoothIndex_ = 0, smoothStep_ = 0;
    eng::Color3B backupColor_;
    int backupSmoothIndex_ = 0, backupSmoothStep_ = 0;
};
