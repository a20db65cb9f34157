#include "Lv2ParameterBridge.h"

#include <bit>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t unseen = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
// A port not yet connected when a state was restored: the first value it
// shows counts as seen (another NaN, so no port value is mistaken for it).
constexpr uint32_t adoptFirst = unseen | 1u;

bool validIndex(int index) { return index >= 0 && index < numParameters; }
} // namespace

Lv2ParameterBridge::Lv2ParameterBridge()
{
    for (auto& entry : mEntries)
        entry.seen.store(unseen);
}

void Lv2ParameterBridge::takeHostValues(const Ports& ports, Parameters& parameters)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const float* port = ports[size_t(i)];
        if (port == nullptr)
            continue;
        const float value = *port;
        auto& entry = mEntries[size_t(i)];
        // Compared as bits: a port that holds the same value is unchanged,
        // whatever the value (NaN included).
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        const uint32_t seen = entry.seen.load(std::memory_order_relaxed);
        if (seen == bits)
            continue;
        entry.seen.store(bits, std::memory_order_relaxed);
        if (seen == adoptFirst || entry.held.load() || !std::isfinite(value))
            continue;
        parameters.setPlainFromHost(i, value);
    }
}

void Lv2ParameterBridge::adoptPortValues(const Ports& ports)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const float* port = ports[size_t(i)];
        mEntries[size_t(i)].seen.store(port != nullptr ? std::bit_cast<uint32_t>(*port) : adoptFirst);
    }
}

void Lv2ParameterBridge::keepPendingWhereHostDiffers(const Ports& ports, const Parameters& parameters)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const float* port = ports[size_t(i)];
        if (port != nullptr && *port == parameters.plainValue(i))
            mEntries[size_t(i)].pending.fetch_and(~valueBit);
    }
}

void Lv2ParameterBridge::changedByPlugin(int index)
{
    if (validIndex(index))
        mEntries[size_t(index)].pending.fetch_or(valueBit);
}

void Lv2ParameterBridge::gestureBegan(int index)
{
    if (!validIndex(index))
        return;
    auto& entry = mEntries[size_t(index)];
    entry.openGestures.fetch_add(1);
    entry.held.store(true);
    entry.pending.fetch_or(gestureBeganBit);
}

void Lv2ParameterBridge::gestureEnded(int index)
{
    if (!validIndex(index))
        return;
    auto& entry = mEntries[size_t(index)];
    int open = entry.openGestures.load();
    while (open > 0 && !entry.openGestures.compare_exchange_weak(open, open - 1))
    {
    }
    // With an editor, the hold ends when it has told the host.
    if (open <= 1 && !mEditorAttached.load())
        entry.held.store(false);
}

void Lv2ParameterBridge::setEditorAttached(bool attached)
{
    mEditorAttached.store(attached);
    if (attached)
        return;
    for (auto& entry : mEntries)
    {
        entry.touchedAtHost = false;
        if (entry.openGestures.load() == 0)
            entry.held.store(false);
    }
}

bool Lv2ParameterBridge::isHeld(int index) const
{
    return validIndex(index) && mEntries[size_t(index)].held.load();
}
