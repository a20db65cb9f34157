// Pictures of the control painter driven by real controls: the parameter's
// background and label drawings, hover markers (only with the preference on),
// the lock ticks (never on Master On/Off), the disabled fade to 40 % and the
// dark variant. Tolerance: a channel may differ by 2 and 0.5 % of the pixels
// may differ (anti-aliasing of the 2D layer), so a missing mark, a wrong
// opacity or colour fails.
#include "ControlFixture.h"
#include "GoldenImage.h"
#include "ParameterIndex.h"
#include "TestControlKind.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <vector>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
// Enough frames for the 500 ms hover animation to settle at 60 frames per second.
constexpr int settleFrames = 45;

struct Picture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

Picture paint(KelControl& control, int theme)
{
    const RectSpec& r = control.traits().bounds;
    Picture p{int(std::ceil(r.width)), int(std::ceil(r.height)), {}};
    p.pixels.assign(size_t(p.width * p.height), 0);
    const auto info = SkImageInfo::Make(p.width, p.height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    std::vector<uint32_t> scratch(p.pixels.size());
    for (int frame = 0; frame < settleFrames; ++frame)
        control.painter().paint(SkCanvas::MakeRasterDirect(info, scratch.data(), size_t(p.width) * 4).get());
    auto canvas = SkCanvas::MakeRasterDirect(info, p.pixels.data(), size_t(p.width) * 4);
    canvas->drawColor(theme == 1 ? darkPanel : lightPanel);
    control.painter().paint(canvas.get());
    return p;
}

int differingPixels(const Picture& a, const Picture& b)
{
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        n += a.pixels[i] != b.pixels[i];
    return n;
}
} // namespace

class ControlPainterGoldens : public ControlFixture
{
protected:
    std::unique_ptr<TestControlKind> control(unsigned index, int theme, bool hoverMarkers)
    {
        auto c = makeControl<TestControlKind>(index, TestControlKind::slider(index));
        c->setLanguage(0, theme, hoverMarkers);
        c->refresh(true);
        return c;
    }

    void hover(KelControl& c)
    {
        c.mouseEnter(mouseEvent(c, valueCentre(c), {}, 0, 1000));
        c.refresh(true);
    }

    void expectGolden(const char* name, KelControl& c, int theme)
    {
        const Picture p = paint(c, theme);
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                              mrvtest::PixelOrder::BGRA, tolerance);
    }
};

TEST_F(ControlPainterGoldens, PlainHoveredLockedDisabledAndDark)
{
    auto plain = control(bassGain, 0, true);
    expectGolden("control-bassgain-light", *plain, 0);

    auto hovered = control(bassGain, 0, true);
    hover(*hovered);
    expectGolden("control-bassgain-hover", *hovered, 0);

    auto disabled = control(bassGain, 0, true);
    disabled->setSwitchedOff(bassOn, true);
    disabled->updateDisabledState();
    disabled->refresh(true);
    expectGolden("control-bassgain-disabled", *disabled, 0);

    auto dark = control(bassGain, 1, true);
    expectGolden("control-bassgain-dark", *dark, 1);

    auto locked = control(lowCutOn, 0, true);
    locked->setLocked(true);
    locked->refresh(true);
    expectGolden("control-lowcut-locked", *locked, 0);

    auto lockedDark = control(lowCutOn, 1, true);
    lockedDark->setLocked(true);
    lockedDark->refresh(true);
    expectGolden("control-lowcut-locked-dark", *lockedDark, 1);

    auto power = control(masterOnOff, 1, true);
    power->setLocked(true);
    power->refresh(true);
    expectGolden("control-power-lock-ignored", *power, 1);
}

TEST_F(ControlPainterGoldens, RulesBehindThePictures)
{
    // Hover markers only with the preference on.
    auto without = control(bassGain, 0, false);
    const Picture before = paint(*without, 0);
    hover(*without);
    EXPECT_EQ(differingPixels(before, paint(*without, 0)), 0);
    auto with = control(bassGain, 0, true);
    hover(*with);
    EXPECT_GT(differingPixels(before, paint(*with, 0)), 20);

    // Parameter 0 draws no lock; parameter 1 does.
    auto power = control(masterOnOff, 0, true);
    const Picture unlockedPower = paint(*power, 0);
    power->setLocked(true);
    power->refresh(true);
    EXPECT_EQ(differingPixels(unlockedPower, paint(*power, 0)), 0);
    auto lowCut = control(lowCutOn, 0, true);
    const Picture unlocked = paint(*lowCut, 0);
    lowCut->setLocked(true);
    lowCut->refresh(true);
    EXPECT_GT(differingPixels(unlocked, paint(*lowCut, 0)), 20);
}
