#pragma once
// The parameters' side of the LV2 control ports.
//
// The host owns the input ports: the plug-in reads them and never writes
// them. What changes inside the plug-in (the editor, presets, undo, MIDI, a
// restored state) reaches the host through the editor, which writes the port
// for the host and tells it when a gesture holds the control, so that its
// automation records the gesture. So the bridge
//  - applies, on the audio thread, each port value the host changed since it
//    last looked, and only those: a port the host never touched cannot undo a
//    change made inside the plug-in;
//  - counts the values the ports hold when a state is restored as seen (for
//    a port the host connects only afterwards, the first value it shows), so
//    a session written before the parameters were ports keeps its sound;
//  - leaves a parameter to the plug-in while a gesture of its own holds it,
//    and, with an editor attached, until the editor has handed the gesture's
//    end to the host (the host's copy lags the editor until then);
//  - collects, from any thread, what the plug-in changed, and hands it to the
//    editor's connection in order: touch, value, release.
//
// Threads: takeHostValues on the audio thread; adoptPortValues and
// keepPendingWhereHostDiffers on the thread that restores a state, never
// during a block; the plug-in's notifications on any thread;
// setEditorAttached and handPendingToHost on the editor's thread, which is
// the message thread while an editor exists. Everything shared is atomic.

#include "DspParameterInfo.h"

#include <array>
#include <atomic>
#include <cstdint>

class Lv2ParameterBridge
{
public:
    // What the bridge reads and sets of the parameters, in plain values.
    class Parameters
    {
    public:
        virtual ~Parameters() = default;
        virtual float plainValue(int index) const = 0;
        // Audio thread: sets a value from the host, without telling the host.
        virtual void setPlainFromHost(int index, float plain) = 0;
    };

    // Each parameter's port buffer, null while unconnected.
    using Ports = std::array<const float*, numParameters>;

    Lv2ParameterBridge();

    // Audio thread: applies the port values that changed since last seen,
    // except on held parameters (their new values count as seen).
    void takeHostValues(const Ports& ports, Parameters& parameters);

    // Restoring thread: the values the ports hold now count as seen; for an
    // unconnected port, the first value takeHostValues finds there.
    void adoptPortValues(const Ports& ports);
    // Restoring thread, after the state is in: keeps pending only the changes
    // the host does not already hold, so that an editor tells it of those.
    void keepPendingWhereHostDiffers(const Ports& ports, const Parameters& parameters);

    // Any thread: the plug-in changed a parameter; a gesture of it began or ended.
    void changedByPlugin(int index);
    void gestureBegan(int index);
    void gestureEnded(int index);

    // Editor's thread: whether an editor takes the pending changes to the host.
    // Detaching releases what only waited for the editor.
    void setEditorAttached(bool attached);

    // Editor's thread: for every parameter with something pending, in order,
    // touch(index, true) when a gesture is to be announced, write(index) for a
    // changed value, touch(index, false) when the gesture is over.
    template <class Touch, class Write>
    void handPendingToHost(Touch&& touch, Write&& write)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            auto& entry = mEntries[size_t(i)];
            const uint32_t bits = entry.pending.exchange(0);
            const bool open = entry.openGestures.load() > 0;
            if (((bits & gestureBeganBit) != 0 || open) && !entry.touchedAtHost)
            {
                touch(i, true);
                entry.touchedAtHost = true;
            }
            if ((bits & valueBit) != 0)
                write(i);
            if (entry.touchedAtHost && !open)
            {
                touch(i, false);
                entry.touchedAtHost = false;
            }
            if (!open)
                entry.held.store(false);
        }
    }

    // Any thread: whether the bridge leaves the parameter to the plug-in now.
    bool isHeld(int index) const;

private:
    static constexpr uint32_t valueBit = 1;
    static constexpr uint32_t gestureBeganBit = 2;

    struct Entry
    {
        std::atomic<uint32_t> seen;        // bits of the last port value seen; a NaN until the first
        std::atomic<uint32_t> pending{0};  // valueBit | gestureBeganBit
        std::atomic<int> openGestures{0};
        std::atomic<bool> held{false};
        bool touchedAtHost = false;        // editor's thread only
    };

    std::array<Entry, numParameters> mEntries;
    std::atomic<bool> mEditorAttached{false};
};
