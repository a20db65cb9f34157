/*
 * Shows one section of the preset store as a strip with rows beneath it and turns the mouse on
 * those rows into actions. Row heights are the shared state: setRowHeight records them, updateTops
 * adds them up, and placement, release and the drop line read the result. Opening changes the flag
 * in the store first, then runs applyOpen, which ends by emitting mLayoutChanged so that the owner
 * lays the section out again. A drag passes from onRowMouse to the overlay, and on release to the
 * store's movePreset.
 */
#include "KelHeaderElement.h"

#include "PresetPaletteIds.h"

#include <KelLookAndFeel.h>
#include <KelTextStyle.h>

#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "effects/SkGradientShader.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr SkColor kNoStroke = 0xFF111111;
constexpr const char* kTriangleRight = "\uE114";
constexpr const char* kTriangleDown = "\uE113";

// The strip's shades: darker towards black in the light theme, lighter
// towards white in the dark one, so the strip reads on both backgrounds.
SkColor shade(SkColor base, float k, bool dark)
{
    // With k at 0.8 a channel of 100 becomes 80 in the light theme and 255 - 155 * 0.8 = 131 in
    // the dark one.
    const auto channel = [&](unsigned c) {
        return unsigned(dark ? 255.0f - (255.0f - float(c)) * k : float(c) * k);
    };
    return SkColorSetARGB(SkColorGetA(base), channel(SkColorGetR(base)), channel(SkColorGetG(base)),
                          channel(SkColorGetB(base)));
}
} // namespace

KelHeaderElement::KelHeaderElement(std::shared_ptr<KelPresetController> presets, unsigned sectionIndex, bool allRows)
    : mPresets(std::move(presets)),
      mSectionIndex(sectionIndex),
      mAllRows(allRows),
      mPainter(std::make_shared<Painter>())
{
    const auto& sections = mPresets->sections;
    const bool valid = sectionIndex < sections.size();
    mLocked = valid && sections[sectionIndex].kind == kFactoryPresetKind;
    mFirstPresetIndex = valid ? sections[sectionIndex].firstPreset : 0;
    mPainter->mSectionIndex.store(int(sectionIndex));

    const SkColor text = scaffold->findColour(presetpalette::kText);
    const KelTextStyle arrowStyle(3, text, 1, kNoStroke, 0, 13.0f);
    mArrowButton.setButtonData(0, kTriangleRight, arrowStyle, false);
    mArrowButton.setButtonData(1, kTriangleDown, arrowStyle, false);
    mArrowButton.cycles = false;
    mArrowButton.setWantsKeyboardFocus(false);
    mArrowButton.setBounds(0, 0, kStripHeight, kStripHeight);
    mArrowButton.scaffold->setColour(KelTextButton::backgroundOn, 0);
    mArrowButton.scaffold->setColour(KelTextButton::backgroundHover, 0);
    mArrowButton.clicked.connect(&KelHeaderElement::toggleOpen, this);

    if (valid)
    {
        const auto& section = sections[sectionIndex];
        int count = 0;
        // Clips the section to the presets the store holds, as buildRow indexes them unchecked:
        // with firstPreset 8, presetCount 5 and ten presets, count ends at 2.
        while (count < section.presetCount && section.firstPreset + count >= 0
               && size_t(section.firstPreset + count) < mPresets->presets.size())
            ++count;
        mRows.resize(size_t(count));
        mHeights.assign(size_t(count), 0);
        if (mAllRows)
            for (unsigned position = 0; position < unsigned(count); ++position)
                buildRow(position);
    }
    // Has to exist before applyOpen below: releaseRows reads its mDragging, and resized, which
    // setBounds calls, places it.
    mDragOverlay = std::make_unique<DraggableElement>(*this);

    mPainter->mTitle.shape(valid ? sections[sectionIndex].title.toStdString() : std::string(),
                           KelTextStyle(0, text, 0, kNoStroke, 0, 14.0f));

    addAndMakeVisible(mArrowButton);
    applyOpen(isSectionOpen());
    mPresets->sectionOpened.connect(&KelHeaderElement::onSectionOpened, this);

    mPainter->mIsLast.store(sections.size() == size_t(sectionIndex) + 1);
    if (!mLocked)
    {
        addChildComponent(*mDragOverlay);
    }
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
}

bool KelHeaderElement::isSectionOpen() const
{
    return mSectionIndex < mPresets->sections.size() && mPresets->sections[mSectionIndex].expanded;
}

