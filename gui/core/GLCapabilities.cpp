/*
 * Judges a GL context by its version text and fetches two entry points by name from the current
 * context.
 */
#include "GLCapabilities.h"

#include <cstdlib>
#include <string>

bool glVersionSupportsCompositor(const char* versionText)
{
    if (versionText == nullptr)
        return false;
    std::string leading(versionText);
    // Without a space, find gives npos and the whole text is kept.
    leading = leading.substr(0, leading.find(' '));
    char* end = nullptr;
    const double version = std::strtod(leading.c_str(), &end);
    // strtod leaves end at the start when it reads no number, so "OpenGL ES 3.2", cut to "OpenGL",
    // is refused.
    if (end == leading.c_str())
        return false;
    // Compared in tenths so that "3.2" is not lost to rounding.
    return static_cast<long>(version * 10.0 + 0.5) >= 32;
}

void resolveGLMultisampleFunctions(GLMultisampleFunctions& functions)
{
    if (functions.texImage2DMultisample == nullptr)
        functions.texImage2DMultisample = reinterpret_cast<GLMultisampleFunctions::TexImage2DMultisample>(
            juce::OpenGLHelpers::getExtensionFunction("glTexImage2DMultisample"));
    if (functions.blitFramebuffer == nullptr)
        functions.blitFramebuffer = reinterpret_cast<GLMultisampleFunctions::BlitFramebuffer>(
            juce::OpenGLHelpers::getExtensionFunction("glBlitFramebuffer"));
}
