/*
 * Loads the plug-in's X11 editor through lilv and dlopen and plays the host to it. Opening finds
 * the editor's files, picks its descriptor, builds the feature list and instantiates it; from then
 * on the editor reports back through the touch, resize and write callbacks, which fill an event
 * list, a requested size and the instance's control ports. Time passes for the editor only while
 * pump() runs, which alternates idle calls with blocks of silence. The simulated mouse input is
 * therefore interleaved with pumping, so that the editor can react before the next step.
 */
#include "Lv2TestEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace lv2test
{
namespace
{
struct EditorFiles
{
    std::string uri, binary, bundle;
};

// The path is copied so that lilv's own allocation can be freed here; a URI that does not parse as
// a file gives an empty string.
std::string filePath(const LilvNode* uri)
{
    char* path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free(path);
    return result;
}

// The plug-in's first X11 editor: its URI, binary and bundle; nothing without one.
std::optional<EditorFiles> x11Editor(World& world, const LilvPlugin* plugin)
{
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    std::optional<EditorFiles> found;
    LILV_FOREACH(uis, it, uis)
    {
        const LilvUI* ui = lilv_uis_get(uis, it);
        if (lilv_ui_is_a(ui, world.uri(LV2_UI__X11UI)))
        {
            // The strings are copied out of the nodes, which belong to the collection freed below.
            found = EditorFiles{lilv_node_as_uri(lilv_ui_get_uri(ui)), filePath(lilv_ui_get_binary_uri(ui)),
                                filePath(lilv_ui_get_bundle_uri(ui))};
            break;
        }
    }
    lilv_uis_free(uis);
    return found;
}
} // namespace

_XDisplay* openDisplay()
{
    // As a GTK host's display is: the window manager's atoms exist (the
    // editor's toolkit looks them up without creating them), and protocol
    // errors do not end the process.
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    // Xlib keeps one error handler per process, so this covers every connection, not just this
    // display.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(display, name, False);
    XSync(display, False);
    return display;
}

unsigned long createWindow(_XDisplay* display, int width, int height)
{
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                              unsigned(height), 0, BlackPixel(display, screen),
                                              BlackPixel(display, screen));
    XMapWindow(display, window);
    // The round trip makes sure the server has the window before its id is used over another
    // connection.
    XSync(display, False);
    return window;
}

void waitForEvent(_XDisplay* display)
{
    XEvent event;
    XNextEvent(display, &event);
}

void closeDisplay(_XDisplay* display)
{
    if (display != nullptr)
        XCloseDisplay(display);
}

Editor::Editor(World& world, UridMap& urids, Instance& instance, _XDisplay* display)
    : mInstance(instance), mDisplay(display)
{
    if (display == nullptr)
        return;
    mWindow = createWindow(display, 800, 600);
    open(world, urids, mWindow);
}

// mDisplay stays null and mWindow 0, which is how the resize callback and the destructor know to
// leave the window alone.
Editor::Editor(World& world, UridMap& urids, Instance& instance, unsigned long parentWindow) : mInstance(instance)
{
    open(world, urids, parentWindow);
}

// Each early return leaves mHandle null, so valid() is false; a library already loaded by then is
// closed by the destructor.
void Editor::open(World& world, UridMap& urids, unsigned long parent)
{
    const auto files = x11Editor(world, mInstance.plugin());
    if (!files)
        return;

    mLibrary = dlopen(files->binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mLibrary == nullptr)
        return;
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(mLibrary, "lv2ui_descriptor"));
    // A binary may hold several editors, so the descriptors are walked until one has the URI found
    // in the bundle or the list ends with null.
    for (uint32_t i = 0; entry != nullptr; ++i)
    {
        const LV2UI_Descriptor* descriptor = entry(i);
        if (descriptor == nullptr)
            break;
        if (files->uri == descriptor->URI)
        {
            mDescriptor = descriptor;
            break;
        }
    }
    if (mDescriptor == nullptr)
        return;

    // The callbacks get this object's address back as their handle, so the editor must not move
    // while it is open.
    mTouch.handle = this;
    mTouch.touch = [](LV2UI_Feature_Handle self, uint32_t port, bool grabbed) {
        static_cast<Editor*>(self)->mEvents.push_back(
            {grabbed ? EditorEvent::touchOn : EditorEvent::touchOff, port, 0.0f});
    };
    mResize.handle = this;
    mResize.ui_resize = [](LV2UI_Feature_Handle self, int width, int height) {
        auto& editor = *static_cast<Editor*>(self);
        editor.mWidth = width;
        editor.mHeight = height;
        if (editor.mWindow != 0)
            XResizeWindow(editor.mDisplay, editor.mWindow, unsigned(width), unsigned(height));
        return 0;
    };
    // The store is filled completely before pointers to its elements are taken, as a later
    // reallocation would leave them dangling. The parent window travels as the pointer's value
    // itself, not as an address to read from.
    mFeatureStore = {{LV2_URID__map, urids.mapFeature()},
                     {LV2_URID__unmap, urids.unmapFeature()},
                     {LV2_UI__parent, reinterpret_cast<void*>(parent)},
                     {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(mInstance.get())},
                     {LV2_UI__idleInterface, nullptr},
                     {LV2_UI__touch, &mTouch},
                     {LV2_UI__resize, &mResize}};
    for (auto& feature : mFeatureStore)
        mFeatures.push_back(&feature);
    // LV2 feature arrays end with a null pointer.
    mFeatures.push_back(nullptr);

    LV2UI_Widget widget = nullptr;
    mHandle = mDescriptor->instantiate(mDescriptor, lilv_node_as_uri(lilv_plugin_get_uri(mInstance.plugin())),
                                       files->bundle.c_str(), write, this, &widget, mFeatures.data());
    // The idle interface is optional; without it mIdle stays null and idle() does nothing.
    if (mHandle != nullptr && mDescriptor->extension_data != nullptr)
        mIdle = static_cast<const LV2UI_Idle_Interface*>(mDescriptor->extension_data(LV2_UI__idleInterface));
}

