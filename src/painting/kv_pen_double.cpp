/*
 * Drives two pens in step: each drawing call runs on the outer pen through KVPen and then, with
 * the same arguments, on the inner pen. Both walk the same path but keep their own last stamp,
 * palette and target. Size and draw step are forwarded as well, whereas colour, opacity and
 * rotation set here stay with the outer pen. The inner pen is made by initWithFiles, so the
 * drawing calls need that to have succeeded.
 */
#include "painting/kv_pen_double.h"

#include "engine/render_texture.h"

KVPenDouble* KVPenDouble::create(const std::string& pictureFile, uint8_t opacity,
                                 const std::string& innerPictureFile) {
    return eng::createAutoreleased(new KVPenDouble, [&](KVPenDouble* pen) {
        return pen->initWithFiles(pictureFile, opacity, innerPictureFile);
    });
}

bool KVPenDouble::initWithFiles(const std::string& pictureFile, uint8_t opacity,
                                const std::string& innerPictureFile) {
    if (!KVPen::initWithFile(pictureFile)) return false;
    inner_ = KVPen::create(innerPictureFile);
    if (!inner_) return false;
    innerFileName_ = innerPictureFile;
    setPenOpacity(opacity);
    addChild(inner_.get(), 1);
    return true;
}

void KVPenDouble::setPenRender(eng::RenderTexture* render, eng::RenderTexture* innerRender) {
    setLineRender(render);
    inner_->setLineRender(innerRender);
}

void KVPenDouble::beginDrawContinuousLine() {
    KVPen::beginDrawContinuousLine();
    inner_->beginDrawContinuousLine();
}

void KVPenDouble::endDrawContinuousLine() {
    KVPen::endDrawContinuousLine();
    inner_->endDrawContinuousLine();
}

void KVPenDouble::drawLine(const eng::Vec2& from, const eng::Vec2& to) {
    KVPen::drawLine(from, to);
    inner_->drawLine(from, to);
}

void KVPenDouble::drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                             const eng::Vec2& p3) {
    KVPen::drawBezier(p0, c1, c2, p3);
    inner_->drawBezier(p0, c1, c2, p3);
}

void KVPenDouble::drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c,
                                      const eng::Vec2& p2) {
    KVPen::drawQuadraticBezier(p0, c, p2);
    inner_->drawQuadraticBezier(p0, c, p2);
}

void KVPenDouble::drawSmoothLine(const std::vector<eng::Vec2>& points, float tension) {
    KVPen::drawSmoothLine(points, tension);
    inner_->drawSmoothLine(points, tension);
}

void KVPenDouble::setPenSize(float scale) {
    KVPen::setPenSize(scale);
    // A size set before initWithFiles has made the inner pen reaches the outer brush alone.
    if (inner_) inner_->setPenSize(scale);
}

void KVPenDouble::setDrawStep(int pixels) {
    KVPen::setDrawStep(pixels);
    if (inner_) inner_->setDrawStep(pixels);
}

KVPen* KVPenDouble::clone() const {
    KVPenDouble* copy = create(getPenImageFileName(), getPenOpacity(), innerFileName_);
    if (!copy) return nullptr;
    copyLookTo(copy);
    // The inner look is copied last, so the inner pen's own size and draw step replace whatever
    // the outer copy may have forwarded to it.
    inner_->copyLookTo(copy->inner_.get());
    return copy;
}
