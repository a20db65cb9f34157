// Executing FFTs must be real-time safe: no allocation, lock or system call
// once the set-up exists. The real-time sanitizer aborts the test otherwise.

#include "Accelerate.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Creates a set-up, runs a caller-supplied sequence of transforms inside a RealtimeScope, then
// destroys the set-up. The test calls this for single and double precision at lengths from 2
// points up to the largest supported, passing a lambda that goes through the real and complex,
// in-place and out-of-place forms. Creation and destruction stay outside the scope because only
// execution has to be real-time safe. No numerical result is checked.
template <typename Setup, typename Split, typename Create, typename Run>
void runEveryForm(vDSP_Length log2n, Create create, Run run, void (*destroy)(Setup))
{
    using T = std::remove_pointer_t<decltype(Split::realp)>;
    const std::size_t n = std::size_t(1) << log2n;
    // Each array has n elements, which the complex transforms need; the real ones use only the
    // first n / 2.
    std::vector<T> a(n, T(0.25)), b(n, T(-0.5)), c(n), d(n);
    Split in{a.data(), b.data()}, out{c.data(), d.data()};
    Setup setup = create(log2n, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    {
        // The inner block ends the scope before destroy is called, so releasing the set-up is not
        // held to the real-time rule.
        mrvtest::RealtimeScope realtime;
        run(setup, &in, &out, log2n);
    }
    destroy(setup);
}
} // namespace

TEST(FourierRealtime, ExecutionAllocatesNothing)
{
    // Without the sanitizer runtime a pass would prove nothing, so the test reports a skip.
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    for (vDSP_Length log2n :
         {vDSP_Length(1), vDSP_Length(2), vDSP_Length(7), vDSP_Length(12), vDSP_Length(16), kFFTMaxLog2n})
    {
        SCOPED_TRACE(testing::Message() << "log2n " << log2n);
        runEveryForm<FFTSetup, DSPSplitComplex>(
            log2n, vDSP_create_fftsetup,
            [](FFTSetup s, DSPSplitComplex* in, DSPSplitComplex* out, vDSP_Length l)
            {
                vDSP_fft_zropt(s, in, 1, out, 1, out, l, kFFTDirection_Forward);
                vDSP_fft_zropt(s, out, 1, in, 1, out, l, kFFTDirection_Inverse);
                vDSP_fft_zript(s, in, 1, out, l, kFFTDirection_Forward);
                vDSP_fft_zrip(s, in, 1, l, kFFTDirection_Inverse);
                // The argument after the output stride is the work buffer. Here it is the input
                // itself, so the next calls run on whatever is left in it, which is fine as values
                // are not examined.
                vDSP_fft_zopt(s, in, 1, out, 1, in, l, kFFTDirection_Forward);
                vDSP_fft_zop(s, out, 1, in, 1, l, kFFTDirection_Inverse);
                vDSP_fft_zip(s, in, 1, l, kFFTDirection_Forward);
                vDSP_fft_zipt(s, in, 1, out, l, kFFTDirection_Inverse);
            },
            vDSP_destroy_fftsetup);
        runEveryForm<FFTSetupD, DSPDoubleSplitComplex>(
            log2n, vDSP_create_fftsetupD,
            [](FFTSetupD s, DSPDoubleSplitComplex* in, DSPDoubleSplitComplex* out, vDSP_Length l)
            {
                vDSP_fft_zroptD(s, in, 1, out, 1, out, l, kFFTDirection_Forward);
                vDSP_fft_zroptD(s, out, 1, in, 1, out, l, kFFTDirection_Inverse);
                vDSP_fft_zriptD(s, in, 1, out, l, kFFTDirection_Forward);
                vDSP_fft_zripD(s, in, 1, l, kFFTDirection_Inverse);
                vDSP_fft_zoptD(s, in, 1, out, 1, in, l, kFFTDirection_Forward);
                vDSP_fft_zopD(s, out, 1, in, 1, l, kFFTDirection_Inverse);
                vDSP_fft_zipD(s, in, 1, l, kFFTDirection_Forward);
                vDSP_fft_ziptD(s, in, 1, out, l, kFFTDirection_Inverse);
            },
            vDSP_destroy_fftsetupD);
    }
}
