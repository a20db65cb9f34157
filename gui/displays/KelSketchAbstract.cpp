/*
 * Advances a scene of elements frame by frame and routes mouse and key input into it. Each frame
 * sorts the elements into drawn and left out, prepares missing canvases and then advances the
 * drawn ones; wantsFrame() and stepUnseen() work on the draw list that frame left behind. Mouse
 * events go to the topmost element under the press position, and the parameter changes they yield
 * open host gestures that the release closes. A handled press also settles focusedElement, the
 * element that later keys act for through controlLookup.
 */
#include "KelSketchAbstract.h"

#include "MRVDazFtzSentry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
// JUCE's key codes for the keys the scene handles itself.
constexpr int tabKey = 9;
constexpr int escapeKey = 27;
constexpr int backtick = 0x60;
// The value of JUCE's shift flag, tested against the raw modifier flags of a key record.
constexpr int shiftModifier = 1;

// The arrow keys' codes are the platform's, so they come from JUCE at run time.
bool isArrowKey(int keyCode)
{
    return keyCode == juce::KeyPress::leftKey || keyCode == juce::KeyPress::rightKey
           || keyCode == juce::KeyPress::upKey || keyCode == juce::KeyPress::downKey;
}
} // namespace

KelSketchAbstract::KelSketchAbstract(SketchConfig sketchConfig) : config(sketchConfig), useGPU(sketchConfig.useGPU)
{
    gestureParameters.reserve(displayParameterCount);
}

KelSketchAbstract::~KelSketchAbstract() = default;

void KelSketchAbstract::update(float) {}
void KelSketchAbstract::postUpdate(float) {}
void KelSketchAbstract::setHostTransport(double, double tempo) { tempoChanged(tempo); }
void KelSketchAbstract::tempoChanged(double) {}
bool KelSketchAbstract::isInterestedInFiles(const std::vector<std::string>&) { return false; }
void KelSketchAbstract::filesDropped(const std::vector<std::string>&, int, int, std::vector<ParameterChange>&) {}
void KelSketchAbstract::darkModeChanged() {}
void KelSketchAbstract::advancedPaneChanged() {}

void KelSketchAbstract::resetElements()
{
    for (const auto& element : elements)
        element->reset();
    fullRedraw = true;
    lastTick = std::chrono::steady_clock::now();
}

void KelSketchAbstract::addElement(std::shared_ptr<MRVSketch> element)
{
    if (!element)
        return;
    elements.push_back(std::move(element));
    // The order also settles who is on top, since routeMouse() searches from the back of this
    // list. focusedElement and capturedElement are positions in it, which a sort can shift.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& a, const auto& b) { return a->drawOrder < b->drawOrder; });
    // Room for every element lets renderFrame() refill the list without allocating.
    drawList.reserve(elements.size());
}

void KelSketchAbstract::updateParameterValues(bool newValues, ParameterPairs& pairs)
{
    if (mirror.update(newValues, pairs))
        settledSignal.emit();
}

bool KelSketchAbstract::isInCurrentPane(const MRVSketch& element) const
{
    return advancedPaneOpen || !element.spec->inAdvancedPane;
}

void KelSketchAbstract::leaveOut(MRVSketch& element, bool force)
{
    // A forced frame frees the surfaces even of an element that was already out of view.
    if (force)
        element.releaseSurfaces();
    if (!element.shown)
        return;
    element.shown = false;
    element.visibilityChanged();
    // The flag is read again because the callback is free to change it.
    if (element.shown)
        element.redrawAll = true;
}

void KelSketchAbstract::drawIn(const std::shared_ptr<MRVSketch>& element)
{
    drawList.push_back(element);
    if (element->shown)
        return;
    element->shown = true;
    element->visibilityChanged();
    if (element->shown)
        element->redrawAll = true;
}

void KelSketchAbstract::renderFrame(bool force, float glScale)
{
    if (force && glScale > 0)
        prepareContexts(glScale);
    vMRV_dazftzSentry denormalGuard;
    const auto now = std::chrono::steady_clock::now();
    // The first frame a second or more after the last tick marks everything for redraw, however
    // quiet the elements are.
    if (now - lastTick >= std::chrono::seconds(1))
    {
        fullRedraw = true;
        lastTick = now;
    }
    update(frameSeconds);

    // The list is rebuilt after update(), so a pane change made there already counts in this
    // frame.
    drawList.clear();
    for (const auto& element : elements)
    {
        if (!isInCurrentPane(*element) || failedElements.count(element->id) != 0)
            leaveOut(*element, force);
        else
            drawIn(element);
    }
    // Canvases are prepared before advance() runs; without a GPU context or a positive scale this
    // step is skipped.
    if (glScale > 0 && gpuContext)
        for (const auto& element : drawList)
            if (!element->canvas || !element->canvas->isUsable())
                prepareCanvas(*element);
    for (const auto& element : drawList)
        element->advance(frameSeconds);
    postUpdate(frameSeconds);
}

