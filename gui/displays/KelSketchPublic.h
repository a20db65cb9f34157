#pragma once
// The editor's display panel: the component over the window's display area
// that owns the product display (MRV0417KelSketch), makes it anew whenever the
// processor's set-up record or meter hub changes, drives its frames from the
// editor's OpenGL render thread, mirrors the user settings, the parameter
// values and the elements' parameter states into it, and turns the mouse,
// keys and dropped files it receives into parameter changes inside host
// gestures.
//
// Threads:
// - Message thread: construction and destruction, the mouse, key and focus
//   callbacks, filesDropped, setElementParameterState, the mirrored settings'
//   set(), the parameter pairs with parametersChanged, midiLearnActive,
//   registerDisplayDrawnControl and mapControl. Input that touches the
//   display runs under the panel's lock.
// - Render thread (the editor's OpenGL renderer, each frame in this order):
//   setHostConfig when a new set-up record arrived, the hub's deliverPending,
//   prepareFrame once the render target is bound and cleared, the editor's
//   background, compositeFrame; openGLContextClosing from the context's
//   closing callback; setHostTransport and initializeSketch from the
//   processor's render-thread queue. Only setHostConfig (and a frame that
//   remakes the display after a context loss) takes the lock, while it
//   replaces or removes the display; others reach the display only through
//   withDisplay, which holds it.
// - Between frames: the editor's timer delivers the hub's data and asks
//   wantsFrame on the message thread, holding the editor's frame lock, which
//   the render thread holds through the panel's share of every frame; so
//   the frame state has one user at a time.
// Ownership: the panel owns the display, the element-state hand-over and the
// key adapters; the parameters belong to the processor, the registered
// controls to the editor (shared), the hub to the DSP (shared).

#include "ControlKeyTargets.h"
#include "ElementStateExchange.h"
#include "KelAudioParameter.h"
#include "KelAudioProcessor.h"
#include "KelControl.h"
#include "KelFocusRing.h"
#include "KelKeyHandler.h"
#include "MRV0417KelSketch.h"
#include "MeterMessaging.h"
#include "MirroredSetting.h"
#include "ParameterPairs.h"
#include "SketchInput.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class KelSketchPublic : public juce::Component, public KelFocusRing
{
public:
    using AudioParamsForUI = KelAudioProcessor::AudioParamsForUI;

    // The key listener the editor adds to every display-drawn control: a key
    // from such a control goes to the display element that hosts it.
    class SketchControlKeyForwarder : public juce::KeyListener
    {
    public:
        explicit SketchControlKeyForwarder(KelSketchPublic& panel) : mPanel(panel) {}
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

    private:
        KelSketchPublic& mPanel;
    };

    // Message thread. Parameter i is the processor's i-th parameter, in table
    // order. No display exists until the first setHostConfig with a valid record.
    KelSketchPublic(const std::array<juce::KelAudioParameter*, numParameters>& processorParameters, bool useGPU);
    ~KelSketchPublic() override;

    // --- render thread
    // Makes, replaces or removes the display for a set-up record (see isValid).
    void setHostConfig(const AudioParamsForUI& record);
    // The mirrored settings, transport, element states and parameter values
    // that changed, then one display frame. glScale: the GL context's rendering
    // scale times the window scale.
    void prepareFrame(float glScale);
    void prepareFrame(juce::OpenGLContext& context, float windowScale)
    {
        prepareFrame(float(context.getRenderingScale()) * windowScale);
    }
    // The display's canvases over the current render target, the value
    // transition's step and the focus outline of the focused element.
    void compositeFrame();
    // Frees the display's GPU objects and detaches the hub; the next frame on
    // a new context makes the display again from the last record.
    void openGLContextClosing();
    void setHostTransport(double position, double tempo);
    // Pushes every mirrored setting into a new or reset display.
    void initializeSketch();
    // The display's once-a-second full refresh, now (the host started playing).
    void forceFullRefresh();
    // Every element reset, a full refresh and the settings pushed again (the
    // processor was reset). Nothing without a display.
    void resetDisplay();

    // --- frame pacing: the render thread during its frame, or the message
    // thread while the editor keeps frames out (its frame lock)
    // Hands the display the meter data that arrived since the last delivery.
    void deliverMeterData();
    // Whether a frame now would draw anything new: input waiting (see
    // hasPendingInput), a display to make again after a lost context, or a
    // scene that moves or has something to redraw, or a new focus outline.
    bool wantsFrame();
    // Any thread: settings, parameter values or element states the editor
    // wrote that no frame has taken yet, or a frame the panel forces.
    bool hasPendingInput() const;
    // In place of a frame that would show nothing new: the display's unseen
    // movements take their step (KelSketchAbstract::stepUnseen).
    void stepUnseen();

    // --- message thread
    // Records whether a parameter's value activates a display element and,
    // when that changed, publishes the states to the render thread.
    void setElementParameterState(int elementId, int parameterIndex, bool active);
    // Applies the display's changes for a dropped list as complete gestures of
    // the programmatic source (none under MIDI learn).
    void filesDropped(const juce::StringArray& files, int x, int y);
    // Whether the display wants a dropped list (false without a display).
    bool isInterestedInFiles(const juce::StringArray& files);
    // One mouse event of a kind of SketchMouseKind, in the panel's coordinates.
    // False when the display has no element for it.
    bool handleMouse(int kind, const juce::MouseEvent& event);

    // juce::Component
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    static bool isValid(const AudioParamsForUI& record);
    static bool sameRecord(const AudioParamsForUI& a, const AudioParamsForUI& b);

    // Any thread: runs fn with the panel's lock held, on the calling thread,
    // and returns what it returns. fn gets the display, or null when none
    // exists; the pointer is valid only inside fn.
    template <typename Fn>
    decltype(auto) withDisplay(Fn&& fn)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        return std::forward<Fn>(fn)(display.get());
    }
    // Any thread: whether a display exists now.
    bool hasDisplay()
    {
        return withDisplay([](const MRV0417KelSketch* current) { return current != nullptr; });
    }

    // Message thread: while MIDI learn is armed the display's parameter
    // changes are discarded.
    void setMidiLearnActive(bool active) { midiLearnActive = active; }
    // Any thread: the next frame runs forced (after the render target was rebuilt).
    void forceNextFrame() { forceFrame = true; }
    // Message thread, while the editor builds: a control the display draws,
    // whose keys then go to the display element hosting it.
    void registerDisplayDrawnControl(const std::shared_ptr<KelControl>& control);
    // Message thread, while the editor builds: the control that shows a
    // parameter, for the display's key routing.
    void mapControl(unsigned parameterIndex, std::shared_ptr<KelControl> control);
    // The key listener registered controls carry.
    juce::KeyListener& controlKeyForwarder() { return keyForwarder; }

    // Message thread: a parameter's value pair for the display; the next frame
    // takes it when it differs from the last one offered. Lock-free.
    void offerParameterPair(size_t index, ValuePair pair)
    {
        const uint64_t word = packValuePair(pair);
        if (parameterPairs.at(index).exchange(word) != word)
            parametersChanged = true;
    }

    // Fixed for the panel's life.
    const bool useGPU;
    // The exchange behind offerParameterPair, one word per pair, then
    // parametersChanged; a frame takes the marked pairs.
    ParameterPairs parameterPairs{};
    std::atomic<bool> parametersChanged{false};

    // Mirrored settings.
    MirroredSetting<bool> advancedPaneOpen{false};
    MirroredSetting<int32_t> language{12};
    MirroredSetting<int32_t> darkMode{0}; // 1: dark
    MirroredSetting<bool> meteringEnabled{true};
    MirroredSetting<int32_t> doubleClickKeyEntry{0}; // 1: double-click
    MirroredSetting<int32_t> granularity{0};         // 1: coarse
    MirroredSetting<int32_t> focusedParameter{-1};

