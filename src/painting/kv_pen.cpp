/*
 * Paints strokes by stamping a brush sprite at a fixed spacing along lines and curves. The setters
 * and getters work on a model sprite, while a second sprite with the flipped texture does the
 * drawing and takes its look from the model. Lines, Bezier curves and smooth lines all come down
 * to stampLine, which decides where stamps fall and passes each one to visitSprite to vary its
 * look and draw it into the renderer's current target. The nesting count of beginDraw and endDraw
 * decides what is one stroke: while it stays above zero, the last stamp carries over from one
 * segment to the next.
 */
#include "painting/kv_pen.h"

#include "engine/frame_renderer.h"
#include "engine/log.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "painting/stroke_geometry.h"
#include "platform/kv_utils_time.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds nothing of the stamp and scales what is there by one minus its alpha: a brush pixel of
// alpha 1 wipes the pixel, one of 0.25 leaves three quarters. The pen's colour has no effect.
constexpr eng::BlendFunc kEraser{eng::gl::kZero, eng::gl::kOneMinusSrcAlpha};

} // namespace

KVPen::KVPen() {
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(false);
}

KVPen::~KVPen() = default;

KVPen* KVPen::create(const std::string& pictureFile) {
    return eng::createAutoreleased(new KVPen,
                                   [&](KVPen* pen) { return pen->initWithFile(pictureFile); });
}

bool KVPen::initWithFile(const std::string& pictureFile) {
    if (!Node::init()) return false;
    model_ = KVPenSprite::create(pictureFile);
    if (!model_) {
        ENG_WARN("KVUtils", "%s: %s", "KVPen",
                 ("no brush picture \"" + pictureFile + "\"").c_str());
        return false;
    }
    // Render textures keep their pixels bottom row first; a brush kept the same
    // way and drawn flipped back lands in them as a plain copy of its pixels,
    // instead of being sampled upside down at every stamp. The picture is the same.
    eng::Texture* picture = model_->texture();
    eng::Texture* stored = eng::Texture::create(picture->image().flippedVertical());
    if (!stored) return false;
    stored->setFilter(picture->filter());
    stamp_ = KVPenSprite::createWithTexture(stored);
    if (!stamp_) return false;
    stamp_->setFlippedY(true);
    fileName_ = pictureFile;
    syncStamp();
    return true;
}

// --- look ----------------------------------------------------------------------------

void KVPen::syncStamp() {
    stamp_->setScaleX(model_->scaleX());
    stamp_->setScaleY(model_->scaleY());
    stamp_->setOpacity(model_->opacity());
    stamp_->setColor(model_->color());
    stamp_->setRotation(model_->rotation());
    stamp_->setBlendFunc(model_->blendFunc());
}

// Per-stamp colours, turns and sizes are written to the stamp only, so copying the model back
// undoes them. The flag spares the copy when nothing was varied.
void KVPen::restoreStampLook() {
    if (!stampVaried_) return;
    stampVaried_ = false;
    syncStamp();
}

void KVPen::setPenSize(float scale) {
    // Equal limits are what turns random sizes off, so setting a fixed size ends a random range.
    minSize_ = maxSize_ = scale;
    model_->setScale(scale);
    syncStamp();
}

float KVPen::getPenSize() const {
    return model_->scale();
}

void KVPen::setRandomPenSize(float minimum, float maximum) {
    if (minimum == maximum) {
        setPenSize(minimum);
        return;
    }
    // The model's scale is left alone, so getPenSize keeps returning the last fixed size while a
    // range is in force. The limits may come in either order.
    minSize_ = std::min(minimum, maximum);
    maxSize_ = std::max(minimum, maximum);
}

void KVPen::setPenColor(const eng::Color3B& color) {
    model_->setColor(color);
    stamp_->setColor(color);
}

eng::Color3B KVPen::getPenColor() const {
    return model_->color();
}

void KVPen::setPenOpacity(uint8_t opacity) {
    model_->setOpacity(opacity);
    stamp_->setOpacity(opacity);
}

uint8_t KVPen::getPenOpacity() const {
    return model_->opacity();
}

void KVPen::setPenRotate(float degrees) {
    model_->setRotation(degrees);
    stamp_->setRotation(degrees);
}

float KVPen::getPenRotation() const {
    return model_->rotation();
}

void KVPen::setPenBlendMode(const eng::BlendFunc& blend) {
    model_->setBlendFunc(blend);
    stamp_->setBlendFunc(blend);
}

eng::BlendFunc KVPen::getPenBlendMode() const {
    return model_->blendFunc();
}

