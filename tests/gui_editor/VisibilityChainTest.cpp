// The tick's cheap visibility question: in a window that is not minimised,
// every component of the editor answers showsInItsWindow() as isShowing()
// answers, with the advanced pane open and closed.
#include "EditorFixture.h"

namespace
{
class VisibilityChain : public EditorFixture
{
protected:
    // Compares both answers over the whole tree; returns how many components show.
    static int compareOver(juce::Component& component)
    {
        int showing = 0;
        if (auto* own = dynamic_cast<KelComponent*>(&component))
        {
            EXPECT_EQ(own->showsInItsWindow(), own->isShowing()) << typeid(*own).name();
            showing += own->showsInItsWindow() ? 1 : 0;
        }
        for (juce::Component* child : component.getChildren())
            showing += compareOver(*child);
        return showing;
    }
};

TEST_F(VisibilityChain, AnswersAsIsShowingInAWindowThatIsNotMinimised)
{
    auto editor = openEditor(true);
    editor->setAdvancedPaneOpen(true, false);
    const int withPane = compareOver(*editor);
    editor->setAdvancedPaneOpen(false, false);
    const int withoutPane = compareOver(*editor);
    EXPECT_GT(withPane, withoutPane) << "the pane's controls stop showing with it";
    EXPECT_GT(withoutPane, 0);
}
} // namespace
