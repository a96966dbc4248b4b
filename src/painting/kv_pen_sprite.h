#pragma once
// KVPenSprite: one stamp of a pen's brush picture. It draws as any sprite does:
// the renderer copies every draw's corners, colour and blend when the draw is
// queued, so one stamp sprite moved and drawn again leaves one stamp per draw.
#include "engine/sprite.h"

#include <string>

class KVPenSprite : public eng::Sprite {
  public:
    // Null (with a log line) when the picture cannot be read.
    static KVPenSprite* create(const std::string& pictureFile);
    static KVPenSprite* createWithTexture(eng::Texture* texture);

    KVPenSprite() = default;

  protected:
    ~KVPenSprite() override = default;
};
