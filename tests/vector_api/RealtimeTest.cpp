// What the audio thread calls must not allocate, lock or block: FFT execution,
// biquad filtering and bookkeeping, and the API's platform and composite paths.

#include <gtest/gtest.h>

#include <vector>

#include "MRVBiquadCascade.h"
#include "MRVFFT.h"
#include "MRVVectorAPI.h"
#include "RealtimeSanitizer.h"

using mrvtest::RealtimeScope;

TEST(VectorApiRealtime, FftExecutionAllocatesNothing)
{
    // Without the sanitizer runtime the scope would have nothing to report and a pass would prove
    // nothing, so the test skips visibly.
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    const unsigned int n = 4096;
    vMRV_FFT::Fwd_RtoC<float> fr(n);
    vMRV_FFT::Inv_CtoR<float> ir(n);
    vMRV_FFT::Fwd_CtoC<double> fc(n);
    vMRV_FFT::Inv_CtoC<double> ic(n);
    std::vector<float> x(n, 0.25f), re(n / 2), im(n / 2);
    std::vector<double> zr(n, 1.0), zi(n, 0.0), outRe(n), outIm(n);
    {
        RealtimeScope realtime;
        fr.execute(x.data(), re.data(), im.data());
        // Overwrites re and im with X/N: for a constant 0.25 over 4096 samples, bin 0 goes from
        // 1024 to 0.25.
        fr.executeTrue(x.data(), re.data(), im.data());
        // Leaves its result in the plan's mSplit, so re and im still hold X/N for the inverses.
        fr.execute(x.data());
        ir.execute(re.data(), im.data(), x.data());
        // Must follow the scaled inverse, which leaves 0.25/4096 in x; the unnormalised sum writes
        // 0.25 back for the check.
        ir.executeRaw(re.data(), im.data(), x.data());
        fc.executeTrue(zr.data(), zi.data(), outRe.data(), outIm.data());
        ic.execute(outRe.data(), outIm.data(), zr.data(), zi.data());
    }
    EXPECT_NEAR(x[7], 0.25f, 1e-6); // raw inverse of the true-scaled spectrum
}

TEST(VectorApiRealtime, BiquadFilteringAndEqualCapacityAssignmentAllocateNothing)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    // Equal capacities give a and b arrays of the same size, so MRVArray's assignment copies in
    // place instead of reallocating.
    vMRV_biquad::Vectorized<double> a(4), b(4);
    double coefficients[10] = {0.5, 0.1, 0.0, -0.2, 0.05, 1, 0, 0, 0, 0};
    std::vector<double> x(256, 1.0);
    {
        RealtimeScope realtime;
        a.setCoefficients(2, coefficients);
        a.process(x.data(), 256);
        a.processSample(x.data());
        b = a;
        b.copyDelays(a);
        // Shrinks a to one section after b was copied from it; b must still report two.
        a.setCoefficients(1, coefficients);
        a.clear();
    }
    EXPECT_EQ(b.mNumSections, 2u);
}

TEST(VectorApiRealtime, PlatformAndCompositePathsAllocateNothing)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    std::vector<float> a(64, 0.5f), b(64, 2.0f), out(64), work(64);
    float result = 0, threshold = 0.1f, range = 1;
    int index = 0;
    {
        RealtimeScope realtime;
        vMRV_vAmpToDecibels(a.data(), out.data(), 64);
        vMRV_vButterworthResp(1000.0f, 2.0f, false, b.data(), out.data(), 64);
        vMRV_vClipMirror(a.data(), out.data(), 64);
        vMRV_vCartToPolar(a.data(), b.data(), out.data(), work.data(), 64);
        vMRV_vWrapGreaterThan(a.data(), &threshold, &range, work.data(), 64);
        // All 64 values of b tie at 2.0, so asking for the last maximum must give index 63.
        vMRV_maxIndex(b.data(), &result, &index, vMRV_Index_Last, 64);
        vMRV_vTabi(a.data(), MRVRange<float>{0, 1}, MRVRange<float>{0, 63}, b.data(), 64, out.data(), 64);
        vMRV_zvMulAdd(a.data(), b.data(), a.data(), b.data(), out.data(), work.data(), 64, true);
        // Puts a[0] in out[3]. The shift must stay below 64 for anything to be written, and out
        // must not be a.
        vMRV_vCircShift(a.data(), 3, out.data(), 64);
        vMRV_vHann(out.data(), 64, vMRV_vHann_UnityGain);
        vMRV_pause(); // a spin-wait hint: never a sleep, a lock or a call into the kernel
    }
    EXPECT_EQ(index, 63);
}
