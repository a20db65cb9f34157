// The modal viewer: Escape and other keys, the Dismiss button (a text
// button drawn as a layer), retired views, the layout of its children and
// the painter that dims the window.
#include "BgraRaster.h"
#include "KelModalViewer.h"
#include "ScrollEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using Raster = mrvtest::BgraRaster;

// A modal view that records the keys it receives.
struct RecordingView : juce::Component
{
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.push_back(key.getKeyCode());
        return true;
    }
    std::vector<int> keys;
};

struct DismissCounter : KelSignals::Trackable
{
    void dismissed() { ++count; }
    int count = 0;
};

class ModalViewerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    KelModalViewer viewer;
    DismissCounter counter;
    void SetUp() override { viewer.dismissSignal.connect(&DismissCounter::dismissed, &counter); }
};

TEST_F(ModalViewerTest, EscapeDismissesOnlyADismissableViewOtherKeysGoToTheView)
{
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    const juce::KeyPress shiftEscape(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    const juce::KeyPress letter('a');
    EXPECT_FALSE(viewer.keyPressed(escape)); // no view yet

    auto view = std::make_shared<RecordingView>();
    viewer.content = view;
    EXPECT_TRUE(viewer.keyPressed(escape));
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(view->keys, std::vector<int>{juce::KeyPress::escapeKey});

    viewer.dismissable = true;
    EXPECT_TRUE(viewer.keyPressed(escape));
    EXPECT_TRUE(viewer.keyPressed(shiftEscape));
    EXPECT_EQ(counter.count, 2);
    EXPECT_TRUE(viewer.keyPressed(letter));
    EXPECT_EQ(view->keys, (std::vector<int>{juce::KeyPress::escapeKey, 'a'}));
}

// The Dismiss button is a text button: a plain press dismisses, a popup
// click goes to the viewer; its tooltip reads "Dismiss".
TEST_F(ModalViewerTest, TheDismissButtonEmitsOnAPlainPress)
{
    KelTextButton& button = *viewer.dismissButton;
    EXPECT_EQ(button.storedTooltip, "Dismiss");
    viewer.setBounds(0, 0, 552, 404);
    viewer.addChild(viewer.dismissButton);
    button.setBounds(520, 4, 28, 28);
    button.mouseDown(scrolltest::at(button, {14, 14}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(counter.count, 1);
    button.mouseDown(scrolltest::at(button, {14, 14}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(counter.count, 1);
    button.mouseDown(scrolltest::at(button, {14, 14}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(counter.count, 2);
}

// Its layer shows the glyph U+E906 of the numbers font in own colour 3,
// centred: ink near the middle, none in the corners.
TEST_F(ModalViewerTest, TheDismissButtonDrawsItsGlyphCentred)
{
    KelTextButton& button = *viewer.dismissButton;
    button.setBounds(0, 0, 28, 28);
    Raster layer(28, 28);
    button.painter().paint(layer.canvas());
    // Own colour 3 is white at alpha 0xf2: inked pixels are premultiplied white.
    int ink = 0;
    for (int y = 8; y < 20; ++y)
        for (int x = 8; x < 20; ++x)
        {
            const uint32_t p = layer.at(x, y), a = p >> 24;
            if (a < 0x80)
                continue;
            ++ink;
            EXPECT_EQ(p, a * 0x01010101u) << x << ", " << y;
        }
    EXPECT_GT(ink, 12);
    for (auto corner : {std::pair{0, 0}, {27, 0}, {0, 27}, {27, 27}})
        EXPECT_EQ(layer.at(corner.first, corner.second), 0u);
}

TEST_F(ModalViewerTest, ClosedViewsLiveUntilTheNextAsynchronousUpdate)
{
    auto view = std::make_shared<RecordingView>();
    std::weak_ptr<RecordingView> watch = view;
    viewer.retiredContent.push_back(std::move(view));
    viewer.triggerAsyncUpdate();
    EXPECT_FALSE(watch.expired());
    viewer.handleUpdateNowIfNeeded();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(viewer.retiredContent.empty());
}

TEST_F(ModalViewerTest, TakesEveryClickAndKeyAndItsFirstChildFillsIt)
{
    EXPECT_TRUE(viewer.getWantsKeyboardFocus());
    bool clicks = false, childClicks = false;
    viewer.getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_TRUE(clicks && childClicks);
    viewer.setBounds(0, 0, 552, 404);
    auto view = std::make_shared<RecordingView>();
    view->setBounds(10, 10, 50, 50);
    viewer.content = view;
    viewer.addChild(view);
    viewer.addChild(viewer.dismissButton);
    viewer.dismissButton->setBounds(520, 4, 28, 28);
    viewer.setBounds(0, 0, 722, 404);
    EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(0, 0, 722, 404));
    EXPECT_EQ(viewer.dismissButton->getBounds(), juce::Rectangle<int>(520, 4, 28, 28));
}

TEST(ModalPainter, DimsTheWholeLayerWithOwnColourTwoAtItsAlpha)
{
    const struct
    {
        float alpha;
        uint8_t byte;
    } cases[] = {{0.5f, 128}, {0.925f, 236}, {1.2f, 255}, {1.0f, 255}, {0.0f, 0}, {-0.5f, 0}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(modalDimAlphaByte(c.alpha), c.byte) << c.alpha;

    juce::ScopedJuceInitialiser_GUI juce;
    KelModalViewer viewer;
    EXPECT_FLOAT_EQ(viewer.painter->alpha.load(), 0.5f);
    Raster layer(8, 8);
    layer.canvas()->drawColor(0xffff0000);
    viewer.painter->alpha = 1.0f;
    viewer.painter->paint(layer.canvas());
    // Source mode replaces what was there; own colour 2 is 0xff2a70b2.
    EXPECT_EQ(layer.at(3, 3), 0xff2a70b2u);
    viewer.painter->alpha = 0.0f;
    viewer.painter->paint(layer.canvas());
    EXPECT_EQ(layer.at(3, 3), 0u);
    // An override on the viewer's own Scaffold wins.
    viewer.scaffold->setColour(ownColourId(2), 0xff000000);
    viewer.painter->alpha = 1.0f;
    viewer.painter->paint(layer.canvas());
    EXPECT_EQ(layer.at(7, 7), 0xff000000u);
}
} // namespace

// What the window relies on when it opens one view over another and closes
// the last: the request's entries and dismissal, the view filling the area,
// the button only for a dismissable request, and every view left retired
// rather than destroyed under a callback of its own.
TEST_F(ModalViewerTest, PresentingReplacesTheViewAndHidingRetiresIt)
{
    auto first = std::make_shared<RecordingView>();
    auto second = std::make_shared<RecordingView>();
    KelModalViewer::ModalSettings dismissableRequest{true, {{1, juce::var("Preset A")}}};
    KelModalViewer::ModalSettings fixedRequest{false, {{2, juce::var(7)}}};

    viewer.present(first, dismissableRequest, {0, 0, 722, 404});
    EXPECT_TRUE(viewer.showing.load());
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.dismissable);
    EXPECT_EQ(viewer.settings.at(1).toString(), juce::String("Preset A"));
    EXPECT_EQ(viewer.getBounds(), juce::Rectangle<int>(0, 0, 722, 404));
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, 0, 722, 404));
    EXPECT_EQ(viewer.dismissButton->getParentComponent(), &viewer);
    EXPECT_EQ(viewer.dismissButton->getBounds(), juce::Rectangle<int>(690, 4, 28, 28));

    viewer.present(second, fixedRequest, {0, 0, 552, 404});
    EXPECT_EQ(viewer.content, second);
    EXPECT_EQ(first->getParentComponent(), nullptr);
    EXPECT_EQ(viewer.retiredContent, (std::vector<std::shared_ptr<juce::Component>>{first}));
    EXPECT_FALSE(viewer.dismissable);
    EXPECT_EQ(viewer.settings.count(1), 0u);
    EXPECT_EQ(viewer.dismissButton->getParentComponent(), nullptr);
    EXPECT_EQ(second->getBounds(), juce::Rectangle<int>(0, 0, 552, 404));

    viewer.hide();
    EXPECT_FALSE(viewer.showing.load());
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.content, nullptr);
    EXPECT_TRUE(viewer.settings.empty());
    EXPECT_EQ(viewer.getNumChildComponents(), 0);
    EXPECT_EQ(viewer.retiredContent.size(), 2u);
    viewer.handleUpdateNowIfNeeded();
    EXPECT_TRUE(viewer.retiredContent.empty());
}
