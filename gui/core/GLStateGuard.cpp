/*
 * Reads GL state into a map keyed by query and later feeds each value to the matching bind call;
 * the list constructor saves at once, and the destructor then restores.
 */
#include "GLStateGuard.h"

using namespace juce::gl;

GLStateGuard::GLStateGuard(std::initializer_list<GLenum> queries) : mActive(true)
{
    save(queries);
}

GLStateGuard::~GLStateGuard()
{
    if (mActive)
        restore();
}

void GLStateGuard::save(std::initializer_list<GLenum> queries)
{
    // A second save drops the earlier bindings, so restore brings back only the latest set.
    mSaved.clear();
    for (const GLenum query : queries)
    {
        // Room for queries that answer with several values (the viewport: 4); the first is kept.
        GLint values[16] = {};
        glGetIntegerv(query, values);
        mSaved[query] = values[0];
    }
}

void GLStateGuard::restore() const
{
    for (const auto& [query, value] : mSaved)
    {
        // glGetIntegerv reports object names as signed integers, while the bind calls take
        // unsigned ones.
        const auto name = static_cast<GLuint>(value);
        switch (query)
        {
            case GL_TEXTURE_BINDING_2D: glBindTexture(GL_TEXTURE_2D, name); break;
            case GL_VERTEX_ARRAY_BINDING: glBindVertexArray(name); break;
            case GL_ARRAY_BUFFER_BINDING: glBindBuffer(GL_ARRAY_BUFFER, name); break;
            case GL_ELEMENT_ARRAY_BUFFER_BINDING: glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name); break;
            case GL_FRAMEBUFFER_BINDING: glBindFramebuffer(GL_FRAMEBUFFER, name); break;
            default: break; // read for the caller, not restorable
        }
    }
}
