// FFT set-ups against a naive DFT: packed layouts, scale factors, in-place and
// out-of-place forms, unaligned arrays and the set-up's lifecycle.

#include "Accelerate.h"
#include "Reference.h"

#include <gtest/gtest.h>

#include <cstring>

using mrvtest::Spectrum;

namespace
{
// Tests the split-complex transforms in both precisions against a naive DFT, round trips and a
// known cosine. The typed tests reach the C functions through Api, which gives the float and
// double versions common names; it has no general definition, so another type fails to compile.
// SetupHandle owns a set-up for the length of a scope, and SplitBuffer owns the arrays whose raw
// pointers are passed to the calls.
template <typename T>
struct Api;

// Every wrapper uses stride 1, and the forms that take a work buffer get the output array for it.
// Tests that need other strides call the C functions directly.
template <>
struct Api<float>
{
    using Setup = FFTSetup;
    using Split = DSPSplitComplex;
    // About 84 times the float epsilon of 1.2e-7, which leaves room for rounding to build up over
    // the stages.
    static constexpr long double tolerance = 1e-5L;
    static Setup create(vDSP_Length log2n) { return vDSP_create_fftsetup(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetup(s); }
    static void zript(Setup s, Split* c, vDSP_Length l, FFTDirection d) { vDSP_fft_zript(s, c, 1, c, l, d); }
    static void zropt(Setup s, Split* a, Split* c, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zropt(s, a, 1, c, 1, c, l, d);
    }
    static void zopt(Setup s, Split* a, Split* c, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zopt(s, a, 1, c, 1, c, l, d);
    }
    static void zip(Setup s, Split* c, vDSP_Length l, FFTDirection d) { vDSP_fft_zip(s, c, 1, l, d); }
};

// Must offer the same member names and argument order as the float version, since each typed test
// is compiled against both.
template <>
struct Api<double>
{
    using Setup = FFTSetupD;
    using Split = DSPDoubleSplitComplex;
    static constexpr long double tolerance = 1e-12L;
    static Setup create(vDSP_Length log2n) { return vDSP_create_fftsetupD(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetupD(s); }
    static void zript(Setup s, Split* c, vDSP_Length l, FFTDirection d) { vDSP_fft_zriptD(s, c, 1, c, l, d); }
    static void zropt(Setup s, Split* a, Split* c, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zroptD(s, a, 1, c, 1, c, l, d);
    }
    static void zopt(Setup s, Split* a, Split* c, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zoptD(s, a, 1, c, 1, c, l, d);
    }
    static void zip(Setup s, Split* c, vDSP_Length l, FFTDirection d) { vDSP_fft_zipD(s, c, 1, l, d); }
};

// Split arrays that can be placed one element off FFTW's SIMD alignment.
template <typename T>
struct SplitBuffer
{
    // The sizes use the constructor's parameter, not the member of the same name, so it does no
    // harm that the member is initialised after the vectors.
    SplitBuffer(std::size_t n, std::size_t offset) : re(n + offset), im(n + offset), offset(offset) {}
    // The pointers refer to this buffer's own vectors. They stay valid only while it lives and its
    // vectors are not reallocated, so take the split after any assignment to the buffer.
    typename Api<T>::Split split() { return {re.data() + offset, im.data() + offset}; }
    // Index k is logical: with offset 1, r(0) is re[1], the same element that split().realp points
    // to.
    T& r(std::size_t k) { return re[k + offset]; }
    T& i(std::size_t k) { return im[k + offset]; }
    std::vector<T> re, im;
    std::size_t offset;
};

template <typename T>
struct SetupHandle
{
    // A handle owns its set-up and the destructor releases it, also when an ASSERT leaves the test
    // early. Don't copy one, as both copies would destroy the same set-up.
    explicit SetupHandle(vDSP_Length log2n) : setup(Api<T>::create(log2n)) {}
    ~SetupHandle() { Api<T>::destroy(setup); }
    typename Api<T>::Setup setup;
};

// The packed half spectrum of a buffer, as H + 1 bins (DC … Nyquist), divided by scale.
template <typename T>
Spectrum unpack(SplitBuffer<T>& b, std::size_t h, long double scale)
{
    // The h packed slots hold h + 1 bins because DC and Nyquist are both real and share slot 0.
    // With h = 1 the loop below does not run, and both bins come from that slot.
    Spectrum s(h + 1);
    s[0] = b.r(0) / scale;
    s[h] = b.i(0) / scale;
    for (std::size_t k = 1; k < h; ++k)
        s[k] = std::complex<long double>(b.r(k), b.i(k)) / scale;
    return s;
}

template <typename T>
class FourierTest : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FourierTest, Precisions);
} // namespace

// Forward real transform, in place and out of place, for N = 2 … 4096 and on
// arrays with and without FFTW's alignment: twice the DFT, DC in re[0], Nyquist in im[0].
TYPED_TEST(FourierTest, RealForwardIsTwiceTheDftPacked)
{
    using T = TypeParam;
    for (vDSP_Length log2n = 1; log2n <= 12; ++log2n)
        for (std::size_t offset : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "log2n " << log2n << " offset " << offset);
            const std::size_t n = std::size_t(1) << log2n, h = n / 2;
            const std::vector<T> x = mrvtest::randomSignal<T>(n, unsigned(log2n));
            const Spectrum want = mrvtest::naiveDft(x, std::vector<T>(n, T(0)), -1);
            // Bins above h are conjugates of those below for real input, so only the first h + 1
            // are compared: 5 of 8 for n = 8.
            const Spectrum half(want.begin(), want.begin() + long(h + 1));
            SetupHandle<T> fft(log2n);
            ASSERT_NE(fft.setup, nullptr);

            SplitBuffer<T> in(h, offset), out(h, offset);
            auto inSplit = in.split(), outSplit = out.split();
            for (std::size_t k = 0; k < h; ++k)
            {
                // Even samples go to the real parts and odd ones to the imaginary parts, the
                // packing the real transform expects.
                in.r(k) = x[2 * k];
                in.i(k) = x[2 * k + 1];
            }
            const SplitBuffer<T> original = in;
            Api<T>::zropt(fft.setup, &inSplit, &outSplit, log2n, kFFTDirection_Forward);
            // Dividing by 2 removes the factor that the forward real transform adds to the DFT.
            EXPECT_LT(mrvtest::relativeError(unpack(out, h, 2), half), Api<T>::tolerance);
            // Whole vectors are compared, so the unused leading element at offset 1 is covered as
            // well.
            EXPECT_EQ(in.re, original.re);
            EXPECT_EQ(in.im, original.im);

            // Runs last because it overwrites the input, which the previous checks have just shown
            // to be intact. The result must match the out-of-place one exactly, not just within
            // the tolerance.
            Api<T>::zript(fft.setup, &inSplit, log2n, kFFTDirection_Forward);
            EXPECT_EQ(in.re, out.re);
            EXPECT_EQ(in.im, out.im);
        }
}