void KelHeaderElement::toggleOpen()
{
    bool open = false;
    if (mSectionIndex < mPresets->sections.size())
    {
        auto& section = mPresets->sections[mSectionIndex];
        section.expanded = !section.expanded;
        open = section.expanded;
    }
    applyOpen(open);
}

void KelHeaderElement::onSectionOpened(unsigned sectionIndex)
{
    if (sectionIndex == mSectionIndex)
        applyOpen(isSectionOpen());
}

// Returns the row at position, making it first if need be; position must be below rowCount(). Both
// mRows and childComponents hold the row, the second so that refresh reaches it, and releaseRows
// has to clear both.
KelPresetElement& KelHeaderElement::buildRow(unsigned position)
{
    std::shared_ptr<KelPresetElement>& row = mRows[position];
    if (row == nullptr)
    {
        const int index = mFirstPresetIndex + int(position);
        row = std::make_shared<KelPresetElement>(mPresets, mPresets->presets[size_t(index)], index);
        childComponents.push_back(row);
        // Built with the header, in order; built later, under the arrow and the drop line.
        addChildComponent(row.get(), mAllRows ? -1 : 0);
        row->setVisible(mAllRows || isSectionOpen());
        row->mMouseEvent.connect(&KelHeaderElement::onRowMouse, this);
    }
    return *row;
}

void KelHeaderElement::releaseRows(juce::Range<int> keep)
{
    if (mAllRows || mDragOverlay->mDragging)
        return;
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    for (unsigned position = 0; position < mRows.size(); ++position)
    {
        std::shared_ptr<KelPresetElement>& row = mRows[position];
        // The focused row keeps the keyboard, and a row with the button held down still has its
        // mouse-up to send.
        if (row == nullptr || row.get() == focused || row->isMouseButtonDown())
            continue;
        const int top = rowTop(position);
        // A row stays if it overlaps keep: for 100 to 300, one from 80 to 100 goes and one
        // starting at 299 stays. The empty range from applyOpen matches no row.
        if (top + rowHeight(position) > keep.getStart() && top < keep.getEnd())
            continue;
        removeChildComponent(row.get());
        childComponents.erase(std::find(childComponents.begin(), childComponents.end(), row));
        row.reset();
    }
}

void KelHeaderElement::setRowHeight(unsigned position, int height)
{
    mTopsStale = true;
    if (mAllRows)
        return;
    mHeights[position] = height;
    // The first height replaces the starting guess even if larger; after that only a smaller one
    // does. Heights of 34, 22 and 40 in turn leave mOneLine at 34, 22 and 22.
    if (height > 0 && (height < mOneLine || !mOneLineKnown))
    {
        mOneLine = height;
        mOneLineKnown = true;
    }
}

// Rebuilds the running sum only after a height has changed. The extra last entry is the end of the
// last row: with heights 22, 0 and 40 and mOneLine at 22, the tops are 21, 43, 65 and 105.
void KelHeaderElement::updateTops() const
{
    if (!mTopsStale && mTops.size() == mRows.size() + 1)
        return;
    mTops.resize(mRows.size() + 1);
    int y = kStripHeight + 1;
    for (unsigned position = 0; position < mRows.size(); ++position)
    {
        mTops[position] = y;
        y += rowHeight(position);
    }
    mTops.back() = y;
    mTopsStale = false;
}

int KelHeaderElement::rowTop(unsigned position) const
{
    updateTops();
    return mTops[std::min(size_t(position), mRows.size())];
}

int KelHeaderElement::rowHeight(unsigned position) const
{
    if (position >= mRows.size())
        return 0;
    if (mAllRows)
        return mRows[position]->getHeight();
    return mHeights[position] > 0 ? mHeights[position] : mOneLine;
}

void KelHeaderElement::placeRows()
{
    updateTops();
    for (unsigned position = 0; position < mRows.size(); ++position)
        if (const auto& row = mRows[position])
            row->setBounds(0, mTops[position], row->getWidth(), row->getHeight());
}

