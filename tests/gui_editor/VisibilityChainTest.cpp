// The tick's cheap visibility question: in a window that is not minimised,
// every component of the editor answers showsInItsWindow() as isShowing()
// answers, with the advanced pane open and closed; a minimised window's
// containers refresh nothing.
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
TEST_F(VisibilityChain, AMinimisedWindowsContainersRefreshNoChild)
{
    struct CountingChild : KelComponent
    {
        int calls = 0;
        bool refresh(bool) override { return ++calls > 0; }
    };
    auto editor = openEditor(true);
    auto child = std::make_shared<CountingChild>();
    editor->rootLayer().addChild(child);
    const auto window = reinterpret_cast<uintptr_t>(editor->getPeer()->getNativeHandle());

    EXPECT_TRUE(editor->rootLayer().refresh(false));
    EXPECT_EQ(child->calls, 1);
    display().setMinimised(window, true);
    EXPECT_FALSE(editor->rootLayer().refresh(false));
    EXPECT_EQ(child->calls, 1) << "a minimised window's children are left alone";
    EXPECT_TRUE(editor->rootLayer().refresh(true)) << "unless forced";
    display().setMinimised(window, false);
    EXPECT_TRUE(editor->rootLayer().refresh(false));
    EXPECT_EQ(child->calls, 3);
}
} // namespace
