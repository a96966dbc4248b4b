// KVScrollLayer: positions and pages, the drag (rubber band), settling after a
// drag (page turns, flick glides, springing back), showing pages and loading
// them lazily.
#include "engine/actions.h"
#include "engine/director.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_track_bar.h"

#include <algorithm>
#include <cmath>

namespace {

// A flick: a drag this quick (ms) and longer than kFlickDistance glides on.
constexpr int64_t kFlickMinMs = 1;
constexpr int64_t kFlickMaxMs = 299;
constexpr float kFlickDistance = 30.0f;
// The glide goes (kFlickFactor / elapsed ms, whole) times the drag further.
constexpr int64_t kFlickFactor = 200;
// How far past an end a flick carries the list before it is drawn back; not used when limitScroll_
// is set.
constexpr float kOvershoot = 50.0f;
// The rubber band's softness: the further out, the less the list follows.
constexpr float kRubberBand = 50.0f;

// The target is absolute in both axes, so callers build it with withAlong, which fills in the
// current coordinate of the other axis.
eng::FiniteTimeAction* easedMove(float duration, const eng::Vec2& to, eng::Easing easing) {
    return eng::EaseAction::create(eng::MoveTo::create(duration, to), easing);
}

} // namespace

// --- positions and pages ------------------------------------------------------------

eng::Vec2 KVScrollLayer::withAlong(float value) const {
    eng::Vec2 p = position();
    setAlong(p, value);
    return p;
}

// A horizontal list scrolls towards smaller x, so its end is the minimum: content 1000, view 300,
// first page at 0 and a last space of 20 give -720. Content shorter than the view stays at the
// first page, apart from the space. A vertical list begins at its minimum, so there firstSpace_
// applies.
float KVScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        const float x0 = firstPagePosition_.x;
        return std::min(x0, x0 - (contentWidth_ - scrollRect_.size.width)) - lastSpace_;
    }
    return firstPagePosition_.y - firstSpace_;
}

// The opposite of getMinPosition: a horizontal list begins here and a vertical one ends here.
// Content 1000 in a view of 400 with the first page at 0 gives 600 plus lastSpace_.
float KVScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) return firstPagePosition_.x + firstSpace_;
    const float y0 = firstPagePosition_.y;
    return std::max(y0, y0 + contentHeight_ - scrollRect_.size.height) + lastSpace_;
}

eng::Vec2 KVScrollLayer::getLastPagePosition() const {
    return withAlong(isHScrollbox() ? getMinPosition() : getMaxPosition());
}

// The page may be a fraction: view 300, first page at 0 and x at -450 give 1.5. Only the upper
// side is limited, so with 3 pages a result of 3 becomes 2, while a list pulled back before its
// start gives a negative page.
float KVScrollLayer::getPageFromPosition(float position) const {
    const float view = viewLength();
    if (!(view > 0) || pageCount_ <= 0) return 0;
    const float page = isHScrollbox() ? (firstPagePosition_.x - position) / view
                                      : (position - firstPagePosition_.y) / view;
    return page >= pageCount_ ? pageCount_ - 1 : page;
}

// Page mode answers with the page last chosen, even while the list still slides towards it;
// otherwise the page follows from the position.
float KVScrollLayer::getCurrentPage() const {
    return pageMode_ ? currentPage_ : getPageFromPosition(along(position()));
}

int KVScrollLayer::getCurrentPageFirstItem() {
    int first = -1, last = -1;
    float offset = 0;
    getPageItems(getCurrentPage(), &first, &last, &offset);
    return first;
}

