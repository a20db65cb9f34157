/*
 * Keeps two slider handles and the band between them in step. Thumb moves, presses and focus loss
 * only set mDirty; refresh takes that flag, updates both handles, measures the band from their
 * thumb centres and passes the result to the painter and the focus ring. Arrow keys go to both
 * handles, while Tab and backquote move the focus through the traverser made here. The handles
 * must exist before the painter and the first refresh, because refresh reads both and writes into
 * the painter's data.
 */
#include "KelRangeControl.h"

#include "KeDrawingJSON.h"
#include "ParameterTable.h"
#include "ProductConstants.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace juce
{
namespace
{
// roleGap is the band's full height in refresh, half of it on each side of the value area's centre
// line.
constexpr float rangeRingMargin = 2.5f, roleGap = 11.0f;
constexpr int noLanguage = 12;
constexpr juce_wchar backquote = 0x60;

bool isArrow(int code)
{
    return code == KeyPress::upKey || code == KeyPress::downKey || code == KeyPress::leftKey
           || code == KeyPress::rightKey;
}

SkPaint strokePaint(SkColor colour, float width)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(width);
    paint.setColor(colour);
    return paint;
}
} // namespace

// Returns null for a handle that can't take the focus now, so the traverser never names a disabled
// one.
Component* KelRangeControl::KelKeyboardFocusTraverser::usable(KelSlider& handle)
{
    return handle.getWantsKeyboardFocus() && handle.isEnabled() && !handle.isDisabled() ? &handle : nullptr;
}

KelRangeControl::KelRangeControl(KelAudioParameter* firstParameter, unsigned firstIndex,
                                 KelAudioParameter* secondParameter, unsigned secondIndex)
{
    focusData->focusId = int32_t(firstIndex);
    mFirst = std::make_shared<KelSlider>(firstParameter, firstIndex, SliderTrack::lowerHandle,
                                         unsigned(parameterSpec(int(firstIndex)).controlExtent));
    mSecond = std::make_shared<KelSlider>(secondParameter, secondIndex, SliderTrack::upperHandle,
                                          unsigned(parameterSpec(int(secondIndex)).controlExtent));
    // Paired with the removal in the destructor. The focus id and the key repeat rule come from
    // the first handle alone.
    addKeyListener(this);
    swallowRepeats = mFirst->options().swallowKeyRepeats;
    focusData->margin = rangeRingMargin;
    addAndMakeVisible(*mFirst);
    addAndMakeVisible(*mSecond);

    for (KelSlider* handle : {mFirst.get(), mSecond.get()})
    {
        // A moved thumb changes the band, so it only marks the control dirty and the next refresh
        // measures both thumbs again.
        handle->thumbMoved.connect(&KelRangeControl::markDirty, this);
        handle->enablementSignal.connect(&KelRangeControl::updateClickInterception, this);
        // A press on the band reaches both handles, which drag from where they are.
        addMouseListener(handle, false);
    }
    // The signal reports later changes only, so the starting state is applied by hand.
    updateClickInterception();
    setWantsKeyboardFocus(true);

    mPainter = std::make_shared<Painter>(int(firstIndex));
    setPainter(mPainter);
    // Forced, so the painter and the focus ring have data before any event arrives. It has to
    // follow the creation of mPainter, which it writes to.
    refresh(true);
}

KelRangeControl::~KelRangeControl()
{
    // The handles are members and are released before the Component base is destroyed, so its
    // listener list must let go of them first.
    removeKeyListener(this);
    removeMouseListener(mFirst.get());
    removeMouseListener(mSecond.get());
}

void KelRangeControl::updateClickInterception()
{
    // One disabled handle blocks clicks on the band and on both handles, since the second argument
    // covers the children.
    const bool takesClicks = mFirst->isEnabled() && mSecond->isEnabled();
    setInterceptsMouseClicks(takesClicks, takesClicks);
}

void KelRangeControl::resized()
{
    // The first handle gets everything above the centre line and the second the rest. With a value
    // area at y 10 and height 41 the centre is 30.5, cut to 30. The max calls keep a control
    // shorter than that from giving a negative height.
    const RectSpec& a = mFirst->traits().valueArea;
    const int centre = int(a.y + a.height / 2);
    mFirst->setBounds(0, 0, getWidth(), std::max(0, centre));
    mSecond->setBounds(0, centre, getWidth(), std::max(0, getHeight() - centre));
}

