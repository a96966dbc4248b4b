// KVScrollLayer: item look-up, the selection, inserting and removing items with
// their sliding animation, item clicks; and the two directions.
#include "engine/actions.h"
#include "engine/log.h"
#include "framework/kv_scroll_layer.h"
#include "platform/kv_utils_strings.h"

#include <algorithm>

namespace {

eng::Vec2 placementAnchor(const eng::Node& node) {
    return node.isIgnoreAnchorPointForPosition() ? eng::Vec2{0, 0} : node.anchorPoint();
}

// Slides an item's node and keeps the new place as its saved position.
void slide(KVScrollItem& item, float delay, float duration, const eng::Vec2& by) {
    // The saved position changes only in the last step of the sequence, so it holds the old place
    // until delay and duration have both passed.
    eng::Node* node = item.getContentNode();
    KVBase* kv = item.getContentBase();
    // The action runs on the node itself, so kv lives while it does.
    node->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveBy::create(duration, by),
                              eng::CallFunc::create([kv] { kv->saveCurrentPosition(); })));
}

} // namespace

// --- look-up and selection -------------------------------------------------------------

KVScrollItem* KVScrollLayer::getItem(int index) const {
    // Also serves as the test for "none": a selection of -1, or a failed getItemIndex, comes out
    // as null, and callers need only check the pointer.
    if (index < 0 || index >= getItemCount()) return nullptr;
    return items_[size_t(index)].get();
}

// The tag is only a hint. insertItem and removeItem keep it equal to the index, which makes the
// usual look-up a single comparison, but the node is compared too, and a tag that does not fit
// leads to a full search. Gives -1 for null or a foreign node.
int KVScrollLayer::getItemIndex(const eng::Node* node) const {
    if (!node) return -1;
    const int tag = node->tag();
    if (tag >= 0 && tag < getItemCount() && items_[size_t(tag)]->getContentNode() == node)
        return tag;
    for (int i = 0; i < getItemCount(); ++i)
        if (items_[size_t(i)]->getContentNode() == node) return i;
    return -1;
}

KVScrollItem* KVScrollLayer::getItem(const eng::Node* node) const {
    return getItem(getItemIndex(node));
}

// The old item is switched off before the new one is switched on, so selecting the same index
// twice leaves it selected. An index outside the list, such as -1, just clears the old item's
// mark; the value is stored as given.
void KVScrollLayer::setSelectedItem(int index) {
    preSelectedItem_ = selectedItem_;
    if (KVScrollItem* old = getItem(selectedItem_)) old->getContentBase()->setIsSelected(false);
    selectedItem_ = index;
    if (KVScrollItem* now = getItem(index)) now->getContentBase()->setIsSelected(true);
}

// --- inserting and removing ------------------------------------------------------------

