#pragma once
// Gets X events that wait unseen off the connection handled.
//
// The framework reads its X connection only when the connection turns
// readable. A round trip made outside its handler, on the same connection,
// reads whatever the server sent meanwhile: the OpenGL render thread
// presenting a frame does, through XCB, whose queue Xlib has not looked at
// yet, and so does a question to the server on the message thread (where the
// keyboard focus is), into Xlib's queue. Events read that way wait until the
// server next sends something; a click then takes effect only when the
// pointer next moves, or seconds later, and looks lost. So a window's regular
// tick asks whether events wait, and if they do runs the framework's handler
// for the connection itself, as the connection turning readable would have.
//
// Message thread only.

namespace juce
{
class Component;
}

// Handles the X events that wait unseen, through the framework's handler;
// does nothing for a window not on the desktop or without an X display.
void wakeForQueuedXEvents(const juce::Component& window);
