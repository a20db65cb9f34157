// FFT wrappers: plans, stated spectra, a direct DFT reference, the three
// round-trip kinds and their scales, sizes 2 to 65536, on every back-end.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <malloc.h>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "ApiBackends.h"
#include "MRVFFT.h"
#include "Noise.h"

using mrvtest::OnEveryBackend;
using namespace vMRV_FFT;

namespace
{
// Copies n elements out of a raw buffer so that a whole result compares with one EXPECT_EQ and a
// failure prints both vectors. The caller must supply at least n readable elements.
template <class T>
std::vector<T> vec(const T* p, unsigned int n)
{
    return std::vector<T>(p, p + n);
}

// The unnormalised DFT, summed in long double.
std::vector<std::complex<long double>> dft(const std::vector<std::complex<long double>>& x, int sign)
{
    const std::size_t n = x.size();
    // The elements start at zero, which the += below depends on.
    std::vector<std::complex<long double>> X(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t t = 0; t < n; ++t)
        {
            // The product k * t is reduced modulo n first because the exponential repeats every n
            // steps; this keeps the angle below one turn, where sine and cosine lose least. For n
            // = 16, k = 5, t = 7 the index is 35 % 16 = 3, so the angle is 3/16 of a turn. The
            // long double factor comes before the division, so that division is not an integer
            // one. A sign of -1 gives the forward transform, +1 the inverse sum.
            const long double phase = sign * 2 * std::numbers::pi_v<long double> * ((k * t) % n) / n;
            X[k] += x[t] * std::complex<long double>(std::cos(phase), std::sin(phase));
        }
    return X;
}

// The allowance grows with the logarithm of the length because rounding error builds up with the
// number of FFT stages. For float and n = 1024 it is about 2e-6 * 10 * 4 = 8e-5. It suits samples
// of about unit size; callers multiply it by n when the result itself is n times larger.
template <class T>
T roundTripTolerance(unsigned int n)
{
    return (std::is_same_v<T, float> ? T(2e-6) : T(1e-14)) * std::log2(T(n) + 1) * 4;
}
} // namespace

TEST(VectorApiFFT, PlanLengthsAndBuffers)
{
    // The try block is used instead of EXPECT_THROW because the message text is checked as well as
    // the type. Without ADD_FAILURE, a constructor that accepted 1000 would let the test pass
    // silently.
    try
    {
        Fwd_RtoC<float> bad(1000);
        ADD_FAILURE() << "1000 accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "vMRV_FFT: FFT length is not a power of two");
    }
    EXPECT_THROW(Inv_CtoC<double>(3), std::runtime_error);
    // This is 2^31 + 1, just past the largest power of two that fits 32 bits, where a search by
    // doubling would wrap to zero. The extra parentheses keep the comma of the template arguments
    // from splitting the macro's arguments.
    EXPECT_THROW((FFTData<Complex, float>(0x80000001u)), std::runtime_error);

    Fwd_RtoC<float> f(1024);
    EXPECT_EQ(f.mData->mN, 1024u);
    EXPECT_EQ(f.mData->mLog2N, 10u);
    EXPECT_EQ(f.mData->mSamples.size(), 1024u);
    for (float s : f.mData->mSamples)
        ASSERT_EQ(s, 0);
    EXPECT_NE(f.mData->mSetup, nullptr);
    // malloc_usable_size may report more than was requested, so only lower bounds are tested. It
    // accepts nothing but a pointer that the allocator returned, so realp and imagp must each be
    // the start of a heap block for these checks to work.
    EXPECT_GE(malloc_usable_size(f.mData->mTemp.realp), 4096 * sizeof(float));
    EXPECT_GE(malloc_usable_size(f.mData->mSplit.imagp), 1026 * sizeof(float));

    FFTData<Real, double> large(32768);
    EXPECT_GE(malloc_usable_size(large.mTemp.imagp), 65536 * sizeof(double));

    // A set-up the platform cannot create is an allocation failure, not a plan without one.
    EXPECT_THROW((FFTData<Complex, float>(1u << 30)), std::bad_alloc);

    // A Complex plan holds no sample buffer, whereas the real plan above has one sample per point,
    // cleared to zero.
    FFTData<Complex, float> complexPlan(16);
    EXPECT_TRUE(complexPlan.mSamples.empty());
}

