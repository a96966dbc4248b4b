#pragma once
// KVSpriteImageView: a framework sprite whose picture is a nine-slice sprite in
// its protected node, so the image stretches (with cap insets, when nine-slice
// is on) to whatever size the view is given, while the view keeps the touch
// model. The view's own sprite texture is never set. Layout image views are of
// this class.
//
//     KVSpriteImageView* v = KVSpriteImageView::create("ui/panel.png");
//     v->setScale9Enabled(true);
//     v->setCapInsets({10, 10, 20, 20});
//     v->setContentSize({300, 120});
//     v->keepContentSize(true);           // later pictures keep 300 x 120
#include "engine/nine_slice_sprite.h"
#include "framework/kv_sprite.h"

class KVSpriteImageView : public KVSprite {
  public:
    static KVSpriteImageView* create();
    // Null when the picture cannot be read.
    static KVSpriteImageView* create(const std::string& fileName, bool premultipliedAlpha = true);

    bool initWithFile(const std::string& fileName, bool premultipliedAlpha = true) override;
    bool initWithFile(const std::string& fileName, const eng::Rect& rect,
                      bool premultipliedAlpha = true) override;
    // The file is on the picture: the view takes the picture's size (or keeps the
    // stored one), and the picture shows white at full opacity.
    virtual void loadTextureAfter(const std::string& fileName);

    void loadLazySpriteTexture() override;
    // Loads synchronously whatever `async` says.
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const std::string& fileName, bool async,
                           bool premultipliedAlpha = true) override;
    void asyncLoadCallback(eng::Texture* texture, bool async) override;
    void unloadSpriteTexture() override;

    // With keepContentSize on, only the first size given is kept.
    void setContentSize(const eng::Size& size) override;
    void keepContentSize(bool keep) { keepContentSize_ = keep; }
    bool isKeepContentSize() const { return keepContentSize_; }
    const eng::Size& getStoredContentSize() const { return storedContentSize_; }

    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return scale9Enabled_; }
    void setCapInsets(const eng::Rect& insets);
    const eng::Rect& getCapInsets() const { return capInsets_; }
    // Fits the picture to the view: stretched by nine-slice, or scaled.
    void refreshScale9Sprite();
    // The picture's blend function.
    void setBlendFunc(const eng::BlendFunc& blend);

    void setGrayEnabled(bool gray, bool recursive = false) override;
    KVBase* clone(bool copyTouch, bool cloneEngineChildren) override;

    // The nine-slice sprite showing the picture (null before any).
    eng::NineSliceSprite* getPicture() const { return picture_.get(); }

    bool init() override;
    KVSpriteImageView() = default;

  protected:
    ~KVSpriteImageView() override = default;
    // Puts a fresh picture in the protected node showing the file; false when it
    // cannot be read (the old picture stays).
    bool loadPicture(const std::string& fileName, bool premultipliedAlpha);

  private:
    void setPicture(eng::NineSliceSprite* picture);

    eng::RefPtr<eng::NineSliceSprite> picture_;
    bool scale9Enabled_ = false;
    eng::Rect capInsets_;
    bool keepContentSize_ = false;
    bool hasStoredSize_ = false;
    eng::Size storedContentSize_;
};
