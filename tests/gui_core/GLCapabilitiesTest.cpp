/*
 * Checks which GL version strings are accepted and how the multisample entry points are looked up.
 * The string test needs no GL context; the other uses the GpuFixture, because it reads the version
 * and the functions from a live context.
 */
#include "GLCapabilities.h"
#include "GpuFixture.h"

namespace
{
TEST(GLVersion, OnlyThreePointTwoAndLaterRunTheCompositor)
{
    struct Case
    {
        const char* text;
        bool supported;
    };
    // 3.2 is the lowest accepted version. "10.0" shows that the whole major number is read, since
    // its first digit alone would be refused.
    const Case cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", true},
        {"3.2 Apple", true},
        {"3.3", true},
        {"10.0 Vendor", true},
        {"3.1 Mesa 22.3.6", false},
        {"2.1 Metal - 83", false},
        {"", false},
        {"OpenGL ES 3.2", false}, // the leading word is not a number
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glVersionSupportsCompositor(c.text), c.supported) << (c.text ? c.text : "null");
}

using GLCapabilitiesTest = GpuFixture;

TEST_F(GLCapabilitiesTest, TheContextIsRecentEnoughAndBothMultisampleEntriesAreFoundOnce)
{
    EXPECT_TRUE(glVersionSupportsCompositor(reinterpret_cast<const char*>(glGetString(GL_VERSION))));
    GLMultisampleFunctions functions;
    resolveGLMultisampleFunctions(functions);
    EXPECT_NE(functions.texImage2DMultisample, nullptr);
    EXPECT_NE(functions.blitFramebuffer, nullptr);

    // An entry already found is kept as it is.
    const auto kept = reinterpret_cast<GLMultisampleFunctions::BlitFramebuffer>(+[](GLint, GLint, GLint, GLint, GLint,
                                                                                    GLint, GLint, GLint, GLbitfield,
                                                                                    GLenum) {});
    functions.blitFramebuffer = kept;
    resolveGLMultisampleFunctions(functions);
    EXPECT_EQ(functions.blitFramebuffer, kept);
}
} // namespace
