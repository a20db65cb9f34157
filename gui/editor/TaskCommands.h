#pragma once
// What the toolbar and side task buttons do: plain, Option- and Command-clicks
// by button id, and the A/B actions every control can ask for. It keeps no
// state: it changes the window, the presets and the processor through the
// editor's public interface.
//
// Threads: message thread.
// Ownership: the editor owns the commands, which keep a reference to it.

#include <KelControl.h>
#include <TaskButtonIds.h>

class KelAudioProcessorEditor;

class TaskCommands
{
public:
    explicit TaskCommands(KelAudioProcessorEditor& editor) : mEditor(editor) {}

    void clicked(KeTaskButtonId id, unsigned selected);
    void optionClicked(KeTaskButtonId id);
    void commandClicked(KeTaskButtonId id);
    void sideClicked(KeTaskButtonId id, unsigned selected);
    void abAction(KelControl::ABAction action);

private:
    // The next or previous preset of the store, wrapping around.
    void stepPreset(int direction);
    void switchCompareSlot(bool copyToBoth);
    // The next window size up or down the zoom steps.
    void stepWindowSize(bool larger);

    KelAudioProcessorEditor& mEditor;
};