int KelHeaderElement::layoutForWidth(int width, juce::Range<int> wanted)
{
    if (width != mLayoutWidth)
    {
        mLayoutWidth = width;
        // Without this, rows outside wanted would go on counting with heights laid out for the old
        // width.
        std::fill(mHeights.begin(), mHeights.end(), 0);
        mTopsStale = true;
    }
    int height = kStripHeight + 1;
    if (isSectionOpen())
    {
        if (mAllRows)
        {
            for (unsigned position = 0; position < mRows.size(); ++position)
                setRowHeight(position, mRows[position]->layoutForWidth(width));
        }
        else
        {
            // From the first row that reaches into wanted, each row laid out
            // where the one above it ends, down to wanted's end.
            updateTops();
            // Each entry after the first is the bottom of the row before it, so this finds the
            // first row that ends below wanted's start. With tops 21, 43, 65, 105 and a start of
            // 50 the search stops at 65, giving row 1; a start of 105 or more gives rowCount() and
            // the loop does nothing.
            auto first =
                unsigned(std::upper_bound(mTops.begin() + 1, mTops.end(), wanted.getStart()) - mTops.begin() - 1);
            // y adds up the heights as laid out; asking rowTop for each row would rebuild the
            // whole table, as setRowHeight marks it stale.
            for (int y = rowTop(first); first < mRows.size() && y < wanted.getEnd(); ++first)
            {
                setRowHeight(first, buildRow(first).layoutForWidth(width));
                y += mHeights[first];
            }
            // Keeps as much again on either side, so a short scroll back finds its rows still
            // built: for 0 to 800, those between -800 and 1600.
            releaseRows(wanted.expanded(wanted.getLength()));
        }
        // The strip, the line under it, the rows and a last pixel for the section's bottom line:
        // two rows of 30 give 22 + 60 = 82. A closed section has 21.
        height = kStripHeight + 2 + rowTop(rowCount()) - rowTop(0);
    }
    // Needed besides resized, which setBounds calls only when the size changes: rows can be new or
    // have shifted within the same height.
    placeRows();
    setBounds(getX(), getY(), width, height);
    return height;
}

// Records real heights from position upwards until above is filled: with rows of 40 and above at
// 100 it lays out three. The caller must lay the list out again; should that release these rows,
// their heights remain in mHeights.
void KelHeaderElement::layOutRowAndAbove(unsigned position, int above)
{
    if (mAllRows || position >= mRows.size() || mLayoutWidth <= 0)
        return;
    int filled = 0;
    for (int row = int(position); row >= 0 && filled < above; --row)
    {
        setRowHeight(unsigned(row), buildRow(unsigned(row)).layoutForWidth(mLayoutWidth));
        filled += mHeights[size_t(row)];
    }
    placeRows();
}

// The store's flag must already match open, because mLayoutChanged leads back into layoutForWidth,
// which reads the flag and sets the final height. The signal goes last, when rows, arrow and
// painter agree.
void KelHeaderElement::applyOpen(bool open)
{
    for (const auto& row : mRows)
        if (row != nullptr)
            row->setVisible(open);
    if (!open)
        releaseRows({});
    int height = kStripHeight;
    if (open && !mRows.empty())
        height = mAllRows ? mRows.back()->getBottom() : rowTop(rowCount());
    setBounds(getX(), getY(), getWidth(), height);
    mArrowButton.setSelectedIndex(open ? 1 : 0, false);
    mPainter->mOpen.store(open);
    scaffold->markDirty();
    mLayoutChanged.emit();
}

void KelHeaderElement::mouseDown(const juce::MouseEvent&)
{
    toggleOpen();
    scaffold->markDirty();
}

void KelHeaderElement::onRowMouse(std::string uuid, const juce::MouseEvent& event, bool mouseUp)
{
    auto& overlay = *mDragOverlay;
    if (mouseUp)
    {
        if (!mLocked && overlay.mDragging)
        {
            if (const auto target = overlay.dropTarget(); target.isValid())
            {
                // Both numbers are taken before endDrag, which resets mDragIndex to 0. The target
                // counts gaps with the dragged row still in place, so a gap below that row moves
                // up by one: from 1 to gap 3 gives 2, while gap 0 stays 0. movePreset gets the
                // source as an index into the whole store, the destination as a position in the
                // section.
                const unsigned from = overlay.mDragIndex;
                const unsigned to = target.get() > from ? target.get() - 1 : target.get();
                overlay.endDrag();
                // The store reloads and the panel rebuilds the list, this header included.
                mPresets->movePreset(
                    unsigned(mFirstPresetIndex) + from, to,
                    [header = juce::Component::SafePointer<KelHeaderElement>(this)](PresetFileChangeResult result) {
                        if (header != nullptr)
                            header->mMoveResult.emit(result);
                    });
                return;
            }
        }
        overlay.endDrag();
        return;
    }
    // The right button asks for the menu; Ctrl-click is the Command-click on Linux.
    if (event.mods.isPopupMenu())
    {
        mPresetMenuRequest.emit(uuid);
        return;
    }
    // A row of a list about to be rebuilt may name a preset the store no longer holds.
    const auto index = mPresets->findPresetIndex(juce::String(uuid));
    if (!index.isValid())
        return;
    mPresets->loadPresetById(uuid);
    if (mLocked || !event.mouseWasDraggedSinceMouseDown())
        return;
    // startDrag may refuse, as in a section with one row; mDragging then stays false, the overlay
    // stays hidden and the release moves nothing.
    if (!overlay.mDragging)
        overlay.startDrag(index.get() - unsigned(mFirstPresetIndex));
    const float distance = event.position.y - event.mouseDownPosition.y;
    overlay.mDragOffset = {0, int(std::nearbyint(distance))};
    overlay.updateDropLine();
    overlay.scaffold->markDirty();
}

