// The HUD row: its button follows the parameter without a flash, a click
// moves on at once with a flash and asks for the value, toggling entries go
// back to the value they left, tooltips name parameter and value, and the
// state drawings come from the drawing document.
#include "KelHUDControl.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ScrollEvents.h"
#include "TemporaryPreferenceFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

using namespace ParameterIndex;
using scrolltest::at;

namespace
{
// Records the value requests of a HUD in the order they arrive, so tests can check both their
// number and their content. Each test declares it after the HUD it listens to, so it is destroyed
// first.
struct RequestSpy : KelSignals::Trackable
{
    explicit RequestSpy(KelHUDControl& hud) { hud.valueRequested.connect(&RequestSpy::onRequest, this); }
    void onRequest(unsigned index, float normalised) { requests.emplace_back(index, normalised); }
    std::vector<std::pair<unsigned, float>> requests;
};

// Runs the flash to its end by hand, as no timer drives the painter here. Tests call it before an
// action so that an active flash afterwards can only come from that action. The loop has no frame
// limit and relies on advance() to clear the flag.
void settleFlash(KelTextButton& b)
{
    while (b.painter().flash().active.load())
        b.painter().flash().advance();
}

// The dash is outside ASCII, so its bytes must go through fromUTF8; the plain const char*
// constructor of juce::String expects ASCII.
const juce::String emDash = juce::String::fromUTF8(" \xe2\x80\x94 ");
} // namespace

class HUDControlTest : public ::testing::Test
{
protected:
    HUDControlTest() { hud.setBounds(498, 130, 46, 26); }

    KelTextButton& button() { return *hud.buttons().at(0); }
    // Only a press is sent, with no release: the button acts on mouse down.
    void click() { button().mouseDown(at(button(), {20, 12}, juce::ModifierKeys::leftButtonModifier)); }

    // No installed translations: other languages must fall back to the embedded English drawings.
    TemporaryPreferenceFolder noInstalledContent;
    // Members are built in this order and destroyed in reverse, so the temporary folder and the
    // JUCE runtime exist before the HUD and outlive it.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    KelHUDControl hud{hudLayout};
};

TEST_F(HUDControlTest, OneButtonOverThePanelWithAStatePerModeAndOneBackgroundForAll)
{
    ASSERT_EQ(hud.buttons().size(), 1u);
    KelTextButton& b = button();
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(0, 0, 46, 26));
    EXPECT_EQ(b.stateCount(), 5u);
    EXPECT_TRUE(b.cycles);
    EXPECT_EQ(b.painter().data.read()->backgroundKind, 1);
    EXPECT_TRUE(b.painter().data.read()->dropShadow);
    // Colour 0 is fully transparent, so these two colours add no fill or outline of their own.
    EXPECT_EQ(b.scaffold->findColour(KelTextButton::backgroundOn), 0u);
    EXPECT_EQ(b.scaffold->findColour(KelTextButton::outlineOn), 0u);
}

TEST_F(HUDControlTest, AClickMovesOnAtOnceWithAFlashAndAsksForTheValue)
{
    RequestSpy spy(hud);
    // Normalised 1.0 is the last of five modes, state 4, so the click that follows has to wrap.
    hud.updateFromParameter(processingMode, 1.0f);
    ASSERT_EQ(button().state(), 4);
    settleFlash(button());

    click();
    // No report from the host has come in yet: the button moves by itself and does not wait for
    // one.
    EXPECT_EQ(button().state(), 0) << "Side Only wraps to Stereo";
    EXPECT_TRUE(button().painter().flash().active.load());
    EXPECT_EQ(button().storedTooltip, "Processing Mode" + emDash + "Stereo");
    ASSERT_EQ(spy.requests.size(), 1u);
    EXPECT_EQ(spy.requests[0], std::make_pair(unsigned(processingMode), 0.0f));

    // The flash of the click must be over first, or the check below could not tell it from a new
    // one.
    settleFlash(button());
    hud.updateFromParameter(processingMode, 0.0f);
    EXPECT_EQ(button().state(), 0);
    EXPECT_FALSE(button().painter().flash().active.load()) << "the editor's report does not flash again";

    click();
    ASSERT_EQ(spy.requests.size(), 2u);
    // The second of five modes is 1 / 4 of the normalised range.
    EXPECT_EQ(spy.requests[1], std::make_pair(unsigned(processingMode), 0.25f));
}

