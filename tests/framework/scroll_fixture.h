#pragma once
// Shared set-up of the scroll layer tests: lists of plain boxes over one view
// in the scene, a recorder of item clicks, page changes and stops, and a
// finger that drags in even steps on the fixed clock.
#include "framework/kv_scroll_layer.h"
#include "framework_fixture.h"

#include <string>

namespace scrolltest {

using eng::Vec2;

// The view of the test lists, in the scene's space: x 100..500, y 300..500.
constexpr eng::Rect kView{100, 300, 400, 200};
constexpr float kRow = 400; // the items' y, inside the view

class ScrollFixture : public frameworktest::FrameworkTest {
  protected:
    // n boxes of `width` x 150 in a horizontal list over kView, in the scene.
    KVHScrollLayer* horizontalList(int n, float width = 200, bool pageMode = false) {
        KVHScrollLayer* list = KVHScrollLayer::create();
        list->setPageMode(pageMode);
        list->initWithItems(boxes(n, width, 150), kView);
        scene->addChild(list); // shows its first page (a stop of its own)
        record(list);
        return list;
    }
    // n boxes of 300 x `height` in a vertical list over kView, in the scene.
    KVVScrollLayer* verticalList(int n, float height = 100, bool pageMode = false) {
        KVVScrollLayer* list = KVVScrollLayer::create();
        list->setPageMode(pageMode);
        list->initWithItems(boxes(n, 300, height), kView);
        scene->addChild(list); // shows its first page (a stop of its own)
        record(list);
        return list;
    }
    eng::RefVector<KVScrollItem> boxes(int n, float width, float height) {
        eng::RefVector<KVScrollItem> items;
        for (int i = 0; i < n; ++i)
            items.emplace_back(
                KVScrollItem::create(box(nullptr, {300, kRow}, {width, height}), width, height));
        return items;
    }
    // Logs item clicks ("click:<tag>"), page changes ("page:<new>:<old>") and stops.
    void record(KVScrollLayer* list) {
        list->setOnItemClick([this](eng::Node* n, KVTouchEvent*) {
            log.push_back("click:" + std::to_string(n->tag()));
        });
        list->setOnPageChange([this](eng::Node*, int now, int before) {
            log.push_back("page:" + std::to_string(now) + ":" + std::to_string(before));
        });
        list->setOnScrollStoped([this](KVScrollLayer*) { ++stops; });
    }
    // A finger from `from` by `by` in `steps` equal moves, `ms` in all, then lifted.
    void drag(Vec2 from, Vec2 by, int steps, int64_t ms) {
        down(1, from);
        for (int i = 1; i <= steps; ++i) {
            advanceMs(ms * i / steps - ms * (i - 1) / steps);
            move(1, from + by * (float(i) / float(steps)));
        }
        up(1, from + by);
    }

    int stops = 0;
};

} // namespace scrolltest