void KelHeaderElement::resized()
{
    placeRows();
    mDragOverlay->setBounds(0, kStripHeight, getWidth(), std::max(getHeight() - kStripHeight, 0));
}

bool KelHeaderElement::refresh(bool force)
{
    bool changed = false;
    // The panel above asked its window once this tick; no X server question per section.
    if (showsInItsWindow() || force)
        for (const auto& child : childComponents)
            changed |= child->refresh(false);
    changed |= mArrowButton.refresh(force);
    return changed;
}

void KelHeaderElement::Painter::paint(SkCanvas* canvas)
{
    const float w = float(scaffold->bounds.getWidth());
    const float h = float(scaffold->bounds.getHeight());
    const SkColor base = scaffold->findColour(presetpalette::kPanel);
    const bool dark = KelLookAndFeelWrapper::getInstance()->mLookAndFeel.getTheme() == 1;
    const float strip = float(kStripHeight);

    SkPaint paint;
    const SkPoint ends[2] = {{0, 0}, {0, strip}};
    const SkColor colours[2] = {shade(base, 0.9090909f, dark), shade(base, 0.86956525f, dark)};
    paint.setShader(SkGradientShader::MakeLinear(ends, colours, nullptr, 2, SkTileMode::kClamp));
    canvas->drawRect(SkRect::MakeWH(w, strip), paint);

    SkPaint line;
    line.setColor(shade(base, 0.8f, dark));
    if (!mIsLast.load())
        canvas->drawRect(SkRect::MakeLTRB(0, h - 1, w, h), line);
    if (mOpen.load())
        canvas->drawRect(SkRect::MakeLTRB(0, strip, w, strip + 1), line);
    mTitle.draw(canvas, {0, 0}, SkRect::MakeLTRB(strip, 0, w + strip, strip));
}

KelHeaderElement::DraggableElement::DraggableElement(const KelHeaderElement& header)
    : mHeader(header), mPainter(std::make_shared<Painter>())
{
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    // The mouse has to go through to the rows, whose events move the line drawn here.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void KelHeaderElement::DraggableElement::startDrag(unsigned position)
{
    if (mHeader.rowCount() < 2 || position >= mHeader.rowCount())
        return;
    mDragIndex = position;
    mDragging = true;
    setVisible(true);
}

void KelHeaderElement::DraggableElement::endDrag()
{
    setVisible(false);
    mDragging = false;
    mDragIndex = 0;
    mDragOffset = {0, 0};
    mPainter->mShowLine.store(false);
}

MRVChecked<unsigned> KelHeaderElement::DraggableElement::dropTarget() const
{
    std::vector<PresetRowSpan> spans;
    spans.reserve(mHeader.rowCount());
    for (unsigned position = 0; position < mHeader.rowCount(); ++position)
        spans.push_back({mHeader.rowTop(position), mHeader.rowHeight(position)});
    return presetDropTarget(spans, mDragIndex, mDragOffset.y);
}

MRVChecked<unsigned> KelHeaderElement::DraggableElement::updateDropLine()
{
    const auto target = dropTarget();
    if (target.isValid())
    {
        const unsigned t = target.get();
        // Turns the header's coordinates into the overlay's: a row top of 65 with the overlay at
        // 20 draws at 45. A target equal to rowCount() means after the last row, hence the bottom
        // edge. Storing mLineY before mShowLine means a painter that sees the line switched on
        // here finds its place already set.
        mPainter->mLineY.store(t < mHeader.rowCount() ? mHeader.rowTop(t) - getY() : getHeight());
    }
    mPainter->mShowLine.store(target.isValid());
    scaffold->markDirty();
    return target;
}

void KelHeaderElement::DraggableElement::Painter::paint(SkCanvas* canvas)
{
    if (!mShowLine.load())
        return;
    SkPaint paint;
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(3);
    paint.setColor(scaffold->findColour(presetpalette::kAccent));
    const float y = float(mLineY.load());
    canvas->drawLine(0, y, float(scaffold->bounds.getWidth()), y, paint);
}
