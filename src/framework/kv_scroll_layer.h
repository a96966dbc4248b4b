#pragma once
// KVScrollLayer: the framework's scrolling list. The layer moves itself inside a
// fixed view rectangle (the scroll rectangle, in its parent's space, usually
// clipped) so that its children, the items, slide past. It is dragged with the
// KVBase touch model, springs back with a rubber band beyond its ends, glides
// on after a quick flick, can snap page by page, can load item pictures page
// by page, reports the page to a KVTrackBar and a callback, and inserts and
// removes items with a sliding animation. KVHScrollLayer scrolls horizontally,
// KVVScrollLayer vertically.
//
// A tray filled from code:
//
//     eng::RefVector<KVScrollItem> items;
//     for (KVSprite* s : sprites) items.push_back(KVScrollItem::create(s, 150, 150));
//     KVHScrollLayer* tray = KVHScrollLayer::create();
//     tray->initWithItems(items, {0, 100, 768, 160});     // view in the parent's space
//     tray->setOnItemClick([](eng::Node* item, KVTouchEvent* e) { ... item->tag() ... });
//     room->addChild(tray);                               // shows its first page
//
// A list from a layout (what the layout loader does for scroll, list and page
// views): the children already in place become the items.
//
//     KVScrollLayer* list = vertical ? (KVScrollLayer*)KVVScrollLayer::create()
//                                    : (KVScrollLayer*)KVHScrollLayer::create();
//     ... children added, position and content size set ...
//     list->setPageMode(isPageView);
//     list->initWithSubNodes(list->isClipAreaEnabled());
//     if (backgroundMade) list->lockLayerJsonBackground();
//
// Items are told apart by their node's tag, which is always their index. Item
// clicks: with itemsClickable each item's click goes to onItemClick, but only
// for touches inside the touch rectangle (an item scrolled out of the view
// cannot be clicked), and only when the finger did not drag (the KVBase click
// rule: a drag of 15 points or more is no click). Page changes: setOnPageChange
// gets (layer, new page, previous page) whenever showPage lands on another page.
//
// Engine thread only. The layer's own movement runs as actions with tag 3101.
#include "engine/math.h"
#include "engine/ref.h"
#include "framework/kv_layer.h"
#include "framework/kv_scroll_item.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {
class FiniteTimeAction;
}
class KVTrackBar;

class KVScrollLayer : public KVLayer {
  public:
    // The layer's own scrolling animation.
    static constexpr int kScrollActionTag = 3101;
    // Layout backgrounds (in the protected node) kept still by lockLayerJsonBackground.
    static constexpr int kLayoutBackgroundTag = 32020;
    static constexpr int kBackgroundZOrder = -1000;
    // A drag (world points) beyond this turns the page in page mode.
    static constexpr float kPageTurnDistance = 100.0f;
    // Numbers the scheduler keys of pending insertions and removals.
    static int s_scheduleNo;

    using ItemList = eng::RefVector<KVScrollItem>;
    // (the layer, the page now shown, the page shown before)
    using PageChangeCallback = std::function<void(eng::Node*, int, int)>;
    using ScrollStopCallback = std::function<void(KVScrollLayer*)>;
    using DoneCallback = std::function<void(KVScrollLayer*)>;

    // --- set-up -----------------------------------------------------------------------
    // Lays the items out along the list from the start of scrollRect (plus
    // startOffset), each followed by `spacing`, and makes them the layer's only
    // children. touchRect (parent space) defaults to scrollRect. Each item stops
    // swallowing touches, listens one priority before a fixed-priority layer,
    // saves its properties, gets the pressed look (effectOpacity, effectColor;
    // none for 255 and white) and the selected suffix, is clickable per
    // itemsClickable (its click going to onItemClick), and with itemStripTouch a
    // KVLayer item is touched over its whole strip of the touch rectangle. With
    // clip the layer draws only inside scrollRect. May be repeated.
    bool initWithItems(const ItemList& items, const eng::Rect& scrollRect,
                       std::optional<eng::Rect> touchRect = std::nullopt, bool lazyLoad = false,
                       uint8_t effectOpacity = 255,
                       eng::Color3B effectColor = eng::Color3B::white(), bool itemsClickable = true,
                       bool itemStripTouch = false, bool clip = true, float spacing = 0,
                       float startOffset = 0);
    // Makes items of the framework children already there, in order of position
    // (left to right, or top to bottom), each taking the space up to the middle
    // of the gaps to its neighbours. The view is the layer's bounding box in its
    // parent, and the current position shows the first page.
    bool initWithSubNodes(bool clip);

