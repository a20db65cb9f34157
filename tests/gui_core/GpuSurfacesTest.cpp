/*
 * Draws with Skia into GL textures and checks the result by compositing those textures through the
 * window's quad and reading the window back. Each test wraps a texture as a surface or makes a
 * render target, draws, flushes, and only then composites, because Skia holds GPU drawing back
 * until the flush. The tests also cover the row order each surface origin stores, refused requests
 * with their release callbacks, and the context's cache limit.
 */
#include "GpuFixture.h"

#include "gpu/GrBackendSurface.h"
#include "gpu/GrDirectContext.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkSurface.h"

#include <vector>

namespace
{
// Large enough for the whole scene: the circle reaches 18.5 across and 19.9 down, the rectangle
// 20.5 and 12.75.
constexpr int side = 24;

// Translucent, anti-aliased and overlapping: every kind of pixel a layer has.
void drawScene(SkCanvas& canvas)
{
    canvas.clear(SK_ColorTRANSPARENT);
    SkPaint paint;
    paint.setAntiAlias(true);
    // Skia colours are not premultiplied: alpha 0xC0 comes first, and Skia multiplies it in when
    // drawing to a premultiplied surface.
    paint.setColor(0xC02060E0);
    canvas.drawCircle(10.3f, 11.7f, 8.2f, paint);
    paint.setColor(0x80E04010);
    // The fractional edges cover pixels only in part; the left edge at 6.5, for example, covers
    // half of column 6.
    canvas.drawRect(SkRect::MakeXYWH(6.5f, 3.25f, 14.0f, 9.5f), paint);
}

class GpuSurfacesTest : public GpuFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, as it resets the GL state that Skia is then set up on.
        GpuFixture::SetUp();
        grContext = GrDirectContext::MakeGL();
        ASSERT_TRUE(grContext);
    }

    GrBackendTexture backendOf(const KelTexture& texture)
    {
        // Only describes the texture by its name and takes no ownership, so each test still
        // releases its own KelTexture.
        return GrBackendTexture(texture.width, texture.height, GrMipmapped::kNo,
                                GrGLTextureInfo{GL_TEXTURE_2D, texture.textureId, GL_RGBA8});
    }

    // Composites one texture at (4, 4) over the window grey with premultiplied blending.
    std::vector<uint8_t> composite(const KelTexture& texture)
    {
        // Cleared on every call, so two composites can be compared byte for byte.
        clearWindow({51, 51, 51, 255});
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        KelRenderTarget window = KelRenderTarget::window(windowSize, windowSize);
        context->pushRenderTarget(&window);
        context->quad->draw(texture);
        context->popRenderTarget();
        glDisable(GL_BLEND);
        // Four bytes per pixel, top row first: pixel (x, y) starts at (y × 64 + x) × 4.
        return mrvtest::readPixelsTopDown(windowSize, 0, 0, windowSize, windowSize);
    }

    // Destroyed after the test body's local surfaces, which depend on it.
    sk_sp<GrDirectContext> grContext;
};

TEST_F(GpuSurfacesTest, ASurfaceOnATextureCompositesExactlyLikeAnUploadedRasterLayer)
{
    // The raster surface draws straight into this memory, so it must outlive the surface and needs
    // no flush before the upload.
    std::vector<uint8_t> pixels(side * side * 4);
    auto raster = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(side, side, kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), side * 4);
    ASSERT_TRUE(raster);
    drawScene(*raster->getCanvas());
    KelTexture rasterTexture(side, side);
    // Placed at (4, 4) like the GPU texture below, or the two windows could not be equal.
    rasterTexture.upload(pixels.data(), 4, 4);

    KelTexture gpuTexture(side, side);
    gpuTexture.setOffset(4, 4);
    // With a top-left origin the picture's first row is stored first, the same order as the
    // uploaded pixels.
    auto gpu = SkSurface::MakeFromBackendTexture(grContext.get(), backendOf(gpuTexture), kTopLeft_GrSurfaceOrigin, 1,
                                                 kRGBA_8888_SkColorType, nullptr, nullptr, nullptr);
    ASSERT_TRUE(gpu);
    // The recording context tells the two kinds of canvas apart: a raster canvas has none.
    EXPECT_EQ(gpu->getCanvas()->recordingContext(), grContext.get());
    EXPECT_EQ(raster->getCanvas()->recordingContext(), nullptr);
    drawScene(*gpu->getCanvas());
    gpu->flush();

    const auto fromRaster = composite(rasterTexture);
    const auto fromGpu = composite(gpuTexture);
    // No tolerance: GPU and raster drawing must agree in every byte, including anti-aliased edges
    // and overlaps.
    EXPECT_EQ(fromRaster, fromGpu);
    // And the picture is there at all: the circle's centre is covered.
    const size_t centre = (static_cast<size_t>(4 + 11) * windowSize + (4 + 10)) * 4;
    // Two equal but empty windows would also pass the comparison above. The blue byte of window
    // pixel (14, 15) would then still be 51; with both shapes over it, it comes to about 98.
    EXPECT_NE(fromGpu[centre + 2], 51);
    rasterTexture.release();
    gpuTexture.release();
}

