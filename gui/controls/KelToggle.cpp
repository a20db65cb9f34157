// Input and state of KelToggle; its drawing is in KelTogglePainter.cpp.
#include "KelToggle.h"

#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "ProductConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float glideMs = 75.0f;
constexpr float switchKnobInset = 2.25f;
constexpr int64_t focusClickWindowMs = 51;  // a click that just took the focus does not toggle
constexpr int choiceKind = 8;               // outlines its value grown by 1 px

bool isArrowKey(int code)
{
    return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey
           || code == juce::KeyPress::rightKey;
}

// Moves the rectangles from editor to control coordinates: x 120 in a control at 100 becomes 20.
// Their order is kept, because a rectangle's index is also the value it stands for.
std::vector<SkRect> localRects(const std::vector<RectSpec>& rects, const RectSpec& position)
{
    std::vector<SkRect> local;
    local.reserve(rects.size());
    for (const RectSpec& r : rects)
        local.push_back(SkRect::MakeXYWH(r.x - position.x, r.y - position.y, r.width, r.height));
    return local;
}

// Whether the switch sits against the outer edge of the controls' area, on
// its control's side that meets that edge: the bass and treble switches, whose
// groups already mirror each other across their shared divider.
bool atOuterEdge(const std::vector<SkRect>& rects, const RectSpec& bounds)
{
    if (rects.empty())
        return false;
    // The first rectangle stands for the whole switch. In a control 100 wide, a centre at 30 is in
    // the left half, so only the control's left edge is compared with the area's left edge.
    const bool leftHalf = rects.front().centerX() < bounds.width / 2;
    return leftHalf ? bounds.x <= mainAreaBounds.x : bounds.x + bounds.width >= mainAreaBounds.x + mainAreaBounds.width;
}

// The rectangles where a right-to-left language reads the switch: mirrored
// down the middle of the control (to where its label starts), except a switch
// at the area's outer edge, which keeps its place so that mirroring does not
// bring it against its neighbour's across the divider.
std::vector<SkRect> mirroredRects(const std::vector<SkRect>& rects, const RectSpec& bounds)
{
    if (atOuterEdge(rects, bounds))
        return rects;
    const float width = bounds.width;
    std::vector<SkRect> mirrored;
    mirrored.reserve(rects.size());
    // In a control 100 wide, a rectangle from 10 to 30 lands at 70 to 90. The order of the list
    // stays the same, so index i still means value i after mirroring.
    for (const SkRect& r : rects)
        mirrored.push_back(SkRect::MakeXYWH(width - r.right(), r.y(), r.width(), r.height()));
    return mirrored;
}

// Moves the corner by one and adds two to each size, which keeps the centre. A negative size is
// held at 0.
SkRect grownByOne(const SkRect& r)
{
    return SkRect::MakeXYWH(r.x() - 1, r.y() - 1, std::max(0.0f, r.width() + 2), std::max(0.0f, r.height() + 2));
}
} // namespace

// The initialisers depend on one another: the base must have filled mTraits before the rectangles
// are made local, and mStateRects must exist before it is mirrored. Members are initialised in the
// order of their declaration, so keep mStateRects declared ahead of mMirroredRects.
KelToggle::KelToggle(juce::KelAudioParameter* parameter, unsigned index, std::vector<RectSpec> stateRects)
    : KelControl(parameter, index, Options{EntryMode::choice, false, true, false, true}, tapOptionsFor(index)),
      mStateRects(localRects(stateRects, mTraits.bounds)),
      mMirroredRects(mirroredRects(mStateRects, mTraits.bounds))
{
    // Drawn switches get a finer dashed outline than value drawings.
    if (!hasStateDrawings())
    {
        focusData->dashLength = 3;
        focusData->gapLength = 2;
        focusData->margin = 2;
    }

    // The painter stores references to the two lists, so it must be given the members. The
    // argument stateRects is gone when the constructor returns, and it is still in editor
    // coordinates.
    mTogglePainter = std::make_shared<ControlPainter>(mTraits, mValue.load(), mStateRects, mMirroredRects,
                                                      parameterSpec(int(index)).cornerRadius);
    ControlAnimation& glide = mTogglePainter->animation(Painter::valueAnimation);
    glide.setTimeConstant(glideMs);
    // The first update places the selection on its value; later changes glide.
    glide.jump = true;
    glide.start();
    replacePainter(mTogglePainter);
    settleNewKind();
}

int KelToggle::valueCount() const { return int(parameterSpec(int(mParameterIndex)).stepCount); }

// The side is chosen at each call from the current language, so hit tests, arrow keys and the
// drawn selection all work on the same list.
const std::vector<SkRect>& KelToggle::stateRects() const
{
    return languageRunsRightToLeft(mPainter->staging.language) ? mMirroredRects : mStateRects;
}

