#pragma once
// Where a loaded library's code lies, read from its file's full symbol table:
// one named function, its executable segment, or the plug-in's own
// functions. Called on any of the test's threads outside the real-time scope
// (reading a symbol table allocates); the answers are plain address ranges
// that the scope's checks search without allocating. A file's symbol table
// is read once, from the file mapped into memory, and shared by every later
// call on any thread: a plug-in with debug information is hundreds of
// megabytes, and every load of it looks functions up again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mrvval
{
// [start, end); empty (end == 0) when nothing was found.
struct CodeRange
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// The first loaded library whose path contains `part`: where it is loaded
// and its file; an empty path when none is.
struct LoadedLibrary
{
    std::uintptr_t base = 0;
    std::string path;
};
LoadedLibrary findLoaded(const std::string& part);

// The executable segment of that library, at its loaded address.
CodeRange executableCode(const std::string& part);

// The function with this mangled name, at its loaded address.
CodeRange functionCode(const LoadedLibrary& library, const std::string& mangledName);

// The plug-in's own functions in the library's file, as offsets from its
// load address, sorted and merged: every C++ function whose name is not of
// JUCE, the C++ standard library or the third-party code built into the
// plug-in (isThirdPartyName).
std::vector<CodeRange> ownFunctions(const std::string& path);

// Whether a symbol names code the plug-in did not write: C names (the
// formats' entry points, C libraries), JUCE (but for the plug-in's Kel and
// MRV classes inside its namespace), the C++ standard library, the VST3 SDK
// and the JSON library, their thunks and the lambdas and local classes
// inside their functions.
bool isThirdPartyName(std::string_view mangledName);
} // namespace mrvval
