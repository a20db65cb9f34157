#pragma once
// The real-time sanitizer's scope for one hosted block, and the exemptions
// that keep it judging the plug-in rather than JUCE's code around it.
//
// Inside the scope any allocation, lock or blocking call aborts the run with a
// stack trace, unless its immediate caller is one of these:
//
// - The test program's own code, JUCE's hosting standing in for a DAW. The
//   host is not on trial. (JUCE's VST3 host guards its MIDI event lists, which
//   the plug-in's wrapper reads too, with a juce::CriticalSection:
//   juce_VST3Common.h, MidiEventList.)
// - A function of JUCE's format wrapper inside the plug-in, registered with
//   exemptCallsMadeBy after each load. JUCE 7.0.5's wrappers, which the
//   plug-in cannot change, do on the audio thread:
//   * both: hold the processor's callback lock, a juce::CriticalSection,
//     around every processBlock (LV2PluginInstance::run in
//     juce_LV2_Client.cpp, JuceVST3Component::processAudio in
//     juce_VST3_Wrapper.cpp); uncontended, since the plug-in never takes it;
//   * LV2: resize the work buffer to each block with AudioBuffer::setSize(...,
//     avoidReallocating = true), which compares with the buffer's current size
//     rather than its capacity, so every block longer than the one before
//     reallocates (new storage, old freed);
//   * LV2: apply the host's parameter changes with setValueNotifyingHost, whose
//     listener notification takes the parameter's and the processor's listener
//     locks (AudioProcessorParameter::sendValueChangedMessageToListeners,
//     AudioProcessor::getListenerLocked);
//   * VST3: copy each bus's DynamicChannelMapping by value on every block
//     (ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h:
//     `const auto mapping = map[busIndex]`), allocating and freeing its list.
//
// - The dynamic loader, which allocates a dlopen'ed library's thread-local
//   storage at its first use on each thread (__tls_get_addr); JUCE's VST3
//   wrapper touches a thread_local when it applies parameter changes.
// - For VST3 as for LV2, the listener locks of the parameter notifications
//   with which the wrapper applies the host's parameter changes
//   (JuceVST3Component::processParameterChanges).
//
// Only the immediate caller counts: whatever the wrapper calls into, the
// plug-in's own processBlock above all, is checked in full. The exempted
// wrapper calls are counted, so a test can bound them per block.
//
// Without the sanitizer runtime (sanitizer builds) the scope does nothing.

#include <string>

namespace mrvval
{
// Finds `function` (its mangled name, from the library's full symbol table)
// in the loaded library whose path contains libraryPath and exempts the calls
// it makes itself, in slot 0..7 (a later registration in a slot replaces the
// earlier one); false when the library or the function is not found.
bool exemptCallsMadeBy(int slot, const std::string& libraryPath, const std::string& function);

// Exempts the calls made by any code of a loaded library, in slot 0..7.
bool exemptCallsFromLibrary(int slot, const std::string& libraryPath);

class HostedBlockScope
{
public:
    HostedBlockScope();
    ~HostedBlockScope();
    HostedBlockScope(const HostedBlockScope&) = delete;
    HostedBlockScope& operator=(const HostedBlockScope&) = delete;

    // Locks, and allocations and frees, of the wrapper exempted so far in this scope.
    int exemptedLocks() const;
    int exemptedAllocations() const;
};
} // namespace mrvval
