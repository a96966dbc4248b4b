// KVScrollLayer: creation, the two set-ups, the view, content and limits, the
// background, the page indicator, pausing and the hit test. Dragging, settling
// and pages are in kv_scroll_layer_motion.cpp, items (and the two directions) in
// kv_scroll_layer_items.cpp.
#include "framework/kv_scroll_layer.h"

#include "engine/log.h"
#include "framework/kv_track_bar.h"

#include <algorithm>
#include <cmath>
#include <vector>

int KVScrollLayer::s_scheduleNo = 0;

namespace {

constexpr const char* kResumeKey = "KVScrollResume";
constexpr const char* kLockBackgroundKey = "KVScrollLockBackground";
constexpr float kResumeDelay = 0.1f;

// Where a node's anchor sits for placement: nodes placed by their origin
// (layers) behave as if anchored at (0, 0).
eng::Vec2 placementAnchor(const eng::Node& node) {
    return node.isIgnoreAnchorPointForPosition() ? eng::Vec2{0, 0} : node.anchorPoint();
}

} // namespace

// The subclass chooses the drag axis through isHScrollbox(), which is pure virtual here, so init
// must run on the finished object and not from this class's constructor.
bool KVScrollLayer::init() {
    if (!KVLayer::init()) return false;
    setMoveAble(true);
    setClickAble(false);
    setRelativeMove(false);
    setHorizontalMove(isHScrollbox());
    setVerticalMove(!isHScrollbox());
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
    return true;
}

void KVScrollLayer::onEnter() {
    KVLayer::onEnter();
    loadFirstPageOnce(true, false);
}

// --- set-up ---------------------------------------------------------------------------

void KVScrollLayer::resetSelection() {
    // Neither value is a valid index, and they differ, so right after a set-up the previous and
    // the current selection do not compare equal.
    preSelectedItem_ = -2;
    selectedItem_ = -1;
}

void KVScrollLayer::applyClip(const eng::Rect& rect) {
    // The view belongs to the parent: a clip in the layer's own space would
    // slide away with the content.
    setClipArea(rect, true);
}

// Counts the views that fit into the content, with a remainder of more than a twentieth of a view
// as one more page. With a view of 700, a length of 1500 (2.14 views) gives 3 pages and 1420
// (2.03) gives 2. The negated comparisons also send NaN to the zero case.
void KVScrollLayer::computePageCount() {
    const float view = viewLength();
    const float length = getScrollContentLength();
    if (!(view > 0) || !(length > 0)) {
        pageCount_ = 0;
        return;
    }
    const float pages = length / view;
    const float whole = std::floor(pages);
    pageCount_ = whole + (pages - whole > 0.05f ? 1.0f : 0.0f);
}

