#pragma once
// The editor's X connection, kept from ending the host.
//
// When an X connection breaks, Xlib calls the process's I/O error handler,
// whose default prints a line and calls exit(), then the connection's exit
// handler, whose default calls exit() too: an editor whose X server went away
// would end the host. So while the editor's connection exists, the process's
// handler is one of ours that returns for that connection and passes every
// other connection on to the handler it replaced (the host's own connections
// keep whatever the host chose), and the connection's exit handler returns
// (libX11 1.7 and later). JUCE then stops watching the dead socket, and the
// editor lives on without a display until the host closes it; an editor
// asked for after that is refused.
//
// UI thread (JUCE's message thread while an editor exists), but for the
// guard's destructor, which runs on the thread that destroys the last
// instance, after JUCE has closed the connection.

// Protects the display the editors use; nothing before JUCE has opened one,
// or without the libX11 calls.
void protectHostFromLostXConnection();

// Whether the editors' X connection was lost.
bool xConnectionLost();

// Held by every instance, before JUCE's initialisation, so that the last one
// gives the process's I/O error handler back only after JUCE closed the
// editors' connection (and before this code can be unloaded).
class Lv2XConnectionGuard
{
public:
    Lv2XConnectionGuard() = default;
    ~Lv2XConnectionGuard();
    Lv2XConnectionGuard(const Lv2XConnectionGuard&) = delete;
    Lv2XConnectionGuard& operator=(const Lv2XConnectionGuard&) = delete;
};