private:
    friend struct KelSketchPublicTestPeer;

    // Turns the scene's key calls into the display's key routing, with the
    // panel as the key's origin.
    class DisplayKeyHandler : public KelKeyHandler
    {
    public:
        explicit DisplayKeyHandler(KelSketchPublic& panel) : mPanel(panel) {}
        bool keyDown(const HeldKey& key) override;
        bool keyUp(const HeldKey& key) override;
        bool isKeyTarget(juce::Component* origin) override;

    private:
        KelSketchPublic& mPanel;
    };

    void makeDisplay(const AudioParamsForUI& record);
    void removeDisplay();
    void detach(MeterMessaging* hub);
    // The display's mouse gestures and changes reach the parameters (message thread, under mutex).
    void applyPendingChanges();
    // Ends, on the message thread, the host gestures a removed display left open.
    void endOrphanedGestures();
    SketchControlTarget* lookUpControl(unsigned parameterIndex);
    void applyAdvancedPane();
    void applyLanguage();
    void applyDarkMode();
    void applyFocusedParameter();
    void applyMetering();
    void applyDoubleClickKeyEntry();
    void applyElementStates(const ElementStateExchange::States* states);
    // The focus ring's record for the display's focused element, from the
    // current record with the element's outline.
    KelFocusRing::Data focusOutline();
    void takeKeyboardFocusAfterPress();
    void passToParent(int kind, const juce::MouseEvent& event);

    // Written by the editor while MIDI learn is armed (setMidiLearnActive).
    bool midiLearnActive = false;
    std::atomic<bool> focusOverlayVisible{false};
    // The next frame runs forced.
    std::atomic<bool> forceFrame{false};
    // Render thread: the last accepted record.
    AudioParamsForUI hostInfo;
    std::array<juce::KelAudioParameter*, displayParameterCount> parameters{};
    std::unique_ptr<MRV0417KelSketch> display;
    std::recursive_mutex mutex;
    std::shared_ptr<MeterMessaging> meterMessaging;
    std::vector<std::shared_ptr<juce::Component>> registeredControls;
    std::unordered_map<unsigned, std::shared_ptr<KelControl>> controlMap;
    SketchControlKeyForwarder keyForwarder{*this};

    juce::MouseCursor savedCursor;
    bool hasSavedCursor = false;
    double position = 0, tempo = 120, previousPosition = 0, previousTempo = 120;
    std::atomic<bool> transportChanged{true};
    ElementStateExchange elementStates;
    std::vector<ParameterChange> pendingChanges;
    std::vector<GestureEvent> pendingGestures;
    // Under mutex: parameters whose pointer gesture from the display reached the
    // host and has not ended, and those a removed display left open.
    std::array<bool, displayParameterCount> gestureAtHost{};
    std::array<bool, displayParameterCount> orphanedGestures{};
    // Render thread: a context closed while a display existed, so the next
    // frame makes it again from hostInfo.
    bool remakeDisplay = false;
    DisplayKeyHandler keyHandler{*this};
    ComponentKeyOrigin keyOrigin{*this};
    std::unordered_map<unsigned, std::unique_ptr<ControlKeyTarget>> controlTargets;
    juce::Component::SafePointer<KelSketchPublic> self;
};