// The first item is the one with more than half its length past the page's start, the last the one
// whose slot reaches the page's end. With items of 100, no spacing and a view of 250, page 1
// covers 250 to 499: item 2 has just 50 past the start and is passed over, so the range is items 3
// to 4 and starts at 300.
KVScrollLayer::PageRange KVScrollLayer::pageRange(float page) const {
    PageRange range;
    const float view = viewLength();
    const float scale = scaleAlong();
    const float pageStart = view * page;
    // One unit short of the next page, so an item that ends slightly before the edge through
    // rounding still closes the page.
    const float pageEnd = view * (page + 1) - 1;
    float end = 0, seen = 0;
    const int count = getItemCount();
    for (int i = 0; i < count; ++i) {
        const float size = itemLength(*items_[size_t(i)]) * scale;
        const float slot = (itemLength(*items_[size_t(i)]) + itemSpacing_) * scale;
        end += slot;
        // seen leaves out the spacing that end includes, so only the items' own lengths count in
        // the test for half an item.
        seen += size;
        if (range.first < 0 && seen - pageStart > size / 2) {
            range.first = i;
            range.start = end - slot;
        }
        if (range.last < 0 && pageEnd <= end) range.last = i;
    }
    // Must come before items_.back() below, which needs at least one item. The untouched range
    // tells getPageItems that nothing was found.
    if (count == 0) return range;
    // A short last page may hold less than half of any item: it starts at the
    // final item then.
    if (range.first < 0) {
        range.first = count - 1;
        range.start = end - (itemLength(*items_.back()) + itemSpacing_) * scale;
    }
    if (range.last < 0) range.last = count - 1;
    // The two tests can disagree inside a long item. With items of 500 and a view of 200, page 1.5
    // covers 300 to 499: item 0 has 200 left, not over half, so first is 1, yet its slot reaches
    // the page's end, so last is 0 and is raised to 1.
    range.last = std::max(range.last, range.first);
    return range;
}

// The horizontal offset is a distance to the left that showPage negates: a page starting at 300
// with the first page at x 20 gives 280, so the layer goes to -280. Each of the output pointers
// may be null.
bool KVScrollLayer::getPageItems(float page, int* first, int* last, float* firstOffset) const {
    const PageRange range = pageRange(page);
    if (first) *first = range.first;
    if (last) *last = range.last;
    // Without items the offset shows the first page position.
    if (firstOffset) *firstOffset = range.start - firstPagePosition_.x;
    return range.first >= 0;
}

// --- dragging -----------------------------------------------------------------------

bool KVScrollLayer::doEventTouchAble(eng::Node* node, KVTouchEvent* event) {
    // A touch halts a running glide or page move, so the finger takes over the list where it
    // stands. The stopped sequence does not report its end either.
    stopAllActionsByTag(kScrollActionTag);
    if (event && event->touch) lastTouchPoint_ = parentPoint(*event->touch);
    return KVLayer::doEventTouchAble(node, event);
}

// Changes the proposed position only while the list is already past an end. Each step is scaled by
// 50 / (distance out + 50): a finger step of 10 moves the list 5 when it is 50 out, and 2.5 when
// it is 150 out.
bool KVScrollLayer::doEventWillMoveTo(eng::Node* node, KVTouchEvent* event) {
    if (!limitScroll_ && event && event->touch) {
        const eng::Vec2 point = parentPoint(*event->touch);
        const float d = along(point) - along(lastTouchPoint_);
        // Updated inside the limits too, so that d is one step and not the whole way since the
        // touch began.
        lastTouchPoint_ = point;
        const float p = along(position());
        const float lo = getMinPosition(), hi = getMaxPosition();
        if (p < lo)
            setAlong(event->position, p + d * kRubberBand / (std::fabs(p - lo) + kRubberBand));
        else if (p > hi)
            setAlong(event->position, p + d * kRubberBand / (std::fabs(p - hi) + kRubberBand));
    }
    return KVLayer::doEventWillMoveTo(node, event);
}

void KVScrollLayer::doEventMoveEnded(eng::Node* node, KVTouchEvent* event) {
    KVLayer::doEventMoveEnded(node, event);
    if (!isEnabled() || scrollPaused_) return;
    // Without an event both values are 0, which counts as neither a page turn nor a flick; the
    // list then only settles.
    updateScrollPosition(event ? along(event->offsetInWorld) : 0, event ? event->elapsedMs : 0);
}

