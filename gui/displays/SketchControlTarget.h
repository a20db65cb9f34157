#pragma once
// The part of a parameter control that the display scene drives: arrow keys
// routed from a focused element, their release, and moving keyboard focus to
// the components around the control. The display panel adapts the editor's
// controls and its own component to these (ControlKeyTargets.h), so the scene
// needs no control library; tests use recording stand-ins.
//
// Threads: the message thread, under the display panel's lock.

#include "SketchInput.h"

class SketchControlTarget
{
public:
    virtual ~SketchControlTarget() = default;

    // An arrow key on the control (begins a gesture unless it repeats, then steps the value).
    virtual void arrowKeyDown(const SketchKey& key) = 0;
    // The release of a key this control received.
    virtual void keyUp(const SketchKey& key) = 0;
    // Gives keyboard focus to the component after the control (forward) or to the
    // one before that (backward); false when there is none.
    virtual bool moveFocusFromControl(bool forward) = 0;
};

// The component a key press came from, for the keys that move focus away
// from the display.
class SketchKeyOrigin
{
public:
    virtual ~SketchKeyOrigin() = default;

    // Escape: the editor takes keyboard focus when it accepts it, otherwise the
    // focused component gives focus away.
    virtual void returnFocusToEditor() = 0;
    // The backtick with no element before: focus moves to the previous sibling.
    virtual void focusPreviousSibling() = 0;
};
