#pragma once
// The host's transport as the processor asks for it: what the last
// time:Position event of the block said. Audio thread only.

#include <juce_audio_basics/juce_audio_basics.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

class Lv2PlayHead : public juce::AudioPlayHead
{
public:
    Lv2PlayHead(const LV2_URID_Map& map, double sampleRate);

    // Forgets the position at the start of a block.
    void startBlock() { mPosition.reset(); }
    // Reads a time:Position object; other atoms are ignored.
    void read(const LV2_Atom& atom);

    juce::Optional<PositionInfo> getPosition() const override { return mPosition; }

private:
    // A number from an Int, Long, Float or Double atom.
    std::optional<double> number(const LV2_Atom* atom) const;

    double mSampleRate;
    juce::Optional<PositionInfo> mPosition;
    LV2_URID mObject, mBlank, mInt, mLong, mFloat, mDouble;
    LV2_URID mTimePosition, mFrame, mSpeed, mBar, mBeat, mBeatUnit, mBeatsPerBar, mBeatsPerMinute;
};
