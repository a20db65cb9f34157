#pragma once
// What display input carries: the parameter changes and host-gesture edges a
// display reports to its panel, the mouse event an element sees (positions in
// its own layout units) and the key record of an arrow key routed to a
// control.
//
// Threads: filled on the message thread under the panel's lock and applied by
// the panel on the same thread. Plain values; nothing here is shared.

#include <cstdint>

struct ParameterChange
{
    int32_t parameterIndex = 0;
    float normalisedValue = 0;
    int32_t modifierFlags = 0;
    bool applyGranularity = false;
};

struct GestureEvent
{
    int32_t parameterIndex = 0;
    bool begin = true; // false: end
};

// The scene's routing kinds, in the order elements receive them.
enum SketchMouseKind : int
{
    mouseEnter = 0,
    mouseExit = 1,
    mouseDown = 2,
    mouseUp = 3,
    mouseMove = 4,
    mouseDrag = 5
};

// A mouse event in the coordinates of whoever receives it. The panel fills it
// from JUCE's event; startedInSketchControl says the event began in a control
// whose visual the display draws (such a press leaves keyboard focus alone).
struct SketchMouseEvent
{
    float x = 0, y = 0;
    float downX = 0, downY = 0;
    int32_t clickCount = 1;
    int32_t modifierFlags = 0;
    bool startedInSketchControl = false;
};

// One held key: JUCE key code, modifiers, text character, press and event
// times in milliseconds.
struct SketchKey
{
    int32_t keyCode = 0;
    int32_t modifierFlags = 0;
    int32_t textCharacter = 0;
    int64_t pressTimeMs = 0;
    int64_t eventTimeMs = 0;
};