// --- settling -------------------------------------------------------------------------

void KVScrollLayer::runScrollAnimation(eng::FiniteTimeAction* moves) {
    stopAllActionsByTag(kScrollActionTag);
    eng::Action* action =
        eng::Sequence::create(moves, eng::CallFunc::create([this] { doEventScrollStoped(this); }));
    // The tag sits on the whole sequence, so stopping by tag ends the moves and the closing
    // callback together and leaves at most one scroll animation running.
    action->setTag(kScrollActionTag);
    runAction(action);
}

void KVScrollLayer::updateScrollPosition(float distance, int64_t elapsedMs) {
    if (!pageScrollAni_) return;
    const bool horizontal = isHScrollbox();
    if (pageMode_) {
        // Forward means the content moves left in a horizontal list and up in a vertical one,
        // hence the opposite signs.
        const bool forward =
            horizontal ? distance < -kPageTurnDistance : distance > kPageTurnDistance;
        const bool backward =
            horizontal ? distance > kPageTurnDistance : distance < -kPageTurnDistance;
        if (forward)
            showNextPage();
        else if (backward)
            showPrevPage();
        else
            showCurrPage(true);
        return;
    }

    const float p = along(position());
    const float lo = getMinPosition(), hi = getMaxPosition();
    const eng::Size window = eng::Director::instance().winSize();
    const float reach = horizontal ? window.width : window.height;
    float rest = p;
    eng::FiniteTimeAction* moves = nullptr;
    // The lower bound also keeps the division below from dividing by zero.
    if (elapsedMs >= kFlickMinMs && elapsedMs <= kFlickMaxMs &&
        std::fabs(distance) > kFlickDistance) {
        // Whole-number division: 60 ms gives 3, so a drag of 40 glides 120 further. Above 200 ms
        // the factor is 0 and the target is the present position.
        const float factor = float(kFlickFactor / elapsedMs);
        const float target = std::clamp(p + factor * distance, lo - reach, hi + reach);
        if (target < lo || target > hi) {
            // Past an end: a short overshoot (none with hard limits), then back.
            const float end = target < lo ? lo : hi;
            const float beyond = target < lo ? lo - kOvershoot : hi + kOvershoot;
            // The zero delay fills the first place of the sequence when there is no overshoot, so
            // both cases share the way back.
            eng::FiniteTimeAction* out =
                limitScroll_ ? static_cast<eng::FiniteTimeAction*>(eng::DelayTime::create(0))
                             : easedMove(0.1f, withAlong(beyond), eng::Easing::SineIn);
            moves =
                eng::Sequence::create(out, easedMove(0.3f, withAlong(end), eng::Easing::SineOut));
            rest = end;
        } else {
            moves = easedMove(0.3f, withAlong(target), eng::Easing::SineOut);
            rest = target;
        }
    } else if (p < lo || p > hi) {
        // No flick, but the drag left the list outside its limits: it springs back to the nearer
        // end.
        rest = p < lo ? lo : hi;
        moves = easedMove(0.2f, withAlong(rest), eng::Easing::SineOut);
    }
    // With nothing to animate the stop is reported directly, so listeners hear of the end of each
    // drag that settles here.
    if (moves)
        runScrollAnimation(moves);
    else
        doEventScrollStoped(this);
    // Loads for the place where the list will come to rest, so the pictures can arrive during the
    // glide.
    if (lazyLoad_) lazyLoadPage(getPageFromPosition(rest), true);
}

void KVScrollLayer::doEventScrollStoped(eng::Node* node) {
    (void)node;
    if (!onScrollStoped_) return;
    ScrollStopCallback cb = onScrollStoped_;
    cb(this);
}

// --- pages ----------------------------------------------------------------------------