// Works in two passes: the first places each node along the list and adds up the length, the
// second tags the nodes, prepares their touches and adds them to the layer. Only the coordinate
// along the list is set, so the caller's position across it stays. An empty list still counts as
// success, with no pages.
bool KVScrollLayer::initWithItems(const ItemList& items, const eng::Rect& scrollRect,
                                  std::optional<eng::Rect> touchRect, bool lazyLoad,
                                  uint8_t effectOpacity, eng::Color3B effectColor,
                                  bool itemsClickable, bool itemStripTouch, bool clip,
                                  float spacing, float startOffset) {
    const bool horizontal = isHScrollbox();
    fromSubNodes_ = false;
    setUp_ = true;
    scrollRect_ = scrollRect;
    touchRect_ = touchRect.value_or(scrollRect);
    lazyLoad_ = lazyLoad;
    resetSelection();
    setCustomizeTouchRect(touchRect_, true);
    itemSpacing_ = std::max(0.0f, spacing);
    itemTouch_ = {true, effectOpacity, effectColor, itemsClickable, itemStripTouch};

    // The new list may hold the nodes now shown: they are kept by their items.
    ItemList fresh;
    // The argument may be items_ itself, which getItems() hands out by reference, so the items are
    // filtered into a separate list before the member is replaced.
    for (const auto& item : items) {
        if (item && item->getContentNode())
            fresh.push_back(item);
        else
            ENG_WARN("KVUtils", "%s: %s", "initWithItems", "an empty item is left out");
    }
    items_ = std::move(fresh);
    removeAllChildrenWithCleanup(true);
    // The size along the list starts at 0 because the placing loop adds to it; the size across is
    // the view's.
    contentWidth_ = horizontal ? 0 : scrollRect_.size.width;
    contentHeight_ = horizontal ? scrollRect_.size.height : 0;
    pageCount_ = 0;
    currentPage_ = reportedPage_ = 0;
    firstPageLoaded_ = false;
    if (clip) applyClip(scrollRect_);
    if (items_.empty()) return true;

    // Lay the items out along the list.
    float pen = horizontal ? scrollRect_.origin.x + startOffset
                           : scrollRect_.origin.y + scrollRect_.size.height - startOffset;
    // pen is the leading edge of the next item: the left edge in a horizontal list, the top edge
    // in a vertical one, where it moves down because y points up. A view at y 100 with height 500
    // and startOffset 10 starts at 590; an item 80 high with spacing 20 moves pen on to 490.
    for (const auto& item : items_) {
        eng::Node* node = item->getContentNode();
        const eng::Vec2 anchor = placementAnchor(*node);
        eng::Vec2 at = node->position();
        if (horizontal) {
            // With spacing the anchor is moved to the leading edge, so the position is pen itself.
            // Without it the anchor stays and the position makes up for it: pen 100, width 200 and
            // anchor 0.5 give x 200.
            if (itemSpacing_ > 0) {
                node->setAnchorPoint({0, node->anchorPoint().y});
                at.x = pen;
            } else {
                at.x = pen + item->getWidth() * anchor.x;
            }
            pen += item->getWidth() + itemSpacing_;
            // The spacing after the final item counts too: two items of 150 with spacing 10 make
            // 320. refreshScrollContent() adds up the same way.
            contentWidth_ += item->getWidth() + itemSpacing_;
        } else {
            if (itemSpacing_ > 0) {
                node->setAnchorPoint({node->anchorPoint().x, 1});
                at.y = pen;
            } else {
                at.y = pen - item->getHeight() * (1 - anchor.y);
            }
            pen -= item->getHeight() + itemSpacing_;
            contentHeight_ += item->getHeight() + itemSpacing_;
        }
        node->setPosition(at);
    }

    // Touch set-up of each item, then it joins the layer.
    for (size_t i = 0; i < items_.size(); ++i) {
        KVScrollItem& item = *items_[i];
        eng::Node* node = item.getContentNode();
        node->setTag(int(i));
        item.getContentBase()->saveCurrentProperties();
        prepareItemTouch(item);
        // A node listed twice is already a child of this layer on its second turn, so it is added
        // once and ends with the later index as its tag.
        if (node->parent() && node->parent() != this) node->removeFromParentAndCleanup(false);
        if (!node->parent()) addChild(node);
    }

    // Items are measured in the layer's space and the view in its parent's, so the length is
    // scaled before computePageCount() divides one by the other.
    contentWidth_ *= scaleX();
    contentHeight_ *= scaleY();
    computePageCount();
    return true;
}

