#pragma once
// Whether a window can be seen on the screen: its X window and every window
// above it mapped, and neither it nor a window above it fully covered. A host
// that hides an editor's window instead of closing it, and a window manager
// that minimises one, unmap a window above ours; ours stays mapped and the
// framework is not told, so it would go on drawing for nobody. Covering is
// known only where the X server reports it: a window drawn off screen (under
// a compositing manager, or one with an alpha channel in a parent without,
// as the framework's own are) always counts as uncovered, so the windows
// above it are asked too.
//
// It listens on an X connection of its own, so that the framework's
// connection reads nothing it does not expect: the structure and visibility
// events of the window and of every window above it. At rest a call only
// polls that connection; the server is asked only after the windows above
// changed. Anything it cannot tell (no X window yet, no connection) counts as
// seen.
//
// Threads: message thread only. Owned by the editor.

#include <cstdint>
#include <vector>

struct xcb_connection_t;

class WindowVisibility
{
public:
    WindowVisibility() = default;
    ~WindowVisibility();
    WindowVisibility(const WindowVisibility&) = delete;
    WindowVisibility& operator=(const WindowVisibility&) = delete;

    // Whether the X window (0 while there is none) can be seen now; a new
    // window is watched from this call on.
    bool canBeSeen(uint32_t window);

private:
    void watch(uint32_t window);
    void readEvents();
    // Listens to every window above the watched one and asks whether the
    // watched one is viewable.
    void lookUpwards();

    bool covered() const;

    xcb_connection_t* mConnection = nullptr;
    bool mConnectionRefused = false;
    uint32_t mWindow = 0;
    std::vector<uint32_t> mChain;    // the window, then every window above it
    std::vector<uint32_t> mObscured; // windows last reported fully covered
    bool mViewable = true;
    bool mTreeChanged = false;
};
