#pragma once
// Where the quad renderer draws: the window's own framebuffer (name 0, not
// owned, described afresh each frame) or an offscreen framebuffer with a
// colour texture of its own, through which a translucent (or offscreen-flagged)
// layer and its subtree are composited.
//
// Threads: the GL thread with the context current, except requestRelease().
// An offscreen target owns its framebuffer and its colour texture; the GPU
// context's release list owns the target.

#include "KelTexture.h"

#include <memory>

class KelRenderTarget : public KelGPUReleasable
{
public:
    KelRenderTarget(GLuint framebufferId, bool ownsFramebuffer, float offsetX, float offsetY, float width,
                    float height);

    // The window's framebuffer for one frame: offset (0, 0) and the viewport's size.
    static KelRenderTarget window(float width, float height);
    // A fresh framebuffer name, owned; no colour texture until attachNewTexture().
    static std::shared_ptr<KelRenderTarget> makeOffscreen(float offsetX, float offsetY, float width,
                                                          float height);

    // Gives an offscreen target a new colour texture of its size truncated to
    // whole pixels (the old one is deleted at once); the window target has none.
    void attachNewTexture();
    // Places the target and its colour texture.
    void setOffset(float x, float y);

    void release() override;

    GLuint framebufferId = 0;
    bool ownsFramebuffer = false;
    float offsetX = 0, offsetY = 0;
    float width = 0, height = 0;
    std::shared_ptr<KelTexture> texture;
};
