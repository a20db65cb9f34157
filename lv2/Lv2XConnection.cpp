#include "Lv2XConnection.h"

// The framework's X11 window system and Xlib's declarations, in this file only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <GL/glx.h>
#include <X11/Xlibint.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace
{
using IOErrorHandler = int (*)(::Display*);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
using ExitHandler = void (*)(::Display*, void*);
using SetExitHandler = void (*)(::Display*, ExitHandler, void*);
using UnlockDisplay = void (*)(::Display*);

std::mutex installMutex;            // guards the installation and its undoing
std::atomic<bool> lost{false};
std::atomic<::Display*> protectedDisplay{nullptr};
std::atomic<IOErrorHandler> replacedHandler{nullptr};
std::atomic<UnlockDisplay> unlockDisplay{nullptr};

// The libX11 the framework loaded (it loads it itself), or nullptr.
void* loadedLibX11() { return dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD); }

template <class Function>
Function libX11Function(void* library, const char* name)
{
    return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// Xlib's calls on whichever thread met a broken connection.
int ioError(::Display* display)
{
    if (display == protectedDisplay.load())
    {
        if (!lost.exchange(true))
            juce::LinuxEventLoop::unregisterFdCallback(ConnectionNumber(display));
        return 0;
    }
    const IOErrorHandler replaced = replacedHandler.load();
    return replaced != nullptr ? replaced(display) : 0;
}

// Xlib, expecting the process to end here, leaves the connection's locks as
// no caller expects them when this returns: it took the user lock (which the
// framework takes around its calls) for this thread for good, and it gave up
// the display lock that the function which met the broken connection holds
// and will give up itself. The user lock is given back, or every other thread
// would wait for it for ever, and the display lock taken again, or that
// function's release would free it under another thread.
void exitHandler(::Display* display, void*)
{
    if (const UnlockDisplay unlock = unlockDisplay.load())
        unlock(display);
    LockDisplay(display);
}
} // namespace

void protectHostFromLostXConnection()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const std::lock_guard<std::mutex> lock(installMutex);
    if (display == nullptr || protectedDisplay.load() == display)
        return;
    void* library = loadedLibX11();
    const auto setExitHandler = libX11Function<SetExitHandler>(library, "XSetIOErrorExitHandler");
    const auto setIOErrorHandler = libX11Function<SetIOErrorHandler>(library, "XSetIOErrorHandler");
    const auto unlock = libX11Function<UnlockDisplay>(library, "XUnlockDisplay");
    if (setExitHandler != nullptr && setIOErrorHandler != nullptr && unlock != nullptr)
    {
        unlockDisplay.store(unlock);
        setExitHandler(display, exitHandler, nullptr);
        protectedDisplay.store(display);
        if (replacedHandler.load() == nullptr)
            replacedHandler.store(setIOErrorHandler(ioError));
    }
    if (library != nullptr)
        dlclose(library);
}

bool xConnectionLost() { return lost.load(); }

// The framework's OpenGL code binds its editor's context to the window and
// presents each frame through these two calls, and this module's references
// to them resolve here. Once the connection is lost they refuse: the
// framework then skips its frames, since Mesa, asked to draw into a window
// whose size the dead connection cannot give, corrupts its heap. Letting a
// context go still works.
extern "C" Bool glXMakeCurrent(::Display* display, GLXDrawable drawable, GLXContext context)
{
    using MakeCurrent = Bool (*)(::Display*, GLXDrawable, GLXContext);
    static const auto next = reinterpret_cast<MakeCurrent>(dlsym(RTLD_NEXT, "glXMakeCurrent"));
    if (next == nullptr || (context != nullptr && lost.load()))
        return False;
    return next(display, drawable, context);
}

extern "C" void glXSwapBuffers(::Display* display, GLXDrawable drawable)
{
    using SwapBuffers = void (*)(::Display*, GLXDrawable);
    static const auto next = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (next != nullptr && !lost.load())
        next(display, drawable);
}

Lv2XConnectionGuard::~Lv2XConnectionGuard()
{
    const std::lock_guard<std::mutex> lock(installMutex);
    const IOErrorHandler replaced = replacedHandler.exchange(nullptr);
    protectedDisplay.store(nullptr);
    if (replaced == nullptr)
        return;
    void* library = loadedLibX11();
    if (const auto setIOErrorHandler = libX11Function<SetIOErrorHandler>(library, "XSetIOErrorHandler"))
    {
        // Another library may have put its own handler over ours since: it stays.
        const IOErrorHandler current = setIOErrorHandler(replaced);
        if (current != ioError)
            setIOErrorHandler(current);
    }
    if (library != nullptr)
        dlclose(library);
}
