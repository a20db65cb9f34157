// Input, tooltip and popup list of KelIndexedControl; its drawing is in
// KelIndexedControlPainter.cpp.
#include "KelIndexedControl.h"

#include "KelPopupMenu.h"
#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "ParameterTexts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int listArrowKind = 13;         // wider arrow hit areas
constexpr int tapKind = 2;                // a press anywhere (style 0) or inside its shape steps up
constexpr int switchStyle = 5, fieldStyle = 0, unitSwitch = 2;
constexpr int64_t heldPulseMs = 250;      // a press or key held this long pulses on release
constexpr int64_t listDoubleClickMs = 500; // a list closed this soon after its press resets
constexpr int listTextColourId = 0x3000005;
constexpr int menuItemHeight = 22;

bool isArrow(int code)
{
    return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey
           || code == juce::KeyPress::rightKey;
}

// The list shows drawings in the menu's text colour, whatever colours they were made in.
KeDrawingData::Drawing recoloured(KeDrawingData::Drawing drawing, SkColor colour)
{
    for (KeDrawingData::Element& e : drawing.elements)
    {
        // An element with neither a visible fill nor a shader is left unfilled, or shapes that are
        // only outlined would turn solid. The shader is dropped so that the plain colour is what
        // fills the shape.
        if (SkColorGetA(e.fillColour) != 0 || e.fillShader != nullptr)
        {
            e.fillColour = colour;
            e.fillShader = nullptr;
        }
        if (e.stroke)
            e.stroke->colour = colour;
    }
    return drawing;
}
} // namespace

// An index above numControlParameters is lowered to it before the traits are looked up.
KelIndexedControl::KelIndexedControl(juce::KelAudioParameter* parameter, unsigned index)
    : KelIndexedControl(parameter, controlTraits(int(std::min(index, unsigned(numControlParameters)))))
{
}

// Sets up the geometry, focus ring, popup anchor and painter from the traits. Momentary controls
// get no value entry, since they return to their default on release.
KelIndexedControl::KelIndexedControl(juce::KelAudioParameter* parameter, const ControlTraits& traits)
    : KelControl(parameter, traits,
                 Options{traits.momentary ? EntryMode::none : EntryMode::choice, true, false, true, true},
                 tapOptionsFor(unsigned(traits.index)))
{
    const unsigned index = mParameterIndex;
    const RectSpec& v = mTraits.valueArea;
    const float h = mTraits.bounds.height;
    mLabelArea = {v.x, v.y, v.width, v.height};
    // Each arrow area runs from the control's side to e units inside the value area. With v.x 20,
    // width 60 and e 12, decrement covers 0 to 32 and increment 68 to 100. The increment area
    // reuses v.x as its right margin, so it reaches the control's edge only if both side margins
    // are equal.
    const float e = mTraits.controlKind == listArrowKind ? 22.0f : 12.0f;
    mDecrementArea = {0, 0, v.x + e, h};
    mIncrementArea = {v.x + v.width - e, 0, v.x + e, h};

    const ParameterSpec& spec = parameterSpec(int(index));
    KelFocusRing::Data& ring = *focusData;
    if (mTraits.visualStyle == switchStyle)
        ring.margin = 0;
    else if (mTraits.visualStyle == fieldStyle && mTraits.unitType == unitSwitch)
        ring.margin = 1;
    else if (h - v.height < 10)
        ring.margin = 2;
    ring.x = v.x;
    ring.y = v.y;
    ring.width = v.width;
    ring.height = v.height;
    ring.cornerRadius = spec.cornerRadius;
    ring.visible = true;

    // The anchor is never shown; it only supplies the screen area the list opens against, 6 units
    // taller than the value area above and below. The max calls keep its size from going negative.
    mPopupAnchor.setBounds(int(v.x), int(v.y - 6), int(std::max(v.width, 0.0f)), int(std::max(v.height + 12, 0.0f)));
    mPopupAnchor.setVisible(false);
    addChildComponent(mPopupAnchor);

    // mPainterRef keeps the ControlPainter type, which setArrowHover needs to reach mArrowHover.
    // The animation times are set before the painter is installed.
    mPainterRef = std::make_shared<ControlPainter>(mTraits, mValue.load(),
                                                   SkRect::MakeXYWH(v.x, v.y, v.width, v.height));
    mPainterRef->animation(Painter::valueAnimation).setTimeConstant(valueChangeMs);
    mPainterRef->animation(pulseAnimation).setTimeConstant(pulseMs);
    mPainterRef->animation(arrowAnimation).setTimeConstant(arrowHighlightMs);
    replacePainter(mPainterRef);
    settleNewKind();
}

