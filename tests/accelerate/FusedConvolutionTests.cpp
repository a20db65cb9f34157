// The fused direct convolution against a long-double sum, for output counts
// around the kernel's vector blocks (whole blocks, single vectors, a plain
// tail) and tap counts from one to the convolvers' head; where the processor
// lacks the fused kernel, against vDSP_convD bit for bit.

#include "Accelerate.h"
#include "FusedConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

TEST(FusedConvolution, MatchesTheExactSumOrVDSPWithout)
{
    for (vDSP_Length taps : {1u, 7u, 64u, 256u})
        for (vDSP_Length n : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 128u, 200u})
        {
            SCOPED_TRACE(testing::Message() << "taps " << taps << ", n " << n);
            std::vector<double> a(n + taps), f(taps), c(n + 1, 9.0), plain(n + 1, 9.0);
            for (size_t k = 0; k < a.size(); ++k)
                a[k] = std::sin(0.37 * double(k)) + 0.01 * double(k % 11);
            for (size_t k = 0; k < f.size(); ++k)
                f[k] = std::cos(0.11 * double(k)) / double(k + 1);
            const double* lastTap = f.data() + taps - 1;
            vDSP_convD_fused(a.data(), lastTap, c.data(), n, taps);
            vDSP_convD(a.data(), 1, lastTap, -1, plain.data(), 1, n, taps);
            EXPECT_EQ(c[n], 9.0) << "wrote past the last output";
            if (!vDSP_convD_fusedActive())
            {
                EXPECT_EQ(std::memcmp(c.data(), plain.data(), n * sizeof(double)), 0);
                continue;
            }
            for (vDSP_Length k = 0; k < n; ++k)
            {
                long double exact = 0, magnitude = 0;
                for (vDSP_Length p = 0; p < taps; ++p)
                {
                    exact += (long double)a[k + p] * (long double)lastTap[-std::ptrdiff_t(p)];
                    magnitude += std::fabs((long double)a[k + p] * (long double)lastTap[-std::ptrdiff_t(p)]);
                }
                ASSERT_NEAR(c[k], double(exact), double(magnitude) * double(taps) * 0x1p-52) << k;
            }
        }
}
