#pragma once
// The one place that says which control class a parameter's control kind
// gets: sliders, toggles, number fields, choice controls and controls drawn
// by the display, a blank control for kind 11, none for the kinds without a
// control. Message thread.

#include <ControlSettings.h>
#include <KelAudioParameter.h>
#include <KelControl.h>

#include <memory>

// The control of parameter index over parameter, or null when its kind has no
// control; a display-drawn control hands its mouse to display; the control
// reads the window's settings from settings. An index outside 0 … 23 throws
// std::out_of_range "array::at".
std::shared_ptr<KelControl> makeParameterControl(juce::KelAudioParameter& parameter, unsigned index,
                                                 juce::Component& display,
                                                 std::shared_ptr<const ControlSettingsHolder> settings);