KelIndexedControl::~KelIndexedControl() = default;

// The conversion truncates, so a plain value of 2.9 gives index 2.
int KelIndexedControl::valueIndex() const { return int(getPlainValue()); }

// valueMenuFinished subtracts mMouseDownTime from this, so both must count milliseconds on the
// same clock.
int64_t KelIndexedControl::wallClockMs() const { return juce::Time::currentTimeMillis(); }

// Hover is 0 for none, 1 for decrement and 2 for increment. exchange() stores the new state and
// returns the old one, so the animation starts only on a real change and not at every mouse move.
void KelIndexedControl::setArrowHover(int hover)
{
    if (mPainterRef->mArrowHover.exchange(hover) != hover)
        mPainter->animation(arrowAnimation).start();
}

// --- pointer

void KelIndexedControl::mouseMove(const juce::MouseEvent& event)
{
    const juce::Point<float> p = event.position;
    // Increment is tested first, so it wins where a narrow value area makes the two arrow areas
    // overlap.
    if (hasArrows())
        setArrowHover(mIncrementArea.contains(p) ? 2 : mDecrementArea.contains(p) ? 1 : 0);
    // The tooltip depends on whether the pointer is over the label, so it is rebuilt only when
    // that changes.
    const bool overLabel = mLabelArea.contains(p);
    if (overLabel != mLabelHovered)
    {
        mLabelHovered = overLabel;
        updateTooltip(float(valueIndex()));
    }
    KelControl::mouseMove(event);
}

void KelIndexedControl::mouseExit(const juce::MouseEvent& event)
{
    if (mLabelHovered)
    {
        mLabelHovered = false;
        updateTooltip(float(valueIndex()));
    }
    setArrowHover(0);
    KelControl::mouseExit(event);
}

// Opens a pointer gesture that stays open while the button is held; mouseUp closes it.
void KelIndexedControl::stepUp(int modifiers)
{
    beginGesture(juce::KelAudioParameter::pointerGesture);
    incrementValue(modifiers);
}

void KelIndexedControl::stepDown(int modifiers)
{
    beginGesture(juce::KelAudioParameter::pointerGesture);
    decrementValue(modifiers);
}

// The two handlers get the press first, and if either takes it, no step is made and no list opens.
void KelIndexedControl::mouseDown(const juce::MouseEvent& event)
{
    if (handlePress(event) || handleModifierClick(keyModifiersOf(event.mods.getRawFlags())))
        return;
    pressValue(event);
}

// Chooses between stepping and opening the list. Without arrows, the halves test at the end
// decides, using a truncated midpoint: a label at x 10 with width 45 has its middle at 32.5, cut
// to 32, so pixel 33 steps up and pixel 32 steps down.
void KelIndexedControl::pressValue(const juce::MouseEvent& event)
{
    const int modifiers = keyModifiersOf(event.mods.getRawFlags());
    const juce::Point<float> p = event.position;
    const juce::Point<int> pixel = event.getPosition();
    if (mTraits.controlKind == tapKind)
    {
        if (mTraits.visualStyle == fieldStyle)
        {
            stepUp(modifiers);
            return;
        }
        const float r = parameterSpec(int(mParameterIndex)).cornerRadius;
        juce::Path shape;
        // The rounded shape excludes the label's corners. A press outside it is not dropped but
        // goes on to the halves test below.
        shape.addRoundedRectangle(mLabelArea, r);
        if (shape.contains(pixel.toFloat(), 1.0f))
        {
            stepUp(modifiers);
            return;
        }
    }
    else if (hasArrows())
    {
        // A press between the arrows opens the list without starting a gesture; the choice opens
        // its own later.
        if (mIncrementArea.contains(p))
            stepUp(modifiers);
        else if (mDecrementArea.contains(p))
            stepDown(modifiers);
        else
        {
            setArrowHover(0);
            showValueMenu();
        }
        return;
    }
    // The right half of the value area steps forward, the left half back.
    if (float(pixel.x) > std::trunc(mLabelArea.getX() + mLabelArea.getWidth() * 0.5f))
        stepUp(modifiers);
    else
        stepDown(modifiers);
}

