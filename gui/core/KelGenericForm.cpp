/*
 * Lays out a column of fields by moving each with a translation, and steps the keyboard focus
 * through the same fields. setFields keeps the shared list and adds its entries as children;
 * resized measures those children, stacks them and then shifts the whole stack into place. Layout
 * writes transforms and reads bounds, so running it again starts afresh instead of adding to the
 * last result.
 */
#include "KelGenericForm.h"

#include <cmath>

namespace
{
// 2 minus the golden ratio, in single precision.
constexpr float goldenSection = 0.3819660246f;
} // namespace

bool isFloatingField(const juce::Component& field)
{
    return static_cast<bool>(field.getProperties()["floating"]);
}

void KelGenericForm::setFields(std::vector<std::shared_ptr<juce::Component>> fields)
{
    removeAllChildren();
    childComponents.clear();
    mFields = std::move(fields);
    // A null entry stays in mFields but never becomes a child, so the layout does not meet it and
    // the traverser has to step over it.
    for (const auto& field : mFields)
        if (field != nullptr)
            addChild(field);
    invalidateAll();
}

std::unique_ptr<juce::ComponentTraverser> KelGenericForm::createKeyboardFocusTraverser()
{
    return std::make_unique<GenericFormFocusTraverser>(mFields);
}

void KelGenericForm::resized()
{
    const int width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;
    const int count = getNumChildComponents();
    int maxRight = 0;
    for (int i = 0; i < count; ++i)
    {
        const juce::Component& c = *getChildComponent(i);
        if (!isFloatingField(c))
            maxRight = std::max(maxRight, c.getRight());
    }
    int y = 0;
    for (int i = 0; i < count; ++i)
    {
        juce::Component& c = *getChildComponent(i);
        // Half the slack to the widest right edge: edges of 200 and 100 move the narrower field by
        // 50.
        const float dx = std::round(float(maxRight - c.getRight()) * 0.5f);
        c.setTransform(juce::AffineTransform::translation(dx, float(y)));
        // The bottom edge is the field's own gap plus its height, so y 10 and height 30 push the
        // next field down by 40.
        if (!isFloatingField(c))
            y += c.getBottom();
    }
    // A stack of 200 in a height of 600 leaves 400, of which round(152.8) = 153 goes above it.
    const float oy = mCentreVertically ? std::round(float(height - y) * goldenSection) : 0.0f;
    const float ox = std::round(float(width - maxRight) * 0.5f);
    for (int i = 0; i < count; ++i)
    {
        juce::Component& c = *getChildComponent(i);
        c.setTransform(c.getTransform().translated(ox, oy));
    }
}

juce::Component* KelGenericForm::GenericFormFocusTraverser::step(juce::Component* current, bool forwards) const
{
    const size_t n = mFields.size();
    if (n == 0)
        return nullptr;
    size_t at = n; // not in the list
    for (size_t i = 0; i < n; ++i)
        if (mFields[i].get() == current)
        {
            at = i;
            break;
        }
    // One pass over the list at most: when no field is eligible there is none.
    for (size_t tries = 0; tries < n; ++tries)
    {
        // From n, the "not in the list" value, forwards starts at the first field and backwards at
        // the last.
        if (forwards)
            at = at + 1 >= n ? 0 : at + 1;
        else
            at = at == 0 || at >= n ? n - 1 : at - 1;
        juce::Component* candidate = mFields[at].get();
        if (candidate != nullptr && candidate->getWantsKeyboardFocus() && candidate->isEnabled())
            return candidate;
    }
    return nullptr;
}

juce::Component* KelGenericForm::GenericFormFocusTraverser::getNextComponent(juce::Component* current)
{
    return step(current, true);
}

juce::Component* KelGenericForm::GenericFormFocusTraverser::getPreviousComponent(juce::Component* current)
{
    return step(current, false);
}
