/*
 * Creates, fills and deletes one GL texture, and reports each of these steps by texture id to the
 * content tracking that the window quads use.
 */
#include "KelTexture.h"

#include "GLStateGuard.h"
#include "WindowQuads.h"

#include <algorithm>

using namespace juce::gl;

// The drawn size comes from the clamped members: a width of -5 gives 0 texels and a drawn width of
// 0.
KelTexture::KelTexture(int32_t w, int32_t h)
    : width(std::max(w, 0)), height(std::max(h, 0)),
      contentWidth(static_cast<float>(width)), contentHeight(static_cast<float>(height))
{
    GLStateGuard guard{GL_TEXTURE_BINDING_2D};
    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL's default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    noteTextureContentChanged(textureId);
}

void KelTexture::upload(const void* rgbaPixels, float x, float y)
{
    if (rgbaPixels != nullptr && textureId != 0 && width > 0 && height > 0)
    {
        GLStateGuard guard{GL_TEXTURE_BINDING_2D};
        glBindTexture(GL_TEXTURE_2D, textureId);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgbaPixels);
        noteTextureContentChanged(textureId);
    }
    setOffset(x, y);
}

void KelTexture::release()
{
    if (textureId != 0)
    {
        // GL may give a deleted id to a later texture, so the change is noted for this id too.
        noteTextureContentChanged(textureId);
        glDeleteTextures(1, &textureId);
        textureId = 0;
    }
}
