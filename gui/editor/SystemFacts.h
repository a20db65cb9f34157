#pragma once
// What the diagnostics report says about the machine on Linux: the processor
// name and core counts, the machine's product name and the system's name and
// kernel release. Read from the files that hold them (paths given, so tests
// read their own copies) and from uname and sysconf; the parsers are pure.
//
// Threads: any; reading touches only the named files. Nothing is cached.

#include <juce_core/juce_core.h>

struct SystemFacts
{
    juce::String processorName; // "model name" of /proc/cpuinfo; empty when unknown
    int physicalCores = 0;      // 0 when unknown
    int logicalCores = 0;       // processors online; 0 when unknown
    juce::String machineName;   // the firmware's product name; empty when unreadable
    juce::String systemName;    // the distribution's PRETTY_NAME (else NAME and VERSION); empty when unknown
    juce::String kernelRelease; // uname's release; empty when unknown
};

struct SystemFactFiles
{
    juce::File cpuInfo{"/proc/cpuinfo"};
    juce::File osRelease{"/etc/os-release"};
    juce::File productName{"/sys/class/dmi/id/product_name"};
};

// Reads the files, uname and sysconf. Unreadable sources leave their fields empty or 0.
SystemFacts readSystemFacts(const SystemFactFiles& files = {});

// The first "model name" value of a /proc/cpuinfo text; empty without one.
juce::String cpuModelName(const juce::String& cpuInfo);
// The number of distinct (physical id, core id) pairs of a /proc/cpuinfo
// text; 0 when the text names none (some virtual machines and architectures).
int physicalCoreCount(const juce::String& cpuInfo);
// PRETTY_NAME of an os-release text, else NAME and VERSION joined by a space,
// with shell quoting taken off; empty when neither is there.
juce::String osReleaseName(const juce::String& osRelease);