void KelToggle::setLanguage(int32_t language, int32_t theme, bool hoverMarkers)
{
    // Read before the base call, so that the comparison below sees the old direction even after
    // the new language has been stored.
    const bool wasMirrored = languageRunsRightToLeft(mPainter->staging.language);
    KelControl::setLanguage(language, theme, hoverMarkers);
    if (languageRunsRightToLeft(language) == wasMirrored)
        return;
    // The selection is placed on the other side directly. Without the jump it would slide across
    // the whole control.
    ControlAnimation& glide = mPainter->animation(Painter::valueAnimation);
    glide.jump = true;
    glide.start();
    refresh(true);
}

int KelToggle::stateAt(juce::Point<float> point) const
{
    const std::vector<SkRect>& rects = stateRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point.x, point.y))
            return int(i);
    return -1;
}

void KelToggle::advance()
{
    const int index = int(mParameterIndex);
    const float p = getPlainValue();
    float next = p + stepRatio(index, StepClass::normal, p).value();
    const ParameterSpec& spec = parameterSpec(index);
    // Going past the maximum returns to the minimum: with a step of 1 and a range of 0 to 2 the
    // values run 0, 1, 2, 0. With two values this makes the step a toggle.
    if (next > spec.maxValue)
        next = spec.minValue;
    setPlainValue(false, next);
}

void KelToggle::selectStateAt(juce::Point<float> point)
{
    const int i = stateAt(point);
    // The index is used as the plain value, so a parameter's plain values must count up from 0 in
    // the order of its rectangles.
    if (i >= 0)
        setParameterValue(plainToNormalised(int(mParameterIndex), float(i)));
}

void KelToggle::mouseDown(const juce::MouseEvent& event)
{
    if (openPress(event))
        return;
    const int index = int(mParameterIndex);
    // Taken from the value at the start of the press and snapped to a step, so that rounding in
    // the normalised value cannot select the wrong rectangle when it is cut to an index.
    const float selected = snapToStep(index, StepClass::fine, normalisedToPlain(index, mDragStartValue.get()));
    if (stateRects().at(size_t(selected)).contains(event.position.x, event.position.y))
        return; // the release may advance
    // The switch style advances wherever the press falls outside the selected rectangle, even
    // between the two. Other styles need a hit on a rectangle.
    if (mTraits.visualStyle == switchStyle)
        advance();
    else
        selectStateAt(event.position);
}

void KelToggle::mouseDrag(const juce::MouseEvent& event)
{
    if (rebaseDrag(keyModifiersOf(event.mods.getRawFlags()), true, {0, 0}))
        return;
    // Over a gap nothing is hit, so the value last picked stays.
    selectStateAt(event.position);
}

void KelToggle::mouseUp(const juce::MouseEvent& event)
{
    if (!mMouseIsDown)
        return;
    // Compared with the parameter itself: a click shorter than one editor tick
    // must not see its own press change as "nothing changed".
    const bool unchanged = mDragStartValue.isValid() && mDragStartValue.get() == mParameter->getValue();
    // Toggles only for a still click on a two-value control. If the press already switched 0 to 1,
    // the start value 0 differs from 1 and the release adds nothing. If it fell on the selected
    // rectangle, both are equal and the release advances. A press 30 ms after the focus click is
    // ignored, one after 51 ms counts.
    if (valueCount() == 2 && !event.mouseWasDraggedSinceMouseDown() && unchanged
        && mMouseDownTime - mFocusClickTime >= focusClickWindowMs && stateAt(event.mouseDownPosition) >= 0)
        advance();
    KelControl::mouseUp(event);
}

void KelToggle::mouseMove(const juce::MouseEvent& event)
{
    const int i = stateAt(event.position);
    const std::vector<std::string>& texts = parameterSpec(int(mParameterIndex)).longValueTexts;
    // The list of texts may be shorter than the list of rectangles. Where there is no text or no
    // hit, the last tooltip stays.
    if (i >= 0 && size_t(i) < texts.size())
    {
        const juce::String text = juce::String::fromUTF8(texts[size_t(i)].c_str());
        if (text != storedTooltip)
            storedTooltip = text;
    }
    KelControl::mouseMove(event);
}

bool KelToggle::keyDown(const HeldKey& held)
{
    if (held.key.getKeyCode() != juce::KeyPress::returnKey)
        return KelControl::keyDown(held);
    beginGesture(juce::KelAudioParameter::keyboardGesture);
    // Return steps upwards only and wraps after the last value.
    advance();
    return true;
}

bool KelToggle::keyUp(const HeldKey& held)
{
    const int code = held.key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        endGesture(juce::KelAudioParameter::keyboardGesture);
        return true;
    }
    if (!isArrowKey(code))
        return false;
    // An arrow's release can arrive with no keyboard gesture open, for example when its press went
    // elsewhere. Ending one only while the count is above 0 keeps begin and end paired.
    if (mParameter->mGestureCounts.at(juce::KelAudioParameter::keyboardGesture) > 0)
        endGesture(juce::KelAudioParameter::keyboardGesture);
    return true;
}

