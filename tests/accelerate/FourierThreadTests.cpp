// Set-ups created, run and destroyed on four threads at once: FFTW's planner
// is shared process state, so creation and destruction must be serialised
// while execution on distinct set-ups runs freely.

#include "Accelerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Real and complex round trips through a fresh set-up; returns the worst
// error against the stated factors 2N (real) and N (complex).
double roundTrips(vDSP_Length log2n, unsigned seed)
{
    const std::size_t n = std::size_t(1) << log2n, h = n / 2;
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k)
        x[k] = std::sin(0.37 * double(k + seed));

    double worst = 0;
    {
        FFTSetupD setup = vDSP_create_fftsetupD(log2n, kFFTRadix2);
        std::vector<double> re(h), im(h);
        DSPDoubleSplitComplex z{re.data(), im.data()};
        vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(x.data()), 2, &z, 1, h);
        vDSP_fft_zripD(setup, &z, 1, log2n, kFFTDirection_Forward);
        vDSP_fft_zripD(setup, &z, 1, log2n, kFFTDirection_Inverse);
        for (std::size_t k = 0; k < h; ++k)
            worst =
                std::max({worst, std::fabs(re[k] / (2.0 * n) - x[2 * k]), std::fabs(im[k] / (2.0 * n) - x[2 * k + 1])});
        vDSP_destroy_fftsetupD(setup);
    }
    {
        FFTSetup setup = vDSP_create_fftsetup(log2n, kFFTRadix2);
        std::vector<float> re(x.begin(), x.end()), im(n, 0.5f), outRe(n), outIm(n);
        DSPSplitComplex in{re.data(), im.data()}, out{outRe.data(), outIm.data()};
        vDSP_fft_zop(setup, &in, 1, &out, 1, log2n, kFFTDirection_Forward);
        vDSP_fft_zip(setup, &out, 1, log2n, kFFTDirection_Inverse);
        for (std::size_t k = 0; k < n; ++k)
            worst = std::max({worst, std::fabs(outRe[k] / double(n) - re[k]), std::fabs(outIm[k] / double(n) - 0.5)});
        vDSP_destroy_fftsetup(setup);
    }
    return worst;
}
} // namespace

TEST(FourierThreads, FourThreadsCreateAndRunSetupsAtOnce)
{
    constexpr int threads = 4;
    std::vector<double> worst(threads, 0.0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [t, &worst]
            {
                for (int round = 0; round < 8; ++round)
                    for (vDSP_Length log2n : {vDSP_Length(3), vDSP_Length(9), vDSP_Length(12)})
                        worst[t] =
                            std::max(worst[t], roundTrips(log2n + vDSP_Length(t % 2), unsigned(t * 100 + round)));
            });
    for (std::thread& t : pool)
        t.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_LT(worst[t], 1e-5) << "thread " << t;
}
