#pragma once
// The palette colours the preset browser draws with.

#include <KelPalette.h>

namespace presetpalette
{
inline constexpr int kAccent = ownColourId(1);    // drop line
inline constexpr int kText = ownColourId(5);      // titles, names, glyphs
inline constexpr int kSelection = ownColourId(7); // the current preset's row
inline constexpr int kPanel = ownColourId(8);     // panel and header strips
inline constexpr int kTitleBar = ownColourId(9);
} // namespace presetpalette
