#pragma once
// The host's transport as the DSP host receives it.

#include <juce_audio_basics/juce_audio_basics.h>

// The frame-rate code 1 .. 19 of a host frame rate; 0 for any rate not in the
// table. The drop flag is ignored at 24, 25, 48, 50 and 100 fps, the pull-down
// flag at 25, 50 and 100 fps.
int frameRateCode(const juce::AudioPlayHead::FrameRate& rate);
