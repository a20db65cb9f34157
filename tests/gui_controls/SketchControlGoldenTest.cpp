// Pictures of the display-drawn control: the value text in a rounded
// rectangle the display placed, upright and turned, on both panels, with the
// display's own drawing under it; a hidden control draws nothing at all.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelSketchControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
// Opaque ARGB colours laid behind the control's picture: dark for theme 1, light for theme 0.
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
} // namespace

class SketchControlGoldens : public ControlFixture
{
protected:
    // Places the rectangle, corner radius, rotation and drawing on the painter before the forced
    // refresh, so the returned control can go straight to paintSettled.
    std::unique_ptr<KelSketchControl> sketch(int theme, float rotation)
    {
        processor.parameter(bassFreq).setValueNotifyingHost(plainToNormalised(bassFreq, 250));
        auto c = makeControl<KelSketchControl>(bassFreq, &display);
        KelSketchControl::ControlPainter& p = c->sketchPainter();
        p.valueRect = SkRect::MakeXYWH(60, 20, 90, 26);
        p.cornerRadius = 6;
        p.rotation = rotation;
        // The display marks the handle with a filled rounded box behind the text.
        p.drawFunction = [](SkCanvas* canvas, KelSketchControl::ControlPainter& painter) {
            SkPaint fill;
            fill.setAntiAlias(true);
            // Alpha 0x40 is 64 of 255, about a quarter, so the panel colour still shows through
            // the box.
            fill.setColor(0x401f6bb4);
            const SkRect r = painter.valueRect.load();
            canvas->drawRoundRect(r, painter.cornerRadius, painter.cornerRadius, fill);
        };
        c->setLanguage(0, theme, true);
        c->refresh(true);
        return c;
    }

    // Controls get its address; as a fixture member it outlives them, since the test bodies own
    // the controls.
    juce::Component display;
};

TEST_F(SketchControlGoldens, ValueTextInThePlacedRectangle)
{
    for (int theme : {0, 1})
        for (float rotation : {0.0f, 0.5f})
        {
            // Each combination has its own picture, for example "sketch-bass-freq-turned-dark" for
            // rotation 0.5 in theme 1.
            const std::string name = std::string("sketch-bass-freq") + (rotation != 0 ? "-turned" : "")
                                     + (theme == 1 ? "-dark" : "-light");
            SCOPED_TRACE(name);
            auto c = sketch(theme, rotation);
            const mrvtest::ControlPicture p = mrvtest::paintSettled(*c).over(theme == 1 ? darkPanel : lightPanel);
            EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                                  mrvtest::PixelOrder::BGRA, tolerance);
        }
}

TEST_F(SketchControlGoldens, AHiddenControlDrawsNeitherTextNorTheDisplaysDrawing)
{
    auto c = sketch(0, 0);
    const mrvtest::ControlPicture shown = mrvtest::paintSettled(*c);
    c->sketchPainter().hidden = true;
    const mrvtest::ControlPicture hidden = mrvtest::paintSettled(*c);
    // The reference is a second control on the same parameter, still at 250, and in the same
    // theme, but given neither a value rectangle nor a draw function. Whatever it paints is what a
    // hidden control may still show.
    const mrvtest::ControlPicture background = [&] {
        auto bare = makeControl<KelSketchControl>(bassFreq, &display);
        bare->setLanguage(0, 0, true);
        bare->refresh(true);
        return mrvtest::paintSettled(*bare);
    }();
    // Guards the next check: if the shown control painted nothing of its own, hidden and
    // background would match without proving anything.
    EXPECT_NE(shown.pixels, background.pixels);
    EXPECT_EQ(hidden.pixels, background.pixels) << "only the parameter's own background drawings remain";
}
