#pragma once
// The whole preset browser painted as the compositor lays its layers out,
// for the picture tests: every layer translated to its place and clipped to
// its bounds, children after their parent; and the PNG written for a person
// to look at (MRV_PICTURE_DIR). Message thread (the test's own thread).

#include "GoldenImage.h"
#include "KelPresetView.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace presetbrowsertest
{
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // premultiplied BGRA words, opaque here

    uint32_t at(int x, int y) const { return pixels[size_t(y * width + x)] | 0xFF000000u; }
};

// Paints component and everything below it, each layer translated to its
// place and clipped to its bounds, children after their parent.
inline void paintTree(juce::Component& component, SkCanvas* canvas, bool root = false)
{
    if (!component.isVisible() && !root)
        return;
    canvas->save();
    canvas->translate(float(component.getX()), float(component.getY()));
    canvas->clipRect(SkRect::MakeWH(float(component.getWidth()), float(component.getHeight())));
    if (auto* skia = dynamic_cast<KelSkiaComponent*>(&component))
    {
        skia->scaffold->bounds = component.getBounds();
        if (const auto painter = skia->scaffold->painter.load())
            painter->paint(canvas);
    }
    for (auto* child : component.getChildren())
        paintTree(*child, canvas);
    canvas->restore();
}

inline Picture paintView(KelPresetView& view, uint32_t backdrop)
{
    for (int frame = 0; frame < 60; ++frame)
        view.refresh(true);
    Picture p{view.getWidth(), view.getHeight(), {}};
    p.pixels.assign(size_t(p.width * p.height), 0);
    const auto info = SkImageInfo::Make(p.width, p.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, p.pixels.data(), size_t(p.width) * 4);
    canvas->drawColor(backdrop);
    canvas->translate(-float(view.getX()), -float(view.getY()));
    paintTree(view, canvas.get(), true); // the editor shows the panel; here it has no parent
    return p;
}

inline void save(const Picture& p, const std::string& name)
{
    const juce::File folder(MRV_PICTURE_DIR);
    folder.createDirectory();
    const auto rgba = mrvtest::unpremultiply(p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                                             mrvtest::PixelOrder::BGRA);
    EXPECT_TRUE(mrvtest::writePng(folder.getChildFile(name + ".png").getFullPathName().toStdString(), rgba));
}

// Pixels in a box differing from the colour at its top-left corner.
inline int marksIn(const Picture& p, int x0, int y0, int x1, int y1)
{
    int count = 0;
    const uint32_t base = p.at(x0, y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += p.at(x, y) != base;
    return count;
}
} // namespace presetbrowsertest
