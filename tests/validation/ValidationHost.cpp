#include "ValidationHost.h"

#include "HostTestEnvironment.h"
#include "HostedBlockScope.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace mrvval
{
juce::File bundleFor(Format format)
{
    return juce::File(format == Format::lv2 ? MRV_LV2_BUNDLE : MRV_VST3_BUNDLE);
}

namespace
{
// JUCE's VST3 host grows its channel-pointer lists on the first block after a
// set-up (VST3PluginInstance::associateWith: HostBufferMapper's bus.clear()
// and push_back, juce_VST3Common.h); that allocation is the host's, not the
// plug-in's. An empty block outside the sanitizer's scope lets it happen
// before the checked blocks; the plug-in does no processing for an empty
// block, so its first real block is still checked.
void warmUpHost(juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    plugin.processBlock(empty, midi);
}

// The format wrapper's own calls (HostedBlockScope.h); the library may have
// been loaded anew, so their place is looked up after every load.
void exemptWrapperCalls(Format format)
{
    const auto library = bundleFor(format).getFileName().toStdString();
    const auto exempt = [&](int slot, const char* function) {
        EXPECT_TRUE(exemptCallsUnder(slot, library, function))
            << "JUCE's " << mrvhost::formatName(format) << " wrapper: no " << function << " in the loaded plug-in";
    };
    // The LV2 entry points are the plug-in's own code, checked in full.
    if (format == Format::vst3)
        exempt(0, "_ZN4juce17JuceVST3Component12processAudioIfEEvRN9Steinberg3Vst11ProcessDataE");
    exempt(1, "_ZN4juce23AudioProcessorParameter34sendValueChangedMessageToListenersEf");
    exempt(2, "_ZNK4juce14AudioProcessor17getListenerLockedEi");
    EXPECT_TRUE(exemptCallsFromLibrary(3, "ld-linux")) << "no dynamic loader found";
}
} // namespace

std::unique_ptr<juce::AudioPluginInstance> open(Format format, double sampleRate, int maximumBlockSize)
{
    auto plugin = mrvhost::loadPlugin(format, bundleFor(format), sampleRate, maximumBlockSize);
    exemptWrapperCalls(format);
    warmUpHost(*plugin);
    return plugin;
}

std::unique_ptr<juce::AudioPluginInstance> load(Format format, double sampleRate, int maximumBlockSize)
{
    try
    {
        return open(format, sampleRate, maximumBlockSize);
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << e.what();
        return nullptr;
    }
}

void prepare(juce::AudioPluginInstance& plugin, double sampleRate, int maximumBlockSize)
{
    plugin.releaseResources();
    plugin.setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
    plugin.prepareToPlay(sampleRate, maximumBlockSize);
    warmUpHost(plugin);
}

void processBlock(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                  bool bypassed)
{
    // An offline render has no deadline: there the plug-in builds and swaps a
    // rebuilt chain inside the block, waits for its worker and tells the host
    // of the new latency at once. Such a block is not judged by the real-time
    // rules; every block of a realtime run still is, in full.
    if (plugin.isNonRealtime())
    {
        if (bypassed)
            plugin.processBlockBypassed(block, midi);
        else
            plugin.processBlock(block, midi);
        return;
    }
    int wrapperLocks = 0, wrapperAllocations = 0;
    {
        HostedBlockScope realtime;
        if (bypassed)
            plugin.processBlockBypassed(block, midi);
        else
            plugin.processBlock(block, midi);
        wrapperLocks = realtime.exemptedLocks();
        wrapperAllocations = realtime.exemptedAllocations();
    }
    // The exemptions cover what the wrappers are known to do per block: one
    // callback lock, and for LV2 two listener locks per parameter the host
    // changed; one buffer growth (LV2: new storage, old freed) or one mapping
    // copy per bus (VST3: input and output, two allocated, two freed); and
    // once per thread the loader's storage for a thread_local of the wrapper.
    EXPECT_LE(wrapperLocks, 1 + 2 * 24) << "the format wrapper locked " << wrapperLocks << " times in a block";
    EXPECT_LE(wrapperAllocations, 5) << "the format wrapper allocated " << wrapperAllocations << " times in a block";
}

void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                     const std::function<int()>& nextSize, bool bypassed)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const int n = std::min(nextSize(), buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processBlock(plugin, block, midi, bypassed);
        start += n;
    }
}

void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize,
                     bool bypassed)
{
    processInBlocks(plugin, buffer, [blockSize] { return blockSize; }, bypassed);
}

::testing::AssertionResult isCleanOutput(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample(ch, i);
            if (!std::isfinite(x))
                return ::testing::AssertionFailure() << "non-finite " << x << " at channel " << ch << " sample " << i;
            if (std::fpclassify(x) == FP_SUBNORMAL)
                return ::testing::AssertionFailure() << "subnormal " << x << " at channel " << ch << " sample " << i;
        }
    return ::testing::AssertionSuccess();
}

float peak(const juce::AudioBuffer<float>& buffer)
{
    float worst = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        worst = std::max(worst, buffer.getMagnitude(ch, 0, buffer.getNumSamples()));
    return worst;
}

void dispatchPendingMessages()
{
    mrvhost::dispatchPendingMessages();
}

int settleLatency(juce::AudioPluginInstance& plugin, int blockSize, const std::function<bool(int)>& done,
                  double seconds)
{
    // The plug-in builds the other chain on its worker, swaps it in at a block
    // start after fading out, and its format wrapper tells the host on the
    // plug-in's message thread; a VST3 host then reads the latency on its own.
    juce::AudioBuffer<float> silence(2, blockSize);
    juce::MidiBuffer midi;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done(plugin.getLatencySamples()) && std::chrono::steady_clock::now() < end)
    {
        silence.clear();
        processBlock(plugin, silence, midi);
        dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return plugin.getLatencySamples();
}

std::string formatName(const ::testing::TestParamInfo<Format>& info)
{
    return mrvhost::formatName(info.param);
}
} // namespace mrvval

namespace
{
const auto* const environment = ::testing::AddGlobalTestEnvironment(new mrvhost::HostTestEnvironment(MRV_TEST_HOME));
} // namespace
