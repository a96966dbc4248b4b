// Scroll layers driven by fingers through the view on the fixed clock: page
// turns, flick glides, the rubber band, item clicks against drags, empty and
// short lists, selection across removals, insertions and the layer's death.
#include "engine/image.h"
#include "framework/kv_layer.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_track_bar.h"
#include "scroll_fixture.h"
#include "support/temp_dir.h"

#include <cmath>
#include <functional>

namespace {

using eng::Vec2;
using frameworktest::Log;
using scrolltest::kRow;
using scrolltest::kView;

// Drives horizontal and vertical lists with simulated fingers, runs the clock frame by frame and
// compares the list's place with positions worked out by hand. Page changes and clicks arrive as
// strings in the fixture's log and halts as a count in stops, so loops that rebuild the scene must
// reset both between cases. The expected numbers rest on a view 400 wide and 200 high whose left
// edge is at x 100 and top at y 500. Going forward makes x more negative in a horizontal list and
// y more positive in a vertical one. At 60 frames a second an animation of 0.3 s takes 18 frames,
// so the waits run slightly longer than that.
class ScrollLayerTest : public scrolltest::ScrollFixture {};

// --- page mode --------------------------------------------------------------------------

TEST_F(ScrollLayerTest, PageModeTurnsOnlyBeyondAHundredPointsWhateverTheSpeed) {
    // Pairs of equal distance and different duration show that speed plays no part: 120 points
    // turn the page in 40 ms and in 2000 ms, while exactly 100 turn it in neither.
    struct Case {
        const char* name;
        bool vertical;
        float drag; // along the list, points
        int64_t ms;
        int page;
    };
    const Case cases[] = {
        {"120 to the left, quick", false, -120, 40, 1},
        {"120 to the left, slow", false, -120, 2000, 1},
        {"exactly 100, quick", false, -100, 40, 0},
        {"exactly 100, slow", false, -100, 2000, 0},
        {"120 to the right on the first page", false, 120, 40, 0},
        {"vertical: 120 up", true, 120, 40, 1},
        {"vertical: exactly 100 up", true, 100, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // googletest prepares the fixture once per test, not once per case, so the loop calls
        // SetUp and TearDown itself to give the cases separate scenes.
        SetUp();
        // Five pages either way: 400 points wide, or 200 high.
        KVScrollLayer* list = c.vertical ? static_cast<KVScrollLayer*>(verticalList(10, 100, true))
                                         : horizontalList(10, 200, true);
        frames(1);
        ASSERT_FLOAT_EQ(list->getPageCount(), 5);
        const Vec2 by = c.vertical ? Vec2{0, c.drag} : Vec2{c.drag, 0};
        drag({300, kRow}, by, 4, c.ms);
        // The list followed the finger, then snaps.
        frames(30);
        EXPECT_FLOAT_EQ(list->getCurrentPage(), float(c.page));
        // The horizontal list moves to negative x and the vertical one to positive y; negating x
        // lets one expectation serve both.
        const float at = c.vertical ? list->positionY() : -list->positionX();
        // Page 1 lies one view length along: 400 points for the row, 200 for the column. A refused
        // turn must come all the way back to 0.
        EXPECT_FLOAT_EQ(at, (c.vertical ? 200.0f : 400.0f) * float(c.page));
        // The entry reads new page, then old page. A drag that snaps back to the same page must
        // report nothing, though it still counts as one stop.
        EXPECT_EQ(log, c.page ? Log{"page:1:0"} : Log{});
        EXPECT_EQ(stops, 1);
        TearDown();
        // The log and the stop count would otherwise carry over and make the next case's exact
        // comparisons fail.
        log.clear();
        stops = 0;
    }
}

// The track bar is attached before the first frame and must learn the number of pages and the
// current page from the list; the test sets neither on it.
TEST_F(ScrollLayerTest, PagesTurnBackAndTheIndicatorFollows) {
    testsupport::TempDir dir;
    ASSERT_TRUE(eng::Image(20, 10).saveToFile(dir.file("dot.png")));
    ASSERT_TRUE(eng::Image(20, 10).saveToFile(dir.file("marker.png")));
    KVHScrollLayer* list = horizontalList(10, 200, true);
    KVTrackBar* dots = KVTrackBar::create();
    dots->setSpriteFile(dir.file("dot.png"), dir.file("marker.png"), 0.5f, 4);
    scene->addChild(dots);
    list->setPageChangedTrackbar(dots);
    frames(1);
    ASSERT_EQ(dots->getCount(), 5);
    EXPECT_TRUE(dots->isVisible());
    EXPECT_EQ(dots->getSelectedIndex(), 0);
    // Five dots of 20 x 10 at scale 0.5 are 10 x 5 each, with four gaps of 4 between them: 50 + 16
    // = 66 wide and 5 high.
    EXPECT_EQ(dots->contentSize(), (eng::Size{5 * 10 + 4 * 4, 5}));

    drag({300, kRow}, {-150, 0}, 3, 60);
    // No settling frames are run between the two drags, yet the second must count from page 1 and
    // lead to page 2.
    drag({300, kRow}, {-150, 0}, 3, 60);
    frames(30);
    EXPECT_EQ(dots->getSelectedIndex(), 2);
    eng::Node* marker = dots->childByTag(KVTrackBar::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    // The marker takes the place of the selected dot, and that dot is hidden so the two pictures
    // do not overlap. Dots carry their page index as tag.
    EXPECT_EQ(marker->position(), dots->childByTag(2)->position());
    EXPECT_FALSE(dots->childByTag(2)->isVisible());

    drag({300, kRow}, {150, 0}, 3, 60);
    frames(30);
    EXPECT_FLOAT_EQ(list->positionX(), -400);
    EXPECT_EQ(log, (Log{"page:1:0", "page:2:1", "page:1:2"}));
    // Moving the marker has to restore the dot it left as well as hide the one it now covers.
    EXPECT_TRUE(dots->childByTag(2)->isVisible());
    EXPECT_FALSE(dots->childByTag(1)->isVisible());
    // Five dots have indices 0 to 4, so 5 is the first invalid one and the selection stays at 1.
    dots->setSelectIndex(5); // out of range: ignored
    EXPECT_EQ(dots->getSelectedIndex(), 1);
}

// The same out-of-range request has two meanings: with page animation on it stops at the nearest
// end, with it off it goes round to the opposite end.
TEST_F(ScrollLayerTest, ShowPageOutOfRangeClampsOrWraps) {
    KVHScrollLayer* list = horizontalList(10, 200, true);
    frames(1);
    list->showPage(-1, false, true);
    frames(30);
    EXPECT_FLOAT_EQ(list->positionX(), 0);
    // Page 7 is held to page 4, the last of five, which lies at -4 x 400 = -1600.
    list->showPage(7, false, true);
    frames(30);
    EXPECT_FLOAT_EQ(list->positionX(), -1600);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 4);

    list->setIsPageScrollAni(false);
    list->showPage(5, false, true); // wraps to the first page, at once
    // No frames run before this check, because without animation the position must change inside
    // the call.
    EXPECT_FLOAT_EQ(list->positionX(), 0);
    list->showPage(-1, false, true); // wraps to the last
    EXPECT_FLOAT_EQ(list->positionX(), -1600);
    // The clamped request for page -1 left the list on page 0 and so has no entry here.
    EXPECT_EQ(log, (Log{"page:4:0", "page:0:4", "page:4:0"}));
    // Without the animation a drag does not settle at all.
    drag({300, kRow}, {120, 0}, 3, 60);
    frames(30);
    // 120 points would be enough to turn a page, but the list stays where the finger left it:
    // -1600 + 120 = -1480.
    EXPECT_FLOAT_EQ(list->positionX(), -1480);
}

// A remainder of up to a twentieth of the view does not earn a page of its own. 3.04 views leave
// 16 of 400 points over, which is 4 percent, and make 3 pages; 3.06 leave 24, or 6 percent, and
// make 4.
TEST_F(ScrollLayerTest, PageCountAllowsFivePercentOfSlack) {
    struct Case {
        float length; // in view lengths
        float pages;
    };
    for (const Case c : {Case{3.04f, 3}, Case{3.06f, 4}, Case{1.0f, 1}, Case{0.5f, 1}}) {
        SCOPED_TRACE(c.length);
        KVHScrollLayer* list = KVHScrollLayer::create();
        list->initWithItems(boxes(1, 400 * c.length, 150), kView);
        EXPECT_FLOAT_EQ(list->getPageCount(), c.pages);
    }
}

// --- free scrolling ------------------------------------------------------------------------

TEST_F(ScrollLayerTest, AFlickGlidesOnByTheDragTimesTwoHundredOverItsMilliseconds) {
    // The glide is the drag times 200 / ms, added to the drag itself. 60 points in 100 ms give 60
    // x 2 = 120, so the rest is -180; in 40 ms the factor is 5 and the rest -360. At 250 ms the
    // factor would be 0.8, and the list is expected to stay at the drag's end.
    struct Case {
        const char* name;
        float drag;
        int64_t ms;
        float rest;
    };
    const Case cases[] = {
        {"60 points in 100 ms glide 120 further", -60, 100, -180},
        {"60 points in 40 ms glide 5 x 60 further", -60, 40, -360},
        {"the same in 250 ms does not glide", -60, 250, -60},
        {"300 ms is no flick", -60, 300, -60},
        {"30 points is no flick", -30, 20, -30},
        {"a flick back from the middle", 60, 100, -420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        KVHScrollLayer* list = horizontalList(10);
        frames(1);
        if (c.drag > 0) {
            // A drag to the right needs room before the start of the list, or the rubber band
            // would distort the result. From -600 it goes to -540 by finger and 120 further to
            // -420.
            list->setPosition(-600, 0);
            frames(1);
        }
        const float start = list->positionX();
        drag({300, kRow}, {c.drag, 0}, 4, c.ms);
        // Up to the release the list has moved by exactly the finger's distance; the glide comes
        // with the frames that follow.
        EXPECT_FLOAT_EQ(list->positionX(), start + c.drag);
        // It moves steadily towards its rest, and stops there once.
        float last = list->positionX();
        for (int i = 0; i < 30; ++i) {
            frames(1);
            const float x = list->positionX();
            // The distance to the rest may shrink or stay but not grow, which rules out overshoot
            // and jitter. The small allowance is for float rounding.
            EXPECT_LE(std::fabs(x - c.rest), std::fabs(last - c.rest) + 1e-3f);
            last = x;
        }
        EXPECT_FLOAT_EQ(list->positionX(), c.rest);
        // Cases without a glide must report their halt too, and those with one must not report it
        // both at the release and at the rest.
        EXPECT_EQ(stops, 1);
        TearDown();
        stops = 0;
    }
}

TEST_F(ScrollLayerTest, GlidingComesToRestOnTheFixedClock) {
    KVHScrollLayer* list = horizontalList(10);
    frames(1);
    drag({300, kRow}, {-60, 0}, 4, 100);
    // 0.3 s of sine ease-out to -180: about halfway after a third.
    frames(6);
    // The glide runs from -60 to -180. A third of the way through, the sine ease-out is at sin(30
    // degrees) = 0.5, so the list is near -120 and the stop is still to come.
    EXPECT_LT(list->positionX(), -100);
    EXPECT_GT(list->positionX(), -180);
    EXPECT_EQ(stops, 0);
    // 6 + 13 = 19 frames, one more than the 18 of the glide.
    frames(13);
    EXPECT_FLOAT_EQ(list->positionX(), -180);
    EXPECT_EQ(stops, 1);
    frames(10);
    // Ten idle frames after the rest must not repeat the stop.
    EXPECT_EQ(stops, 1);
    // A finger that lands on a gliding list stops it where it is.
    drag({300, kRow}, {-60, 0}, 4, 100);
    frames(3);
    const float caught = list->positionX();
    down(2, {300, kRow});
    // Twenty frames outlast the whole glide, so a glide that was still running under the finger
    // would show as a changed position.
    frames(20);
    EXPECT_FLOAT_EQ(list->positionX(), caught);
    up(2, {300, kRow});
}

TEST_F(ScrollLayerTest, AFlickPastTheEndOvershootsAndComesBack) {
    // Both kinds of end must finish at -1600 with one stop; they differ in how far the list may
    // pass it on the way.
    for (bool limit : {false, true}) {
        SCOPED_TRACE(limit ? "hard limits" : "rubber band");
        SetUp();
        KVHScrollLayer* list = horizontalList(10); // ends at 0 and -1600
        list->setLimitScroll(limit, 0, 0);
        frames(1);
        // Starting 100 points before the end keeps the 80-point drag inside the range, so that
        // what happens past the end comes from the glide alone.
        list->setPosition(-1500, 0);
        // The drag ends at -1580 and the factor 200 / 8 = 25 would carry the list another 2000
        // points, to -3580.
        drag({300, kRow}, {-80, 0}, 4, 8); // 25 x 80 further: far beyond the end
        float furthest = list->positionX();
        for (int i = 0; i < 40; ++i) {
            frames(1);
            // The overshoot is over before the list rests, so the lowest position has to be
            // collected frame by frame: about 50 points past the end with the rubber band, none
            // with hard limits.
            furthest = std::min(furthest, list->positionX());
        }
        if (limit)
            EXPECT_FLOAT_EQ(furthest, -1600);
        else
            EXPECT_NEAR(furthest, -1650, 2);
        EXPECT_FLOAT_EQ(list->positionX(), -1600);
        EXPECT_EQ(stops, 1);
        TearDown();
        stops = 0;
    }
}

TEST_F(ScrollLayerTest, ADragAtTheEndsRubberBandsBack) {
    KVHScrollLayer* list = horizontalList(10);
    frames(1);
    // Beyond the start each step follows the finger less: p + d * 50 / (|p - 0| + 50).
    down(1, {300, kRow});
    std::vector<float> xs;
    for (int i = 1; i <= 5; ++i) {
        // Five steps of 200 ms make the drag last a second, so the release is no flick and what
        // follows is purely the return.
        advanceMs(200);
        move(1, {300.0f + 20.0f * float(i), kRow});
        xs.push_back(list->positionX());
    }
    EXPECT_FLOAT_EQ(xs[0], 20);                      // from the end itself: plain
    EXPECT_FLOAT_EQ(xs[1], 20 + 20 * 50.0f / 70.0f); // 34.29
    // The divisor grows with the distance from the end, so equal finger steps of 20 move the list
    // by about 14.3, then 11.9, then 10.4 points.
    for (size_t i = 2; i < xs.size(); ++i)
        EXPECT_LT(xs[i] - xs[i - 1], xs[i - 1] - xs[i - 2]);
    EXPECT_LT(xs.back(), 70); // the finger went 100
    up(1, {400, kRow});
    // Slow release: back to the end in 0.2 s.
    frames(13);
    // The return takes 12 frames; the thirteenth makes sure it has finished.
    EXPECT_FLOAT_EQ(list->positionX(), 0);
    EXPECT_EQ(stops, 1);

    // And at the far end.
    list->showLast(false, false);
    EXPECT_FLOAT_EQ(list->positionX(), -1600);
    down(1, {300, kRow});
    advanceMs(500);
    move(1, {250, kRow});
    // The first step starts exactly at the end, where the factor is 50 / 50 = 1, so the list
    // follows the full 50 points.
    EXPECT_FLOAT_EQ(list->positionX(), -1650);
    move(1, {200, kRow});
    EXPECT_FLOAT_EQ(list->positionX(), -1675); // -1650 - 50 * 50 / (50 + 50)
    // Waiting before the release keeps this drag slow as well, as a glide would otherwise mix with
    // the return.
    advanceMs(500);
    up(1, {200, kRow});
    frames(13);
    EXPECT_FLOAT_EQ(list->positionX(), -1600);
}

TEST_F(ScrollLayerTest, HardLimitsStopTheDragAtTheEnds) {
    KVHScrollLayer* list = horizontalList(10);
    list->setLimitScroll(true, 30, 0); // 30 points of room past the start
    frames(1);
    drag({300, kRow}, {100, 0}, 4, 2000);
    // The drag of 100 is cut off at the 30 points of room; unlike the rubber band, a hard limit
    // follows the finger fully up to that point and then not at all.
    EXPECT_FLOAT_EQ(list->positionX(), 30);
    frames(13);
    // The room is for dragging only: after the release the list goes back to its real start at 0.
    EXPECT_FLOAT_EQ(list->positionX(), 0);
    list->setPosition(-1500, 0);
    drag({300, kRow}, {-200, 0}, 4, 2000);
    // The far side was given no room, so -1500 - 200 is held at -1600.
    EXPECT_FLOAT_EQ(list->positionX(), -1600);
    list->setLimitScroll(false);
    // Switching the limits off also clears the rectangle kept for them, so no old bounds remain.
    EXPECT_EQ(list->getMoveAbleRect(), eng::Rect{});
}

// Content shorter than the view leaves just the extra space at both ends as range. In the row the
// first space of 10 is the upper bound and the last space of 20 the lower; in the column the two
// change sides, because it scrolls towards positive y.
TEST_F(ScrollLayerTest, ShortContentCannotScroll) {
    KVHScrollLayer* list = horizontalList(1, 300);
    list->setScrollFirstLastSpace(10, 20);
    EXPECT_FLOAT_EQ(list->getMinPosition(), -20);
    EXPECT_FLOAT_EQ(list->getMaxPosition(), 10);
    KVVScrollLayer* column = verticalList(1, 100);
    column->setScrollFirstLastSpace(10, 20);
    EXPECT_FLOAT_EQ(column->getMinPosition(), -10);
    EXPECT_FLOAT_EQ(column->getMaxPosition(), 20);
}

// --- items ---------------------------------------------------------------------------------

TEST_F(ScrollLayerTest, AnItemClickNeverFollowsADrag) {
    KVHScrollLayer* list = horizontalList(10);
    frames(1);
    tap({400, kRow});                  // item 1 covers x 300..500
    drag({400, kRow}, {8, 5}, 2, 100); // a wobble is still a tap
    EXPECT_EQ(log, (Log{"click:1", "click:1"}));
    // If the wobble moved the list, it has gone back by now, so the coordinates below start from
    // 0.
    frames(15);
    EXPECT_FLOAT_EQ(list->positionX(), 0);
    log.clear();
    // A full second for 50 points avoids a flick, so the list stays at -50 and the item positions
    // below can be worked out.
    drag({400, kRow}, {-50, 0}, 5, 1000);
    EXPECT_EQ(log, Log{});
    EXPECT_FLOAT_EQ(list->positionX(), -50);
    drag({400, kRow}, {0, 40}, 4, 1000); // across the list: no click either
    EXPECT_EQ(log, Log{});
    // Item 2 (x 450..650 now) reaches out of the view: no click out there.
    tap({600, kRow});
    EXPECT_EQ(log, Log{});
    // Item 2 is the same item that ignored the previous tap; x 460 lies in its part inside the
    // view, which ends at x 500.
    tap({460, kRow});
    EXPECT_EQ(log, Log{"click:2"});
}

TEST_F(ScrollLayerTest, ItemsAreLaidOutAlongTheList) {
    KVHScrollLayer* row = KVHScrollLayer::create();
    row->initWithItems(boxes(3, 100, 150), kView, std::nullopt, false, 255, eng::Color3B::white(),
                       true, false, true, 10, 5);
    ASSERT_EQ(row->getItemCount(), 3);
    // The view's left edge 100, plus 5 of leading space, plus two items of 100 with a gap of 10
    // after each.
    EXPECT_EQ(row->getItem(2)->getContentNode()->position(), (Vec2{100 + 5 + 220, kRow}));
    // The anchor in the middle of the left edge makes the position above the item's left edge
    // rather than its centre.
    EXPECT_EQ(row->getItem(2)->getContentNode()->anchorPoint(), (Vec2{0, 0.5f}));
    EXPECT_FLOAT_EQ(row->getScrollContentLength(), 330);
    KVVScrollLayer* column = verticalList(3, 100);
    // A column is filled from the top of the view at 500 downwards. Item 1 covers 100 to 200 below
    // it, so its centre is at 350, and x 300 is the middle of the view.
    EXPECT_EQ(column->getItem(1)->getContentNode()->position(), (Vec2{300, 500 - 150}));
    EXPECT_EQ(column->getItem(1)->getContentNode()->tag(), 1);
    // Layers are placed by their origin.
    KVLayer* strip = KVLayer::create();
    strip->setContentSize({300, 100});
    eng::RefVector<KVScrollItem> items{
        eng::RefPtr<KVScrollItem>(KVScrollItem::create(strip, 300, 100))};
    KVVScrollLayer* layers = KVVScrollLayer::create();
    layers->initWithItems(items, kView);
    // The layer is 100 high and hangs from the top at 500, so its origin is at 400, where a
    // centred item would be at 450.
    EXPECT_FLOAT_EQ(strip->positionY(), 400);
}

TEST_F(ScrollLayerTest, LayerItemsCanTakeTheirWholeStripOfTheView) {
    eng::RefVector<KVScrollItem> items;
    for (int i = 0; i < 3; ++i) {
        KVLayer* entry = KVLayer::create();
        entry->setContentSize({150, 20}); // a thin strip inside a 150-point slot
        // The picture covers y 390 to 410 while the view reaches from 300 to 500, so a tap can hit
        // the slot and miss the picture.
        entry->setPosition(0, 390);
        items.emplace_back(KVScrollItem::create(entry, 150, 20));
    }
    KVHScrollLayer* list = KVHScrollLayer::create();
    list->initWithItems(items, kView, std::nullopt, false, 255, eng::Color3B::white(), true, true);
    scene->addChild(list);
    record(list);
    frames(1);
    EXPECT_FLOAT_EQ(list->getItem(1)->getContentNode()->positionX(), 250);
    // Slots are 150 wide from x 100: x 300 is in slot 1 (250 to 400) and x 420 in slot 2 (400 to
    // 550). The third tap has a valid x but lies under the view's bottom at 300.
    tap({300, 310}); // far below the strip's picture, in its slot
    tap({420, 495});
    tap({300, 290}); // below the view
    EXPECT_EQ(log, (Log{"click:1", "click:2"}));
}

TEST_F(ScrollLayerTest, ItemsFromPictureFiles) {
    testsupport::TempDir dir;
    ASSERT_TRUE(eng::Image(40, 30).saveToFile(dir.file("a.png")));
    ASSERT_TRUE(eng::Image(20, 10).saveToFile(dir.file("b.png")));
    const auto items = KVScrollItem::create(
        {dir.file("a.png"), dir.file("missing.png"), dir.file("b.png")}, 5, kRow, 2.0f);
    // A file that cannot be loaded is skipped without leaving a null item, and tags count the
    // items made: the third name gets tag 1.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->getContentNode()->tag(), 1);
    EXPECT_EQ(items[1]->getContentNode()->position(), (Vec2{5, kRow}));
    // Sizes include the scale of 2: the 40-point picture gives a width of 80, the 10-point one a
    // height of 20.
    EXPECT_FLOAT_EQ(items[0]->getWidth(), 80);
    EXPECT_FLOAT_EQ(items[1]->getHeight(), 20);
    EXPECT_EQ(KVScrollItem::create(nullptr, 10, 10), nullptr);
}

TEST_F(ScrollLayerTest, SelectionSurvivesRemovals) {
    KVHScrollLayer* list = horizontalList(5);
    frames(1);
    list->setSelectedItem(4);
    EXPECT_TRUE(list->getItem(4)->getContentBase()->isSelected());
    list->removeItem(4, 0.3f, true);
    // Removing the neighbour after the selected item checks that no index to the departed item is
    // kept and shifted along.
    list->removeItem(3, 0.3f, true);
    EXPECT_EQ(list->getSelectedItem(), -1); // it left with its item
    list->setSelectedItem(0);
    // The previous selection must not name the removed item 4, whose index no longer exists.
    EXPECT_EQ(list->getPreSelectedItem(), -1);
    EXPECT_EQ(list->getItem(7), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);

    list->setSelectedItem(2);
    eng::Node* selected = list->getItem(2)->getContentNode();
    int done = 0;
    list->removeItem(0, 0.3f, true, [&](KVScrollLayer*) { ++done; });
    // Indices move up as soon as removeItem returns, while the slide is still to come. The
    // selection follows its node from 2 to 1.
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(list->getItem(1)->getContentNode(), selected);
    // The old selection is found by its index, so a stale 2 would leave the node now at 1 marked
    // as selected.
    list->setSelectedItem(0); // un-selects the right one
    EXPECT_EQ(selected->tag(), 1);
    EXPECT_FALSE(KVBase::convertToKVBase(selected)->isSelected());
    for (int i = 0; i < list->getItemCount(); ++i)
        EXPECT_EQ(list->getItem(i)->getContentNode()->tag(), i);
    // The slide takes 18 frames: after 17 the callback must still be waiting, after 20 it must
    // have run once.
    frames(17);
    EXPECT_EQ(done, 0);
    frames(3);
    EXPECT_EQ(done, 1);
    // The view's left edge, half an item, then one item of 200: the centre of place 1.
    EXPECT_FLOAT_EQ(selected->positionX(), 100 + 100 + 200); // slid back one place
    EXPECT_FLOAT_EQ(list->getScrollContentLength(), 400);
    list->removeItem(7, 0.3f, true); // nothing
    EXPECT_EQ(list->getItemCount(), 2);
}

TEST_F(ScrollLayerTest, InsertedItemsSlideInAndPendingInsertionsDieWithTheLayer) {
    KVHScrollLayer* list = horizontalList(5);
    frames(1);
    KVSprite* late = box(nullptr, {0, kRow}, {200, 150});
    int done = 0;
    // Index 99 is far past the end and is taken as an append, so the new item becomes number 5.
    list->insertItem(99, KVScrollItem::create(late, 200, 150), 0.3f,
                     [&](KVScrollLayer*) { ++done; });
    EXPECT_EQ(list->getItemCount(), 6);
    EXPECT_EQ(late->tag(), 5);
    frames(17);
    EXPECT_EQ(done, 0);
    // The item is counted and tagged at once, but its node joins the list only when the delay is
    // over. Until then the list must keep the node alive itself.
    EXPECT_EQ(late->parent(), nullptr);
    frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(late->parent(), list);
    // Place 5 is centred at 100 + 5 x 200 + 100 = 1200; the x of 0 the sprite was made with is
    // replaced.
    EXPECT_EQ(late->position(), (Vec2{1200, kRow}));
    EXPECT_FLOAT_EQ(list->getScrollContentLength(), 1200);

    KVSprite* second = box(nullptr, {0, kRow}, {200, 150});
    eng::Node* pushed = list->getItem(1)->getContentNode();
    list->insertItem(
        1, KVScrollItem::create(second, 200, 150), 0.3f, [&](KVScrollLayer*) { ++done; }, 0.2f);
    EXPECT_EQ(pushed->tag(), 2);
    // The two times of 0.3 s and 0.2 s add up to 30 frames, so both the slide of the old items and
    // the arrival are finished after 32.
    frames(32);
    EXPECT_EQ(done, 2);
    EXPECT_FLOAT_EQ(pushed->positionX(), 600);
    EXPECT_FLOAT_EQ(second->positionX(), 400);
    EXPECT_EQ(second->tag(), 1);

    // The layer goes while an insertion is pending: it never runs, and the
    // node it held is let go.
    eng::WeakPtr<eng::Node> orphan(box(nullptr, {0, kRow}, {200, 150}));
    eng::WeakPtr<eng::Node> layer(list);
    list->insertItem(0, KVScrollItem::create(KVBase::convertToKVBase(orphan.get()), 200, 150), 1.0f,
                     [&](KVScrollLayer*) { ++done; });
    frames(2);
    list->removeFromParent();
    // Two seconds, twice the delay of the insertion, so a callback that had outlived the layer
    // would have run by now.
    frames(120);
    EXPECT_TRUE(layer.expired());
    EXPECT_TRUE(orphan.expired());
    EXPECT_EQ(done, 2);
}

// --- empty and short lists -----------------------------------------------------------------

TEST_F(ScrollLayerTest, AnEmptyListIsPreparedAndShownAtItsFirstPosition) {
    KVHScrollLayer* fromCode = KVHScrollLayer::create();
    fromCode->initWithItems({}, kView);
    record(fromCode);
    scene->addChild(fromCode);

    KVVScrollLayer* fromLayout = KVVScrollLayer::create();
    fromLayout->setContentSize({400, 200});
    fromLayout->setPosition(50, 60);
    // Page mode is set on one of the two lists only, so the empty case is checked with and without
    // it.
    fromLayout->setPageMode(true);
    fromLayout->initWithSubNodes(true);
    record(fromLayout);
    scene->addChild(fromLayout);
    frames(2);

    for (KVScrollLayer* list :
         {static_cast<KVScrollLayer*>(fromCode), static_cast<KVScrollLayer*>(fromLayout)}) {
        SCOPED_TRACE(list->isHScrollbox() ? "from code" : "from a layout");
        const Vec2 first = list->getFirstPagePosition();
        EXPECT_EQ(list->position(), first);
        EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
        // The starting value of 7 is no possible answer here, so reading -1 afterwards proves that
        // the failed call wrote the indices.
        int a = 7, b = 7;
        float offset = 7;
        EXPECT_FALSE(list->getPageItems(0, &a, &b, &offset));
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, -1);
        EXPECT_EQ(list->getCurrentPageFirstItem(), -1);
        // One page before the range, one at its start and one after it; without items they must
        // all lead to the first position.
        for (float page : {-1.0f, 0.0f, 3.0f}) {
            list->showPage(page, false, true);
            frames(20);
            EXPECT_EQ(list->position(), first);
        }
        list->showNextPage();
        list->showLast(false, true);
        // Without animation a request for -1 goes round to the last page, a different path from
        // the clamping above, and here it has no last page to find.
        list->setIsPageScrollAni(false);
        list->showPage(-1, false, false);
        list->setIsPageScrollAni(true);
        frames(20);
        EXPECT_EQ(list->position(), first);
        EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
        // A drag on the empty view springs back.
        const Vec2 centre = kView.center();
        // The second list lies at 50, 60 with a size of 400 x 200, so its centre is 250, 160 and
        // the fixture's view centre would miss it.
        drag(list->isHScrollbox() ? centre : Vec2{250, 160}, {40, 40}, 4, 2000);
        frames(20);
        EXPECT_EQ(list->position(), first);
        EXPECT_EQ(list->getSelectedItem(), -1);
        // Selecting in an empty list only has to return without harm; no result is checked after
        // it.
        list->setSelectedItem(0);
    }
    EXPECT_EQ(log, Log{}); // no page change was ever reported
}

TEST_F(ScrollLayerTest, AViewOfLengthZeroHasNoPages) {
    KVHScrollLayer* list = KVHScrollLayer::create();
    list->initWithItems(boxes(3, 200, 150), {100, 300, 0, 200});
    scene->addChild(list);
    frames(1);
    // The page count is a content length measured in view lengths. With a length of 0 there is no
    // such ratio, so the answer is 0 pages, and page lookups and jumps stay at the first one.
    EXPECT_FLOAT_EQ(list->getPageCount(), 0);
    EXPECT_FLOAT_EQ(list->getPageFromPosition(-500), 0);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0);
    list->showPage(1, false, false);
    EXPECT_EQ(list->position(), list->getFirstPagePosition());
}

TEST_F(ScrollLayerTest, AShortLastPageStartsAtTheFinalItem) {
    // 3 x 300 in a view of 400: 2.25 views, 3 pages; the third holds only 100
    // points of the last item, less than half of it.
    KVHScrollLayer* list = horizontalList(3, 300, true);
    frames(1);
    ASSERT_FLOAT_EQ(list->getPageCount(), 3);
    int first = 0, last = 0;
    float offset = 0;
    EXPECT_TRUE(list->getPageItems(2, &first, &last, &offset));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    // Page 2 would begin at 800, but the item it shows covers 600 to 900, so the page starts at
    // 600 to bring the item in from its beginning.
    EXPECT_FLOAT_EQ(offset, 600);
    // Page 1 covers 400 to 800, where item 1 still shows 200 of its 300 points and so counts as
    // the first.
    EXPECT_TRUE(list->getPageItems(1, &first, &last, &offset));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    list->showPage(2, false, false);
    EXPECT_FLOAT_EQ(list->positionX(), -600);
    EXPECT_EQ(log, Log{"page:2:0"});
    // A position far past the content is taken as the last page, not as a page number beyond the
    // count.
    EXPECT_FLOAT_EQ(list->getPageFromPosition(-5000), 2);
}

// --- set-up from a layout ------------------------------------------------------------------

TEST_F(ScrollLayerTest, ChildrenBecomeItemsInOrderOfPosition) {
    KVHScrollLayer* row = KVHScrollLayer::create();
    row->setContentSize({400, 200});
    row->setPosition(50, 100);
    // The children are added out of order on purpose: tags and indices must follow x, not the
    // order of adding.
    KVSprite* c = box(row, {300, 100}, {80, 50});
    KVSprite* a = box(row, {100, 100}, {80, 50});
    KVSprite* b = box(row, {200, 100}, {80, 50});
    eng::Node* plain = eng::Node::create(); // not an item, but a neighbour
    plain->setContentSize({20, 20});
    plain->setPosition(370, 0);
    row->addChild(plain);
    row->initWithSubNodes(true);
    scene->addChild(row);
    frames(1);
    ASSERT_EQ(row->getItemCount(), 3);
    EXPECT_EQ(a->tag(), 0);
    EXPECT_EQ(b->tag(), 1);
    EXPECT_EQ(c->tag(), 2);
    EXPECT_EQ(row->getItemIndex(b), 1);
    EXPECT_EQ(row->getItemIndex(plain), -1);
    // The edge between two items is halfway across the gap between them. The first box ends at 140
    // and the second starts at 160, so item 0 reaches from the list's edge to 150.
    EXPECT_FLOAT_EQ(row->getItem(0)->getWidth(), 150); // 0 .. middle of 140..160
    EXPECT_FLOAT_EQ(row->getItem(1)->getWidth(), 100); // 150 .. 250
    EXPECT_FLOAT_EQ(row->getItem(2)->getWidth(), 105); // 250 .. middle of 340..370
    EXPECT_FLOAT_EQ(row->getItem(0)->getHeight(), 200);
    // The content ends at the last box's right edge, 300 + 40, although that item's own slot
    // reaches on to 355.
    EXPECT_FLOAT_EQ(row->getScrollContentLength(), 340);
    EXPECT_EQ(row->getScrollRect(), (eng::Rect{50, 100, 400, 200}));
    EXPECT_EQ(row->getFirstPagePosition(), (Vec2{50, 100}));
    // An item that swallowed its touches would keep a drag beginning on it from reaching the list.
    EXPECT_FALSE(a->isTouchSwallowsTouches());
    EXPECT_EQ(row->position(), (Vec2{50, 100}));

    KVVScrollLayer* column = KVVScrollLayer::create();
    column->setContentSize({400, 200});
    column->getProtectedNode(); // a layout background's holder is no neighbour
    KVSprite* low = box(column, {200, 50}, {80, 40});
    KVSprite* high = box(column, {200, 150}, {80, 40});
    column->initWithSubNodes(false);
    ASSERT_EQ(column->getItemCount(), 2);
    EXPECT_EQ(high->tag(), 0);
    EXPECT_EQ(low->tag(), 1);
    EXPECT_FLOAT_EQ(column->getItem(0)->getHeight(), 100); // 200 .. middle of 70..130
    // Nothing lies below the last box, so its slot ends at the box's own bottom edge: 50 - 20 =
    // 30.
    EXPECT_FLOAT_EQ(column->getItem(1)->getHeight(), 70);  // 100 .. 30
    EXPECT_FLOAT_EQ(column->getScrollContentLength(), 170);
}

TEST_F(ScrollLayerTest, TheLayoutBackgroundStaysStillWhileTheContentScrolls) {
    KVHScrollLayer* list = horizontalList(10);
    eng::Node* background = eng::Node::create();
    list->getProtectedNode()->addChild(background, 0, KVScrollLayer::kLayoutBackgroundTag);
    list->lockLayerJsonBackground();
    // The background has no size, so its own origin is the point to compare; it must stay at the
    // view's centre before and after the list has moved by 90.
    auto expectCentred = [&] {
        const Vec2 at = background->convertToWorldSpace({0, 0});
        EXPECT_NEAR(at.x, kView.midX(), 1e-3);
        EXPECT_NEAR(at.y, kView.midY(), 1e-3);
    };
    frames(1);
    expectCentred();
    drag({300, kRow}, {-90, 0}, 3, 3000);
    frames(1);
    EXPECT_FLOAT_EQ(list->positionX(), -90);
    expectCentred();

    // A background of the list's own scrolls with the items.
    KVSprite* paper = box(nullptr, {0, 0});
    list->setBackground(paper, 300, 400);
    EXPECT_EQ(paper->parent(), list);
    EXPECT_EQ(paper->localZOrder(), KVScrollLayer::kBackgroundZOrder);
    // The paper was put at x 300 inside a list that stands at -90, so it appears at 210 and moves
    // with the content.
    EXPECT_FLOAT_EQ(paper->convertToWorldSpaceAR({0, 0}).x, 210);
    KVSprite* other = box(nullptr, {0, 0});
    list->setBackground(other, 0, 0);
    // Setting another background must detach the old one, or both would be drawn behind the items.
    EXPECT_EQ(paper->parent(), nullptr);
    EXPECT_EQ(list->getBackground(), other);
}

TEST_F(ScrollLayerTest, APausedListTakesNoDragUntilAfterItResumes) {
    KVHScrollLayer* list = horizontalList(10);
    frames(1);
    list->pauseScroll();
    drag({300, kRow}, {-90, 0}, 3, 3000);
    EXPECT_FLOAT_EQ(list->positionX(), 0);
    list->resumeScroll();
    // Resuming is delayed: after 3 frames the list is still paused, and the last part of the test
    // finds it running after 7.
    frames(3);
    EXPECT_TRUE(list->isScrollPaused());
    list->pauseScroll(); // wins over the resume still pending
    // Twelve more frames go well past that delay, so a pending resume that had not been cancelled
    // would show here.
    frames(12);
    EXPECT_TRUE(list->isScrollPaused());
    list->resumeScroll();
    frames(7);
    EXPECT_FALSE(list->isScrollPaused());
    drag({300, kRow}, {-90, 0}, 3, 3000);
    EXPECT_FLOAT_EQ(list->positionX(), -90);
}

TEST_F(ScrollLayerTest, LazyListsShowOnlyTheShownPageAndItsNeighbours) {
    eng::RefVector<KVScrollItem> items;
    for (int i = 0; i < 12; ++i) {
        KVLayer* page = KVLayer::create();
        page->setContentSize({200, 150});
        items.emplace_back(KVScrollItem::create(page, 200, 150));
    }
    KVHScrollLayer* list = KVHScrollLayer::create();
    list->setPageMode(true);
    list->initWithItems(items, kView, std::nullopt, true);
    scene->addChild(list);
    frames(1);
    // Lists the indices of the items whose nodes are visible, which lets whole sets be compared at
    // once.
    auto shown = [&] {
        std::vector<int> v;
        for (int i = 0; i < list->getItemCount(); ++i)
            if (list->getItem(i)->getContentNode()->isVisible()) v.push_back(i);
        return v;
    };
    // Items of 200 in a view of 400 make two per page. Page 0 has no page before it, so just its
    // own items and those of page 1 are visible.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));
    list->showPage(3, false, false);
    // Pages 2, 3 and 4 hold items 4 to 9; the items shown at the start must have been hidden
    // again.
    EXPECT_EQ(shown(), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    list->showPageAndHideOther(5);
    // Unlike showPage, this call leaves the neighbours out, so page 4 with items 8 and 9 is
    // hidden.
    EXPECT_EQ(shown(), (std::vector<int>{10, 11}));
}

} // namespace
