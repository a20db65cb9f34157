#pragma once
// One OpenGL 2D texture holding a layer's pixels (or a render target's colour
// attachment), and where and how the quad renderer draws it: the drawn
// region's texel offset, the drawn size in target pixels, the position of its
// top-left corner in the target's pixel space (y downwards), its row order and
// an extra opacity.
//
// Pixels are premultiplied R, G, B, A bytes (the compositor's RGBA surfaces
// leave them so in memory), uploaded as GL_RGBA without conversion.
//
// Threads: built, uploaded and released on the GL thread with the context
// current; requestRelease() from any thread. The GPU context's release list
// owns every texture the compositor makes; a render target owns its own.

#include "KelGPUReleasable.h"

#include <juce_opengl/juce_opengl.h>

#include <cstdint>

class KelTexture : public KelGPUReleasable
{
public:
    // Allocates width × height texels (contents undefined); negative sizes count as 0.
    KelTexture(int32_t width, int32_t height);

    // Replaces the whole texture from width × height tightly packed pixels,
    // top row first, and places its top-left corner at (x, y). Null pixels
    // upload nothing but still place the texture.
    void upload(const void* rgbaPixels, float x, float y);
    void setOffset(float x, float y)
    {
        offsetX = x;
        offsetY = y;
    }

    void release() override;

    GLuint textureId = 0;
    float sourceOffsetX = 0, sourceOffsetY = 0;
    int32_t width = 0, height = 0;
    float contentWidth = 0, contentHeight = 0;
    float offsetX = 0, offsetY = 0;
    // True for textures OpenGL renders into (bottom row first).
    bool flipY = false;
    float alpha = 1.0f;
};