bool KelSketchAbstract::wantsFrame()
{
    if (mirror.transition.active.load())
        return true;
    // An element can fail after the draw list was made, so the failed set is checked here again.
    return std::any_of(drawList.begin(), drawList.end(), [this](const std::shared_ptr<MRVSketch>& element) {
        return failedElements.count(element->id) == 0 && element->wantsFrame(frameSeconds);
    });
}

void KelSketchAbstract::stepUnseen()
{
    vMRV_dazftzSentry denormalGuard;
    for (const auto& element : drawList)
        if (failedElements.count(element->id) == 0)
            element->stepUnseen(frameSeconds);
}

void KelSketchAbstract::applyParameterActivity(const std::map<int, std::map<int, bool>>& activity)
{
    for (const auto& [elementId, parameters] : activity)
    {
        // A parameter's listed value switches its elements off ("Master On/Off"
        // at Off dims the thumbnail and the impulse view); at rest they are lit.
        const bool switchedOff =
            std::any_of(parameters.begin(), parameters.end(), [](const auto& p) { return p.second; });
        // Every element with this id is given the state. Parameters {4: false, 9: true} pass true
        // and {4: false, 9: false} pass false.
        for (const auto& element : elements)
            if (element->id == elementId)
                element->setDimmedByParameters(switchedOff);
    }
}

void KelSketchAbstract::deliver(int index, int kind, const SketchMouseEvent& event,
                                std::vector<ParameterChange>& changes, bool& handled)
{
    MRVSketch& element = *elements[size_t(index)];
    SketchMouseEvent local = event;
    // Elements work in coordinates from their own corner: with spec->x at 100, an event at x 130
    // arrives as 30.
    local.x -= element.spec->x;
    local.y -= element.spec->y;
    local.downX -= element.spec->x;
    local.downY -= element.spec->y;
    // Held keys are released before the element sees the press, so their key-ups come ahead of the
    // changes the press makes.
    if (kind == mouseDown && releaseAllKeys)
        releaseAllKeys();
    handled = element.mouseEvent(kind, local, changes);
    if (kind != mouseDown || !handled || event.startedInSketchControl)
        return;
    // Without double-click entry a handled press takes focus at once. With it, a double click
    // takes focus, a single click on the focused element keeps it, and one on another element
    // clears it.
    if (!doubleClickKeyEntry)
        focusedElement = index;
    else if (event.clickCount == 2)
        focusedElement = index;
    else if (index != focusedElement)
        focusedElement = -1;
}

bool KelSketchAbstract::routeMouse(int kind, const SketchMouseEvent& event, std::vector<ParameterChange>& changes,
                                   std::vector<GestureEvent>& gestures)
{
    int hit = -1;
    // The search uses the press position, not the current one, so a drag stays with its element
    // after the pointer leaves it. An element whose layers are all hidden is passed over, but one
    // without layers still counts.
    for (int i = int(elements.size()) - 1; i >= 0 && hit < 0; --i)
    {
        MRVSketch& element = *elements[size_t(i)];
        const bool allHidden = !element.layers.empty() &&
                               std::all_of(element.layers.begin(), element.layers.end(),
                                           [](const MRVSketch::SkiaDrawLayer& l) { return l.hidden; });
        if (element.spec->overlaysControl || allHidden || !isInCurrentPane(element))
            continue;
        if (element.hitTest(event.downX - element.spec->x, event.downY - element.spec->y))
            hit = i;
    }

    bool result = false;
    if (hit < 0)
    {
        if (hasCapture)
        {
            bool ignored = false;
            deliver(capturedElement, mouseExit, event, changes, ignored);
        }
        hasCapture = false;
    }
    else
    {
        bool handled = false;
        const bool capturedOther = hasCapture && capturedElement != hit;
        if (capturedOther)
        {
            bool ignored = false;
            deliver(capturedElement, mouseExit, event, changes, ignored);
        }
        // The element that already has the capture gets the event alone. A newly hit one gets
        // mouseEnter first, and a mouseEnter itself is not sent twice. An exit that ended another
        // element's capture goes no further.
        if (hasCapture && !capturedOther)
            deliver(hit, kind, event, changes, handled);
        else if (kind == mouseEnter)
            deliver(hit, mouseEnter, event, changes, handled);
        else if (kind != mouseExit || !capturedOther)
        {
            deliver(hit, mouseEnter, event, changes, handled);
            deliver(hit, kind, event, changes, handled);
        }
        if (kind == mouseExit)
            hasCapture = false;
        else
        {
            capturedElement = hit;
            hasCapture = true;
        }
        result = kind == mouseDown ? handled : true;
    }

    // One begin per parameter until the gesture ends: changes to 3, 3 and 7 yield begins for 3 and
    // 7 only.
    for (const ParameterChange& change : changes)
        if (std::find(gestureParameters.begin(), gestureParameters.end(), change.parameterIndex) ==
            gestureParameters.end())
        {
            gestures.push_back({change.parameterIndex, true});
            gestureParameters.push_back(change.parameterIndex);
        }
    if (kind == mouseUp)
        endOpenGestures(gestures);
    return result;
}

