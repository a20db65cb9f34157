// Fuzzes the preset URL reader with arbitrary clipboard text: it must never
// crash, must always give 24 finite values inside 0..1, and the URL the
// writer makes of those values must read back to the same values.

#include "FuzzSupport.h"

#include <ParameterConversions.h>
#include <PresetUrl.h>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The clipboard hands its text over as a juce::String decoded from UTF-8.
    const juce::String text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    const NormalisedParameterValues read = readPresetUrl(text);

    PlainParameterValues plain{};
    for (int index = 0; index < numParameters; ++index)
    {
        const float value = read[size_t(index)];
        FUZZ_CHECK(std::isfinite(value) && value >= 0.0f && value <= 1.0f);
        plain[size_t(index)] = normalisedToPlain(index, value);
    }

    // The power switch is never written; the others survive six significant digits.
    const NormalisedParameterValues again = readPresetUrl(buildPresetUrl(plain));
    for (int index = 1; index < numParameters; ++index)
    {
        const float expected = std::fmin(1.0f, std::fmax(0.0f, plainToNormalised(index, plain[size_t(index)])));
        FUZZ_CHECK(std::fabs(again[size_t(index)] - expected) <= 1e-4f);
    }
    return 0;
}
