/*
 * Ties the preset store to the list on screen. A store reload goes through rebuildList to a
 * deferred handleAsyncUpdate, which replaces mList and its ScrollFollower together. Buttons, keys
 * and menu choices end either in a store change, whose result comes back through refusalTeller to
 * the title bar, or in requestFor, which emits a dialog request. Menu choices and requests carry a
 * preset's identifier rather than its position, because positions can shift with a reload. The
 * constructor builds the first list itself, so layout and refresh can use mList without a null
 * check.
 */
#include "KelPresetView.h"

#include "KelPresetModal.h"
#include "PresetPaletteIds.h"
#include "PresetRefusalTexts.h"

#include <GuiTextHelpers.h>
#include <KelPopupMenu.h>
#include <KelTextStyle.h>

#include "core/SkCanvas.h"

#include <algorithm>

namespace
{
// Context-menu item ids.
constexpr int kMakeDefault = 1, kEdit = 2, kUpdate = 3, kDelete = 4;

constexpr int kButtonSize = 20, kButtonStep = 24, kButtonInset = 2;
constexpr int kMenuNameCharacters = 80;

// A linear search that stops at the first match, so a duplicated identifier gives the lowest
// position. Unset when nothing matches, also for an empty store; callers test isValid before get.
MRVChecked<unsigned> firstPresetWith(const KelPresetController& store, const std::string& uuid)
{
    const juce::String id(uuid);
    for (unsigned i = 0; i < store.presets.size(); ++i)
        if (store.presets[i].uuid == id)
            return i;
    return {};
}
} // namespace

void setDefaultPresetByUuid(KelPresetController& store, const std::string& uuid, KelPresetController::ChangeDone done)
{
    // When the search finds nothing, done is dropped without being called, so a caller can't count
    // on hearing back.
    if (const auto position = firstPresetWith(store, uuid); position.isValid())
        store.setFavoritePreset(position.get(), std::move(done));
}

KelPresetView::KelPresetView(std::shared_ptr<KelPresetController> presets)
    : mPresets(std::move(presets)), mPainter(std::make_shared<Painter>())
{
    mViewport.setScrollBarsShown(true, false);
    addAndMakeVisible(mViewport);

    mToolbar = std::make_shared<KelPresetToolbar>(mPresets);
    // The order is fixed: onToolbarClick switches on these positions, and the menu of the current
    // preset is anchored to mButtons[1].
    mButtons[0] = {0, nullptr, "\uE23B"}; // Plus
    mButtons[1] = {0, nullptr, "\uE104"}; // Gear
    mButtons[2] = {1, nullptr, "\uE906"}; // XMark
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);

    // The bound true becomes rebuildList's asynchronous argument, so a reload never replaces the
    // list while the store is still emitting.
    mPresets->presetsReloaded.connect(&KelPresetView::rebuildList, this, true);

    // Fills the null button pointers of the slots, so it has to come before the loop that connects
    // to them.
    createToolbarButtons();
    for (auto& slot : mButtons)
        slot.button->clicked.connect(&KelPresetView::onToolbarClick, this);

    addChild(mToolbar);
    for (auto& slot : mButtons)
        addChild(slot.button);
    setInterceptsMouseClicks(true, true);

    // Built at once rather than deferred, because resized and refresh dereference mList.
    rebuildList(false);
}

KelPresetView::~KelPresetView()
{
    // A rebuild may still be queued on the message loop; it must not reach a destroyed panel.
    cancelPendingUpdate();
}

void KelPresetView::createToolbarButtons()
{
    const SkColor text = scaffold->findColour(presetpalette::kText);
    for (unsigned i = 0; i < mButtons.size(); ++i)
    {
        auto& slot = mButtons[i];
        // lookAndFeelChanged comes here again. Existing buttons are kept, and with them their
        // click connections and their place as children; only the text style and colours are
        // renewed.
        if (!slot.button)
            slot.button = std::make_shared<KelTextButton>(int(i), 1u);
        slot.button->setText(slot.glyph, KelTextStyle(3, text, 1, 0xFF111111, 0, i == 1 ? 17.0f : 15.0f), false);
        slot.button->setBackgroundKind(1);
        slot.button->cycles = false;
        slot.button->scaffold->markDirty();
    }
}

