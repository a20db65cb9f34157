#pragma once
// The text tests' installed fonts: before any test runs, a private XDG data
// folder gets the build's ".textv.1" (Inter with 'wght' 100..900, 'wdth'
// 50..100 and 'slnt' -10..0) and ".text2v.1" (DejaVu Sans), and
// XDG_DATA_HOME points at it, so the cached typefaces of the font ids come
// from faces the tests know. Linking InstalledTextFonts.cpp installs them.
// Single-threaded set-up; the tests may then use the fonts from any thread.

#include <string>

namespace textfonts
{
// The folder standing in for $XDG_DATA_HOME.
const std::string& dataHome();
} // namespace textfonts