void KelIndexedControl::mouseUp(const juce::MouseEvent& event)
{
    if (!mMouseIsDown)
        return;
    if (mTraits.momentary && !event.mods.isShiftDown())
    {
        // The limit is exclusive: a hold of exactly 250 ms does not pulse, 251 ms does.
        if (event.eventTime.toMilliseconds() - mMouseDownTime > heldPulseMs)
            mPainter->animation(pulseAnimation).start();
        // The return to the default comes before endGesture, so press and release form one
        // gesture. Holding Shift at release keeps the pressed value.
        setParameterValue(getDefaultNormalised());
    }
    // The count is checked because a press that opened the list, for one, began no gesture to end.
    if (mParameter->mGestureCounts.at(juce::KelAudioParameter::pointerGesture) > 0)
        endGesture(juce::KelAudioParameter::pointerGesture);
    KelControl::mouseUp(event);
}

// --- keys

bool KelIndexedControl::keyDown(const HeldKey& held)
{
    // Only Return with no typed text is handled here. Once something is typed, Return goes to the
    // base class with the other keys.
    if (held.key.getKeyCode() != juce::KeyPress::returnKey || mTypedText.isNotEmpty()
        || (mOptions.entryMode != EntryMode::none && mOptions.entryMode != EntryMode::choice))
        return KelControl::keyDown(held);
    // With just two values a list would add nothing, so Return steps at once. The gesture it
    // begins is ended in keyUp.
    if (!hasArrows() && parameterSpec(int(mParameterIndex)).stepCount == 2.0f)
    {
        beginGesture(juce::KelAudioParameter::keyboardGesture);
        incrementValue(0);
    }
    else if (mOpenPopups < 1)
    {
        showValueMenu();
    }
    return true;
}

// Finishes what a key press began: a momentary value goes back to its default, unless Shift is
// held, while the gesture is still open, and only then does the gesture end.
bool KelIndexedControl::keyUp(const HeldKey& held)
{
    if (mParameter->mGestureCounts.at(juce::KelAudioParameter::keyboardGesture) > 0)
    {
        if (mTraits.momentary && !held.key.getModifiers().isShiftDown())
            setParameterValue(getDefaultNormalised());
        endGesture(juce::KelAudioParameter::keyboardGesture);
        if (held.eventTime - held.pressTime > heldPulseMs)
            mPainter->animation(pulseAnimation).start();
        return true;
    }
    // An arrow release counts as handled even when no gesture is open.
    return isArrow(held.key.getKeyCode());
}

void KelIndexedControl::arrowKeyDown(const HeldKey& held)
{
    // Auto-repeat sends many key-downs but one key-up, so only the first may begin a gesture;
    // otherwise the single endGesture in keyUp would leave some open.
    if (!held.isRepeat)
        beginGesture(juce::KelAudioParameter::keyboardGesture);
    const int code = held.key.getKeyCode();
    const int modifiers = keyModifiersOf(held.key.getModifiers().getRawFlags());
    // The list shows its first value on top: up and left go toward it.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        decrementValue(modifiers);
    else
        incrementValue(modifiers);
}

// --- value

float KelIndexedControl::incrementValue(int modifiers)
{
    // The base class does the step; the pulse starts whether or not the value moved, for example
    // at the end of the range.
    const float v = KelControl::incrementValue(modifiers);
    mPainter->animation(pulseAnimation).start();
    return v;
}

float KelIndexedControl::decrementValue(int modifiers)
{
    const float v = KelControl::decrementValue(modifiers);
    mPainter->animation(pulseAnimation).start();
    return v;
}

// An open list shows the old tick, so it is replaced by a newly built one when the value changes.
void KelIndexedControl::valueChanged()
{
    updateTooltip(float(valueIndex()));
    if (mOpenPopups > 0)
        showValueMenu();
}

void KelIndexedControl::updateTooltip(float x)
{
    // The long text of the value is used only while the label is hovered and x lies within the
    // list; otherwise the tooltip is the control's name. The range check comes before the cast to
    // size_t, which a negative x would break.
    const std::vector<std::string>& longTexts = parameterSpec(int(mParameterIndex)).longValueTexts;
    const juce::String text = mLabelHovered && x >= 0 && x < float(longTexts.size())
                                  ? juce::String::fromUTF8(longTexts[size_t(x)].c_str())
                                  : juce::String::fromUTF8(mTraits.name);
    if (text != storedTooltip)
        storedTooltip = text;
}

// --- popup list

