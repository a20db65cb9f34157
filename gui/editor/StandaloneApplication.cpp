// The Standalone's application object, compiled into the Standalone itself:
// JUCE's standalone window around the plug-in, opened only where there is a
// display to show it on. JUCE's own application places its window on the
// primary display without asking whether there is one, and crashes without
// it; this one says why it cannot start and ends with status 1, as it does on
// a processor the plug-in cannot run on.
//
// Message thread only. The application owns the window, which owns the
// plug-in holder (processor, audio devices) and the editor.
#include "ProcessorRequirement.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// X11 is JUCE's only Linux window system: without DISPLAY it would fall back
// to ":0", whoever's server that is.
bool displayNamed()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

class StandaloneApplication final : public juce::JUCEApplication
{
public:
    StandaloneApplication()
    {
        // Where JUCE's standalone keeps its audio settings and plug-in state,
        // so a user's settings carry over.
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.folderName = "~/.config";
        settings.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8(JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        if (!processorRunsPlugin())
        {
            std::fprintf(stderr, "%s\n", unsupportedProcessorMessage().c_str());
            setApplicationReturnValue(1);
            quit();
            return;
        }
        if (!displayNamed() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::fprintf(stderr, "%s: no display to open the window on (DISPLAY is %s)\n",
                         getApplicationName().toRawUTF8(), displayNamed() ? "not reachable" : "not set");
            setApplicationReturnValue(1);
            quit();
            return;
        }
        window = std::make_unique<juce::StandaloneFilterWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            settings.getUserSettings(), false);
        window->setVisible(true);
    }

    void shutdown() override
    {
        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        // A modal dialog must close first; ask again once it has.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }
        quit();
    }

private:
    juce::ApplicationProperties settings;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}
