// Pasting a preset URL into the processor: every parameter is set, each
// change reaches the host, and the whole paste is one undo step that undo
// takes back; the URL of the current setting is what the writer makes of the
// parameters' snapped values.
#include "PresetUrlPaste.h"

#include "HostGestureSpy.h"
#include "PassThroughDspHost.h"

#include <KelAudioProcessor.h>
#include <ParameterConversions.h>
#include <ParameterIndex.h>
#include <ParameterTable.h>
#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace ParameterIndex;

class PresetUrlPaste : public ::testing::Test
{
protected:
    // Declared before the processor, so JUCE is initialised first and shut down last.
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};

    float plain(int index) const { return getPlainParameterValues(processor)[size_t(index)]; }
    // Takes a plain value such as 120 Hz and sends its normalised form along the path that
    // notifies the host, as parameters themselves hold 0 to 1.
    void setPlain(int index, float value)
    {
        processor.setParameterValueNotifyingHost(index, plainToNormalised(index, value));
    }
    float tableDefault(int index) const { return parameterSpec(index).defaultValue; }
};
} // namespace

TEST_F(PresetUrlPaste, CurrentUrlCarriesTheSnappedValues)
{
    EXPECT_EQ(getPresetUrl(processor), juce::String(productPageUrl) + "/" + productVersion);
    setPlain(lowCutFreq, 120.0f);
    setPlain(bassGain, 3.5f);
    // The power switch differs from its default here, yet the expected query below has no entry
    // for it: the writer leaves it out.
    setPlain(masterOnOff, 0.0f);
    EXPECT_EQ(getPresetUrl(processor), juce::String(productPageUrl) + "/" + productVersion + "?lcf=120&bg=3.5");
}

TEST_F(PresetUrlPaste, SetsNamedValuesResetsTheRestAndIsOneUndoStep)
{
    setPlain(masterOnOff, 0.0f);
    setPlain(trebleGain, -4.0f);
    setPlain(lowCutFreq, 300.0f);
    // The values a single undo has to bring back. They differ from the defaults, so an undo that
    // also took back the setup above would be noticed, as would a paste split into several steps.
    const std::vector<float> before = [&] {
        std::vector<float> values;
        for (int index = 0; index < numParameters; ++index)
            values.push_back(plain(index));
        return values;
    }();

    std::vector<std::unique_ptr<HostGestureSpy>> spies;
    // Attached after the setup, so the spies hear the paste and not the setPlain calls.
    for (auto* parameter : processor.mParameters)
        spies.push_back(std::make_unique<HostGestureSpy>(*parameter));

    // Mixes both pair forms in one query: "bg=3.5" and the path-like "lcf:120", separated by a
    // slash.
    applyPresetUrl(processor, juce::String(productPageUrl) + "/" + productVersion + "?bg=3.5/lcf:120");

    EXPECT_FLOAT_EQ(plain(bassGain), 3.5f);
    EXPECT_FLOAT_EQ(plain(lowCutFreq), 120.0f);
    EXPECT_FLOAT_EQ(plain(trebleGain), tableDefault(trebleGain));
    EXPECT_FLOAT_EQ(plain(masterOnOff), tableDefault(masterOnOff)) << "the power switch returns to its default";
    for (int index = 0; index < numParameters; ++index)
    {
        // The host hears each value without a gesture around it.
        EXPECT_EQ(spies[size_t(index)]->begins(), 0) << index;
        // Holds for every parameter, including those the paste leaves at the value they already
        // had.
        EXPECT_GE(spies[size_t(index)]->values().size(), 1u) << index;
    }

    ASSERT_TRUE(processor.mUndoManager.undo());
    for (int index = 0; index < numParameters; ++index)
        EXPECT_FLOAT_EQ(plain(index), before[size_t(index)]) << "undo restores parameter " << index;
    ASSERT_TRUE(processor.mUndoManager.redo());
    EXPECT_FLOAT_EQ(plain(bassGain), 3.5f);
    EXPECT_FLOAT_EQ(plain(masterOnOff), tableDefault(masterOnOff));
}

// Text without a query names no parameter, so all of them go to the table default. The single undo
// must then restore both changed values, 6 and 5000, together.
TEST_F(PresetUrlPaste, TextThatIsNoUrlResetsEverythingAsOneStep)
{
    setPlain(bassGain, 6.0f);
    setPlain(highCutFreq, 5000.0f);
    applyPresetUrl(processor, "not a preset address");
    for (int index = 0; index < numParameters; ++index)
        EXPECT_FLOAT_EQ(plain(index), tableDefault(index)) << index;
    ASSERT_TRUE(processor.mUndoManager.undo());
    EXPECT_FLOAT_EQ(plain(bassGain), 6.0f);
    EXPECT_FLOAT_EQ(plain(highCutFreq), 5000.0f);
}

TEST_F(PresetUrlPaste, CopyThenPasteRestoresTheSetting)
{
    setPlain(bassFreq, 250.0f);
    setPlain(masterGain, -3.0f);
    setPlain(processingMode, 2.0f);
    setPlain(hqMode, 1.0f);
    const juce::String url = getPresetUrl(processor);
    // Comparing every index works because the power switch, which the URL does not carry, is still
    // at its default.
    const auto copied = getPlainParameterValues(processor);
    // Moves the parameters away first. Otherwise they would already match, and a second paste that
    // did nothing would pass.
    applyPresetUrl(processor, "");
    applyPresetUrl(processor, url);
    const auto pasted = getPlainParameterValues(processor);
    for (int index = 0; index < numParameters; ++index)
        EXPECT_FLOAT_EQ(pasted[size_t(index)], copied[size_t(index)]) << url << ", parameter " << index;
}
