#pragma once
// The window-wide settings every parameter control reads: MIDI learn, how
// typed entry opens, the wheel and tooltip switches, the step granularity and
// the host's tempo. The editor changes them by publishing a whole new
// snapshot, so every control sees one consistent set and none keeps a copy.
//
// Threads: message thread only. The controls read the settings in their mouse,
// wheel and key handlers and in the callbacks of their menus; neither their
// painters on the render thread nor the display panel read them, so the
// snapshot needs no atomic hand-over.
// Ownership: the editor owns the holder; each control shares it, so a control
// outliving the window still reads a valid snapshot. A snapshot handed out
// stays valid while its reader holds it, whatever is published meanwhile.

#include <cstdint>
#include <memory>

struct ControlSettings
{
    bool midiLearnArmed = false;
    int32_t doubleClickKeyEntry = 0; // 1: typed entry opens on a double-click only
    bool wheelEnabled = false;       // the window's switch; a control's traits say whether it takes the wheel
    bool tooltipsEnabled = false;
    int32_t granularity = 0; // 1: the plain steps are the coarse ones
    double hostBpm = 0;      // the host's tempo, for typed entries in beats
    bool hostBpmValid = false;
};

class ControlSettingsHolder
{
public:
    // Message thread: the settings in effect.
    std::shared_ptr<const ControlSettings> current() const { return mCurrent; }

    // Message thread: publishes a copy of the current settings changed by
    // edit(ControlSettings&).
    template <class Edit>
    void update(Edit edit)
    {
        auto next = std::make_shared<ControlSettings>(*mCurrent);
        edit(*next);
        mCurrent = std::move(next);
    }

private:
    std::shared_ptr<const ControlSettings> mCurrent = std::make_shared<const ControlSettings>();
};
