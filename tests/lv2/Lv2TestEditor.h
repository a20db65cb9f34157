#pragma once
// The plug-in's editor in a window of the test host: a top-level X window at
// the screen's origin on the test display (no window manager moves it), the
// features a host gives an X11 editor, and a record of what the editor told
// the host. Like a host's control, each value the editor writes goes into the
// instance's port. Same thread as the instance.

#include "Lv2TestHost.h"

#include <lv2/ui/ui.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace lv2test
{
// A connection of the host's own to the display in DISPLAY; nullptr without
// one. (Xlib stays out of the tests' sources: its macros clash with gtest's.)
_XDisplay* openDisplay();
void closeDisplay(_XDisplay* display);
// A top-level window at the screen's origin, mapped; and waiting for its next event.
unsigned long createWindow(_XDisplay* display, int width, int height);
void waitForEvent(_XDisplay* display);

struct EditorEvent
{
    enum Kind
    {
        touchOn,
        write,
        touchOff
    };
    Kind kind;
    uint32_t port;
    float value; // writes only
};

class Editor
{
public:
    // Opens the editor in a new window on display; valid() says whether it
    // opened.
    Editor(World& world, UridMap& urids, Instance& instance, _XDisplay* display);
    // Opens the editor in a window another process made, on the display in
    // DISPLAY; the host then has no X connection of its own, and drag() is
    // not available.
    Editor(World& world, UridMap& urids, Instance& instance, unsigned long parentWindow);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool valid() const { return mHandle != nullptr; }
    // The host's idle call.
    void idle();
    // Idle calls and blocks of silence for about this long.
    void pump(int milliseconds);
    // What the editor told the host since the last call.
    std::vector<EditorEvent> takeEvents();
    // The size the editor last asked the host for.
    int requestedWidth() const { return mWidth; }
    int requestedHeight() const { return mHeight; }

    // A press at (x, y) in editor pixels, moved by dy in steps, released, as
    // the X server's test extension sends it.
    void drag(int x, int y, int dy);
    // A click at (x, y) in editor pixels; the pointer then leaves the editor.
    void click(int x, int y);
    // What the screen shows of the editor in a rectangle of editor pixels,
    // as 0xRRGGBB values row by row.
    std::vector<uint32_t> pixels(int x, int y, int width, int height) const;

private:
    void open(World& world, UridMap& urids, unsigned long parent);
    static void write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);

    Instance& mInstance;
    _XDisplay* mDisplay = nullptr;
    unsigned long mWindow = 0; // the host's own window, if it made one
    void* mLibrary = nullptr;
    const LV2UI_Descriptor* mDescriptor = nullptr;
    LV2UI_Handle mHandle = nullptr;
    const LV2UI_Idle_Interface* mIdle = nullptr;
    LV2UI_Touch mTouch{};
    LV2UI_Resize mResize{};
    std::vector<LV2_Feature> mFeatureStore;
    std::vector<const LV2_Feature*> mFeatures;
    std::vector<EditorEvent> mEvents;
    int mWidth = 0, mHeight = 0;
};
} // namespace lv2test
