#pragma once
// The plug-in's editor as an LV2 X11 UI: the processor's own editor inside
// the host's window. What changes in the plug-in while the editor is open
// goes to the host through its write function, with touch notifications
// around gestures (Lv2ParameterBridge), so the host's controls and
// automation follow the editor; what the host changes reaches the processor
// through the ports, and the editor shows it as it shows any change.
//
// Everything here runs on the host's UI thread, which is JUCE's message
// thread while an editor is open (Lv2MessageLoop). Members are declared so
// that the window and the editor go before the message loop is handed back.

#include "Lv2MessageLoop.h"
#include "Lv2XConnection.h"
#include "Lv2Plugin.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <memory>
#include <optional>

class Lv2Editor final
{
public:
    // nullptr when the host gives no plug-in instance or parent window, the X
    // connection was lost, or no editor can be made.
    static Lv2Editor* create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                             const LV2_Feature* const* features);
    ~Lv2Editor();

    Lv2Editor(const Lv2Editor&) = delete;
    Lv2Editor& operator=(const Lv2Editor&) = delete;

    // The host's idle callback: runs JUCE's messages and hands the plug-in's
    // changes to the host. Returns 0, as the idle interface asks while the UI lives.
    int idle();
    // The host resized its window.
    int hostResized(int width, int height);
    uint32_t getOptions(LV2_Options_Option* options);
    uint32_t setOptions(const LV2_Options_Option* options);

private:
    class Window;

    // Tells the message loop an editor is open for as long as it exists.
    struct OpenScope
    {
        explicit OpenScope(Lv2MessageLoop& loop) : mLoop(loop) { mLoop.editorOpened(); }
        ~OpenScope() { mLoop.editorClosed(); }
        Lv2MessageLoop& mLoop;
    };

    Lv2Editor(Lv2Plugin& plugin, LV2UI_Write_Function write, LV2UI_Controller controller,
              const LV2_Feature* const* features);
    void handChangesToHost();

    juce::SharedResourcePointer<Lv2XConnectionGuard> mXConnectionGuard;
    juce::ScopedJuceInitialiser_GUI mJuce;
    juce::SharedResourcePointer<Lv2MessageLoop> mMessageLoop;
    OpenScope mOpen{*mMessageLoop};
    Lv2Plugin& mPlugin;
    const LV2UI_Write_Function mWrite;
    const LV2UI_Controller mController;
    const LV2UI_Touch* mTouch = nullptr;
    const LV2UI_Resize* mResize = nullptr;
    const LV2_URID_Map* mMap = nullptr;
    std::optional<float> mScaleFactor;
    std::unique_ptr<Window> mWindow;
};