void KelIndexedControl::showValueMenu()
{
    const int current = valueIndex();
    const int language = mPainter->staging.language, theme = mPainter->staging.theme;
    const int index = int(mParameterIndex);
    const ParameterSpec& spec = parameterSpec(index);
    const std::shared_ptr<KeDrawingData> drawings = KeDrawingData::getShared();
    const SkColor listColour = scaffold->findColour(listTextColourId);

    juce::PopupMenu menu;
    // maxValue is included, so a maximum of 3 gives up to four items.
    for (int i = 0; float(i) <= spec.maxValue; ++i)
    {
        // Values marked in mDisallowedInts are left out entirely, while those that only fail
        // isValueAllowed stay in the list but are disabled.
        if (mParameter->mHasDisallowedInts && size_t(i) < mParameter->mDisallowedInts.size()
            && mParameter->mDisallowedInts[size_t(i)])
            continue;
        const bool enabled = mParameter->isValueAllowed(float(i));
        const KeDrawingData::Drawing drawing = loadValueDrawing(*drawings, index, i, language, theme);
        // A value without a drawing, or a parameter without this flag, is listed as text instead.
        if (!drawing.elements.empty() && spec.valueFieldFlag)
        {
            juce::PopupMenu::Item item;
            // Ids are the value plus one because JUCE reports 0 when a menu closes with nothing
            // chosen; value 0 therefore has id 1. valueMenuFinished takes the one off again.
            item.itemID = i + 1;
            item.isEnabled = enabled;
            item.isTicked = i == current;
            const KeDrawingData::Drawing shown = recoloured(drawing, listColour);
            // The item holds the component through a reference-counted pointer, so it needs no
            // delete here.
            item.customComponent = new KelDrawableCustomComponent(item, shown, shown);
            menu.addItem(std::move(item));
        }
        else
        {
            menu.addItem(i + 1, parameterValueText(index, true, language, false, float(i)).text, enabled,
                         i == current);
        }
    }

    // An earlier list is closed before the new one opens, but it still reports to
    // valueMenuFinished. That is why open lists are counted and a single flag would not do.
    juce::PopupMenu::dismissAllActiveMenus();
    mPopupOpen = true;
    popupStateChanged.emit(true);
    const RectSpec& v = mTraits.valueArea;
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(this)
                             .withTargetScreenArea(mPopupAnchor.getScreenBounds())
                             .withItemThatMustBeVisible(0)
                             .withMinimumWidth(int(v.width))
                             .withMaximumNumColumns(1)
                             .withStandardItemHeight(menuItemHeight)
                             .withInitiallySelectedItem(current + 1);
    presentMenu(menu, options);
    // showMenuAsync returns before a choice is made, so the new list is counted before its own
    // callback runs.
    ++mOpenPopups;
    mNeedsRefresh = true;
}

void KelIndexedControl::presentMenu(juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    menu.showMenuAsync(options, juce::ModalCallbackFunction::forComponent(valueMenuFinished, this));
}

void KelIndexedControl::valueMenuFinished(int result, KelIndexedControl* control)
{
    // forComponent passes null if the control was deleted while its list was open.
    if (control == nullptr)
        return;
    KelIndexedControl& c = *control;
    KelPopupMenu::regainWindowFocus(c);
    if (result > 0)
    {
        // Item 3 sets plain value 2. withGesture wraps the change, since the press that opened the
        // list left no gesture open.
        c.withGesture(juce::KelAudioParameter::pointerGesture, [&] { c.setPlainValue(false, float(result - 1)); });
    }
    else if (c.mOpenPopups <= 1 && c.wallClockMs() - c.mMouseDownTime < listDoubleClickMs
             && c.doubleClickKeyEntry() == 0)
    {
        // A list replaced by a newer one also ends with nothing chosen; only the newest counts.
        // Otherwise the press that opened the list was the first half of a double-click.
        c.withGesture(juce::KelAudioParameter::pointerGesture,
                      [&] { c.setParameterValue(c.getDefaultNormalised()); });
    }
    // The count drops only after the test above, which needs it to still include the list that is
    // closing. While another list remains, mPopupOpen stays set and no closing signal is sent.
    if (c.mOpenPopups > 0)
    {
        --c.mOpenPopups;
        if (c.mOpenPopups > 0)
        {
            c.mNeedsRefresh = true;
            return;
        }
    }
    // Reached only when the last list has closed, so listeners get one false even if several lists
    // replaced each other.
    c.mPopupOpen = false;
    c.popupStateChanged.emit(false);
    c.mNeedsRefresh = true;
}
