// Without a SIMD back-end (a processor without SSE4.1) the plug-in must refuse
// to create an instance, saying which instruction set it needs, never hand
// the host a half-built processor.
#include "MRVBackend.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// Removes the installed back-end for one test and puts it back afterwards.
class WithoutBackend
{
public:
    WithoutBackend() : saved(std::move(vMRV_simd)) {}
    ~WithoutBackend() { vMRV_simd = std::move(saved); }

private:
    std::unique_ptr<MRVSIMD> saved;
};
} // namespace

TEST(NoBackendRefusal, CreationThrowsNamingTheSetItNeeds)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        WithoutBackend noBackend;
        ASSERT_FALSE(vMRV_hasBackend());
        try
        {
            std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
            FAIL() << "an instance was created without a back-end";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), "Mrv Plinthwave 3 cannot run on this processor: it needs SSE4.1");
        }
    }
    // With the back-end back, creation works again.
    ASSERT_TRUE(vMRV_hasBackend());
    std::unique_ptr<juce::AudioProcessor> created(createPluginFilter());
    EXPECT_NE(created, nullptr);
}