void KVScrollLayer::insertItem(int index, KVScrollItem* item, float duration, DoneCallback done,
                               float delay) {
    if (!item) {
        ENG_WARN("KVUtils", "%s: %s", "insertItem", "no item");
        return;
    }
    const bool horizontal = isHScrollbox();
    const int count = getItemCount();
    // With 5 items, -3 becomes 0 and 99 becomes 5, which means appending.
    index = std::clamp(index, 0, count);
    const bool appended = index == count;
    eng::RefPtr<KVScrollItem> keep(item);
    // The list grows at once, while the node joins the layer only in the job below. Item count and
    // indexes therefore already include the new item during the animation.
    items_.insert(items_.begin() + index, keep);
    // Items from index on move up one place, and the selection moves with them: inserting at 2
    // turns a selection of 2 into 3 and leaves 1 alone. -1 is never reached, as index is at least
    // 0.
    if (selectedItem_ >= index) ++selectedItem_;
    if (preSelectedItem_ >= index) ++preSelectedItem_;

    // Where the node will stand, without spacing.
    eng::Node* node = item->getContentNode();
    // A horizontal list is measured from its left edge, a vertical one from its top downwards,
    // hence the subtractions in the vertical branch.
    const eng::Vec2 base =
        horizontal ? eng::Vec2{fromSubNodes_ ? 0 : scrollRect_.origin.x, 0}
                   : eng::Vec2{0, fromSubNodes_ ? contentSize().height : scrollRect_.maxY()};
    float before = 0;
    for (int i = 0; i < index; ++i)
        before += itemLength(*items_[size_t(i)]);
    const eng::Size scaled = item->getContentBase()->getContentScaleSize();
    const eng::Vec2 anchor = placementAnchor(*node);
    // Starts from the node's present position, so the coordinate across the scroll direction is
    // kept.
    eng::Vec2 target = node->position();
    if (horizontal) {
        // The first item lies flush with the start of its slot, an appended one with the end, and
        // one in between sits at its anchor's share of the slot. With base 0, 200 before it, slot
        // 100, scaled width 80 and anchor 0.5 that gives 40, 260 and 250. In an empty list the
        // first case wins.
        const float w = item->getWidth();
        if (index == 0)
            target.x = base.x + scaled.width * anchor.x;
        else if (appended)
            target.x = base.x + before + w - scaled.width * (1 - anchor.x);
        else
            target.x = base.x + before + w * anchor.x;
    } else {
        // The same three cases from the top: with base 400, 200 before it, slot 100, scaled height
        // 80 and anchor 0.5 the results are 360, 140 and 150.
        const float h = item->getHeight();
        if (index == 0)
            target.y = base.y - scaled.height * (1 - anchor.y);
        else if (appended)
            target.y = base.y - before - h + scaled.height * anchor.y;
        else
            target.y = base.y - before - h * (1 - anchor.y);
    }
    node->setTag(index);
    // Taps, the pressed look and dragging through it as on the set-up's items.
    if (itemTouch_.fromCode) item->getContentBase()->saveCurrentProperties();
    prepareItemTouch(*item);

    if (!appended) {
        const eng::Vec2 by =
            horizontal ? eng::Vec2{item->getWidth(), 0} : eng::Vec2{0, -item->getHeight()};
        // The new item is already in the list, so those that must make room begin one after it.
        // Their tags change now, although their nodes only move after the delay.
        for (int i = index + 1; i < getItemCount(); ++i) {
            KVScrollItem& next = *items_[size_t(i)];
            next.getContentNode()->setTag(i);
            slide(next, delay, duration, by);
        }
    }

    // The job holds the item (and so its node) until it runs; a layer that dies
    // first drops the job and with it what it holds.
    const std::string key = KVUtils::stringAddInt("scrollInsertItemKey", ++s_scheduleNo, 1);
    scheduleOnce(
        [this, keep, target, done](float) {
            // An item removed meanwhile does not come back.
            if (getItemIndex(keep->getContentNode()) >= 0) {
                eng::Node* n = keep->getContentNode();
                if (n->parent() != this) {
                    // Taken out without cleanup, because the node only changes its parent here and
                    // is added again on the next line.
                    if (n->parent()) n->removeFromParentAndCleanup(false);
                    addChild(n);
                }
                n->setPosition(target);
                keep->getContentBase()->saveCurrentPosition();
            }
            // Refresh and callback also run when the item was removed meanwhile, so the caller
            // still hears that its insertion is over.
            refreshScrollContent();
            if (done) done(this);
        },
        delay + duration, key);
}

