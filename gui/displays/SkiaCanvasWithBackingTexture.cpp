/*
 * Tests and tears down one element's canvas, with useGPU deciding which members count.
 */
#include "SkiaCanvasWithBackingTexture.h"

bool SkiaCanvasWithBackingTexture::isUsable()
{
    const bool hasCanvas = surface != nullptr && surface->getCanvas() != nullptr;
    if (useGPU)
        return context != nullptr && texture != nullptr && hasCanvas;
    return texture != nullptr && hasCanvas && !pixels.empty();
}

void SkiaCanvasWithBackingTexture::release()
{
    // The surface goes first because it draws into the texture or pixels freed below.
    surface.reset();
    if (texture)
        texture->release();
    texture.reset();
    if (useGPU)
        context.reset();
    else
        pixels.freeArray();
}
