#pragma once
// The control of a parameter whose values are a short list of named choices:
// shows the current choice as its drawing (or as text where none exists) on a
// background in the accent colour, steps on a click (by halves of the value
// area, or on the arrows at the sides of the list-style kinds), opens a popup
// list of every choice from the middle of a list-style control or on Return,
// and walks the list with the arrow keys in the order the list shows it.
//
// Threads: input, the popup list and the tooltip on the message thread; the
// painter on the render thread, reading only its pushed data, the constant
// traits, the shared drawing document and the atomic arrow hover.
// Ownership: the control owns its invisible popup anchor and shares its
// painter with its component's Scaffold; the popup list's completion runs only
// while the control exists.

#include "KelControl.h"

#include "KeDrawingData.h"
#include "TextData.h"

#include "core/SkRect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class KelIndexedControl : public KelControl
{
public:
    class ControlPainter : public KelControlPainter
    {
    public:
        ControlPainter(const ControlTraits& traits, float normalisedValue, const SkRect& labelArea);

        void paintControl(SkCanvas* canvas, const Data& data) override;

        // 0 none, 1 the pointer is over the decrement arrow, 2 over the increment arrow.
        std::atomic<int32_t> mArrowHover{0};

    private:
        void paintArrows(SkCanvas* canvas, uint32_t accent);

        const SkRect mLabelArea;
        std::map<int, float> mArrowLevel{{1, 0.0f}, {2, 0.0f}};
        KeDrawingData::Drawing mValueDrawing;
        std::shared_ptr<KeDrawingData> mDrawingData;
        // The two arrow glyphs, shaped once (their colour is the paint's) with their ink boxes.
        std::array<TextData, 2> mArrowGlyphs;
        std::array<SkRect, 2> mArrowInk{};
        bool mArrowsShaped = false;
    };

    static constexpr float valueChangeMs = 250.0f, pulseMs = 125.0f, arrowHighlightMs = 250.0f;
    static constexpr size_t pulseAnimation = Painter::commitAnimation;
    static constexpr size_t arrowAnimation = Painter::kindAnimation;

    // An index above 23 throws std::out_of_range "array::at".
    KelIndexedControl(juce::KelAudioParameter* parameter, unsigned index);
    // With traits that differ from the parameter's table row (the styles and
    // the momentary rule the table leaves unused).
    KelIndexedControl(juce::KelAudioParameter* parameter, const ControlTraits& traits);
    ~KelIndexedControl() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool keyDown(const HeldKey& key) override;
    bool keyUp(const HeldKey& key) override;
    float incrementValue(int modifiers) override;
    float decrementValue(int modifiers) override;
    void valueChanged() override;
    void arrowKeyDown(const HeldKey& key) override;

    // Builds the list of every choice (the current one ticked and selected)
    // and shows it under the value area.
    void showValueMenu();
    // The list's completion: a choice r - 1 for r > 0, nothing chosen for 0.
    static void valueMenuFinished(int result, KelIndexedControl* control);
    // Recomputes the tooltip: the long name of value x over the value, the
    // parameter's name elsewhere.
    void updateTooltip(float valueIndex);

    // The drawing of one value from the drawing document for a language (the
    // English one when the language has none) and theme (1 dark); empty when
    // the document has no drawing for it.
    static KeDrawingData::Drawing loadValueDrawing(const KeDrawingData& drawings, int parameterIndex, int valueIndex,
                                                   int language, int theme);

    // The current value's index in the choice list.
    int valueIndex() const;
    int openPopups() const { return mOpenPopups; }
    bool labelHovered() const { return mLabelHovered; }
    ControlPainter& indexedPainter() { return *mPainterRef; }

protected:
    // Shows a built list; the list-less test double replaces it. Message thread.
    virtual void presentMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options);
    // Wall clock in ms for the list's double-click rule; tests replace it.
    virtual int64_t wallClockMs() const;

private:
    bool hasArrows() const { return mTraits.controlKind == 3 || mTraits.controlKind == 13; }
    void setArrowHover(int hover);
    void stepUp(int modifiers);
    void stepDown(int modifiers);
    void pressValue(const juce::MouseEvent& event);

    juce::Component mPopupAnchor;
    juce::Rectangle<float> mLabelArea;
    std::shared_ptr<ControlPainter> mPainterRef;
    juce::Rectangle<float> mDecrementArea;
    juce::Rectangle<float> mIncrementArea;
    bool mLabelHovered = false;
    int32_t mOpenPopups = 0;
};
