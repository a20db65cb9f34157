#pragma once
// The preset URL: a web address that carries a complete setting as text, so
// that a setting can be shared. The writer puts the product page address, "/",
// the version and, for every parameter 1..23 whose plain value differs from
// its table default, short ID "=" value pairs after a "?". The reader takes
// those pairs and the path-like form (key ":" value, joined with "/") and
// turns any text into a full set of normalised values: what the text names,
// clamped to 0..1, and the table default for the rest.
//
// Pure functions over the parameter table: any thread; no state.

#include <DspParameterInfo.h>

#include <juce_core/juce_core.h>

#include <array>

using PlainParameterValues = std::array<float, numParameters>;
using NormalisedParameterValues = std::array<float, numParameters>;

// The address of a setting given as 24 plain values by parameter index.
juce::String buildPresetUrl(const PlainParameterValues& plain);

// A plain value as the URL writes it: printf's "%g" (six significant digits,
// no trailing zeros, exponent only below 1e-4 or from 1e6), in the C locale.
juce::String presetUrlValueText(double value);

// The 24 normalised values a URL sets. Keys match exactly and the last pair
// of a key wins, the path-like pairs after the "=" pairs; a value reads from
// the number its text starts with (0 without one). A pair whose value gives no
// finite normalised value counts as absent, so a paste always yields a
// complete, in-range state. Text without pairs gives every table default.
NormalisedParameterValues readPresetUrl(const juce::String& text);
