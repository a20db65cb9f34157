// Set-ups created, run and destroyed on four threads at once: FFTW's planner
// is shared process state, so creation and destruction must be serialised
// while execution on distinct set-ups runs freely, also against another user
// of the same FFTW in the process that does not know our lock.

#include "Accelerate.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>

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
        pool.emplace_back([t, &worst] {
            for (int round = 0; round < 8; ++round)
                for (vDSP_Length log2n : {vDSP_Length(3), vDSP_Length(9), vDSP_Length(12)})
                    worst[t] = std::max(worst[t], roundTrips(log2n + vDSP_Length(t % 2), unsigned(t * 100 + round)));
        });
    for (std::thread& t : pool)
        t.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_LT(worst[t], 1e-5) << "thread " << t;
}

// The host, another plug-in or this plug-in's other format (a library of its
// own with a lock of its own) plans and destroys FFTW plans while set-ups are
// made here: FFTW's planner lock, installed with our first plan, must keep
// both sides' plans whole (unserialised, the planner's shared tables tear and
// a host died in the planner).
TEST(FourierThreads, SetUpsAreMadeWhileAnotherFftwUserPlansWithoutOurLock)
{
    EXPECT_LT(roundTrips(4, 1), 1e-5) << "the first set-up";
    std::atomic<bool> stop{false};
    std::atomic<int> otherFailures{0}, otherPlans{0};
    std::thread other([&] {
        std::vector<double> in(4096, 1.0);
        std::vector<fftw_complex> out(2049);
        std::vector<float> inF(4096, 1.0f);
        std::vector<fftwf_complex> outF(2049);
        while (!stop.load())
            for (int n : {64, 1000, 4096})
            {
                fftw_plan p = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
                fftwf_plan pf = fftwf_plan_dft_r2c_1d(n, inF.data(), outF.data(), FFTW_ESTIMATE);
                if (p == nullptr || pf == nullptr)
                    otherFailures.fetch_add(1);
                else
                {
                    fftw_execute(p);
                    fftwf_execute(pf);
                    // A constant input has only its sum in bin 0.
                    if (std::fabs(out[0][0] - n) > 1e-9 || std::fabs(outF[0][0] - float(n)) > 1e-3f)
                        otherFailures.fetch_add(1);
                }
                fftw_destroy_plan(p);
                fftwf_destroy_plan(pf);
                otherPlans.fetch_add(1);
            }
    });
    double worst = 0;
    for (int round = 0; round < 40; ++round)
        for (vDSP_Length log2n : {vDSP_Length(3), vDSP_Length(10), vDSP_Length(13)})
            worst = std::max(worst, roundTrips(log2n, unsigned(round)));
    stop = true;
    other.join();
    EXPECT_LT(worst, 1e-5);
    EXPECT_GT(otherPlans.load(), 0);
    EXPECT_EQ(otherFailures.load(), 0);
}
