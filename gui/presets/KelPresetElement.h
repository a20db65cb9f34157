#pragma once
// One row of the preset browser: the preset's name and, when it has one, its
// note after a dash, laid out as one paragraph for the list's width; a fill
// and a bar mark the current preset and a star the default one. Whatever the
// preset file holds, a row stays small: the name takes one line (cut with an
// ellipsis, the note then left out), the whole row at most three, and
// control characters are not drawn. The row only
// reports its mouse events; its section header decides what they mean.
//
// Threads: construction, layout, input and the store's slots on the message
// thread. The painter runs on the render thread and reads only atomics and
// the paragraph, which is handed over whole through an atomic shared pointer.
// Ownership: the section header holds its rows; a row holds a copy of its
// preset record (changes reach the browser only through a rebuild).

#include <KelComponent.h>
#include <KelParagraph.h>
#include <KelPresetController.h>
#include <KelSignals.h>

#include <atomic>
#include <memory>
#include <string>

class KelPresetElement : public KelComponent, public KelSignals::Trackable
{
public:
    class Painter : public PainterBase
    {
    public:
        explicit Painter(int presetIndex) : mPresetIndex(presetIndex) {}
        void paint(SkCanvas* canvas) override;

        std::atomic<std::shared_ptr<KelParagraph>> mParagraph;
        const int mPresetIndex;
        std::atomic<int> mSelectedIndex{-1}; // -1: no current preset
        std::atomic<int> mDefaultIndex{-1};
    };

    KelPresetElement(std::shared_ptr<KelPresetController> presets, PresetRecord record, int presetIndex);

    // (uuid, event, true for a mouse-up)
    KelSignals::Signal<void(std::string, const juce::MouseEvent&, bool)> mMouseEvent;

    void onCurrentPresetChanged(unsigned index);
    void onDefaultPresetChanged();

    // Lays the text out for width (again only when the width changed), sizes
    // the row to width by the text height + 3 and returns that height.
    int layoutForWidth(int width);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress&) override { return false; }
    void resized() override;

    const PresetRecord& record() const { return mRecord; }
    int presetIndex() const { return mPresetIndex; }
    const std::shared_ptr<Painter>& painter() const { return mPainter; }

    // Pixels on the left for the selection bar and the star; the text starts there.
    static constexpr int kTextInset = 28;
    // A row shows the name on one line and at most this many lines in all.
    static constexpr size_t kMaxLines = 3;
    // Characters of a name and a note laid out at most; three lines hold far fewer.
    static constexpr int kNameCharacters = 200, kNoteCharacters = 400;
    // A name this short fits a list 300 wide on one line in any script (a
    // glyph of the row's faces is at most about 16 pixels wide at its size).
    static constexpr int kNameAlwaysFits = 16;

private:
    void report(const juce::MouseEvent& event, bool mouseUp);

    std::shared_ptr<KelPresetController> mPresets;
    PresetRecord mRecord;
    int mLayoutWidth = 0;
    int mTextHeight = 0;
    int mPresetIndex;
    std::shared_ptr<Painter> mPainter;
};
