// The element canvas record in both modes on a real GL context: what makes it
// usable, and that a release deletes its texture and leaves it unusable; and
// an element layer's GPU surface when multisampling is refused.
#include "MRVSketch.h"
#include "OffscreenGL.h"
#include "SkiaCanvasWithBackingTexture.h"
#include "gpu/GrBackendSurface.h"

#include <gtest/gtest.h>

using namespace juce::gl;

namespace
{
// Canvas records and element layers are tried against a real GL context that the tests share. Each
// record test fills the fields by hand, asks whether the record is usable, then releases it and
// checks that its resources are gone. A raster record depends on its own pixel memory, a GPU
// record on its own context reference, and both on a texture and a surface. The layer test draws
// the same kind of element twice onto a GPU target, to see which sort of surface its layer ends up
// with.
class CanvasRecordGLTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no GL call is made without a
    // working context.
    void SetUp() override { ASSERT_EQ(gl.failure(), ""); }

    // The surface only borrows the texture, which must therefore stay alive as long as anything
    // draws. The GL_RGBA8 format has to match the colour type, or Skia returns null.
    static sk_sp<SkSurface> gpuSurfaceOn(GrDirectContext* context, const KelTexture& texture)
    {
        const GrGLTextureInfo info{GL_TEXTURE_2D, texture.textureId, GL_RGBA8};
        const GrBackendTexture backend(texture.width, texture.height, GrMipmapped::kNo, info);
        return SkSurface::MakeFromBackendTexture(context, backend, kTopLeft_GrSurfaceOrigin, 1,
                                                 kRGBA_8888_SkColorType, nullptr, nullptr);
    }

    mrvtest::OffscreenGL& gl = mrvtest::OffscreenGL::shared();
};

TEST_F(CanvasRecordGLTest, RasterRecordNeedsTextureSurfaceAndPixels)
{
    SkiaCanvasWithBackingTexture record(false);
    record.texture = std::make_shared<KelTexture>(8, 4);
    // Four rows of 32 bytes. The surface below draws straight into this memory, so it has to be
    // there first and must not be reallocated afterwards.
    record.pixels = MRVArray<char>(8 * 4 * 4, true);
    record.surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(8, 4, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
                                                 record.pixels.data(), 32);
    EXPECT_TRUE(record.isUsable());
    // Kept aside because release drops the texture, and the GL name is needed afterwards to ask
    // whether the object still exists.
    const GLuint name = record.texture->textureId;
    ASSERT_NE(name, 0u);

    record.release();
    EXPECT_FALSE(glIsTexture(name)) << "the GL object is deleted";
    EXPECT_FALSE(record.texture || record.surface);
    EXPECT_TRUE(record.pixels.empty());
    EXPECT_FALSE(record.isUsable());
    record.release();
    EXPECT_FALSE(record.isUsable()) << "a second release is harmless";
}

TEST_F(CanvasRecordGLTest, RasterRecordWithEmptyPixelsIsUnusable)
{
    SkiaCanvasWithBackingTexture record(false);
    std::vector<uint8_t> elsewhere(8 * 4 * 4);
    record.texture = std::make_shared<KelTexture>(8, 4);
    record.surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(8, 4, kRGBA_8888_SkColorType, kPremul_SkAlphaType),
                                                 elsewhere.data(), 32);
    EXPECT_FALSE(record.isUsable());
    // Drops the surface now: elsewhere is declared after the record and so is destroyed before it,
    // while the surface still points into that memory.
    record.release();
}

TEST_F(CanvasRecordGLTest, GpuRecordNeedsItsContextReference)
{
    SkiaCanvasWithBackingTexture record(true);
    record.texture = std::make_shared<KelTexture>(16, 16);
    const sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_TRUE(context);
    record.surface = gpuSurfaceOn(context.get(), *record.texture);
    ASSERT_TRUE(record.surface);
    EXPECT_FALSE(record.isUsable()) << "no context reference yet";
    // The surface being tied to the context is not enough; the record must hold a reference of its
    // own.
    record.context = context;
    EXPECT_TRUE(record.isUsable());

    record.release();
    EXPECT_FALSE(record.context || record.surface || record.texture);
    EXPECT_FALSE(record.isUsable());
}

TEST_F(CanvasRecordGLTest, LayerFallsBackToASingleSampleSurface)
{
    const sk_sp<GrDirectContext> context = GrDirectContext::MakeGL();
    ASSERT_TRUE(context);
    context->setMultisampleFailsForTesting(true);
    auto texture = std::make_shared<KelTexture>(54, 54);
    const sk_sp<SkSurface> target = gpuSurfaceOn(context.get(), *texture);
    ASSERT_TRUE(target);

    MRVSketch element(4);
    element.setLayerContent(0, [](SkCanvas* c) { c->drawColor(SK_ColorWHITE); });
    element.drawLayers(target->getCanvas(), false);
    ASSERT_TRUE(element.layers[0].surface) << "the 0-sample retry made a surface";
    EXPECT_NE(element.layers[0].surface->recordingContext(), nullptr);
    EXPECT_TRUE(element.layers[0].pixels.empty()) << "no raster memory for a GPU layer";

    MRVSketch raster(4);
    raster.setLayerContent(0, [](SkCanvas* c) { c->drawColor(SK_ColorWHITE); });
    // Set before the draw, because drawing is what makes the layer's surface. The target is the
    // same GPU one as above, so only the mode can explain a raster layer.
    raster.layers[0].renderMode = 2;
    raster.drawLayers(target->getCanvas(), false);
    ASSERT_TRUE(raster.layers[0].surface);
    EXPECT_EQ(raster.layers[0].surface->recordingContext(), nullptr) << "render mode 2 forces raster";
    // Four bytes for each of 54 by 54 pixels, 11664 in all.
    EXPECT_EQ(raster.layers[0].pixels.size(), 54u * 54u * 4u);
    // Comes last because target draws into this texture up to here.
    texture->release();
}
} // namespace
