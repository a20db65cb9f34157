/*
 * Manages a framebuffer name together with the colour texture attached to it. An offscreen target
 * starts with a name only, gets its texture in a separate step, and passes its offset on to that
 * texture. Release deletes just what the target owns.
 */
#include "KelRenderTarget.h"

#include "GLStateGuard.h"

using namespace juce::gl;

KelRenderTarget::KelRenderTarget(GLuint framebuffer, bool owns, float x, float y, float w, float h)
    : framebufferId(framebuffer), ownsFramebuffer(owns), offsetX(x), offsetY(y), width(w), height(h)
{
}

KelRenderTarget KelRenderTarget::window(float w, float h)
{
    return KelRenderTarget(0, false, 0, 0, w, h);
}

std::shared_ptr<KelRenderTarget> KelRenderTarget::makeOffscreen(float x, float y, float w, float h)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    return std::make_shared<KelRenderTarget>(framebuffer, true, x, y, w, h);
}

void KelRenderTarget::attachNewTexture()
{
    if (framebufferId == 0)
        return;
    GLStateGuard guard{GL_FRAMEBUFFER_BINDING};
    // The old texture's GL object is released explicitly, since other holders of the shared
    // pointer may keep the C++ object alive.
    if (texture)
    {
        texture->release();
        texture.reset();
    }
    texture = std::make_shared<KelTexture>(static_cast<int32_t>(width), static_cast<int32_t>(height));
    texture->setOffset(offsetX, offsetY);
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferId);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->textureId, 0);
    texture->flipY = true;
}

void KelRenderTarget::setOffset(float x, float y)
{
    offsetX = x;
    offsetY = y;
    // Before a texture exists the offset is just stored; attachNewTexture hands it over later.
    if (texture)
        texture->setOffset(x, y);
}

void KelRenderTarget::release()
{
    if (ownsFramebuffer && framebufferId != 0)
    {
        glDeleteFramebuffers(1, &framebufferId);
        // Clearing the name makes a second release harmless and turns a later attachNewTexture
        // into a no-op.
        framebufferId = 0;
    }
    if (texture)
    {
        texture->release();
        texture.reset();
    }
}
