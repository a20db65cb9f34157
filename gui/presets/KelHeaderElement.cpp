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
    const auto channel = [&](unsigned c) {
        return unsigned(dark ? 255.0f - (255.0f - float(c)) * k : float(c) * k);
    };
    return SkColorSetARGB(SkColorGetA(base), channel(SkColorGetR(base)), channel(SkColorGetG(base)),
                          channel(SkColorGetB(base)));
}
} // namespace

KelHeaderElement::KelHeaderElement(std::shared_ptr<KelPresetController> presets, unsigned sectionIndex)
    : mPresets(std::move(presets)), mSectionIndex(sectionIndex), mPainter(std::make_shared<Painter>())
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
        for (int position = 0; position < section.presetCount; ++position)
        {
            const int index = section.firstPreset + position;
            if (index < 0 || size_t(index) >= mPresets->presets.size())
                break;
            auto row = std::make_shared<KelPresetElement>(mPresets, mPresets->presets[size_t(index)], index);
            mRows.push_back(row);
            addChild(row);
            row->mMouseEvent.connect(&KelHeaderElement::onRowMouse, this);
        }
    }
    mDragOverlay = std::make_unique<DraggableElement>(mRows);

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

void KelHeaderElement::applyOpen(bool open)
{
    for (const auto& row : mRows)
        row->setVisible(open);
    const int height = open && !mRows.empty() ? mRows.back()->getBottom() : kStripHeight;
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
                const unsigned from = overlay.mDragIndex;
                const unsigned to = target.get() > from ? target.get() - 1 : target.get();
                overlay.endDrag();
                // The store reloads and the panel rebuilds the list, this header included.
                mPresets->movePreset(unsigned(mFirstPresetIndex) + from, to);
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
    if (!overlay.mDragging)
        overlay.startDrag(index.get() - unsigned(mFirstPresetIndex));
    const float distance = event.position.y - event.mouseDownPosition.y;
    overlay.mDragOffset = {0, int(std::nearbyint(distance))};
    overlay.updateDropLine();
    overlay.scaffold->markDirty();
}

void KelHeaderElement::resized()
{
    int y = kStripHeight + 1;
    for (const auto& row : mRows)
    {
        row->setBounds(0, y, row->getWidth(), row->getHeight());
        y = row->getBottom();
    }
    mDragOverlay->setBounds(0, kStripHeight, getWidth(), std::max(getHeight() - kStripHeight, 0));
}

bool KelHeaderElement::refresh(bool force)
{
    bool changed = false;
    if (isShowing() || force)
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

KelHeaderElement::DraggableElement::DraggableElement(std::vector<std::shared_ptr<KelPresetElement>> rows)
    : mRows(std::move(rows)), mPainter(std::make_shared<Painter>())
{
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    setVisible(false);
}

void KelHeaderElement::DraggableElement::startDrag(unsigned position)
{
    if (mRows.size() < 2 || position >= mRows.size())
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
    spans.reserve(mRows.size());
    for (const auto& row : mRows)
        spans.push_back({row->getY(), row->getHeight()});
    return presetDropTarget(spans, mDragIndex, mDragOffset.y);
}

MRVChecked<unsigned> KelHeaderElement::DraggableElement::updateDropLine()
{
    const auto target = dropTarget();
    if (target.isValid())
    {
        const unsigned t = target.get();
        mPainter->mLineY.store(t < mRows.size() ? mRows[t]->getY() - getY() : getHeight());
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
