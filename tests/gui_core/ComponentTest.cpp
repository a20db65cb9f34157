#include "KelComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ComponentTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    // Reads and clears the dirty flag, as the render thread does.
    static bool takeDirty(KelSkiaComponent& c) { return c.scaffold->dirty.exchange(false); }
};

struct NullPainter : KelSkiaComponent::PainterBase
{
    void paint(SkCanvas*) override {}
};

// A child that counts its refreshes and reports a change when told to.
struct CountingChild : KelComponent
{
    int calls = 0;
    bool lastForce = true;
    bool changes = false;
    bool refresh(bool force) override
    {
        ++calls;
        lastForce = force;
        return changes;
    }
};

struct EnablementListener : KelSignals::Trackable
{
    int signals = 0;
    void changed() { ++signals; }
};

struct ClickRecorder : juce::Component
{
    int presses = 0;
    juce::Point<float> where;
    void mouseDown(const juce::MouseEvent& event) override
    {
        ++presses;
        where = event.position;
    }
};

TEST_F(ComponentTest, WhatMarksThePictureDirtyAndWhatDoesNot)
{
    KelComponent c;
    EXPECT_TRUE(takeDirty(c)); // a new layer is painted in its first frame
    EXPECT_TRUE(c.scaffold->needsComposite);
    EXPECT_TRUE(c.isOpaque());

    const struct
    {
        const char* change;
        std::function<void(KelComponent&)> apply;
        bool marks;
    } cases[] = {
        {"painter installed", [](KelComponent& k) { k.setPainter(std::make_shared<NullPainter>()); }, true},
        {"shown", [](KelComponent& k) { k.setVisible(true); }, true},
        {"hidden", [](KelComponent& k) { k.setVisible(false); }, true},
        {"alpha", [](KelComponent& k) { k.setAlpha(0.5f); }, true},
        {"bounds", [](KelComponent& k) { k.setBounds(3, 4, 50, 60); }, false},
        {"same visibility again", [](KelComponent& k) { k.setVisible(false); }, false},
    };
    for (const auto& c2 : cases)
    {
        ASSERT_FALSE(takeDirty(c)) << c2.change;
        c2.apply(c);
        EXPECT_EQ(takeDirty(c), c2.marks) << c2.change;
    }
}

TEST_F(ComponentTest, ReplacedPainterLivesOnWhileAFrameHoldsIt)
{
    KelComponent c;
    auto first = std::make_shared<NullPainter>();
    std::weak_ptr<NullPainter> watch = first;
    c.setPainter(first);
    first.reset();
    const auto frame = c.scaffold->painter.load(); // a frame in flight
    c.setPainter(std::make_shared<NullPainter>());
    EXPECT_FALSE(watch.expired());
    EXPECT_NE(c.scaffold->painter.load(), frame);
    // The Scaffold outlives its component while the compositor holds it.
    std::shared_ptr<KelSkiaComponent::Scaffold> kept;
    {
        KelComponent gone;
        kept = gone.scaffold;
    }
    EXPECT_TRUE(kept->dirty.load());
}

TEST_F(ComponentTest, MetaRefreshVisitsChildrenOnlyWhenShowingOrForced)
{
    KelMetaComponent meta;
    auto quiet = std::make_shared<CountingChild>();
    auto changing = std::make_shared<CountingChild>();
    changing->changes = true;
    auto plain = std::make_shared<juce::Component>();
    meta.addChild(quiet);
    meta.addChild(plain);
    meta.addChild(changing);
    ASSERT_EQ(meta.childComponents.size(), 2u);
    EXPECT_EQ(meta.getNumChildComponents(), 3);
    EXPECT_EQ(meta.getChildComponent(2), changing.get());
    EXPECT_TRUE(plain->isVisible());

    EXPECT_FALSE(meta.isShowing());
    EXPECT_FALSE(meta.refresh(false));
    EXPECT_EQ(quiet->calls, 0);
    EXPECT_TRUE(meta.refresh(true));
    EXPECT_EQ(quiet->calls, 1);
    EXPECT_EQ(changing->calls, 1);
    EXPECT_FALSE(quiet->lastForce); // children are never forced
    changing->changes = false;
    EXPECT_FALSE(meta.refresh(true));
    EXPECT_EQ(changing->calls, 2);
}

TEST_F(ComponentTest, EnablementDecidesClicksAndEmitsTheSignal)
{
    KelMetaComponent parent;
    bool selfClicks = true, childClicks = false;
    parent.getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_FALSE(selfClicks);
    EXPECT_TRUE(childClicks);

    auto a = std::make_shared<CountingChild>();
    auto b = std::make_shared<CountingChild>();
    parent.addChild(a);
    parent.addChild(b);
    EnablementListener listener;
    const int& signals = listener.signals;
    a->enablementSignal.connect(&EnablementListener::changed, &listener);
    b->enablementSignal.connect(&EnablementListener::changed, &listener);

    parent.setEnabled(false);
    EXPECT_EQ(signals, 2);
    a->getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_FALSE(selfClicks);
    EXPECT_FALSE(childClicks);

    parent.setEnabled(true);
    EXPECT_EQ(signals, 4);
    b->getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_TRUE(selfClicks);
    EXPECT_TRUE(childClicks);
    // After a change while enabled the container takes clicks on itself too.
    parent.getInterceptsMouseClicks(selfClicks, childClicks);
    EXPECT_TRUE(selfClicks);
    EXPECT_TRUE(childClicks);
}

TEST_F(ComponentTest, UnhandledPressGoesToTheParentUnchanged)
{
    ClickRecorder parent;
    KelComponent child;
    parent.addAndMakeVisible(child);
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {7.5f, 3.0f},
                                 juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &child, &child,
                                 juce::Time(), {7.5f, 3.0f}, juce::Time(), 1, false);
    child.mouseDown(event);
    EXPECT_EQ(parent.presses, 1);
    EXPECT_EQ(parent.where, juce::Point<float>(7.5f, 3.0f));

    KelComponent orphan;
    orphan.mouseDown(event); // dropped, nothing to reach
}
} // namespace