// Zero is accepted although 3 and 1000 are refused. Such a plan reports length 0 and log 0, and
// the real one has no samples. The test constructs these plans but runs no transform on them.
TEST(VectorApiFFT, LengthZeroPlansConstruct)
{
    Fwd_RtoC<float> a(0);
    Fwd_CtoC<double> b(0);
    Inv_CtoC<float> c(0);
    Inv_CtoR<double> d(0);
    EXPECT_EQ(a.mData->mN, 0u);
    EXPECT_EQ(a.mData->mLog2N, 0u);
    EXPECT_TRUE(a.mData->mSamples.empty());
    EXPECT_EQ(d.mData->mLog2N, 0u);
}

TEST(VectorApiFFT, ScaleFactorsPerKind)
{
    Fwd_RtoC<float> fr(8);
    Fwd_CtoC<double> fc(8);
    Inv_CtoC<float> ic(8);
    Inv_CtoR<double> ir(8);
    // Values other than Standard must all behave alike: forward kinds scale by 1/8 and inverse
    // kinds by 1. Standard swaps the two. Either way a forward and inverse pair multiplies to 1/8,
    // which cancels the factor 8 that an unscaled round trip gains. Since 0.125 is exact in
    // binary, EXPECT_EQ is enough.
    for (int other : {0, 2, -1})
    {
        const auto s = static_cast<Scaling>(other);
        EXPECT_EQ(fr.getScale(s), 0.125f);
        EXPECT_EQ(fc.getScale(s), 0.125);
        EXPECT_EQ(ic.getScale(s), 1.0f);
        EXPECT_EQ(ir.getScale(s), 1.0);
    }
    EXPECT_EQ(fr.getScale(Standard), 1.0f);
    EXPECT_EQ(fc.getScale(Standard), 1.0);
    EXPECT_EQ(ic.getScale(Standard), 0.125f);
    EXPECT_EQ(ir.getScale(Standard), 0.125);
}

// The empty fixture gives the TEST_P cases below their own suite, which the last line of the file
// instantiates for the back-ends. The plain TEST cases above run once.
class VectorApiFFTOnBackends : public OnEveryBackend
{
};

