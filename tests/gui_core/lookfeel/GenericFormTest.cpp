/*
 * Checks how the form places its fields and how Tab moves between them, with plain components as
 * fields. Layout happens on a resize: the form gives its fields a translation and leaves their own
 * bounds alone, so the layout tests set the fields, change the size and then read the transforms.
 * Focus order is tested through the traverser that the form creates from its current fields.
 */
#include "KelGenericForm.h"
#include "KelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
std::shared_ptr<juce::Component> field(int x, int y, int w, int h, bool focusable = true)
{
    auto c = std::make_shared<juce::Component>();
    c->setBounds(x, y, w, h);
    c->setWantsKeyboardFocus(focusable);
    return c;
}

// Maps the origin through the transform, which yields the translation alone; the component's own x
// and y are not added in.
juce::Point<float> offsetOf(const juce::Component& c)
{
    float x = 0, y = 0;
    c.getTransform().transformPoint(x, y);
    return {x, y};
}

class GenericForm : public ::testing::Test
{
protected:
    // Declared before the form, so JUCE is still running when the form is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    KelGenericForm form;
};

TEST_F(GenericForm, FieldsStackCentredAtTheGoldenSection)
{
    auto a = field(0, 10, 200, 20), b = field(0, 10, 100, 20), c = field(0, 10, 150, 20);
    form.setFields({a, b, c});
    EXPECT_EQ(form.getNumChildComponents(), 3);
    EXPECT_TRUE(a->isVisible() && b->isVisible() && c->isVisible());
    EXPECT_TRUE(a->getTransform().isIdentity()); // nothing laid out before a resize
    form.setSize(400, 300);
    // Each field takes its y of 10 plus its height of 20, so the three need 90 and start at
    // round((300 − 90) × 0.381966) = 80. The widest is 200, giving x = (400 − 200) / 2 = 100.
    EXPECT_EQ(offsetOf(*a), juce::Point<float>(100, 80));
    EXPECT_EQ(offsetOf(*b), juce::Point<float>(150, 110));
    EXPECT_EQ(offsetOf(*c), juce::Point<float>(125, 140));
    EXPECT_EQ(b->getBounds(), juce::Rectangle<int>(0, 10, 100, 20)); // own bounds untouched

    form.mCentreVertically = false;
    // One unit taller than before, because JUCE calls resized() only when the size really changes.
    form.setSize(400, 301);
    EXPECT_EQ(offsetOf(*a), juce::Point<float>(100, 0));
    EXPECT_EQ(offsetOf(*c), juce::Point<float>(125, 60));
}

TEST_F(GenericForm, AFloatingFieldDoesNotPushTheNextOneDown)
{
    auto a = field(0, 10, 200, 20), floating = field(0, 4, 40, 12), b = field(0, 10, 100, 20);
    floating->getProperties().set("floating", true);
    EXPECT_TRUE(isFloatingField(*floating));
    EXPECT_FALSE(isFloatingField(*a));
    form.setFields({a, floating, b});
    form.setSize(400, 300);
    // The floating field is left out of the width and the height: 60 high in all.
    const float oy = std::round((300 - 60) * 0.381966f);
    // It gets the same y offset as the field after it, 30 + 92, and is centred in the 200 width:
    // (200 − 40) / 2 = 80.
    EXPECT_EQ(offsetOf(*floating), juce::Point<float>(100 + 80, 30 + oy));
    EXPECT_EQ(offsetOf(*b), juce::Point<float>(100 + 50, 30 + oy));
}

TEST_F(GenericForm, NoSizeOrNoFieldsMovesNothing)
{
    form.setSize(400, 300);
    form.resized();
    auto a = field(0, 10, 200, 20);
    a->setTransform(juce::AffineTransform::translation(3, 4));
    form.setFields({a});
    for (auto size : {juce::Point<int>(0, 300), juce::Point<int>(400, 0)})
    {
        form.setSize(size.x, size.y);
        EXPECT_EQ(offsetOf(*a), juce::Point<float>(3, 4));
    }
}

TEST_F(GenericForm, TabWrapsAndSkipsFieldsThatCannotTakeTheFocus)
{
    auto a = field(0, 0, 10, 10), off = field(0, 0, 10, 10), label = field(0, 0, 10, 10, false),
         b = field(0, 0, 10, 10);
    off->setEnabled(false);
    form.setFields({a, off, label, b});
    auto traverser = form.createKeyboardFocusTraverser();
    EXPECT_EQ(traverser->getDefaultComponent(&form), nullptr);
    // Skips the disabled field and the one that does not want the focus.
    EXPECT_EQ(traverser->getNextComponent(a.get()), b.get());
    EXPECT_EQ(traverser->getNextComponent(b.get()), a.get());
    EXPECT_EQ(traverser->getPreviousComponent(a.get()), b.get());
    EXPECT_EQ(traverser->getPreviousComponent(b.get()), a.get());
    // From outside the list: the first eligible field forwards, the last backwards.
    EXPECT_EQ(traverser->getNextComponent(&form), a.get());
    EXPECT_EQ(traverser->getPreviousComponent(&form), b.get());
    EXPECT_EQ(traverser->getNextComponent(nullptr), a.get());

    // The traverser keeps the fields it was made with.
    form.setFields({label});
    EXPECT_EQ(traverser->getNextComponent(a.get()), b.get());
}

TEST_F(GenericForm, TraversalEndsWhenNoFieldCanTakeTheFocus)
{
    auto label = field(0, 0, 10, 10, false), off = field(0, 0, 10, 10);
    off->setEnabled(false);
    form.setFields({label, off});
    auto traverser = form.createKeyboardFocusTraverser();
    EXPECT_EQ(traverser->getNextComponent(label.get()), nullptr);
    EXPECT_EQ(traverser->getPreviousComponent(&form), nullptr);
    form.setFields({});
    EXPECT_EQ(form.createKeyboardFocusTraverser()->getNextComponent(&form), nullptr);
}
} // namespace
