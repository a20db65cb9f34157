// The 2D layer's GPU context and surfaces over OpenGL (gpu/GrDirectContext.h).
// Drawing stays on the CPU; a surface on a texture uploads its pixels when
// flushed, so GPU and raster layers hold the same pixels.

#include "GLStateGuard.h"
#include "WindowQuads.h"
#include "gpu/GrBackendSurface.h"
#include "gpu/GrDirectContext.h"

#include "core/SkCanvas.h"
#include "core/SkSurface.h"

#include <vector>

using namespace juce::gl;

namespace
{
// Cairo's limit on an image surface's side.
constexpr int maxSide = 32767;

bool drawableInfo(const SkImageInfo& info)
{
    const bool format = info.colorType() == kRGBA_8888_SkColorType || info.colorType() == kBGRA_8888_SkColorType;
    const bool alpha = info.alphaType() == kPremul_SkAlphaType || info.alphaType() == kOpaque_SkAlphaType;
    return format && alpha && info.width() > 0 && info.height() > 0 && info.width() <= maxSide
           && info.height() <= maxSide;
}

// The pixel memory lives in a base built before the surface, which draws into it.
struct OwnedPixels
{
    explicit OwnedPixels(const SkImageInfo& info)
        : bytes(static_cast<size_t>(info.width()) * static_cast<size_t>(info.height()) * 4u, 0)
    {
    }
    std::vector<unsigned char> bytes;
};

// A raster surface flagged with its GPU context; with a texture name, its
// pixels are uploaded there at every flush (rows reversed for a bottom-left origin).
class GpuFlaggedSurface final : private OwnedPixels, public SkSurface
{
public:
    GpuFlaggedSurface(sk_sp<GrRecordingContext> context, const SkImageInfo& info, GrGLuint texture,
                      GrSurfaceOrigin origin, void (*releaseProc)(void*), void* releaseContext)
        : OwnedPixels(info), SkSurface(info, bytes.data(), static_cast<size_t>(info.width()) * 4u),
          mContext(std::move(context)), mTexture(texture), mOrigin(origin), mReleaseProc(releaseProc),
          mReleaseContext(releaseContext)
    {
    }

    ~GpuFlaggedSurface() override
    {
        if (mReleaseProc != nullptr)
            mReleaseProc(mReleaseContext);
    }

    GrRecordingContext* recordingContext() const override { return mContext.get(); }

private:
    void onFlush() override
    {
        if (mTexture == 0 || mFlushing)
            return;
        // The canvas's flush settles Cairo's drawing and calls back here.
        mFlushing = true;
        getCanvas()->flush();
        mFlushing = false;

        GLStateGuard guard{GL_TEXTURE_BINDING_2D};
        glBindTexture(GL_TEXTURE_2D, mTexture);
        noteTextureContentChanged(mTexture);
        const int w = width();
        const int h = height();
        if (mOrigin == kTopLeft_GrSurfaceOrigin)
        {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
            return;
        }
        for (int row = 0; row < h; ++row)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h - 1 - row, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            bytes.data() + static_cast<size_t>(row) * static_cast<size_t>(w) * 4u);
    }

    sk_sp<GrRecordingContext> mContext;
    GrGLuint mTexture;
    GrSurfaceOrigin mOrigin;
    void (*mReleaseProc)(void*);
    void* mReleaseContext;
    bool mFlushing = false;
};
} // namespace

bool GrBackendTexture::isValid() const
{
    return fWidth > 0 && fHeight > 0 && fInfo.fID != 0 && fInfo.fTarget == GL_TEXTURE_2D;
}

sk_sp<GrDirectContext> GrDirectContext::MakeGL()
{
    // Without a current context GL answers nothing (and an unloaded entry point is null).
    if (glGetString == nullptr || glGetString(GL_VERSION) == nullptr)
        return nullptr;
    return sk_sp<GrDirectContext>(new GrDirectContext());
}

sk_sp<SkSurface> SkSurface::MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int, SkColorType colorType,
                                                   std::nullptr_t, const SkSurfaceProps*,
                                                   void (*releaseProc)(void*), void* releaseContext)
{
    GrGLTextureInfo glInfo;
    const auto info = SkImageInfo::Make(texture.width(), texture.height(), colorType, kPremul_SkAlphaType);
    if (context == nullptr || !texture.getGLTextureInfo(&glInfo) || colorType != kRGBA_8888_SkColorType
        || !drawableInfo(info))
    {
        if (releaseProc != nullptr)
            releaseProc(releaseContext);
        return nullptr;
    }
    return sk_sp<SkSurface>(
        new GpuFlaggedSurface(sk_ref_sp(context), info, glInfo.fID, origin, releaseProc, releaseContext));
}

sk_sp<SkSurface> SkSurface::MakeRenderTarget(GrRecordingContext* context, SkBudgeted, const SkImageInfo& info,
                                             int sampleCount, GrSurfaceOrigin origin, const SkSurfaceProps*, bool)
{
    if (context == nullptr || !drawableInfo(info))
        return nullptr;
    const auto* direct = static_cast<const GrDirectContext*>(context);
    if (sampleCount > 1 && direct->multisampleFails())
        return nullptr;
    return sk_sp<SkSurface>(new GpuFlaggedSurface(sk_ref_sp(context), info, 0, origin, nullptr, nullptr));
}
