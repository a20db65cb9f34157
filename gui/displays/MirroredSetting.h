#pragma once
// One user setting the editor mirrors into the display: a value and its own
// changed flag, both atomic. The editor stores the value, then raises the
// flag; the render thread takes the flag with one exchange and applies the
// value at its next frame, so a burst of writes is applied once.
//
// Threads: set() on the message thread, takeChange() and get() on the render
// thread, pending() on any. Plain member of the display panel.

#include <atomic>

template <class T>
class MirroredSetting
{
public:
    explicit MirroredSetting(T initial) : mValue(initial) {}

    // Message thread: the new value, then the flag.
    void set(T value)
    {
        mValue.store(value, std::memory_order_relaxed);
        mChanged.store(true, std::memory_order_release);
    }

    T get() const { return mValue.load(std::memory_order_acquire); }

    // Render thread: whether the value changed since the last take (clears the flag).
    bool takeChange() { return mChanged.exchange(false, std::memory_order_acq_rel); }

    // Any thread: a change waits for the next frame.
    bool pending() const { return mChanged.load(std::memory_order_acquire); }

private:
    std::atomic<T> mValue;
    std::atomic<bool> mChanged{false};
};
