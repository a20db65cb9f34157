// Fuzzes the readers of the plug-in state's JSON payloads, the parameter
// locks and the MIDI map, with the same text: neither may throw or crash,
// the MIDI map may hold only entries the audio thread can use, and what is
// read must survive a write and a second read unchanged.

#include "FuzzSupport.h"

#include <StatePayloads.h>

#include <cstdint>

namespace
{
void checkLocks(const juce::String& text)
{
    const ParameterLocks locks = readParameterLockStates(text);
    FUZZ_CHECK(readParameterLockStates(writeParameterLockStates(locks)) == locks);
}

void checkMidiMap(const juce::String& text)
{
    const MidiMap map = readMidiMap(text);
    for (const auto& [key, index] : map)
    {
        FUZZ_CHECK(int(key.first) >= 0 && int(key.first) <= 2);
        FUZZ_CHECK(index < unsigned(kNumLockedParameters));
    }
    FUZZ_CHECK(readMidiMap(writeMidiMap(map)) == map);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Attribute text reaches the readers as a juce::String decoded from UTF-8.
    const juce::String text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    checkLocks(text);
    checkMidiMap(text);
    return 0;
}