TEST_P(VectorApiFFTOnBackends, RealForwardOfImpulseConstantAndAlternating)
{
    Fwd_RtoC<double> fft(8);
    // Four elements per array hold the whole spectrum of eight real samples. Bins 0 and 4 are
    // purely real, so bin 4 is stored in im[0], and bins 5 to 7 are only conjugates of 3 to 1.
    double re[4], im[4];
    const double impulse[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    fft.execute(impulse, re, im);
    EXPECT_EQ(vec(re, 4), (std::vector<double>{1, 1, 1, 1}));
    // The leading 1 is not an imaginary part of DC but the Nyquist bin: an impulse has the value 1
    // in every bin.
    EXPECT_EQ(vec(im, 4), (std::vector<double>{1, 0, 0, 0}));

    const double constant[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    fft.execute(constant, re, im);
    EXPECT_EQ(vec(re, 4), (std::vector<double>{8, 0, 0, 0}));
    EXPECT_EQ(vec(im, 4), (std::vector<double>{0, 0, 0, 0}));

    const double alternating[8] = {1, -1, 1, -1, 1, -1, 1, -1};
    fft.execute(alternating, re, im);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(re[k], 0, 1e-15);
    // The alternating signal lies entirely at Nyquist, so its sum of 8 appears in im[0] and
    // everything else is zero.
    EXPECT_NEAR(im[0], 8, 1e-15);
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(im[k], 0, 1e-15);

    // executeTrue applies the 1/8 scale, so the DC sum of 8 becomes the mean, 1.
    fft.executeTrue(constant, re, im);
    EXPECT_EQ(re[0], 1);
}

TEST_P(VectorApiFFTOnBackends, ComplexForwardOfImpulseConstantAndAlternating)
{
    Fwd_CtoC<float> fft(8);
    const float zero[8] = {};
    float re[8], im[8];
    const float impulse[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    fft.execute(impulse, zero, re, im);
    EXPECT_EQ(vec(re, 8), std::vector<float>(8, 1));
    EXPECT_EQ(vec(im, 8), std::vector<float>(8, 0));

    const float alternating[8] = {1, -1, 1, -1, 1, -1, 1, -1};
    fft.execute(alternating, zero, re, im);
    for (int k = 0; k < 8; ++k)
    {
        // The complex transform stores all eight bins unpacked, so here Nyquist sits at index 4 of
        // the real part.
        EXPECT_NEAR(re[k], k == 4 ? 8 : 0, 1e-6) << k;
        EXPECT_NEAR(im[k], 0, 1e-6) << k;
    }
    fft.executeTrue(alternating, zero, re, im);
    EXPECT_NEAR(re[4], 1, 1e-7);
}

template <class T>
void checkAgainstDft()
{
    const unsigned int n = 16, h = n / 2;
    // Different seeds make the real and imaginary inputs differ, so an exchange of the two arrays
    // shows up in the comparison.
    const auto x = mrvtest::noise<T>(n, 3), y = mrvtest::noise<T>(n, 4);
    std::vector<std::complex<long double>> real(n), complex(n);
    for (unsigned int i = 0; i < n; ++i)
    {
        real[i] = x[i];
        complex[i] = {x[i], y[i]};
    }
    const T tol = std::is_same_v<T, float> ? T(1e-5) : T(1e-13);

    const auto X = dft(real, -1);
    Fwd_RtoC<T> fr(n);
    std::vector<T> re(h), im(h);
    fr.execute(x.data(), re.data(), im.data());
    EXPECT_NEAR(re[0], static_cast<T>(X[0].real()), tol);
    // In the packed form im[0] is compared with the real part of bin h, the Nyquist bin. The loop
    // below therefore starts at 1, where each element is an ordinary complex bin.
    EXPECT_NEAR(im[0], static_cast<T>(X[h].real()), tol);
    for (unsigned int k = 1; k < h; ++k)
    {
        EXPECT_NEAR(re[k], static_cast<T>(X[k].real()), tol) << k;
        EXPECT_NEAR(im[k], static_cast<T>(X[k].imag()), tol) << k;
    }

    const auto Z = dft(complex, -1);
    Fwd_CtoC<T> fc(n);
    std::vector<T> zr(n), zi(n);
    fc.execute(x.data(), y.data(), zr.data(), zi.data());
    for (unsigned int k = 0; k < n; ++k)
    {
        EXPECT_NEAR(zr[k], static_cast<T>(Z[k].real()), tol) << k;
        EXPECT_NEAR(zi[k], static_cast<T>(Z[k].imag()), tol) << k;
    }

    // Here x and y serve as a spectrum. executeRaw applies no scale, so its output can be compared
    // directly with the unnormalised sum of positive sign.
    const auto S = dft(complex, +1);
    Inv_CtoC<T> ic(n);
    ic.executeRaw(x.data(), y.data(), zr.data(), zi.data());
    for (unsigned int k = 0; k < n; ++k)
    {
        EXPECT_NEAR(zr[k], static_cast<T>(S[k].real()), tol) << k;
        EXPECT_NEAR(zi[k], static_cast<T>(S[k].imag()), tol) << k;
    }
}

TEST_P(VectorApiFFTOnBackends, SpectraMatchADirectDft)
{
    checkAgainstDft<float>();
    checkAgainstDft<double>();
}

template <class T>
void checkPackedFormInPlan()
{
    const auto x = mrvtest::noise<T>(32, 9);
    Fwd_RtoC<T> fft(32);
    std::vector<T> re(16), im(16);
    fft.execute(x.data(), re.data(), im.data());
    // The marker shows that the next call really refills the plan's own buffer and does not leave
    // the results of the call before.
    fft.mData->mSplit.realp[0] = -1;
    // This overload takes no output arrays and leaves the spectrum in mSplit at twice its value.
    // Doubling is exact in binary floating point, so the comparisons below need no tolerance.
    fft.execute(x.data());
    for (unsigned int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(fft.mData->mSplit.realp[k], 2 * re[k]);
        EXPECT_EQ(fft.mData->mSplit.imagp[k], 2 * im[k]);
    }

    // Outputs may lie within the input.
    std::vector<T> y = x;
    // Both outputs together cover the 32 input samples exactly. The results can only match those
    // of separate buffers if no input is overwritten before it has been read.
    fft.execute(y.data(), y.data(), y.data() + 16);
    EXPECT_EQ(vec(y.data(), 16), re);
    EXPECT_EQ(vec(y.data() + 16, 16), im);
}

TEST_P(VectorApiFFTOnBackends, PackedFormInThePlanIsTwiceTheSpectrum)
{
    checkPackedFormInPlan<float>();
    checkPackedFormInPlan<double>();
}

// Takes one signal through each forward and inverse pair. The ASSERT macros return from this
// function only, so after a failure the caller still goes on to the other types and sizes. At n =
// 2 the spectrum arrays have one element each, holding DC and Nyquist.
template <class T>
void checkRealRoundTrips(unsigned int n)
{
    const auto x = mrvtest::noise<T>(n, n);
    const T tol = roundTripTolerance<T>(n);
    Fwd_RtoC<T> forward(n);
    Inv_CtoR<T> inverse(n);
    std::vector<T> re(n / 2), im(n / 2), out(n);

    forward.execute(x.data(), re.data(), im.data());
    inverse.execute(re.data(), im.data(), out.data());
    for (unsigned int i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], x[i], tol) << "execute, n " << n << " sample " << i;

    forward.executeTrue(x.data(), re.data(), im.data());
    inverse.executeTrue(re.data(), im.data(), out.data());
    for (unsigned int i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], x[i], tol) << "executeTrue, n " << n << " sample " << i;

    // With no scale on either side the round trip returns n times the input, so the expected value
    // and the tolerance both grow by n.
    forward.executeRaw(x.data(), re.data(), im.data());
    inverse.executeRaw(re.data(), im.data(), out.data());
    for (unsigned int i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], T(n) * x[i], T(n) * tol) << "executeRaw, n " << n << " sample " << i;

    // The free functions on a caller's plan: forward execute, raw inverse.
    Fwd_RtoC_execute(forward.mData.get(), x.data(), re.data(), im.data());
    Inv_CtoR_execute(inverse.mData.get(), re.data(), im.data(), out.data());
    for (unsigned int i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], T(n) * x[i], T(n) * tol) << "free functions, n " << n << " sample " << i;
}