// Moves no child: it only measures the children where they stand and records a share of the length
// for each item. Position, content size and scale of the layer must be final before the call, as
// the view is taken from boundingBox().
bool KVScrollLayer::initWithSubNodes(bool clip) {
    const bool horizontal = isHScrollbox();
    fromSubNodes_ = true;
    setUp_ = true;
    scrollRect_ = boundingBox();
    if (clip) applyClip(scrollRect_);
    touchRect_ = scrollRect_;
    setCustomizeTouchRect(touchRect_, true);
    resetSelection();
    items_.clear();
    itemTouch_ = {};

    // The children in order of position; the protected node (a layout
    // background's holder) is not content.
    eng::RefVector<eng::Node> sorted;
    sorted.reserve(children().size());
    eng::Node* guarded = hasProtectedNode() ? getProtectedNode() : nullptr;
    for (const auto& child : children())
        if (child.get() != guarded) sorted.push_back(child);
    // Vertical lists sort by falling y, top first. The stable sort keeps children at equal
    // positions in their child order.
    std::stable_sort(sorted.begin(), sorted.end(), [horizontal](const auto& a, const auto& b) {
        return horizontal ? a->positionX() < b->positionX() : a->positionY() > b->positionY();
    });

    const eng::Size size = contentSize();
    float largestMaxX = 0, smallestMinY = 0;
    std::optional<eng::Rect> prev;
    // The box of the child after an item, kept for when that child is the next item.
    eng::Rect carried;
    // No k reaches sorted.size(), so this start value means that nothing is carried yet.
    size_t carriedFor = sorted.size();
    for (size_t k = 0; k < sorted.size(); ++k) {
        eng::Node* child = sorted[k].get();
        KVBase* kv = convertToKVBase(child);
        if (!kv) continue;
        const eng::Rect r = carriedFor == k ? carried : child->boundingBox();
        const bool isLast = k + 1 == sorted.size();
        // A plain rectangle and a flag: gcc's thread-sanitizer build takes an
        // optional's value here for maybe uninitialised.
        const bool hasNext = !isLast;
        const eng::Rect nextBox = hasNext ? sorted[k + 1]->boundingBox() : eng::Rect{};
        carried = nextBox;
        carriedFor = k + 1;
        KVScrollItem* item = nullptr;
        if (horizontal) {
            // Boxes at 10 to 110 and 130 to 230 meet at 120, the middle of the gap. The first item
            // runs from the layer's edge, 0 to 120, and the second from 120 to 230, its own right
            // edge.
            const float start = prev ? prev->maxX() + (r.minX() - prev->maxX()) / 2 : 0;
            const float end = hasNext ? r.maxX() + (nextBox.minX() - r.maxX()) / 2 : r.maxX();
            item = KVScrollItem::create(kv, end - start, size.height);
        } else {
            // The same from the top down. With height 400 and boxes from 390 to 300 and 280 to
            // 180, the items meet at 290 and each takes 110.
            const float start = prev ? prev->minY() - (prev->minY() - r.maxY()) / 2 : size.height;
            const float end = hasNext ? r.minY() - (r.minY() - nextBox.maxY()) / 2 : r.minY();
            item = KVScrollItem::create(kv, size.width, start - end);
        }
        // The index among the items, not in sorted: children that are no KVBase get neither an
        // item nor a tag.
        child->setTag(int(items_.size()));
        items_.emplace_back(item);
        prepareItemTouch(*item);
        // The first item sets both limits. Starting from 0 would hide a lowest edge that lies
        // above 0.
        largestMaxX = items_.size() == 1 ? r.maxX() : std::max(largestMaxX, r.maxX());
        smallestMinY = items_.size() == 1 ? r.minY() : std::min(smallestMinY, r.minY());
        prev = r;
    }

    if (horizontal) {
        contentWidth_ = largestMaxX * scaleX();
        contentHeight_ = scrollRect_.size.height;
    } else {
        contentWidth_ = scrollRect_.size.width;
        // Children further down the list have negative y, so subtracting the lowest edge lengthens
        // the content: a view 800 high with a lowest edge at -1200 and scale 1 gives 2000.
        contentHeight_ = scrollRect_.size.height - smallestMinY * scaleY();
    }
    firstPagePosition_ = position();
    computePageCount();
    currentPage_ = reportedPage_ = 0;
    firstPageLoaded_ = false;
    return true;
}