    // View and touch rectangle (and the clip) = rect in the parent's space.
    void setScrollRect(const eng::Rect& rect);
    const eng::Rect& getScrollRect() const { return scrollRect_; }
    const eng::Rect& getTouchRect() const { return touchRect_; }
    // The current position shows the first page, the bounding box is the view.
    void resetScrollRectWithBoundingBox();
    // The scrolled length (parent space), as set up or set here.
    void setScrollContentLength(float length);
    float getScrollContentLength() const { return isHScrollbox() ? contentWidth_ : contentHeight_; }
    // The length becomes the items' sizes and spacing (times the layer's scale)
    // and the pages are counted again: the page shown stays within them and
    // the indicator follows; then the layer settles unless paused.
    void refreshScrollContent();
    // Extra room before the start and after the end.
    void setScrollFirstLastSpace(float first, float last);
    float getScrollFirstSpace() const { return firstSpace_; }
    float getScrollLastSpace() const { return lastSpace_; }
    // Hard limits (the drag stops at the ends, no rubber band, no overshoot)
    // instead of the rubber band; the limits are taken from the ends as they are now.
    void setLimitScroll(bool limit, float extraAfterEnd = 0, float extraBeforeStart = 0);
    bool isLimitScroll() const { return limitScroll_; }
    // Snap to pages after a drag (page views).
    void setPageMode(bool on) { pageMode_ = on; }
    bool isPageMode() const { return pageMode_; }
    // Animate page changes and settle after drags (off: no settling at all, and
    // pages shown out of range wrap around).
    void setIsPageScrollAni(bool on) { pageScrollAni_ = on; }
    bool getIsPageScrollAni() const { return pageScrollAni_; }
    // While false, entering the scene shows the current page once.
    void setFirstPageLoaded(bool loaded) { firstPageLoaded_ = loaded; }
    bool isFirstPageLoaded() const { return firstPageLoaded_; }
    // Given to every item at set-up as its selected picture (KVBase's suffix rule).
    void setSpriteItemSelectedSuffix(const char* suffix, const std::string& fileName = {});
    // A picture behind the items that scrolls with them (the previous one is removed).
    void setBackground(KVBase* node, float x, float y);
    KVBase* getBackground() const;
    // Keeps the layout background (protected children tagged 32020) at the centre
    // of the view while the content scrolls.
    void lockLayerJsonBackground();
    // The page indicator (not retained): its count and selection follow the
    // pages; it is visible only for more than one page.
    void setPageChangedTrackbar(KVTrackBar* trackbar);
    KVTrackBar* getPageChangedTrackbar() const;
    bool isFromSubNodes() const { return fromSubNodes_; }
    bool isLazyLoad() const { return lazyLoad_; }

    // --- positions and pages (positions along the list, in the parent's space) ----
    virtual bool isHScrollbox() const = 0;
    // The layer position that shows the start of the list.
    eng::Vec2 getFirstPagePosition() const { return firstPagePosition_; }
    // (end position, current y) or (current x, end position).
    eng::Vec2 getLastPagePosition() const;
    float getMinPosition() const;
    float getMaxPosition() const;
    // Not rounded; at most pageCount - 1; 0 for a list without pages.
    float getPageFromPosition(float position) const;
    float getPageCount() const { return pageCount_; }
    // In page mode the page last shown, else the page of the current position.
    float getCurrentPage() const;
    int getCurrentPageFirstItem();
    // The position that shows item i (clamped to the ends).
    virtual float getItemScrollPosition(int i) const = 0;
    // The items shown on a page: the first whose greater half lies on the page,
    // the first that reaches the page's end (else the final item), and the
    // offset that places the first at the start of the view. Without items,
    // first = last = -1 and the offset gives the first page position. Answers
    // whether there was an item.
    virtual bool getPageItems(float page, int* first, int* last, float* firstOffset) const;

