/*
 * Shares one drawing handle while anyone holds it, and chooses which language's entry to draw.
 */
#include "KeDrawingData.h"

#include <ProductConstants.h>

#include <juce_core/juce_core.h>

std::shared_ptr<KeDrawingData> KeDrawingData::getShared()
{
    static juce::SpinLock lock;
    static std::weak_ptr<KeDrawingData> live;
    // Held across both the test and the store, so two threads cannot each build a handle.
    const juce::SpinLock::ScopedLockType hold(lock);
    if (auto data = live.lock())
        return data;
    auto data = std::make_shared<KeDrawingData>(KeDrawingJSON::getInstance());
    live = data;
    return data;
}

KeDrawingData::Drawing KeDrawingData::makeTranslatedDrawing(const nlohmann::json& languages, int language,
                                                            const std::string& variant,
                                                            const std::set<int>& hiddenParameters) const
{
    Drawing drawing = makeDrawing(drawingEntry(languages, {languageCode(language)}), variant, hiddenParameters);
    // The test is on the built elements, so an entry that exists but yields none also falls back.
    if (drawing.elements.empty() && language != 0)
        drawing = makeDrawing(drawingEntry(languages, {"en"}), variant, hiddenParameters);
    return drawing;
}
