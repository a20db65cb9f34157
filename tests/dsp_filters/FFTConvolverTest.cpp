// The block convolver: FFT overlap-add against the direct form, both against
// a plain long-double model, with guard values after every output.

#include "MRVFFTConvolver.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float kGuard = 12345.0f;

// Kernel normalised to an absolute sum of 1, so output errors are relative.
template <typename T>
std::vector<T> randomKernel(unsigned k, unsigned seed)
{
    std::vector<T> v = mrvtest::noise<T>(k, seed);
    double sum = 0;
    for (T x : v)
        sum += std::abs(static_cast<double>(x));
    for (T& x : v)
        x = static_cast<T>(x / sum);
    return v;
}

template <typename T>
std::vector<double> model(const std::vector<T>& in, const std::vector<T>& kernel, unsigned n, bool correlation)
{
    const unsigned k = static_cast<unsigned>(kernel.size());
    std::vector<double> out(n);
    for (unsigned j = 0; j < n; ++j)
    {
        long double sum = 0;
        for (unsigned u = 0; u < k; ++u)
            sum += static_cast<long double>(in[j + u]) * kernel[correlation ? u : k - 1 - u];
        out[j] = static_cast<double>(sum);
    }
    return out;
}

template <typename T>
class FFTConvolverTest : public testing::Test
{
protected:
    static constexpr double kTolerance = sizeof(T) == sizeof(float) ? 1e-5 : 1e-12;

    enum class Path { Direct, FFT, Chosen };

    void check(unsigned maxKernel, unsigned kernelLength, unsigned n, bool correlation, Path path)
    {
        SCOPED_TRACE(testing::Message() << "K0 " << maxKernel << " K " << kernelLength << " n " << n
                                        << " correlation " << correlation << " path " << static_cast<int>(path));
        MRVFFTConvolver<T> conv(maxKernel);
        const std::vector<T> kernel = randomKernel<T>(kernelLength, kernelLength);
        conv.setKernel(kernel.data(), kernelLength, correlation);
        const std::vector<T> in = mrvtest::noise<T>(n + kernelLength - 1, n + 7);
        std::vector<T> out(n + 4, static_cast<T>(kGuard));
        if (path == Path::Direct)
            conv.processDirect(in.data(), out.data(), n);
        else if (path == Path::FFT)
            conv.processFFT(in.data(), out.data(), n);
        else
            conv.process(in.data(), out.data(), n);
        const std::vector<double> expected = model(in, kernel, n, correlation);
        for (unsigned j = 0; j < n; ++j)
            ASSERT_NEAR(out[j], expected[j], kTolerance) << j;
        for (unsigned j = n; j < n + 4; ++j)
            ASSERT_EQ(out[j], static_cast<T>(kGuard));
    }
};

using ElementTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(FFTConvolverTest, ElementTypes);

TYPED_TEST(FFTConvolverTest, BothFormsMatchModelAroundTheBlockSize)
{
    using P = typename TestFixture::Path;
    for (unsigned k : {1u, 2u, 3u, 16u, 31u, 48u, 64u, 100u, 128u, 255u, 256u, 511u, 512u, 1000u, 1024u})
    {
        const unsigned b = MRVFFTConvolver<TypeParam>(k).getFrameSize() / 2;
        for (unsigned n : {1u, 2u, b - 1, b, b + 1, 2 * b - 1, 2 * b, 2 * b + 1, 3 * b + 5})
            for (P path : {P::Direct, P::FFT})
                this->check(k, k, n, true, path);
    }
}

TYPED_TEST(FFTConvolverTest, ShorterKernelAndTrueConvolution)
{
    using P = typename TestFixture::Path;
    for (unsigned k : {1u, 5u, 100u, 700u})
        for (unsigned n : {1u, 333u, 1024u, 1025u, 4000u})
            for (bool correlation : {false, true})
                for (P path : {P::Direct, P::FFT, P::Chosen})
                    this->check(1024, k, n, correlation, path);
}

TYPED_TEST(FFTConvolverTest, SwitchPointAndRepeatedCalls)
{
    MRVFFTConvolver<TypeParam> conv(128);
    const std::vector<TypeParam> kernel = randomKernel<TypeParam>(128, 3);
    conv.setKernel(kernel.data(), 128, true);
    EXPECT_EQ(conv.getThreshold(), sizeof(TypeParam) == sizeof(float) ? 264 : 397);

    // Calls are independent: the ring carries nothing from one call to the next.
    for (unsigned n : {1000u, 3u, 500u, 1000u})
    {
        const std::vector<TypeParam> in = mrvtest::noise<TypeParam>(n + 127, n);
        std::vector<TypeParam> out(n);
        conv.process(in.data(), out.data(), n);
        const std::vector<double> expected = model(in, kernel, n, true);
        for (unsigned j = 0; j < n; ++j)
            ASSERT_NEAR(out[j], expected[j], TestFixture::kTolerance) << n << " " << j;
    }
}
} // namespace
