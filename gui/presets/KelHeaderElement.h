#pragma once
// One section of the preset browser: a 20-pixel title strip with a collapse
// arrow, then, while the section is open, one row per preset of the section.
// The header interprets its rows' mouse events: a press loads the preset, a
// popup-menu click asks for the preset's context menu, and in a user section
// a drag reorders the user presets file, with a drop line drawn by a
// transparent overlay above the rows.
//
// Threads: construction, layout, input and the store's slots on the message
// thread. Painters run on the render thread and read only their own atomics
// and the title shaped before they were installed.
// Ownership: the list holds its headers; a header owns its arrow, rows and
// overlay. The section's open flag lives in the store, so it survives rebuilds.

#include "KelPresetElement.h"
#include "PresetDropTarget.h"

#include <KelComponent.h>
#include <KelPresetController.h>
#include <KelSignals.h>
#include <KelTextButton.h>
#include <TextData.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class KelHeaderElement : public KelMetaComponentWithBackground, public KelSignals::Trackable
{
public:
    static constexpr int kStripHeight = 20;

    class Painter : public PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;

        std::atomic<int> mSectionIndex{0};
        std::atomic<bool> mOpen{false};
        std::atomic<bool> mIsLast{false};
        TextData mTitle; // shaped before the painter is installed, then only read
    };

    // Transparent layer over the rows; shown only while a row is dragged.
    class DraggableElement : public KelComponent
    {
    public:
        class Painter : public PainterBase
        {
        public:
            void paint(SkCanvas* canvas) override;

            std::atomic<int> mLineY{0};
            std::atomic<bool> mShowLine{false};
        };

        explicit DraggableElement(std::vector<std::shared_ptr<KelPresetElement>> rows);

        // Starts dragging the row at position; a section of fewer than two rows is never dragged.
        void startDrag(unsigned position);
        // Back to idle: hidden, no offset, no line.
        void endDrag();
        // The target for the current offset; shows or hides the drop line for it.
        MRVChecked<unsigned> updateDropLine();
        MRVChecked<unsigned> dropTarget() const;

        bool mDragging = false;
        unsigned mDragIndex = 0;
        juce::Point<int> mDragOffset;
        std::vector<std::shared_ptr<KelPresetElement>> mRows;
        const std::shared_ptr<Painter> mPainter;
    };

    KelHeaderElement(std::shared_ptr<KelPresetController> presets, unsigned sectionIndex);

    KelSignals::Signal<void()> mLayoutChanged;
    KelSignals::Signal<void(std::string)> mPresetMenuRequest;

    // Flips the section's open flag in the store and applies it.
    void toggleOpen();
    // Applies the store's flag when the store opened this section.
    void onSectionOpened(unsigned sectionIndex);
    void onRowMouse(std::string uuid, const juce::MouseEvent& event, bool mouseUp);

    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override;
    bool refresh(bool force) override;

    // True when the section index names one of the store's sections and it is open.
    bool isSectionOpen() const;
    unsigned sectionIndex() const { return mSectionIndex; }
    bool isLocked() const { return mLocked; }
    const std::vector<std::shared_ptr<KelPresetElement>>& rows() const { return mRows; }
    DraggableElement& dragOverlay() { return *mDragOverlay; }
    KelTextButton& arrowButton() { return mArrowButton; }
    const std::shared_ptr<Painter>& painter() const { return mPainter; }

private:
    void applyOpen(bool open);

    std::shared_ptr<KelPresetController> mPresets;
    unsigned mSectionIndex;
    bool mLocked;
    int mFirstPresetIndex;
    KelTextButton mArrowButton{0, 2};
    std::vector<std::shared_ptr<KelPresetElement>> mRows;
    std::unique_ptr<DraggableElement> mDragOverlay;
    std::shared_ptr<Painter> mPainter;
};
