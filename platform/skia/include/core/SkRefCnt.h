// Reference counting for the layer's shared objects (shaders, effects,
// typefaces, data, surfaces). The count is atomic, so an object may be shared
// between threads; the object itself is not made thread-safe by it.
// sk_sp<T> owns one reference and releases it when destroyed or reset.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

// Base of objects deleted through a virtual destructor when the last reference goes.
class SkRefCnt {
public:
    SkRefCnt() = default;
    SkRefCnt(const SkRefCnt&) = delete;
    SkRefCnt& operator=(const SkRefCnt&) = delete;
    virtual ~SkRefCnt() = default;

    bool unique() const { return fRefCnt.load(std::memory_order_acquire) == 1; }
    void ref() const { fRefCnt.fetch_add(1, std::memory_order_relaxed); }
    void unref() const {
        if (fRefCnt.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    mutable std::atomic<int> fRefCnt{1};
};

// The same without a virtual table: Derived is deleted as itself.
template <typename Derived>
class SkNVRefCnt {
public:
    SkNVRefCnt() = default;
    SkNVRefCnt(const SkNVRefCnt&) = delete;
    SkNVRefCnt& operator=(const SkNVRefCnt&) = delete;

    bool unique() const { return fRefCnt.load(std::memory_order_acquire) == 1; }
    void ref() const { fRefCnt.fetch_add(1, std::memory_order_relaxed); }
    void unref() const {
        if (fRefCnt.fetch_sub(1, std::memory_order_acq_rel) == 1) delete static_cast<const Derived*>(this);
    }

protected:
    ~SkNVRefCnt() = default;

private:
    mutable std::atomic<int> fRefCnt{1};
};

template <typename T>
T* SkSafeRef(T* obj) {
    if (obj) obj->ref();
    return obj;
}

template <typename T>
void SkSafeUnref(T* obj) {
    if (obj) obj->unref();
}

template <typename T>
class sk_sp {
public:
    using element_type = T;

    constexpr sk_sp() = default;
    constexpr sk_sp(std::nullptr_t) {}
    // Adopts the reference the caller holds.
    explicit sk_sp(T* obj) : fPtr(obj) {}
    sk_sp(const sk_sp& that) : fPtr(SkSafeRef(that.get())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp(const sk_sp<U>& that) : fPtr(SkSafeRef(that.get())) {}
    sk_sp(sk_sp&& that) noexcept : fPtr(that.release()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp(sk_sp<U>&& that) noexcept : fPtr(that.release()) {}
    ~sk_sp() { SkSafeUnref(fPtr); }

    sk_sp& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    sk_sp& operator=(const sk_sp& that) {
        if (this != &that) reset(SkSafeRef(that.get()));
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp& operator=(const sk_sp<U>& that) {
        reset(SkSafeRef(that.get()));
        return *this;
    }
    sk_sp& operator=(sk_sp&& that) noexcept {
        reset(that.release());
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp& operator=(sk_sp<U>&& that) noexcept {
        reset(that.release());
        return *this;
    }

    T& operator*() const { return *fPtr; }
    T* operator->() const { return fPtr; }
    T* get() const { return fPtr; }
    explicit operator bool() const { return fPtr != nullptr; }

    // Drops the held reference and adopts obj's.
    void reset(T* obj = nullptr) {
        T* old = std::exchange(fPtr, obj);
        SkSafeUnref(old);
    }
    // Hands the reference to the caller.
    [[nodiscard]] T* release() { return std::exchange(fPtr, nullptr); }
    void swap(sk_sp& that) noexcept { std::swap(fPtr, that.fPtr); }

private:
    T* fPtr = nullptr;
};

template <typename T, typename U>
bool operator==(const sk_sp<T>& a, const sk_sp<U>& b) {
    return a.get() == b.get();
}
template <typename T>
bool operator==(const sk_sp<T>& a, std::nullptr_t) {
    return !a;
}

template <typename T, typename... Args>
sk_sp<T> sk_make_sp(Args&&... args) {
    return sk_sp<T>(new T(std::forward<Args>(args)...));
}

// A new reference to obj (which the caller keeps its own reference to).
template <typename T>
sk_sp<T> sk_ref_sp(T* obj) {
    return sk_sp<T>(SkSafeRef(obj));
}
template <typename T>
sk_sp<T> sk_ref_sp(const T* obj) {
    return sk_sp<T>(const_cast<T*>(SkSafeRef(obj)));
}