    // --- paging and scrolling ---------------------------------------------------------
    // Out-of-range pages are clamped (with pageScrollAni) or wrap around.
    void showPage(float page, bool async, bool animate);
    void showCurrPage(bool animate) { showPage(currentPage_, true, animate); }
    void showNextPage() { showPage(currentPage_ + 1, true, true); }
    void showPrevPage() { showPage(currentPage_ - 1, true, true); }
    void loadFirstPageOnce(bool async, bool animate);
    // Shows the page at once and hides every item outside it.
    void showPageAndHideOther(float page);
    void showLast(bool async, bool animate);
    // Settles after a drag of `distance` (world points along the list) that took
    // elapsedMs: a page turn in page mode, else a glide after a flick, a spring
    // back from beyond the ends, or a stop where it is.
    void updateScrollPosition(float distance, int64_t elapsedMs);
    // Loads (and shows) the items of a page and its neighbours, hides the others.
    void lazyLoadPage(float page, bool async);
    // No touches, no settling until 0.1 s after resumeScroll.
    void pauseScroll();
    void resumeScroll();
    bool isScrollPaused() const { return scrollPaused_; }

    // --- items ------------------------------------------------------------------------
    const ItemList& getItems() const { return items_; }
    int getItemCount() const { return int(items_.size()); }
    // Null outside 0 .. count - 1.
    KVScrollItem* getItem(int index) const;
    // The index of the item showing node, or -1.
    int getItemIndex(const eng::Node* node) const;
    KVScrollItem* getItem(const eng::Node* node) const;
    // Un-selects the old item, selects item i (-1: none). The selection follows
    // its item when items before it are inserted or removed, and is dropped
    // when its item is removed.
    void setSelectedItem(int index);
    int getSelectedItem() const { return selectedItem_; }
    int getPreSelectedItem() const { return preSelectedItem_; }
    // Index clamped into 0 .. count. The item takes touches as the set-up's
    // items do. The following items slide aside over `duration` after `delay`;
    // then the node joins the layer at its place, the pages are counted again
    // and done runs. Pending insertions die with the layer (done never runs then).
    void insertItem(int index, KVScrollItem* item, float duration = 0.3f, DoneCallback done = {},
                    float delay = 0);
    void addItem(KVScrollItem* item, float duration = 0.3f, DoneCallback done = {},
                 float delay = 0) {
        insertItem(getItemCount(), item, duration, std::move(done), delay);
    }
    // Ignored outside 0 .. count - 1. The following items slide back over
    // `duration`; with removeNode the node leaves its parent at once; after
    // `duration` the pages are counted again and done runs.
    void removeItem(int index, float duration = 0.3f, bool removeNode = true,
                    DoneCallback done = {});
    void removeItem(KVScrollItem* item, float duration = 0.3f, bool removeNode = true,
                    DoneCallback done = {});
    void removeItem(eng::Node* node, float duration = 0.3f, bool removeNode = true,
                    DoneCallback done = {});

    // --- callbacks ----------------------------------------------------------------------
    void setOnItemClick(KVTouchCallback cb) { onItemClick_ = std::move(cb); }
    void setOnPageChange(PageChangeCallback cb) { onPageChange_ = std::move(cb); }
    void setOnScrollStoped(ScrollStopCallback cb) { onScrollStoped_ = std::move(cb); }
    // Calls onScrollStoped with the layer.
    virtual void doEventScrollStoped(eng::Node* node);
    // An item's click: passed to onItemClick when the touch (if any) lies in the
    // touch rectangle.
    void onItemClick(eng::Node* node, KVTouchEvent* event);
    // Whether the touch, in the layer's parent space, lies in the touch rectangle.
    bool isTouchInTouchRect(const eng::Touch* touch) const;

    // --- KVBase and engine hooks --------------------------------------------------------
    bool doEventTouchAble(eng::Node* node, KVTouchEvent* event) override;
    bool doEventWillMoveTo(eng::Node* node, KVTouchEvent* event) override;
    void doEventMoveEnded(eng::Node* node, KVTouchEvent* event) override;
    // A rectangle given in node space is taken in the parent's space: the layer
    // moves, its view does not.
    bool containsTouchLocation(const eng::Touch* touch) override;
    bool init() override;
    void onEnter() override;

