// The slider styles this product's table leaves unused, on "Bass Freq" with
// its style replaced: the pop-up thumb of style 10 growing to show its value
// (on Shift or Command, an arrow key with the focus, or typing) and shrinking
// again (focus lost, or a release in double-click key entry without the
// focus), kept inside the control near the track's ends, with the value in
// its tooltip; and the edge-line style's bracket focus ring in the value
// text's colour.
#include "ControlWindowFixture.h"
#include "KelSlider.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

using namespace ParameterIndex;

class SliderStylesTest : public ControlWindowFixture
{
protected:
    std::unique_ptr<KelSlider> styled(int style, float normalised, float controlWidth = 175)
    {
        processor.parameter(bassFreq).setValueNotifyingHost(normalised);
        ControlTraits traits = controlTraits(bassFreq);
        traits.visualStyle = style;
        traits.bounds.width = controlWidth;
        auto s = std::make_unique<KelSlider>(&processor.parameter(bassFreq), traits, SliderTrack::standAlone,
                                             unsigned(parameterSpec(bassFreq).controlExtent));
        s->useSettings(settings);
        s->setBounds(0, 36, 175, 70);
        parent.addAndMakeVisible(*s);
        return s;
    }

    // Editor ticks with the painter's frames, until the thumb rests.
    void settle(KelSlider& s)
    {
        for (int frame = 0; frame < 40; ++frame)
        {
            tick(s);
            for (auto& a : s.painter().animations)
                static_cast<ControlAnimation&>(*a).advance();
        }
        s.refresh(true);
    }

    static void press(KelSlider& s, int keys)
    {
        const SkRect t = s.thumbRect();
        const juce::Point<float> at{t.centerX(), 30};
        s.mouseDown(mouseEvent(s, at, leftButton(keys), 1, 1000));
    }
    static void release(KelSlider& s)
    {
        s.mouseUp(mouseEvent(s, {s.thumbRect().centerX(), 30}, {}, 1, 1100));
    }

    bool showsText(KelSlider& s)
    {
        return static_cast<KelSlider::ControlPainter&>(s.painter()).showText.load();
    }
};

TEST_F(SliderStylesTest, ThePopUpGrowsOnShiftOrCommandAndShrinksWhenTheFocusGoes)
{
    for (int keys : {int(juce::ModifierKeys::shiftModifier), int(juce::ModifierKeys::commandModifier)})
    {
        SCOPED_TRACE(keys);
        auto s = styled(KelSlider::popUpStyle, 0.5f);
        settle(*s);
        const SkRect small = s->thumbRect();
        EXPECT_EQ(small.width(), small.height()) << "an upright square thumb";
        EXPECT_FALSE(showsText(*s));

        s->grabKeyboardFocus();
        press(*s, keys);
        settle(*s);
        EXPECT_TRUE(s->popUpShowing());
        EXPECT_TRUE(showsText(*s));
        const SkRect grown = s->thumbRect();
        EXPECT_GT(grown.width(), small.width());
        EXPECT_GE(grown.height(), 19.0f);
        EXPECT_EQ(grown.centerX(), small.centerX()) << "mid-track, nothing to keep inside";
        release(*s);
        EXPECT_TRUE(s->popUpShowing()) << "the release keeps it while the slider has the focus";

        s->focusLost(juce::Component::focusChangedDirectly);
        settle(*s);
        EXPECT_FALSE(s->popUpShowing());
        EXPECT_FALSE(showsText(*s));
        EXPECT_EQ(s->thumbRect(), small);
    }
}

