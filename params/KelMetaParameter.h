#pragma once
// Link state shared by the host-facing parameters: which parameters follow
// which, and the last value each leader was set to. The product defines no
// links, but the mechanism is complete for a table that does.

#include "AtomicFloatPair.h"

#include <atomic>
#include <map>
#include <memory>

class KelMetaParameter;

// What a kind-3 link notifies: the DSP host forwards it to its active chain.
class KelDspLinkTarget
{
public:
    virtual ~KelDspLinkTarget() = default;
    virtual void handleParameterLink(KelMetaParameter& follower, KelMetaParameter& leader) = 0;
};

class KelMetaParameter
{
public:
    KelMetaParameter(int index, bool inverted, float normalisedDefault)
        : mIndex(index), mInverted(inverted), mLastSet(normalisedDefault, normalisedDefault)
    {
    }
    virtual ~KelMetaParameter() = default;

    KelMetaParameter(const KelMetaParameter&) = delete;
    KelMetaParameter& operator=(const KelMetaParameter&) = delete;

    // A complete programmatic change: gesture, value, optional host notification.
    virtual void setValueWithGesture(float normalised, bool notifyHost) = 0;
    // Called on a follower after its leader leaderIndex was set.
    virtual void updateLinks(int leaderIndex) = 0;

    const int mIndex;
    const bool mInverted;                     // a follower with this flag takes 1 - v
    int mLinkKind = 0;                        // 0 none, 1 link source, 2 link switch, 3 DSP link
    std::map<int, KelMetaParameter*> mFollowers;
    std::map<int, KelMetaParameter*> mLeaders;
    std::atomic<bool> mEnabled{true};         // false: setValue ignores new values
    AtomicFloatPair mLastSet;                 // (normalised value passed, plain value before)
    std::weak_ptr<KelDspLinkTarget> mDspHost; // used by kind-3 links only
};
