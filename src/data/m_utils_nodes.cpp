// Positions across coordinate spaces, fitting labels into a box, and scroll-layer touches.
#include "data/m_utils.h"
#include "engine/node.h"
#include "framework/kv_scroll_layer.h"

#include <algorithm>
#include <cmath>

// A node's position is given in its parent's space, so the parent does the conversion. Without a
// parent the position is returned as it is.
eng::Vec2 MUtils::getWorldPosition(const eng::Node* node) {
    if (!node) return {};
    const eng::Node* parent = node->parent();
    return parent ? parent->convertToWorldSpace(node->position()) : node->position();
}

eng::Vec2 MUtils::getNodePosition(const eng::Node* node, const eng::Node* space) {
    if (!node) return {};
    // Without a space the parent's is used, which leads back to the node's own position.
    if (!space) space = node->parent();
    const eng::Vec2 world = getWorldPosition(node);
    return space ? space->convertToNodeSpace(world) : world;
}

void MUtils::setLabelLimit(eng::Node* label, float maxWidth, float maxHeight) {
    if (!label) return;
    // Measures the size as shown, without the sign of a mirrored scale.
    const float width = std::abs(label->contentSize().width * label->scaleX());
    const float height = std::abs(label->contentSize().height * label->scaleY());
    // A limit of 0 (or less) is the label's own size: no limit that way.
    const float fitX = maxWidth > 0 && width > maxWidth ? maxWidth / width : 1.0f;
    const float fitY = maxHeight > 0 && height > maxHeight ? maxHeight / height : 1.0f;
    // The smaller factor serves both axes and keeps the proportions: 200 by 50 in a 100 by 40 box
    // gives 0.5 and 0.8, so 0.5 is used. A label that fits is never enlarged.
    const float factor = std::min(fitX, fitY);
    if (factor < 1.0f) label->setScale(label->scaleX() * factor, label->scaleY() * factor);
}

bool MUtils::isScrollTouchEnabel(KVScrollLayer* scrollLayer, const KVTouchEvent* event) {
    if (!scrollLayer || !event || !event->touch) return false;
    return scrollLayer->isEnabled() && !scrollLayer->isScrollPaused() &&
           scrollLayer->containsTouchLocation(event->touch);
}
