#pragma once
// The window's menu command table: what the command and argument of a chosen
// menu item do, with the switches only menus make (metering, scrolling,
// tooltips, hover markers) and the parameter menu's reset and manual page.
// It keeps no state: everything it changes is the window's or the
// processor's, reached through the editor's public interface.
//
// Threads: message thread.
// Ownership: the editor owns the table, which keeps a reference to it.

struct PopupInfo;
class KelAudioProcessorEditor;

class MenuCommands
{
public:
    explicit MenuCommands(KelAudioProcessorEditor& editor) : mEditor(editor) {}

    // Arguments outside a command's values (never made by the window's own
    // menus) do nothing rather than store a value the preferences would repair.
    void run(int command, int argument, const PopupInfo& info);

private:
    // Message thread: the parameters of the menu's element or parameter back
    // to their defaults, outside a gesture.
    void resetParametersToDefault(const PopupInfo& info);
    // The manual at the element's or parameter's anchor; nothing without one.
    void openManualAt(const PopupInfo& info);
    void toggleMetering();
    void toggleScrolling();
    void toggleTooltips();
    void toggleHoverMarkers();

    KelAudioProcessorEditor& mEditor;
};
