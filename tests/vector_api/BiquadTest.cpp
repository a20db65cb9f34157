// Biquad cascades: sizing, coefficient and delay bookkeeping, copies, and the
// block and per-sample paths against an independent scalar model.

#include <gtest/gtest.h>

#include <vector>

#include "ApiBackends.h"
#include "MRVBiquadCascade.h"
#include "MRVVectorAPI.h"

using mrvtest::OnEveryBackend;
using mrvtest::SpyScope;
using namespace vMRV_biquad;

namespace
{
template <class T>
std::vector<T> delaysOf(const Biquad<T>& f)
{
    // The -99 marks any entry that getDelays leaves unwritten, so a short write shows up in the
    // comparison.
    std::vector<T> d(f.getMaxDelayLength(), T(-99));
    f.getDelays(d.data());
    return d;
}

template <class T>
std::vector<T> coefficientsOf(const Biquad<T>& f)
{
    return std::vector<T>(f.mCoefficients.begin(), f.mCoefficients.end());
}

// Reads the member storage directly, so inactive sections are visible and getDelays itself can be
// checked against it.
template <class T>
std::vector<T> rawDelaysOf(const Biquad<T>& f)
{
    return std::vector<T>(f.mDelays.begin(), f.mDelays.end());
}

// Two stable sections: a resonant low-pass-like one and a shelving-like one.
double kTwoSections[10] = {0.2, 0.4, 0.2, -0.5, 0.3, 1.1, -0.7, 0.15, -0.6, 0.12};

// Direct form I in long double, written from the transfer function alone.
std::vector<long double> modelResponse(const double* c, unsigned int sections, std::vector<long double> x)
{
    // Sections run in series: each pass overwrites x with its output, which the next section reads
    // as input. A section is five numbers, b0 b1 b2 a1 a2, with a0 taken as 1.
    for (unsigned int k = 0; k < sections; ++k)
    {
        const double* s = c + 5 * k;
        long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : x)
        {
            const long double y = s[0] * v + s[1] * x1 + s[2] * x2 - s[3] * y1 - s[4] * y2;
            // The older value must move first; with the two lines swapped, x2 would receive the
            // new sample.
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return x;
}

std::vector<long double> testSignal(unsigned int n)
{
    std::vector<long double> x(n);
    // The remainder runs from 0 to 22, so the samples lie in [-1, 1]. For i = 1 it is 7, giving
    // 7/11 - 1 = -4/11.
    for (unsigned int i = 0; i < n; ++i)
        x[i] = ((i * 7919u) % 23u) / 11.0L - 1.0L;
    return x;
}
} // namespace

TEST(VectorApiBiquad, NewFilterHoldsIdentitySectionsAndPassesSignal)
{
    // Room for three sections at two delays each gives a maximum of 6, while the current delay
    // length is 0 because no section is active yet.
    Vectorized<double> f(3);
    EXPECT_EQ(f.getMaxDelayLength(), 6u);
    EXPECT_EQ(f.getDelayLength(), 0u);
    std::vector<double> identity;
    // Storage uses six values per section, not the five that setCoefficients takes: a 1 sits at
    // index 3, between the b and a coefficients.
    for (int k = 0; k < 3; ++k)
        identity.insert(identity.end(), {1, 0, 0, 1, 0, 0});
    EXPECT_EQ(coefficientsOf(f), identity);
    EXPECT_EQ(rawDelaysOf(f), std::vector<double>(6, 0));

    SpyScope spy; // no active section: the back-end is never reached
    double x[3] = {1, -2, 3};
    f.process(x, 3);
    double s = 4;
    f.processSample(&s);
    EXPECT_TRUE(spy.calls().empty());
    EXPECT_EQ(std::vector<double>(x, x + 3), (std::vector<double>{1, -2, 3}));
    EXPECT_EQ(s, 4);

    Biquad<float> empty;
    EXPECT_EQ(empty.getMaxDelayLength(), 0u);
    Scalar<float> none(0);
    EXPECT_TRUE(none.mCoefficients.empty());
}

TEST(VectorApiBiquad, DelayBookkeepingWhenTheSectionCountChanges)
{
    Biquad<double> f(3);
    double three[15] = {1, 0.5, 0.25, 0.1, 0.05, 1, 0.5, 0.25, 0.1, 0.05, 1, 0.5, 0.25, 0.1, 0.05};
    f.setCoefficients(3, three);
    double x[4] = {1, 2, 3, 4};
    f.process(x, 4);
    const std::vector<double> running = rawDelaysOf(f);
    // Each delay must be nonzero at this point, otherwise the zeros expected below would not prove
    // that anything was cleared.
    for (double d : running)
        ASSERT_NE(d, 0);

    double one[5] = {2, 0, 0, 0, 0};
    // Going from three sections to one keeps the first section's running state and zeroes the
    // delays of those dropped, so they cannot resume later with stale state.
    f.setCoefficients(1, one);
    EXPECT_EQ(rawDelaysOf(f), (std::vector<double>{running[0], running[1], 0, 0, 0, 0}));
    EXPECT_EQ(f.getDelayLength(), 2u);
    EXPECT_EQ(coefficientsOf(f)[6], 1); // sections beyond the count keep what they held
    EXPECT_EQ(coefficientsOf(f)[7], 0.5);

    double other[5] = {3, 1, 0, 0, 0};
    // An unchanged count replaces the coefficients but leaves the delays alone, so a filter can be
    // retuned while it runs.
    f.setCoefficients(1, other);
    EXPECT_EQ(rawDelaysOf(f), (std::vector<double>{running[0], running[1], 0, 0, 0, 0}));
    const auto coefficients = coefficientsOf(f);
    EXPECT_EQ(std::vector<double>(coefficients.begin(), coefficients.begin() + 6),
              (std::vector<double>{3, 1, 0, 1, 0, 0}));

    // A count of zero clears every delay and turns process into a pass-through, as for a new
    // filter.
    f.setCoefficients(0, other);
    EXPECT_EQ(rawDelaysOf(f), std::vector<double>(6, 0));
    double y[2] = {5, 6};
    f.process(y, 2);
    EXPECT_EQ(std::vector<double>(y, y + 2), (std::vector<double>{5, 6}));
}

TEST(VectorApiBiquad, GetDelaysClearAndCopyDelays)
{
    // With no active section getDelays still writes the full maximum length, here 8 zeros, so the
    // caller's buffer must be sized by getMaxDelayLength.
    Biquad<float> idle(4);
    EXPECT_EQ(delaysOf(idle), std::vector<float>(8, 0));

    Biquad<float> f(2);
    f.setCoefficients(2, kTwoSections);
    float x[3] = {1, 0, 0};
    f.process(x, 3);
    std::vector<float> d(4);
    f.getDelays(d.data());
    EXPECT_EQ(d, rawDelaysOf(f));

    Biquad<float> g(2);
    // The fill of 5 makes sure that the equality below comes from the copy and not from matching
    // initial zeros.
    g.mDelays.fill(5);
    g.copyDelays(f);
    EXPECT_EQ(rawDelaysOf(g), rawDelaysOf(f));
    Biquad<float> idleOfSameCapacity(2);
    // An idle source has no active delays to give, and the target's old state is zeroed instead of
    // being kept.
    g.copyDelays(idleOfSameCapacity);
    EXPECT_EQ(rawDelaysOf(g), std::vector<float>(4, 0));

    // Clearing resets the signal state only; the section count stays 2, so the filter goes on
    // filtering from silence.
    f.clear();
    EXPECT_EQ(rawDelaysOf(f), std::vector<float>(4, 0));
    EXPECT_EQ(f.mNumSections, 2u);
}

TEST(VectorApiBiquad, CopiesAndAssignment)
{
    Vectorized<double> f(3);
    f.setCoefficients(2, kTwoSections);
    double x[5] = {1, -1, 0.5, 0.25, 2};
    f.process(x, 5);
    f.mDelays[4] = 42; // an inactive section's delay is not copied

    Vectorized<double> copy(f);
    EXPECT_EQ(copy.mMaxSections, 3u);
    EXPECT_EQ(copy.mNumSections, 2u);
    EXPECT_EQ(coefficientsOf(copy), coefficientsOf(f));
    const auto delays = rawDelaysOf(f);
    // Slot 4 is expected to be 0 and not 42: the copy carries the four delays of its two active
    // sections and starts the rest at zero.
    EXPECT_EQ(rawDelaysOf(copy), (std::vector<double>{delays[0], delays[1], delays[2], delays[3], 0, 0}));

    Biquad<double> small(2);
    small.setCoefficients(1, kTwoSections);
    double y[2] = {1, 1};
    small.process(y, 2);
    Biquad<double> large(5);
    // Assignment takes over the source's capacity too: a filter made for five sections ends with
    // room for two, hence a maximum delay length of 4.
    large = small;
    EXPECT_EQ(large.mMaxSections, 2u);
    EXPECT_EQ(large.mNumSections, 1u);
    EXPECT_EQ(coefficientsOf(large), coefficientsOf(small));
    EXPECT_EQ(large.getMaxDelayLength(), 4u);
    EXPECT_EQ(delaysOf(large)[0], delaysOf(small)[0]);
    EXPECT_EQ(delaysOf(large)[1], delaysOf(small)[1]);

    // Equal capacity: the delays beyond the source's active sections are kept.
    Biquad<double> target(2);
    target.mDelays.fill(7);
    target = small;
    EXPECT_EQ(target.mDelays[2], 7);
    EXPECT_EQ(target.mDelays[3], 7);
}

class VectorApiBiquadOnBackends : public OnEveryBackend
{
};

TEST_P(VectorApiBiquadOnBackends, OneHalvingSectionHalvesEverySample)
{
    double half[5] = {0.5, 0, 0, 0, 0};
    Vectorized<float> block(1);
    Scalar<float> sample(1);
    block.setCoefficients(1, half);
    sample.setCoefficients(1, half);
    // 19 is no multiple of 4, 8 or 16, so a loop working in such blocks must also handle leftover
    // samples. The values are multiples of 0.25, which float holds exactly, so their halves can be
    // compared for equality.
    float x[19];
    for (int i = 0; i < 19; ++i)
        x[i] = float(i) - 7.25f;
    float y[19];
    vMRV_vCopy(x, y, 19);
    block.process(y, 19);
    for (int i = 0; i < 19; ++i)
    {
        float s = x[i];
        sample.processSample(&s);
        EXPECT_EQ(y[i], x[i] * 0.5f);
        EXPECT_EQ(s, x[i] * 0.5f);
    }
}

TEST_P(VectorApiBiquadOnBackends, ImpulseResponseOfOneSection)
{
    // Traced by hand: y0 = 0.5, y1 = -0.3 + 0.4·0.5 = -0.1, and y2 = 0.2 + 0.4·(-0.1) - 0.25·0.5 =
    // 0.035.
    const double b0 = 0.5, b1 = -0.3, b2 = 0.2, a1 = -0.4, a2 = 0.25;
    double c[5] = {b0, b1, b2, a1, a2};
    Vectorized<double> f(1);
    f.setCoefficients(1, c);
    double x[4] = {1, 0, 0, 0};
    f.process(x, 4);
    EXPECT_DOUBLE_EQ(x[0], b0);
    EXPECT_DOUBLE_EQ(x[1], b1 - a1 * b0);
    EXPECT_DOUBLE_EQ(x[2], b2 - a1 * (b1 - a1 * b0) - a2 * b0);

    Scalar<double> g(1);
    g.setCoefficients(1, c);
    double s[4] = {1, 0, 0, 0};
    for (double& v : s)
        g.processSample(&v);
    // The fourth sample has no closed form above; it is checked only by agreement between the two
    // paths.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(s[i], x[i]);
}

template <class T>
void checkAgainstModel(T tolerance)
{
    const unsigned int n = 67;
    const auto input = testSignal(n);
    const auto expected = modelResponse(kTwoSections, 2, input);

    // Room for three sections with only two in use, so an implementation that ran the idle third
    // one by mistake would have to leave the signal and state unharmed to pass.
    Vectorized<T> block(3);
    Scalar<T> sample(3);
    block.setCoefficients(2, kTwoSections);
    sample.setCoefficients(2, kTwoSections);
    std::vector<T> x(input.begin(), input.end());
    // Two blocks: the state carries across.
    block.process(x.data(), 30);
    block.process(x.data() + 30, n - 30);
    for (unsigned int i = 0; i < n; ++i)
    {
        // Taken from the input again, since x already holds the block filter's output.
        T s = static_cast<T>(input[i]);
        sample.processSample(&s);
        EXPECT_NEAR(x[i], static_cast<T>(expected[i]), tolerance) << "sample " << i;
        EXPECT_NEAR(s, static_cast<T>(expected[i]), tolerance) << "sample " << i;
    }
    const auto blockDelays = rawDelaysOf(block), sampleDelays = rawDelaysOf(sample);
    // Two active sections own four delays. Comparing them shows that both paths keep their state
    // in the same layout, not just that their outputs agree.
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_NEAR(blockDelays[i], sampleDelays[i], tolerance);
}

TEST_P(VectorApiBiquadOnBackends, CascadeMatchesTheTransferFunctionModel)
{
    // Rounding errors recirculate through the feedback terms, so float needs a far wider margin
    // than double.
    checkAgainstModel<double>(1e-12);
    checkAgainstModel<float>(2e-5f);
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(VectorApiBiquadOnBackends);
