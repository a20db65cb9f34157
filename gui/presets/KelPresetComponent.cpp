#include "KelPresetComponent.h"

KelPresetComponent::KelPresetComponent(std::shared_ptr<KelPresetController> presets, int language)
    : mPresets(std::move(presets))
{
    if (const PresetFile* unreadable = mPresets->unreadableUserFile())
    {
        mNotice = std::make_shared<PresetFileNotice>(unreadable->path, language);
        addChild(mNotice);
    }
    for (unsigned i = 0; i < mPresets->sections.size(); ++i)
    {
        auto header = std::make_shared<KelHeaderElement>(mPresets, i);
        mHeaders.push_back(header);
        addChild(header);
        header->mLayoutChanged.connect(&KelPresetComponent::relayout, this);
    }
    setInterceptsMouseClicks(false, true);
}

void KelPresetComponent::layoutSections(int width)
{
    int total = mNotice != nullptr ? mNotice->layoutForWidth(width) : 0;
    for (const auto& header : mHeaders)
    {
        int height = KelHeaderElement::kStripHeight + 1;
        if (header->isSectionOpen())
        {
            height = KelHeaderElement::kStripHeight + 2;
            for (const auto& row : header->rows())
                height += row->layoutForWidth(width);
        }
        header->setBounds(header->getX(), header->getY(), width, height);
        total += height;
    }
    setBounds(getX(), getY(), width, total);
}

bool KelPresetComponent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool hasCurrent = mPresets->hasCurrent && mPresets->currentIndex < mPresets->presets.size();
    if (!hasCurrent)
        return false;
    const unsigned current = mPresets->currentIndex;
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
