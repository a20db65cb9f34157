/*
 * Turns a filter type and its parameters into biquad sections whose a0 is left for the caller to
 * divide out. Both public overloads forward to the one design() template, so the float and double
 * forms share every formula and differ in precision alone. Butterworth types pass through
 * butterworthOfType(), which clamps, mirrors and pre-warps the frequency, and then butterworth(),
 * which lays out the poles; Linkwitz-Riley duplicates that result, and the other types write a
 * single section. biquadSectionCount() repeats the order arithmetic so that the output can be
 * sized beforehand, so the two must change together.
 */
#include "MRVBiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
// The float form works in float throughout, with float constants.
template <typename T>
struct DesignConstants;

template <>
struct DesignConstants<float>
{
    static constexpr float pi = 3.1415927f;
    static constexpr float twoPi = 6.2831855f;
    static constexpr float dbToLn = 0.115129255f; // ln(10) / 20
};

template <>
struct DesignConstants<double>
{
    static constexpr double pi = 3.141592653589793;
    static constexpr double twoPi = 6.283185307179586;
    static constexpr double dbToLn = 0.11512925464970228;
};

// Orders arrive as real numbers; truncate, and treat anything below 1 (NaN included) as 0.
template <typename T>
unsigned toOrder(T order)
{
    // The cap keeps the conversion to unsigned in range, even for infinity; 65536 is exact in
    // float. An order of 4.9 gives 4.
    constexpr T kMaxOrder = 65536;
    if (!(order >= T(1)))
        return 0;
    return static_cast<unsigned>(std::min(order, kMaxOrder));
}

template <typename T>
T clampedFrequency(T sampleRate, T frequency)
{
    // At 48000 Hz the limit is 23760 Hz. It keeps the pre-warping tangent away from its pole at
    // Nyquist; low values pass unchanged.
    return std::min(frequency, T(0.99) * (sampleRate * T(0.5)));
}

// Butterworth low-pass of order n at the pre-warped constant F = tan(pi fc / sr);
// highPass applies z -> -z (the caller passes F of the mirrored frequency).
template <typename T>
unsigned butterworth(MRVBiquadSection<T>* out, T F, T gainDb, unsigned n, bool highPass)
{
    // The resonance in dB is spread evenly over the second-order sections.
    T damping = T(-2);
    // The first-order section of an odd order takes no resonance, so order 5 spreads it over 4;
    // order 1 leaves 0, which must not reach the division below.
    const unsigned evenOrder = n & ~1u;
    if (gainDb != T(0) && evenOrder > 0)
    {
        // For 12 dB at order 4, 2^(12/3) = 16 and its fourth root is 2, so damping becomes -1:
        // each of the two sections has half its usual damping, about 6 dB apiece.
        const T o = std::pow(std::pow(T(2), gainDb / T(3)), T(1) / T(evenOrder));
        damping = T(-2) / o;
    }

    // Replacing z by -z negates just the odd powers, hence the sign on b1 and a1 alone.
    const T sign = highPass ? T(-1) : T(1);
    const T F2 = F * F;
    for (unsigned k = 1; k <= n / 2; ++k)
    {
        // Pole angles lie in the left half plane, so the cosine is negative and V positive. Order
        // 2 gives 3 pi / 4 and V = 1.414 without resonance; with F = 1 the section is {1, 2, 1}
        // over {3.414, 0, 0.586}, with gain 1 at DC.
        const T theta = T(2 * k + n - 1) * DesignConstants<T>::pi / T(2 * n);
        const T V = damping * std::cos(theta);
        out[k - 1] = {F2, sign * T(2) * F2, F2, T(1) + F * V + F2, sign * (T(2) * F2 - T(2)), T(1) - F * V + F2};
    }
    if (n % 2 != 0)
    {
        // The real pole of an odd order becomes a first-order section in the last slot, with a0
        // already 1. F = 1 gives K = 0 and b = 0.5, the mean of two neighbouring samples for a
        // low-pass.
        const T K = (T(1) - F) / (T(1) + F);
        const T b = (T(1) - K) / T(2);
        out[n / 2] = {b, sign * b, T(0), T(1), sign * -K, T(0)};
    }
    return n / 2 + n % 2;
}

