/*
 * Redraws the changed areas of a picture kept offscreen and then copies all of it to the window.
 * The caller fills the list from beginFrame before it calls present, which compares that list with
 * the last frame's and swaps the two at the end.
 */
#include "RetainedWindowFrame.h"

#include <algorithm>

using namespace juce::gl;

namespace
{
bool overlaps(const WindowArea& a, const WindowArea& b)
{
    // Strict comparisons: areas that only share an edge, such as x 0 to 10 and x 10 to 20, do not
    // overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
} // namespace

std::vector<WindowQuad>& RetainedWindowFrame::beginFrame()
{
    mCurrent.clear();
    return mCurrent;
}

void RetainedWindowFrame::forget()
{
    mTarget.reset();
    mPrevious.clear();
}

void RetainedWindowFrame::present(KelGPUContext& context, int width, int height, bool everything,
                                  const std::function<void()>& drawBase)
{
    mQuadsDrawn = 0;
    if (width <= 0 || height <= 0)
        return;
    if (!mTarget || int(mTarget->width) != width || int(mTarget->height) != height || !mTarget->texture)
    {
        if (mTarget)
            mTarget->requestRelease();
        mTarget = KelRenderTarget::makeOffscreen(0, 0, float(width), float(height));
        mTarget->attachNewTexture();
        context.adopt(mTarget);
        // A new texture holds no earlier picture, so no part of it can be kept.
        everything = true;
    }

    const WindowArea window{0, 0, width, height};
    const std::vector<WindowArea> damage = everything ? std::vector{window} : windowDamage(mPrevious, mCurrent);
    glBindFramebuffer(GL_FRAMEBUFFER, mTarget->framebufferId);
    glViewport(0, 0, width, height);
    for (const WindowArea& area : damage)
    {
        // An area at x -10 with width 30 becomes 0 to 20; glScissor rejects negative sizes.
        const int left = std::max(0, area.x), bottom = std::max(0, area.y);
        const int right = std::min(width, area.x + area.width), top = std::min(height, area.y + area.height);
        if (right <= left || top <= bottom)
            continue;
        const WindowArea clipped{left, bottom, right - left, top - bottom};
        glEnable(GL_SCISSOR_TEST);
        glScissor(clipped.x, clipped.y, clipped.width, clipped.height);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawBase();
        // Unchanged quads are drawn too, because the clear wiped them here, and in recorded order,
        // because later ones lie over earlier ones.
        for (const WindowQuad& quad : mCurrent)
            if (overlaps(windowAreaOf(quad), clipped))
            {
                drawWindowQuad(quad);
                ++mQuadsDrawn;
            }
        // A blit obeys the scissor as well, so it must be off before the copy below.
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mTarget->framebufferId);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mPrevious.swap(mCurrent);
}
