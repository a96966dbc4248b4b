#pragma once
// KVSprite: an engine sprite with the framework's touch model. Its texture can
// be loaded late (a lazy sprite shows the placeholder "base/none.png" until
// loadSpriteTexture), loaded in the background, swapped by a file-name suffix
// for the pressed and disabled looks, and unloaded to the placeholder again.
// It may carry a protected node: a container drawn after the sprite itself and
// before its children of z-order 0 and above (labels and pictures of buttons).
//
//     KVSprite* s = KVSprite::create("game/cup.png");          // null when unreadable
//     KVSprite* lazy = KVSprite::spriteWithoutLoad("game/page2.png");
//     lazy->loadSpriteTexture(true);                            // later, in the background
//     s->setOnClick([](eng::Node* n, KVTouchEvent* e) { ... }); // e may be null
#include "engine/sprite.h"
#include "framework/kv_base.h"
#include "framework/kv_node_support.h"

#include <cstdint>
#include <string>

class KVSprite : public eng::Sprite, public KVBase {
  public:
    // The picture a lazy or unloaded sprite shows.
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // --- creation (autoreleased, or null when the engine cannot set the sprite up) ---
    static KVSprite* create();
    // Empty and marked as showing a sprite frame, for a later loadSpriteTexture.
    static KVSprite* createWithSpriteFrame();
    static KVSprite* create(const std::string& fileName, bool premultipliedAlpha = true);
    static KVSprite* spriteWithFile(const std::string& fileName) { return create(fileName, true); }
    static KVSprite* createWithSpriteFrame(eng::SpriteFrame* frame);
    static KVSprite* createWithSpriteFrameName(const std::string& name);
    static KVSprite* createWithTexture(eng::Texture* texture, const std::string& fileName = {});
    // Shows the placeholder; the file is read by a later loadSpriteTexture.
    static KVSprite* spriteWithoutLoad(const std::string& fileName);

    // --- the picture ---------------------------------------------------------------
    const std::string& getSpriteFileName() const { return spriteFileName_; }
    void setSpriteFileName(const std::string& name) { spriteFileName_ = name; }
    // The real picture is on the sprite (or on its way, for a background load).
    bool isSpriteLoaded() const { return spriteLoaded_; }
    bool isFrameBased() const { return frameBased_; }
    void setFrameBased(bool on) { frameBased_ = on; }

    // A texture answer: with a texture, the sprite shows all of it and keeps its
    // anchor, opacity, colour and flips.
    virtual void asyncLoadCallback(eng::Texture* texture, bool async);
    // A background load failed: the sprite keeps what it shows and counts as not
    // loaded, so a later load tries again.
    virtual void asyncLoadFailCallback();
    // Shows the placeholder.
    virtual void loadLazySpriteTexture();
    virtual bool initWithFile(const std::string& fileName, bool premultipliedAlpha = true);
    virtual bool initWithFile(const std::string& fileName, const eng::Rect& rect,
                              bool premultipliedAlpha = true);
    virtual bool initWithSpriteFrameName(const std::string& name);
    bool initWithSpriteFrame(eng::SpriteFrame* frame);
    bool initWithTexture(eng::Texture* texture, const eng::Rect& rect, bool rotated) override;
    using eng::Sprite::initWithTexture;

    // Reads spriteFileName when not loaded yet (in the background with async).
    void loadSpriteTexture(bool async) override;
    // Switches to another file (premultiplied unless asked otherwise, for a
    // synchronous load).
    virtual void loadSpriteTexture(const std::string& fileName, bool async,
                                   bool premultipliedAlpha = true);
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& text,
                                    bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;
    void unloadSpriteTexture() override;

    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    // With a disabled suffix, swaps to the disabled picture and back.
    void setEnabled(bool enabled, bool recursive = false) override;
    KVBase* clone(bool copyTouch, bool cloneEngineChildren) override;

    // --- the protected node -----------------------------------------------------
    // Made on first use, with colour and opacity cascading on.
    eng::Node* getProtectedNode();
    bool hasProtectedNode() const { return protectedNode_ != nullptr; }

    // --- engine hooks ---------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    KVSprite();

  protected:
    ~KVSprite() override = default;

    // Copies what clone copies onto an object made by a subclass's clone.
    void copySpriteLookTo(KVSprite* copy) const;
    // Whether a background answer still belongs to what the sprite wants to show.
    bool isCurrentRequest(uint64_t generation, const std::string& name) const;
    // Forgets pending background answers.
    void dropPendingLoads() { ++loadGeneration_; }

    std::string spriteFileName_;
    bool spriteLoaded_ = true;
    bool frameBased_ = false;
    // Set for one synchronous load that keeps straight alpha.
    bool straightNextLoad_ = false;
    uint64_t loadGeneration_ = 0;
    eng::RefPtr<eng::Node> protectedNode_;
};