void KVScrollLayer::removeItem(int index, float duration, bool removeNode, DoneCallback done) {
    if (index < 0 || index >= getItemCount()) return;
    const bool horizontal = isHScrollbox();
    // A counted reference, so that the item outlasts the erase below.
    eng::RefPtr<KVScrollItem> item = items_[size_t(index)];
    if (index != getItemCount() - 1) {
        // The gap to close includes the spacing: a width of 100 with spacing 10 moves the later
        // items 110 to the left, and in a vertical list 110 up.
        const eng::Vec2 by = horizontal ? eng::Vec2{-(item->getWidth() + itemSpacing_), 0}
                                        : eng::Vec2{0, item->getHeight() + itemSpacing_};
        // The erase comes after this loop, so i still counts the removed item and the new tag is i
        // - 1.
        for (int i = index + 1; i < getItemCount(); ++i) {
            KVScrollItem& next = *items_[size_t(i)];
            next.getContentNode()->setTag(i - 1);
            slide(next, 0, duration, by);
        }
    }
    // With removeNode false the node keeps its parent, though the layer no longer lists it as an
    // item.
    if (removeNode) item->getContentNode()->removeFromParent();
    items_.erase(items_.begin() + index);
    // The selection stays with its item, or goes with it.
    for (int* selection : {&selectedItem_, &preSelectedItem_}) {
        // Removing item 2 turns a selection of 2 into -1 and one of 4 into 3; a selection of 1
        // stays.
        if (*selection == index)
            *selection = -1;
        else if (*selection > index)
            --*selection;
    }

    // The counter is the one insertItem uses; it gives every pending job a number of its own, so
    // removals in quick succession do not share a key.
    const std::string key = KVUtils::stringAddInt("scrollRemoveItemKey", ++s_scheduleNo, 1);
    scheduleOnce(
        [this, done](float) {
            refreshScrollContent();
            if (done) done(this);
        },
        duration, key);
}

// Finds the item by its address; for one that is not in the list nothing happens and done is not
// called.
void KVScrollLayer::removeItem(KVScrollItem* item, float duration, bool removeNode,
                               DoneCallback done) {
    for (int i = 0; i < getItemCount(); ++i)
        if (items_[size_t(i)].get() == item) {
            removeItem(i, duration, removeNode, std::move(done));
            return;
        }
}

void KVScrollLayer::removeItem(eng::Node* node, float duration, bool removeNode,
                               DoneCallback done) {
    const int index = getItemIndex(node);
    if (index >= 0) removeItem(index, duration, removeNode, std::move(done));
}

// --- item clicks --------------------------------------------------------------------------

void KVScrollLayer::onItemClick(eng::Node* node, KVTouchEvent* event) {
    // A click from code (no touch) always counts.
    if (event && event->touch && !isTouchInTouchRect(event->touch)) return;
    if (!onItemClick_) return;
    // Called through a copy, since the callback may replace onItemClick_ while it runs.
    KVTouchCallback cb = onItemClick_;
    cb(node, event);
}

// --- the two directions -------------------------------------------------------------------

KVHScrollLayer* KVHScrollLayer::create() {
    return eng::createNode<KVHScrollLayer>();
}

// Adds up the items to i inclusive with their spacing, negative because the list moves left. Two
// items of 100 with spacing 10 give -220 at scale 1; if the minimum position is -150, the result
// is -150.
float KVHScrollLayer::getItemScrollPosition(int i) const {
    float length = 0;
    for (int k = 0; k <= i && k < getItemCount(); ++k)
        length += getItems()[size_t(k)]->getWidth() + itemSpacing_;
    return std::max(-length * scaleX(), getMinPosition());
}

KVVScrollLayer* KVVScrollLayer::create() {
    return eng::createNode<KVVScrollLayer>();
}

// The mirror of the horizontal case: the list moves up, so the length is positive and the maximum
// position caps it.
float KVVScrollLayer::getItemScrollPosition(int i) const {
    float length = 0;
    for (int k = 0; k <= i && k < getItemCount(); ++k)
        length += getItems()[size_t(k)]->getHeight() + itemSpacing_;
    return std::min(length * scaleY(), getMaxPosition());
}

// Here the offset is the layer's y itself, as showPage uses it without changing the sign: a page
// starting at 300 with the first page at y 50 gives 350.
bool KVVScrollLayer::getPageItems(float page, int* first, int* last, float* firstOffset) const {
    const PageRange range = pageRange(page);
    if (first) *first = range.first;
    if (last) *last = range.last;
    if (firstOffset) *firstOffset = range.start + firstPagePosition_.y;
    return range.first >= 0;
}
