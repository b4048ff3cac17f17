#pragma once
// A pointer-sized shared handle for immutable objects that carry their own count. The cell
// store keeps one per cell, so it must stay 8 bytes (a std::shared_ptr is 16). Not atomic:
// the engine runs on one thread.

#include <cstdint>
#include <utility>

namespace cellora {

class RefCounted {
  public:
    RefCounted() = default;
    RefCounted(const RefCounted&) : refs_(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }

  private:
    template <typename T>
    friend class SharedRef;
    mutable uint32_t refs_ = 0;
};

template <typename T>
class SharedRef {
  public:
    SharedRef() noexcept = default;
    SharedRef(std::nullptr_t) noexcept {}
    explicit SharedRef(const T* p) noexcept : p_(p) { retain(); }
    SharedRef(const SharedRef& o) noexcept : p_(o.p_) { retain(); }
    SharedRef(SharedRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    SharedRef& operator=(SharedRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~SharedRef() { release(); }

    const T* get() const noexcept { return p_; }
    const T* operator->() const noexcept { return p_; }
    const T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    friend bool operator==(const SharedRef& a, const SharedRef& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const SharedRef& a, std::nullptr_t) noexcept { return !a.p_; }

    template <typename... A>
    static SharedRef make(A&&... args) {
        return SharedRef(new T(std::forward<A>(args)...));
    }

  private:
    void retain() noexcept {
        if (p_) ++p_->refs_;
    }
    void release() noexcept {
        if (p_ && --p_->refs_ == 0) delete p_;
        p_ = nullptr;
    }
    const T* p_ = nullptr;
};

}  // namespace cellora
