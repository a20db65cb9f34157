/*
 * Keeps GL's framebuffer, viewport and the quad renderer's target values in step with a stack of
 * render targets. Each push or pop binds the new top, and the outermost pair also brackets the
 * saved GL state and the freeing of marked objects. Pushes and pops must therefore balance, or
 * marked objects are never freed.
 */
#include "KelGPUContext.h"

#include "WindowQuads.h"

#include <algorithm>

using namespace juce::gl;

KelGPUContext::KelGPUContext() : quad(std::make_shared<SingleQuadRender>()) {}

void KelGPUContext::bind(const KelRenderTarget& target)
{
    const auto width = static_cast<GLsizei>(target.width);
    const auto height = static_cast<GLsizei>(target.height);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebufferId);
    // What is drawn into an offscreen target changes its texture.
    if (target.texture)
        noteTextureContentChanged(target.texture->textureId);
    glViewport(0, 0, width, height);
    quad->targetOffsetX = target.offsetX;
    quad->targetOffsetY = target.offsetY;
    // Clamped before the cast because a negative size would wrap: -1 would become 4294967295.
    quad->viewportWidth = static_cast<uint32_t>(std::max<GLsizei>(width, 0));
    quad->viewportHeight = static_cast<uint32_t>(std::max<GLsizei>(height, 0));
}

void KelGPUContext::pushRenderTarget(KelRenderTarget* target)
{
    // Only the outermost push saves; a nested one would overwrite the caller's bindings with this
    // frame's own.
    if (targets.empty())
        savedState.save({GL_VERTEX_ARRAY_BINDING, GL_TEXTURE_BINDING_2D});
    if (target != nullptr)
        bind(*target);
    // A null target is stacked too, so that its pop does not remove the entry beneath it.
    targets.push_back(target);
}

void KelGPUContext::popRenderTarget()
{
    if (targets.empty())
        return;
    targets.pop_back();
    if (!targets.empty())
    {
        if (targets.back() != nullptr)
            bind(*targets.back());
        return;
    }
    savedState.restore();
    savedState.save({});
    releaseMarkedObjects();
}

void KelGPUContext::releaseMarkedObjects()
{
    // The predicate runs once per object, so each marked object is released once and then dropped;
    // unmarked ones stay for a later frame.
    std::erase_if(releaseList, [](const std::shared_ptr<KelGPUReleasable>& object) {
        if (!object->releaseRequested.load())
            return false;
        object->release();
        return true;
    });
}

void KelGPUContext::releaseGLObjects()
{
    // Marks are ignored here, since nothing can be deleted once the context is gone.
    for (const auto& object : releaseList)
        object->release();
    releaseList.clear();
    if (quad)
    {
        if (quad->vertexArray != 0)
            glDeleteVertexArrays(1, &quad->vertexArray);
        if (quad->vertexBuffer != 0)
            glDeleteBuffers(1, &quad->vertexBuffer);
        if (quad->indexBuffer != 0)
            glDeleteBuffers(1, &quad->indexBuffer);
        // Zeroed names make a second call delete nothing.
        quad->vertexArray = quad->vertexBuffer = quad->indexBuffer = 0;
        // The program is this context's own too: the display scene makes a
        // context for each new host set-up while the window's GL context
        // lives on, and each program kept would hold its compiled code.
        if (quad->shader && quad->shader->program != 0)
        {
            glDeleteProgram(quad->shader->program);
            quad->shader->program = 0;
        }
    }
}
