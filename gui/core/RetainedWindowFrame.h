#pragma once
// The window's picture kept between frames in an offscreen image of the
// window's size. Each frame records its window quads (WindowQuads.h); only
// the areas where they differ from the last frame's are drawn again, each
// clipped by the scissor, from the window grey, the base picture and every
// quad that reaches into it; then the whole image is copied to the window
// framebuffer, whose contents are not kept across swaps. A control dragged
// then costs the quads around it and around the display it moves instead of
// every layer of the window, with the same pixels.
//
// Threads: the GL thread with the context current. The offscreen target is
// adopted by the GPU context given, which deletes it when marked or when the
// context closes; forget() must follow releaseGLObjects().

#include "KelGPUContext.h"
#include "WindowQuads.h"

#include <functional>
#include <memory>
#include <vector>

class RetainedWindowFrame
{
public:
    // The empty list this frame's window quads go into.
    std::vector<WindowQuad>& beginFrame();

    // Brings the image up to date with the recorded quads and copies it to the
    // window framebuffer. drawBase draws what lies under every quad (the pane
    // picture) into the bound framebuffer. everything: the base changed, so
    // the whole window is drawn again; so is it after a size change or forget().
    void present(KelGPUContext& context, int width, int height, bool everything, const std::function<void()>& drawBase);

    // The offscreen target was deleted with its context: the next frame makes
    // a new one and draws everything.
    void forget();

    // How many window quads the last present drew again (a quad reaching two
    // areas counts twice).
    size_t quadsDrawn() const { return mQuadsDrawn; }

private:
    std::shared_ptr<KelRenderTarget> mTarget;
    std::vector<WindowQuad> mPrevious, mCurrent;
    size_t mQuadsDrawn = 0;
};
