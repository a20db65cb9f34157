#pragma once
// Whether the window's display can give it an OpenGL context at all: the X
// server has the GLX extension and offers a double-buffered RGBA frame-buffer
// configuration of the bit depths asked for. The framework's context on Linux
// does not check this: when it cannot choose a configuration it still starts
// its render thread, which then reads the missing configuration and crashes.
// The editor asks first, and a display without OpenGL is handled like one
// with too old a version (the window shows none of its drawing but works).
//
// Threads: message thread (it talks to the framework's X connection under
// the framework's X lock). Owns nothing.

struct OpenGLBitDepths
{
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 16, stencil = 0;
};

// False also when there is no X display connection.
bool displayOffersOpenGL(const OpenGLBitDepths& depths);
