/*
 * Checks the MIDI learn overlay by its input flags and by the pixels it paints. paintOverlay sizes
 * the overlay's layer, runs its painter on a raster canvas over the Picture's own memory and
 * returns the pixels, which the tests split into channels. Each test creates the JUCE initialiser
 * before the overlay, so that it also outlives it.
 */
#include "MidiLearnOverlay.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
struct Picture
{
    int width, height;
    std::vector<uint32_t> pixels; // premultiplied BGRA words
    // Unchecked: x and y must lie inside the picture. In a 300 wide picture, (299, 100) is word
    // 30299.
    uint32_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }
};

Picture paintOverlay(MidiLearnOverlay& overlay, int width, int height)
{
    overlay.scaffold->bounds = {0, 0, width, height}; // as the compositor copies it
    Picture p{width, height, std::vector<uint32_t>(size_t(width * height), 0)};
    const auto info = SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    overlay.painter->paint(SkCanvas::MakeRasterDirect(info, p.pixels.data(), size_t(width) * 4).get());
    return p;
}

// On a little-endian machine the BGRA bytes read as 0xAARRGGBB: 0x80402010 has alpha 128, red 64,
// green 32, blue 16.
int alpha(uint32_t p) { return int(p >> 24); }
int red(uint32_t p) { return int(p >> 16 & 0xff); }
int green(uint32_t p) { return int(p >> 8 & 0xff); }
int blue(uint32_t p) { return int(p & 0xff); }
} // namespace

TEST(MidiLearnOverlay, TakesNoInput)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MidiLearnOverlay overlay;
    // Both start true, so the checks fail unless the call overwrites them.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_FALSE(overlay.getWantsKeyboardFocus());
    EXPECT_EQ(overlay.scaffold->painter.load(), overlay.painter);
}

// A pink glow along every edge of whatever size the root layer has, fading
// inwards, with the middle left clear.
TEST(MidiLearnOverlay, PaintsABlurredPinkFrameAlongTheEdges)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MidiLearnOverlay overlay;
    // One overlay paints both sizes, so a frame kept from the first would fail the second.
    for (const auto& [w, h] : {std::pair{300, 200}, std::pair{120, 90}})
    {
        SCOPED_TRACE(w);
        const Picture p = paintOverlay(overlay, w, h);
        for (const uint32_t edge : {p.at(0, h / 2), p.at(w - 1, h / 2), p.at(w / 2, 0), p.at(w / 2, h - 1)})
        {
            EXPECT_GT(alpha(edge), 40);
            EXPECT_GT(red(edge), blue(edge));
            EXPECT_GT(blue(edge), green(edge));
        }
        EXPECT_GT(alpha(p.at(1, h / 2)), alpha(p.at(12, h / 2)));
        EXPECT_GT(alpha(p.at(12, h / 2)), 0);
        EXPECT_EQ(p.at(w / 2, h / 2), 0u);
        EXPECT_EQ(alpha(p.at(40, h / 2)), 0);
    }
}

TEST(MidiLearnOverlay, AnEmptyRootLayerPaintsNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    MidiLearnOverlay overlay;
    const Picture p = paintOverlay(overlay, 0, 0);
    EXPECT_TRUE(p.pixels.empty());
    // The painter has to accept a null canvas too.
    overlay.painter->paint(nullptr);
}