bool KelRangeControl::refresh(bool force)
{
    // Cleared before the work, so a change flagged while refresh runs is kept for the next call.
    const bool dirty = mDirty.exchange(false);
    // While the control itself has the focus, each refresh is a full one and returns true.
    force = force || hasKeyboardFocus(false);
    // Both results are stored before they are combined; a direct || would skip the second handle
    // whenever the first had changed.
    const bool firstChanged = mFirst->refresh(force);
    const bool secondChanged = mSecond->refresh(force);
    const bool changed = firstChanged || secondChanged || force || dirty;
    if (changed)
    {
        const Point<float> a = mFirst->getThumbCentreInParent(), b = mSecond->getThumbCentreInParent();
        const RectSpec& area = mFirst->traits().valueArea;
        // For a value area at y 0 and height 40 the centre is 20, so the band runs from 14.5 to
        // 25.5.
        const float top = area.y + area.height / 2 - roleGap / 2, bottom = top + roleGap;
        const uint32_t accent = accentArgb(mFirst->traits(), mFirst->painter().staging.theme);
        {
            auto d = mPainter->data.write();
            d->firstCentre[0] = a.x;
            d->firstCentre[1] = a.y;
            d->secondCentre[0] = b.x;
            d->secondCentre[1] = b.y;
            d->band[0] = a.x;
            d->band[1] = top;
            d->band[2] = b.x;
            d->band[3] = bottom;
            d->colour = accent;
        }
        KelFocusRing::Data& ring = *focusData;
        // The ring needs a positive width. When the thumbs meet or cross it is hidden, while the
        // painter still draws the band.
        if (b.x > a.x)
        {
            ring.x = a.x;
            ring.y = top - (ring.shape == 1 || ring.shape == 3 ? 1.0f : 0.0f);
            ring.width = b.x - a.x;
            ring.height = roleGap;
            ring.cornerRadius = 0;
            ring.colour[0] = float(accent >> 16 & 0xff) / 255.0f;
            ring.colour[1] = float(accent >> 8 & 0xff) / 255.0f;
            ring.colour[2] = float(accent & 0xff) / 255.0f;
            ring.colour[3] = 1.0f;
            ring.visible = true;
        }
        else
        {
            ring.visible = false;
        }
    }
    // A full fade leaves 0.4 opacity, which is 102 of 255. Comparing in 8-bit steps avoids setting
    // the alpha again for differences too small to show.
    const float opacity = 1.0f - 0.6f * mFirst->painter().staging.fade;
    const auto alpha8 = uint8_t(std::clamp(std::nearbyint(opacity * 255.0f), 0.0f, 255.0f));
    if (uint8_t(std::nearbyint(getAlpha() * 255.0f)) != alpha8)
        setAlpha(float(alpha8) / 255.0f);
    scaffold->markDirty();
    return changed;
}

void KelRangeControl::mouseDown(const MouseEvent& event)
{
    // The right button opens the parameter menu in the editor.
    if (event.mods.isPopupMenu())
    {
        if (Component* parent = getParentComponent())
            parent->mouseDown(event.getEventRelativeTo(parent));
        return;
    }
    // Only the change from released to pressed marks the control dirty. A popup press has already
    // returned above, so its release finds mPressed false and does nothing.
    if (!mPressed.exchange(true))
        mDirty = true;
}

void KelRangeControl::mouseUp(const MouseEvent&)
{
    if (mPressed.exchange(false))
        mDirty = true;
}

