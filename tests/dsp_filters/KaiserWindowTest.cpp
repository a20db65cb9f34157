// Kaiser window against the library's own Bessel function of the first kind.

#include "MRVKaiserWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(KaiserWindow, BesselI0MatchesStandardLibrary)
{
    for (double x : {0.0, 0.5, 1.0, 3.0, 8.0, 13.5, 20.0})
        EXPECT_NEAR(static_cast<double>(besselI0(x)) / std::cyl_bessel_i(0.0, x), 1.0, 4e-15) << x;
}

TEST(KaiserWindow, CountTwo)
{
    const double beta = 7.5;
    const double edge = 1.0 / std::cyl_bessel_i(0.0, beta);
    double full[2], half[2];
    kaiserWindow(full, 2, false, beta);
    kaiserWindow(half, 2, true, beta);
    EXPECT_NEAR(full[0], edge, 1e-15);
    EXPECT_NEAR(full[1], edge, 1e-15);
    EXPECT_DOUBLE_EQ(half[0], 1.0);
    EXPECT_NEAR(half[1], edge, 1e-15);
}

TEST(KaiserWindow, BetaZeroIsRectangular)
{
    std::vector<double> w(17);
    for (bool half : {false, true})
    {
        kaiserWindow(w.data(), 17, half, 0.0);
        for (double v : w)
        {
            EXPECT_EQ(v, 1.0);
        }
    }
}

TEST(KaiserWindow, FullFormIsSymmetricAndMatchesClosedForm)
{
    for (unsigned count : {3u, 8u, 101u, 1024u})
    {
        const double beta = 9.0;
        const double m = count - 1;
        std::vector<double> w(count);
        kaiserWindow(w.data(), count, false, beta);
        for (unsigned i = 0; i < count; ++i)
        {
            EXPECT_EQ(w[i], w[count - 1 - i]) << count << " " << i;
            const double t = 2.0 * i / m - 1.0;
            const double expected = std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - t * t))) /
                                    std::cyl_bessel_i(0.0, beta);
            EXPECT_NEAR(w[i], expected, 1e-12) << count << " " << i;
        }
        if (count % 2 == 1)
        {
            EXPECT_EQ(w[count / 2], 1.0);
        }
    }
}

TEST(KaiserWindow, HalfFormFallsFromCentreToEdge)
{
    const unsigned count = 64;
    const double beta = 5.0;
    std::vector<double> w(count);
    kaiserWindow(w.data(), count, true, beta);
    for (unsigned j = 0; j < count; ++j)
    {
        const double r = static_cast<double>(j) / (count - 1);
        EXPECT_NEAR(w[j], std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / std::cyl_bessel_i(0.0, beta), 1e-12);
        if (j > 0)
        {
            EXPECT_LT(w[j], w[j - 1]);
        }
    }
}
