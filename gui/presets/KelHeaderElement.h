#pragma once
// One section of the preset browser: a 20-pixel title strip with a collapse
// arrow, then, while the section is open, one row per preset of the section.
// The header interprets its rows' mouse events: a press loads the preset, a
// popup-menu click asks for the preset's context menu, and in a user section
// a drag reorders the user presets file, with a drop line drawn by a
// transparent overlay above the rows.
//
// In a list of a few hundred presets every row is built with the header. In
// a larger one a row is built only where the list lays the section out (in
// and just below the part in view) and released again well away from it, so
// a section of 20,000 presets costs what a screenful does; the height each
// row was laid out at is kept, and a row never laid out is reckoned one line
// high (the least height laid out so far) until it is.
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

        explicit DraggableElement(const KelHeaderElement& header);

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
        const KelHeaderElement& mHeader;
        const std::shared_ptr<Painter> mPainter;
    };

    // allRows: every row built now; otherwise only where the section is laid out.
    KelHeaderElement(std::shared_ptr<KelPresetController> presets, unsigned sectionIndex, bool allRows = true);

    KelSignals::Signal<void()> mLayoutChanged;
    KelSignals::Signal<void(std::string)> mPresetMenuRequest;
    // What the store made of a drag within the section, on the message thread.
    KelSignals::Signal<void(PresetFileChangeResult)> mMoveResult;

    // Flips the section's open flag in the store and applies it.
    void toggleOpen();
    // Applies the store's flag when the store opened this section.
    void onSectionOpened(unsigned sectionIndex);
    void onRowMouse(std::string uuid, const juce::MouseEvent& event, bool mouseUp);

    // Lays the section out for width and sizes the header; returns its height.
    // While it is open its rows are laid out: all of them when every row is
    // built, else those that meet wanted (in this header's coordinates),
    // built as needed, and rows far from it are released.
    int layoutForWidth(int width, juce::Range<int> wanted);
    // Lays out the row at position and the rows above it that fill above
    // pixels, so that a view can show the row at its bottom as laid out.
    void layOutRowAndAbove(unsigned position, int above);
    // The row's place in this header; for a row not laid out yet, reckoned.
    int rowTop(unsigned position) const;
    int rowHeight(unsigned position) const;
    unsigned rowCount() const { return unsigned(mRows.size()); }

    void mouseDown(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override;
    bool refresh(bool force) override;

    // True when the section index names one of the store's sections and it is open.
    bool isSectionOpen() const;
    unsigned sectionIndex() const { return mSectionIndex; }
    bool isLocked() const { return mLocked; }
    // One entry per preset of the section, in order; null where no row is built.
    const std::vector<std::shared_ptr<KelPresetElement>>& rows() const { return mRows; }
    DraggableElement& dragOverlay() { return *mDragOverlay; }
    KelTextButton& arrowButton() { return mArrowButton; }
    const std::shared_ptr<Painter>& painter() const { return mPainter; }

private:
    void applyOpen(bool open);
    KelPresetElement& buildRow(unsigned position);
    // Releases the built rows outside keep, but never the focused one nor any while a row is dragged.
    void releaseRows(juce::Range<int> keep);
    void setRowHeight(unsigned position, int height);
    // Places the built rows at their tops, as heights last changed.
    void placeRows();
    void updateTops() const;

    std::shared_ptr<KelPresetController> mPresets;
    unsigned mSectionIndex;
    bool mLocked;
    const bool mAllRows;
    int mFirstPresetIndex;
    KelTextButton mArrowButton{0, 2};
    std::vector<std::shared_ptr<KelPresetElement>> mRows;
    // Without every row built: each row's height as laid out at mLayoutWidth
    // (0 until it is), and the tops reckoned from them, one more than rows.
    int mLayoutWidth = 0;
    int mOneLine = kStripHeight;
    bool mOneLineKnown = false;
    std::vector<int> mHeights;
    mutable std::vector<int> mTops;
    mutable bool mTopsStale = true;
    std::unique_ptr<DraggableElement> mDragOverlay;
    std::shared_ptr<Painter> mPainter;
};
