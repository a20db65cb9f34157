/*
 * Turns the host's time:Position atoms into the position the processor asks for. The constructor
 * maps the URIs once, so reading on the audio thread compares integers and never calls the host's
 * map. read checks an atom's type and object type, collects its properties, converts each to a
 * double through number whatever its numeric type, and then replaces mPosition as a whole. When a
 * block carries several positions, the last one read stands.
 */
#include "Lv2PlayHead.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <utility>

namespace
{
LV2_URID mapped(const LV2_URID_Map& map, const char* uri) { return map.map(map.handle, uri); }

// The body of an atom of the given type that holds a whole body, as a double.
template <class Typed>
std::optional<double> bodyOf(const LV2_Atom& atom, LV2_URID type)
{
    // The size is tested before the body is read, so a truncated atom yields nothing: a Long needs
    // 8 bytes, an Int 4.
    if (atom.type != type || atom.size < sizeof(Typed::body))
        return std::nullopt;
    return double(reinterpret_cast<const Typed*>(&atom)->body);
}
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
    using Reader = std::optional<double> (*)(const LV2_Atom&, LV2_URID);
    const std::pair<Reader, LV2_URID> readers[] = {{bodyOf<LV2_Atom_Int>, mInt},
                                                   {bodyOf<LV2_Atom_Long>, mLong},
                                                   {bodyOf<LV2_Atom_Float>, mFloat},
                                                   {bodyOf<LV2_Atom_Double>, mDouble}};
    for (const auto& [reader, type] : readers)
        if (const auto value = reader(*atom, type))
            return value;
    return std::nullopt;
}

void Lv2PlayHead::read(const LV2_Atom& atom)
{
    if ((atom.type != mObject && atom.type != mBlank) || atom.size < sizeof(LV2_Atom_Object_Body))
        return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&atom);
    if (object->body.otype != mTimePosition)
        return;

    // lv2_atom_object_get writes just the pointers whose keys it finds, so they must start as null
    // for number to report a property as absent.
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
    // A position without a speed counts as stopped, and a negative speed as playing.
    info.setIsPlaying(number(speed).value_or(0.0) != 0.0);
    if (const auto bpm = number(beatsPerMinute))
        info.setBpm(*bpm);
    const auto perBar = number(beatsPerBar);
    // The unit also scales the beat below: beat 6 with unit 8 gives 6 * 4 / 8 = 3 quarters, while
    // a missing or zero unit leaves 6.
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
