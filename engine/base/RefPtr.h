#pragma once
// A small owning pointer for engine internals. Whether it adopts the creation reference
// or takes a reference of its own is always said at the call site.
#include <utility>

namespace tw {

template <class T>
class RefPtr {
public:
    enum class Mode { Adopt, Retain };

    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p, Mode mode) : p_(p) {
        if (p_ && mode == Mode::Retain) p_->retain();
    }
    static RefPtr adopt(T* p) { return RefPtr(p, Mode::Adopt); }
    static RefPtr retain(T* p) { return RefPtr(p, Mode::Retain); }

    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(const RefPtr& o) {
        if (o.p_) o.p_->retain();
        reset();
        p_ = o.p_;
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace tw
