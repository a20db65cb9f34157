// Fuzzes KelAudioProcessor::setStateInformation, the host's restore, on one
// processor for the whole run. Whatever the block, the processor must not
// crash, must keep every parameter a finite normalised value, and must give
// back a state that restores to itself: saving, restoring and saving again
// writes the same bytes. An audio block after each restore takes the restored
// MIDI map to the audio thread's copy, with MIDI that it may map.

#include "FuzzSupport.h"

#include <KelAudioProcessor.h>
#include <PassThroughDspHost.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace
{
// The preset store reads the user's presets file under HOME: point it at an
// empty folder before the processor is made.
struct PrivateHome
{
    FuzzTempFolder folder;
    PrivateHome() { FUZZ_CHECK(setenv("HOME", folder.root.getFullPathName().toRawUTF8(), 1) == 0); }
};

struct Fixture
{
    PrivateHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    // Restoring touches no DSP, so none is built.
    KelAudioProcessor processor{PassThroughDspHost::make};
    juce::AudioBuffer<float> audio{2, blockSize};
    juce::MidiBuffer midi;

    static constexpr int blockSize = 64;

    Fixture()
    {
        processor.prepareToPlay(48000.0, blockSize);
        dispatchMessages();
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 100), 0);
        midi.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 8);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(90)), 16);
        midi.addEvent(juce::MidiMessage::channelPressureChange(1, 40), 24);
    }

    static void dispatchMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }

    void checkParameters()
    {
        for (const auto* parameter : processor.getParameters())
        {
            const float value = parameter->getValue();
            FUZZ_CHECK(std::isfinite(value) && value >= 0.0f && value <= 1.0f);
        }
        for (const auto& [key, index] : processor.getMidiMap())
            FUZZ_CHECK(index < unsigned(numParameters));
    }

    void runAudio()
    {
        audio.clear();
        juce::MidiBuffer events(midi);
        processor.processBlock(audio, events);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    fixture.processor.setStateInformation(data, int(size));
    fixture.checkParameters();

    const juce::MemoryBlock saved = fixture.save();
    fixture.processor.setStateInformation(saved.getData(), int(saved.getSize()));
    FUZZ_CHECK(fixture.save() == saved);

    fixture.runAudio();
    fixture.checkParameters();
    fixture.dispatchMessages();
    return 0;
}
