// The 2D layer's GPU context, bound to the OpenGL context current when it was
// made. The layer draws with Cairo on the CPU in both modes: a "GPU" surface is
// a raster surface flagged with this context (so its canvas's
// recordingContext() is not null), and one made on a texture uploads its
// pixels to that texture when flushed. GPU and raster drawing therefore give
// the same pixels, and the compositor treats them alike.
//
// Threads: made, used and dropped on the GL thread whose context was current
// at MakeGL(). Surfaces made with it hold a reference to it.
#pragma once

#include "core/SkRefCnt.h"
#include "gpu/GrTypes.h"

#include <cstddef>

class GrRecordingContext : public SkRefCnt {
public:
    ~GrRecordingContext() override = default;

protected:
    GrRecordingContext() = default;
};

class GrDirectContext : public GrRecordingContext {
public:
    // Null when no OpenGL context is current on this thread.
    static sk_sp<GrDirectContext> MakeGL();

    // Bytes of GPU resources the context may keep cached (256 MiB unless set).
    size_t getResourceCacheLimit() const { return fResourceCacheLimit; }
    void setResourceCacheLimit(size_t bytes) { fResourceCacheLimit = bytes; }
    // GL state may have changed behind the context's back. Nothing is cached
    // across draws here, so there is nothing to forget.
    void resetContext(uint32_t state = kAll_GrBackendState) { (void)state; }
    // Surfaces upload when they are flushed; the context holds no work.
    void flush() {}
    void flushAndSubmit() {}

    // Tests: makes every request for a multisampled render target fail, as a
    // GL without multisampling does, so the caller's retry without samples is exercised.
    void setMultisampleFailsForTesting(bool fails) { fMultisampleFails = fails; }
    bool multisampleFails() const { return fMultisampleFails; }

private:
    GrDirectContext() = default;

    size_t fResourceCacheLimit = size_t(256) << 20;
    bool fMultisampleFails = false;
};
