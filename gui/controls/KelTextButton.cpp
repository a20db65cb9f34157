/*
 * Draws a push button and turns mouse and key input into state changes and signals. Setters write
 * drawing values through the data mover and swap the shown content through an atomic pointer, and
 * paint picks both up on a later frame. A click or the Return key runs through clickAdvance into
 * setSelectedIndex, which updates content, opacity and click handling before clicked is emitted.
 * refresh closes the loop: it reads how far the animations have come, pushes the pulse opacity,
 * emits their finished signals and marks the scaffold dirty if something changed.
 */
#include "KelTextButton.h"

#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkMatrix.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkRRect.h"
#include "effects/SkImageFilters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace juce
{
namespace
{
constexpr float flashMs = 125.0f, pulseMs = 500.0f;
constexpr int checkOutlineColourId = 0x1000205, focusedCheckOutlineColourId = 0x1000206;
constexpr int checkMarkColourId = 0x1006502;
constexpr uint32_t black = 0xff000000u;

// Puts alpha into the top byte over black, so 0x66 gives 0x66000000. Alpha has to stay within 0 to
// 255, as higher bits are shifted out.
uint32_t blackAt(uint32_t alpha)
{
    return (black & 0x00ffffffu) | (alpha << 24);
}

// The tick of a checked box, fitted to its rectangle.
SkPath checkMark(const SkRect& into)
{
    static const SkPoint points[] = {{6.338f, 4.647f}, {7.749f, 3.942f}, {9.72f, 7.884f}, {8.309f, 7.884f},
                                     {12.251f, 0.0f},  {13.662f, 0.705f}, {9.014f, 10.0f}};
    SkPath path;
    path.setFillType(SkPathFillType::kWinding);
    path.addPoly(points, 7, true);
    // The fill mode scales each axis on its own, so the tick takes the rectangle's proportions
    // rather than keeping those of the points.
    path.transform(SkMatrix::RectToRect(path.getBounds(), into, SkMatrix::kFill_ScaleToFit));
    return path;
}
} // namespace

KelTextButton::Painter::Painter()
{
    // The order is fixed: flash() returns entry 0 and pulse() entry 1, and both cast to
    // ControlAnimation without a check.
    animations.push_back(std::make_unique<ControlAnimation>(flashMs));
    animations.push_back(std::make_unique<ControlAnimation>(pulseMs));
}

void KelTextButton::Painter::paint(SkCanvas* canvas)
{
    // Without newer data the copy from an earlier frame is drawn again.
    if (const Data* newest = data.read())
        mData = *newest;
    const float w = float(mData.size[0]), h = float(mData.size[1]);

    ControlAnimation& flashing = flash();
    float bump = 0;
    // The double sine rises fast and falls slowly: progress 0 gives 0, progress 1/3 gives sin(pi /
    // 2) = 1, and progress 1 is back at 0.
    if (flashing.active.load())
        bump = std::sin(std::sin(flashing.progress.load() * MathConstants<float>::halfPi) * MathConstants<float>::pi);

    const float target = mData.selected ? 1.0f : 0.0f;
    float amount = target;
    // Each frame keeps a share of the distance left by the frame before. With target 1, a last
    // amount of 0 and a coefficient of 0.5 the amount is 0.5, then 0.75. With no flash running, or
    // at progress 1, the amount jumps to the target.
    if (flashing.active.load() && flashing.progress.load() != 1.0f)
        amount = target + flashing.coefficient.load() * (mLastAmount - target);
    mLastAmount = amount;

    if (scaffold != nullptr)
    {
        paintBackground(canvas, mData, w, h, std::clamp(amount, 0.0f, 1.0f));
        paintContent(canvas, mData, w, h, bump);
    }
    // Advancing comes after drawing, so the frame shows the progress it was entered with. It also
    // happens without a scaffold, when nothing is drawn.
    for (auto& animation : animations)
        static_cast<ControlAnimation&>(*animation).advance();
}

void KelTextButton::Painter::paintBackground(SkCanvas* canvas, const Data& d, float w, float h, float eased)
{
    const bool focused = scaffold->focusState == 1;
    Colour background = Colour(scaffold->findColour(backgroundOff)).interpolatedWith(Colour(scaffold->findColour(backgroundOn)), eased);
    Colour outline = Colour(scaffold->findColour(outlineOff)).interpolatedWith(Colour(scaffold->findColour(outlineOn)), eased);
    // Keyboard focus gets the same overlay as the mouse pointer, laid over the colours after they
    // were blended.
    if (d.hovered || focused)
    {
        background = background.overlaidWith(Colour(scaffold->findColour(backgroundHover)));
        outline = outline.overlaidWith(Colour(scaffold->findColour(outlineHover)));
    }

    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(background.getARGB());
    SkPaint stroke;
    stroke.setAntiAlias(true);
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(1);
    stroke.setColor(outline.getARGB());

    switch (d.backgroundKind)
    {
    case 3:
        canvas->drawRect(SkRect::MakeWH(w, h), fill);
        break;
    case 1:
        canvas->drawRoundRect(SkRect::MakeWH(w, h), 2, 2, fill);
        // Half a unit of inset keeps the one-unit stroke inside the button's bounds.
        if (d.outline)
            canvas->drawRoundRect(SkRect::MakeWH(w, h).makeInset(0.5f, 0.5f), 2, 2, stroke);
        break;
    case 0:
    {
        canvas->drawCircle(w / 2, h / 2, w / 2, fill);
        if (d.outline)
        {
            // The quarter unit added below keeps the ring on the centre of the disc: for w = 24
            // the radius is 11.75 and the centre 11.75 + 0.25 = 12.
            const float r = std::max(w - 0.5f, 0.0f) / 2;
            canvas->drawCircle(r + 0.25f, std::max(h - 0.5f, 0.0f) / 2 + 0.25f, r, stroke);
        }
        break;
    }
    default:
    {
        // The box follows the height up to a limit. For h = 24 the side is 15 * 1.1 = 16.5 and top
        // is 3.75; for h = 16 the side is 12 * 1.1 = 13.2 and top is 1.4. This kind leaves the
        // blended fill unused.
        const float side = std::min(15.0f, 0.75f * h) * 1.1f;
        const float top = (h - side) / 2;
        if (d.outline)
        {
            stroke.setColor(scaffold->findColour(focused ? focusedCheckOutlineColourId : checkOutlineColourId));
            stroke.setStrokeWidth(focused ? 2.0f : 1.0f);
            canvas->drawRoundRect(SkRect::MakeXYWH(0.5f, top, side, side), 2, 2, stroke);
        }
        if (d.selected)
        {
            SkPaint tick;
            tick.setAntiAlias(true);
            tick.setColor(scaffold->findColour(checkMarkColourId));
            // The tick is centred in the box: 4 units in from its left edge at 0.5 and 5 down from
            // its top. The clamps keep a very low button from giving a negative size.
            canvas->drawPath(checkMark(SkRect::MakeXYWH(4.5f, top + 5, std::max(side - 8, 0.0f),
                                                        std::max(side - 10, 0.0f))),
                             tick);
        }
        break;
    }
    }
}

void KelTextButton::Painter::paintContent(SkCanvas* canvas, const Data& d, float w, float h, float bump)
{
    // Holding a reference of its own keeps the content alive until the drawing is done, even if a
    // setter swaps in another one meanwhile.
    const std::shared_ptr<ButtonData> shown = content.load();
    if (shown == nullptr)
        return;
    const int saved = canvas->save();
    const float opacity = d.stateOpacity * d.pulseOpacity;
    // A layer fades the content as one piece and gives the shadow the finished shape to work from.
    // It is skipped when neither is needed.
    if (opacity != 1.0f || d.dropShadow)
    {
        SkPaint layer;
        layer.setAlpha(unsigned(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255)));
        if (d.dropShadow)
        {
            const float sigma = 0.57735f * 1.0f + 0.5f; // from a blur radius of 1
            layer.setImageFilter(SkImageFilters::DropShadow(0, 0, sigma, sigma, blackAt(0x2b)));
        }
        canvas->saveLayer(nullptr, &layer);
    }
    canvas->save();
    canvas->translate(d.contentOffset[0], d.contentOffset[1]);
    // The press effect: bump goes from 0 to 1 and back, so at its peak the content is larger by
    // the share in pressGrowth.
    const float growth = 1 + bump * d.pressGrowth;
    if (shown->textBlock != nullptr)
        drawTextBlock(*shown->textBlock, 0, 0, w, h, growth, canvas);
    else if (shown->drawing != nullptr)
    {
        const Rectangle<float> size = shown->drawing->getBounds();
        // Centres the drawing and scales it about its own middle. Transforms apply to the drawing
        // from the last call back to the first, so the order matters.
        canvas->translate(w / 2, h / 2);
        canvas->scale(growth, growth);
        canvas->translate(-size.getWidth() / 2, -size.getHeight() / 2);
        shown->drawing->draw(canvas);
    }
    else if (shown->paragraph != nullptr)
    {
        if (growth != 1.0f)
        {
            canvas->translate(w / 2, h / 2);
            canvas->scale(growth, growth);
            canvas->translate(-w / 2, -h / 2);
        }
        // Owners lay their paragraphs out for their own width; one never laid out takes the button's.
        if (!shown->paragraph->layoutWidth.isValid())
            shown->paragraph->layout(w);
        shown->paragraph->paint(canvas, 1, 1, SkRect::MakeWH(w, h));
    }
    // Undoes the inner save and, if there was one, the layer, which is composited at this point.
    canvas->restoreToCount(saved);
}

