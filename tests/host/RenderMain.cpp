// mrv-render: renders a short built-in test signal through an installed
// plug-in and prints input and output levels, so a user without a display
// sees the product work.
//
//   mrv-render lv2|vst3 <bundle>
#include "PluginHost.h"

#include <cstdio>

// Checks the arguments, loads the named plug-in, runs one second of the test signal through it and
// prints the levels of both channels before and after. Exits with 2 on wrong usage, 1 when an
// exception such as a failed load is caught, and 0 otherwise, whatever the levels are.
int main(int argc, char* argv[])
{
    if (argc != 3 || (juce::String(argv[1]) != "lv2" && juce::String(argv[1]) != "vst3"))
    {
        std::fprintf(stderr, "usage: %s lv2|vst3 <bundle>\n", argv[0]);
        return 2;
    }
    const auto format = juce::String(argv[1]) == "lv2" ? mrvhost::Format::lv2 : mrvhost::Format::vst3;
    // Resolves a relative path against the working directory; an absolute one is taken as it is.
    const juce::File bundle(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));

    // Declared outside the try block so that JUCE outlives the plug-in, which is destroyed at that
    // block's end.
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    try
    {
        auto plugin = mrvhost::loadPlugin(format, bundle, sampleRate, blockSize);
        const auto input = mrvhost::makeTestSignal(sampleRate, int(sampleRate));
        // Processing overwrites its buffer, so the input is kept apart for the comparison.
        auto output = input;
        mrvhost::processInBlocks(*plugin, output, blockSize);
        plugin->releaseResources();

        std::printf("%s %s: 1 s of test signal at %.0f Hz, blocks of %d, latency %d samples\n",
                    mrvhost::formatName(format), plugin->getName().toRawUTF8(), sampleRate, blockSize,
                    plugin->getLatencySamples());
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto in = mrvhost::channelLevels(input, ch);
            const auto out = mrvhost::channelLevels(output, ch);
            std::printf("  channel %d: input peak %6.2f dBFS rms %6.2f dBFS -> output peak %6.2f dBFS rms %6.2f dBFS\n",
                        ch + 1, in.peakDb, in.rmsDb, out.peakDb, out.rmsDb);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "mrv-render: %s\n", e.what());
        return 1;
    }
    return 0;
}