TEST_F(HUDControlTest, HostChangesShowTheirStateWithoutAFlash)
{
    struct Case
    {
        float plain;
        int state;
        const char* text;
    };
    // Each case differs from the state before it, so each one is a real change. The last leaves
    // the button at Stereo, which the checks after the loop count on.
    for (const Case& c : {Case{3, 3, "Mid Only"}, Case{1, 1, "Left Only"}, Case{0, 0, "Stereo"}})
    {
        SCOPED_TRACE(c.text);
        settleFlash(button());
        hud.updateFromParameter(processingMode, plainToNormalised(processingMode, c.plain));
        EXPECT_EQ(button().state(), c.state);
        EXPECT_FALSE(button().painter().flash().active.load());
        EXPECT_EQ(button().storedTooltip, "Processing Mode" + emDash + c.text);
    }
    // Another parameter, or an id without a button, changes nothing.
    RequestSpy spy(hud);
    // If the index were ignored, 1.0 would move the button to state 4.
    hud.updateFromParameter(processingModeListen, 1.0f);
    EXPECT_EQ(button().state(), 0);
    hud.onButtonClicked(1, 7);
    EXPECT_TRUE(spy.requests.empty());
}

TEST_F(HUDControlTest, ATogglingEntryGoesBackToTheValueItLeft)
{
    const HudLayout layout{{0, 0, 40, 20},
                           {HudControlSpec{1, processingMode, {0, 0, 40, 20}, {{0, 0, "Stereo"}, {3, 0, "Mid Only"}}}}};
    KelHUDControl toggling(layout);
    RequestSpy spy(toggling);
    KelTextButton& b = *toggling.buttons().at(0);

    // Plain value 2 is on neither side of the toggle, so the HUD has to remember it; going back to
    // the first listed value would give 0 instead.
    toggling.updateFromParameter(processingMode, plainToNormalised(processingMode, 2));
    EXPECT_EQ(b.state(), 0) << "any value but the second shows state 0";
    // Both presses come without a host report in between, so the second must work from the state
    // the first one left.
    b.mouseDown(at(b, {10, 10}, juce::ModifierKeys::leftButtonModifier));
    b.mouseDown(at(b, {10, 10}, juce::ModifierKeys::leftButtonModifier));
    toggling.updateFromParameter(processingMode, plainToNormalised(processingMode, 3));
    EXPECT_EQ(b.state(), 1);

    // Values 3 and 2 of the range 0 to 4 are 0.75 and 0.5 normalised.
    const std::vector<std::pair<unsigned, float>> expected{{processingMode, 0.75f}, {processingMode, 0.5f}};
    EXPECT_EQ(spy.requests, expected) << "on to Mid Only, then back to Right Only";
}

TEST_F(HUDControlTest, AnEntryOfNoParameterFailsItsTooltip)
{
    const HudLayout layout{{0, 0, 40, 20}, {HudControlSpec{0, 24, {0, 0, 40, 20}, {{0, 0, "A"}, {1, 0, ""}}}}};
    KelHUDControl broken(layout);
    // Building the HUD with this index succeeds; the exception comes only when the tooltip needs
    // the parameter.
    EXPECT_THROW(broken.updateButtonTooltip(0, 0), std::out_of_range);
    const HudLayout unnamed{{0, 0, 40, 20}, {HudControlSpec{0, processingMode, {0, 0, 40, 20}, {{0, 0, "A"}, {1, 0, ""}}}}};
    KelHUDControl plain(unnamed);
    plain.updateButtonTooltip(1, 0);
    EXPECT_EQ(plain.buttons()[0]->storedTooltip, "Processing Mode") << "a value without text: the name alone";
}

TEST_F(HUDControlTest, EveryStateGetsItsDrawingAndOtherLanguagesShowTheEnglishOne)
{
    hud.loadDrawings(0);
    std::vector<juce::Rectangle<float>> english;
    for (unsigned s = 0; s < 5; ++s)
    {
        SCOPED_TRACE(s);
        const auto& content = button().stateData(s);
        ASSERT_NE(content, nullptr);
        ASSERT_NE(content->drawing, nullptr);
        EXPECT_FALSE(content->drawing->elements.empty());
        english.push_back(content->drawing->getBounds());
    }
    // The states are told apart by the bounds of their drawings, which shows that they do not all
    // share a single one.
    EXPECT_NE(english[0], english[1]);
    // The temporary folder holds no content for this language, so loading it must bring back the
    // English drawings, recognised by equal bounds.
    hud.loadDrawings(5);
    for (unsigned s = 0; s < 5; ++s)
        EXPECT_EQ(button().stateData(s)->drawing->getBounds(), english[s]);
}
