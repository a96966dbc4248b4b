/*
 * Builds stamp sprites from a picture file or an existing texture, both autoreleased, so a caller
 * that keeps one must hold a reference.
 */
#include "painting/kv_pen_sprite.h"

KVPenSprite* KVPenSprite::create(const std::string& pictureFile) {
    return eng::createAutoreleased(new KVPenSprite,
                                   [&](KVPenSprite* s) { return s->initWithFile(pictureFile); });
}

KVPenSprite* KVPenSprite::createWithTexture(eng::Texture* texture) {
    return eng::createAutoreleased(new KVPenSprite,
                                   [&](KVPenSprite* s) { return s->initWithTexture(texture); });
}
