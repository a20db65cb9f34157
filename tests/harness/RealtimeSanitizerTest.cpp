// The real-time checks of every later suite rely on the sanitizer runtime
// catching what it should; prove it does with g++-built code.
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
TEST(RealtimeSanitizer, LetsPlainArithmeticRun)
{
    // Without the runtime nothing would be checked, so a pass here would prove nothing; the test
    // is skipped instead.
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    float buffer[64] = {};
    {
        mrvtest::RealtimeScope realtime;
        for (int i = 0; i < 64; ++i)
            buffer[i] = std::sin(0.1f * float(i));
    }
    // Checked after the scope has closed, so the assertion's own work is not held to real-time
    // rules. Element 10 was computed from 0.1f * 10, hence sin(1).
    EXPECT_NEAR(buffer[10], std::sin(1.0f), 1e-6f);
}

TEST(RealtimeSanitizerDeathTest, AbortsOnAllocationAndLocking)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    // This style runs each death test's child by starting the test binary afresh, so it does not
    // inherit threads or locks mid-use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    EXPECT_DEATH(
        {
            mrvtest::RealtimeScope realtime;
            auto v = std::make_unique<std::vector<int>>(100);
            v->at(0) = 1;
        },
        "Real-time violation");

    // The mutex is set up before the scope opens and nobody else holds it, so the uncontended lock
    // itself must trigger the report.
    EXPECT_DEATH(
        {
            static std::mutex m;
            mrvtest::RealtimeScope realtime;
            std::lock_guard<std::mutex> lock(m);
        },
        "Real-time violation");
}
} // namespace
