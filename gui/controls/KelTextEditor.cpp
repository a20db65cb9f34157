/*
 * Edits and shows one line of text with a caret, a selection and underlined composition ranges,
 * all kept as character indices. An edit or caret move changes these fields and then calls
 * updateTextLayout, which shapes the line if needed and scrolls it until the caret is in view.
 * That ends in updateCaret, which turns the indices into rectangles and writes them to the
 * painter's data. Position queries run against the editor's own laid-out line, so the layout has
 * to be updated after a text change before they are used.
 */
#include "KelTextEditor.h"

#include "TextIndices.h"

#include <ClipboardText.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace juce
{
namespace
{
// Distance of the caret from the box's left edge (and of the line from its
// ends when it fits); the caret stays this far inside while scrolling.
constexpr float margin = 7.0f;
constexpr float topOfLine = 3.0f;
// The line is laid out once, wide enough never to wrap.
constexpr float layoutWidth = 10000.0f;
constexpr float displaySize = 14.5f;
constexpr juce_wchar bullet = 0x2022;

using skia::textlayout::RectHeightStyle;
using skia::textlayout::RectWidthStyle;

// Builds a new paragraph on each call, so a line already handed to the painter is not altered.
std::shared_ptr<KelParagraph> laidOutLine(const std::string& text, const KelTextStyle& style)
{
    auto line = std::make_shared<KelParagraph>();
    line->reset(false);
    line->addText(text, style);
    line->layout(layoutWidth);
    return line;
}

// The first box of a range of the laid-out line, in the line's coordinates.
std::optional<SkRect> firstBox(const KelParagraph* paragraph, const String& shown, Range<int> codePoints)
{
    // A missing line or an empty range has no box, and callers treat that as nothing to show.
    if (paragraph == nullptr || paragraph->paragraph == nullptr || codePoints.isEmpty())
        return std::nullopt;
    // Indices here count whole characters while the paragraph counts UTF-16 units, in which a
    // character outside the basic plane takes two.
    const auto boxes = paragraph->paragraph->getRectsForRange(
        unsigned(utf16Offset(shown, codePoints.getStart())), unsigned(utf16Offset(shown, codePoints.getEnd())),
        RectHeightStyle::kTight, RectWidthStyle::kTight);
    if (boxes.empty())
        return std::nullopt;
    return boxes.front().rect;
}
} // namespace

KelTextEditor::KelTextEditor()
    : mPainter(std::make_shared<Painter>()), mStyle(1, 0xffffffffu, 0, 0xff111111u, 0, 11.0f)
{
    setMouseCursor(MouseCursor::IBeamCursor);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    setInterceptsMouseClicks(true, true);
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    // Creates the first paragraph, so later queries have a line to work on.
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::setText(const String& text)
{
    mText = text;
    // The old ranges index into the replaced text. textChanged is not emitted here;
    // insertTextAtCaret does that for edits.
    mComposition.clear();
    collapseAt(0);
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::setPlaceholder(const String& text, uint32_t colour)
{
    mPlaceholder = text;
    mPlaceholderColour = colour;
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::setTextStyle(const KelTextStyle& style)
{
    // updateTextLayout replaces the style's size and fill colour with its own, and of the style
    // itself it compares just fontId to decide on shaping again.
    mStyle = style;
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::setPasswordMode(bool password)
{
    mPassword = password;
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::setReadOnly(bool readOnly)
{
    mReadOnly = readOnly;
}

String KelTextEditor::shownText() const
{
    // One bullet per character keeps indices into the shown line equal to indices into the real
    // text.
    return mPassword ? String::repeatedString(String::charToString(bullet), mText.length()) : mText;
}

float KelTextEditor::caretX(int index) const
{
    // The caret stands at the right edge of the character before it. Index 0 has none, and a
    // placeholder is not text the caret can move through.
    if (index <= 0 || mShowsPlaceholder)
        return 0.0f;
    const auto box = firstBox(mParagraph.get(), shownText(), {index - 1, index});
    return box ? box->right() : 0.0f;
}

void KelTextEditor::updateTextLayout()
{
    String shown = shownText();
    uint32_t colour = scaffold->findColour(textColourId);
    // The placeholder depends on focus, so both focus handlers have to lay the text out again.
    mShowsPlaceholder = !hasKeyboardFocus(false) && mText.isEmpty() && mPlaceholder.isNotEmpty();
    if (mShowsPlaceholder)
    {
        shown = mPlaceholder;
        colour = mPlaceholderColour;
    }
    // Shaped again only when what is drawn changed; caret moves only scroll.
    if (mParagraph == nullptr || shown != mLaidOut.text || colour != mLaidOut.colour || mStyle.fontId != mLaidOut.fontId)
    {
        KelTextStyle style = mStyle;
        style.size = displaySize;
        style.fillColour = colour;
        const std::string utf8 = shown.toStdString();
        // The painter gets a line of its own: a paragraph's queries and its
        // painting share cached state, and this thread keeps querying ours.
        mParagraph = laidOutLine(utf8, style);
        mPainter->paragraph.store(laidOutLine(utf8, style));
        mLaidOut = {shown, colour, mStyle.fontId};
    }

    if (mParagraph->paragraph == nullptr)
        mTextOffset = {margin, topOfLine};
    else
    {
        float h = mTextOffset.x;
        const float c = caretX(mCaret);
        const float line = mParagraph->longestLine();
        const float room = float(getWidth() - 2 * mInset) - margin;
        if (room < h + c)
            h = room - c;
        else if (h + c < margin)
            h = margin - c;
        else if (room > h + line)
            h = room - margin < line ? room - line : margin;
        mTextOffset = {h, topOfLine};
    }
    updateCaret();
}

void KelTextEditor::updateCaret()
{
    const float w = float(getWidth()), h = float(getHeight()), inset = float(mInset);
    // While the placeholder shows, ranges are measured against an empty string instead of the
    // hidden state's text.
    const String shown = mShowsPlaceholder ? String() : shownText();
    auto access = mPainter->data.write();
    Painter::Data& d = *access;
    // A selection takes the place of the caret.
    d.caretVisible = mSelection.isEmpty();
    d.textOffset[0] = mTextOffset.x;
    d.textOffset[1] = mTextOffset.y;
    const float area[4] = {inset, inset, w - inset, h - inset};
    std::copy(std::begin(area), std::end(area), d.textArea);

    const float left = caretX(mCaret) + mTextOffset.x;
    // Two units wide, and 6 lower than the inset box: a height of 30 with inset 0 gives top 3 and
    // bottom 27.
    const float caret[4] = {left, inset + topOfLine, left + 2, inset + (h - 2 * inset - 6) + topOfLine};
    std::copy(std::begin(caret), std::end(caret), d.caret);

    // Cleared first, so an empty selection leaves a rectangle of zeros and not the previous one.
    std::fill(std::begin(d.selection), std::end(d.selection), 0.0f);
    if (const auto box = firstBox(mParagraph.get(), shown, mSelection))
    {
        const SkRect r = box->makeOffset(mTextOffset.x, mTextOffset.y);
        const float selection[4] = {r.left(), r.top(), r.right(), r.bottom()};
        std::copy(std::begin(selection), std::end(selection), d.selection);
    }

    // Without the reset, underlines of earlier ranges would pile up. Each range gets a strip two
    // units high along the bottom of its box.
    d.composition.reset();
    for (const Range<int>& range : mComposition)
        if (const auto box = firstBox(mParagraph.get(), shown, range))
        {
            const SkRect r = box->makeOffset(mTextOffset.x, mTextOffset.y);
            d.composition.addRect(SkRect::MakeLTRB(r.left(), r.bottom() - 2, r.right(), r.bottom()));
        }
}

void KelTextEditor::markForRedraw()
{
    mDirty = true;
    scaffold->markDirty();
}

// Sets the fields but neither lays out nor redraws; callers do that afterwards. An anchor of 0
// means that no end of the selection has been chosen for moving yet.
void KelTextEditor::collapseAt(int index)
{
    mDragAnchor = 0;
    mCaret = clamped(index);
    mPainter->resetBlink = true;
    mSelection = {mCaret, mCaret};
}

void KelTextEditor::moveCaretTo(int index, bool extend)
{
    if (!extend)
    {
        collapseAt(index);
        updateTextLayout();
    }
    else
    {
        const int oldStart = mSelection.getStart(), oldEnd = mSelection.getEnd();
        mCaret = clamped(index);
        mPainter->resetBlink = true;
        updateTextLayout();
        // Undecided: the end nearer the caret moves, the other one stays.
        int anchor = mDragAnchor;
        // 1 moves the start and 2 moves the end. For the selection 2 to 8 and a caret at 4, the
        // start is nearer and the result is 4 to 8. A tie moves the end.
        if (anchor == 0)
            anchor = std::abs(oldStart - mCaret) < std::abs(mCaret - oldEnd) ? 1 : 2;
        int fixed;
        if (anchor == 1)
        {
            // When the caret crosses the fixed end, the roles swap. From 3 to 5 with the start
            // moving, a caret at 7 keeps 5 fixed, gives 5 to 7, and from then on the end moves.
            fixed = oldEnd;
            mDragAnchor = mCaret >= oldEnd ? 2 : 1;
        }
        else
        {
            fixed = oldStart;
            mDragAnchor = mCaret < oldStart ? 1 : 2;
        }
        mSelection = {std::min(mCaret, fixed), std::max(mCaret, fixed)};
    }
    // The layout call above ran with the old selection, so the new one still has to be pushed.
    updateCaret();
    markForRedraw();
}

// Replaces the selection, or inserts at the caret if it is empty. "hello" with 1 to 3 selected and
// "X" inserted becomes "hXlo" with the caret at 2. Read-only mode is not checked here;
// deleteSelection and paste check it before calling.
void KelTextEditor::insertTextAtCaret(const String& text)
{
    const int start = clamped(mSelection.getStart()), end = clamped(mSelection.getEnd());
    mText = mText.substring(0, start) + text + mText.substring(end);
    mDragAnchor = 0;
    mCaret = clamped(start + text.length());
    mPainter->resetBlink = true;
    updateTextLayout();
    mSelection = {mCaret, mCaret};
    // Text, caret and selection agree by now, so a listener can read them. The layout that follows
    // pushes the collapsed selection and picks up changes a listener made.
    textChanged.emit();
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::deleteSelection()
{
    if (mReadOnly)
        return;
    // Deleting is inserting nothing over the selection, so it takes the same path and emits the
    // same signal.
    mCaret = clamped(mSelection.getEnd());
    updateTextLayout();
    insertTextAtCaret({});
}

void KelTextEditor::deleteBackward()
{
    // With nothing selected, the character before the caret is selected first. At the start of the
    // text the selection stays empty.
    if (mSelection.isEmpty() && mSelection.getStart() > 0)
        mSelection = {mSelection.getStart() - 1, mSelection.getStart()};
    deleteSelection();
}

void KelTextEditor::deleteForward()
{
    if (mSelection.isEmpty() && mSelection.getStart() < getTotalNumChars())
        mSelection = {mSelection.getStart(), mSelection.getStart() + 1};
    deleteSelection();
}

void KelTextEditor::copy()
{
    const String selected = getTextInRange(mSelection);
    // Password text stays off the clipboard, and an empty selection leaves the clipboard as it
    // was.
    if (!mPassword && selected.isNotEmpty())
        SystemClipboard::copyTextToClipboard(selected);
}

void KelTextEditor::cut()
{
    // Copying comes first because deleting collapses the selection.
    copy();
    deleteSelection();
}

void KelTextEditor::paste()
{
    if (mReadOnly)
        return;
    const String text = readClipboardText().trim();
    // Text that is blank after trimming is ignored, so it does not wipe out the selection.
    if (text.isNotEmpty())
        insertTextAtCaret(text);
}

void KelTextEditor::selectAll()
{
    // Extending from the end back to 0 selects everything and leaves the caret, and with it the
    // scroll position, at the start.
    collapseAt(getTotalNumChars());
    moveCaretTo(0, true);
}

bool KelTextEditor::isTextInputActive() const
{
    if (mReadOnly)
        return false;
    // One disabled parent is enough to refuse input.
    for (const Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

void KelTextEditor::setHighlightedRegion(const Range<int>& range)
{
    // Collapsing first makes the start the fixed end, and the caret finishes at the end of the
    // range.
    collapseAt(range.getStart());
    moveCaretTo(range.getEnd(), true);
}

void KelTextEditor::setTemporaryUnderlining(const Array<Range<int>>& ranges)
{
    mComposition = ranges;
    updateCaret();
    markForRedraw();
}

String KelTextEditor::getTextInRange(const Range<int>& range) const
{
    const int start = clamped(range.getStart()), end = clamped(range.getEnd());
    // A reversed or empty range gives an empty string. The result is the real text, even in
    // password mode.
    return start < end ? mText.substring(start, end) : String();
}

Rectangle<int> KelTextEditor::getCaretRectangleForCharIndex(int index) const
{
    const float x = caretX(clamped(index)) + mTextOffset.x;
    const float y = float(mInset) + mTextOffset.y;
    return {roundToInt(x), roundToInt(y), 2, roundToInt(float(getHeight() - 2 * mInset - 6))};
}

int KelTextEditor::getCharIndexForPoint(Point<int> point) const
{
    if (mShowsPlaceholder || mParagraph == nullptr || mParagraph->paragraph == nullptr)
        return 0;
    // The point is moved into the line's coordinates by taking off scroll and inset; the answer
    // comes back in UTF-16 units and is converted to a character index.
    const auto at = mParagraph->paragraph->getGlyphPositionAtCoordinate(
        float(point.x) - (mTextOffset.x + float(mInset)), float(point.y) - (mTextOffset.y + float(mInset)));
    return clamped(codePointIndex(shownText(), at.position));
}

RectangleList<int> KelTextEditor::getTextBounds(Range<int> range) const
{
    RectangleList<int> list;
    if (const auto box = firstBox(mParagraph.get(), mShowsPlaceholder ? String() : shownText(),
                                  {clamped(range.getStart()), clamped(range.getEnd())}))
    {
        const SkRect r = box->makeOffset(mTextOffset.x, mTextOffset.y);
        list.add(Rectangle<int>::leftTopRightBottom(roundToInt(r.left()), roundToInt(r.top()),
                                                    roundToInt(r.right()), roundToInt(r.bottom())));
    }
    return list;
}

Range<int> KelTextEditor::wordAt(int index) const
{
    if (mShowsPlaceholder || mParagraph == nullptr || mParagraph->paragraph == nullptr)
        return {0, 0};
    const String shown = shownText();
    const auto word = mParagraph->paragraph->getWordBoundary(unsigned(utf16Offset(shown, clamped(index))));
    return {clamped(codePointIndex(shown, int(word.start))), clamped(codePointIndex(shown, int(word.end)))};
}

void KelTextEditor::focusGained(FocusChangeType)
{
    if (mSelectAllOnFocus)
    {
        collapseAt(0);
        // Unlike selectAll, this leaves the caret at the end of the text.
        moveCaretTo(getTotalNumChars(), true);
    }
    mPainter->resetBlink = true;
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::focusLost(FocusChangeType)
{
    mComposition.clear();
    collapseAt(0);
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::resized()
{
    // A new width can change the scroll offset, while the shaped line is kept.
    updateTextLayout();
    markForRedraw();
}

bool KelTextEditor::refresh(bool force)
{
    // The flag is taken and cleared before drawing data is written, so a change arriving later is
    // left for the next refresh. A focused editor redraws on each refresh, dirty or not.
    const bool wasDirty = mDirty.exchange(false);
    if (!force && !wasDirty && !hasKeyboardFocus(false))
        return false;
    updateCaret();
    scaffold->markDirty();
    return true;
}
} // namespace juce
