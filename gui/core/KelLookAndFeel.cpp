/*
 * Keeps the theme's colours in one palette, copies them to JUCE's colour ids, and installs itself
 * as the default look and feel through a shared wrapper. The constructor fixes the set of ids from
 * the common and light pairs. After that setTheme only replaces colours and registers them again.
 */
#include "KelLookAndFeel.h"

#include "KelParagraph.h"
#include "ParameterTable.h"

#include <stdexcept>

KelLookAndFeel::KelLookAndFeel() : mPalette([] {
    KelColourPairs pairs = makePalette();
    const KelColourPairs light = makePalette(2);
    pairs.insert(pairs.end(), light.begin(), light.end());
    return pairs;
}())
{
    mTheme.store(2);
    mScalePercent.store(100);
    registerPaletteWithFramework();
}

KelLookAndFeel::~KelLookAndFeel() = default;

void KelLookAndFeel::registerPaletteWithFramework()
{
    for (const auto& [id, argb] : mPalette.pairs())
        setColour(id, juce::Colour(argb));
}

void KelLookAndFeel::setTheme(int theme)
{
    mTheme.store(theme);
    // Both themes list the same ids, so each store finds a slot the constructor made.
    for (const auto& [id, argb] : makePalette(theme))
        mPalette.store(id, argb);
    registerPaletteWithFramework();
}

juce::Font KelLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // A button 20 high gets a font of height 14.
    return juce::Font(float(buttonHeight) * 0.7f);
}

juce::Colour KelLookAndFeel::accentColourOf(int parameterIndex) const
{
    if (parameterIndex < 0 || parameterIndex >= int(parameterTable.size()))
        throw std::out_of_range("array::at");
    const ParameterSpec& spec = parameterTable[size_t(parameterIndex)];
    const ColourSpec& rgb = mTheme.load() == 1 ? spec.accentColour : spec.accentColourLight;
    return juce::Colour::fromFloatRGBA(rgb.red, rgb.green, rgb.blue, 1.0f);
}

KelLookAndFeelWrapper::KelLookAndFeelWrapper()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&mLookAndFeel);
}

KelLookAndFeelWrapper::~KelLookAndFeelWrapper()
{
    juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
}

std::shared_ptr<KelLookAndFeelWrapper> KelLookAndFeelWrapper::getInstance()
{
    static juce::SpinLock lock;
    // Being weak, this keeps nothing alive: after the last holder lets go, the next call builds a
    // new instance, back at theme 2 and 100 percent.
    static std::weak_ptr<KelLookAndFeelWrapper> instance;
    const juce::SpinLock::ScopedLockType hold(lock);
    if (auto existing = instance.lock())
        return existing;
    std::shared_ptr<KelLookAndFeelWrapper> made(new KelLookAndFeelWrapper());
    instance = made;
    return made;
}