template <typename T>
unsigned butterworthOfType(MRVBiquadSection<T>* out, bool highPass, T sampleRate, T frequency, T gainDb,
                           unsigned order)
{
    const T fc = clampedFrequency(sampleRate, frequency);
    // A high-pass at 18000 Hz and a 48000 Hz rate is designed as a low-pass at 6000 Hz, which the
    // sign change then mirrors back. The clamp above keeps the mirrored frequency above zero.
    const T designed = highPass ? sampleRate * T(0.5) - fc : fc;
    const T F = std::tan(DesignConstants<T>::pi * designed / sampleRate);
    return butterworth(out, F, gainDb, order, highPass);
}

template <typename T>
MRVBiquadSection<T> shelf(bool high, T w, T gainDb, T slope)
{
    // At 0 dB A is 1 and the slope limit below would divide by zero; the identity also passes
    // samples exactly.
    if (gainDb == T(0))
        return MRVBiquadSection<T>::identity();

    // A is the square root of the linear gain, because the shelf reaches A * A: 20 dB gives A =
    // 3.162 and a plateau of 10.
    const T A = std::pow(T(10), gainDb / T(40));
    const T s = std::sin(w);
    const T c = std::cos(w);
    // The steepest slope for which the square root below stays real.
    const T S = std::min(slope, (A * A + T(1)) / ((A - T(1)) * (A - T(1))));
    // A slope of 1 leaves sqrt(2) whatever the gain. The limit above exceeds 1 for every gain, so
    // slopes up to 1 are never cut.
    const T alpha = s / T(2) * std::sqrt((T(1) / S - T(1)) * (A + T(1) / A) + T(2));
    const T beta = T(2) * std::sqrt(A) * alpha;
    const T Ap = A + T(1);
    const T Am = A - T(1);
    if (!high)
        return {A * (Ap - Am * c + beta), T(2) * A * (Am - Ap * c), A * (Ap - Am * c - beta),
                Ap + Am * c + beta,       T(-2) * (Am + Ap * c),    Ap + Am * c - beta};
    return {A * (Ap + Am * c + beta), T(-2) * A * (Am + Ap * c), A * (Ap + Am * c - beta),
            Ap - Am * c + beta,       T(2) * (Am - Ap * c),      Ap - Am * c - beta};
}