void KVPen::setPenEraserMode(bool eraser) {
    setPenBlendMode(eraser ? kEraser : eng::BlendFunc::premultipliedAlpha());
}

bool KVPen::isPenEraserMode() const {
    return model_->blendFunc() == kEraser;
}

// The longer side of the scaled brush, rounded down: a 33 pixel brush at scale 0.5 gives 16. The
// absolute values keep a mirrored brush's size positive.
int KVPen::getPenTextureSize() const {
    const eng::Size size = model_->contentSize();
    return int(std::max(size.width * std::fabs(model_->scaleX()),
                        size.height * std::fabs(model_->scaleY())));
}

void KVPen::setDrawStep(int pixels) {
    // stampLine divides by the step, so zero and negative values are ignored and the previous step
    // stays.
    if (pixels > 0) drawStep_ = pixels;
}

void KVPen::setRandomPenRotate(bool on, int range) {
    randomRotate_ = on;
    rotateRange_ = std::abs(range);
}

void KVPen::copyLookTo(KVPen* other) const {
    // The fixed size goes first because setPenSize collapses the range; the other way round, a
    // random range would be lost.
    other->setPenSize(getPenSize());
    if (minSize_ != maxSize_) other->setRandomPenSize(minSize_, maxSize_);
    other->setPenColor(getPenColor());
    other->setPenOpacity(getPenOpacity());
    other->setPenRotate(getPenRotation());
    other->setPenBlendMode(getPenBlendMode());
    other->setDrawStep(drawStep_);
}

KVPen* KVPen::clone() const {
    KVPen* copy = create(fileName_);
    if (copy) copyLookTo(copy);
    return copy;
}

// --- colours -------------------------------------------------------------------------

eng::Color3B KVPen::randomColor() const {
    if (colors_.empty())
        return {uint8_t(KVUtils::randomInt(256)), uint8_t(KVUtils::randomInt(256)),
                uint8_t(KVUtils::randomInt(256))};
    return colors_[size_t(KVUtils::randomInt(int(colors_.size())))];
}

void KVPen::randomPenColor() {
    setPenColor(randomColor());
}

void KVPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    smoothColorEveryPoint_ = on;
    // At least one, since nextSmoothColor divides by it.
    smoothSteps_ = std::max(1, steps);
}

void KVPen::setSmoothPenColor(int index, int step) {
    // May lie beyond the colour list; nextSmoothColor wraps it round.
    smoothIndex_ = std::max(0, index);
    smoothStep_ = std::max(0, step);
}

