/*
 * Builds a GL context in steps, each needing the one before: display connection, framebuffer
 * configuration, window with its colormap, GLX drawable, context. The first step that fails stores
 * a reason and returns, leaving the handles made so far for the destructor to release. The two
 * free functions work on pixels: one reads a rectangle back from the current context, the other
 * compares two such reads in memory.
 */
#include "OffscreenGL.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <GL/gl.h>
#include <GL/glx.h>

namespace juce::gl
{
void loadFunctions();
}

namespace mrvtest
{
// Handles start at zero and are set as they are made, which is how the destructor knows what a
// constructor that stopped early left behind. They live here so that the header needs no X11 or
// GLX types.
struct OffscreenGL::Impl
{
    Display* display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXWindow drawable = 0;
    GLXContext context = nullptr;
};

namespace
{
using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
}

OffscreenGL::OffscreenGL(int width, int height) : mImpl(std::make_unique<Impl>()), mWidth(width), mHeight(height)
{
    Impl& gl = *mImpl;
    // A busy Xvfb now and then refuses a connection; a few tries ride that out.
    for (int attempt = 0; attempt < 20 && gl.display == nullptr; ++attempt)
    {
        // Twenty tries with 50 ms after each failed one give up after about a second.
        gl.display = XOpenDisplay(nullptr);
        if (gl.display == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (gl.display == nullptr)
    {
        mFailure = "no X display (run under xvfb-run)";
        return;
    }
    const int configAttributes[] = {GLX_DRAWABLE_TYPE,
                                    GLX_WINDOW_BIT,
                                    GLX_RENDER_TYPE,
                                    GLX_RGBA_BIT,
                                    GLX_X_RENDERABLE,
                                    True,
                                    GLX_DOUBLEBUFFER,
                                    True,
                                    GLX_RED_SIZE,
                                    8,
                                    GLX_GREEN_SIZE,
                                    8,
                                    GLX_BLUE_SIZE,
                                    8,
                                    GLX_ALPHA_SIZE,
                                    8,
                                    GLX_DEPTH_SIZE,
                                    24,
                                    GLX_STENCIL_SIZE,
                                    8,
                                    None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(gl.display, DefaultScreen(gl.display), configAttributes, &count);
    if (configs == nullptr || count == 0)
    {
        mFailure = "no RGBA8 window configuration";
        return;
    }
    // Only the returned array is freed; the configuration handle copied out of it stays valid.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    // Never mapped nor swapped: drawing stays in the back buffer, which is read back.
    XVisualInfo* visual = glXGetVisualFromFBConfig(gl.display, config);
    if (visual == nullptr)
    {
        mFailure = "no visual for the configuration";
        return;
    }
    const Window root = RootWindow(gl.display, visual->screen);
    XSetWindowAttributes attributes{};
    // A window whose visual differs from its parent's cannot inherit the parent's colormap, so it
    // gets one made for this visual; without it XCreateWindow could fail with BadMatch.
    gl.colormap = XCreateColormap(gl.display, root, visual->visual, AllocNone);
    attributes.colormap = gl.colormap;
    gl.window = XCreateWindow(gl.display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                              visual->depth, InputOutput, visual->visual, CWColormap, &attributes);
    XFree(visual);
    gl.drawable = glXCreateWindow(gl.display, config, gl.window, nullptr);
    // This entry point belongs to a GLX extension, so it is looked up at run time. Requesting a
    // version and a core profile needs it, as glXCreateNewContext takes neither.
    const auto createContext = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (createContext == nullptr)
    {
        mFailure = "no glXCreateContextAttribsARB";
        return;
    }
    const int contextAttributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    gl.context = createContext(gl.display, config, nullptr, True, contextAttributes);
    if (gl.context == nullptr || !glXMakeContextCurrent(gl.display, gl.drawable, gl.drawable, gl.context))
    {
        mFailure = "no OpenGL 3.2 core context";
        return;
    }
    // Comes last because looking up GL functions needs the context to be current.
    juce::gl::loadFunctions();
}

OffscreenGL& OffscreenGL::shared()
{
    // Built by the first call and current on that caller's thread; later calls return the same
    // object even if its set-up failed, so callers check failure().
    static OffscreenGL context(64, 64);
    return context;
}

OffscreenGL::~OffscreenGL()
{
    Impl& gl = *mImpl;
    if (gl.display == nullptr)
        return;
    // The context is released first, since GLX puts off destroying one that is still current. The
    // rest goes in reverse order of creation, and the connection closes last because each call
    // before it uses it.
    glXMakeContextCurrent(gl.display, None, None, nullptr);
    if (gl.context != nullptr)
        glXDestroyContext(gl.display, gl.context);
    if (gl.drawable != 0)
        glXDestroyWindow(gl.display, gl.drawable);
    if (gl.window != 0)
        XDestroyWindow(gl.display, gl.window);
    if (gl.colormap != 0)
        XFreeColormap(gl.display, gl.colormap);
    XCloseDisplay(gl.display);
}

std::vector<uint8_t> readPixelsTopDown(int framebufferHeight, int x, int y, int width, int height)
{
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts y from the bottom, so the rectangle's lower edge is converted: in a framebuffer 64
    // high, y 10 and height 4 start the read at 64 - 10 - 4 = 50 and cover GL rows 50 to 53.
    glReadPixels(x, framebufferHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4u;
    // GL returns the lowest row first, so the rows are copied in reverse: with height 4, result
    // row 0 comes from row 3 of the read.
    for (int row = 0; row < height; ++row)
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes,
                    topDown.data() + static_cast<size_t>(row) * rowBytes);
    return topDown;
}

size_t rgbPixelsDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t differing = 0;
    // Steps through whole four-byte pixels and compares the first three bytes exactly, so a
    // difference of one level counts. Pixels beyond the shorter buffer are not counted: 8 bytes
    // against 12 compare two pixels.
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
        differing += std::equal(a.begin() + long(i), a.begin() + long(i) + 3, b.begin() + long(i)) ? 0 : 1;
    return differing;
}
} // namespace mrvtest