// Inverse real transform of an arbitrary packed spectrum Y: the unnormalised
// sum over the Hermitian extension, which is N·x when Y is the DFT of x.
TYPED_TEST(FourierTest, RealInverseIsTheUnnormalisedHermitianSum)
{
    using T = TypeParam;
    for (vDSP_Length log2n = 1; log2n <= 12; ++log2n)
        for (std::size_t offset : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "log2n " << log2n << " offset " << offset);
            const std::size_t n = std::size_t(1) << log2n, h = n / 2;
            const std::vector<T> yr = mrvtest::randomSignal<T>(h, unsigned(100 + log2n));
            const std::vector<T> yi = mrvtest::randomSignal<T>(h, unsigned(200 + log2n));
            // Full Hermitian spectrum: Y[0] = DC, Y[N/2] = Nyquist, Y[N − k] = conj Y[k].
            std::vector<T> fullRe(n, T(0)), fullIm(n, T(0));
            fullRe[0] = yr[0];
            fullRe[h] += yi[0];
            // Fills each bin and its mirror image. For n = 8, k = 1, 2, 3 set bins 1, 2, 3 and 7,
            // 6, 5, while 0 and 4 were set above.
            for (std::size_t k = 1; k < h; ++k)
            {
                fullRe[k] = yr[k];
                fullIm[k] = yi[k];
                fullRe[n - k] = yr[k];
                fullIm[n - k] = -yi[k];
            }
            // The positive exponent sign is the inverse direction. Hermitian input makes the sum
            // real, apart from rounding.
            const Spectrum want = mrvtest::naiveDft(fullRe, fullIm, +1);

            SetupHandle<T> fft(log2n);
            SplitBuffer<T> in(h, offset), out(h, offset);
            std::copy(yr.begin(), yr.end(), in.re.begin() + long(offset));
            std::copy(yi.begin(), yi.end(), in.im.begin() + long(offset));
            auto inSplit = in.split(), outSplit = out.split();
            // Unlike the forward direction, there is no extra factor of 2 here.
            Api<T>::zropt(fft.setup, &inSplit, &outSplit, log2n, kFFTDirection_Inverse);

            Spectrum got(n);
            for (std::size_t k = 0; k < h; ++k)
            {
                // The output is packed like a forward input, with even samples in the real parts.
                // Imaginary parts of got stay zero, so the comparison also expects a real result.
                got[2 * k] = out.r(k);
                got[2 * k + 1] = out.i(k);
            }
            EXPECT_LT(mrvtest::relativeError(got, want), Api<T>::tolerance);
            EXPECT_TRUE(std::equal(yr.begin(), yr.end(), in.re.begin() + long(offset))) << "input modified";

            Api<T>::zript(fft.setup, &inSplit, log2n, kFFTDirection_Inverse);
            EXPECT_EQ(in.re, out.re);
            EXPECT_EQ(in.im, out.im);
        }
}

