// The generic form with real fields: a new list of fields replaces the old
// one among the form's children and in what its refresh reaches, and every
// layer of the form, down through containers such as a button row, is
// marked for a redraw. Layout and focus order are tested with the form itself.
#include "KelComponentWithLabel.h"
#include "KelGenericForm.h"
#include "KelTextButton.h"
#include "KelTextEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
void markClean(const KelSkiaComponent& c)
{
    c.scaffold->dirty = false;
}

bool isDirty(const KelSkiaComponent& c)
{
    return c.scaffold->dirty.load();
}
} // namespace

class GenericFormFields : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    KelGenericForm form;
    std::shared_ptr<KelTextEditorWithLabel> name = std::make_shared<KelTextEditorWithLabel>("Preset Name", false);
    std::shared_ptr<KelTextButtonRow> row = std::make_shared<KelTextButtonRow>();
    std::shared_ptr<juce::Component> plain = std::make_shared<juce::Component>();
};

TEST_F(GenericFormFields, SettingFieldsMarksEveryLayerDirtyDownThroughContainers)
{
    const KelSkiaComponent* layers[] = {&form, name.get(), row.get(), row->buttons[0].get(), row->buttons[1].get()};
    for (const KelSkiaComponent* c : layers)
        markClean(*c);
    form.setFields({name, row, plain});
    EXPECT_TRUE(isDirty(form));
    EXPECT_TRUE(isDirty(*name));
    EXPECT_TRUE(isDirty(*row));
    EXPECT_TRUE(isDirty(*row->buttons[0]));
    EXPECT_TRUE(isDirty(*row->buttons[1]));

    markClean(*row->buttons[1]);
    markClean(form);
    row->invalidateAll();
    EXPECT_TRUE(isDirty(*row->buttons[1]));
    EXPECT_FALSE(isDirty(form)) << "only the row and what it owns";
}

TEST_F(GenericFormFields, ANewListReplacesTheOldOne)
{
    form.setFields({name, row, plain});
    ASSERT_EQ(form.getNumChildComponents(), 3);
    // Own components are refreshed by the form; a plain component draws itself.
    EXPECT_EQ(form.childComponents.size(), 2u);
    EXPECT_TRUE(form.refresh(true)) << "the new editor has a picture to push";

    auto notes = std::make_shared<KelTextEditorWithLabel>("Notes", true);
    form.setFields({notes});
    EXPECT_EQ(form.getNumChildComponents(), 1);
    EXPECT_EQ(form.getChildComponent(0), notes.get());
    EXPECT_EQ(name->getParentComponent(), nullptr);
    EXPECT_EQ(row->getParentComponent(), nullptr);
    EXPECT_EQ(plain->getParentComponent(), nullptr);
    ASSERT_EQ(form.childComponents.size(), 1u);
    EXPECT_EQ(form.childComponents[0], notes);
    // The old editor's changes no longer reach the form.
    form.refresh(true);
    name->editor->setText("changed");
    EXPECT_FALSE(form.refresh(true));

    form.setFields({});
    EXPECT_EQ(form.getNumChildComponents(), 0);
    EXPECT_TRUE(form.childComponents.empty());
}
