#pragma once
// The value text a control shows: its value in the display language with the
// unit after it in a smaller, dimmer run, or the text being typed with a
// blinking caret. Built on the message thread into a new ControlTextData each
// time anything in it changes; handed to the render thread through the
// painter data (shared ownership). Once published only a block's opacity is
// written, by the painter.

#include "ControlTraits.h"
#include "TextData.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct ControlTextBlock
{
    std::atomic<bool> visible{false};
    float opacity = 1.0f;       // lowered by the painter for disabled controls
    std::vector<TextData> runs; // drawn left to right
    int32_t justification = 0;  // 0 centre, 1 left, 2 right
    float width = 0;            // sum of the runs' advances: where the next run starts
};

struct ControlTextData
{
    ControlTextBlock first;  // the value, or the value and its unit
    ControlTextBlock second; // the unit alone, for display-drawn controls
    // The ink width a text set smaller to fit its field is fitted for: the
    // widest value the control shows, so its values keep one size; 0, each
    // text its own width.
    float fitWidth = 0;
};

// What one block shows: role 0 value and unit, 1 value only, 2 unit only.
struct ValueTextRequest
{
    int role = 0;
    bool typed = false;
    std::string typedText; // with typed
    float plain = 0;       // without typed
};

// Shapes a run at the block's current width and returns the new width.
float appendTextRun(ControlTextBlock& block, const std::string& text, const KelTextStyle& style);

// The value text's colour: the theme's accent for the accent styles of number
// controls (1, 9, 11) and sliders (1, 11), opaque white otherwise; alpha 0
// while the accent is hidden.
uint32_t valueTextColour(const ControlTraits& traits, int theme, bool accentHidden);

// A typed text as shown: a sharp or flat in second place as its sign, upper case.
juce::String typedTextForDisplay(const juce::String& typed);

// The colour with its alpha scaled (halves to even), at most 255.
uint32_t withAlphaScaled(uint32_t argb, float factor);
