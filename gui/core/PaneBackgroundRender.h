#pragma once
// Painting the pane backgrounds, which the framework's own renderer draws
// from the live components, into the image the compositor shows first.
//
// Threads: the render thread (or the message thread); see below for the lock.

#include <juce_gui_basics/juce_gui_basics.h>

// Paints a component and its children into an image through the framework's
// own renderer, at a scale. The render thread paints the pane backgrounds
// this way, and the framework's components belong to the message thread, so
// it holds the message manager's lock while it reads them: it asks for the
// lock through messageLock (the message thread grants it when it next
// dispatches) and, when the owner aborts the request (messageLock.abort(), as
// the editor does when it detaches the GL context), paints nothing and
// returns false; the caller skips the frame's pane backgrounds and tries
// again in the next frame. On the message thread itself the lock is at hand.
bool renderComponentToFrameBuffer(juce::Component& component, juce::Image& image, float scale,
                                  const juce::MessageManager::Lock& messageLock);
