#pragma once
// One row of a form: a fixed label at the left and a child control at the
// right (a text editor or a text button), with "Optional" drawn against the
// child for optional fields. KelTextEditorWithLabel is the text-editor row
// with a typed handle to its editor.
//
// Threads: message thread. The painter's label and flag are fixed at
// construction, so the render thread reads them without synchronisation.
// Ownership: the row owns its child by shared pointer (shared with owners
// who reach it to set text, colours and signals); the Scaffold holds the
// painter.

#include "KelComponent.h"
#include "KelTextButton.h"
#include "KelTextEditor.h"

#include <memory>
#include <string>
#include <type_traits>

namespace juce
{
// What drawing the label needs of SkCanvas stays out of this header.
void paintFieldLabel(SkCanvas* canvas, const std::string& label, bool optional, const Rectangle<int>& area);

template <class T>
class KelComponentWithLabel : public KelComponent
{
    static_assert(std::is_same_v<T, KelTextEditor> || std::is_same_v<T, KelTextButton>,
                  "a row holds a text editor or a text button");

public:
    static constexpr int childWidth = 192, childHeight = 26, childTop = 4, rowHeight = 34;
    // Text editors sit a little further left than buttons.
    static constexpr int childLeft = std::is_same_v<T, KelTextEditor> ? 104 : 108;

    class Painter : public PainterBase
    {
    public:
        Painter(std::string label, bool optional) : label(std::move(label)), optional(optional) {}
        void paint(SkCanvas* canvas) override { paintFieldLabel(canvas, label, optional, labelArea); }

        const std::string label;
        const bool optional;
        const Rectangle<int> labelArea{0, 4, 96, 26};
    };

    KelComponentWithLabel(const std::string& label, bool optional)
        : child(makeChild()), mPainter(std::make_shared<Painter>(label, optional))
    {
        child->setVisible(true);
        addChildComponent(child.get());
        child->setSize(childWidth, childHeight);
        child->setTopLeftPosition(childLeft, childTop);
        setSize(child->getRight(), rowHeight);
        mPainter->scaffold = scaffold.get();
        setPainter(mPainter);
    }

    ~KelComponentWithLabel() override { removeAllChildren(); }

    // The child's refresh; false without a child.
    bool refresh(bool force) override
    {
        const std::shared_ptr<T> held = child;
        return held != nullptr && held->refresh(force);
    }

    const Painter& painter() const { return *mPainter; }

    const std::shared_ptr<T> child;

private:
    static std::shared_ptr<T> makeChild()
    {
        if constexpr (std::is_same_v<T, KelTextButton>)
            return std::make_shared<KelTextButton>(0, 2);
        else
            return std::make_shared<KelTextEditor>();
    }

    const std::shared_ptr<Painter> mPainter;
};

class KelTextEditorWithLabel : public KelComponentWithLabel<KelTextEditor>
{
public:
    // The editor's text in the regular face; it displays at its own size.
    KelTextEditorWithLabel(const std::string& label, bool optional);

    const std::shared_ptr<KelTextEditor> editor;
};
} // namespace juce

using juce::KelComponentWithLabel;
using juce::KelTextEditorWithLabel;
