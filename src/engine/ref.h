#pragma once
// Reference counting for engine objects.
//
// An object starts with one reference, owned by whoever made it. `create`
// functions hand that reference to the autorelease pool, which the director
// drains at the end of every frame, so a created object lives at least until
// then and afterwards only as long as somebody retains it. Parents and
// containers retain what they hold (RefPtr, RefVector).
//
// WeakPtr watches an object without keeping it alive: it answers null once the
// object is gone, which is how look-ups and bindings survive node deletion.
#include <atomic>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace eng {

class Ref;

// Shared by an object and its weak pointers; outlives the object.
struct WeakControl {
    std::atomic<int> holders{1}; // the object itself plus every WeakPtr
    std::atomic<Ref*> object{nullptr};
    void hold() { holders.fetch_add(1, std::memory_order_relaxed); }
    void drop() {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release();
    // Hands one reference to the current thread's autorelease pool.
    Ref* autorelease();
    int referenceCount() const { return refs_.load(std::memory_order_relaxed); }

    WeakControl* weakControl();

    // Engine objects alive in the process right now (made and not yet deleted),
    // so a harness can tell that leaving a scene freed what entering it made.
    static size_t liveObjects();

  protected:
    Ref();
    virtual ~Ref();

  private:
    std::atomic<int> refs_{1};
    std::atomic<WeakControl*> weak_{nullptr};
};

// Makes an object, runs its init (any callable returning bool), and returns it
// autoreleased, or null when init fails.
template <class T, class Init>
T* createAutoreleased(T* object, Init&& init) {
    if (!object) return nullptr;
    if (!std::forward<Init>(init)(object)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The pools of one thread. The engine thread's bottom pool is drained by the
// director every frame; tests may push their own scoped pools.
class AutoreleasePool {
  public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object) { objects_.push_back(object); }
    // Releases everything added so far (objects added while draining wait for the next drain).
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

    // The innermost pool of the calling thread (a bottom pool is made on first use).
    static AutoreleasePool& current();

  private:
    std::vector<Ref*> objects_;
};

// An owning pointer: retains on copy and construction, releases on destruction.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : p_(object) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.p_) {}
    RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }

    // Takes over a reference the caller already owns (no retain).
    static RefPtr adopt(T* object) {
        RefPtr r;
        r.p_ = object;
        return r;
    }

    void reset() {
        if (T* old = std::exchange(p_, nullptr)) old->release();
    }
    void swap(RefPtr& other) noexcept { std::swap(p_, other.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

  private:
    T* p_ = nullptr;
};

template <class T>
using RefVector = std::vector<RefPtr<T>>;
template <class K, class T>
using RefMap = std::map<K, RefPtr<T>>;

// A non-owning pointer that answers null once its object is destroyed.
// Reads are safe on the thread that owns the object; engine objects live on the engine thread.
template <class T>
class WeakPtr {
  public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}
    WeakPtr(T* object) { assign(object); }
    WeakPtr(const WeakPtr& other) : c_(other.c_) {
        if (c_) c_->hold();
    }
    WeakPtr(WeakPtr&& other) noexcept : c_(std::exchange(other.c_, nullptr)) {}
    ~WeakPtr() { reset(); }

    WeakPtr& operator=(const WeakPtr& other) {
        WeakPtr(other).swap(*this);
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept {
        WeakPtr(std::move(other)).swap(*this);
        return *this;
    }
    WeakPtr& operator=(T* object) {
        WeakPtr(object).swap(*this);
        return *this;
    }

    T* get() const {
        return c_ ? static_cast<T*>(c_->object.load(std::memory_order_acquire)) : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }
    void reset() {
        if (WeakControl* old = std::exchange(c_, nullptr)) old->drop();
    }
    void swap(WeakPtr& other) noexcept { std::swap(c_, other.c_); }

  private:
    void assign(T* object) {
        if (!object) return;
        c_ = static_cast<Ref*>(object)->weakControl();
        c_->hold();
    }
    WeakControl* c_ = nullptr;
};

} // namespace eng
