#pragma once
// The window's parameter context menu as a model: which parameter a popup
// click is about (the control under the point, later focus order winning,
// else the HUD row), what the menu reads of the editor's state at opening,
// the menu built from that, and the options every menu of the window is
// shown with. KelAudioProcessorEditor::showParameterMenu joins them and shows
// the menu with its callback.
//
// Threads: message thread only. Nothing here is kept between openings; the
// model holds copies, the built menu owns its items.

#include "PopupInfo.h"

#include <KelControl.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class KelAudioProcessorEditor;

struct MenuTarget
{
    MRVChecked<int> parameter;
    juce::String name; // the header: the parameter's display name
};

// The parameter under position (in eventComponent's coordinates, the root
// layer's): the showing control containing it, walked from the last entry of
// the focus order to the first, else the first HUD row whose rectangle holds
// the point (root-layer coordinates). Without an event component (a task
// button's menu) only the HUD rows are tested. controls[i] is the control of
// parameter i; an entry missing for a focus-order index throws
// std::out_of_range.
MenuTarget findMenuTarget(const std::vector<std::shared_ptr<KelControl>>& controls, juce::Point<int> position,
                          juce::Component* eventComponent);

// What the menu shows besides its fixed entries, read when it opens.
struct ParameterMenuState
{
    MenuTarget target;
    bool controlEnabled = false; // the target's control and all its parents
    bool lockable = false;       // not "Master On/Off", not momentary
    bool locked = false;
    bool pasteAvailable = false; // the clipboard holds a preset URL
    juce::String presetName;     // the current preset's name, unquoted
    bool presetModified = false;
    bool factoryPreset = false; // the current preset is one of the factory's
};

// Whether the clipboard text carries a preset URL of this product.
bool isPresetUrlText(const juce::String& clipboardText);

// Reads the clipboard, the preset store and the lock flags for a target.
ParameterMenuState readParameterMenuState(KelAudioProcessorEditor& editor, const MenuTarget& target);

// The submenus of the "General" section, present only without a parameter.
struct GeneralSubmenus
{
    std::optional<juce::PopupMenu> language; // none when one language is offered
    juce::PopupMenu preferences;
    juce::PopupMenu diagnostics;
    juce::PopupMenu midiLearn;
};

juce::PopupMenu buildParameterMenu(const ParameterMenuState& state, const GeneralSubmenus& general);

// One column of 22-unit items in a window of its own, opening at position
// (coordinates of the scale source's parent, the root layer) turned into a
// screen point, at the window's scale, which the menu takes from the scale
// source; the context menu adds a minimum width of 30, the toolbar menus go
// without. The scale source is hidden and has no area, so a click outside the
// menu closes it and reaches the window as it would without one. With an
// anchor (a root-layer rectangle, such as a button's) the menu opens below it,
// its top-left corner at the anchor's bottom-left one, and above it only when
// the screen has no room below.
juce::PopupMenu::Options windowMenuOptions(juce::Component& scaleSource, juce::Point<int> position,
                                           bool withMinimumWidth, juce::Rectangle<int> anchor = {});