void KelPresetView::resetToolbarButtons()
{
    for (auto& slot : mButtons)
    {
        // Ends a running click flash at once, so that a button doesn't come back from a menu or a
        // hidden panel still lit.
        slot.button->painter().flash().finishNow = true;
        slot.button->resetHover();
        slot.button->scaffold->markDirty();
    }
}

void KelPresetView::onToolbarClick(unsigned, unsigned slot)
{
    switch (slot)
    {
    case 0: requestNewPreset(); break;
    case 1: showCurrentPresetMenu(); break;
    case 2: requestClose(); break;
    default: break;
    }
}

void KelPresetView::rebuildList(bool asynchronous)
{
    if (asynchronous)
    {
        triggerAsyncUpdate();
        return;
    }
    auto list = std::make_shared<KelPresetComponent>(mPresets, mLanguage);
    list->setWantsKeyboardFocus(true);
    for (const auto& header : list->headers())
    {
        header->mPresetMenuRequest.connect(&KelPresetView::showPresetContextMenu, this);
        header->mMoveResult.connect(&KelPresetView::showRefusal, this);
    }
    mList = list;
    // Made after the new list, and replaced with it, so that the scroll follows the list's own
    // handling of a changed index.
    mScrollFollower = std::make_unique<ScrollFollower>(*this);
    mPresets->currentPresetIndexChanged.connect(&ScrollFollower::follow, mScrollFollower.get());
    mViewport.setViewedComponent(mList);

    // During construction the width is still zero; the first layout and scroll are then left to
    // resized.
    if (getWidth() > 0)
    {
        mList->layoutSections(getWidth());
        if (hasCurrentPreset())
            scrollToPreset(mPresets->currentIndex);
    }
    if (mList->isShowing())
        mList->grabKeyboardFocus();
    scaffold->markDirty();
}

void KelPresetView::handleAsyncUpdate()
{
    if (isVisible())
        refreshList();
}

void KelPresetView::setLanguage(int language)
{
    if (language == mLanguage)
        return;
    mLanguage = language;
    // A hidden panel is rebuilt when it is shown.
    if (isVisible())
        rebuildList(false);
}

bool KelPresetView::hasCurrentPreset() const
{
    // The index is checked against the size as well, since the callers use it directly to
    // subscript presets.
    return mPresets->hasCurrent && mPresets->currentIndex < mPresets->presets.size();
}

// Moves the list by the least that shows the whole row. With a view 200 high at 100, a row at 350
// of height 40 ends at 390, so the target is 190; a row at 60 gives 60; a row at 150 changes
// nothing. An index that names no row keeps top and height at 0 and scrolls to the top.
void KelPresetView::scrollToPreset(unsigned index)
{
    int top = 0, height = 0;
    if (index < mPresets->presets.size())
    {
        const auto section = unsigned(mPresets->presets[index].sectionIndex);
        // Turns the store-wide index into a row of its section: index 15 in a section whose first
        // preset is 12 is row 3.
        const auto& headers = mList->headers();
        const auto position =
            index - unsigned(section < mPresets->sections.size() ? mPresets->sections[section].firstPreset : 0);
        if (section < headers.size() && position < headers[section]->rowCount())
        {
            // As it will show at the bottom of the view at most: laid out, with the rows above it.
            mList->layOutPresetRow(index, mViewport.visibleArea().getHeight());
            top = headers[section]->getY() + headers[section]->rowTop(position);
            height = headers[section]->rowHeight(position);
        }
    }
    const auto visible = mViewport.visibleArea();
    int target = 0;
    if (visible.getY() + visible.getHeight() < top + height)
        target = top + height - visible.getHeight();
    else if (top >= visible.getY())
        return;
    else
        target = top;
    if (const auto& content = mViewport.viewedComponent())
        content->setTopLeftPosition(mViewport.viewPositionToContentPosition(0, target));
}

