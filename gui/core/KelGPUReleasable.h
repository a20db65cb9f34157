#pragma once
// The base of every object that owns one OpenGL object (a texture, a
// framebuffer). GL objects are deleted only on the GL render thread, so the
// object itself never deletes anything when destroyed: any thread marks it
// with requestRelease(), and the GPU context that holds its owning reference
// calls release() at the end of a frame (or when the GL context closes).
//
// Threads: requestRelease() and releaseRequested from any thread; release()
// on the GL thread with the context current.

#include <atomic>

class KelGPUReleasable
{
public:
    KelGPUReleasable() = default;
    KelGPUReleasable(const KelGPUReleasable&) = delete;
    KelGPUReleasable& operator=(const KelGPUReleasable&) = delete;
    virtual ~KelGPUReleasable() = default;

    // GL thread: deletes the GL object; later calls do nothing.
    virtual void release() = 0;

    // Any thread: the GL object is to be deleted at the end of the current frame.
    void requestRelease() { releaseRequested.store(true); }

    std::atomic<bool> releaseRequested{false};
};
