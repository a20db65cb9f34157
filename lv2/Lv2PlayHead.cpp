#include "Lv2PlayHead.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

namespace
{
LV2_URID mapped(const LV2_URID_Map& map, const char* uri) { return map.map(map.handle, uri); }
} // namespace

Lv2PlayHead::Lv2PlayHead(const LV2_URID_Map& map, double sampleRate)
    : mSampleRate(sampleRate),
      mObject(mapped(map, LV2_ATOM__Object)),
      mBlank(mapped(map, LV2_ATOM__Blank)),
      mInt(mapped(map, LV2_ATOM__Int)),
      mLong(mapped(map, LV2_ATOM__Long)),
      mFloat(mapped(map, LV2_ATOM__Float)),
      mDouble(mapped(map, LV2_ATOM__Double)),
      mTimePosition(mapped(map, LV2_TIME__Position)),
      mFrame(mapped(map, LV2_TIME__frame)),
      mSpeed(mapped(map, LV2_TIME__speed)),
      mBar(mapped(map, LV2_TIME__bar)),
      mBeat(mapped(map, LV2_TIME__beat)),
      mBeatUnit(mapped(map, LV2_TIME__beatUnit)),
      mBeatsPerBar(mapped(map, LV2_TIME__beatsPerBar)),
      mBeatsPerMinute(mapped(map, LV2_TIME__beatsPerMinute))
{
}

std::optional<double> Lv2PlayHead::number(const LV2_Atom* atom) const
{
    if (atom == nullptr)
        return std::nullopt;
    if (atom->type == mInt && atom->size >= sizeof(int32_t))
        return double(reinterpret_cast<const LV2_Atom_Int*>(atom)->body);
    if (atom->type == mLong && atom->size >= sizeof(int64_t))
        return double(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    if (atom->type == mFloat && atom->size >= sizeof(float))
        return double(reinterpret_cast<const LV2_Atom_Float*>(atom)->body);
    if (atom->type == mDouble && atom->size >= sizeof(double))
        return reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    return std::nullopt;
}

void Lv2PlayHead::read(const LV2_Atom& atom)
{
    if ((atom.type != mObject && atom.type != mBlank) || atom.size < sizeof(LV2_Atom_Object_Body))
        return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&atom);
    if (object->body.otype != mTimePosition)
        return;

    const LV2_Atom *frame = nullptr, *speed = nullptr, *bar = nullptr, *beat = nullptr, *beatUnit = nullptr,
                   *beatsPerBar = nullptr, *beatsPerMinute = nullptr;
    lv2_atom_object_get(object, mFrame, &frame, mSpeed, &speed, mBar, &bar, mBeat, &beat, mBeatUnit, &beatUnit,
                        mBeatsPerBar, &beatsPerBar, mBeatsPerMinute, &beatsPerMinute, 0);

    PositionInfo info;
    if (const auto f = number(frame))
    {
        info.setTimeInSamples(int64_t(*f));
        info.setTimeInSeconds(*f / mSampleRate);
    }
    info.setIsPlaying(number(speed).value_or(0.0) != 0.0);
    if (const auto bpm = number(beatsPerMinute))
        info.setBpm(*bpm);
    const auto perBar = number(beatsPerBar);
    const auto unit = number(beatUnit);
    if (perBar && unit)
        info.setTimeSignature(TimeSignature{int(*perBar), int(*unit)});
    if (const auto barNumber = number(bar))
        info.setBarCount(int64_t(*barNumber));
    // Quarter notes since the start: the beats, each 4 / beatUnit quarters.
    if (const auto beats = number(beat))
        info.setPpqPosition(unit && *unit > 0.0 ? *beats * 4.0 / *unit : *beats);
    mPosition = info;
}