void KelPresetView::requestFor(int kind, const juce::String& uuid)
{
    KelModalViewer::ModalSettings request;
    request.dismissable = true;
    request.entries[presetrequest::kind] = kind;
    // A new preset has no identifier yet, so its request carries the kind alone.
    if (kind != NewPreset)
        request.entries[presetrequest::uuid] = uuid;
    openDialogRequested.emit(request);
}

void KelPresetView::showRefusal(PresetFileChangeResult result)
{
    // Results without a case of their own, nameTaken among them, get the general failure text.
    switch (result)
    {
    case PresetFileChangeResult::made:
    case PresetFileChangeResult::unchanged: return;
    case PresetFileChangeResult::busy: mToolbar->showMessage(browserBusyText); return;
    case PresetFileChangeResult::gone: mToolbar->showMessage(browserGoneText); return;
    default: mToolbar->showMessage(browserFailedText); return;
    }
}

KelPresetController::ChangeDone KelPresetView::refusalTeller()
{
    // The store may answer after the panel is gone, so the callback holds a SafePointer instead of
    // this.
    return [view = juce::Component::SafePointer<KelPresetView>(this)](PresetFileChangeResult result) {
        if (view != nullptr)
            view->showRefusal(result);
    };
}

void KelPresetView::requestNewPreset()
{
    requestFor(NewPreset, {});
}

juce::PopupMenu KelPresetView::buildPresetMenu(unsigned position) const
{
    const bool valid = position < mPresets->presets.size();
    juce::PopupMenu menu;
    // The header shows the name on one line of a bounded length.
    KelPopupMenu::addHeader(menu, quoteText(displayableText(valid ? mPresets->presets[position].name : juce::String(),
                                                             kMenuNameCharacters)));
    menu.addItem(kMakeDefault, "Make Default");
    // Factory presets can be made the default but not edited, updated or deleted; keyPressed keeps
    // to the same rule.
    if (!valid || mPresets->presets[position].kind != kFactoryPresetKind)
    {
        menu.addItem(kEdit, "Edit");
        menu.addItem(kUpdate, "Update");
        menu.addItem(kDelete, "Delete");
    }
    return menu;
}

void KelPresetView::showPresetContextMenu(MRVChecked<std::string> uuid)
{
    const bool fromRow = uuid.isValid();
    unsigned position = 0;
    if (fromRow)
    {
        const auto found = firstPresetWith(*mPresets, uuid.get());
        if (!found.isValid())
            return;
        position = found.get();
    }
    else
    {
        if (!hasCurrentPreset())
            return;
        // The position only serves to build the menu's items; the choice is carried out by the
        // identifier taken next.
        position = mPresets->currentIndex;
        uuid = mPresets->getLastPresetId().toStdString();
    }
    juce::PopupMenu menu = buildPresetMenu(position);

    juce::PopupMenu::dismissAllActiveMenus();
    popupStateChanged.emit(true);

    auto options = juce::PopupMenu::Options().withMinimumNumColumns(1).withMaximumNumColumns(1)
                       .withStandardItemHeight(22).withItemThatMustBeVisible(0);
    // A row's menu opens at the pointer, given as an area of no size; the current preset's menu
    // opens at its button.
    if (fromRow)
        options = options.withTargetComponent(this).withTargetScreenArea(
            juce::Rectangle<int>(juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition()));
    else
        options = options.withTargetComponent(mButtons[1].button.get());

    // The menu outlives this call, so the callback keeps a SafePointer and its own copy of the
    // identifier.
    menu.showMenuAsync(options, [view = juce::Component::SafePointer<KelPresetView>(this), id = uuid.get()](int result) {
        onContextMenuResult(result, view, id);
    });
}

void KelPresetView::onContextMenuResult(int result, juce::Component::SafePointer<KelPresetView> view, std::string uuid)
{
    if (view == nullptr)
        return;
    // Emitted before the result is looked at, so that a menu closed without a choice also ends the
    // open state.
    view->popupStateChanged.emit(false);
    KelPopupMenu::regainWindowFocus(*view);
    if (result <= 0)
        return;
    switch (result)
    {
    case kMakeDefault: setDefaultPresetByUuid(*view->mPresets, uuid, view->refusalTeller()); break;
    case kEdit: view->requestFor(EditPreset, juce::String(uuid)); break;
    case kUpdate: view->requestFor(UpdatePreset, juce::String(uuid)); break;
    case kDelete: view->requestFor(DeletePreset, juce::String(uuid)); break;
    default: break;
    }
    // Checked again, because the store call or a dialog request may have led to the panel's
    // destruction.
    if (view != nullptr)
        view->resetToolbarButtons();
}