// Complex transforms, unnormalised both ways, N = 1 … 4096; in place equals out of place.
TYPED_TEST(FourierTest, ComplexTransformsAreUnnormalisedDfts)
{
    using T = TypeParam;
    for (vDSP_Length log2n = 0; log2n <= 12; ++log2n)
        for (FFTDirection direction : {kFFTDirection_Forward, kFFTDirection_Inverse})
            for (std::size_t offset : {0, 1})
            {
                SCOPED_TRACE(testing::Message()
                             << "log2n " << log2n << " direction " << direction << " offset " << offset);
                const std::size_t n = std::size_t(1) << log2n;
                const std::vector<T> re = mrvtest::randomSignal<T>(n, unsigned(300 + log2n));
                const std::vector<T> im = mrvtest::randomSignal<T>(n, unsigned(400 + log2n));
                // The vDSP direction constants have the opposite sign to the exponent: forward is
                // +1 but uses exp(-i…), hence the negation.
                const Spectrum want = mrvtest::naiveDft(re, im, -direction);

                SetupHandle<T> fft(log2n);
                SplitBuffer<T> in(n, offset), out(n, offset);
                std::copy(re.begin(), re.end(), in.re.begin() + long(offset));
                std::copy(im.begin(), im.end(), in.im.begin() + long(offset));
                auto inSplit = in.split(), outSplit = out.split();
                Api<T>::zopt(fft.setup, &inSplit, &outSplit, log2n, direction);

                Spectrum got(n);
                for (std::size_t k = 0; k < n; ++k)
                    got[k] = {out.r(k), out.i(k)};
                EXPECT_LT(mrvtest::relativeError(got, want), Api<T>::tolerance);
                EXPECT_TRUE(std::equal(re.begin(), re.end(), in.re.begin() + long(offset))) << "input modified";

                // The input is still unmodified here, so it can be transformed in place. This
                // result is held to the naive DFT within the tolerance, not to the bits of the
                // out-of-place result.
                Api<T>::zip(fft.setup, &inSplit, log2n, direction);
                for (std::size_t k = 0; k < n; ++k)
                    got[k] = {in.r(k), in.i(k)};
                EXPECT_LT(mrvtest::relativeError(got, want), Api<T>::tolerance);
            }
}