template <typename T>
unsigned design(MRVBiquadSection<T>* out, unsigned type, bool invert, T sr, T f, T g, T q, T order)
{
    using C = DesignConstants<T>;
    const T w = C::twoPi * clampedFrequency(sr, f) / sr; // clamped angle
    const T wu = C::twoPi * f / sr;                       // unclamped angle

    // Cookbook second-order sections on the unclamped angle: {alpha, cos}.
    const auto cookbook = [&](T angle) { return std::pair{std::sin(angle) / (T(2) * q), std::cos(angle)}; };

    unsigned count = 0;
    switch (type)
    {
    case MRVBiquadType::kButterworthLowPass:
    case MRVBiquadType::kButterworthHighPass:
        count = butterworthOfType(out, type == MRVBiquadType::kButterworthHighPass, sr, f, g, toOrder(order));
        break;

    case MRVBiquadType::kLinkwitzRileyLowPass:
    case MRVBiquadType::kLinkwitzRileyHighPass:
    {
        const bool highPass = type == MRVBiquadType::kLinkwitzRileyHighPass;
        // One section with q = 0.5 has the double real pole of two cascaded first-order sections,
        // at half the cost. The gain is not used here, and invert is passed as false because the
        // flip after the switch would otherwise cancel it.
        if (order == T(2))
        {
            const unsigned single = highPass ? MRVBiquadType::kHighPass2 : MRVBiquadType::kLowPass2;
            count = design(out, single, false, sr, f, T(0), T(0.5), T(1));
            break;
        }
        // Order 8 designs order 4 as two sections and copies them behind themselves, so out must
        // hold four. Each half gets the full resonance gain.
        const unsigned half = butterworthOfType(out, highPass, sr, f, g, toOrder(order * T(0.5)));
        std::copy(out, out + half, out + half);
        count = 2 * half;
        break;
    }

    case MRVBiquadType::kLowShelf:
    case MRVBiquadType::kHighShelf:
        out[0] = shelf(type == MRVBiquadType::kHighShelf, w, g, q);
        count = 1;
        break;

    case MRVBiquadType::kPeaking:
    {
        // At the centre the response is (alpha * A) / (alpha / A) = A * A, the requested gain, and
        // opposite gains give exactly inverse curves.
        const T A = std::pow(T(10), g / T(40));
        const T alpha = std::sin(w) / (T(2) * q);
        const T c = std::cos(w);
        out[0] = {T(1) + alpha * A, T(-2) * c, T(1) - alpha * A, T(1) + alpha / A, T(-2) * c, T(1) - alpha / A};
        count = 1;
        break;
    }

    case MRVBiquadType::kBandPass:
    {
        const T L = std::exp(g * C::dbToLn);
        const auto [alpha, c] = cookbook(wu);
        out[0] = {L * alpha, T(0), -L * alpha, T(1) + alpha, T(-2) * c, T(1) - alpha};
        count = 1;
        break;
    }

    case MRVBiquadType::kAllPass1:
    {
        // Bilinear transform without pre-warping.
        const T k = sr / (C::twoPi * f);
        // The numerator is the denominator reversed and negated, which makes the magnitude 1 at
        // every frequency; the response runs from -1 at DC to +1 at Nyquist.
        out[0] = {T(2) * k - T(1), -(T(2) * k + T(1)), T(0), T(2) * k + T(1), T(1) - T(2) * k, T(0)};
        count = 1;
        break;
    }

    case MRVBiquadType::kGain:
        out[0] = {std::exp(g * C::dbToLn), T(0), T(0), T(1), T(0), T(0)};
        count = 1;
        break;

    case MRVBiquadType::kLowPass2:
    case MRVBiquadType::kHighPass2:
    case MRVBiquadType::kNotch:
    {
        // The three types share their poles and differ in the zeros: a double zero at Nyquist, a
        // double zero at DC, or a pair on the unit circle at the notch frequency.
        const auto [alpha, c] = cookbook(wu);
        const T a0 = T(1) + alpha, a1 = T(-2) * c, a2 = T(1) - alpha;
        if (type == MRVBiquadType::kLowPass2)
            out[0] = {(T(1) - c) / T(2), T(1) - c, (T(1) - c) / T(2), a0, a1, a2};
        else if (type == MRVBiquadType::kHighPass2)
            out[0] = {(T(1) + c) / T(2), -(T(1) + c), (T(1) + c) / T(2), a0, a1, a2};
        else
            out[0] = {T(1), T(-2) * c, T(1), a0, a1, a2};
        count = 1;
        break;
    }

    default:
        return 0;
    }

    // Negating one section inverts the whole product; negating two would cancel. An order below 1
    // writes no section, so out[0] must then stay untouched.
    if (invert && count > 0)
    {
        out[0].b0 = -out[0].b0;
        out[0].b1 = -out[0].b1;
        out[0].b2 = -out[0].b2;
    }
    return count;
}
} // namespace

unsigned biquadSectionCount(unsigned type, double order)
{
    switch (type)
    {
    case MRVBiquadType::kButterworthLowPass:
    case MRVBiquadType::kButterworthHighPass:
    {
        const unsigned n = toOrder(order);
        return n / 2 + n % 2;
    }
    case MRVBiquadType::kLinkwitzRileyLowPass:
    case MRVBiquadType::kLinkwitzRileyHighPass:
    {
        // Must match the single-section case in design(). Order 6 instead halves to 3, which takes
        // 2 sections, doubled to 4.
        if (order == 2.0)
            return 1;
        const unsigned n = toOrder(order * 0.5);
        return 2 * (n / 2 + n % 2);
    }
    default:
        // Relies on kNotch being the highest type and on the remaining types using one section
        // each.
        return type <= MRVBiquadType::kNotch ? 1 : 0;
    }
}

unsigned designBiquadCascade(MRVBiquadSection<float>* out, unsigned type, bool invert, float sampleRate,
                             float frequency, float gainDb, float q, float order)
{
    return design(out, type, invert, sampleRate, frequency, gainDb, q, order);
}

unsigned designBiquadCascade(MRVBiquadSection<double>* out, unsigned type, bool invert, double sampleRate,
                             double frequency, double gainDb, double q, double order)
{
    return design(out, type, invert, sampleRate, frequency, gainDb, q, order);
}