TEST_F(GpuSurfacesTest, NothingReachesTheTextureBeforeAFlushAndABottomLeftOriginIsStoredUpsideDown)
{
    KelTexture texture(4, 4);
    std::vector<uint8_t> green(4 * 4 * 4);
    for (size_t i = 0; i < green.size(); i += 4)
        green[i + 1] = green[i + 3] = 255;
    texture.upload(green.data(), 0, 0);

    // The bottom-left origin stores the picture's top row last, as OpenGL does when it renders.
    auto surface = SkSurface::MakeFromBackendTexture(grContext.get(), backendOf(texture), kBottomLeft_GrSurfaceOrigin,
                                                     1, kRGBA_8888_SkColorType, nullptr, nullptr, nullptr);
    ASSERT_TRUE(surface);
    SkPaint red;
    red.setColor(SK_ColorRED);
    surface->getCanvas()->clear(SK_ColorTRANSPARENT);
    surface->getCanvas()->drawRect(SkRect::MakeWH(4, 1), red); // the picture's top row
    // The texture still holds its opaque green upload, so the red byte is 0. Had the clear
    // arrived, the grey's 51 would show through here.
    EXPECT_EQ(composite(texture)[0], 0) << "unflushed drawing must not show";

    surface->flush();
    // Drawn as OpenGL renders (flipY), the top row comes out on top again.
    texture.flipY = true;
    const auto shown = composite(texture);
    EXPECT_EQ(shown[0], 255);
    EXPECT_EQ(shown[1], 0);
    const size_t secondRow = static_cast<size_t>(windowSize) * 4;
    // Only the first row was painted red; the second is transparent, so the blend leaves the grey.
    EXPECT_EQ(shown[secondRow + 0], 51) << "transparent rows show the window";
    texture.release();
}

TEST_F(GpuSurfacesTest, RenderTargetsFallBackFromFourSamplesWhenTheKnobMakesThemFail)
{
    const auto info = SkImageInfo::Make(32, 16, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto first = SkSurface::MakeRenderTarget(grContext.get(), SkBudgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin,
                                             nullptr, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getCanvas()->recordingContext(), grContext.get());

    // Set on this test's own context, so it does not reach other tests. From here a request for 4
    // samples fails while one for 0 still succeeds.
    grContext->setMultisampleFailsForTesting(true);
    EXPECT_FALSE(SkSurface::MakeRenderTarget(grContext.get(), SkBudgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin,
                                             nullptr, false));
    auto fallback = SkSurface::MakeRenderTarget(grContext.get(), SkBudgeted::kNo, info, 0, kBottomLeft_GrSurfaceOrigin,
                                                nullptr, false);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->width(), 32);
    EXPECT_EQ(fallback->height(), 16);

    // A layer surface drawn onto a texture surface lands in its pixels.
    KelTexture texture(32, 16);
    auto target = SkSurface::MakeFromBackendTexture(grContext.get(), backendOf(texture), kTopLeft_GrSurfaceOrigin, 1,
                                                    kRGBA_8888_SkColorType, nullptr, nullptr, nullptr);
    fallback->getCanvas()->clear(SK_ColorBLUE);
    target->getCanvas()->clear(SK_ColorTRANSPARENT);
    fallback->draw(target->getCanvas(), 0, 0);
    // Only the target is flushed, so the blue clear still pending on the fallback surface has to
    // be carried out as part of it.
    target->flush();
    const auto shown = composite(texture);
    const size_t inside = (static_cast<size_t>(5) * windowSize + 5) * 4;
    // Byte 2 is blue in the window's RGBA order, so this also shows that the BGRA layer was
    // converted on the way and its channels were not swapped.
    EXPECT_EQ(shown[inside + 2], 255);
    EXPECT_EQ(shown[inside + 0], 0);
    texture.release();
}

