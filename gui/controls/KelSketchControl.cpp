/*
 * Lets a display panel own the handling of a parameter's handle while this component supplies
 * keyboard focus, tooltip, value text and hit area. The constructor installs a ControlPainter, and
 * from then on hitTest and paintControl both read its valueRect and hidden flag, which the display
 * fills in. Mouse events are converted to the display's coordinates and handed on after the focus
 * or tooltip work for that event. updatePainterData prepares the text, and paintControl later
 * draws it from the data it receives.
 */
#include "KelSketchControl.h"

#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int unitNone = 0, unitHz = 5;

// The index is clamped while still unsigned, so a huge value such as 4294967295 becomes
// numControlParameters instead of turning into -1 in the int conversion.
KelControlOptions sketchOptions(unsigned index)
{
    const ControlTraits traits = controlTraits(int(std::min(index, unsigned(numControlParameters))));
    const EntryMode entry = traits.unitType == unitNone ? EntryMode::choice
                            : traits.unitType == unitHz ? EntryMode::numberOrNote
                                                        : EntryMode::number;
    return {entry, traits.unitType == unitNone, true, false, traits.tapScale != 0.0f};
}
} // namespace

KelSketchControl::KelSketchControl(juce::KelAudioParameter* parameter, unsigned index, juce::Component* display)
    : KelControl(parameter, index, sketchOptions(index), tapOptionsFor(std::min(index, unsigned(numControlParameters)))),
      mDisplay(display)
{
    // Hits are decided by hitTest alone: the value rectangle the display placed.
    setInterceptsMouseClicks(false, false);
    setMouseClickGrabsKeyboardFocus(true);
    focusData->margin = 2.0f;
    // Kept under its own type as well as given to the base, because hitTest and sketchPainter need
    // the fields that KelControlPainter lacks.
    mSketchPainter = std::make_shared<ControlPainter>(mTraits, mValue.load());
    replacePainter(mSketchPainter);
    settleNewKind();
}

bool KelSketchControl::hitTest(int x, int y)
{
    if (mHitNeedsVisible && mSketchPainter->hidden.load())
        return false;
    const SkRect r = mSketchPainter->valueRect.load();
    juce::Path shape;
    shape.addRoundedRectangle(r.x(), r.y(), r.width(), r.height(), mSketchPainter->cornerRadius);
    // The 1.0 is the tolerance for flattening the curved corners, not extra reach. An empty
    // rectangle contains no point, so nothing is hit until the display places one.
    return shape.contains(juce::Point<float>(float(x), float(y)), 1.0f);
}

void KelSketchControl::mouseDown(const juce::MouseEvent& event)
{
    clearTooltip();
    mouseInside = false;
    // When doubleClickKeyEntry is not 0, a single click leaves the focus alone and the second
    // click takes it. If this control still has no focus afterwards, the editor gets it, so keys
    // never stay with another control after a press here.
    if (getWantsKeyboardFocus() && isEnabled() && (doubleClickKeyEntry() == 0 || event.getNumberOfClicks() == 2))
        grabKeyboardFocus();
    if (!hasKeyboardFocus(false))
        moveFocusToEditor();
    mDisplay->mouseDown(event.getEventRelativeTo(mDisplay));
}

void KelSketchControl::mouseEnter(const juce::MouseEvent& event)
{
    mouseInside = true;
    if (tooltipsEnabled() && !tooltipShown)
        showTooltip();
    mDisplay->mouseEnter(event.getEventRelativeTo(mDisplay));
}

void KelSketchControl::mouseExit(const juce::MouseEvent& event)
{
    clearTooltip();
    mouseInside = false;
    mDisplay->mouseExit(event.getEventRelativeTo(mDisplay));
}

void KelSketchControl::mouseMove(const juce::MouseEvent& event) { mDisplay->mouseMove(event.getEventRelativeTo(mDisplay)); }

void KelSketchControl::mouseDrag(const juce::MouseEvent& event) { mDisplay->mouseDrag(event.getEventRelativeTo(mDisplay)); }

void KelSketchControl::mouseUp(const juce::MouseEvent& event) { mDisplay->mouseUp(event.getEventRelativeTo(mDisplay)); }

void KelSketchControl::focusGained(FocusChangeType cause)
{
    // Above the display's other handles, without moving the focus again.
    toFront(false);
    KelControl::focusGained(cause);
}

void KelSketchControl::updatePainterData()
{
    // The exchange stands first so that the dirty flag is consumed even while typed text forces a
    // rebuild on every update.
    if (mTextDirty.exchange(false) || mTypedText.isNotEmpty())
        updateValueText();
    juce::String tooltip = juce::String::fromUTF8(mTraits.name);
    if (mValueInTooltip)
    {
        const int index = int(mParameterIndex);
        const float plain = snapToStep(index, StepClass::fine, normalisedToPlain(index, mValue.load()));
        tooltip << ": " << mParameter->getTextWithUnit(0, plain);
    }
    if (tooltip != storedTooltip)
        storedTooltip = tooltip;
}

void KelSketchControl::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    if (hidden.load())
        return;
    // Runs before the rectangle test and outside the rotation and clip below, so the display's own
    // drawing appears even when there is no value rectangle.
    if (drawFunction)
        drawFunction(canvas, *this);
    const SkRect r = valueRect.load();
    if (!(r.width() > 0 && r.height() > 0))
        return;
    canvas->save();
    if (rotation != 0)
        canvas->rotate(rotation * 180.0f / float(M_PI), r.centerX(), r.centerY());
    // Clipping after the rotation makes the clip turn with the text; the other order would cut a
    // rotated text along an upright rectangle.
    canvas->clipRRect(SkRRect::MakeRectXY(r, cornerRadius, cornerRadius), true);
    if (data.text != nullptr)
    {
        // A 40 by 22 rectangle gives each line a 32 by 20 box, inset 4 from the left. The two
        // lines start 11.5 apart, the first 3 above the top edge.
        const float w = std::max(0.0f, r.width() - 8), h = std::max(0.0f, r.height() - 2);
        drawTextBlock(data.text->first, r.x() + 4, r.y() - 3, w, h, 1.0f, canvas);
        drawTextBlock(data.text->second, r.x() + 4, r.y() + 8.5f, w, h, 1.0f, canvas);
    }
    canvas->restore();
}
