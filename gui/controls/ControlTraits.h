#pragma once
// What a parameter control needs to know of its parameter beyond the raw
// table row: entry mode, bipolar and tempo-sync flags, the any-of enablement
// rule, the accent colours per theme, the value area and the hover-marker
// rectangle. Built once per control from the constant parameter table; the
// rules the table of this product leaves empty (any-of, momentary, excluded
// hit rectangles, inverted drag, tap) hold their empty values here, so the
// code that reads them stays ready for a table that fills them.
// Any thread; no state.

#include "ParameterSpec.h"
#include "ParameterSteps.h"
#include "TypedEntry.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

inline constexpr int numControlParameters = 24;

struct ControlTraits
{
    int index = 0;
    int controlKind = 0;
    int unitType = 0;
    int visualStyle = 0;
    int pane = 0;                // the table's pane; see inAdvancedPane
    bool discrete = false;       // switches and choices: no double-click reset
    bool bipolar = false;        // continuous with a negative minimum: Shift+Alt negates
    bool horizontal = true;      // drag axis
    bool inverted = false;       // the value grows against the drag axis
    bool momentary = false;      // the value holds only while pressed; never shows a lock
    bool noteEntry = false;      // a frequency that takes note names
    bool acceptsTempoSync = false;
    bool anyOf = false;          // enabled by any one of its controllers
    std::vector<int> allOf;      // with anyOf: any of these switched off disables it
    float tapScale = 0;
    RectSpec bounds;             // control rectangle in editor units
    RectSpec valueArea;          // control-local
    RectSpec hoverMarkers;       // control-local
    std::vector<RectSpec> excludedHitRects;
    ColourSpec lightAccent;
    ColourSpec darkAccent;
    const char* name = "";
    int textJustification = 0;   // value text: 0 centre, 1 left, 2 right
    int valueFontId = 0;         // value text layout
    float valueFontSize = 0;
};

// The table's rules (ParameterSpec.h) on a control's traits.
inline bool inAdvancedPane(const ControlTraits& traits) { return isAdvancedPane(traits.pane); }
inline bool takesWheel(const ControlTraits& traits) { return kindTakesWheel(traits.controlKind); }

// The traits of parameter index; an index outside 0 … 23 throws
// std::out_of_range "array::at".
ControlTraits controlTraits(int index);
// The same from a row of a parameter table (its index names the parameter).
ControlTraits controlTraits(const ParameterSpec& spec);

// The parameters whose switch-off lists name this one, outside its all-of
// list: with the any-of rule, any one of them being on enables it.
std::map<unsigned, bool> anyOfControllers(const ControlTraits& traits);

// The entry mode a control kind gives a parameter (sliders and number
// controls: numbers, or notes for frequencies; toggles and choices: choice
// numbers; blank controls: none).
EntryMode entryModeFor(const ControlTraits& traits);

// The accent of a theme (1 dark, otherwise light) as 8-bit channels, alpha 255.
uint32_t accentArgb(const ControlTraits& traits, int theme);

// Whether a control is disabled: with the any-of rule, when it or one of its
// all-of list is switched off, or when no enabled controller that is itself
// switched on exists; otherwise when any parameter switches it off.
bool isControlDisabled(const ControlTraits& traits, const std::array<bool, numControlParameters>& switchedOff,
                       const std::map<unsigned, bool>& controllers);

// The step class of keyboard modifiers: Ctrl alone is fine, Shift alone coarse
// (normal when the Granularity preference is coarse), anything else normal
// (coarse under that preference).
StepClass stepClassFor(int modifierFlags, bool coarsePreference);
