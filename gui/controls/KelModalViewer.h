#pragma once
// The modal viewer: a full-window overlay that dims the editor and shows one
// modal view (the preset dialogs), with an optional "Dismiss" button (a text
// button drawn as a layer like every control) and the Escape key when the
// view allows dismissal. The editor opens and closes views through present()
// and hide(); a closed view waits in retiredContent until the next
// asynchronous update, so a view that closes itself from one of its own
// callbacks is destroyed after that callback.
//
// Threads: message thread, except showing (read by the render callback) and
// the painter's alpha (written here, read by the painter on the render thread).
// Ownership: the viewer owns its content, retired content and button; the
// editor owns the viewer.

#include "KelComponent.h"
#include "KelTextButton.h"

#include <KelSignals.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class KelModalViewer : public KelMetaComponentWithBackground, public juce::AsyncUpdater, public KelSignals::Trackable
{
public:
    // What a view asks of the viewer when it is opened. Entries are juce::var
    // because requests carry text (preset names and identifiers) as well as
    // numbers and flags.
    struct ModalSettings
    {
        bool dismissable = false;
        std::map<int, juce::var> entries;
    };

    class Painter : public KelSkiaComponent::PainterBase
    {
    public:
        // Fills the whole canvas (source mode) with own colour 2 at alpha.
        void paint(SkCanvas* canvas) override;

        std::atomic<float> alpha{0.5f};
    };

    KelModalViewer();
    ~KelModalViewer() override;

    // Escape emits dismissSignal when the view is dismissable; every other key
    // goes to the content.
    bool keyPressed(const juce::KeyPress& key) override;
    // The first child (the content) fills the viewer.
    void resized() override;
    void handleAsyncUpdate() override;
    virtual void releaseRetiredContent();

    // Message thread: shows view for a request over area (in the parent's
    // coordinates), dimmed, with the Dismiss button when the request allows
    // dismissal. The keys go to the view, to its first field when it takes
    // none itself, else to the viewer.
    void present(std::shared_ptr<juce::Component> view, const ModalSettings& request, juce::Rectangle<int> area);
    // Message thread: hides the viewer and retires its view.
    void hide();
    // Message thread: empties the viewer; the view it showed is retired.
    void clearContent();

    KelSignals::Signal<void()> dismissSignal;
    bool dismissable = false;
    std::map<int, juce::var> settings; // the shown request's entries
    std::shared_ptr<KelTextButton> dismissButton;
    std::shared_ptr<juce::Component> content;
    std::vector<std::shared_ptr<juce::Component>> retiredContent;
    std::atomic<bool> showing{false};
    std::shared_ptr<Painter> painter;

private:
    void dismissClicked(unsigned, unsigned);
};

// The painter's alpha as a colour byte: 0 at or below 0, 255 at or above 1,
// else rounded with ties to even.
uint8_t modalDimAlphaByte(float alpha);
