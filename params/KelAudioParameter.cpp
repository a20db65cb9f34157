/*
 * Keeps one parameter as a plain value in its own units and converts it to and from the host's
 * normalised form. A write enters through setValue; storeValue snaps it, swaps it in, keeps the
 * value it replaced and raises a changed flag, which takeChangedValue later collects. setValue
 * then has each follower run updateLinks, which reads the value its leader was last set to.
 * Gestures are counted per source, so overlapping ones reach the host as a single one.
 */
#include "KelAudioParameter.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"
#include "ParameterTexts.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace juce
{
namespace
{
int parseIndex(const ParameterID& id)
{
    // Only the canonical decimal text of an index names a parameter.
    const String text = id.getParamID();
    // getIntValue stops at the first non-digit, so "07" and "7x" both give 7; neither equals the
    // "7" printed back, and both are refused. "-1" passes here and is left to checkedID.
    const int index = text.getIntValue();
    if (String(index) != text)
        throw std::out_of_range("array::at");
    return index;
}

// Checks the index while the first base is built, before any table read.
const ParameterID& checkedID(const ParameterID& id, int index)
{
    if (!isParameterIndex(index))
        throw std::out_of_range("array::at");
    return id;
}

// Fractions are dropped, so 4.9 gives 4; anything below 2, or NaN, gives 1.
int numStepsOf(const ParameterSpec& spec)
{
    const float steps = std::trunc(spec.stepCount);
    return steps >= 2.0f ? int(steps) : 1;
}

float clampUnit(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The value rounded half away from zero (0.49999997 added with the sign, in
// single precision, then truncated) as a signed 64-bit integer; only for finite
// values, which the caller has checked to lie well within the int64 range.
int64_t roundedInteger(float v)
{
    // Adding a full 0.5 would round 0.49999997 up to 1 in single precision; this constant gives
    // 0.99999994, which truncates to 0, while 0.5 and 2.5 still become 1 and 3.
    return int64_t(std::trunc(v + std::copysign(0.49999997f, v)));
}
} // namespace

KelAudioParameter::KelAudioParameter(const ParameterID& parameterID, const String& name, float defaultPlain)
    : KelAudioParameter(parameterID, name, defaultPlain, parseIndex(parameterID))
{
}

// Members initialise in declaration order, so mIndex must stay declared ahead of those that read
// it, and mDisallowedInts ahead of mHasDisallowedInts.
KelAudioParameter::KelAudioParameter(const ParameterID& parameterID, const String& name, float defaultPlain, int index)
    : AudioProcessorParameterWithID(checkedID(parameterID, index), name),
      KelMetaParameter(index, parameterTable[size_t(index)].linkInverted == 1, convertToNormalised(index, defaultPlain)),
      mIndex(index),
      mNumSteps(numStepsOf(parameterTable[size_t(mIndex)])),
      mDisallowedInts(parameterTable[size_t(mIndex)].disallowedValues),
      mHasDisallowedInts(!mDisallowedInts.empty()),
      mDefault(defaultPlain),
      mAutomatable(parameterTable[size_t(mIndex)].discreteKind != 2),
      mPlainValue(defaultPlain),
      mPlainForProcessor(defaultPlain),
      mPlainForUI(defaultPlain),
      mSnapCache(defaultPlain, snapParameterValue(mIndex, defaultPlain)),
      mIdentityCache(defaultPlain, defaultPlain),
      mNormalisedCache(defaultPlain, convertToNormalised(mIndex, defaultPlain))
{
    mExcludedValues.max_load_factor(1.0f);
}

float KelAudioParameter::getValue() const { return normalisedFromPlain(mPlainValue.load()); }

// Takes a normalised value but returns the previous plain one. It does not test mEditable or
// mEnabled, so updateLinks can write a follower that setValue would leave alone. The flag goes up
// last, and even when the value is unchanged, so a reader that sees it finds the new value in
// place.
float KelAudioParameter::storeValue(float normalised)
{
    const float plain = snapParameterValue(mIndex, convertToPlain(mIndex, normalised));
    const float old = mPlainValue.exchange(plain);
    if (old != plain)
    {
        mPlainForProcessor.exchange(old);
        mPlainForUI.exchange(old);
    }
    mChanged.exchange(true);
    return old;
}

void KelAudioParameter::setValue(float normalised)
{
    if (!std::isfinite(normalised) || !mEditable.load() || !mEnabled.load())
        return;
    const float old = storeValue(normalised);
    if (mFollowers.empty())
        return;
    // The pair holds the normalised value as passed, before snapping, and the previous plain
    // value. Followers read it inside updateLinks, so it must be stored before the loop.
    mLastSet.store(normalised, old);
    for (const auto& [index, follower] : mFollowers)
        follower->updateLinks(mIndex);
}

float KelAudioParameter::getDefaultValue() const { return clampUnit(convertToNormalised(mIndex, mDefault.load())); }

int KelAudioParameter::getNumSteps() const { return mNumSteps; }

bool KelAudioParameter::isDiscrete() const { return parameterSpec(mIndex).discreteKind == 1; }

bool KelAudioParameter::isAutomatable() const { return mAutomatable; }

bool KelAudioParameter::isMetaParameter() const { return !mFollowers.empty(); }

bool KelAudioParameter::isDisallowedInteger(float plain) const
{
    // The bound stays below 2^63, about 9.2e18, so the conversion to int64 cannot overflow.
    if (!mHasDisallowedInts || !std::isfinite(plain) || std::fabs(plain) > 4.0e18f)
        return false;
    const int64_t k = roundedInteger(plain);
    return k >= 0 && k < int64_t(mDisallowedInts.size()) && mDisallowedInts[size_t(k)];
}

String KelAudioParameter::getText(float normalised, int) const
{
    float plain = snapParameterValue(mIndex, convertToPlain(mIndex, normalised));
    if (plain == 0.0f)
        plain = 0.0f; // never show a negative zero
    String text = parameterValueText(mIndex, false, 0, true, plain).text;
    const String unit = parameterHostUnitText(mIndex, plain);
    if (unit.isNotEmpty())
        text << " " << unit;
    return isDisallowedInteger(plain) ? "(" + text + ")" : text;
}

float KelAudioParameter::getValueForText(const String& text) const
{
    // NaN has to be caught before clampUnit, whose comparisons are both false for it and would let
    // it through.
    const float normalised = convertToNormalised(mIndex, parameterPlainValueForText(mIndex, text));
    if (std::isnan(normalised))
        return 0.0f;
    return clampUnit(normalised); // +-inf clamp to the ends
}

String KelAudioParameter::getTextWithUnit(int language, float plain) const
{
    if (plain == 0.0f)
        plain = 0.0f;
    return parameterValueText(mIndex, false, language, true, plain).text + " " + parameterUnitText(mIndex, true, plain);
}

// The flag is cleared before the value is read, so a store landing in between raises it again and
// is reported next time. After stores of 2 and then 3 over 1, previous is 2, the value before the
// last change, not 1.
bool KelAudioParameter::takeChangedValue(float& current, float& previous)
{
    if (!mChanged.exchange(false))
        return false;
    const float before = mPlainForUI.exchange(mPlainValue.load());
    previous = normalisedFromPlain(before);
    current = getValue();
    return true;
}

float KelAudioParameter::convertValue(int mode, float value) const
{
    // Each mode remembers its last conversion. Input and result travel in one atomic word, so
    // threads may overwrite each other's entry but never match an input with another's result.
    AtomicFloatPair& cache = mode == snapMode ? mSnapCache : (mode == identityMode ? mIdentityCache : mNormalisedCache);
    const auto [input, result] = cache.load();
    if (input == value)
        return result;
    const float converted = mode == snapMode       ? snapParameterValue(mIndex, value)
                            : mode == identityMode ? value
                                                   : convertToNormalised(mIndex, value);
    cache.store(value, converted);
    return converted;
}

int KelAudioParameter::openGestures() const
{
    int sum = 0;
    for (const auto& [source, count] : mGestureCounts)
        sum += count;
    return sum;
}

// Only the step from no open gesture to one is announced: if two sources overlap, the count runs
// 0, 1, 2, 1, 0 and the host sees one begin and one end.
void KelAudioParameter::beginGesture(int source)
{
    const int before = openGestures();
    ++mGestureCounts[source];
    if (before == 0 && isAutomatable())
        beginChangeGesture();
}

void KelAudioParameter::endGesture(int source)
{
    if (openGestures() < 1)
        return;
    int& count = mGestureCounts[source];
    // Without the floor, an end from a source that had not begun would count -1 and cancel another
    // source's open gesture in the sum.
    count = std::max(count - 1, 0);
    if (openGestures() == 0 && isAutomatable())
        endChangeGesture();
}

void KelAudioParameter::setValueWithGesture(float normalised, bool notifyHost)
{
    if (mEditable.load() && mEnabled.load())
    {
        beginGesture(programmaticGesture);
        ParameterGestureGuard guard(*this, programmaticGesture);
        setValue(normalised);
        if (notifyHost)
            sendValueChangedMessageToListeners(normalised);
        guard.end();
        return;
    }
    setValue(normalised);
    if (notifyHost)
        sendValueChangedMessageToListeners(normalised);
}

bool KelAudioParameter::isValueAllowed(float plain) const
{
    if (isDisallowedInteger(plain))
        return false;
    // Exclusion needs exact float equality; a neighbouring value passes.
    if (mExcludedValues.count(plain) != 0)
        return false;
    const ParameterSpec& spec = parameterTable[size_t(mIndex)];
    return spec.minValue <= plain && plain <= spec.maxValue;
}

void KelAudioParameter::updateLinks(int leaderIndex)
{
    const auto leaderIt = mLeaders.find(leaderIndex);
    if (leaderIt == mLeaders.end())
        return;
    KelMetaParameter& leader = *leaderIt->second;

    const auto firstLeaderOfKind = [this](int kind) -> KelMetaParameter* {
        for (const auto& [index, candidate] : mLeaders)
            if (candidate->mLinkKind == kind)
                return candidate;
        return nullptr;
    };
    const auto followed = [this](float v) { return mInverted ? 1.0f - v : v; };

    switch (leader.mLinkKind)
    {
    case 3:
        if (const auto host = mDspHost.lock())
            host->handleParameterLink(*this, leader);
        break;
    case 2: // the leader is a link switch
    {
        KelMetaParameter* source = firstLeaderOfKind(1);
        if (source == nullptr)
            return;
        const auto [passed, before] = leader.mLastSet.load();
        if (passed == before)
            return;
        const float v = followed(source->mLastSet.load().first);
        if (passed != 0.0f)
        {
            // Once mEnabled is false, setValue ignores writes to this parameter, and the link
            // source still reaches it through storeValue.
            storeValue(v);
            mEnabled.exchange(false);
        }
        else
        {
            setValue(v);
            sendValueChangedMessageToListeners(v);
            mEnabled.exchange(true);
        }
        break;
    }
    case 1: // the leader is the link source
    {
        KelMetaParameter* linkSwitch = firstLeaderOfKind(2);
        if (linkSwitch == nullptr || linkSwitch->mLastSet.load().first == 0.0f)
            return;
        // With inversion, a source set to 0.25 stores 0.75 here, then snapped. storeValue does not
        // run this parameter's own followers, so the change goes no further down a chain.
        storeValue(followed(leader.mLastSet.load().first));
        break;
    }
    default:
        break;
    }
}
} // namespace juce
