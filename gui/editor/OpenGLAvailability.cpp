// Kept apart from the framework's OpenGL headers, whose own GL declarations
// clash with the system's GLX header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "OpenGLAvailability.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <GL/glx.h>

bool displayOffersOpenGL(const OpenGLBitDepths& depths)
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstance();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // Held until the function returns, so the GLX and Xlib calls below all run under it.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase))
        return false;
    // Name and value pairs, ended by None. GLX reads the bit sizes as minimums, so a configuration
    // with 24 depth bits also satisfies a request for 16.
    const int attributes[] = {
        GLX_RENDER_TYPE, GLX_RGBA_BIT,        GLX_DOUBLEBUFFER, True,
        GLX_RED_SIZE,    depths.red,          GLX_GREEN_SIZE,   depths.green,
        GLX_BLUE_SIZE,   depths.blue,         GLX_ALPHA_SIZE,   depths.alpha,
        GLX_DEPTH_SIZE,  depths.depth,        GLX_STENCIL_SIZE, depths.stencil,
        None,
    };
    int count = 0;
    auto* x11 = juce::X11Symbols::getInstance();
    GLXFBConfig* configs = glXChooseFBConfig(display, x11->xDefaultScreen(display), attributes, &count);
    // The caller has to free the returned array. Only its existence matters, so it is freed at
    // once, and the return line compares the pointer without reading through it.
    if (configs != nullptr)
        x11->xFree(configs);
    return configs != nullptr && count > 0;
}
