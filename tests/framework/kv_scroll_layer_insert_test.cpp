// Items that join a scroll layer after its set-up, driven by fingers on the
// fixed clock: they take taps, the pressed look and drags as the set-up's items
// do, and the pages (count, page shown, indicator, where a turn may go) are
// counted again after every insertion and removal.
#include "engine/image.h"
#include "framework/kv_layer.h"
#include "framework/kv_scroll_layer.h"
#include "framework/kv_sprite.h"
#include "framework/kv_track_bar.h"
#include "scroll_fixture.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <string>

namespace {

using eng::Vec2;
using frameworktest::Log;
using scrolltest::kRow;
using scrolltest::kView;

class ScrollInsertTest : public scrolltest::ScrollFixture {
  protected:
    // The look of a node while a finger rests on it.
    struct Look {
        eng::Color3B color;
        uint8_t opacity;
        bool operator==(const Look&) const = default;
    };
    Look pressedLook(eng::Node* node, Vec2 at) {
        down(1, at);
        const Look look{node->color(), node->opacity()};
        up(1, at);
        return look;
    }
    // Clicks select the item clicked, as a tray does.
    void selectOnClick(KVScrollLayer* list) {
        list->setOnItemClick([this, list](eng::Node* n, KVTouchEvent*) {
            log.push_back("click:" + std::to_string(n->tag()));
            list->setSelectedItem(n->tag());
        });
    }
};

// --- touches of inserted items ----------------------------------------------------------

TEST_F(ScrollInsertTest, AnInsertedItemTakesTapsTheLookAndDragsLikeTheOthers) {
    struct Case {
        const char* name;
        bool vertical;
        uint8_t effectOpacity;
        eng::Color3B effectColor;
        int index; // where the new item goes
    };
    const eng::Color3B grey{166, 166, 166};
    const Case cases[] = {
        {"horizontal, no pressed look, in the middle", false, 255, eng::Color3B::white(), 1},
        {"horizontal, grey pressed look, at the start", false, 180, grey, 0},
        {"horizontal, grey pressed look, appended", false, 180, grey, 99},
        {"vertical, no pressed look, appended", true, 255, eng::Color3B::white(), 3},
        {"vertical, grey pressed look, in the middle", true, 180, grey, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Four items fill the view: boxes of 100 along the list, item i covering
        // x 100 + 100 i .. (horizontal) or y 500 - 50 i downwards (vertical).
        const float along = c.vertical ? 50 : 100;
        const eng::Size size = c.vertical ? eng::Size{300, 50} : eng::Size{100, 150};
        KVScrollLayer* list = c.vertical ? static_cast<KVScrollLayer*>(KVVScrollLayer::create())
                                         : KVHScrollLayer::create();
        list->initWithItems(boxes(3, size.width, size.height), kView, std::nullopt, false,
                            c.effectOpacity, c.effectColor);
        scene->addChild(list);
        record(list);
        frames(1);
        auto spot = [&](int i) {
            return c.vertical ? Vec2{300, 500 - along * (float(i) + 0.5f)}
                              : Vec2{100 + along * (float(i) + 0.5f), kRow};
        };
        const Look original = pressedLook(list->getItem(0)->getContentNode(), spot(0));

        KVSprite* late = box(nullptr, {300, kRow}, size);
        list->insertItem(c.index, KVScrollItem::create(late, size.width, size.height));
        frames(20); // slid in
        const int at = late->tag();
        ASSERT_EQ(list->getItemIndex(late), at);
        ASSERT_EQ(late->parent(), list);
        ASSERT_EQ(late->convertToWorldSpaceAR({0, 0}), spot(at));
        EXPECT_EQ(pressedLook(late, spot(at)), original);
        EXPECT_EQ(late->color(), eng::Color3B::white()); // let go: its own look again

        // A tap selects it; a tap on another item takes the selection away.
        log.clear();
        selectOnClick(list);
        tap(spot(at));
        EXPECT_EQ(log, Log{"click:" + std::to_string(at)});
        EXPECT_EQ(list->getSelectedItem(), at);
        EXPECT_TRUE(KVBase::convertToKVBase(late)->isSelected());
        const int other = at == 0 ? 1 : 0;
        tap(spot(other));
        EXPECT_FALSE(KVBase::convertToKVBase(late)->isSelected());
        EXPECT_EQ(list->getSelectedItem(), other);

        // A finger that lands on it drags the list, and clicks nothing.
        log.clear();
        const Vec2 by = c.vertical ? Vec2{0, 30} : Vec2{-30, 0};
        down(1, spot(at));
        advanceMs(1000);
        move(1, spot(at) + by);
        EXPECT_FLOAT_EQ(c.vertical ? list->positionY() : list->positionX(),
                        c.vertical ? 30.0f : -30.0f);
        advanceMs(1000);
        up(1, spot(at) + by);
        EXPECT_EQ(log, Log{});

        // The selection stays with its item when one more comes before it.
        eng::Node* selected = list->getItem(other)->getContentNode();
        list->insertItem(
            0, KVScrollItem::create(box(nullptr, {300, kRow}, size), size.width, size.height));
        EXPECT_EQ(list->getSelectedItem(), other + 1);
        EXPECT_EQ(list->getItem(list->getSelectedItem())->getContentNode(), selected);
        TearDown();
        log.clear();
        stops = 0;
    }
}

TEST_F(ScrollInsertTest, AnInsertedLayerTakesItsWholeStripOfTheView) {
    auto entry = [] {
        KVLayer* layer = KVLayer::create();
        layer->setContentSize({150, 20}); // a thin strip inside a 150-point slot
        layer->setPosition(0, 390);
        return layer;
    };
    eng::RefVector<KVScrollItem> items;
    for (int i = 0; i < 2; ++i)
        items.emplace_back(KVScrollItem::create(entry(), 150, 20));
    KVHScrollLayer* list = KVHScrollLayer::create();
    list->initWithItems(items, kView, std::nullopt, false, 255, eng::Color3B::white(), true, true);
    scene->addChild(list);
    record(list);
    frames(1);
    KVLayer* late = entry();
    list->insertItem(1, KVScrollItem::create(late, 150, 20));
    frames(20);
    ASSERT_FLOAT_EQ(late->positionX(), 250);
    tap({300, 310}); // far below the strip's picture, in its slot
    tap({420, 495}); // the item pushed on
    EXPECT_EQ(log, (Log{"click:1", "click:2"}));
}

TEST_F(ScrollInsertTest, AnItemInsertedIntoALayoutListLetsTheListBeDragged) {
    // A layout list whose items the room makes clickable itself.
    KVHScrollLayer* row = KVHScrollLayer::create();
    row->setContentSize({400, 200});
    row->setPosition(100, 300);
    for (float x : {100.0f, 300.0f})
        recordClicks(box(row, {x, 100}, {180, 100}), "old");
    row->initWithSubNodes(true);
    scene->addChild(row);
    frames(1);
    KVSprite* late = box(nullptr, {0, 100}, {180, 100});
    recordClicks(late, "new");
    row->insertItem(1, KVScrollItem::create(late, 200, 200), 0);
    frames(2);
    ASSERT_EQ(late->parent(), row);
    ASSERT_FLOAT_EQ(late->positionX(), 300); // 200 + 200 / 2
    const Vec2 onLate = late->convertToWorldSpaceAR({0, 0});
    tap(onLate);
    EXPECT_EQ(log, (Log{"new:touchAble", "new:click", "new:ended"}));
    log.clear();
    // Both an old and the new item pass the finger on to the list.
    const Vec2 onOld = row->getItem(0)->getContentNode()->convertToWorldSpaceAR({0, 0});
    drag(onOld, {-50, 0}, 5, 2000);
    EXPECT_FLOAT_EQ(row->positionX(), 50);
    drag(onLate + Vec2{-50, 0}, {-50, 0}, 5, 2000);
    EXPECT_FLOAT_EQ(row->positionX(), 0);
}

// --- pages after insertions and removals ------------------------------------------------

TEST_F(ScrollInsertTest, PagesAreCountedAgainAfterEveryInsertionAndRemoval) {
    testsupport::TempDir dir;
    ASSERT_TRUE(eng::Image(20, 10).saveToFile(dir.file("dot.png")));
    ASSERT_TRUE(eng::Image(20, 10).saveToFile(dir.file("marker.png")));
    struct Case {
        const char* name;
        bool vertical;
        int items;    // before; pages of 2 items each (400 wide or 200 high)
        int turns;    // pages turned by the finger first
        int insertAt; // -1: remove instead
        int removeAt;
        float pages; // afterwards
        int page;
        Log reported;
    };
    const Case cases[] = {
        {"insert into an empty list", false, 0, 0, 0, -1, 1, 0, {}},
        {"an appended item opens a third page", false, 4, 1, 4, -1, 3, 1, {}},
        {"an item before the last page", false, 4, 1, 0, -1, 3, 1, {}},
        {"remove the only item of the last page", false, 5, 2, -1, 4, 2, 1, {"page:1:2"}},
        {"remove the first item of the page shown", false, 6, 1, -1, 2, 3, 1, {}},
        {"remove the final item of two pages", false, 3, 1, -1, 2, 1, 0, {"page:0:1"}},
        {"remove an item of an earlier page", false, 5, 2, -1, 0, 2, 1, {"page:1:2"}},
        {"remove the only item", false, 1, 0, -1, 0, 0, 0, {}},
        {"vertical: insert into an empty list", true, 0, 0, 0, -1, 1, 0, {}},
        {"vertical: remove the only item of the last page", true, 3, 1, -1, 2, 1, 0, {"page:0:1"}},
        {"vertical: an appended item opens a third page", true, 4, 1, 4, -1, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        KVScrollLayer* list = c.vertical
                                  ? static_cast<KVScrollLayer*>(verticalList(c.items, 100, true))
                                  : horizontalList(c.items, 200, true);
        KVTrackBar* dots = KVTrackBar::create();
        dots->setSpriteFile(dir.file("dot.png"), dir.file("marker.png"), 0.5f, 4);
        scene->addChild(dots);
        list->setPageChangedTrackbar(dots);
        frames(1);
        const float view = c.vertical ? 200 : 400;
        auto along = [&] { return c.vertical ? list->positionY() : -list->positionX(); };
        // A page turn forward as the player does it.
        auto turn = [&] {
            drag({300, kRow}, c.vertical ? Vec2{0, 150} : Vec2{-150, 0}, 3, 60);
            frames(30);
        };
        for (int i = 0; i < c.turns; ++i)
            turn();
        ASSERT_FLOAT_EQ(list->getCurrentPage(), float(c.turns));
        log.clear();

        int done = 0;
        if (c.insertAt >= 0) {
            KVSprite* late =
                box(nullptr, {300, kRow}, c.vertical ? eng::Size{300, 100} : eng::Size{200, 150});
            list->insertItem(
                c.insertAt,
                KVScrollItem::create(late, c.vertical ? 300 : 200, c.vertical ? 100 : 150), 0.3f,
                [&](KVScrollLayer*) { ++done; });
        } else {
            list->removeItem(c.removeAt, 0.3f, true, [&](KVScrollLayer*) { ++done; });
        }
        frames(50);
        ASSERT_EQ(done, 1);
        EXPECT_FLOAT_EQ(list->getPageCount(), c.pages);
        EXPECT_FLOAT_EQ(list->getCurrentPage(), float(c.page));
        EXPECT_FLOAT_EQ(along(), view * float(c.page));
        EXPECT_EQ(log, c.reported);
        EXPECT_EQ(dots->isVisible(), c.pages > 1);
        if (c.pages > 0) {
            EXPECT_EQ(dots->getCount(), int(c.pages));
            EXPECT_EQ(dots->getSelectedIndex(), c.page);
        }

        // Turning on goes as far as the pages now reach, and no further.
        log.clear();
        const int last = c.pages > 0 ? int(c.pages) - 1 : 0;
        const int next = std::min(c.page + 1, last);
        turn();
        EXPECT_FLOAT_EQ(list->getCurrentPage(), float(next));
        EXPECT_FLOAT_EQ(along(), view * float(next));
        if (next != c.page)
            EXPECT_EQ(log, Log{"page:" + std::to_string(next) + ":" + std::to_string(c.page)});
        else
            EXPECT_EQ(log, Log{});
        TearDown();
        log.clear();
        stops = 0;
    }
}

TEST_F(ScrollInsertTest, APausedListStillCountsItsPagesAndTellsThePageShown) {
    KVHScrollLayer* list = horizontalList(5, 200, true); // 3 pages
    frames(1);
    list->showPage(2, false, false);
    log.clear();
    list->pauseScroll();
    list->removeItem(4, 0.1f, true);
    frames(10);
    EXPECT_FLOAT_EQ(list->getPageCount(), 2);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 1);
    EXPECT_EQ(log, Log{"page:1:2"});
    list->resumeScroll();
    frames(10);
    list->showCurrPage(false);
    EXPECT_FLOAT_EQ(list->positionX(), -400);
}

} // namespace
