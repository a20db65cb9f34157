#pragma once
// The single-line text entry field of the forms: a rounded box with the text,
// a blinking caret, a selection highlight and the underlines of an input
// method's composition. Caret moves by character, word and line end, mouse
// and keyboard selection, the clipboard, a right-click menu, input methods
// through juce::TextInputTarget, a password mode that shows bullets, a
// placeholder for an empty unfocused field, a read-only mode and a
// select-everything-on-focus mode. Edits, Return and Escape are announced
// through signals; the field never talks to the processor.
//
// Every index taken or given counts code points of the text.
//
// Threads: editing, input and refresh on the message thread. The painter runs
// on the render thread and reads only its data record (data mover) and the
// laid-out paragraph (atomic shared pointer); the blink phase lives in it.
// Ownership: the owner holds the field by shared pointer; the field shares
// each finished paragraph with the painter; the Scaffold holds the painter.

#include "KelComponent.h"

#include <KelParagraph.h>
#include <KelSignals.h>
#include <KelTextStyle.h>
#include <MRVDataMover.h>

#include "core/SkPath.h"
#include "core/SkRRect.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace juce
{
class KelTextEditor : public KelComponent, public TextInputTarget, public KelSignals::Trackable
{
public:
    static constexpr int backgroundColourId = 0x1000200, textColourId = 0x1000201, highlightColourId = 0x1000202,
                         outlineColourId = 0x1000205, focusedOutlineColourId = 0x1000206;

    class Painter : public PainterBase
    {
    public:
        struct Data
        {
            bool caretVisible = true;
            float textOffset[2] = {7, 3};
            float textArea[4] = {0, 0, 0, 0};  // left, top, right, bottom
            float caret[4] = {0, 0, 0, 0};     // left, top, right, bottom
            float selection[4] = {0, 0, 0, 0}; // zero when nothing is selected
            SkPath composition;                // one bar per composition range
        };

        void paint(SkCanvas* canvas) override;

        MRVDataMover<Data> data;
        std::atomic<std::shared_ptr<KelParagraph>> paragraph;
        // Set by every edit, caret move and focus change so the caret shows at once.
        std::atomic<bool> resetBlink{true};

    private:
        Data mData;
        float mPhase = 0; // of the caret's blink, 0 to 1; hidden above 0.5
    };

    KelTextEditor();

    // Replaces the text without emitting textChanged; caret at 0, nothing selected.
    void setText(const String& text);
    const String& getText() const { return mText; }
    // Shown in colour while the text is empty and the field is not focused.
    void setPlaceholder(const String& text, uint32_t colour);

    // Owner settings, made before use.
    void setTextStyle(const KelTextStyle& style);
    void setPasswordMode(bool password);
    void setReadOnly(bool readOnly);
    void setConsumeReturnAndEscape(bool consume) { mConsumeReturnAndEscape = consume; }
    void setSelectAllOnFocus(bool selectAll) { mSelectAllOnFocus = selectAll; }
    bool isPasswordMode() const { return mPassword; }
    bool isReadOnly() const { return mReadOnly; }
    const KelTextStyle& textStyle() const { return mStyle; }

    // Caret to index (clamped); with extend the selection grows or shrinks
    // from its fixed end instead of collapsing at the caret.
    void moveCaretTo(int index, bool extend);
    void deleteSelection();
    void deleteBackward();
    void deleteForward();
    // Puts the selection on the system clipboard; nothing in password mode.
    void copy();
    void cut();
    // Inserts the clipboard text without its surrounding white space.
    void paste();
    void selectAll();

    // Where the text is drawn: horizontal scroll position and top of the line.
    Point<float> textOffset() const { return mTextOffset; }
    // The right edge of the character before index in the laid-out line, 0 at 0.
    float caretX(int index) const;
    const std::shared_ptr<KelParagraph>& paragraph() const { return mParagraph; }
    // Whether the laid-out text is the placeholder.
    bool showsPlaceholder() const { return mShowsPlaceholder; }
    Painter& painter() { return *mPainter; }

    // The right-click menu: Cut and Copy only outside password mode, editing
    // items disabled when read only, Copy when something is selected.
    PopupMenu buildMenu() const;
    // Runs a standard command id of the menu (cut, copy, paste, del, selectAll).
    void runMenuCommand(int commandId);

    // juce::TextInputTarget, for the platform's input methods.
    bool isTextInputActive() const override;
    Range<int> getHighlightedRegion() const override { return mSelection; }
    void setHighlightedRegion(const Range<int>& range) override;
    void setTemporaryUnderlining(const Array<Range<int>>& ranges) override;
    String getTextInRange(const Range<int>& range) const override;
    void insertTextAtCaret(const String& text) override;
    int getCaretPosition() const override { return mCaret; }
    Rectangle<int> getCaretRectangleForCharIndex(int index) const override;
    int getTotalNumChars() const override { return mText.length(); }
    int getCharIndexForPoint(Point<int> point) const override;
    RectangleList<int> getTextBounds(Range<int> range) const override;

    void mouseDown(const MouseEvent& event) override;
    void mouseDrag(const MouseEvent& event) override;
    void mouseUp(const MouseEvent& event) override;
    void mouseDoubleClick(const MouseEvent& event) override;
    bool keyPressed(const KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    bool refresh(bool force) override;

    KelSignals::Signal<void()> textChanged;
    KelSignals::Signal<void()> escapePressed;
    KelSignals::Signal<void()> returnPressed;

private:
    // The word segment of the laid-out line holding index, in code points.
    Range<int> wordAt(int index) const;
    void showMenu();
    bool handleCaretKey(const KeyPress& key);
    bool handleShortcut(const KeyPress& key);
    // The text as drawn: one bullet per character in password mode.
    String shownText() const;
    int clamped(int index) const { return jlimit(0, getTotalNumChars(), index); }
    void collapseAt(int index);
    void updateTextLayout();
    void updateCaret();
    void markForRedraw();

    const std::shared_ptr<Painter> mPainter;
    String mText;
    String mPlaceholder;
    uint32_t mPlaceholderColour = 0;
    KelTextStyle mStyle;
    bool mPassword = false;
    bool mReadOnly = false;
    bool mConsumeReturnAndEscape = true;
    bool mSelectAllOnFocus = false;
    const int mInset = 2;
    Point<float> mTextOffset{7, 3};
    int mCaret = 0;
    Range<int> mSelection;
    int mDragAnchor = 0; // 0 undecided, 1 the start moves, 2 the end moves
    Array<Range<int>> mComposition;
    std::shared_ptr<KelParagraph> mParagraph;
    struct
    {
        String text;
        uint32_t colour = 0;
        int32_t fontId = -1;
    } mLaidOut; // what mParagraph shows
    bool mShowsPlaceholder = false;
    bool mPressWasPopup = false;
    std::atomic<bool> mDirty{true};
};
// Render thread (any painter): the field's box as the text editor draws it,
// filled, set into its panel by a soft shadow along the outline and outlined;
// returns the rounded box, for clipping what is drawn inside it. Boxes that
// show text without editing it draw it too, so every field reads alike.
SkRRect paintTextFieldBox(SkCanvas* canvas, const SkRect& box, uint32_t background, uint32_t outlineColour,
                          float outlineWidth);
} // namespace juce

using juce::KelTextEditor;
