#pragma once
// The real-time sanitizer's scope for one hosted block, and the exemptions
// that keep it judging the plug-in rather than JUCE's code around it.
//
// Inside the scope any allocation, lock or blocking call aborts the run with a
// stack trace, unless it is made on behalf of one of these:
//
// - The test program's own code, JUCE's hosting standing in for a DAW. The
//   host is not on trial. (JUCE's VST3 host guards its MIDI event lists, which
//   the plug-in's wrapper reads too, with a juce::CriticalSection:
//   juce_VST3Common.h, MidiEventList.)
// - A function of JUCE's VST3 wrapper inside the plug-in, registered with
//   exemptCallsUnder after each load. JUCE 7.0.5's wrapper, which the
//   plug-in cannot change, does on the audio thread:
//   * hold the processor's callback lock, a juce::CriticalSection, around
//     every processBlock (JuceVST3Component::processAudio in
//     juce_VST3_Wrapper.cpp); uncontended, since the plug-in never takes it;
//   * copy each bus's DynamicChannelMapping by value on every block
//     (ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h:
//     `const auto mapping = map[busIndex]`), allocating and freeing its list.
// - The dynamic loader, which allocates a dlopen'ed library's thread-local
//   storage at its first use on each thread (__tls_get_addr); JUCE's VST3
//   wrapper touches a thread_local when it applies parameter changes.
// - The listener locks of the parameter notifications with which the VST3
//   wrapper applies the host's parameter changes
//   (JuceVST3Component::processParameterChanges).
// The LV2 entry points are the plug-in's own (lv2/): nothing of them is exempt.
//
// Whose call it is follows from the violating call's own stack, walked from
// its immediate caller upwards: the first frame in an exempt function, in the
// host or in the plug-in's own code decides. Frames of the rest of JUCE, the
// standard library and libc are passed over, since which of them are left
// after inlining differs between build types (RelWithDebInfo keeps the
// mapping's copy as a call of its own; Release inlines it into the wrapper). The plug-in's own code is every function of
// its library not named as JUCE's, the standard library's or the SDKs'
// (LoadedCode.h): whatever the wrapper calls into, the plug-in's processBlock
// and parameter listeners above all, is checked in full, down through any
// JUCE code they call. The exempted wrapper calls are counted, so a test can
// bound them per block.
//
// Without the sanitizer runtime (sanitizer builds) the scope does nothing.

#include <string>

namespace mrvval
{
// Finds `function` (its mangled name, from the library's full symbol table)
// in the loaded library whose path contains libraryPath and exempts the calls
// made under it before the plug-in's own code, in slot 0..7 (a later
// registration in a slot replaces the earlier one); reads the library's own
// functions the first time. False when the library, the function or any own
// function is not found. Not on the audio thread: it reads the library's file.
bool exemptCallsUnder(int slot, const std::string& libraryPath, const std::string& function);

// Exempts the calls made under any code of a loaded library, in slot 0..7.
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
