#pragma once
// Saves chosen OpenGL bindings and puts them back, so a piece of GL code can
// bind what it needs without disturbing its caller. Knows how to restore the
// 2D texture, vertex array, array buffer, element buffer and framebuffer
// bindings; any other query is read and kept but not restored. Restoring walks
// the queries in ascending enum order, so the vertex array is rebound before
// the element buffer and the saved element buffer ends up attached to it.
//
// Threads: the GL thread with the context current. A guard built with a list
// restores when it goes out of scope; a default-built guard is inactive and
// only restores when told to.

#include <juce_opengl/juce_opengl.h>

#include <initializer_list>
#include <map>

class GLStateGuard
{
public:
    GLStateGuard() = default;
    explicit GLStateGuard(std::initializer_list<GLenum> queries);
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;
    ~GLStateGuard();

    // Forgets what was saved and reads each query (a repeated query keeps its last read).
    void save(std::initializer_list<GLenum> queries);
    // Rebinds every saved binding this guard knows how to restore.
    void restore() const;

    const std::map<GLenum, GLint>& saved() const { return mSaved; }

private:
    bool mActive = false;
    std::map<GLenum, GLint> mSaved;
};
