// The viewport: which bars show for which content, where the content sits
// after resizes and bar moves, the wheel's distance, direction and limits,
// and when the wheel goes to the parent instead.
#include "KelViewport.h"
#include "ScrollEvents.h"

#include <gtest/gtest.h>

#include <memory>

using scrolltest::at;
using scrolltest::wheel;

namespace
{
// The viewport's parent: counts the wheel events handed on to it.
struct WheelParent : juce::Component
{
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelsReceived; }
    int wheelsReceived = 0;
};
} // namespace

class ViewportTest : public ::testing::Test
{
protected:
    ViewportTest()
    {
        parent.setBounds(0, 0, 400, 300);
        parent.addAndMakeVisible(viewport);
        viewport.setBounds(0, 0, 200, 100);
    }
    ~ViewportTest() override { parent.removeAllChildren(); }

    std::shared_ptr<juce::Component> view(int width, int height)
    {
        auto content = std::make_shared<juce::Component>();
        content->setSize(width, height);
        viewport.setViewedComponent(content);
        return content;
    }

    void scroll(float dx, float dy, int keys = 0) { viewport.mouseWheelMove(at(viewport, {50, 50}, keys), wheel(dx, dy)); }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    WheelParent parent;
    KelViewport viewport;
};

TEST_F(ViewportTest, BarsShowOnlyWhereTheContentDoesNotFit)
{
    struct Case
    {
        int width, height;
        bool horizontal, vertical;
        int holderWidth, holderHeight;
    };
    const Case cases[] = {
        {200, 100, false, false, 200, 100}, // exactly fits
        {150, 101, false, true, 192, 100},  // one pixel too tall
        {201, 50, true, false, 200, 92},    // one pixel too wide
        {196, 101, true, true, 192, 92},    // the vertical bar's room makes it too wide as well
        {400, 400, true, true, 192, 92},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "content " << c.width << " x " << c.height);
        view(c.width, c.height);
        EXPECT_EQ(viewport.horizontalBar().isVisible(), c.horizontal);
        EXPECT_EQ(viewport.verticalBar().isVisible(), c.vertical);
        EXPECT_EQ(viewport.contentHolder().getBounds(), juce::Rectangle<int>(0, 0, c.holderWidth, c.holderHeight));
        if (c.vertical)
        {
            EXPECT_EQ(viewport.verticalBar().getBounds(), juce::Rectangle<int>(c.holderWidth, 0, 8, c.holderHeight));
        }
        if (c.horizontal)
        {
            EXPECT_EQ(viewport.horizontalBar().getBounds(), juce::Rectangle<int>(0, c.holderHeight, c.holderWidth, 8));
        }
    }
}

TEST_F(ViewportTest, BarsStayHiddenWhenNotAllowedOrTheViewportIsTiny)
{
    view(400, 400);
    viewport.setScrollBarsShown(true, false);
    EXPECT_FALSE(viewport.horizontalBar().isVisible());
    EXPECT_TRUE(viewport.verticalBar().isVisible());
    EXPECT_EQ(viewport.contentHolder().getWidth(), 192);
    EXPECT_EQ(viewport.contentHolder().getHeight(), 100);

    viewport.setScrollBarsShown(true, true);
    viewport.setBounds(0, 0, 8, 100);
    EXPECT_FALSE(viewport.horizontalBar().isVisible());
    EXPECT_FALSE(viewport.verticalBar().isVisible());
}

TEST_F(ViewportTest, ContentThatFitsGoesBackToTheTop)
{
    auto content = view(150, 500);
    viewport.verticalBar().setCurrentRange(300, 400);
    EXPECT_EQ(content->getY(), -300) << "the bar moves the content";
    EXPECT_EQ(viewport.visibleArea(), juce::Rectangle<int>(0, 300, 150, 100));
    content->setSize(150, 80);
    EXPECT_EQ(content->getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(viewport.verticalBar().isVisible());
    EXPECT_EQ(viewport.visibleArea(), juce::Rectangle<int>(0, 0, 150, 80));
}

TEST_F(ViewportTest, ShrinkingTheViewportKeepsTheContentInsideIt)
{
    auto content = view(150, 500);
    viewport.verticalBar().setCurrentRange(400, 500);
    ASSERT_EQ(content->getY(), -400);
    viewport.setSize(200, 300);
    EXPECT_EQ(content->getY(), -200) << "the bottom stays at the viewport's bottom";
    EXPECT_EQ(viewport.verticalBar().visibleRange(), juce::Range<double>(200, 500));
}

TEST_F(ViewportTest, WheelMovesByFourteenStepsPerNotchWithinTheLimits)
{
    struct Case
    {
        int width, height;
        float dx, dy;
        int keys;
        juce::Point<int> position;
    };
    const Case cases[] = {
        {150, 101, 0, -1, 0, {0, -1}},                                    // one pixel taller: straight to the end
        {150, 1000, 0, -1, 0, {0, -224}},                                 // a notch is 224 units
        {150, 1000, 0, -0.001f, 0, {0, -1}},                              // at least one unit
        {150, 1000, 0, -0.25f, 0, {0, -56}},
        {150, 1000, 0, 1, 0, {0, 0}},                                     // already at the top
        {1000, 50, 0, -1, 0, {-224, 0}},                                  // only a horizontal bar: y scrolls x
        {1000, 1000, 0, -1, juce::ModifierKeys::shiftModifier, {-224, 0}}, // Shift: sideways
        {1000, 1000, -0.5f, -1, 0, {-112, -224}},                         // both deltas, both bars
        {1000, 1000, -0.5f, 0, 0, {-112, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "content " << c.width << " x " << c.height << " wheel " << c.dx << ", "
                                          << c.dy);
        auto content = view(c.width, c.height);
        scroll(c.dx, c.dy, c.keys);
        EXPECT_EQ(content->getPosition(), c.position);
        EXPECT_EQ(content->getWidth(), c.width);
        EXPECT_EQ(parent.wheelsReceived, 0);
    }
}

TEST_F(ViewportTest, WheelGoesToTheParentWithModifiersOrNothingToScroll)
{
    auto content = view(150, 80);
    scroll(0, -1);
    EXPECT_EQ(parent.wheelsReceived, 1) << "no bar showing";

    content->setSize(150, 1000);
    for (int keys : {juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier,
                     juce::ModifierKeys::commandModifier})
        scroll(0, -1, keys);
    EXPECT_EQ(parent.wheelsReceived, 4);
    scroll(-1, 0);
    EXPECT_EQ(parent.wheelsReceived, 5) << "sideways with only a vertical bar";
    EXPECT_EQ(content->getY(), 0);
}

TEST_F(ViewportTest, ReplacedContentIsDetachedAndNoLongerFollowed)
{
    auto first = view(150, 500);
    auto second = view(150, 80);
    EXPECT_EQ(first->getParentComponent(), nullptr);
    EXPECT_EQ(second->getParentComponent(), &viewport.contentHolder());
    EXPECT_EQ(viewport.viewedComponent(), second);
    first->setSize(150, 2000);
    EXPECT_FALSE(viewport.verticalBar().isVisible()) << "the old content's resize is not heard";
    viewport.setViewedComponent(nullptr);
    EXPECT_EQ(second->getParentComponent(), nullptr);
}
