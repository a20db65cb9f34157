#pragma once
// Marks a scope as real-time for the real-time sanitizer runtime (clang 19's
// rtsan, linked into the test binary by mrv_link_rtsan). Inside the scope any
// allocation, lock or blocking system call aborts the test with a stack trace.
// Without the runtime (sanitizer builds) the scope does nothing, so a test
// whose point is the real-time check skips there, saying so.

#if defined(MRV_HAS_RTSAN)
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();
#endif

namespace mrvtest
{
class RealtimeScope
{
public:
    RealtimeScope()
    {
#if defined(MRV_HAS_RTSAN)
        __rtsan_realtime_enter();
#endif
    }
    ~RealtimeScope()
    {
#if defined(MRV_HAS_RTSAN)
        __rtsan_realtime_exit();
#endif
    }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;

    static constexpr bool active()
    {
#if defined(MRV_HAS_RTSAN)
        return true;
#else
        return false;
#endif
    }

    // Whether this build must have the runtime: every build but a sanitizer
    // build links it into the tests that ask for it (mrv_add_gtest's RTSAN);
    // the sanitizers' runtimes do not combine with it.
    static constexpr bool required()
    {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }
};
} // namespace mrvtest
