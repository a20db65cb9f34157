#include "KelScaffoldColours.h"

#include "KelLookAndFeel.h"

KelScaffoldColours::KelScaffoldColours() : mLookAndFeel(KelLookAndFeelWrapper::getInstance()) {}

KelScaffoldColours::~KelScaffoldColours()
{
    // A Scaffold may be let go last on the render thread; the look and feel
    // it may be the last to hold is taken off the framework on the message
    // thread, so its reference goes there.
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && !messages->isThisTheMessageThread())
        juce::MessageManager::callAsync([held = std::move(mLookAndFeel)] {});
}

uint32_t KelScaffoldColours::find(int id) const
{
    if (const std::shared_ptr<KelPalette> table = mColourOverrides.load())
        if (const std::optional<uint32_t> colour = table->lookup(id))
            return *colour;
    return mLookAndFeel->mLookAndFeel.palette().colourFor(id);
}

void KelScaffoldColours::set(int id, uint32_t argb)
{
    const std::lock_guard<std::mutex> hold(mSetMutex);
    std::shared_ptr<KelPalette> table = mColourOverrides.load();
    if (table)
        if (const std::optional<uint32_t> stored = table->lookup(id))
        {
            if (*stored != argb)
                table->store(id, argb);
            return;
        }
    KelColourPairs pairs = table ? table->pairs() : KelColourPairs{};
    pairs.emplace_back(id, argb);
    mColourOverrides.store(std::make_shared<KelPalette>(pairs));
}
