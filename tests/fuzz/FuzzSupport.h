#pragma once
// Helpers shared by the fuzz harnesses.

#include "UniqueTempFolder.h"
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

// An invariant of the code under test: a violation is a finding, reported
// like a crash so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                               \
    do                                                                                                      \
    {                                                                                                       \
        if (!(condition))                                                                                   \
        {                                                                                                   \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);              \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (false)

// A private folder in the system's temporary folder for the whole run, removed at exit.
struct FuzzTempFolder
{
    juce::File root = juce::File(mrvtest::makeUniqueTempFolder("mrv-fuzz").string());

    FuzzTempFolder() { FUZZ_CHECK(root.isDirectory()); }
    ~FuzzTempFolder() { root.deleteRecursively(); }

    juce::File file(const char* name) const { return root.getChildFile(name); }
};
