// Pictures of the choice-list controls on both panels: the mode list with its
// arrows and accent outline around the value drawing, the round master switch
// showing only its drawing, the listen button filled in the accent when on,
// and the HQ switch; then the highlighted arrow and the swell of the step
// pulse. Tolerance as for the other control pictures: a channel may differ by
// 2 and 0.5 % of the pixels may differ, so a missing arrow, fill or drawing,
// or a wrong colour fails. A value without a drawing shows its text.
#include "ControlFixture.h"
#include "ControlPicture.h"
#include "GoldenImage.h"
#include "KelIndexedControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"

#include <string>

using namespace ParameterIndex;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};
constexpr uint32_t lightPanel = 0xffeceae6, darkPanel = 0xff23262b;
// "Master On/Off" sits in the side column, dark in both themes.
constexpr uint32_t lightColumn = 0xff3e444e, darkColumn = 0xff161719;

int alphaOf(uint32_t bgra) { return int(bgra >> 24); }
} // namespace

class IndexedControlGoldens : public ControlFixture
{
protected:
    std::unique_ptr<KelIndexedControl> indexed(unsigned index, float plain, int theme)
    {
        processor.parameter(int(index)).setValueNotifyingHost(plainToNormalised(int(index), plain));
        auto c = makeControl<KelIndexedControl>(index);
        c->setLanguage(0, theme, true);
        c->refresh(true);
        return c;
    }

    void expectGolden(const std::string& name, KelIndexedControl& c, int theme)
    {
        const bool inColumn = c.parameterIndex() == masterOnOff;
        const uint32_t background =
            inColumn ? (theme == 1 ? darkColumn : lightColumn) : (theme == 1 ? darkPanel : lightPanel);
        const mrvtest::ControlPicture p = mrvtest::paintSettled(c).over(background);
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4,
                              mrvtest::PixelOrder::BGRA, tolerance);
    }
};

TEST_F(IndexedControlGoldens, EveryChoiceControlInLightAndDark)
{
    struct Case
    {
        const char* name;
        unsigned index;
        float plain;
    };
    const Case cases[] = {
        {"mode-left-only", processingMode, 1}, {"master-on", masterOnOff, 1}, {"master-off", masterOnOff, 0},
        {"listen-on", processingModeListen, 1}, {"listen-off", processingModeListen, 0},
        {"hq-on", hqMode, 1},
    };
    for (const Case& c : cases)
        for (int theme : {0, 1})
        {
            SCOPED_TRACE(c.name);
            expectGolden(std::string("indexed-") + c.name + (theme == 1 ? "-dark" : "-light"),
                         *indexed(c.index, c.plain, theme), theme);
        }
}

TEST_F(IndexedControlGoldens, AHoveredArrowGrowsAndBrightens)
{
    auto c = indexed(processingMode, 2, 0);
    c->mouseMove(mouseEvent(*c, {160, 26}, {}, 0, 1000));
    expectGolden("indexed-mode-right-arrow-hovered-light", *c, 0);
}

TEST_F(IndexedControlGoldens, TheStepPulseSwellsTheOutlineAndSettlesBack)
{
    auto c = indexed(processingMode, 2, 0);
    const mrvtest::ControlPicture settled = mrvtest::paintSettled(*c);
    c->incrementValue(0);
    tick(*c);
    // Half way through the 125 ms pulse the outline stands 3 px out from the
    // value area, whose top edge is at y 13.
    const mrvtest::ControlPicture swollen = mrvtest::paintSettled(*c, 4);
    EXPECT_EQ(alphaOf(settled.at(85, 10)), 0);
    EXPECT_GT(alphaOf(swollen.at(85, 10)), 0) << "outline grown upward";
    const mrvtest::ControlPicture after = mrvtest::paintSettled(*c);
    EXPECT_EQ(alphaOf(after.at(85, 10)), 0);
    EXPECT_GT(alphaOf(after.at(85, 13)), 0) << "back on the value area's edge";
}

TEST_F(IndexedControlGoldens, WithoutAValueDrawingTheValueShowsAsTextCutToItsArea)
{
    // "Bass On/Off" has value texts but no value drawings; its 17 px value
    // area leaves room for the ellipsis only.
    for (int theme : {0, 1})
        expectGolden(theme == 1 ? "indexed-text-fallback-dark" : "indexed-text-fallback-light",
                     *indexed(bassOn, 1, theme), theme);
}

TEST_F(IndexedControlGoldens, TheBackgroundStylesThisTableLeavesUnused)
{
    // "Processing Mode Listen", a two-state switch, in each style (11 only draws when momentary).
    struct Case
    {
        const char* name;
        int style;
        bool momentary;
        float plain;
    };
    const Case cases[] = {
        {"style2-on", 2, false, 1}, {"style2-off", 2, false, 0}, {"style3-on", 3, false, 1},
        {"style8-on", 8, false, 1}, {"style8-off", 8, false, 0}, {"style11-momentary-on", 11, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        processor.parameter(processingModeListen).setValueNotifyingHost(c.plain);
        ControlTraits traits = controlTraits(processingModeListen);
        traits.visualStyle = c.style;
        traits.momentary = c.momentary;
        KelIndexedControl control(&processor.parameter(processingModeListen), traits);
        control.setLanguage(0, 0, true);
        control.refresh(true);
        expectGolden(std::string("indexed-listen-") + c.name + "-light", control, 0);
    }
}