  protected:
    KVScrollLayer() = default;
    ~KVScrollLayer() override = default;

    // Along the list: x for horizontal lists, y for vertical ones.
    float along(const eng::Vec2& v) const { return isHScrollbox() ? v.x : v.y; }
    void setAlong(eng::Vec2& v, float value) const { (isHScrollbox() ? v.x : v.y) = value; }
    float itemLength(const KVScrollItem& item) const {
        return isHScrollbox() ? item.getWidth() : item.getHeight();
    }
    float viewLength() const {
        return isHScrollbox() ? scrollRect_.size.width : scrollRect_.size.height;
    }
    float scaleAlong() const { return isHScrollbox() ? scaleX() : scaleY(); }

    // What getPageItems reports, with `start` the first item's distance from the
    // start of the list (parent space).
    struct PageRange {
        int first = -1;
        int last = -1;
        float start = 0;
    };
    PageRange pageRange(float page) const;

    float itemSpacing_ = 0;
    eng::Vec2 firstPagePosition_;

  private:
    eng::Vec2 parentPoint(const eng::Touch& touch) const;
    void computePageCount();
    // After the content changed: the page shown stays within the pages.
    void clampCurrentPage();
    // Tells the indicator and onPageChange when the page shown is not the one last told.
    void reportPageChange();
    // Gives an item the touch handling of the set-up (kept in itemTouch_).
    void prepareItemTouch(KVScrollItem& item);
    void resetSelection();
    void applyClip(const eng::Rect& rect);
    // Runs `moves` then the stop callback as the layer's one scrolling animation.
    void runScrollAnimation(eng::FiniteTimeAction* moves);
    eng::Vec2 withAlong(float value) const;

    // How the set-up prepared its items, so that items inserted later are
    // prepared alike. Layout lists only stop their items swallowing touches.
    struct ItemTouch {
        bool fromCode = false;
        uint8_t effectOpacity = 255;
        eng::Color3B effectColor = eng::Color3B::white();
        bool clickable = true;
        bool stripTouch = false;
    };

    ItemList items_;
    ItemTouch itemTouch_;
    eng::Rect scrollRect_;
    eng::Rect touchRect_;
    float contentWidth_ = 0;
    float contentHeight_ = 0;
    float firstSpace_ = 0;
    float lastSpace_ = 0;
    float pageCount_ = 0;
    float currentPage_ = 0;
    float reportedPage_ = 0;
    bool pageMode_ = false;
    bool pageScrollAni_ = true;
    bool lazyLoad_ = false;
    bool fromSubNodes_ = false;
    bool setUp_ = false;
    bool firstPageLoaded_ = false;
    int selectedItem_ = -1;
    int preSelectedItem_ = -1;
    std::optional<std::string> itemSelectedSuffix_;
    std::string itemSelectedFileName_;
    bool scrollPaused_ = false;
    bool limitScroll_ = false;
    eng::WeakPtr<eng::Node> background_;
    eng::WeakPtr<KVTrackBar> trackbar_;
    eng::Vec2 lastTouchPoint_;

    KVTouchCallback onItemClick_;
    PageChangeCallback onPageChange_;
    ScrollStopCallback onScrollStoped_;
};

class KVHScrollLayer : public KVScrollLayer {
  public:
    static KVHScrollLayer* create();
    bool isHScrollbox() const override { return true; }
    // Minus the length of items 0 .. i (with spacing), times the scale; no
    // further than the end.
    float getItemScrollPosition(int i) const override;

    KVHScrollLayer() = default;

  protected:
    ~KVHScrollLayer() override = default;
};

class KVVScrollLayer : public KVScrollLayer {
  public:
    static KVVScrollLayer* create();
    bool isHScrollbox() const override { return false; }
    // The length of items 0 .. i (with spacing), times the scale; no further
    // than the end.
    float getItemScrollPosition(int i) const override;
    bool getPageItems(float page, int* first, int* last, float* firstOffset) const override;

    KVVScrollLayer() = default;

  protected:
    ~KVVScrollLayer() override = default;
};