// Needs itemTouch_ and touchRect_ to be set and the node to stand at its place, since the strip is
// worked out once, from the position at the time of the call.
void KVScrollLayer::prepareItemTouch(KVScrollItem& item) {
    KVBase* kv = item.getContentBase();
    // Touches pass through the item to the layer, which drags the list.
    kv->setTouchSwallowsTouches(false);
    if (getTouchPriority() != 0) kv->setTouchPriority(getTouchPriority() - 1);
    // Items of layout lists stop here and keep the click state and look they came with.
    if (!itemTouch_.fromCode) return;
    kv->setClickAble(itemTouch_.clickable);
    if (itemTouch_.effectOpacity == 255 && itemTouch_.effectColor == eng::Color3B::white()) {
        kv->noClickMoveEffect();
    } else {
        kv->setEffectOpacity(itemTouch_.effectOpacity);
        kv->setEffectColor(itemTouch_.effectColor);
    }
    if (itemSelectedSuffix_)
        kv->setSelectedSpriteSuffix(itemSelectedSuffix_->c_str(), itemSelectedFileName_, false);
    eng::Node* node = item.getContentNode();
    if (itemTouch_.stripTouch && dynamic_cast<KVLayer*>(node)) {
        // The anchor's offset from the node's corner (none for a layer placed
        // by its origin).
        const eng::Vec2 anchor = placementAnchor(*node);
        // The strip is measured from the node's position: a width of 200 with anchor 0.5 gives
        // offset 100, so the strip of a horizontal item starts at x -100.
        const eng::Vec2 offset{anchor.x * node->contentSize().width,
                               anchor.y * node->contentSize().height};
        if (isHScrollbox())
            kv->setCustomizeTouchRect({-offset.x, touchRect_.origin.y - node->positionY(),
                                       item.getWidth(), touchRect_.size.height},
                                      true);
        else
            kv->setCustomizeTouchRect({touchRect_.origin.x - node->positionX(), -offset.y,
                                       touchRect_.size.width, item.getHeight()},
                                      true);
    }
    if (itemTouch_.clickable) {
        // Callers can keep an item longer than the layer, so a late click must find out that the
        // layer is gone. A strong pointer would make a cycle, as the layer holds the item, the
        // item its node and the node this callback.
        eng::WeakPtr<KVScrollLayer> self(this);
        kv->setOnClick([self](eng::Node* n, KVTouchEvent* e) {
            if (KVScrollLayer* layer = self.get()) layer->onItemClick(n, e);
        });
    }
}

// Sets the clip even when the set-up was made without one. The zero distance and time at the end
// ask for settling only, with no flick or page turn.
void KVScrollLayer::setScrollRect(const eng::Rect& rect) {
    scrollRect_ = touchRect_ = rect;
    setCustomizeTouchRect(touchRect_, true);
    applyClip(rect);
    updateScrollPosition(0, 0);
}

// Both the position and the box are read before setScrollRect() settles the layer, which may move
// it.
void KVScrollLayer::resetScrollRectWithBoundingBox() {
    firstPagePosition_ = position();
    setScrollRect(boundingBox());
}

void KVScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox())
        contentWidth_ = length;
    else
        contentHeight_ = length;
}

// The order matters: the page count needs the new length, the clamp needs the new count, and the
// indicator shows the clamped page. When three pages shrink to two while page 2 is shown, page 1
// becomes the current one.
void KVScrollLayer::refreshScrollContent() {
    float length = 0;
    for (const auto& item : items_)
        length += itemLength(*item) + itemSpacing_;
    setScrollContentLength(length * scaleAlong());
    // Items came or went: so may pages, the page shown among them.
    computePageCount();
    clampCurrentPage();
    if (KVTrackBar* bar = trackbar_.get()) {
        if (bar->getCount() != int(pageCount_)) bar->setCount(int(pageCount_));
        bar->setSelectIndex(int(getCurrentPage()));
        bar->setVisible(pageCount_ > 1);
    }
    if (!scrollPaused_) updateScrollPosition(0, 0);
    // A page that was not shown again (paused, or no settling) is still told.
    reportPageChange();
}

// Pages count from 0, so the final one is pageCount_ - 1; without pages the current page is 0.
void KVScrollLayer::clampCurrentPage() {
    const float last = pageCount_ > 0 ? pageCount_ - 1 : 0;
    if (currentPage_ > last) currentPage_ = last;
    if (currentPage_ < 0) currentPage_ = 0;
}

void KVScrollLayer::setScrollFirstLastSpace(float first, float last) {
    firstSpace_ = first;
    lastSpace_ = last;
    updateScrollPosition(0, 0);
}

// The limits are a snapshot, so call this again after the content length, the view or the end
// spaces change. extraBeforeStart widens the low side and extraAfterEnd the high side: ends at
// -500 and 0 with extras of 20 and 30 allow -520 to 30. Across the list the range is -10000 to
// 10000.
void KVScrollLayer::setLimitScroll(bool limit, float extraAfterEnd, float extraBeforeStart) {
    limitScroll_ = limit;
    if (!limit) {
        setMoveAbleRect({});
        return;
    }
    const float lo = getMinPosition() - extraBeforeStart;
    const float span = getMaxPosition() - getMinPosition() + extraBeforeStart + extraAfterEnd;
    if (isHScrollbox())
        setMoveAbleRect({lo, -10000, span, 20000});
    else
        setMoveAbleRect({-10000, lo, 20000, span});
}

