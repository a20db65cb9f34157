// The aligned array: construction, copies, assignment, checked access and the
// alignment of its buffers across back-end changes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "MRVArray.h"
#include "MRVBackend.h"

namespace
{
// A null pointer passes for every alignment, since 0 % a is 0, so this check alone does not show
// that a buffer exists. The argument a must not be 0.
bool alignedTo(const void* p, unsigned a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

TEST(MRVArray, EmptyArraysOwnNothing)
{
    // A size of 0 has to win over the clear flag and the fill value: all three constructors end in
    // the same empty state.
    const MRVArray<float> a, b(0, true), c(0, 1.5f);
    for (const auto* x : {&a, &b, &c})
    {
        EXPECT_EQ(x->size(), 0u);
        EXPECT_TRUE(x->empty());
        EXPECT_EQ(x->data(), nullptr);
        EXPECT_EQ(x->begin(), x->end());
    }
}

TEST(MRVArray, SizedConstructorsClearOrFill)
{
    const MRVArray<double> zeros(8, true);
    ASSERT_EQ(zeros.size(), 8u);
    EXPECT_TRUE(alignedTo(zeros.data(), vMRV_alignment()));
    // -0.0 == 0.0 is true, so the sign bit is tested separately to prove all-zero bits.
    for (double v : zeros)
        EXPECT_TRUE(v == 0.0 && !std::signbit(v));

    const MRVArray<short> s(5, short(7));
    const MRVArray<int> i(5, -3);
    const MRVArray<char> c(5, 'x');
    const MRVArray<unsigned int> u(5, 9u);
    // 37 is no multiple of 4, 8 or 16 floats (37 = 2 * 16 + 5), so elements are left over after
    // whole vectors at each back-end's width.
    const MRVArray<float> f(37, 0.25f);
    for (unsigned k = 0; k < 5; ++k)
    {
        EXPECT_EQ(s[k], 7);
        EXPECT_EQ(i[k], -3);
        EXPECT_EQ(c[k], 'x');
        EXPECT_EQ(u[k], 9u);
    }
    for (float v : f)
        EXPECT_EQ(v, 0.25f);
}

TEST(MRVArray, CopiesAreDeep)
{
    const MRVArray<float> empty;
    const MRVArray<float> copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.empty());

    MRVArray<int> three(3, 4);
    three[1] = 5;
    const MRVArray<int> copy(three);
    ASSERT_EQ(copy.size(), 3u);
    // A shared buffer would pass the value checks too, so the pointers are compared as well.
    EXPECT_NE(copy.data(), three.data());
    EXPECT_EQ(copy[0], 4);
    EXPECT_EQ(copy[1], 5);
}

TEST(MRVArray, AssignmentReallocatesOnlyWhenSizesDiffer)
{
    MRVArray<float> eight(8, 1.0f), otherEight(8, 2.0f), four(4, 3.0f);
    // The address is taken before the assignment: with 8 elements on both sides the old buffer
    // must be reused, and pointers into it stay valid.
    float* const buffer = eight.data();
    eight = otherEight;
    EXPECT_EQ(eight.data(), buffer);
    EXPECT_EQ(eight[7], 2.0f);

    eight = four;
    EXPECT_EQ(eight.size(), 4u);
    // The comparison is with the source's buffer, not the old one, because an allocator may hand
    // out a freed address again.
    EXPECT_NE(eight.data(), four.data());
    EXPECT_EQ(eight[3], 3.0f);

    eight = MRVArray<float>();
    EXPECT_TRUE(eight.empty());
    EXPECT_EQ(eight.data(), nullptr);

    // Self-assignment must leave size and values alone; freeing the target before reading the
    // source would lose them.
    MRVArray<float>& self = four;
    four = self;
    EXPECT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], 3.0f);
}

TEST(MRVArray, AtChecksTheFullIndex)
{
    MRVArray<int> a(6, 1);
    a[5] = 42;
    EXPECT_EQ(a.at(5), 42);
    EXPECT_EQ(a.front(), a.at(0));
    EXPECT_EQ(a.back(), a.at(a.size() - 1));
    EXPECT_EQ(a.end() - a.begin(), long(a.size()));
    // 6 is the first index past the end. Cut to 32 bits, 2^32 becomes 0 and 2^32 + 5 becomes 5,
    // both valid here, so a narrowed index would be accepted.
    for (unsigned long bad : {6ul, 4294967296ul, 4294967296ul + 5})
    {
        try
        {
            (void)a.at(bad);
            ADD_FAILURE() << "index " << bad << " accepted";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "MRVArray::at() : index is out of range");
        }
        const MRVArray<int>& constant = a;
        EXPECT_THROW((void)constant.at(bad), std::out_of_range);
    }
}

TEST(MRVArray, AllocateClearAndFree)
{
    MRVArray<double> a(10, 1.0);
    // The result is 1 when nothing was allocated and 0 on success. Asking for 0 elements still
    // drops the ten held before.
    EXPECT_EQ(a.allocateArray(0), 1);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.allocateArray(5), 0);
    EXPECT_EQ(a.size(), 5u);

    MRVArray<short> s(6, short(3));
    s.clear();
    EXPECT_EQ(s.size(), 6u);
    for (short v : s)
        EXPECT_EQ(v, 0);
    s.freeArray();
    EXPECT_TRUE(s.empty());
    // On a freed array both calls must simply return; there is no buffer left to write to.
    s.clear();
    s.fill(1);
}

TEST(MRVArray, BuffersFollowTheBackendAlignmentAtAllocation)
{
    const MRVArray<float> wide(33, true);
    const float* const wideData = wide.data();
    ASSERT_TRUE(alignedTo(wideData, vMRV_alignment()));
    const unsigned loadTime = vMRV_alignment();

    ASSERT_TRUE(vMRV_vSSETestInit(5, false));
    const MRVArray<float> narrow(33, 1.0f);
    EXPECT_TRUE(alignedTo(narrow.data(), 16));
    EXPECT_EQ(wide.data(), wideData) << "an existing buffer never moves";

    ASSERT_TRUE(vMRV_wrapperReset());
    EXPECT_EQ(vMRV_alignment(), loadTime);
    // A copy takes the alignment in force when it is made, not that of its source, which was
    // allocated under the 16-byte back-end.
    MRVArray<float> again(narrow);
    EXPECT_TRUE(alignedTo(again.data(), loadTime));
    EXPECT_EQ(again[32], 1.0f);
}
} // namespace
