#include "RetainedWindowFrame.h"

#include <algorithm>

using namespace juce::gl;

namespace
{
bool overlaps(const WindowArea& a, const WindowArea& b)
{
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
        everything = true;
    }

    const WindowArea window{0, 0, width, height};
    std::optional<WindowArea> damage = everything ? std::optional(window) : windowDamage(mPrevious, mCurrent);
    if (damage)
    {
        const int left = std::max(0, damage->x), bottom = std::max(0, damage->y);
        const int right = std::min(width, damage->x + damage->width);
        const int top = std::min(height, damage->y + damage->height);
        damage = WindowArea{left, bottom, right - left, top - bottom};
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mTarget->framebufferId);
    glViewport(0, 0, width, height);
    if (damage && damage->width > 0 && damage->height > 0)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(damage->x, damage->y, damage->width, damage->height);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawBase();
        for (const WindowQuad& quad : mCurrent)
            if (overlaps(windowAreaOf(quad), *damage))
            {
                drawWindowQuad(quad);
                ++mQuadsDrawn;
            }
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mTarget->framebufferId);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mPrevious.swap(mCurrent);
}