// A count of 0 is raised to 1, so index 0 is valid for both vectors. They are sized from
// mStateCount, which has to stay declared before them.
KelTextButton::KelTextButton(int id, unsigned stateCount)
    : mId(id), mStateCount(std::max(stateCount, 1u)), mPainter(std::make_shared<Painter>()),
      mStateData(mStateCount), mStateOpacity(mStateCount, 1.0f)
{
    setOpaque(false);
    setMouseClickGrabsKeyboardFocus(false);
    setWantsKeyboardFocus(false);

    // A button with a single state has no "on" look, so its on colours stay transparent.
    const bool twoOrMore = mStateCount > 1;
    scaffold->setColour(backgroundOff, 0);
    scaffold->setColour(outlineOff, 0);
    scaffold->setColour(backgroundOn, twoOrMore ? blackAt(0x66) : 0);
    scaffold->setColour(outlineOn, twoOrMore ? blackAt(0x40) : 0);
    scaffold->setColour(backgroundHover, blackAt(0x1a));
    scaffold->setColour(outlineHover, 0);

    // The painter gets a plain pointer and does not own the scaffold.
    mPainter->scaffold = scaffold.get();
    mPainter->content.store(mStateData[0]);
    mPainter->data.publish();
    mPainter->flash().start();
    mPainter->pulse().jump = false;
    mPainter->pulse().finishedSignal.connect(&KelTextButton::emitPulseFinished, this);
    setPainter(mPainter);
    mDirty = true;
}

