#pragma once
// The heads-up row of value buttons: shows and sets choice parameters from
// outside their own controls. Each entry of its fixed layout is one button
// with a state per listed value; the state follows the parameter, each
// state shows that value's drawing in the current language, and a click asks
// the editor (through valueRequested) for the next value. Each button's
// tooltip names the parameter and the value shown.
//
// Threads: message thread only; the buttons' and the panel's painters run on
// the render thread and read only their own published data.
// Ownership: the HUD owns its buttons and a copy of its layout (the product's
// is hudLayout), and keeps the drawing document loaded while it lives.
// An entry's flag set means it toggles: state 1 is its second value, state 0
// returns to the value the parameter had before.

#include "KelTextButton.h"

#include <KeDrawingJSON.h>
#include <KelSignals.h>
#include <ProductConstants.h>

#include <memory>
#include <vector>

namespace juce
{
class KelHUDControl : public KelComponent, public KelSignals::Trackable
{
public:
    // The panel under the buttons: a faint fill with a soft inner edge.
    class Painter : public PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    explicit KelHUDControl(const HudLayout& layout);

    // The editor reports every parameter value it shows; other parameters are ignored.
    void updateFromParameter(unsigned parameterIndex, float normalised);
    // (Re)builds every button's state drawings for a language index.
    void loadDrawings(int language);
    void onButtonClicked(unsigned state, unsigned entryId);
    // "name — value text"; an entry whose parameter index is above 23
    // throws std::out_of_range "array::at".
    void updateButtonTooltip(unsigned state, unsigned entry);
    bool refresh(bool force) override;

    const std::vector<std::unique_ptr<KelTextButton>>& buttons() const { return mButtons; }

    // A click asks for this normalised value of this parameter.
    KelSignals::Signal<void(unsigned, float)> valueRequested;

private:
    std::shared_ptr<Painter> mPainter;
    const HudLayout mLayout;
    std::vector<std::unique_ptr<KelTextButton>> mButtons;
    std::vector<float> mRemembered;
    std::shared_ptr<KeDrawingJSON> mDrawing;
};
} // namespace juce

using juce::KelHUDControl;
