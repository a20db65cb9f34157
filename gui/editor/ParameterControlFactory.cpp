/*
 * Builds a parameter's control from the kind its table entry names, then hands the window's
 * settings to whatever was built. Kinds that share a class share a branch, so the switch alone
 * decides which class a kind gets.
 */
#include "ParameterControlFactory.h"

#include <KelIndexedControl.h>
#include <KelNumberControl.h>
#include <KelSketchControl.h>
#include <KelSlider.h>
#include <KelToggle.h>
#include <ParameterTable.h>

namespace
{
std::shared_ptr<KelControl> makeControlOfKind(juce::KelAudioParameter& parameter, unsigned index,
                                              juce::Component& display)
{
    const ParameterSpec& spec = parameterSpec(int(index));
    switch (spec.controlKind)
    {
    // A range-partner pair would get one range control; no parameter of this
    // product has a partner.
    case 0:
        return std::make_shared<KelSlider>(&parameter, index, 0, unsigned(spec.controlExtent));
    case 1:
    case 2:
    case 3:
    case 13:
        return std::make_shared<KelIndexedControl>(&parameter, index);
    case 6:
        return std::make_shared<KelNumberControl>(&parameter, index);
    case 7:
    case 8:
        return std::make_shared<KelToggle>(&parameter, index, spec.valueRects);
    case 11:
        return std::make_shared<KelBlankControl>(&parameter, index);
    case 12:
        // Of the classes built here, only this one is given the display.
        return std::make_shared<KelSketchControl>(&parameter, index, &display);
    default:
        // Null is a regular answer for a kind without a control, not an error;
        // makeParameterControl passes it on to its caller.
        return nullptr;
    }
}
} // namespace

std::shared_ptr<KelControl> makeParameterControl(juce::KelAudioParameter& parameter, unsigned index,
                                                 juce::Component& display,
                                                 std::shared_ptr<const ControlSettingsHolder> settings)
{
    std::shared_ptr<KelControl> control = makeControlOfKind(parameter, index, display);
    // With no control, the settings pointer is simply dropped when the function returns.
    if (control != nullptr)
        control->useSettings(std::move(settings));
    return control;
}