std::shared_ptr<KelTextButton::ButtonData> KelTextButton::textContent(const std::string& text, const KelTextStyle& style)
{
    auto content = std::make_shared<ButtonData>();
    content->textBlock = std::make_unique<ControlTextBlock>();
    appendTextRun(*content->textBlock, text, style);
    content->textBlock->visible = true;
    return content;
}

void KelTextButton::setText(const std::string& text, const KelTextStyle& style, bool flash)
{
    const auto content = textContent(text, style);
    // All states share one content object. The call below then hands it to the painter and starts
    // the flash if asked.
    for (auto& entry : mStateData)
        entry = content;
    setStateData(unsigned(mState), content, flash);
}

void KelTextButton::setButtonData(unsigned state, const std::string& text, const KelTextStyle& style, bool flash)
{
    if (state < mStateCount)
        setStateData(state, textContent(text, style), flash);
}

void KelTextButton::setStateData(unsigned state, std::shared_ptr<ButtonData> content, bool flash)
{
    if (state >= mStateCount)
        return;
    mStateData[state] = std::move(content);
    // Content for a hidden state is just stored; setSelectedIndex passes it on when that state is
    // shown.
    if (int(state) == mState)
        mPainter->content.store(mStateData[state]);
    if (flash)
        mPainter->flash().start();
    mDirty = true;
}