void KelPresetView::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible)
    {
        resetToolbarButtons();
        // Both files are read again; the reload schedules the list's rebuild.
        mPresets->loadPresets();
    }
    // The queued rebuild runs from the message loop after this call, when isVisible is already
    // true, so handleAsyncUpdate doesn't skip it.
    juce::Component::setVisible(shouldBeVisible);
}

void KelPresetView::lookAndFeelChanged()
{
    // Every picture is drawn again by its own colourChanged; these are rebuilt.
    createToolbarButtons();
    rebuildList(false);
}

bool KelPresetView::keyPressed(const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();
    const std::string uuid = mPresets->getLastPresetId().toStdString();
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        closeRequested.emit();
        return true;
    }
    // Characters are compared in lower case only, so a capital N is not taken.
    if (character == 'n')
    {
        requestNewPreset();
        return true;
    }
    // Works for factory presets too, hence its place above the check on the kind. The key counts
    // as used even when no preset has the identifier.
    if (character == 'f')
    {
        setDefaultPresetByUuid(*mPresets, uuid, refusalTeller());
        return true;
    }
    // The keys below change a user preset. Returning false leaves the key to the parent
    // components.
    if (!hasCurrentPreset() || mPresets->presets[mPresets->currentIndex].kind == kFactoryPresetKind)
        return false;
    if (character == 'e')
        requestFor(EditPreset, juce::String(uuid));
    else if (character == 'u')
        requestFor(UpdatePreset, juce::String(uuid));
    else if (key.getKeyCode() == juce::KeyPress::deleteKey || key.getKeyCode() == juce::KeyPress::backspaceKey)
        requestFor(DeletePreset, juce::String(uuid));
    else
        return false;
    return true;
}

void KelPresetView::resized()
{
    const int w = getWidth(), h = getHeight();
    mToolbar->setBounds(0, 0, w, KelPresetToolbar::kHeightWithShadow);
    int fromLeft = 0, fromRight = 0;
    for (auto& slot : mButtons)
    {
        // The counters advance only for their own side. At width 300 the two left buttons get x 2
        // and 26, and the right one 300 - 20 - 2 = 278.
        const int x = slot.alignment == 0 ? kButtonInset + kButtonStep * fromLeft++
                                          : w - kButtonSize - kButtonInset - kButtonStep * fromRight++;
        slot.button->setBounds(x, kButtonInset, kButtonSize, kButtonSize);
    }
    // The list starts at the strip's height, not below the bar's shadow; max keeps a very low
    // panel from giving a negative height.
    mViewport.setBounds(0, KelPresetToolbar::kStripHeight, w, std::max(h - KelPresetToolbar::kStripHeight, 0));
    mList->layoutSections(w);
    // A new width can move the rows, so the current preset is brought into view again.
    if (hasCurrentPreset())
        scrollToPreset(mPresets->currentIndex);
}

bool KelPresetView::refresh(bool force)
{
    // The editor's timer asked the window once this tick whether it shows
    // (on Linux a question to the X server); the panel and its list ask no
    // more, however many sections the list holds.
    if (!force && !showsInItsWindow())
        return false;
    // The or-assignment doesn't short-circuit: each child is refreshed even after an earlier one
    // reported a change.
    bool changed = false;
    for (const auto& child : childComponents)
        changed |= child->refresh(false);
    for (const auto& child : mList->childComponents)
        changed |= child->refresh(false);
    return changed;
}

void KelPresetView::Painter::paint(SkCanvas* canvas)
{
    // Opaque: the controls beneath, their thumbs emptied while the browser
    // shows, would show through as a ghost under a short list.
    canvas->drawColor(scaffold->findColour(presetpalette::kPanel) | 0xFF000000, SkBlendMode::kSrcOver);
}