TEST_F(SliderStylesTest, APlainPressShowsNoPopUpAndAReleaseInDoubleClickEntryHidesIt)
{
    auto s = styled(KelSlider::popUpStyle, 0.5f);
    press(*s, 0);
    EXPECT_FALSE(s->popUpShowing());
    release(*s);

    settings->update([](ControlSettings& next) { next.doubleClickKeyEntry = 1; });
    press(*s, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(s->popUpShowing());
    release(*s);
    EXPECT_FALSE(s->popUpShowing()) << "released without the keyboard focus";

    // A drag that picks up Command on the way shows it too.
    settings->update([](ControlSettings& next) { next.doubleClickKeyEntry = 0; });
    press(*s, 0);
    const juce::Point<float> at{s->thumbRect().centerX() + 3, 30};
    s->mouseDrag(mouseEvent(*s, at, leftButton(juce::ModifierKeys::commandModifier), 1, 1050, true));
    s->mouseDrag(mouseEvent(*s, at + juce::Point<float>(2, 0), leftButton(juce::ModifierKeys::commandModifier), 1,
                            1060, true));
    EXPECT_TRUE(s->popUpShowing());
    release(*s);
}

TEST_F(SliderStylesTest, ArrowKeysWithTheFocusAndTypingShowTheValue)
{
    auto s = styled(KelSlider::popUpStyle, 0.5f);
    s->arrowKeyDown({juce::KeyPress(juce::KeyPress::rightKey), 0, 0, false, s.get()});
    EXPECT_FALSE(s->popUpShowing()) << "not without the focus";
    s->keyUp({juce::KeyPress(juce::KeyPress::rightKey), 0, 0, false, s.get()});
    s->grabKeyboardFocus();
    s->arrowKeyDown({juce::KeyPress(juce::KeyPress::rightKey), 0, 0, false, s.get()});
    EXPECT_TRUE(s->popUpShowing());
    s->keyUp({juce::KeyPress(juce::KeyPress::rightKey), 0, 0, false, s.get()});
    s->hidePopUp();

    s->typedTextChanged("12");
    EXPECT_TRUE(showsText(*s));
    settle(*s);
    EXPECT_GT(s->thumbRect().width(), s->thumbRect().height()) << "grown for the typed text";
    s->typedTextChanged("");
    EXPECT_FALSE(showsText(*s));
}

TEST_F(SliderStylesTest, TheGrownThumbStaysInsideNearTheEndsAndItsTooltipCarriesTheValue)
{
    // A control 10 px wider than the end of its value area.
    struct Case
    {
        float v;
        float shiftSign;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{1.0f, -1}, Case{0.5f, 0}})
    {
        SCOPED_TRACE(c.v);
        auto s = styled(KelSlider::popUpStyle, c.v, 160);
        s->showPopUp();
        settle(*s);
        const SkRect t = s->thumbRect();
        const RectSpec& a = s->traits().valueArea;
        const float margin = 10, reach = s->focusData->margin + t.width() / 2;
        ASSERT_LT(margin, reach) << "the grown thumb would stick out";
        EXPECT_FLOAT_EQ(t.centerX(), a.x + c.v * a.width + c.shiftSign * (reach - margin));
        EXPECT_EQ(s->storedTooltip, "Bass Freq: " + processor.parameter(bassFreq).getTextWithUnit(
                                                        0, normalisedToPlain(bassFreq, c.v)));
        EXPECT_EQ(s->focusData->margin, 2.0f);
    }
}

TEST_F(SliderStylesTest, TheEdgeLineStyleRingsItsThumbWithBracketsInTheTextColour)
{
    auto s = styled(KelSlider::edgeLineStyle, 0.5f);
    s->setLanguage(0, 1, true);
    s->refresh(true);
    EXPECT_EQ(s->focusData->shape, 3);
    EXPECT_EQ(s->focusData->margin, 1.0f);
    // This style's value text is in the accent of the theme: the dark one here.
    const uint32_t text = valueTextColour(s->traits(), 1, false);
    EXPECT_FLOAT_EQ(s->focusData->colour[0], float(text >> 16 & 0xff) / 255.0f);
    EXPECT_FLOAT_EQ(s->focusData->colour[2], float(text & 0xff) / 255.0f);
    EXPECT_FLOAT_EQ(s->focusData->colour[3], 1.0f);
}
