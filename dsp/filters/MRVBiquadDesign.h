#pragma once
// Biquad cascade design: audio-cookbook (bilinear transform) sections and the
// Butterworth pole layout, in a float form (used by the displays) and a double
// form (used by the filters).

// One second-order section, H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2),
// with a0 not yet normalised.
template <typename T>
struct MRVBiquadSection
{
    T b0, b1, b2, a0, a1, a2;

    static constexpr MRVBiquadSection identity() { return {1, 0, 0, 1, 0, 0}; }
    bool operator==(const MRVBiquadSection&) const = default;
};

// Filter types; any other value designs nothing.
namespace MRVBiquadType
{
enum : unsigned
{
    kButterworthLowPass = 0, // any order; gain acts as resonance
    kButterworthHighPass = 1,
    kLinkwitzRileyLowPass = 2, // squared Butterworth
    kLinkwitzRileyHighPass = 3,
    kLowShelf = 4, // Q is the shelf slope
    kHighShelf = 5,
    kPeaking = 6,
    kBandPass = 7, // peak gain = gain
    kAllPass1 = 8, // first order
    kGain = 9,
    kLowPass2 = 10,
    kHighPass2 = 11,
    kNotch = 12,
};
} // namespace MRVBiquadType

// Number of sections a type and order produce: what the output area must hold.
unsigned biquadSectionCount(unsigned type, double order);

// Designs the cascade into out[0 ..) and returns the number of sections written.
// Low-pass, high-pass, shelf and peaking types clamp the frequency to
// 0.99 x Nyquist; band-pass, all-pass and the second-order types use it as
// given (the caller keeps it below Nyquist). Invert flips the polarity of the
// first section. Nothing is validated: the caller sizes the output area.
unsigned designBiquadCascade(MRVBiquadSection<float>* out, unsigned type, bool invert, float sampleRate,
                             float frequency, float gainDb, float q, float order);
unsigned designBiquadCascade(MRVBiquadSection<double>* out, unsigned type, bool invert, double sampleRate,
                             double frequency, double gainDb, double q, double order);
