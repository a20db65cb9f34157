// Opens and closes the real editor window a hundred times on one processor,
// as a host does, and lets each window draw frames, take host changes and
// open and close its advanced pane before it goes. Built in the clang
// sanitizer build (AddressSanitizer with leak detection), where any use of
// freed memory, overflow or leak in the window's life ends the program with
// a report; the program itself fails when a window did not draw.
//
// Runs on its own main thread, which is JUCE's message thread; exits 77
// (skipped) without an X display.

#include "BareXDisplay.h"
#include "KelAudioProcessorEditor.h"
#include "MessageLoop.h"
#include "PassThroughDspHost.h"
#include "TemporaryPreferenceFolder.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include <dlfcn.h>
#include <link.h>

namespace
{
constexpr int cycles = 100;
constexpr int framesPerWindow = 3;

// Runs the message loop until the window's render thread has finished its
// first frame, then until it has drawn `count` more (each frame drains the
// processor's render ring first, which takes work once it has started).
bool drawFrames(KelAudioProcessor& processor, KelAudioProcessorEditor& editor, int count)
{
    const bool tested = mrvtest::dispatchUntil([&] {
        editor.glContext().triggerRepaint();
        return editor.renderState() != KelAudioProcessorEditor::renderNotTested;
    });
    if (!tested || editor.renderState() != KelAudioProcessorEditor::rendering)
        return false;
    // Shared with the queued work, which may outlive this call when a frame never comes.
    const auto drawn = std::make_shared<std::atomic<int>>(0);
    for (int frame = 0; frame < count; ++frame)
    {
        if (!processor.mRenderRing.push([drawn](EditorRingReceiver*) { ++*drawn; }))
            return false;
        const bool done = mrvtest::dispatchUntil([&] {
            editor.glContext().triggerRepaint();
            return drawn->load() > frame || editor.renderState() != KelAudioProcessorEditor::rendering;
        });
        if (!done || editor.renderState() != KelAudioProcessorEditor::rendering)
            return false;
    }
    return true;
}
// Keeps every loaded library mapped until the process ends: the system's GL
// library unloads its driver at exit, before LeakSanitizer reports, and the
// driver's frames would then carry no name for the suppressions to match.
void keepLoadedLibrariesResident()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose(handle);
            return 0;
        },
        nullptr);
}
} // namespace

int main()
{
    BareXDisplay display;
    if (!display.available())
    {
        std::puts("no X display: skipped");
        return 77;
    }
    TemporaryPreferenceFolder preferenceFolder;
    juce::ScopedJuceInitialiser_GUI juce;
    int failures = 0;
    {
        KelAudioProcessor processor{PassThroughDspHost::make};
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            auto editor = std::make_unique<KelAudioProcessorEditor>(processor);
            editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible(true);
            bool drew = drawFrames(processor, *editor, framesPerWindow);
            processor.mParameters[ParameterIndex::bassGain]->setValueNotifyingHost(
                plainToNormalised(int(ParameterIndex::bassGain), float(cycle % 12)));
            editor->setAdvancedPaneOpen(cycle % 2 == 0, false);
            drew = drew && drawFrames(processor, *editor, framesPerWindow);
            if (!drew)
            {
                std::printf("window %d did not draw (render state %d)\n", cycle, int(editor->renderState()));
                ++failures;
            }
            if (cycle == 0)
                keepLoadedLibrariesResident();
            editor.reset();
            mrvtest::dispatchPendingMessages();
        }
    }
    std::printf("%d of %d windows drew every frame\n", cycles - failures, cycles);
    return failures == 0 ? 0 : 1;
}
