#pragma once
// KVLayer: an engine layer with the framework's touch model. Its touch area is
// the bounding box of its framework children (hidden ones too), or its own
// content rectangle when it has none. It can clip what it draws to a
// rectangle (nested clips draw only where all overlap), and it can carry a
// protected node as KVSprite does. Scenes, dialogs, toolbars and layout layers
// all derive from it.
//
//     KVLayer* panel = KVLayer::create();
//     panel->setClipArea({0, 0, 300, 200}, false);   // in the layer's own space
//     panel->unloadSpriteTexture();                  // hides it and unloads its sprites
#include "engine/layer.h"
#include "framework/kv_base.h"
#include "framework/kv_node_support.h"

#include <cstdint>
#include <memory>

namespace eng {
struct ScissorBox;
}

class KVLayer : public eng::Layer, public KVBase {
  public:
    static KVLayer* create();

    // Lets a subclass seed the bounds of the children's rectangles (the layer
    // itself leaves them at 99999 / -99999).
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);

    // Shows (loads) or hides (unloads) the layer and loads or unloads the textures
    // of every framework child.
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    void loadSpriteTextureAddSuffix(const std::string& suffix, const std::string& text,
                                    bool async) override;
    void loadSpriteTextureRemoveSuffix(const std::string& suffix, bool async) override;

    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    // The layer's own content rectangle, in its space and through its transform.
    virtual eng::Rect getSelfRectInWorld();
    virtual eng::Rect getSelfRectInNode();
    KVBase* clone(bool copyTouch, bool cloneEngineChildren) override;

    // --- clipping -----------------------------------------------------------------
    // Clips to rect, given in the layer's own space or in its parent's.
    void setClipArea(const eng::Rect& rect, bool inParentSpace = false);
    void setClipEnabled(bool on) { clipEnabled_ = on; }
    bool isClipAreaEnabled() const { return clipEnabled_; }
    const eng::Rect& getClipArea() const { return clipArea_; }
    bool isClipInParentSpace() const { return clipInParentSpace_; }
    // The scissor box (target pixels) the last drawn frame used.
    eng::Rect getScreenClipRect() const;

    // --- the protected node -----------------------------------------------------
    eng::Node* getProtectedNode();
    bool hasProtectedNode() const { return protectedNode_ != nullptr; }

    // --- engine hooks -------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    KVLayer();

  protected:
    ~KVLayer() override = default;
    void spriteTexture(bool load, bool async);

  private:
    // Shared by the commands of one drawing of the layer.
    struct ClipPass;

    bool clipEnabled_ = false;
    eng::Rect clipArea_;
    bool clipInParentSpace_ = false;
    std::shared_ptr<ClipPass> lastClip_;
    eng::RefPtr<eng::Node> protectedNode_;
};
