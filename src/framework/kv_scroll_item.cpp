/*
 * Pairs a framework node with the space it takes in a scroll list. Both ways of building an item
 * end in the pointer overload of create, which refuses a null content and returns an autoreleased
 * item.
 */
#include "framework/kv_scroll_item.h"

#include "engine/log.h"
#include "framework/kv_base.h"
#include "framework/kv_sprite.h"

KVScrollItem::KVScrollItem(KVBase* content, float width, float height)
    : node_(content->nodeInstance()), content_(content), width_(width), height_(height) {}

KVScrollItem* KVScrollItem::create(KVBase* content, float width, float height) {
    if (!content) {
        ENG_WARN("KVUtils", "%s: %s", "KVScrollItem::create", "no content node");
        return nullptr;
    }
    auto* item = new KVScrollItem(content, width, height);
    item->autorelease();
    return item;
}

eng::RefVector<KVScrollItem> KVScrollItem::create(const std::vector<std::string>& fileNames,
                                                  float x, float y, float scale) {
    eng::RefVector<KVScrollItem> items;
    for (const std::string& file : fileNames) {
        KVSprite* sprite = KVSprite::create(file, true);
        if (!sprite) {
            ENG_WARN("KVUtils", "%s: cannot show \"%s\", left out", "KVScrollItem::create",
                     file.c_str());
            continue;
        }
        // The tag counts the items kept so far, not the files read: if the second of three files
        // fails, the third gets tag 1.
        sprite->setTag(int(items.size()));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        // Read after setScale, so that the item takes the scaled size.
        const eng::Size size = sprite->getContentScaleSize();
        items.emplace_back(create(sprite, size.width, size.height));
    }
    return items;
}