// Returns the blend for the current step and then moves on. With 4 steps, a component going from 0
// to 200 gives 0, 50, 100 and 150; the next call starts the following pair at 200. After the last
// colour the blend runs back to the first. Without colours the pen keeps its own.
eng::Color3B KVPen::nextSmoothColor() {
    if (colors_.empty()) return getPenColor();
    const size_t n = colors_.size();
    const eng::Color3B& from = colors_[size_t(smoothIndex_) % n];
    const eng::Color3B& to = colors_[size_t(smoothIndex_ + 1) % n];
    const float t = float(smoothStep_) / float(smoothSteps_);
    auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
    const eng::Color3B color{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
    if (++smoothStep_ >= smoothSteps_) {
        smoothStep_ = 0;
        smoothIndex_ = int((size_t(smoothIndex_) + 1) % n);
    }
    return color;
}

void KVPen::backupPenColor() {
    backupColor_ = getPenColor();
    // The place in the colour sequence is saved along with the colour, so a stroke drawn again
    // after restorePenColor runs through the sequence from the same point.
    backupSmoothIndex_ = smoothIndex_;
    backupSmoothStep_ = smoothStep_;
}

void KVPen::restorePenColor() {
    setPenColor(backupColor_);
    smoothIndex_ = backupSmoothIndex_;
    smoothStep_ = backupSmoothStep_;
}

// --- draw steps ----------------------------------------------------------------------

void KVPen::beginDraw() {
    // Only the outermost call starts a new stroke; nested ones keep the last stamp, so the spacing
    // runs on across segments.
    if (nesting_ == 0) {
        lastStamp_ = {kNoStamp, kNoStamp};
        firstPointPending_ = true;
    }
    ++nesting_;
}

void KVPen::endDraw() {
    // Stops at zero, so an extra endDraw cannot upset the count for the next stroke.
    if (nesting_ > 0) --nesting_;
}

void KVPen::setLineRender(eng::RenderTexture* render) {
    lineRender_ = render;
}

// With a line render set, stamps go there instead of into the target the canvas opened; without
// one, this does nothing and the current target is used.
void KVPen::openLineRender() {
    if (!lineRender_) return;
    lineRender_->setQueued(true);
    lineRender_->begin();
    ++lineRenderOpen_;
}

void KVPen::closeLineRender() {
    if (!lineRender_ || lineRenderOpen_ == 0) return;
    --lineRenderOpen_;
    lineRender_->end();
}

void KVPen::beginDrawContinuousLine() {
    continuousLine_ = true;
    pendingRotatedFirst_ = autoRotate_;
    // Drops any nesting left over, so the line always starts fresh. The count then stays at 1 for
    // the whole line: each drawLine takes it to 2 and back, and never resets the last stamp.
    nesting_ = 0;
    beginDraw();
}

void KVPen::endDrawContinuousLine() {
    // Still set only when no segment was long enough to give a direction. If both random offsets
    // come out as 0, the stamp keeps the pen's own rotation.
    if (pendingRotatedFirst_) {
        // A tap of a turning pen: one stamp, facing a little away at random.
        pendingRotatedFirst_ = false;
        const eng::Vec2 towards =
            lastStamp_ + eng::Vec2{float(KVUtils::randomInt(10)), float(KVUtils::randomInt(10))};
        openLineRender();
        visitSprite(lastStamp_, lastStamp_, towards);
        closeLineRender();
        restoreStampLook();
    }
    continuousLine_ = false;
    endDraw();
}

// --- stamping ------------------------------------------------------------------------

void KVPen::visitSprite(const eng::Vec2& position, const eng::Vec2& from, const eng::Vec2& to) {
    ++batchIndex_;
    KVPenSprite* s = stamp_.get();
    s->setPosition(position);
    // Noted before the look is changed, so that restoreStampLook knows the stamp no longer matches
    // the model.
    if (randomColorEveryPoint_ || smoothColorEveryPoint_ || randomRotate_ || autoRotate_ ||
        minSize_ != maxSize_)
        stampVaried_ = true;
    // Random colours win when both colour modes are on, and the smooth sequence then does not
    // advance.
    if (randomColorEveryPoint_)
        s->setColor(randomColor());
    else if (smoothColorEveryPoint_)
        s->setColor(nextSmoothColor());
    if (randomRotate_) {
        // range - (random mod 2 range); a range of 0 would divide by zero: no turn.
        const long range = rotateRange_;
        // A range of 30 takes the remainder by 60, 0 to 59, and so turns from 30 down to -29
        // degrees. This replaces the pen's own rotation rather than adding to it.
        s->setRotation(range == 0 ? 0.0f : float(range - KVUtils::randomBits() % (2 * range)));
    } else if (autoRotate_) {
        const eng::Vec2 d = to - from;
        const float degrees = d.lengthSquared() > 0 ? eng::radiansToDegrees(d.angle()) : 0.0f;
        // Angles grow anticlockwise but node rotation turns clockwise, hence the minus: for a pen
        // set to 0, a move straight up, 90 degrees, gives -90. Without a direction the pen's own
        // rotation stays.
        s->setRotation(model_->rotation() - degrees);
    }
    if (minSize_ != maxSize_) {
        // Divides by 2 to the power 31 to get a fraction: with limits 0.5 and 1.5, a fraction of
        // 0.5 gives scale 1.0.
        const float u = float(KVUtils::randomBits()) / 2147483648.0f;
        s->setScale(minSize_ + (maxSize_ - minSize_) * u);
    }
    eng::Renderer& renderer = eng::sharedRenderer();
    // Without an open target (a draw outside a canvas's begin and end) there is
    // nowhere to stamp.
    if (!renderer.currentTarget()) return;
    s->visit(renderer, eng::AffineTransform::identity(), eng::kFlagTransformDirty);
}

// Stamps from the last stamp towards `b`; `a` counts only while the stroke's first point is
// pending. With a step of 10, a first segment from x 0 to 25 stamps at 0, 10 and 20, and the next
// one to 40 measures from 20 and stamps at 30 and 40. Returns whether anything was stamped.
bool KVPen::stampLine(const eng::Vec2& a, const eng::Vec2& b) {
    eng::Vec2 start = lastStamp_;
    if (firstPointPending_) {
        start = a;
        lastStamp_ = a;
    }
    const float d = start.distance(b);
    const float s = float(drawStep_);
    // An infinite or undefined distance cannot be turned into a count of steps, so it is refused
    // before the cast below.
    if (!std::isfinite(d)) return false;
    bool drew = false;
    if (d < s) {
        // Too short: the distance carries over to the next segment, except
        // that a stroke's first segment leaves one stamp at its end.
        if (!firstPointPending_) return false;
        // A turning pen has no direction yet: it only records the place and leaves the first point
        // pending, for a later segment or endDrawContinuousLine to stamp.
        if (!autoRotate_) {
            visitSprite(b, start, b);
            drew = true;
        }
        lastStamp_ = b;
    } else {
        // Whole steps counted, so long lines end too; a stroke's first segment
        // stamps its start as well (a turning pen waits for the direction).
        const long steps = long(d / s);
        for (long i = firstPointPending_ && !autoRotate_ ? 0 : 1; i <= steps; ++i) {
            // Multiplied before dividing: whole steps along whole pixels stay whole.
            const eng::Vec2 p = start + (b - start) * (float(i) * s) / d;
            // The held-back start stamp of a continuous line, placed now that the first step shows
            // which way to face.
            if (pendingRotatedFirst_) {
                pendingRotatedFirst_ = false;
                visitSprite(start, start, p);
            }
            visitSprite(p, start, b);
            lastStamp_ = p;
            drew = true;
        }
    }
    if (drew) firstPointPending_ = false;
    return drew;
}

void KVPen::drawLine(const eng::Vec2& from, const eng::Vec2& to) {
    beginDraw();
    openLineRender();
    stampLine(from, to);
    closeLineRender();
    restoreStampLook();
    endDraw();
}

void KVPen::drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                       const eng::Vec2& p3) {
    beginDraw();
    openLineRender();
    // One sample every 4 pixels of the control polygon, and at least one.
    const int n = std::max(1, int(p0.distance(c1) + c1.distance(c2) + c2.distance(p3)) / 4);
    eng::Vec2 start = p0;
    for (int i = 1; i < n; ++i) {
        const eng::Vec2 q = stroke::cubicPoint(p0, c1, c2, p3, float(i) / float(n));
        // Advances only after a stamp. While a turning pen's first point is pending, samples too
        // close together keep measuring from the curve's start, so the distance can grow to a
        // whole step.
        if (stampLine(start, q)) start = q;
    }
    stampLine(start, p3);
    closeLineRender();
    restoreStampLook();
    endDraw();
}