// Only stores the values; prepareItemTouch() applies them, so they reach just the items prepared
// later. Null leaves the items' own suffix alone.
void KVScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const std::string& fileName) {
    if (suffix)
        itemSelectedSuffix_ = suffix;
    else
        itemSelectedSuffix_.reset();
    itemSelectedFileName_ = fileName;
}

// --- background and indicator ----------------------------------------------------------

void KVScrollLayer::setBackground(KVBase* node, float x, float y) {
    // The child list keeps the background alive and background_ only watches it. Set it after the
    // set-up: initWithItems() removes all children, and initWithSubNodes() would turn it into an
    // item.
    if (eng::Node* old = background_.get(); old && old->parent()) old->removeFromParent();
    background_ = nullptr;
    if (!node) return;
    eng::Node* n = node->nodeInstance();
    if (n->parent()) n->removeFromParentAndCleanup(false);
    n->setPosition(x, y);
    addChild(n, kBackgroundZOrder);
    background_ = n;
}

KVBase* KVScrollLayer::getBackground() const {
    return convertToKVBase(background_.get());
}

// The holder moves with the layer, so a repeating task converts the view's centre from the
// parent's space through the world into the holder's. With the centre at x 384, the layer at x
// -300, scale 1 and the holder at its origin, the background goes to x 684.
void KVScrollLayer::lockLayerJsonBackground() {
    if (!hasProtectedNode()) return;
    schedule(
        [this](float) {
            eng::Node* holder = getProtectedNode();
            const eng::Vec2 centre{scrollRect_.midX(), scrollRect_.midY()};
            const eng::Vec2 world = parent() ? parent()->convertToWorldSpace(centre) : centre;
            const eng::Vec2 local = holder->convertToNodeSpace(world);
            for (const auto& child : holder->children())
                if (child->tag() == kLayoutBackgroundTag && child->position() != local)
                    child->setPosition(local);
        },
        kLockBackgroundKey);
}

// Null only detaches the indicator, which keeps its last count and selection. Otherwise it is
// brought up to date at once, without waiting for a page change.
void KVScrollLayer::setPageChangedTrackbar(KVTrackBar* trackbar) {
    trackbar_ = trackbar;
    if (!trackbar) return;
    trackbar->setCount(int(pageCount_));
    trackbar->setSelectIndex(int(getCurrentPage()));
    trackbar->setVisible(pageCount_ > 1);
}

KVTrackBar* KVScrollLayer::getPageChangedTrackbar() const {
    return trackbar_.get();
}

// --- pausing --------------------------------------------------------------------------

void KVScrollLayer::pauseScroll() {
    // A resume still pending would undo this pause.
    unschedule(kResumeKey);
    scrollPaused_ = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

// Everything is restored together when the delay ends. Until then scrollPaused_ stays true, so
// refreshScrollContent() does not settle, and pauseScroll() can still cancel the task by its key.
// Only the list's own axis is released.
void KVScrollLayer::resumeScroll() {
    scheduleOnce(
        [this](float) {
            scrollPaused_ = false;
            if (isHScrollbox())
                setHorizontalMove(true);
            else
                setVerticalMove(true);
            setEnabled(true, false);
        },
        kResumeDelay, kResumeKey);
}

// --- hit test -------------------------------------------------------------------------

eng::Vec2 KVScrollLayer::parentPoint(const eng::Touch& touch) const {
    // Without a parent, world space serves as the parent's space, as in lockLayerJsonBackground().
    return parent() ? parent()->convertTouchToNodeSpace(touch) : touch.location();
}

bool KVScrollLayer::containsTouchLocation(const eng::Touch* touch) {
    if (!touch) return false;
    if (hasCustomizeTouchRect() && isCustomizeTouchRectInNodeSpace())
        return getCustomizeTouchRect().containsPoint(parentPoint(*touch));
    return KVLayer::containsTouchLocation(touch);
}

bool KVScrollLayer::isTouchInTouchRect(const eng::Touch* touch) const {
    // Tests touchRect_ itself, not the custom rectangle that containsTouchLocation() uses, and
    // counts a null touch as outside.
    return touch && touchRect_.containsPoint(parentPoint(*touch));
}
