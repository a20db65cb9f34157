#pragma once
// The side column of three large command buttons at the right edge of the
// basic window: the advanced-pane switch (two states), the plug-in options
// and the current-settings link. The editor connects their click signals to
// its commands and gives the column its table rectangle.
//
// Threads: message thread only.
// Ownership: the column owns its buttons; the editor owns the column.

#include "KelTextButton.h"
#include "TaskButtonIds.h"

#include <KelSignals.h>

#include <map>
#include <memory>

namespace juce
{
class KelTaskButtons : public KelComponent, public KelSignals::Trackable
{
public:
    KelTaskButtons();

    static String getTooltipText(KeTaskButtonId id);

    void resized() override;
    // Refreshes every button; the buttons mark their own layers.
    bool refresh(bool force) override;

    std::map<KeTaskButtonId, std::unique_ptr<KelTextButton>> buttons;

private:
    void buildButton(KeTaskButtonId id);
};
} // namespace juce

using juce::KelTaskButtons;
