#pragma once
// The GL state of one set of layers (the window's, or the display scene's):
// the quad renderer, the stack of render targets a frame draws into, and the
// owning references of every texture and render target made for its layers,
// which it deletes at the end of the frame in which they were marked for
// release, or all at once when the GL context closes.
//
// A frame pushes the window target first and pops it last. The first push
// saves the vertex array and texture bindings; the last pop restores them and
// frees what was marked, so a texture marked during a frame stays usable until
// the frame ends.
//
// Threads: the GL thread with the context current (the constructor too). The
// stack does not own its targets; a null entry stands for "leave the binding".

#include "GLStateGuard.h"
#include "KelRenderTarget.h"
#include "SingleQuadRender.h"

#include <deque>
#include <memory>
#include <vector>

class KelGPUContext
{
public:
    KelGPUContext();
    KelGPUContext(const KelGPUContext&) = delete;
    KelGPUContext& operator=(const KelGPUContext&) = delete;
    // Makes no GL call: releaseGLObjects() must have run while the context was current.
    ~KelGPUContext() = default;

    void pushRenderTarget(KelRenderTarget* target);
    void popRenderTarget();
    // The target drawn into now; null when the stack is empty or its top is null.
    KelRenderTarget* currentTarget() const { return targets.empty() ? nullptr : targets.back(); }

    // Keeps an object alive until it is marked and a frame ends.
    void adopt(std::shared_ptr<KelGPUReleasable> object) { releaseList.push_back(std::move(object)); }
    // When the GL context closes, or before the context goes while the GL
    // context stays: deletes every GL object this context knows of, the quad
    // renderer's program among them.
    void releaseGLObjects();

    std::shared_ptr<SingleQuadRender> quad;
    std::deque<KelRenderTarget*> targets;
    std::vector<std::shared_ptr<KelGPUReleasable>> releaseList;
    GLStateGuard savedState;
    float renderScale = 1.0f;
    float uiScale = 1.0f;

private:
    void bind(const KelRenderTarget& target);
    void releaseMarkedObjects();
};
