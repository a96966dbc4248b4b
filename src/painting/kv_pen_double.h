#pragma once
// KVPenDouble: a pen that draws every stroke twice, with itself (the outer
// brush) and with an inner pen of another picture that repeats each drawing
// call. Each pen stamps into a render of its own (setPenRender; KVCanvas hands
// them over for each stroke), so the inner stroke always lies over the whole
// outer one, however the stamps overlap.
#include "painting/kv_pen.h"

#include <string>

class KVPenDouble : public KVPen {
  public:
    // The outer brush at `opacity`; null when either picture cannot be read.
    static KVPenDouble* create(const std::string& pictureFile, uint8_t opacity,
                               const std::string& innerPictureFile);
    bool initWithFiles(const std::string& pictureFile, uint8_t opacity,
                       const std::string& innerPictureFile);

    // The outer pen stamps into `render`, the inner into `innerRender` (null: none).
    void setPenRender(eng::RenderTexture* render, eng::RenderTexture* innerRender);
    KVPen* getInnerPen() const { return inner_.get(); }

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const eng::Vec2& from, const eng::Vec2& to) override;
    void drawBezier(const eng::Vec2& p0, const eng::Vec2& c1, const eng::Vec2& c2,
                    const eng::Vec2& p3) override;
    void drawQuadraticBezier(const eng::Vec2& p0, const eng::Vec2& c, const eng::Vec2& p2) override;
    void drawSmoothLine(const std::vector<eng::Vec2>& points, float tension) override;
    void setPenSize(float scale) override;
    void setDrawStep(int pixels) override;
    bool isDoublePen() const override { return true; }
    KVPen* clone() const override;

    KVPenDouble() = default;

  protected:
    ~KVPenDouble() override = default;

  private:
    eng::RefPtr<KVPen> inner_;
    std::string innerFileName_;
};