void KelTextButton::setSelectedIndex(unsigned state, bool flash)
{
    if (state >= mStateCount)
        return;
    // This stands before the early return so that choosing the current state still flashes, as a
    // click on a button that does not cycle does.
    if (flash)
        mPainter->flash().start();
    if (int(state) == mState)
        return;
    mState = int(state);
    mPainter->content.store(mStateData[state]);
    {
        auto data = mPainter->data.write();
        // Any state other than 0 counts as selected, so states 1 and 2 share the on colours.
        data->selected = state != 0;
        data->stateOpacity = mStateOpacity[state];
    }
    const bool inactive = std::find(mInactiveStates.begin(), mInactiveStates.end(), mState) != mInactiveStates.end();
    // Arriving in an inactive state turns mouse clicks off. A click that wraps round to such a
    // state is thus the last one until another state is selected.
    setInterceptsMouseClicks(!inactive, !inactive);
    mDirty = true;
}

void KelTextButton::makeFirstStateInactive()
{
    if (std::find(mInactiveStates.begin(), mInactiveStates.end(), 0) == mInactiveStates.end())
        mInactiveStates.push_back(0);
    // Applied right away, as state 0 may be the one being shown.
    const bool inactive = std::find(mInactiveStates.begin(), mInactiveStates.end(), mState) != mInactiveStates.end();
    setInterceptsMouseClicks(!inactive, !inactive);
}

void KelTextButton::setOutline(bool outline)
{
    mPainter->data.write()->outline = outline;
    mDirty = true;
}

void KelTextButton::setDropShadow(bool dropShadow)
{
    mPainter->data.write()->dropShadow = dropShadow;
    mDirty = true;
}

void KelTextButton::setBackgroundKind(int32_t kind)
{
    mPainter->data.write()->backgroundKind = kind;
    mDirty = true;
}

void KelTextButton::setContentOffset(float x, float y)
{
    auto data = mPainter->data.write();
    data->contentOffset[0] = x;
    data->contentOffset[1] = y;
    mDirty = true;
}

void KelTextButton::clickAdvance()
{
    // With three states a click in state 2 leads to (2 + 1) % 3 = 0. Without cycling the state
    // stays, but the flash and the signal still happen.
    const unsigned next = cycles ? unsigned(mState + 1) % mStateCount : unsigned(mState);
    setSelectedIndex(next, true);
    // Emitted after the change, so listeners get the new state, followed by the button's id.
    clicked.emit(unsigned(mState), unsigned(mId));
}

void KelTextButton::mouseDown(const MouseEvent& event)
{
    if (!(isEnabled() && getWantsKeyboardFocus()))
    {
        // A click on a button that takes no keys hands them back to the editor.
        if (auto* editor = findParentComponentOfClass<AudioProcessorEditor>())
        {
            if (editor->getWantsKeyboardFocus() && editor->isEnabled())
                editor->grabKeyboardFocus();
            else if (auto* focused = Component::getCurrentlyFocusedComponent())
                focused->giveAwayKeyboardFocus();
        }
    }
    mouseInside = false;
    clearTooltip();

    if (event.mods.isPopupMenu())
    {
        // A popup click belongs to the parent, with its position converted to the parent's
        // coordinates. It neither changes the state nor emits a signal.
        if (auto* parent = getParentComponent())
            parent->mouseDown(event.getEventRelativeTo(parent));
        return;
    }
    // Both comparisons are exact: Command together with Shift matches neither and counts as a
    // plain click.
    const int keys = event.mods.withoutMouseButtons().getRawFlags();
    if (keys == ModifierKeys::commandModifier)
        commandClicked.emit(unsigned(mId));
    else if (keys == ModifierKeys::altModifier)
        optionClicked.emit(unsigned(mId));
    else
        clickAdvance();
}

