#pragma once
// A form: a container that stacks its fields vertically, centres the stack
// horizontally and sets it at the golden section of its height, moving each
// field only by a translation (its own bounds stay as its creator set them:
// its y is the gap above it, its x a left inset in the column). A field whose
// "floating" property is true is placed like the others but does not push
// the following fields down. Tab order is the field order.
//
// Threads: message thread only.
// Ownership: fields are shared with their creator; the form keeps them until
// the next setFields or its destruction.

#include "KelComponent.h"

#include <memory>
#include <vector>

class KelGenericForm : public KelMetaComponent
{
public:
    // Moves focus through a copy of the form's fields, taken when the
    // traverser is made, wrapping at both ends and skipping fields that do not
    // want the focus or are disabled; after one pass without an eligible field
    // it gives none. A field's enablement is read with isEnabled(), which also
    // asks its parents; that is its own flag whenever the form is enabled, the
    // only time a field in it can hold the focus.
    class GenericFormFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit GenericFormFocusTraverser(std::vector<std::shared_ptr<juce::Component>> fields)
            : mFields(std::move(fields))
        {
        }

        juce::Component* getDefaultComponent(juce::Component*) override { return nullptr; }
        juce::Component* getNextComponent(juce::Component* current) override;
        juce::Component* getPreviousComponent(juce::Component* current) override;

    private:
        juce::Component* step(juce::Component* current, bool forwards) const;

        std::vector<std::shared_ptr<juce::Component>> mFields;
    };

    // Replaces the fields: removes every child, shows and adds the fields in
    // order, and marks every layer of the form for a redraw. Lays nothing
    // out until the next resize.
    void setFields(std::vector<std::shared_ptr<juce::Component>> fields);
    const std::vector<std::shared_ptr<juce::Component>>& fields() const { return mFields; }

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void resized() override;

    bool mCentreVertically = true;

private:
    std::vector<std::shared_ptr<juce::Component>> mFields;
};

// A field's "floating" property converted to bool; false when absent.
bool isFloatingField(const juce::Component& field);
