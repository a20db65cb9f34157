#pragma once
// What the display scene drives of the editor's components, on the real
// kinds: a parameter control (KelControl) receiving the arrow keys a focused
// display element routes to it, and the component a key came from, which
// hands keyboard focus back to the editor or to its previous sibling.
//
// Threads: the message thread, under the display panel's lock. The panel owns
// these adapters; the controls and components they point to belong to the
// editor and outlive the display panel's use of them.

#include "KelControl.h"
#include "SketchControlTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

class ControlKeyTarget : public SketchControlTarget
{
public:
    explicit ControlKeyTarget(KelControl& control) : mControl(control) {}

    void arrowKeyDown(const SketchKey& key) override;
    void keyUp(const SketchKey& key) override;
    bool moveFocusFromControl(bool forward) override;

    const KelControl& control() const { return mControl; }

private:
    KelControl& mControl;
    // The arrow keys down on this control: a press of one of them again is an
    // auto-repeat, which steps the value inside the gesture already open.
    std::set<int> mKeysDown;
};

class ComponentKeyOrigin : public SketchKeyOrigin
{
public:
    explicit ComponentKeyOrigin(juce::Component& component) : mComponent(component) {}

    void returnFocusToEditor() override;
    void focusPreviousSibling() override;

private:
    juce::Component& mComponent;
};

// The JUCE key press a scene key record stands for.
juce::KeyPress keyPressOf(const SketchKey& key);
