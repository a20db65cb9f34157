/*
 * Stacks the notice and the section headers and decides which part of the list gets its rows laid
 * out. layoutSections runs layOutOnce, which adds up the headers' heights and resizes the list;
 * resized then puts them below one another. A header's mLayoutChanged and a scroll both come back
 * through relayout, so layoutSections has to cope with being called from within itself.
 */
#include "KelPresetComponent.h"

#include <limits>

KelPresetComponent::KelPresetComponent(std::shared_ptr<KelPresetController> presets, int language)
    : mPresets(std::move(presets)), mAllRows(mPresets->presets.size() <= kAllRowsUpTo)
{
    if (const PresetFile* unreadable = mPresets->unreadableUserFile())
    {
        mNotice = std::make_shared<PresetFileNotice>(unreadable->path, language);
        addChild(mNotice);
    }
    // One header per section in the store's order, so a section index also finds its header, as
    // layOutPresetRow relies on.
    for (unsigned i = 0; i < mPresets->sections.size(); ++i)
    {
        auto header = std::make_shared<KelHeaderElement>(mPresets, i, mAllRows);
        mHeaders.push_back(header);
        addChild(header);
        header->mLayoutChanged.connect(&KelPresetComponent::relayout, this);
    }
    setInterceptsMouseClicks(false, true);
}

void KelPresetComponent::layoutSections(int width)
{
    // Sizing the list can move it in its viewport, which asks again.
    if (mLayingOut)
    {
        mLayOutAgain = true;
        return;
    }
    const juce::ScopedValueSetter<bool> layingOut(mLayingOut, true);
    // A pass can shift the list and so change what is wanted; the limit of four ends a layout that
    // would keep shifting. With every row built the position does not matter and one pass is
    // enough.
    for (int pass = 0; pass < 4; ++pass)
    {
        mLayOutAgain = false;
        layOutOnce(width);
        if (!mLayOutAgain || mAllRows)
            break;
    }
}

void KelPresetComponent::layOutOnce(int width)
{
    const juce::Range<int> wanted = wantedRange();
    // Subtracting total turns list coordinates into the header's: 300 to 1100 becomes 50 to 850
    // for a header at 250.
    int total = mNotice != nullptr ? mNotice->layoutForWidth(width) : 0;
    for (const auto& header : mHeaders)
        total += header->layoutForWidth(width, wanted - total);
    setBounds(getX(), getY(), width, total);
}

juce::Range<int> KelPresetComponent::wantedRange() const
{
    const juce::Component* view = getParentComponent();
    if (mAllRows || view == nullptr)
        return {std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2};
    // Scrolled down by 300 in a view 400 high, getY() is -300 and the range is 300 to 1100.
    return {-getY(), -getY() + 2 * view->getHeight()};
}

void KelPresetComponent::layOutPresetRow(unsigned index, int above)
{
    // With every row built, all rows of open sections are laid out already.
    if (mAllRows || getWidth() <= 0 || index >= mPresets->presets.size())
        return;
    const auto section = size_t(mPresets->presets[index].sectionIndex);
    if (section >= mHeaders.size() || section >= mPresets->sections.size())
        return;
    mHeaders[section]->layOutRowAndAbove(index - unsigned(mPresets->sections[section].firstPreset), above);
    relayout();
}

void KelPresetComponent::moved()
{
    if (!mAllRows && getWidth() > 0)
        relayout();
}

bool KelPresetComponent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool hasCurrent = mPresets->hasCurrent && mPresets->currentIndex < mPresets->presets.size();
    if (!hasCurrent)
        return false;
    const unsigned current = mPresets->currentIndex;
    // At either end of the list the key counts as not handled.
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        return current + 1 < mPresets->presets.size() && mPresets->loadPreset(current + 1, true, true);
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        return current > 0 && mPresets->loadPreset(current - 1, true, true);
    return false;
}

void KelPresetComponent::resized()
{
    int y = 0;
    if (mNotice != nullptr)
    {
        mNotice->setBounds(0, 0, mNotice->getWidth(), mNotice->getHeight());
        y = mNotice->getBottom();
    }
    for (const auto& header : mHeaders)
    {
        header->setBounds(0, y, header->getWidth(), header->getHeight());
        y = header->getBottom();
    }
}
