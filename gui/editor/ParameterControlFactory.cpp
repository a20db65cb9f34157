#include "ParameterControlFactory.h"

#include <KelNumberControl.h>
#include <KelSlider.h>
#include <KelToggle.h>
#include <ParameterTable.h>

std::shared_ptr<KelControl> makeParameterControl(juce::KelAudioParameter& parameter, unsigned index)
{
    const ParameterSpec& spec = parameterSpec(int(index));
    switch (spec.controlKind)
    {
    case 0:
        return std::make_shared<KelSlider>(&parameter, index, 0, unsigned(spec.controlExtent));
    // The choice controls' own class is not built yet; until then they are blank.
    case 1:
    case 2:
    case 3:
    case 13:
        return std::make_shared<KelBlankControl>(&parameter, index);
    case 6:
        return std::make_shared<KelNumberControl>(&parameter, index);
    case 7:
    case 8:
        return std::make_shared<KelToggle>(&parameter, index, spec.valueRects);
    case 11:
        return std::make_shared<KelBlankControl>(&parameter, index);
    default:
        return nullptr;
    }
}