void KVScrollLayer::showPage(float page, bool async, bool animate) {
    // A page out of range stops at the end with pageScrollAni_ set and wraps round without it.
    // With 5 pages, page 5 becomes 4 or 0, and page -1 becomes 0 or 4.
    if (pageCount_ <= 0)
        page = 0; // no pages: the first position, and nothing to report
    else if (page < 0)
        page = pageScrollAni_ ? 0 : pageCount_ - 1;
    else if (page >= pageCount_)
        page = pageScrollAni_ ? pageCount_ - 1 : 0;
    currentPage_ = page;
    int first = -1, last = -1;
    float offset = 0;
    getPageItems(page, &first, &last, &offset);
    if (lazyLoad_) lazyLoadPage(page, async);

    const eng::Vec2 target = withAlong(isHScrollbox() ? -offset : offset);
    if (pageScrollAni_ && animate) {
        runScrollAnimation(easedMove(0.3f, target, eng::Easing::SineOut));
    } else {
        // A glide still running would carry the list away from the page.
        stopAllActionsByTag(kScrollActionTag);
        setPosition(target);
        doEventScrollStoped(this);
    }

    // Without animation the stop callback has already run by now; with it the page change is
    // reported while the list still slides.
    reportPageChange();
    firstPageLoaded_ = true;
}

// Stores the new page before telling anyone, so a listener that calls showPage again is compared
// with the current value and the same page is not reported twice. Fractions are cut off for the
// listeners: 1.5 is passed on as 1.
void KVScrollLayer::reportPageChange() {
    if (currentPage_ == reportedPage_) return;
    const float previous = reportedPage_;
    reportedPage_ = currentPage_;
    if (KVTrackBar* bar = trackbar_.get()) bar->setSelectIndex(int(currentPage_));
    if (onPageChange_) {
        PageChangeCallback cb = onPageChange_;
        cb(this, int(currentPage_), int(previous));
    }
}

// Any earlier showPage sets firstPageLoaded_, so a page chosen by the owner is not overridden
// here.
void KVScrollLayer::loadFirstPageOnce(bool async, bool animate) {
    // A layer never set up is left where its owner put it.
    if (firstPageLoaded_ || !setUp_) return;
    showPage(currentPage_, async, animate);
}

void KVScrollLayer::showPageAndHideOther(float page) {
    showPage(page, lazyLoad_, false);
    int first = -1, last = -1;
    float offset = 0;
    // Asks again with currentPage_, as showPage may have limited or wrapped the page it was given.
    // The loop then hides the neighbours that lazy loading has just made visible.
    getPageItems(currentPage_, &first, &last, &offset);
    for (int i = 0; i < getItemCount(); ++i)
        if (i < first || i > last)
            if (eng::Node* node = items_[size_t(i)]->getContentNode()) node->setVisible(false);
}

void KVScrollLayer::showLast(bool async, bool animate) {
    if (pageMode_) {
        showPage(pageCount_ - 1, async, animate);
        return;
    }
    setPosition(withAlong(isHScrollbox() ? getMinPosition() : getMaxPosition()));
    // No distance and no time: the list already stands at its end, so this only reports the stop
    // and loads lazily, provided pageScrollAni_ is set.
    updateScrollPosition(0, 0);
}

void KVScrollLayer::lazyLoadPage(float page, bool async) {
    if (items_.empty()) return;
    const PageRange here = pageRange(page);
    int from = here.first, to = here.last;
    // The range grows by one page on either side, so the neighbours are ready before a page turn;
    // the checks leave out pages before the first and after the last.
    if (page > 0) from = std::min(from, pageRange(page - 1).first);
    if (page < pageCount_ - 1) to = std::max(to, pageRange(page + 1).last);
    for (int i = 0; i < getItemCount(); ++i) {
        KVScrollItem& item = *items_[size_t(i)];
        eng::Node* node = item.getContentNode();
        if (i >= from && i <= to) {
            item.getContentBase()->loadSpriteTexture(async);
            node->setVisible(true);
        } else {
            node->setVisible(false); // its picture stays loaded
        }
    }
}
