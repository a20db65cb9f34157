#pragma once
// The diagnostics facts: texts keyed by short names ("format", "sampleRate",
// "prefsTest", ...), compared byte-wise. A value type; any thread.

#include <juce_core/juce_core.h>

#include <map>
#include <string>

using DiagnosticFacts = std::map<std::string, juce::String>;
