/*
 * Checks which GL state a GLStateGuard puts back when it goes out of scope, and which it only
 * reads. Each test sets a known binding, changes it inside an inner block that holds the guard,
 * and queries GL once the block has ended. The last test applies the same queries to the quad
 * renderer, whose set-up and drawing must not disturb the caller's bindings. The fixture keeps a
 * vertex array bound throughout, since element buffer bindings depend on one.
 */
#include "GLStateGuard.h"
#include "GpuFixture.h"

#include <functional>

namespace
{
// Has room for one integer, so it must not be used for state with several values, such as
// GL_VIEWPORT.
GLint query(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// One restorable binding: how to make two objects of its kind and bind one.
struct Binding
{
    const char* name;
    GLenum query;
    std::function<GLuint()> make;
    std::function<void(GLuint)> bind;
};

class GLStateGuardTest : public GpuFixture
{
protected:
    // The base class goes first, because the GL calls after it need its context. TearDown runs in
    // the opposite order for the same reason.
    void SetUp() override
    {
        GpuFixture::SetUp();
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray); // buffers bind to GL_ELEMENT_ARRAY_BUFFER only with an array bound
    }
    void TearDown() override
    {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        GpuFixture::TearDown();
    }
    GLuint vertexArray = 0;
};

GLuint makeTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // Unlike the other make functions, this one leaves its new object bound.
    glBindTexture(GL_TEXTURE_2D, name);
    return name;
}
GLuint makeVertexArray()
{
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
}
GLuint makeBuffer()
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
}
GLuint makeFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return name;
}

TEST_F(GLStateGuardTest, EachKnownBindingIsPutBackWhenTheGuardEnds)
{
    const Binding bindings[] = {
        {"texture", GL_TEXTURE_BINDING_2D, makeTexture, [](GLuint n) { glBindTexture(GL_TEXTURE_2D, n); }},
        {"vertex array", GL_VERTEX_ARRAY_BINDING, makeVertexArray, [](GLuint n) { glBindVertexArray(n); }},
        {"array buffer", GL_ARRAY_BUFFER_BINDING, makeBuffer, [](GLuint n) { glBindBuffer(GL_ARRAY_BUFFER, n); }},
        {"element buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING, makeBuffer,
         [](GLuint n) { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, n); }},
        {"framebuffer", GL_FRAMEBUFFER_BINDING, makeFramebuffer, [](GLuint n) { glBindFramebuffer(GL_FRAMEBUFFER, n); }},
    };
    for (const Binding& b : bindings)
    {
        const GLuint saved = b.make();
        const GLuint other = b.make();
        // Binds explicitly, since making the second texture has just replaced the first.
        b.bind(saved);
        {
            GLStateGuard guard{b.query};
            b.bind(other);
            // Proves that the binding really changed; without this, the check after the block
            // could pass with a guard that did nothing.
            ASSERT_EQ(query(b.query), static_cast<GLint>(other)) << b.name;
        }
        EXPECT_EQ(query(b.query), static_cast<GLint>(saved)) << b.name;
        b.bind(0);
        // Unbinding left no vertex array, and the element buffer case later in the table needs
        // one.
        if (b.query == GL_VERTEX_ARRAY_BINDING)
            glBindVertexArray(vertexArray);
    }
}

TEST_F(GLStateGuardTest, TheSavedElementBufferIsReattachedToTheSavedVertexArray)
{
    const GLuint buffer = makeBuffer();
    // The element buffer binding is stored in the bound vertex array, so this attaches the buffer
    // to the fixture's array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    {
        // Listed with the buffer first: the guard still restores in enum order.
        GLStateGuard guard{GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_BINDING};
        const GLuint otherArray = makeVertexArray();
        glBindVertexArray(otherArray);
        // Goes into otherArray; the fixture's array keeps its own buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, makeBuffer());
    }
    EXPECT_EQ(query(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vertexArray));
    EXPECT_EQ(query(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer));
}

TEST_F(GLStateGuardTest, OtherQueriesAreReadButNotRestoredAndAnInactiveGuardRestoresNothing)
{
    glActiveTexture(GL_TEXTURE3);
    {
        GLStateGuard guard{GL_ACTIVE_TEXTURE, GL_VIEWPORT};
        EXPECT_EQ(guard.saved().at(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        EXPECT_EQ(guard.saved().at(GL_VIEWPORT), 0) << "the first of the viewport's four values";
        glActiveTexture(GL_TEXTURE0);
    }
    // The guard recorded GL_TEXTURE3 but does not restore this state, so unit 0 stays active and
    // the texture below is bound there.
    EXPECT_EQ(query(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

    const GLuint saved = makeTexture();
    {
        // A guard constructed without a list stays inactive: save() records values for reading,
        // and the end of the block leaves the 0 binding alone.
        GLStateGuard inactive;
        inactive.save({GL_TEXTURE_BINDING_2D});
        EXPECT_EQ(inactive.saved().at(GL_TEXTURE_BINDING_2D), static_cast<GLint>(saved));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    EXPECT_EQ(query(GL_TEXTURE_BINDING_2D), 0);
}

TEST_F(GLStateGuardTest, BuildingTheQuadAndDrawingLeaveTheCallersArraysAndBuffersBound)
{
    const GLuint arrayBuffer = makeBuffer();
    const GLuint elementBuffer = makeBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);

    // Construction alone must leave all three bindings as they were, so they are checked before
    // anything is drawn.
    SingleQuadRender quad;
    EXPECT_EQ(query(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vertexArray));
    EXPECT_EQ(query(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(arrayBuffer));
    EXPECT_EQ(query(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(elementBuffer));

    KelTexture texture(2, 2);
    quad.viewportWidth = quad.viewportHeight = windowSize;
    quad.draw(texture);
    EXPECT_EQ(query(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(vertexArray));
    EXPECT_EQ(query(GL_ELEMENT_ARRAY_BUFFER_BINDING), static_cast<GLint>(elementBuffer));
    // Left as the draw set them, as callers expect.
    EXPECT_EQ(query(GL_CURRENT_PROGRAM), static_cast<GLint>(quad.shader->program));
    EXPECT_EQ(query(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.textureId));
    // Comes after the binding check because GL resets a binding to 0 when the bound texture is
    // deleted.
    texture.release();
}
} // namespace
