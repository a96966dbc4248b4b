#pragma once
// KVScrollItem: one entry of a scroll layer, a framework node and the space it
// takes along the list (width for a horizontal list, height for a vertical
// one) and across it. The item keeps its node alive, so a list made in one
// frame can be handed to a scroll layer in a later one.
//
//     eng::RefVector<KVScrollItem> items;
//     items.push_back(KVScrollItem::create(sprite, 200, 150));   // sprite: a KVSprite
//     auto more = KVScrollItem::create({"game/a.png", "game/b.png"}, 0, 300, 1.0f);
#include "engine/ref.h"

#include <string>
#include <vector>

namespace eng {
class Node;
}
class KVBase;

class KVScrollItem : public eng::Ref {
  public:
    // Null (with a log line) for a null content.
    static KVScrollItem* create(KVBase* content, float width, float height);
    // One item per readable file: a premultiplied KVSprite of the file, tagged
    // with its place in the list, at (x, y) with that scale, taking the space of
    // its scaled picture. Files that cannot be read are left out with a log line.
    static eng::RefVector<KVScrollItem> create(const std::vector<std::string>& fileNames, float x,
                                               float y, float scale);

    KVBase* getContentBase() const { return content_; }
    eng::Node* getContentNode() const { return node_.get(); }
    float getWidth() const { return width_; }
    float getHeight() const { return height_; }
    void setWidth(float width) { width_ = width; }
    void setHeight(float height) { height_ = height; }

  private:
    KVScrollItem(KVBase* content, float width, float height);

    eng::RefPtr<eng::Node> node_;
    KVBase* content_;
    float width_;
    float height_;
};
