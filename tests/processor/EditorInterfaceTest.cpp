// What the processor offers the editor: the 24 parameters through their
// GUI-facing interface, in table order, each reporting its own changes once;
// and the control-surface page-table file name.
#include "KelAudioProcessor.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "PassThroughDspHost.h"

#include <gtest/gtest.h>

namespace
{
class EditorInterface : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};

    // Takes every change pending since construction.
    void takeAllChanges()
    {
        float current = 0, previous = 0;
        for (auto* parameter : processor.mParameterUIs)
        {
            ASSERT_NE(parameter, nullptr);
            while (parameter->takeChangedValue(current, previous))
            {
            }
        }
    }
};
} // namespace

TEST_F(EditorInterface, PageFileName) { EXPECT_EQ(processor.getPageFileName(), juce::String("DigiPageTable.xml")); }

TEST_F(EditorInterface, InterfacesAreTheHostsParametersInTableOrder)
{
    const auto& hostParameters = processor.getParameters();
    ASSERT_EQ(hostParameters.size(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        juce::KelAudioParameterUI* parameter = processor.mParameterUIs[size_t(i)];
        ASSERT_NE(parameter, nullptr) << i;
        EXPECT_EQ(parameter, static_cast<juce::KelAudioParameterUI*>(processor.mParameters[size_t(i)])) << i;
        EXPECT_EQ(parameter->getValue(), hostParameters[i]->getValue()) << i;
    }
}

TEST_F(EditorInterface, OnlyTheChangedParameterReportsItsNewAndPreviousValueOnce)
{
    using ParameterIndex::bassGain;
    ASSERT_NO_FATAL_FAILURE(takeAllChanges());
    processor.mParameters[bassGain]->setValue(plainToNormalised(bassGain, 6.0f));

    float current = -1, previous = -1;
    for (int i = 0; i < numParameters; ++i)
        if (i != bassGain)
        {
            EXPECT_FALSE(processor.mParameterUIs[size_t(i)]->takeChangedValue(current, previous)) << i;
        }
    ASSERT_TRUE(processor.mParameterUIs[bassGain]->takeChangedValue(current, previous));
    EXPECT_FLOAT_EQ(current, plainToNormalised(bassGain, 6.0f));
    EXPECT_FLOAT_EQ(previous, plainToNormalised(bassGain, parameterSpec(bassGain).defaultValue));
    EXPECT_FALSE(processor.mParameterUIs[bassGain]->takeChangedValue(current, previous)) << "reported twice";
}

// The window sizes itself and names the format in its diagnostics from what
// the interface reports, so each format comes through as the one the
// processor was made for.
TEST(EditorInterfaceFormat, ReportsTheFormatTheProcessorWasMadeFor)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (const auto format : {juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_LV2,
                              juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AAX})
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(format);
        KelAudioProcessor processor{PassThroughDspHost::make};
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        const EditorProcessorAccess& access = processor;
        EXPECT_EQ(access.pluginFormat(), format) << int(format);
    }
}
