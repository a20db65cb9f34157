#pragma once
// The speaker layouts the product knows, named by a layout index 0 .. 24
// (-1: no layout), and the bus rule built on them: mono to mono, mono to
// stereo and stereo to stereo are the only accepted bus pairs.

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>

inline constexpr int numChannelLayouts = 25;

// The layout's channel set; any index outside 0 .. 24 gives the disabled set.
juce::AudioChannelSet channelSetForLayoutIndex(int layoutIndex);

// The first layout index whose set equals the given one; -1 when none does
// (a discrete set, the disabled set).
int layoutIndexForChannelSet(const juce::AudioChannelSet& set);

// The (input, output) layout pair the processor declares its buses with: the
// accepted pair with the most channels.
std::pair<int, int> defaultLayoutIndices();

// Whether the processor accepts these main input and output sets.
bool isSupportedLayoutPair(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);