void KelSketchAbstract::endOpenGestures(std::vector<GestureEvent>& gestures)
{
    for (int parameter : gestureParameters)
        gestures.push_back({parameter, false});
    gestureParameters.clear();
}

bool KelSketchAbstract::keyDown(const SketchKey& key, SketchKeyOrigin* origin)
{
    if (focusedElement < 0 || focusedElement >= int(elements.size()))
        return false;
    // Shift with Tab goes backward. Without a bound control to move from, the result is false and
    // the key counts as unhandled.
    if (key.keyCode == tabKey)
        return moveFocus(focusedElement, (key.modifierFlags & shiftModifier) == 0);
    if (key.keyCode == escapeKey)
    {
        if (origin != nullptr)
            origin->returnFocusToEditor();
        return true;
    }
    if (key.textCharacter == backtick)
    {
        // Unlike Tab, this key is consumed whatever happens, and falls back to the origin's
        // previous sibling.
        if (!moveFocus(focusedElement, false) && origin != nullptr)
            origin->focusPreviousSibling();
        return true;
    }
    return handleArrowKeys(focusedElement, key);
}

bool KelSketchAbstract::moveFocus(int elementIndex, bool forward)
{
    const auto [parameter, hasBinding] = elements[size_t(elementIndex)]->getParameterBinding();
    if (!hasBinding || !controlLookup || parameter < 0)
        return false;
    SketchControlTarget* control = controlLookup(unsigned(parameter));
    return control != nullptr && control->moveFocusFromControl(forward);
}

bool KelSketchAbstract::handleArrowKeys(int elementIndex, const SketchKey& key)
{
    if (!isArrowKey(key.keyCode) || !controlLookup)
        return false;
    std::vector<int32_t> targets;
    elements[size_t(elementIndex)]->arrowKeyTargets(key, targets);
    // Indexing creates the entry when it is new; it is removed below if no control took the key,
    // so that keyUp() answers false for it.
    std::vector<int>& held = heldKeys[key.keyCode];
    bool received = false;
    for (int32_t parameter : targets)
    {
        SketchControlTarget* control = parameter >= 0 ? controlLookup(unsigned(parameter)) : nullptr;
        if (control == nullptr)
            continue;
        control->arrowKeyDown(key);
        received = true;
        // Repeats come through here again, so a parameter is noted once and gets a single keyUp()
        // however long the key was held.
        if (std::find(held.begin(), held.end(), parameter) == held.end())
            held.push_back(parameter);
    }
    if (held.empty())
        heldKeys.erase(key.keyCode);
    return received;
}

bool KelSketchAbstract::keyUp(const SketchKey& key)
{
    const auto entry = heldKeys.find(key.keyCode);
    if (entry == heldKeys.end())
        return false;
    // The entry is gone before a control is called, so a nested keyUp() for the same key finds
    // nothing to release twice.
    const std::vector<int> parameters = std::move(entry->second);
    heldKeys.erase(entry);
    for (int parameter : parameters)
        if (SketchControlTarget* control = controlLookup ? controlLookup(unsigned(parameter)) : nullptr)
            control->keyUp(key);
    return true;
}
