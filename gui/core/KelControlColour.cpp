// The look and feel's one question about a parameter control: its colour,
// read from the control's parameter index. The only place the look and feel
// sees a control's declaration.
#include "KelLookAndFeel.h"

#include <KelControl.h>

juce::Colour KelLookAndFeel::getControlColour(const KelControl& control) const
{
    return accentColourOf(int(control.parameterIndex()));
}