bool KelTextButton::keyPressed(const KeyPress& key)
{
    if (key.getKeyCode() == KeyPress::returnKey && isEnabled())
    {
        clickAdvance();
        return true;
    }
    if (key.getKeyCode() == KeyPress::tabKey)
    {
        // Focus moves backwards when Shift is the one modifier held, and forwards otherwise.
        moveKeyboardFocusToSibling(key.getModifiers().withoutMouseButtons() != ModifierKeys(ModifierKeys::shiftModifier));
        return true;
    }
    // The backtick character acts like Shift-Tab.
    if (key.getTextCharacter() == juce_wchar(0x60))
    {
        moveKeyboardFocusToSibling(false);
        return true;
    }
    return false;
}

void KelTextButton::mouseEnter(const MouseEvent&)
{
    mPainter->data.write()->hovered = true;
    if (handCursor)
        setMouseCursor(MouseCursor::PointingHandCursor);
    mouseInside = true;
    if (tooltipsEnabled && !tooltipShown)
        showTooltip();
    mDirty = true;
}

void KelTextButton::mouseExit(const MouseEvent&)
{
    resetHover();
}

void KelTextButton::resetHover()
{
    clearTooltip();
    mouseInside = false;
    mPainter->data.write()->hovered = false;
    auto* parent = getParentComponent();
    // Takes back the hand cursor that mouseEnter may have set.
    setMouseCursor(parent != nullptr ? parent->getMouseCursor() : MouseCursor::NormalCursor);
    mDirty = true;
}

void KelTextButton::resized()
{
    const double area = double(getWidth()) * double(getHeight());
    auto data = mPainter->data.write();
    // Makes the press effect about equally visible at different sizes: 80 by 24 gives 5 / 43.8, or
    // 0.114, and 200 by 50 gives 5 / 100 = 0.05. An empty button gets 0 instead of a division by
    // zero.
    data->pressGrowth = area > 0 ? float(5.0 / std::sqrt(area)) : 0.0f;
    data->size[0] = getWidth();
    data->size[1] = getHeight();
}

bool KelTextButton::refresh(bool force)
{
    bool changed = mDirty;
    // A running animation counts as a change, which keeps frames coming until it stops.
    if (!changed)
        changed = force || std::any_of(mPainter->animations.begin(), mPainter->animations.end(),
                                       [](const auto& a) { return static_cast<ControlAnimation&>(*a).active.load(); });
    mDirty = false;

    // A pulse that ended leaves the content fully opaque, not at the opacity of its last frame.
    ControlAnimation& pulse = mPainter->pulse();
    const bool pulsing = pulse.active.load();
    float pulseOpacity = 1.0f;
    if (pulsing)
    {
        // The squared cosine starts and ends at full opacity: progress 0 gives 1, 0.5 gives 0.35,
        // and 1 gives 1 again.
        const float c = std::cos(MathConstants<float>::pi * pulse.progress.load());
        pulseOpacity = 0.35f + 0.65f * c * c;
    }
    // The second test catches the first refresh after a pulse ended, when the last pushed value
    // may still be below 1.
    if (pulsing || pulseOpacity != mPulseOpacity)
    {
        mPulseOpacity = pulseOpacity;
        mPainter->data.write()->pulseOpacity = pulseOpacity;
        changed = true;
    }
    for (auto& record : mPainter->animations)
    {
        auto& animation = static_cast<ControlAnimation&>(*record);
        // Reading and clearing in one step makes one finish give one signal.
        if (animation.finished.exchange(false))
            animation.finishedSignal.emit();
        animation.jump = false;
        animation.restart = false;
    }
    if (changed)
        scaffold->markDirty();
    return changed;
}

KelTextButtonRow::KelTextButtonRow()
{
    // The gaps let clicks through; the buttons themselves still receive theirs.
    setInterceptsMouseClicks(false, true);
    for (int k = 0; k < 2; ++k)
    {
        auto button = std::make_shared<KelTextButton>(k, 2);
        // The second button starts at x = 80 + 6 = 86, and the whole row comes to 166 by 40.
        button->setBounds(k * (buttonWidth + gap), topMargin, buttonWidth, buttonHeight);
        buttons.push_back(button);
        addChild(button);
    }
    setSize(2 * buttonWidth + gap, 2 * topMargin + buttonHeight);
}
} // namespace juce
