// The generated air curve: its anchor rows, its extrema and its monotonic fall.
#include "MRVAirTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct Row
{
    unsigned entry;
    double db;
};

constexpr Row kRows[] = {
    {0, 0.0},          {4, -0.0001},      {9, -0.1373},      {17, -0.4514},     {43, -1.0952},
    {85, -1.345},      {171, -1.4053},    {256, -1.502},     {338, -1.5563},    {474, -1.4944},
    {512, -1.522},     {683, -1.7537},    {853, -2.0403},    {1024, -2.7222},   {1195, -3.8841},
    {1365, -5.8551},   {1536, -9.3881},   {1706, -16.7264},  {1877, -33.0915},  {2048, -38.3215},
    {2219, -41.105},   {2560, -44.4687},  {3028, -45.0},
};
} // namespace

TEST(AirTable, ReproducesEveryAnchorRow)
{
    // Ties the size to the last anchor row, entry 3028, so a table of another length stops the
    // build.
    static_assert(kMRVAirTableSize == 3029);
    for (const Row& row : kRows)
        EXPECT_NEAR(kMRVAirTable[row.entry], row.db, 5e-9) << "entry " << row.entry;
    // The last entry lies 3028 steps from 0 Hz, which makes the step 11.71875 Hz.
    EXPECT_DOUBLE_EQ(kMRVAirTableStepHz * (kMRVAirTableSize - 1), 35484.375);
}

// Entries 1 to 3 are too small for four decimals and get a bound of their own; from entry 4 on, a
// value such as -0.1373 times 1e4 has to be a whole number, here -1373.
TEST(AirTable, OnsetIsTinyAndValuesCarryFourDecimals)
{
    for (unsigned i = 1; i < 4; ++i)
    {
        EXPECT_LT(std::abs(kMRVAirTable[i]), 2e-7) << i;
        EXPECT_LE(kMRVAirTable[i], 0.0) << i;
    }
    for (unsigned i = 4; i < kMRVAirTableSize; ++i)
    {
        const double scaled = kMRVAirTable[i] * 1e4;
        EXPECT_NEAR(scaled, std::round(scaled), 1e-6) << i;
    }
}

TEST(AirTable, LocalMinimumThenLocalMaximumThenMonotonicFall)
{
    const double* t = kMRVAirTable;
    // Falling from 0 dB to the minimum at 3960.9 Hz.
    for (unsigned i = 0; i < 338; ++i)
        EXPECT_GE(t[i], t[i + 1]) << i;
    // The end is exclusive, so the search takes in entry 474. Values are compared, not positions,
    // so a tie would pass.
    EXPECT_EQ(*std::min_element(t, t + 475), t[338]);
    // Rising to the maximum at 5554.7 Hz.
    for (unsigned i = 338; i < 474; ++i)
        EXPECT_LE(t[i], t[i + 1]) << i;
    EXPECT_EQ(*std::max_element(t + 338, t + kMRVAirTableSize), t[474]);
    // Then never rising again, down to -45 dB.
    for (unsigned i = 474; i + 1 < kMRVAirTableSize; ++i)
        EXPECT_GE(t[i], t[i + 1]) << i;
    // The entry before the last must already be within 0.01 dB of the floor, so the curve has no
    // jump at its end.
    EXPECT_LT(t[kMRVAirTableSize - 2], -44.99);
}