Editor::~Editor()
{
    // Cleanup comes first: it runs code from the library closed below, and the editor still has
    // its parent window at that point.
    if (mHandle != nullptr)
        mDescriptor->cleanup(mHandle);
    if (mWindow != 0)
    {
        XDestroyWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
    }
    // The module stays loaded: the plug-in instance lives on in it.
    if (mLibrary != nullptr)
        dlclose(mLibrary);
}

void Editor::write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
{
    auto& editor = *static_cast<Editor*>(self);
    // Protocol 0 is LV2's plain float for a control port; anything else is ignored and not
    // recorded.
    if (protocol != 0 || size != sizeof(float))
        return;
    const float value = *static_cast<const float*>(buffer);
    editor.mEvents.push_back({EditorEvent::write, port, value});
    // The editor names ports by index and the instance's controls go by symbol, so the index is
    // translated. The next block run then sees the value.
    const LilvPort* lilvPort = lilv_plugin_get_port_by_index(editor.mInstance.plugin(), port);
    const LilvNode* symbol = lilv_port_get_symbol(editor.mInstance.plugin(), lilvPort);
    editor.mInstance.control(lilv_node_as_string(symbol)) = value;
}

void Editor::idle()
{
    if (mIdle != nullptr && mHandle != nullptr)
        mIdle->idle(mHandle);
}

void Editor::pump(int milliseconds)
{
    // The sleep bounds the rounds: pump(40) makes at most 8, each with one idle call and 256
    // frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        idle();
        mInstance.runSilence(256);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<EditorEvent> Editor::takeEvents() { return std::exchange(mEvents, {}); }

void Editor::drag(int x, int y, int dy)
{
    const auto move = [this](int px, int py) {
        // The coordinates go to the server as screen positions, which match editor pixels because
        // the window sits at the screen's origin.
        XTestFakeMotionEvent(mDisplay, -1, px, py, CurrentTime);
        // Xlib buffers requests, so without the flush the event might not reach the server before
        // the pumping starts.
        XFlush(mDisplay);
        pump(40);
    };
    move(x, y);
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XFlush(mDisplay);
    pump(60);
    // Multiplying before dividing keeps the steps even and ends exactly on dy: for dy = -25 the
    // offsets run -2, -5, -7 and so on to -25.
    for (int step = 1; step <= 10; ++step)
        move(x, y + dy * step / 10);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XFlush(mDisplay);
    pump(60);
}

void Editor::click(int x, int y)
{
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    XFlush(mDisplay);
    pump(60);
    XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
    XFlush(mDisplay);
    pump(60);
    XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
    XFlush(mDisplay);
    pump(60);
    // Below and right of the editor, so no hover mark stays.
    XTestFakeMotionEvent(mDisplay, -1, std::max(mWidth, 800) + 20, std::max(mHeight, 600) + 20, CurrentTime);
    XFlush(mDisplay);
    pump(60);
}

std::vector<uint32_t> Editor::pixels(int x, int y, int width, int height) const
{
    std::vector<uint32_t> result;
    // When the server returns no image the result is empty, so a caller should check the size
    // before indexing.
    XImage* image = XGetImage(mDisplay, mWindow, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;
    result.reserve(size_t(width) * size_t(height));
    // Keeps the low 24 bits, so a pixel read as 0xff102030 becomes 0x102030.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            result.push_back(uint32_t(XGetPixel(image, column, row)) & 0xffffffu);
    XDestroyImage(image);
    return result;
}
} // namespace lv2test