template <class T>
void checkComplexRoundTrips(unsigned int n)
{
    const auto x = mrvtest::noise<T>(n, n + 1), y = mrvtest::noise<T>(n, n + 2);
    const T tol = roundTripTolerance<T>(n);
    Fwd_CtoC<T> forward(n);
    Inv_CtoC<T> inverse(n);
    std::vector<T> re(n), im(n), outRe(n), outIm(n);

    // Reads outRe and outIm by reference, so it must be called straight after the inverse that
    // filled them. A failed ASSERT leaves only the lambda, and the remaining pairs are still
    // tried.
    const auto check = [&](T scale, const char* kind) {
        for (unsigned int i = 0; i < n; ++i)
        {
            ASSERT_NEAR(outRe[i], scale * x[i], scale * tol) << kind << ", n " << n << " element " << i;
            ASSERT_NEAR(outIm[i], scale * y[i], scale * tol) << kind << ", n " << n << " element " << i;
        }
    };
    forward.execute(x.data(), y.data(), re.data(), im.data());
    inverse.execute(re.data(), im.data(), outRe.data(), outIm.data());
    check(1, "execute");
    forward.executeTrue(x.data(), y.data(), re.data(), im.data());
    inverse.executeTrue(re.data(), im.data(), outRe.data(), outIm.data());
    check(1, "executeTrue");
    forward.executeRaw(x.data(), y.data(), re.data(), im.data());
    inverse.executeRaw(re.data(), im.data(), outRe.data(), outIm.data());
    check(T(n), "executeRaw");
}

TEST_P(VectorApiFFTOnBackends, RoundTripsGiveTheirScaleForEverySize)
{
    // Covers the sixteen powers of two from 2^1 to 2^16, each with fresh plans and with noise
    // seeded from the length.
    for (unsigned int n = 2; n <= 65536; n *= 2)
    {
        checkRealRoundTrips<float>(n);
        checkRealRoundTrips<double>(n);
        checkComplexRoundTrips<float>(n);
        checkComplexRoundTrips<double>(n);
    }
}

// The TEST_P bodies above only run because of this instantiation.
MRV_INSTANTIATE_ON_EVERY_BACKEND(VectorApiFFTOnBackends);