void KVPen::drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2) {
    // Raises the quadratic to the cubic with the same shape: its controls lie two thirds of the
    // way from each end to `c`. On one axis, 0, 30 and 90 give controls at 20 and 50.
    const eng::Vec2 c1 = p0 + (c - p0) * (2.0f / 3.0f);
    const eng::Vec2 c2 = c1 + (p2 - p0) / 3.0f;
    KVPen::drawBezier(p0, c1, c2, p2);
}

void KVPen::drawSmoothLine(const std::vector<eng::Vec2>& points, float tension) {
    if (points.empty()) return;
    // Holds one stroke open over all the pieces, so stamps keep their spacing across the joints.
    // The qualified KVPen calls below stay with this class's versions even where a subclass
    // overrides them.
    beginDraw();
    const size_t n = points.size();
    if (n == 1) {
        KVPen::drawLine(points[0], points[0]);
    } else if (n == 2) {
        KVPen::drawLine(points[0], points[1]);
    } else if (points.front() == points.back()) {
        // Closed: cubic curves all round, the seam smoothed like any other point.
        const size_t m = n - 1; // distinct points
        // The repeated last point is left out and the indices wrap: for A, B, C, A, the controls
        // of A come from C and B, and the last curve runs from C back to A.
        std::vector<stroke::Controls> controls(m);
        for (size_t i = 0; i < m; ++i)
            controls[i] = stroke::controlPoints(points[(i + m - 1) % m], points[i],
                                                points[(i + 1) % m], tension);
        for (size_t i = 0; i < m; ++i)
            KVPen::drawBezier(points[i], controls[i].after, controls[(i + 1) % m].before,
                              points[(i + 1) % m]);
    } else {
        // The two end points lack a neighbour on one side, so their entries stay unused and the
        // outer pieces are quadratics with a single control. Four points give a quadratic, one
        // cubic and a quadratic; three points give just the two quadratics.
        std::vector<stroke::Controls> controls(n);
        for (size_t i = 1; i + 1 < n; ++i)
            controls[i] = stroke::controlPoints(points[i - 1], points[i], points[i + 1], tension);
        KVPen::drawQuadraticBezier(points[0], controls[1].before, points[1]);
        for (size_t i = 1; i + 2 < n; ++i)
            KVPen::drawBezier(points[i], controls[i].after, controls[i + 1].before, points[i + 1]);
        KVPen::drawQuadraticBezier(points[n - 2], controls[n - 2].after, points[n - 1]);
    }
    endDraw();
}