void KelRangeControl::giveFocusToEditor()
{
    // If the editor can't take the focus, whichever component holds it gives it up, so the keys
    // don't stay here.
    auto* editor = findParentComponentOfClass<AudioProcessorEditor>();
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (Component* focused = Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

bool KelRangeControl::keyDown(const HeldKey& held)
{
    const int code = held.key.getKeyCode();
    if (code == KeyPress::escapeKey)
    {
        giveFocusToEditor();
        return true;
    }
    if (isArrow(code))
    {
        // Both handles get the same key, and it counts as used whatever they do with it.
        mFirst->arrowKeyDown(held);
        mSecond->arrowKeyDown(held);
        return true;
    }
    if (code == KeyPress::tabKey)
    {
        // Only Shift alone goes backwards; Tab with any other set of modifiers goes forwards. The
        // traverser then answers with the second handle for forwards and the first for backwards.
        moveKeyboardFocusToSibling(held.key.getModifiers().withoutMouseButtons()
                                   != ModifierKeys(ModifierKeys::shiftModifier));
        return true;
    }
    if (held.key.getTextCharacter() == backquote)
    {
        moveKeyboardFocusToSibling(false);
        return true;
    }
    return false;
}

bool KelRangeControl::keyUp(const HeldKey& held)
{
    // Both handles must hear the release, so the calls come before the ||, which could otherwise
    // leave the second one holding the key.
    const bool first = mFirst->keyUp(held);
    const bool second = mSecond->keyUp(held);
    return first || second;
}

void KelRangeControl::focusGained(FocusChangeType cause)
{
    // Focus given by code is passed on to the editor; focus from a click or the Tab key stays.
    if (cause == focusChangedDirectly)
        giveFocusToEditor();
}

void KelRangeControl::focusLost(FocusChangeType)
{
    // Key releases go elsewhere once the focus is gone, so held keys are ended here. The dirty
    // flag brings one more refresh, as the focus no longer forces it.
    releaseAllKeys();
    mDirty = true;
}

std::unique_ptr<ComponentTraverser> KelRangeControl::createKeyboardFocusTraverser()
{
    // The handles' traverser applies only while the control itself has the focus. With the focus
    // on a handle the parent's order is used, so Tab can leave the control.
    if (hasKeyboardFocus(false))
        return std::make_unique<KelKeyboardFocusTraverser>(*mFirst, *mSecond);
    if (Component* parent = getParentComponent())
        return parent->createKeyboardFocusTraverser();
    return Component::createKeyboardFocusTraverser();
}

void KelRangeControl::Painter::paint(SkCanvas* canvas)
{
    // Nothing is drawn until the message thread has delivered data.
    const Data* fresh = data.read();
    if (fresh == nullptr)
        return;
    const Data d = *fresh;

    // The first parameter's background and labels, as drawn before any language or theme is known.
    if (!mDrawingsLoaded)
    {
        // Set before the attempt, so the lookup runs once per painter, even when there is no
        // document.
        mDrawingsLoaded = true;
        const std::shared_ptr<KeDrawingData> drawings = KeDrawingData::getShared();
        if (const KeDrawingJSON::Document document = drawings->drawingJSON->document())
        {
            const std::string index = std::to_string(mParameterIndex);
            mBackground = drawings->makeDrawing(drawingEntry(*document, {"param-bgs", index}), "default", {});
            mLabels = drawings->makeDrawing(
                drawingEntry(*document, {"param-labels", index, languageCode(noLanguage)}), "default", {});
        }
    }
    mBackground.draw(canvas);
    mLabels.draw(canvas);

    const Colour accent = Colour(d.colour).withAlpha(uint8(0xff));
    const SkRect band = SkRect::MakeLTRB(d.band[0], d.band[1], d.band[2], d.band[3]);
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(accent.overlaidWith(Colour(0x80ffffffu)).withAlpha(uint8(0x40)).getARGB());
    // Crossed thumbs give a left edge beyond the right one; sorting makes that a valid rectangle.
    canvas->drawRect(band.makeSorted(), fill);

    // A stroke width of 0 is Skia's hairline, one pixel wide at any scale.
    const SkPaint edges = strokePaint(accent.overlaidWith(Colour(0x40ffffffu)).withAlpha(uint8(0x59)).getARGB(), 0);
    canvas->drawLine(band.left(), band.top(), band.right(), band.top(), edges);
    canvas->drawLine(band.left(), band.bottom(), band.right(), band.bottom(), edges);

    const SkPaint connectors = strokePaint(accent.overlaidWith(Colour(0x59808080u)).withAlpha(uint8(0xff)).getARGB(), 2);
    // The band's ends share their x with the thumb centres, so both connectors are vertical. The
    // first starts at the bottom edge and the second at the top edge.
    canvas->drawLine(band.left(), band.bottom() + 0.5f, d.firstCentre[0], d.firstCentre[1], connectors);
    canvas->drawLine(band.right(), band.top() - 0.5f, d.secondCentre[0], d.secondCentre[1], connectors);
}
} // namespace juce