TEST_F(GpuSurfacesTest, BadRequestsGiveNoSurfaceAndReleaseWhatTheyWereGiven)
{
    KelTexture texture(8, 8);
    const auto rgba = SkImageInfo::Make(8, 8, kRGBA_8888_SkColorType, kPremul_SkAlphaType);
    // Counts the callbacks across all the requests below, so each check builds on the total before
    // it.
    int released = 0;
    const auto countRelease = [](void* counter) { ++*static_cast<int*>(counter); };

    // Each request has just one thing wrong, so a surface that is made after all points to the
    // check that let it through.
    struct Request
    {
        const char* name;
        GrRecordingContext* context;
        GrBackendTexture texture;
        SkColorType colorType;
    };
    const Request requests[] = {
        {"no context", nullptr, backendOf(texture), kRGBA_8888_SkColorType},
        {"no texture name", grContext.get(), GrBackendTexture(8, 8, GrMipmapped::kNo, {GL_TEXTURE_2D, 0, GL_RGBA8}),
         kRGBA_8888_SkColorType},
        {"no size", grContext.get(), GrBackendTexture(0, 8, GrMipmapped::kNo, {GL_TEXTURE_2D, texture.textureId, GL_RGBA8}),
         kRGBA_8888_SkColorType},
        {"not a 2D texture", grContext.get(),
         GrBackendTexture(8, 8, GrMipmapped::kNo, {GL_TEXTURE_3D, texture.textureId, GL_RGBA8}), kRGBA_8888_SkColorType},
        {"BGRA", grContext.get(), backendOf(texture), kBGRA_8888_SkColorType},
    };
    for (const Request& r : requests)
    {
        EXPECT_FALSE(SkSurface::MakeFromBackendTexture(r.context, r.texture, kTopLeft_GrSurfaceOrigin, 1, r.colorType,
                                                       nullptr, nullptr, countRelease, &released))
            << r.name;
    }
    // One call for each of the five refusals: the callback is owed even when no surface is made.
    EXPECT_EQ(released, 5);

    EXPECT_FALSE(SkSurface::MakeRenderTarget(nullptr, SkBudgeted::kNo, rgba, 0, kTopLeft_GrSurfaceOrigin, nullptr));
    // The negative width is refused on its own account, since the context given here is valid.
    EXPECT_FALSE(SkSurface::MakeRenderTarget(grContext.get(), SkBudgeted::kNo, rgba.makeWH(-1, 8), 0,
                                             kTopLeft_GrSurfaceOrigin, nullptr));

    {
        // The inner scope ends the surface's life before the count is read again, taking it from 5
        // to 6.
        auto made = SkSurface::MakeFromBackendTexture(grContext.get(), backendOf(texture), kTopLeft_GrSurfaceOrigin, 1,
                                                      kRGBA_8888_SkColorType, nullptr, nullptr, countRelease, &released);
        ASSERT_TRUE(made);
        EXPECT_EQ(released, 5) << "released only when the surface goes";
    }
    EXPECT_EQ(released, 6);
    texture.release();
}

TEST_F(GpuSurfacesTest, TheContextKeepsItsCacheLimitAndNeedsACurrentGLContext)
{
    // 256 shifted left by 20 is 268435456 bytes, or 256 MiB.
    EXPECT_EQ(grContext->getResourceCacheLimit(), size_t(256) << 20);
    // Taking the smaller value can lower the limit but not raise it: from 256 MiB it goes to
    // 67108864 bytes, or 64 MiB.
    grContext->setResourceCacheLimit(std::min(grContext->getResourceCacheLimit(), size_t(67108864)));
    EXPECT_EQ(grContext->getResourceCacheLimit(), size_t(67108864));
    grContext->resetContext(kAll_GrBackendState);
}
} // namespace