// Round trips: real forward then inverse gives 2N·x; complex forward then inverse N·x.
// Up to 65536 points, the largest size the signal chain uses.
TYPED_TEST(FourierTest, RoundTripsGiveTheStatedFactors)
{
    using T = TypeParam;
    // A round trip is its own reference, so sizes can go beyond those where a naive DFT, with its
    // quadratic cost, is practical.
    for (vDSP_Length log2n : {1u, 2u, 5u, 10u, 13u, 16u})
    {
        SCOPED_TRACE(testing::Message() << "log2n " << log2n);
        const std::size_t n = std::size_t(1) << log2n, h = n / 2;
        const std::vector<T> x = mrvtest::randomSignal<T>(n, unsigned(500 + log2n));
        SetupHandle<T> fft(log2n);

        SplitBuffer<T> real(h, 0);
        auto realSplit = real.split();
        vDSP_Length half = h;
        // Api has no wrapper for the conversion, so the precision is chosen here. The branch not
        // taken is discarded at compile time, and its pointer types need not match T.
        if constexpr (std::is_same_v<T, float>)
            vDSP_ctoz(reinterpret_cast<const DSPComplex*>(x.data()), 2, &realSplit, 1, half);
        else
            vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(x.data()), 2, &realSplit, 1, half);
        Api<T>::zript(fft.setup, &realSplit, log2n, kFFTDirection_Forward);
        Api<T>::zript(fft.setup, &realSplit, log2n, kFFTDirection_Inverse);
        long double realError = 0;
        for (std::size_t k = 0; k < h; ++k)
        {
            // The forward transform contributes 2 and the pair of transforms N. For n = 4 a sample
            // of 0.5 comes back as 4, and 4 / 8 is 0.5 again. The error is absolute, not relative
            // to the signal.
            realError = std::max<long double>(realError, std::fabs(real.r(k) / (2.0L * n) - x[2 * k]));
            realError = std::max<long double>(realError, std::fabs(real.i(k) / (2.0L * n) - x[2 * k + 1]));
        }
        EXPECT_LT(realError, Api<T>::tolerance);

        SplitBuffer<T> complex(n, 0);
        std::copy(x.begin(), x.end(), complex.re.begin());
        // The imaginary part is the signal reversed, so it differs from the real part and a mix-up
        // of the two would show. That is why sample k is compared with x[n - 1 - k] below.
        std::copy(x.rbegin(), x.rend(), complex.im.begin());
        auto complexSplit = complex.split();
        Api<T>::zip(fft.setup, &complexSplit, log2n, kFFTDirection_Forward);
        Api<T>::zip(fft.setup, &complexSplit, log2n, kFFTDirection_Inverse);
        long double complexError = 0;
        for (std::size_t k = 0; k < n; ++k)
        {
            complexError = std::max<long double>(complexError, std::fabs(complex.r(k) / n - x[k]));
            complexError = std::max<long double>(complexError, std::fabs(complex.i(k) / n - x[n - 1 - k]));
        }
        EXPECT_LT(complexError, Api<T>::tolerance);
    }
}

// A cosine at bin b of a 65536-point real signal: 2·X = N at bins b only.
TYPED_TEST(FourierTest, LargeRealTransformOfACosine)
{
    using T = TypeParam;
    constexpr vDSP_Length log2n = 16;
    constexpr std::size_t n = std::size_t(1) << log2n, h = n / 2, bin = 1234;
    SetupHandle<T> fft(log2n);
    SplitBuffer<T> z(h, 0);
    for (std::size_t k = 0; k < n; ++k)
    {
        // The phase is reduced modulo n in integers, so it stays exact for large k. At k = 65535
        // the product 1234·65535 reduces to 64302, and the angle remains below one turn.
        const T v = T(std::cos(2.0L * std::numbers::pi_v<long double> * ((bin * k) % n) / n));
        (k % 2 == 0 ? z.r(k / 2) : z.i(k / 2)) = v;
    }
    auto split = z.split();
    Api<T>::zript(fft.setup, &split, log2n, kFFTDirection_Forward);
    long double worst = 0;
    for (std::size_t k = 0; k < h; ++k)
    {
        // A unit cosine puts N/2 in bin b and N/2 in its mirror N - b. Only b is in the packed
        // half, and the forward factor of 2 makes it N.
        const long double wantRe = k == bin ? n : 0;
        worst = std::max(worst, std::fabs(z.r(k) - wantRe) / n);
        // All imaginary slots should be zero, including slot 0, which holds the Nyquist bin.
        worst = std::max<long double>(worst, std::fabs(z.i(k)) / (long double)n);
    }
    EXPECT_LT(worst, Api<T>::tolerance);
}

// A set-up serves every length up to its own; calls beyond it leave the data alone.
TYPED_TEST(FourierTest, SetupServesSmallerLengthsOnly)
{
    using T = TypeParam;
    // The first set-up has far more room than the 16 points used here, the second just enough.
    SetupHandle<T> big(10), exact(4);
    const std::vector<T> x = mrvtest::randomSignal<T>(16, 7);
    SplitBuffer<T> a(8, 0), b(8, 0);
    std::copy(x.begin(), x.begin() + 8, a.re.begin());
    std::copy(x.begin() + 8, x.end(), a.im.begin());
    // Both buffers must start with the same data, and the copy comes before the splits so that
    // their pointers refer to the final storage.
    b = a;
    auto sa = a.split(), sb = b.split();
    Api<T>::zript(big.setup, &sa, 4, kFFTDirection_Forward);
    Api<T>::zript(exact.setup, &sb, 4, kFFTDirection_Forward);
    for (std::size_t k = 0; k < 8; ++k)
    {
        // Compared within a bound, as the two set-ups are not required to round alike.
        EXPECT_NEAR(a.r(k), b.r(k), 1e-5);
        EXPECT_NEAR(a.i(k), b.i(k), 1e-5);
    }

    // Holds 32 elements because the complex call asks for 32 points; the real call of that length
    // would use only the first 16.
    SplitBuffer<T> c(32, 0);
    std::copy(x.begin(), x.end(), c.re.begin());
    const SplitBuffer<T> before = c;
    auto sc = c.split();
    // log2n 5 is one more than this set-up was created for, so neither call may change the data.
    Api<T>::zript(exact.setup, &sc, 5, kFFTDirection_Forward);
    Api<T>::zip(exact.setup, &sc, 5, kFFTDirection_Forward);
    EXPECT_EQ(c.re, before.re);
    EXPECT_EQ(c.im, before.im);
}

