/*
 * Counts live objects through an int that a small test type raises in its constructor and lowers
 * in its destructor, so a deletion shows as a number. A new object starts with one reference;
 * autorelease leaves that one to the pool, which gives it up when drained or destroyed. Strong
 * pointers and the container add references of their own, while weak pointers add none and turn
 * null. The int has to outlive the objects counting on it, so the tests declare it first.
 */
#include "engine/ref.h"

#include <gtest/gtest.h>

namespace {

struct Counted : eng::Ref {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() override { --*alive_; }
    int* alive_;
};

TEST(Ref, AutoreleasedObjectLivesUntilThePoolDrains) {
    int alive = 0;
    eng::AutoreleasePool pool;
    auto* object = new Counted(&alive);
    object->autorelease();
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(pool.contains(object));
    pool.drain();
    EXPECT_EQ(alive, 0);
}

TEST(Ref, RetainedObjectSurvivesTheDrain) {
    int alive = 0;
    eng::RefPtr<Counted> keep;
    {
        eng::AutoreleasePool pool;
        auto* object = new Counted(&alive);
        object->autorelease();
        keep = object;
        // One reference is the pool's, still to be dropped, and one is keep's.
        EXPECT_EQ(object->referenceCount(), 2);
    }
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(keep->referenceCount(), 1);
    keep.reset();
    EXPECT_EQ(alive, 0);
}

TEST(Ref, CreateAutoreleasedAnswersNullWhenInitFails) {
    int alive = 0;
    eng::AutoreleasePool pool;
    // A failed init deletes the object at once: the count is back to 0 while the pool is still
    // open.
    Counted* failed = eng::createAutoreleased(new Counted(&alive), [](Counted*) { return false; });
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(alive, 0);
    Counted* made = eng::createAutoreleased(new Counted(&alive), [](Counted*) { return true; });
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(pool.contains(made));
}

TEST(Ref, ContainersRetainWhatTheyHold) {
    int alive = 0;
    eng::RefVector<Counted> list;
    {
        eng::AutoreleasePool pool;
        // The list is declared outside the pool's scope, so after the pool has gone its references
        // alone keep the three objects alive.
        for (int i = 0; i < 3; ++i)
            list.push_back(static_cast<Counted*>((new Counted(&alive))->autorelease()));
    }
    EXPECT_EQ(alive, 3);
    list.erase(list.begin());
    EXPECT_EQ(alive, 2);
    list.clear();
    EXPECT_EQ(alive, 0);
}

TEST(Ref, WeakPointerAnswersNullOnceTheObjectIsGone) {
    int alive = 0;
    auto* object = new Counted(&alive);
    eng::WeakPtr<Counted> weak(object);
    eng::WeakPtr<Counted> copy = weak;
    EXPECT_EQ(weak.get(), object);
    object->release();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_TRUE(copy.expired());
}

TEST(Ref, WeakPointerIsNullInsideTheObjectsOwnDestructor) {
    struct Watcher : eng::Ref {
        eng::WeakPtr<Watcher>* self = nullptr;
        bool* sawNull = nullptr;
        // A derived destructor body runs before the base one, so weak pointers have to be cleared
        // before destruction starts; clearing them in the base destructor would be too late for
        // this check.
        ~Watcher() override { *sawNull = self->get() == nullptr; }
    };
    bool sawNull = false;
    auto* w = new Watcher;
    eng::WeakPtr<Watcher> weak(w);
    w->self = &weak;
    w->sawNull = &sawNull;
    w->release();
    EXPECT_TRUE(sawNull);
}

TEST(Ref, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    struct Chain : eng::Ref {
        int* alive;
        explicit Chain(int* a) : alive(a) { ++*alive; }
        ~Chain() override {
            --*alive;
            (new Counted(alive))->autorelease();
        }
    };
    int alive = 0;
    eng::AutoreleasePool pool;
    (new Chain(&alive))->autorelease();
    pool.drain();
    // Chain lowered the count to 0 and its replacement raised it to 1. The replacement sits in the
    // pool until the second drain.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(pool.size(), 1u);
    pool.drain();
    EXPECT_EQ(alive, 0);
}

} // namespace

namespace {

TEST(Ref, LiveObjectsCountsWhatIsMadeAndNotYetDeleted) {
    int alive = 0;
    // Taken as a baseline, because other objects may be alive already.
    const size_t before = eng::Ref::liveObjects();
    {
        // adopt takes over the first reference without adding another, so one reset is enough to
        // delete.
        eng::RefPtr<Counted> a = eng::RefPtr<Counted>::adopt(new Counted(&alive));
        eng::RefPtr<Counted> b = eng::RefPtr<Counted>::adopt(new Counted(&alive));
        EXPECT_EQ(eng::Ref::liveObjects(), before + 2);
        b.reset();
        EXPECT_EQ(eng::Ref::liveObjects(), before + 1);
    }
    EXPECT_EQ(eng::Ref::liveObjects(), before);
    EXPECT_EQ(alive, 0);
}

} // namespace
