#pragma once
// What the editor checks of a GL context: whether its version is recent enough
// for the compositor, and the two multisampling entry points it looks up when
// a context is created (nothing draws through them).
//
// Threads: the GL thread with the context current.

#include <juce_opengl/juce_opengl.h>

// The version text's leading number (the text up to the first space, read as
// a decimal number) is at least 3.2. Missing or unreadable text is not.
bool glVersionSupportsCompositor(const char* versionText);

// The looked-up entry points; an entry is null until found.
struct GLMultisampleFunctions
{
    using TexImage2DMultisample = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
    using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    TexImage2DMultisample texImage2DMultisample = nullptr;
    BlitFramebuffer blitFramebuffer = nullptr;
};

// Fills each entry that is still null through the GL loader's extension
// lookup (glXGetProcAddress); a name not found stays null, to be looked up
// again at the next context creation.
void resolveGLMultisampleFunctions(GLMultisampleFunctions& functions);