void KelToggle::arrowKeyDown(const HeldKey& held)
{
    if (mTraits.controlKind == choiceKind)
    {
        KelControl::arrowKeyDown(held);
        return;
    }
    // A held key sends many repeats but a single release. Opening a gesture for each repeat would
    // leave the count above 0 afterwards.
    if (!held.isRepeat)
        beginGesture(juce::KelAudioParameter::keyboardGesture);
    // With two values either direction leads to the other one, so all four arrows toggle.
    if (valueCount() == 2)
    {
        advance();
        return;
    }

    // Spatial navigation: step toward the neighbour that lies in the arrow's direction.
    const ParameterSpec& spec = parameterSpec(int(mParameterIndex));
    const int i = int(getPlainValue());
    // At an end of the range the missing neighbour is replaced by the current value. Its distance
    // is then 0, so it never counts as lying ahead, and the lookups below stay inside the list.
    const int prev = float(i) == spec.minValue ? i : i - 1;
    const int next = float(i) == spec.maxValue ? i : i + 1;
    // These are the mirrored rectangles in a right-to-left language, so Left still moves to what
    // is seen on the left.
    const std::vector<SkRect>& rects = stateRects();
    const SkRect& here = rects.at(size_t(i));
    const SkRect& before = rects.at(size_t(prev));
    const SkRect& after = rects.at(size_t(next));
    const int code = held.key.getKeyCode();
    const bool vertical = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    const bool towardsLess = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
    // A neighbour must be more than 1 px away along the arrow's axis, so small misalignments
    // within a row or column do not count.
    auto liesAhead = [&](const SkRect& r) {
        const float d = vertical ? r.centerY() - here.centerY() : r.centerX() - here.centerX();
        return towardsLess ? d < -1.0f : d > 1.0f;
    };
    const int modifiers = keyModifiersOf(held.key.getModifiers().getRawFlags());
    const bool beforeAhead = liesAhead(before), afterAhead = liesAhead(after);
    // With centres at y 10, 30 and 50 and the middle one selected, Up finds the previous value 20
    // px above and decrements. If value 0 is at the bottom instead, the same key finds the next
    // value and increments. When neither or both lie ahead, as with Up in a horizontal row, Down
    // and Left decrement while Up and Right increment.
    if (beforeAhead != afterAhead)
    {
        if (beforeAhead)
            decrementValue(modifiers);
        else
            incrementValue(modifiers);
    }
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        decrementValue(modifiers);
    else
        incrementValue(modifiers);
}

void KelToggle::updatePainterData()
{
    const std::vector<SkRect>& rects = stateRects();
    if (rects.empty())
        return;
    SkRect target = rects.at(size_t(int(getPlainValue())));
    // The knob is drawn smaller than its rectangle: one of 20 by 20 at 10, 10 becomes 15.5 by 15.5
    // at 12.25, 12.25.
    if (mTraits.visualStyle == switchStyle)
        target = SkRect::MakeXYWH(target.x() + switchKnobInset, target.y() + switchKnobInset,
                                  std::max(0.0f, target.width() - 2 * switchKnobInset),
                                  std::max(0.0f, target.height() - 2 * switchKnobInset));

    ControlAnimation& glide = mPainter->animation(Painter::valueAnimation);
    const bool gliding = glide.active.load() && glide.progress.load() < 1.0f;
    const float c = glide.coefficient.load();
    // The coefficient is the share of the distance that remains after one update. With 0.8, a
    // position of 10 and a goal of 30 give 14, then 17.2. Once the glide is over the goal is taken
    // exactly, so no remainder is left.
    auto follow = [&](float current, float goal) { return gliding ? goal + c * (current - goal) : goal; };
    mSelection = SkRect::MakeXYWH(follow(mSelection.x(), target.x()), follow(mSelection.y(), target.y()),
                                  follow(mSelection.width(), target.width()),
                                  follow(mSelection.height(), target.height()));
    mTogglePainter->selection.store(mSelection);

    KelFocusRing::Data& ring = *focusData;
    // The ring is built from the gliding selection, not from the target, so the two move together.
    const SkRect outline = mTraits.controlKind == choiceKind ? grownByOne(mSelection) : mSelection;
    ring.x = outline.x();
    ring.y = outline.y() - (ring.shape == 1 || ring.shape == 3 ? 1.0f : 0.0f);
    ring.width = outline.width();
    ring.height = outline.height();
    ring.cornerRadius = parameterSpec(int(mParameterIndex)).cornerRadius;
    const uint32_t accent = accentArgb(mTraits, mPainter->staging.theme);
    // Splits the packed colour into fractions: 0xffff8000 gives 1, about 0.5 and 0. The accent's
    // own alpha is not used, and the ring is opaque.
    ring.colour[0] = float(accent >> 16 & 0xff) / 255.0f;
    ring.colour[1] = float(accent >> 8 & 0xff) / 255.0f;
    ring.colour[2] = float(accent & 0xff) / 255.0f;
    ring.colour[3] = 1.0f;
    ring.visible = true;
}