// Strided split arrays: every other element, same result as the packed arrays.
TYPED_TEST(FourierTest, StridedArrays)
{
    using T = TypeParam;
    SetupHandle<T> fft(5);
    const std::vector<T> x = mrvtest::randomSignal<T>(32, 11);
    SplitBuffer<T> packed(16, 0), wide(32, 0);
    for (std::size_t k = 0; k < 16; ++k)
    {
        // The wide copy uses the even slots only. Its last element, k = 15, is at index 30, inside
        // the 32 allocated.
        packed.r(k) = wide.r(2 * k) = x[2 * k];
        packed.i(k) = wide.i(2 * k) = x[2 * k + 1];
    }
    auto sp = packed.split(), sw = wide.split();
    // The inverse pass runs on the spectrum left by the forward pass. Both layouts hold equal
    // values by then, as the check at the end of each pass demands.
    for (FFTDirection direction : {kFFTDirection_Forward, kFFTDirection_Inverse})
    {
        if constexpr (std::is_same_v<T, float>)
        {
            vDSP_fft_zrip(fft.setup, &sp, 1, 5, direction);
            vDSP_fft_zrip(fft.setup, &sw, 2, 5, direction);
        }
        else
        {
            vDSP_fft_zripD(fft.setup, &sp, 1, 5, direction);
            vDSP_fft_zripD(fft.setup, &sw, 2, 5, direction);
        }
        for (std::size_t k = 0; k < 16; ++k)
        {
            EXPECT_EQ(packed.r(k), wide.r(2 * k));
            EXPECT_EQ(packed.i(k), wide.i(2 * k));
        }
    }
}

// Set-up creation: n = 0 (one point) constructs, bad radix or size is refused,
// destroying null is harmless; a one-point complex transform copies.
TYPED_TEST(FourierTest, SetupLifecycle)
{
    using T = TypeParam;
    {
        SetupHandle<T> zero(0);
        ASSERT_NE(zero.setup, nullptr);
        SplitBuffer<T> in(1, 0), out(1, 0);
        in.r(0) = T(3);
        in.i(0) = T(-2);
        auto si = in.split(), so = out.split();
        // A one-point DFT is the value itself in either direction, so the output must equal the
        // input exactly.
        Api<T>::zopt(zero.setup, &si, &so, 0, kFFTDirection_Inverse);
        EXPECT_EQ(out.r(0), T(3));
        EXPECT_EQ(out.i(0), T(-2));
        Api<T>::zript(zero.setup, &si, 0, kFFTDirection_Forward); // no real transform of one point
        EXPECT_EQ(in.r(0), T(3));
    }
    if constexpr (std::is_same_v<T, float>)
    {
        // Size 4 is valid with kFFTRadix2, so the refusal here comes from the radix argument
        // alone.
        EXPECT_EQ(vDSP_create_fftsetup(4, 1), nullptr);
        // One step above the largest supported size, with a valid radix, so the size alone is
        // refused.
        EXPECT_EQ(vDSP_create_fftsetup(kFFTMaxLog2n + 1, kFFTRadix2), nullptr);
        vDSP_destroy_fftsetup(nullptr);
        // The array pointer is null as well, so the call must return on the null set-up before it
        // reads the split structure.
        vDSP_fft_zip(nullptr, nullptr, 1, 3, kFFTDirection_Forward);
    }
    else
    {
        // The double-precision functions are separate entry points and must refuse the same
        // arguments.
        EXPECT_EQ(vDSP_create_fftsetupD(4, 1), nullptr);
        EXPECT_EQ(vDSP_create_fftsetupD(kFFTMaxLog2n + 1, kFFTRadix2), nullptr);
        vDSP_destroy_fftsetupD(nullptr);
        vDSP_fft_zipD(nullptr, nullptr, 1, 3, kFFTDirection_Forward);
    }
}
